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
    if (ulDelayMs == 0)
        return true;

    m_site.Info("advise time.now = %u,delayMs =%u.", NowMs(), ulDelayMs);
    CTimerHolder timer;
    if (const KvResult sr = timer.Advise(m_pTimeSchedule.Get(), ulDelayMs, false, this); Failed(sr)) {
        m_site.Error("m_pTimeSchedule->AdviseTime failed. sr = 0x%x.", sr);
        return true;
    }
    if (!WaitForTimer())
        return false;
    m_site.Info("advise time out.now = %u.", NowMs());
    return true;
}

void CPlayTimer::Stop()
{
    const CAutoLock lock(m_cs);
    m_bStop = true;
    m_cvChanged.Wake();
}

bool CPlayTimer::WaitForTimer()
{
    const CAutoLock lock(m_cs);
    m_cvChanged.WaitUntil(m_cs, [this]() VANTU_REQUIRES(m_cs) { return m_bTimeReached || m_bStop; });
    m_bTimeReached = false;
    return !m_bStop;
}

KvResult CPlayTimer::OnTime()
{
    const CAutoLock lock(m_cs);
    m_bTimeReached = true;
    m_cvChanged.Wake();
    return kOk;
}

} // namespace vantu
