// Packets for the transport's tests and benchmark.
#pragma once

#include "transport/packet_list.h"
#include "transport/rtp/rtp_header_extension.h"
#include "transport/rtp/rtp_packet.h"

#include <random>
#include <string_view>

namespace vantu {

using ByteVector = std::vector<uint8_t>;

// Blanks are ignored.
ByteVector FromHex(std::string_view hex);

ByteVector Copy(std::span<const uint8_t> bytes);
ByteVector RandomBytes(size_t size, std::mt19937& random);

ByteVector BuildPacket(const RtpHeaderInfo& header, const RtpElements& elements, std::span<const uint8_t> payload);

// A stream of layers, each marked as one FEC group.
class CLayerSource
{
public:
    static constexpr uint32_t kSSRC = 0x11223344;

    CLayerSource(CSimpleBufferPool& pool, uint8_t uPayloadType, uint16_t usFirstSeq);

    // A payload size of 0 gives each packet a size of its own.
    PacketList NextLayer(uint32_t ulPackets, uint32_t ulPayloadSize = 0);

    LayerProtection m_protection{.b_protect = true};

private:
    CSimpleBufferPool& m_pool;
    RtpHeaderInfo m_header;
    std::mt19937 m_random;
    ByteVector m_noise;
};

} // namespace vantu
