// Writes and reads RTP packets (RFC 3550). Stateless: any thread may call.
#pragma once

#include "core/time/ntp.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vantu {

constexpr uint8_t kVideoPayloadType = 98;
constexpr uint8_t kSharingPayloadType = 99;
constexpr uint8_t kDefaultFecPayloadType = 110;

constexpr uint32_t kRtpFixedHeaderSize = 12;
constexpr uint32_t kRtpMaxCsrcCount = 15;

// The size of a pooled packet buffer, and so of the largest packet that a channel takes.
constexpr uint32_t kRtpPacketBufferSize = 2048;

constexpr uint32_t kRtpVideoTicksPerMs = kVideoClockRate / 1000;

struct RtpHeaderInfo
{
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    std::array<uint32_t, kRtpMaxCsrcCount> csrc{};
    uint8_t csrc_count = 0;
    bool marker = false;
    uint8_t pt = 0;
    uint16_t seq = 0;
};

class CRtpPacketHelper
{
public:
    // The size of the packet that Build would write, or 0 with too many CSRCs.
    static uint32_t GetSize(const RtpHeaderInfo& info, size_t extensionSize, size_t payloadSize);

    // Returns the size written, or 0 when the packet does not fit. The extension is a whole block or empty. A caller
    // that writes the payload itself passes none and continues at the returned offset.
    static uint32_t Build(const RtpHeaderInfo& info, std::span<const uint8_t> extension,
                          std::span<const uint8_t> payload, std::span<uint8_t> out);
};

// A checked packet. The spans point into the bytes that were parsed.
struct RtpPacket
{
    bool marker;
    uint8_t pt;
    uint16_t seq;
    uint32_t timestamp;
    uint32_t ssrc;
    std::span<const uint8_t> extension; // the whole block, or empty
    std::span<const uint8_t> payload;   // without padding
};

// Nothing when RtpCheckPacket fails.
std::optional<RtpPacket> RtpParsePacket(std::span<const uint8_t> packet);

// True for version 2 with a CSRC list, an extension and padding that all fit.
bool RtpCheckPacket(std::span<const uint8_t> packet);

// These take only packets that passed RtpCheckPacket.
uint32_t RtpGetHeaderLength(std::span<const uint8_t> packet);
uint32_t RtpGetPayloadLength(std::span<const uint8_t> packet);
std::span<const uint8_t> RtpGetExtension(std::span<const uint8_t> packet);
uint32_t RtpGetTimestamp(std::span<const uint8_t> packet);
uint32_t RtpGetSsrc(std::span<const uint8_t> packet);
void RtpSetMarker(std::span<uint8_t> packet, bool bMarker);

} // namespace vantu
