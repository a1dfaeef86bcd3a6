#pragma once

#include "core/os/condition_variable.h"
#include "core/time/time_schedule.h"
#include "core/trace.h"
#include "transport/play/play_control.h"

namespace vantu {

// Also warns of a long delay.
void TracePlayTime(const TraceSite& site, const PlayTime& playTime, uint32_t ulTimestamp90K, uint32_t ulNow);

// Lets one thread wait for a play time on the time schedule, until another stops it for good.
class CPlayTimer final : private ITimeScheduleSink
{
public:
    // The site names the waiting thread's function.
    explicit CPlayTimer(const TraceSite& site) : m_site(site) {}

    void Init(ITimeSchedule* pTimeSchedule) { m_pTimeSchedule = RefPtr(pTimeSchedule); }

    enum class WaitEnd
    {
        kReached,
        kInterrupted,
        kStopped,
    };

    // False when it was stopped. A timer that cannot be had means no wait.
    [[nodiscard]] bool Wait(uint32_t ulDelayMs) VANTU_EXCLUDES(m_cs);
    // As Wait, but also ends once Interrupt has been called since the last wait, for the waiting thread to look at the
    // play time again.
    [[nodiscard]] WaitEnd WaitUnlessInterrupted(uint32_t ulDelayMs) VANTU_EXCLUDES(m_cs);
    void Interrupt();
    void Stop();

private:
    [[nodiscard]] WaitEnd WaitFor(uint32_t ulDelayMs, bool bInterruptible) VANTU_EXCLUDES(m_cs);
    [[nodiscard]] WaitEnd WaitForTimer(bool bInterruptible);
    [[nodiscard]] KvResult OnTime() override;

    const TraceSite m_site;
    RefPtr<ITimeSchedule> m_pTimeSchedule;

    CCriticalSection m_cs; // Guards the flags. The timer's callback takes it, so no timer is given up under it.
    CConditionVariable m_cvChanged;
    bool m_bTimeReached VANTU_GUARDED_BY(m_cs) = false;
    bool m_bInterrupted VANTU_GUARDED_BY(m_cs) = false;
    bool m_bStop VANTU_GUARDED_BY(m_cs) = false;
};

} // namespace vantu
