/*
 * Builds the bytes and packet lists that the transport's tests feed in. FromHex, Copy and
 * RandomBytes make plain byte vectors, BuildPacket joins header, extension and payload, and
 * CLayerSource::NextLayer calls it for each packet of a layer and copies the result into a pool
 * buffer. The source keeps its header between calls, so sequence numbers run on from layer to
 * layer.
 */
#include "transport/packets.h"

#include <string>

namespace vantu {
namespace {

constexpr uint32_t kMaxPayloadSize = 1400;
constexpr uint32_t kNoiseSize = 8192;

} // namespace

ByteVector FromHex(std::string_view hex)
{
    std::string strDigits(hex);
    std::erase(strDigits, ' ');
    ByteVector bytes;
    for (size_t i = 0; i < strDigits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(strDigits.substr(i, 2), nullptr, 16)));
    return bytes;
}

ByteVector Copy(std::span<const uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

ByteVector RandomBytes(size_t size, std::mt19937& random)
{
    ByteVector bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

ByteVector BuildPacket(const RtpHeaderInfo& header, const RtpElements& elements, std::span<const uint8_t> payload)
{
    ByteVector extension(kRtpMaxExtensionSize);
    // Build returns the bytes it used, and the resize cuts off the rest; a refused build returns 0
    // and leaves an empty extension.
    extension.resize(RtpHdrExt_Build(elements, extension));
    ByteVector packet(CRtpPacketHelper::GetSize(header, extension.size(), payload.size()));
    CRtpPacketHelper::Build(header, extension, payload, packet);
    return packet;
}

// m_noise is filled from m_random, which is declared before it and so is already seeded. The
// default seed repeats the same sizes and bytes in each run.
CLayerSource::CLayerSource(CSimpleBufferPool& pool, uint8_t uPayloadType, uint16_t usFirstSeq)
    : m_pool(pool), m_header{.ssrc = kSSRC, .pt = uPayloadType, .seq = usFirstSeq},
      m_noise(RandomBytes(kNoiseSize, m_random))
{}

PacketList CLayerSource::NextLayer(uint32_t ulPackets, uint32_t ulPayloadSize)
{
    m_header.timestamp += 3000;
    PacketList layer;
    for (uint32_t i = 0; i < ulPackets; ++i, ++m_header.seq) {
        m_header.marker = i + 1 == ulPackets;
        LayerProtection marks = m_protection;
        // A layer of one packet is both the start and the end of its group.
        marks.b_fec_start = marks.b_protect && i == 0;
        marks.b_fec_end = marks.b_protect && m_header.marker;

        RtpElements elements{.priorities = PriorityElement{2, {3, 12}}};
        if (m_header.pt == kVideoPayloadType)
            elements.video = VideoLayerElement{marks};
        else
            elements.sharing = SharingLayerElement{marks};

        const size_t size = ulPayloadSize ? ulPayloadSize : m_random() % kMaxPayloadSize;
        // A window at a random offset into the noise, so size must stay below kNoiseSize: at 1000
        // the offset runs from 0 to 7191.
        const auto payload = std::span(m_noise).subspan(m_random() % (kNoiseSize - size), size);
        const ByteVector packet = BuildPacket(m_header, elements, payload);
        layer.push_back(m_pool.Alloc(kRtpPacketBufferSize));
        // A test's packet fits the pool's buffers.
        (void)layer.back()->SetDataLength(static_cast<uint32_t>(packet.size()));
        std::copy(packet.begin(), packet.end(), layer.back()->Data());
    }
    return layer;
}

} // namespace vantu
