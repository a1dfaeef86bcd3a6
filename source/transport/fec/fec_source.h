// What the FEC sender and receiver both read from a source packet.
#pragma once

#include "transport/fec/fec_tables.h"
#include "transport/fec/gf_combine.h"
#include "transport/rtp/fec_payload.h"
#include "transport/rtp/rtp_header_extension.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {

// From element 3 of a video packet or element 4 of a sharing packet; nothing for any other packet.
inline std::optional<LayerProtection> FindProtection(const RtpPacket& packet)
{
    const RtpElements elements = RtpHdrExt_Parse(packet.extension);
    if (packet.pt == kVideoPayloadType && elements.video)
        return elements.video->protection;
    if (packet.pt == kSharingPayloadType && elements.sharing)
        return elements.sharing->protection;
    return std::nullopt;
}

// A packet's length as a symbol of the erasure code.
using FecLength = std::array<uint8_t, kFecLengthSize>;

template <class T>
using PerFecGroup = std::array<T, kFecMaxGroupSize>;

} // namespace vantu
