// The payload formats that the room-system depacketisers know.
#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "transport/rtp/rtp_packet.h"

#include <vector>

namespace vantu {

// A packet with a payload that its format has checked.
struct HeldPacket : RtpPacket
{
    BufferPtr pBuffer;   // which the spans point into
    bool bAhead = false; // came while numbers before it were missing, and may be a stray
};

using PacketRun = std::span<const HeldPacket>;

// NAL units of H.264, or one whole picture of H.263.
using UnitList = std::vector<BufferPtr>;

enum class UnpackResult
{
    kDone,
    kMalformed,
    kNoBuffer,
};

// Stateless. A payload is never empty.
class IVideoUnpacker2Plugin
{
public:
    // Appends the units of the packets at the front of the run, and takes those packets off it.
    virtual UnpackResult DoProduce(PacketRun& run, CSimpleBufferPool& pool, UnitList& units) const = 0;
    virtual bool MayStartFrame(std::span<const uint8_t> payload) const = 0;
    virtual bool DoCheckPacketPayload(std::span<const uint8_t> payload) const = 0;
    virtual void DoDumpPacketPayload(std::span<const uint8_t> payload) const = 0;
    // Whether the pictures are numbered, so that the decoder sees for itself that a whole one is missing.
    virtual bool NumbersPictures() const = 0;
    // Whether the units are an intra picture, from which the stream decodes afresh.
    virtual bool IsIntraPicture(const UnitList& units) const = 0;
    // Whether a packet that no one has checked yet carries a part of one that tells it so.
    virtual bool CarriesIntraPicture(std::span<const uint8_t> payload) const = 0;

protected:
    ~IVideoUnpacker2Plugin() = default;
};

// RFC 6184: single NAL units, STAP-A and FU-A.
const IVideoUnpacker2Plugin& H264UnpackerPlugin();
// RFC 2190: modes A, B and C.
const IVideoUnpacker2Plugin& H263UnpackerPlugin();

// For a channel type of vantu/session.h; null, traced, for any other value.
const IVideoUnpacker2Plugin* GetVideoUnpacker2Plugin(uint32_t ulType);

} // namespace vantu
