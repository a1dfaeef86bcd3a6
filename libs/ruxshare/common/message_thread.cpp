#include "ruxshare/common/message_thread.h"

namespace vantu::rux {
namespace {

// The thread that we wait for may be sending a message to one of our windows.
void WaitAnsweringSentMessages(HANDLE hEvent)
{
    while (MsgWaitForMultipleObjects(1, &hEvent, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

} // namespace

bool CMessageThread::Post(Task task)
{
    const CAutoLock lock(m_cs);
    if (m_bStopped || (!m_thread.IsCreated() && !m_thread.Create<&CMessageThread::Run>(this)))
        return false;
    m_tasks.push_back(std::move(task));
    SetEvent(m_hWake.get());
    return true;
}

void CMessageThread::Invoke(const Task& task)
{
    if (GetCurrentThreadId() == m_dwThreadId)
        return task();

    const KernelHandle hDone = NewEvent();
    const auto runAndTell = [&task, hEvent = hDone.get()] {
        task();
        SetEvent(hEvent);
    };
    if (hDone && Post(runAndTell))
        WaitAnsweringSentMessages(hDone.get());
}

void CMessageThread::Flush()
{
    Invoke([] {});
}

void CMessageThread::Stop()
{
    {
        const CAutoLock lock(m_cs);
        if (std::exchange(m_bStopped, true) || !m_thread.IsCreated())
            return;
        SetEvent(m_hWake.get());
    }
    WaitAnsweringSentMessages(m_hEnded.get());
    m_thread.Join();
    m_dwThreadId = 0;
}

CMessageThread::Task CMessageThread::TakeTask()
{
    const CAutoLock lock(m_cs);
    if (m_tasks.empty())
        return nullptr;
    Task task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return task;
}

void CMessageThread::Run()
{
    m_dwThreadId = GetCurrentThreadId();
    for (bool bLastRound = false; !bLastRound;) {
        HANDLE hWake = m_hWake.get();
        MsgWaitForMultipleObjectsEx(1, &hWake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        {
            const CAutoLock lock(m_cs);
            bLastRound = m_bStopped;
        }
        while (const Task task = TakeTask())
            task();
    }
    SetEvent(m_hEnded.get());
}

} // namespace vantu::rux
