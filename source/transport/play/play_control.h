// Play-out control decides how long a decoded frame is held, so that video is smooth, follows the audio and catches up
// after a stall. Times are milliseconds of the local clock, compared modulo 2^32. No control takes a lock: its channel
// serialises all calls.
#pragma once

#include "core/time/rtp_ntp_sync.h"
#include "transport/play/play_pacing.h"

namespace vantu {

// What waits behind the frame at hand.
struct PlayBacklog
{
    uint32_t ulCntBufferedBsData = 0;
    uint32_t ulBytes = 0; // only camera video looks at it
};

// A sender report stops mapping its sender's time this long after it came, for a sender that stopped reporting.
constexpr uint32_t kSenderReportLifeMs = 20000;

inline bool HasSenderReportExpired(uint32_t ulReceivedMs, uint32_t ulNow)
{
    return ulNow - ulReceivedMs > kSenderReportLifeMs;
}

struct PlayTime
{
    uint32_t ulDelayMs = 0;
    bool bNtpValid = false;
    uint64_t ullFrameNTPTimeMs = 0; // on the sender's clock
};

// What all four controls share: the clocks, the last frame played and the cost of rendering.
class CPlayControl
{
public:
    // The time pair of an RTCP sender report.
    void SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp, uint32_t ulNow);

    // The sender's time of the audio that is playing now.
    void UpdateRefNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow);

    // After each delivery: the time since SkipRendering let the frame through.
    void UpdateDeliverTime(uint32_t ulElapsedMs);

    void DumpToLog(const char* szTag) const;

protected:
    explicit CPlayControl(const char* szClass);

    // A play time without delay, with the frame's NTP time when a sender report has come.
    PlayTime MapFrameTime(uint32_t ulRtpTimestamp) const;

    // The sender's time of the audio at this moment, when an audio reference has come.
    std::optional<uint64_t> MapNow(uint32_t ulNow) const;

    PlayStep MeasureStep(uint32_t ulNow, uint32_t ulRtpTimestamp) const;
    void NotePlayed(uint32_t ulPlayTime, uint32_t ulRtpTimestamp);

    // True when the last frame was rendered less than ulRenderTimes average deliveries ago.
    [[nodiscard]] bool SkipRenderingWithin(uint32_t ulRenderTimes, uint32_t ulNow);

    const char* m_szClass;
    CRtpNtpSync m_sync;
    uint64_t m_ullLastPlayNtpTimeMs = 0;
    uint32_t m_ulLastPlayRtpTimeMs = 0;
    uint32_t m_ulLastPlayLocalTimeMs = 0;
    uint32_t m_ulSmoothDeliverMs = 0;
    uint32_t m_ulLastDeliverMs = 0;
    uint32_t m_ulLastRefNtpUpdateTime = 0;
    uint32_t m_ulLastSyncNtpReceiveTime = 0;
};

} // namespace vantu
