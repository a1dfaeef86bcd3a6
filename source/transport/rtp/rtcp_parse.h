// Splits, checks and dispatches received RTCP (RFC 3550, RFC 4585 and the FIR of RFC 2032). Stateless.
#pragma once

#include "transport/rtp/rtcp_reports.h"

namespace vantu {

// Called once for each valid packet, on the parsing thread. What is passed is valid only during the call.
class IRtcpProcessCallback
{
public:
    virtual void RtcpProcess_SR(uint32_t ulSSRC, const RtcpSenderInfo& info,
                                std::span<const RtcpReportBlock> blocks) = 0;
    virtual void RtcpProcess_RR(uint32_t ulSSRC, std::span<const RtcpReportBlock> blocks) = 0;

    // Source descriptions are checked but not delivered: the parser never calls this.
    virtual void RtcpProcess_SDES(uint32_t ulSSRC, std::span<const uint8_t> items) = 0;

    // There is at least one source; szReason may be null.
    virtual void RtcpProcess_BYE(std::span<const uint32_t> ssrcs, const char* szReason) = 0;
    virtual void RtcpProcess_APP(uint32_t ulSSRC, uint8_t uSubtype, std::span<const uint8_t, 4> name,
                                 std::span<const uint8_t> data) = 0;
    virtual void RtcpProcess_FIR(uint32_t ulSSRC) = 0;

    // The entries are in network byte order, as they stand in the packet.
    virtual void RtcpProcess_RTPFB_GNACK(uint32_t ulSender, uint32_t ulMediaSource,
                                         std::span<const uint32_t> entries) = 0;
    virtual void RtcpProcess_PSFB_PLI(uint32_t ulSender, uint32_t ulMediaSource) = 0;
    virtual void RtcpProcess_PSFB_SLI(uint32_t ulSender, uint32_t ulMediaSource, std::span<const uint32_t> entries) = 0;

protected:
    ~IRtcpProcessCallback() = default;
};

class CRtcpParse
{
public:
    // Checks one packet and calls back. A packet that is refused is traced.
    static void ProcessRTCP(std::span<const uint8_t> packet, IRtcpProcessCallback& callback);
};

// Processes each packet of a datagram; a bad one does not stop those after it.
void RtcpProcessCompound(std::span<const uint8_t> datagram, IRtcpProcessCallback& callback);

} // namespace vantu
