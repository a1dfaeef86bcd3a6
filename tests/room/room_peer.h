// The far end of a room call, written without the engine's packers and depacketisers.
#pragma once

#include "core/os/lock.h"
#include "tov/support/codecs.h"
#include "transport/rtp/rtp_packet.h"
#include "vantu/room_channels.h"
#include "vantu/session.h"

namespace vantu::test {

using Nals = std::vector<ByteVector>;
using Packets = std::vector<ByteVector>;

constexpr uint32_t kRoomSSRC = 0x0A0B0C0D;
constexpr uint8_t kRoomPayloadType = 96;
constexpr uint32_t kTicksPerPicture = 3000;

constexpr H264Capability Capability(uint32_t profile_idc, uint32_t level_idc, uint32_t ulBitrate = 1'000'000,
                                    uint32_t ulPacketization = kPacketizationNonInterleaved)
{
    return {{profile_idc << kH264IdcShift, level_idc << kH264IdcShift, ulBitrate}, ulPacketization};
}

// RTCP feedback.
ByteVector Fir();
ByteVector Pli(uint32_t ulMediaSSRC);
ByteVector Sli(uint32_t ulMediaSSRC);

struct SentPicture
{
    uint32_t ulTimestamp = 0;
    Nals nals;
    size_t nPackets = 0;
    size_t nBytes = 0;

    // SPS, PPS and an IDR slice, in that order.
    bool StartsStream() const;
    size_t LargestNal() const;
};

// Keeps what a sender sends. For any thread.
class CRoomPeer final : public IRtpTransport
{
public:
    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override;
    KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override;

    // Those completed since the last call.
    std::vector<SentPicture> TakePictures();
    Packets Reports() const;
    // Packets with a wrong source, type, sequence number or time stamp.
    size_t Faults() const;

private:
    CCriticalSection m_cs;
    std::vector<SentPicture> m_pictures;
    SentPicture m_current;
    std::optional<uint16_t> m_lastSeq;
    std::optional<uint32_t> m_lastTimestamp;
    Packets m_reports;
    size_t m_nFaults = 0;
};

// Makes the packets of one stream.
class CPacketiser
{
public:
    ByteVector Packet(std::span<const uint8_t> payload, bool bMarker);
    // Small units are aggregated, large ones fragmented.
    Packets H264(const Nals& nals, size_t nMaxPayload);
    // In pieces of so many bits, with modes A, B and C in turn.
    Packets H263(const ByteVector& picture, size_t nBitsPerPacket);

    RtpHeaderInfo header{.timestamp = 0xFFFF0000, .ssrc = kRoomSSRC, .pt = kRoomPayloadType, .seq = 65500};
    uint32_t ulTicksPerPicture = kTicksPerPicture;

private:
    Packets Picture(const std::vector<ByteVector>& payloads);
};

// The pictures of an Annex B stream with access unit delimiters, in tests/room/data.
std::vector<Nals> LoadPictures(const std::string& strName);

} // namespace vantu::test
