// Builds RTCP sender and receiver reports (RFC 3550).
#pragma once

#include <cstdint>
#include <span>

namespace vantu {

constexpr uint32_t kRtcpMaxReportBlocks = 31;
constexpr uint32_t kRtcpReportBlockSize = 24;
constexpr uint32_t kRtcpSenderReportSize = 28;  // without report blocks
constexpr uint32_t kRtcpReceiverReportSize = 8; // likewise
constexpr uint32_t kRtcpMaxReportSize = kRtcpSenderReportSize + kRtcpMaxReportBlocks * kRtcpReportBlockSize;

struct RtcpSenderInfo
{
    uint64_t ullNtpTimestamp = 0; // seconds in the high word, fraction in the low
    uint32_t ulRtpTimestamp = 0;
    uint32_t ulPacketCount = 0;
    uint32_t ulOctetCount = 0;

    bool operator==(const RtcpSenderInfo&) const = default;
};

struct RtcpReportBlock
{
    uint32_t ulSSRC = 0;
    uint32_t ulLoss = 0; // packets lost in all in bits 31-8, fraction lost in bits 7-0
    uint32_t ulExtendedHighestSeq = 0;
    uint32_t ulJitter = 0;
    uint32_t ulLSR = 0;
    uint32_t ulDLSR = 0;

    bool operator==(const RtcpReportBlock&) const = default;
};

// Both builders return the size written, or 0 with more than 31 blocks or too little room.
class CRtcpPacketHelper_SR
{
public:
    static uint32_t Build(const RtcpSenderInfo& info, uint32_t ulSSRC, std::span<const RtcpReportBlock> blocks,
                          std::span<uint8_t> out);
};

class CRtcpPacketHelper_RR
{
public:
    static uint32_t Build(uint32_t ulSSRC, std::span<const RtcpReportBlock> blocks, std::span<uint8_t> out);
};

} // namespace vantu
