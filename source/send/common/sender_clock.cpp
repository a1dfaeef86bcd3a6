/*
 * Turns capture times into RTP stamps, feeds each stamp to the clock that dates sender reports,
 * and adds up what was sent for them.
 */
#include "send/common/sender_clock.h"

#include "core/random.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {

void CSenderClock::StartAtRandom()
{
    m_firstStampMs = static_cast<uint32_t>(RandomNumber()) << 16 | static_cast<uint32_t>(RandomNumber());
}

CSenderClock::Stamp CSenderClock::StampFrame(uint32_t ulCaptureMs, uint32_t ulNow)
{
    const uint32_t ulFrameMs = m_captureTime.Next(ulCaptureMs);
    // The offset is fixed once and may wrap below zero: with a first stamp of 5000 and a frame at
    // 7000 it is -2000, so a frame at 7033 gets 5033.
    if (m_firstStampMs)
        m_ulOffsetMs = *m_firstStampMs - ulFrameMs;
    m_firstStampMs.reset();

    const uint32_t ulMs = m_ulOffsetMs + ulFrameMs;
    const Stamp stamp{ulMs, ulMs * kRtpVideoTicksPerMs};
    m_clock.SetRtpTime(stamp.ulRtp, ulNow);
    return stamp;
}

void CSenderClock::CountSent(uint32_t ulPackets, uint32_t ulBytes)
{
    m_counts.ulPacketCount += ulPackets;
    m_counts.ulOctetCount += ulBytes;
}

std::optional<RtcpSenderInfo> CSenderClock::SenderInfo(uint32_t ulNow) const
{
    RtcpSenderInfo info = m_counts;
    if (!m_clock.GetTimestamps(ulNow, &info.ulRtpTimestamp, &info.ullNtpTimestamp))
        return std::nullopt;
    return info;
}

} // namespace vantu
