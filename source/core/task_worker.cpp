#include "core/task_worker.h"

#include "core/trace.h"

namespace vantu {

struct CTaskWorker::Recaller
{
    Recaller* pNext;
    CConditionVariable cvFinished{};
    bool bFinished = false;
};

CTaskWorker::~CTaskWorker()
{
    {
        const CAutoLock lock(m_csQueue);
        m_bStop = true;
        m_cvWork.Wake();
    }
    m_threadTask.Join();
    for (ITaskSink* pTask : m_queue)
        pTask->OnTaskCancel();
}

KvResult CTaskWorker::Assign(ITaskSink* pTask)
{
    if (!pTask) {
        TraceObj(kTraceError, this, "CTaskWorker::Assign() pTask is empty!");
        return kInvalidArgument;
    }

    const CAutoLock lock(m_csQueue);
    if (!PrepareThread()) {
        TraceObj(kTraceError, this, "CTaskWorker::Assign() PrepareThread failed!");
        return kFailed;
    }
    m_queue.push_back(pTask);
    m_cvWork.Wake();
    return kOk;
}

KvResult CTaskWorker::Recall(ITaskSink* pTask)
{
    if (!pTask) {
        TraceObj(kTraceError, this, "CTaskWorker::Recall() pTask is empty!");
        return kInvalidArgument;
    }

    const CAutoLock lock(m_csQueue);
    CancelQueued(pTask);
    if (m_pCurrent == pTask && CurrentThreadId() != m_workerThreadId) {
        TraceObj(kTraceInfo, this, "CTaskWorker::Recall() synchronous. pTask = %p", static_cast<void*>(pTask));
        Recaller self{m_pRecallers};
        m_pRecallers = &self;
        self.cvFinished.WaitUntil(m_csQueue, [&self] { return self.bFinished; });
    }
    return kOk;
}

void CTaskWorker::CancelQueued(ITaskSink* pTask)
{
    for (size_t nDropped = std::erase(m_queue, pTask); nDropped > 0; --nDropped)
        pTask->OnTaskCancel();
}

bool CTaskWorker::PrepareThread()
{
    if (m_threadTask.IsCreated() || m_threadTask.Create<&CTaskWorker::Thread_Task>(this))
        return true;
    TraceObj(kTraceError, this, "CTaskWorker::PrepareThread() m_threadTask.Create failed!");
    return false;
}

void CTaskWorker::Thread_Task()
{
    TraceObj(kTraceInfo, this, "CTaskWorker::Thread_Task() begin.");
    const CAutoLock lock(m_csQueue);
    m_workerThreadId = CurrentThreadId();
    for (;;) {
        m_cvWork.WaitUntil(m_csQueue, [this]() VANTU_REQUIRES(m_csQueue) { return m_bStop || !m_queue.empty(); });
        if (m_bStop)
            break;

        ITaskSink* pTask = m_pCurrent = m_queue.front();
        m_queue.pop_front();
        {
            const CAutoUnlock unlock(m_csQueue);
            pTask->OnTaskProcess();
        }
        m_pCurrent = nullptr;

        // A task may have been assigned again while it was being recalled.
        if (m_pRecallers)
            CancelQueued(pTask);
        for (Recaller* pRecaller = std::exchange(m_pRecallers, nullptr); pRecaller; pRecaller = pRecaller->pNext) {
            pRecaller->bFinished = true;
            pRecaller->cvFinished.Wake();
        }
    }
    TraceObj(kTraceInfo, this, "CTaskWorker::Thread_Task() end.");
}

} // namespace vantu
