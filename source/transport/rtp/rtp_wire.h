// What RTP packets, their extension blocks and RTCP packets have in common on the wire.
#pragma once

#include "core/arithmetic.h"
#include "core/byte_stream.h"

#include <span>

namespace vantu {

constexpr uint32_t kRtpWordSize = 4;

// Byte 0 of RTP and RTCP packets.
constexpr uint8_t kRtpVersionMask = 0xC0;
constexpr uint8_t kRtpVersion2 = 0x80;
constexpr uint8_t kRtpPaddingBit = 0x20;

enum class RtcpType : uint8_t
{
    kFir = 192,
    kSenderReport = 200,
    kReceiverReport = 201,
    kSourceDescription = 202,
    kBye = 203,
    kApp = 204,
    kTransportFeedback = 205,
    kPayloadFeedback = 206,
};

inline bool IsRtpVersion2(std::span<const uint8_t> packet)
{
    return (packet[0] & kRtpVersionMask) == kRtpVersion2;
}

inline uint32_t GetRtpPadding(std::span<const uint8_t> packet)
{
    return packet[0] & kRtpPaddingBit ? packet.back() : 0;
}

constexpr size_t RoundUpToWords(size_t size)
{
    return AlignUp(size, kRtpWordSize);
}

// The first word of an extension block or RTCP packet ends with the number of words that follow it.
constexpr size_t kRtpLengthOffset = 2;

inline uint32_t GetDeclaredSize(std::span<const uint8_t> bytes)
{
    return kRtpWordSize * (1 + LoadBigEndian<uint16_t>(&bytes[kRtpLengthOffset]));
}

inline void DeclareSize(std::span<uint8_t> bytes)
{
    StoreBigEndian<uint16_t>(&bytes[kRtpLengthOffset], static_cast<uint16_t>(bytes.size() / kRtpWordSize - 1));
}

} // namespace vantu
