#pragma once

#include <cstdint>

namespace vantu {

// The system's timers. Callbacks of different timers, and of one periodic timer, may run at the same time.
class CTimerQueue
{
public:
    using Callback = void (*)(void* pContext);
    struct Timer;

    CTimerQueue() = default;
    // Every timer must have been deleted. The Windows queue has a handle to close.
    ~CTimerQueue(); // NOLINT(performance-trivially-destructible)
    CTimerQueue(const CTimerQueue&) = delete;
    CTimerQueue& operator=(const CTimerQueue&) = delete;

    // On failure of these three, LastSystemError says why.
    [[nodiscard]] bool Create();
    Timer* CreateTimer(uint32_t ulMs, bool bPeriodic, Callback pfnCallback, void* pContext);
    // Waits for a running callback.
    [[nodiscard]] bool DeleteTimer(Timer* pTimer);

private:
    [[maybe_unused]] void* m_hQueue = nullptr;
};

} // namespace vantu
