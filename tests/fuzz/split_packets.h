#pragma once

#include "core/byte_stream.h"
#include "core/memory/simple_buffer_pool.h"
#include "transport/packet_list.h"
#include "transport/rtp/rtp_packet.h"

#include <algorithm>

namespace vantu {

// Reads a fuzzer's input as a run of packets, each behind its length less one in 16 bits.
inline PacketList SplitPackets(std::span<const uint8_t> bytes, CSimpleBufferPool& pool)
{
    PacketList packets;
    while (bytes.size() > sizeof(uint16_t)) {
        const size_t wanted = LoadBigEndian<uint16_t>(bytes.data()) % kRtpPacketBufferSize + 1;
        bytes = bytes.subspan(sizeof(uint16_t));
        packets.push_back(pool.AllocCopy(bytes.first(std::min(wanted, bytes.size()))));
        bytes = bytes.subspan(packets.back()->DataLength());
    }
    return packets;
}

} // namespace vantu
