// Turns the FEC groups that a packetiser marked into FEC packets.
#pragma once

#include "transport/fec/fec_tables.h"
#include "transport/packet_list.h"

#include <span>

namespace vantu {

// What a stream's FEC packer carries from layer to layer. Used by the sending thread only.
struct RsFecPackerState
{
    uint8_t uLevel = 0;               // from the last layer's packets
    uint16_t usNextSeq = 0;           // FEC packets are numbered on their own
    int8_t iFixedLevel = kNoFecLevel; // when set, replaces uLevel and selects FecCountTable::kFixedLevel
};

// Starts the sequence numbers at random.
void RsFecPacker_Init(RsFecPackerState& state);

// Appends the FEC packets for the packets of one layer, group after group (b_fec_start to b_fec_end). A group that
// cannot be protected (over 64 packets, one over 1500 bytes, no element 1, no memory) gets none, and takes no
// sequence numbers.
void RsFecPacker_ProtectLayer(RsFecPackerState& state, std::span<const BufferPtr> layer, uint8_t uLossClass,
                              uint8_t uFecPayloadType, CSimpleBufferPool& pool, PacketList& fecPackets);

} // namespace vantu
