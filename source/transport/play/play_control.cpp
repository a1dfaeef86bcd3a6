/*
 * Holds the state that play-out is computed from: the mapping of RTP and local time to the
 * sender's NTP time, the last frame played and the average cost of a delivery. Sender reports and
 * audio references feed the mapping and are stamped on arrival, so that derived controls can tell
 * when they are too old. A derived control measures a step, picks a delay and then notes the play
 * time.
 */
#include "transport/play/play_control.h"

#include "core/arithmetic.h"
#include "core/trace.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {
namespace {

// A longer delivery is a stall, such as a window being dragged, and says nothing about the cost of rendering.
constexpr uint32_t kLongestDeliveryMs = 2000;
constexpr uint32_t kDeliveriesAveraged = 16;

} // namespace

CPlayControl::CPlayControl(const char* szClass) : m_szClass(szClass)
{
    m_sync.SetClockRate(kVideoClockRate);
    m_sync.SetLocalForwardOnly(true);
}

void CPlayControl::SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp, uint32_t ulNow)
{
    m_sync.SetSenderReport(JoinWords(ulNtpLow, ulNtpHigh), ulRtpTimestamp);
    m_ulLastSyncNtpReceiveTime = ulNow;
}

void CPlayControl::UpdateRefNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow)
{
    m_sync.SetLocalReference(JoinWords(ulNtpLow, ulNtpHigh), ulNow);
    m_ulLastRefNtpUpdateTime = ulNow;
}

void CPlayControl::UpdateDeliverTime(uint32_t ulElapsedMs)
{
    if (ulElapsedMs < kLongestDeliveryMs) {
        // An average of 32 ms and a delivery of 48 give 30 + 3 = 33. Both divisions round down.
        m_ulSmoothDeliverMs =
            m_ulSmoothDeliverMs * (kDeliveriesAveraged - 1) / kDeliveriesAveraged + ulElapsedMs / kDeliveriesAveraged;
    }
}

void CPlayControl::DumpToLog(const char* szTag) const
{
    TraceSite{this, m_szClass, "DumpToLog"}.Info("[%s]", szTag);
}

PlayTime CPlayControl::MapFrameTime(uint32_t ulRtpTimestamp) const
{
    PlayTime time;
    // When this is false, ullFrameNTPTimeMs must not be used.
    time.bNtpValid = m_sync.RtpToNtpMs(ulRtpTimestamp, &time.ullFrameNTPTimeMs);
    return time;
}

std::optional<uint64_t> CPlayControl::MapNow(uint32_t ulNow) const
{
    uint64_t ullNowNTPTimeMs = 0;
    return m_sync.LocalToNtpMs(ulNow, &ullNowNTPTimeMs) ? std::optional(ullNowNTPTimeMs) : std::nullopt;
}

PlayStep CPlayControl::MeasureStep(uint32_t ulNow, uint32_t ulRtpTimestamp) const
{
    return {ulRtpTimestamp / kRtpVideoTicksPerMs - m_ulLastPlayRtpTimeMs, ulNow - m_ulLastPlayLocalTimeMs};
}

void CPlayControl::NotePlayed(uint32_t ulPlayTime, uint32_t ulRtpTimestamp)
{
    m_ulLastPlayLocalTimeMs = ulPlayTime;
    // Converted just as in MeasureStep, so that the two can be subtracted.
    m_ulLastPlayRtpTimeMs = ulRtpTimestamp / kRtpVideoTicksPerMs;
}

bool CPlayControl::SkipRenderingWithin(uint32_t ulRenderTimes, uint32_t ulNow)
{
    // With an average of 30 ms and a factor of 2, frames are skipped until 60 ms after the last
    // one let through. A skipped frame leaves that time alone, so skipping does not prolong
    // itself.
    if (ulNow - m_ulLastDeliverMs < ulRenderTimes * m_ulSmoothDeliverMs) {
        TraceSite{this, m_szClass, "SkipRendering"}.Warning("video rendering too slow, skip frame, ds=%u, ns=%u, ls=%u",
                                                            m_ulSmoothDeliverMs, ulNow, m_ulLastDeliverMs);
        return true;
    }
    m_ulLastDeliverMs = ulNow;
    return false;
}

} // namespace vantu
