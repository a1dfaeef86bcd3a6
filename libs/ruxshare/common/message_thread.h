#pragma once

#include "core/os/lock.h"
#include "core/os/simple_thread.h"
#include "ruxshare/common/gdi.h"

#include <atomic>
#include <deque>
#include <functional>

namespace vantu::rux {

// A thread that runs tasks in the order given, and pumps the messages of the windows that they create. It starts with
// the first task. Any thread may call it.
class CMessageThread
{
public:
    using Task = std::function<void()>;

    ~CMessageThread() { Stop(); }

    // False after Stop.
    [[nodiscard]] bool Post(Task task);
    // Waits for the task, answering sent messages meanwhile. On the thread itself the task runs at once.
    void Invoke(const Task& task) VANTU_EXCLUDES(m_cs);
    // Waits for the tasks given so far, unless called from one of them.
    void Flush() VANTU_EXCLUDES(m_cs);
    // Runs the tasks given so far, and ends the thread for good.
    void Stop() VANTU_EXCLUDES(m_cs);

private:
    void Run();
    Task TakeTask();

    CCriticalSection m_cs; // Guards the tasks, the flag and the start of the thread.
    std::deque<Task> m_tasks VANTU_GUARDED_BY(m_cs);
    bool m_bStopped VANTU_GUARDED_BY(m_cs) = false;
    const KernelHandle m_hWake = NewEvent();
    const KernelHandle m_hEnded = NewEvent();
    std::atomic<DWORD> m_dwThreadId = 0;
    CSimpleThread m_thread;
};

} // namespace vantu::rux
