/*
 * Builds RTP packets into a caller's buffer and takes received ones apart without copying. Parsing
 * runs the full check first, and the getters then trust the lengths that the packet itself
 * declares. Build and the getters share the same offset arithmetic, which reads the CSRC count
 * from byte 0, so that byte has to be valid before anything behind the CSRC list is located.
 */
#include "transport/rtp/rtp_packet.h"

#include "core/byte_stream.h"
#include "transport/rtp/rtp_wire.h"

#include <algorithm>

namespace vantu {
namespace {

// Byte 0.
constexpr uint8_t kExtensionBit = 0x10;
// Four bits hold at most 15, and a larger count would spill into the extension bit.
constexpr uint8_t kCsrcCountMask = 0x0F;

// Byte 1.
constexpr uint8_t kMarkerBit = 0x80;
constexpr uint8_t kPayloadTypeMask = 0x7F;

constexpr size_t kSeqOffset = 2;
constexpr size_t kTimestampOffset = 4;
constexpr size_t kSsrcOffset = 8;

bool HasExtension(std::span<const uint8_t> packet)
{
    return packet[0] & kExtensionBit;
}

uint32_t GetExtensionOffset(std::span<const uint8_t> packet)
{
    // With two CSRCs the extension, or else the payload, starts at 12 + 4 * 2 = 20.
    return kRtpFixedHeaderSize + kRtpWordSize * (packet[0] & kCsrcCountMask);
}

} // namespace

uint32_t CRtpPacketHelper::GetSize(const RtpHeaderInfo& info, size_t extensionSize, size_t payloadSize)
{
    if (info.csrc_count > kRtpMaxCsrcCount)
        return 0;
    return static_cast<uint32_t>(kRtpFixedHeaderSize + kRtpWordSize * info.csrc_count + extensionSize + payloadSize);
}

uint32_t CRtpPacketHelper::Build(const RtpHeaderInfo& info, std::span<const uint8_t> extension,
                                 std::span<const uint8_t> payload, std::span<uint8_t> out)
{
    const uint32_t ulSize = GetSize(info, extension.size(), payload.size());
    // A real packet has at least 12 bytes, so 0 can stand for failure. Nothing has been written at
    // this point.
    if (ulSize == 0 || ulSize > out.size())
        return 0;

    // Comes first because GetExtensionOffset below reads the count back from this byte. Two CSRCs
    // and an extension give 0x92, and the padding bit stays clear.
    out[0] = kRtpVersion2 | (extension.empty() ? 0 : kExtensionBit) | info.csrc_count;
    out[1] = info.pt;
    // Keeps the low seven bits just stored and adds the marker, so payload type 98 with a marker
    // becomes 0xE2.
    RtpSetMarker(out, info.marker);
    StoreBigEndian<uint16_t>(&out[kSeqOffset], info.seq);
    StoreBigEndian<uint32_t>(&out[kTimestampOffset], info.timestamp);
    StoreBigEndian<uint32_t>(&out[kSsrcOffset], info.ssrc);
    for (uint32_t i = 0; i < info.csrc_count; ++i)
        StoreBigEndian<uint32_t>(&out[kRtpFixedHeaderSize + kRtpWordSize * i], info.csrc[i]);

    const auto afterExtension = std::ranges::copy(extension, out.begin() + GetExtensionOffset(out)).out;
    std::ranges::copy(payload, afterExtension);
    return ulSize;
}

std::optional<RtpPacket> RtpParsePacket(std::span<const uint8_t> packet)
{
    if (!RtpCheckPacket(packet))
        return std::nullopt;
    return RtpPacket{.marker = (packet[1] & kMarkerBit) != 0,
                     .pt = static_cast<uint8_t>(packet[1] & kPayloadTypeMask),
                     .seq = LoadBigEndian<uint16_t>(&packet[kSeqOffset]),
                     .timestamp = RtpGetTimestamp(packet),
                     .ssrc = RtpGetSsrc(packet),
                     .extension = RtpGetExtension(packet),
                     .payload = packet.subspan(RtpGetHeaderLength(packet), RtpGetPayloadLength(packet))};
}

bool RtpCheckPacket(std::span<const uint8_t> packet)
{
    // The size is tested first, as the version test already reads byte 0.
    if (packet.size() < kRtpFixedHeaderSize || !IsRtpVersion2(packet))
        return false;
    // The length field sits in the first extension word, so that word must be present before
    // RtpGetHeaderLength reads it.
    if (HasExtension(packet) && packet.size() < GetExtensionOffset(packet) + kRtpWordSize)
        return false;
    // This bound keeps the subtraction in RtpGetPayloadLength from wrapping below zero.
    return packet.size() >= RtpGetHeaderLength(packet) + GetRtpPadding(packet);
}

uint32_t RtpGetHeaderLength(std::span<const uint8_t> packet)
{
    const uint32_t ulOffset = GetExtensionOffset(packet);
    return HasExtension(packet) ? ulOffset + GetDeclaredSize(packet.subspan(ulOffset)) : ulOffset;
}

uint32_t RtpGetPayloadLength(std::span<const uint8_t> packet)
{
    // For 40 bytes with no CSRC, an extension declaring two words and 4 bytes of padding, the
    // header takes 12 + 4 * 3 = 24 and the payload 40 - 4 - 24 = 12.
    return static_cast<uint32_t>(packet.size()) - GetRtpPadding(packet) - RtpGetHeaderLength(packet);
}

std::span<const uint8_t> RtpGetExtension(std::span<const uint8_t> packet)
{
    // Without an extension both lengths are equal, which leaves an empty span.
    return packet.first(RtpGetHeaderLength(packet)).subspan(GetExtensionOffset(packet));
}

uint32_t RtpGetTimestamp(std::span<const uint8_t> packet)
{
    return LoadBigEndian<uint32_t>(&packet[kTimestampOffset]);
}

uint32_t RtpGetSsrc(std::span<const uint8_t> packet)
{
    return LoadBigEndian<uint32_t>(&packet[kSsrcOffset]);
}

void RtpSetMarker(std::span<uint8_t> packet, bool bMarker)
{
    packet[1] = (packet[1] & kPayloadTypeMask) | (bMarker ? kMarkerBit : 0);
}

} // namespace vantu
