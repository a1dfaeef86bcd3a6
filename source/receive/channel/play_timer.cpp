/*
 * Puts a thread to sleep until a timer on the time schedule goes off, or until another thread
 * stops or interrupts it. The timer's callback and the calls from other threads only set a flag
 * under the lock and wake the waiter, which then works out from the flags why it woke. Nothing
 * here clears the stop flag, so a stop lasts.
 */
#include "receive/channel/play_timer.h"

#include "core/os/clock.h"
#include "transport/rtp/rtp_packet.h"

#include <cinttypes>

namespace vantu {

void TracePlayTime(const TraceSite& site, const PlayTime& playTime, uint32_t ulTimestamp90K, uint32_t ulNow)
{
    constexpr uint32_t kSuspiciousDelayMs = 1000;
    const uint32_t ulTimestampMs = ulTimestamp90K / kRtpVideoTicksPerMs;
    site.Info("GetPlayTime_Smooth delayMs = %u,timestamp = %d, nowtime = %d !", playTime.ulDelayMs, ulTimestampMs,
              ulNow);
    if (playTime.ulDelayMs > kSuspiciousDelayMs) {
        site.Warning("WARNING delayMs = %u,ullFrameNTPTimeMs = %" PRIu64 ",timestamp = %d,nowtime = %d!",
                     playTime.ulDelayMs, playTime.ullFrameNTPTimeMs, ulTimestampMs, ulNow);
    }
}

bool CPlayTimer::Wait(uint32_t ulDelayMs)
{
    return WaitFor(ulDelayMs, false) != WaitEnd::kStopped;
}

CPlayTimer::WaitEnd CPlayTimer::WaitUnlessInterrupted(uint32_t ulDelayMs)
{
    return WaitFor(ulDelayMs, true);
}

CPlayTimer::WaitEnd CPlayTimer::WaitFor(uint32_t ulDelayMs, bool bInterruptible)
{
    if (ulDelayMs == 0)
        return WaitEnd::kReached;

    m_site.Info("advise time.now = %u,delayMs =%u.", NowMs(), ulDelayMs);
    {
        // A timer given up after an interruption may have gone off since: this wait must not take that for its own.
        const CAutoLock lock(m_cs);
        m_bTimeReached = false;
    }
    // Armed with the lock free, because OnTime takes it. The holder outlives the wait and is
    // destroyed only after WaitForTimer has let the lock go again.
    CTimerHolder timer;
    if (const KvResult sr = timer.Advise(m_pTimeSchedule.Get(), ulDelayMs, false, this); Failed(sr)) {
        m_site.Error("m_pTimeSchedule->AdviseTime failed. sr = 0x%x.", sr);
        return WaitEnd::kReached;
    }
    const WaitEnd end = WaitForTimer(bInterruptible);
    if (end == WaitEnd::kReached)
        m_site.Info("advise time out.now = %u.", NowMs());
    return end;
}

void CPlayTimer::Interrupt()
{
    const CAutoLock lock(m_cs);
    m_bInterrupted = true;
    m_cvChanged.Wake();
}

void CPlayTimer::Stop()
{
    const CAutoLock lock(m_cs);
    m_bStop = true;
    m_cvChanged.Wake();
}

CPlayTimer::WaitEnd CPlayTimer::WaitForTimer(bool bInterruptible)
{
    const CAutoLock lock(m_cs);
    // A timer or a call that comes before this line is not lost, since the condition tests the
    // flags and not the wake-up.
    m_cvChanged.WaitUntil(m_cs, [this, bInterruptible]() VANTU_REQUIRES(m_cs) {
        return m_bTimeReached || m_bStop || (bInterruptible && m_bInterrupted);
    });
    // Several flags may be set at once: a stop outranks a reached time, which outranks an
    // interruption.
    const WaitEnd end = m_bStop ? WaitEnd::kStopped : m_bTimeReached ? WaitEnd::kReached : WaitEnd::kInterrupted;
    m_bTimeReached = false;
    // A plain wait leaves a pending interruption for the next interruptible one, which then ends
    // at once.
    if (bInterruptible)
        m_bInterrupted = false;
    return end;
}

KvResult CPlayTimer::OnTime()
{
    const CAutoLock lock(m_cs);
    m_bTimeReached = true;
    m_cvChanged.Wake();
    return kOk;
}

} // namespace vantu
