#pragma once

#include "core/os/lock.h"
#include "core/trace.h"
#include "transport/rtp/rtcp_reports.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {

// What a receiver report says about one source (RFC 3550, appendix A). Late and repeated packets count as received, so
// the number lost can be negative. Any thread may call.
class CRecvStatistics
{
public:
    explicit CRecvStatistics(const TraceSite& channel) : m_trace(channel) {}

    void UpdateRecvStats(const RtpPacket& packet, uint32_t ulArrivalMs);
    // Fills in loss, highest number and jitter, and starts a new interval. False before the first packet.
    [[nodiscard]] bool GetRecvStats(RtcpReportBlock& block);

private:
    struct Source
    {
        uint16_t max_seq;
        uint32_t base_seq;
        uint32_t cycles = 0; // the wraps of max_seq, times 65536
        uint32_t received = 0;
        uint32_t expected_prior = 0;
        uint32_t received_prior = 0;
        uint32_t transit = 0;
        uint32_t jitter = 0; // times 16
    };

    void FollowSequence(Source& source, uint16_t seq) const VANTU_REQUIRES(m_cs);

    const TraceSite m_trace;
    CCriticalSection m_cs;
    std::optional<Source> m_source VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
