#pragma once

#include "core/time/rtp_ntp_clock.h"
#include "core/time/wraparound.h"
#include "transport/rtp/rtcp_reports.h"

namespace vantu {

// Gives frames their RTP time stamps, and keeps what a sender report says.
class CSenderClock
{
public:
    struct Stamp
    {
        uint32_t ulMs;
        uint32_t ulRtp; // the same at 90 kHz
    };

    CSenderClock() { m_clock.SetClockRate(kVideoClockRate); }

    // The first frame gets a random stamp and not its capture time.
    void StartAtRandom();
    void SetNtpTime(uint64_t ullNtpTime, uint32_t ulNow) { m_clock.SetNtpTime(ullNtpTime, ulNow); }

    // Stamps rise strictly, whatever the capture times do.
    Stamp StampFrame(uint32_t ulCaptureMs, uint32_t ulNow);
    void CountSent(uint32_t ulPackets, uint32_t ulBytes);

    // Nothing before there are an NTP time and a frame.
    std::optional<RtcpSenderInfo> SenderInfo(uint32_t ulNow) const;

private:
    CRtpNtpClock m_clock;
    CIncreasingTimestamp m_captureTime;
    std::optional<uint32_t> m_firstStampMs; // until the first frame has taken it
    uint32_t m_ulOffsetMs = 0;
    RtcpSenderInfo m_counts;
};

} // namespace vantu
