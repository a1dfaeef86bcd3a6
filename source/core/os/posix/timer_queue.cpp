#include "core/os/timer_queue.h"

#include "core/os/event.h"
#include "core/os/simple_thread.h"

#include <algorithm>
#include <memory>
#include <new>

namespace vantu {

// A thread for each timer: this build is for sanitizers, and that lets callbacks overlap as they do on Windows.
struct CTimerQueue::Timer
{
    uint32_t ulMs;
    bool bPeriodic;
    Callback pfnCallback;
    void* pContext;
    CEvent deleted{};
    CSimpleThread thread{};

    void Run()
    {
        uint32_t ulDue = SystemNowMs() + ulMs;
        for (uint32_t ulWait = ulMs; !deleted.Wait(ulWait);) {
            pfnCallback(pContext);
            if (!bPeriodic || ulMs == 0)
                return;
            ulDue += ulMs;
            ulWait = static_cast<uint32_t>(std::max(static_cast<int32_t>(ulDue - SystemNowMs()), 0));
        }
    }
};

CTimerQueue::~CTimerQueue() = default;

bool CTimerQueue::Create()
{
    return true;
}

CTimerQueue::Timer* CTimerQueue::CreateTimer(uint32_t ulMs, bool bPeriodic, Callback pfnCallback, void* pContext)
{
    std::unique_ptr<Timer> pTimer(new (std::nothrow) Timer{ulMs, bPeriodic, pfnCallback, pContext});
    return pTimer && pTimer->thread.Create<&Timer::Run>(pTimer.get()) ? pTimer.release() : nullptr;
}

bool CTimerQueue::DeleteTimer(Timer* pTimer)
{
    pTimer->deleted.Set();
    delete pTimer;
    return true;
}

} // namespace vantu
