#include "core/os/timer_queue.h"

#include <windows.h>

#include <memory>
#include <new>

namespace vantu {

struct CTimerQueue::Timer
{
    Callback pfnCallback;
    void* pContext;
    HANDLE hTimer = nullptr;

    static void CALLBACK Fire(void* pSelf, BOOLEAN /*bTimedOut*/)
    {
        const auto* pTimer = static_cast<Timer*>(pSelf);
        pTimer->pfnCallback(pTimer->pContext);
    }
};

CTimerQueue::~CTimerQueue()
{
    if (m_hQueue)
        DeleteTimerQueueEx(m_hQueue, INVALID_HANDLE_VALUE);
}

bool CTimerQueue::Create()
{
    m_hQueue = CreateTimerQueue();
    return m_hQueue != nullptr;
}

CTimerQueue::Timer* CTimerQueue::CreateTimer(uint32_t ulMs, bool bPeriodic, Callback pfnCallback, void* pContext)
{
    std::unique_ptr<Timer> pTimer(new (std::nothrow) Timer{pfnCallback, pContext});
    const ULONG ulFlags = bPeriodic ? WT_EXECUTEDEFAULT : WT_EXECUTEONLYONCE;
    if (!pTimer || !CreateTimerQueueTimer(&pTimer->hTimer, m_hQueue, Timer::Fire, pTimer.get(), ulMs,
                                          bPeriodic ? ulMs : 0, ulFlags))
        return nullptr;
    return pTimer.release();
}

bool CTimerQueue::DeleteTimer(Timer* pTimer)
{
    // A timer that the system would not delete may still fire, so its record has to stay.
    if (!DeleteTimerQueueTimer(m_hQueue, pTimer->hTimer, INVALID_HANDLE_VALUE))
        return false;
    delete pTimer;
    return true;
}

} // namespace vantu
