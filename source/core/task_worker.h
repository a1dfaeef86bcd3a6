#pragma once

#include "core/component.h"
#include "core/os/condition_variable.h"
#include "core/os/simple_thread.h"

#include <deque>

namespace vantu {

class ITaskSink
{
public:
    // Runs on the worker's thread, once for each Assign.
    virtual void OnTaskProcess() = 0;
    // An entry was dropped without running. Called on any thread, under the worker's lock.
    virtual void OnTaskCancel() = 0;
};

// Runs tasks one at a time, in order, on a thread of its own. It holds no reference on them.
class ITaskWorker : public IKvUnknown
{
public:
    static constexpr InterfaceId<ITaskWorker> kIid{"76D4A0D9-248E-4A70-BA2B-A24CC77B5713"};

    [[nodiscard]] virtual KvResult Assign(ITaskSink* pTask) = 0;
    // On return the task is neither queued nor running. Never call it under a lock that the task takes.
    [[nodiscard]] virtual KvResult Recall(ITaskSink* pTask) = 0;
};

class CTaskWorker final : public CComponent<ITaskWorker>
{
public:
    // The thread starts with the first task.
    [[nodiscard]] static KvResult CreateInstance(ITaskWorker** ppOut) { return CreateComponent<CTaskWorker>(ppOut); }
    ~CTaskWorker() override;

    [[nodiscard]] KvResult Assign(ITaskSink* pTask) override;
    [[nodiscard]] KvResult Recall(ITaskSink* pTask) override;

private:
    [[nodiscard]] bool PrepareThread() VANTU_REQUIRES(m_csQueue);
    void Thread_Task();
    void CancelQueued(ITaskSink* pTask) VANTU_REQUIRES(m_csQueue);

    CCriticalSection m_csQueue; // Guards everything. It is not held while a task runs, nor while Recall waits for one.
    CConditionVariable m_cvWork;
    std::deque<ITaskSink*> m_queue VANTU_GUARDED_BY(m_csQueue);
    ITaskSink* m_pCurrent VANTU_GUARDED_BY(m_csQueue) = nullptr;
    bool m_bStop VANTU_GUARDED_BY(m_csQueue) = false;
    uintptr_t m_workerThreadId VANTU_GUARDED_BY(m_csQueue) = 0;

    // The threads that wait in Recall for the current task.
    struct Recaller;
    Recaller* m_pRecallers VANTU_GUARDED_BY(m_csQueue) = nullptr;

    CSimpleThread m_threadTask; // created under the lock, and joined outside it by the destructor
};

} // namespace vantu
