/*
 * Turns H.264 RTP payloads back into NAL units. DoProduce takes one payload structure off the
 * front of the run and appends copied units: a FU-A run is joined into one, a STAP-A packet is
 * split, and any other packet is copied whole. The remaining overrides only answer questions about
 * a payload or a built picture, or trace it. No state is kept between calls. Most methods read
 * header bytes without testing the length, so they rely on DoCheckPacketPayload having passed the
 * payload first.
 */
#include "core/byte_stream.h"
#include "core/trace.h"
#include "receive/room/unpacker2_plugin.h"
#include "transport/payload/fu_a.h"

#include <algorithm>

namespace vantu {
namespace {

using Payload = std::span<const uint8_t>;

constexpr const char* kClass = "CVideoUnpacker2Plugin_H264";

constexpr uint8_t kNalTypeIdr = 5;
constexpr uint8_t kNalTypeStapA = 24;
// Each of these structures carries a decoding order number, which nothing here reads, so
// DoCheckPacketPayload refuses them.
constexpr uint8_t kInterleavedNalTypes[] = {25, 26, 27, 29}; // STAP-B, MTAP16, MTAP24 and FU-B
constexpr size_t kStapHeaderSize = 1;
constexpr size_t kStapLengthSize = sizeof(uint16_t);

uint8_t NalTypeOf(Payload payload)
{
    return payload[0] & kNalTypeMask;
}

// Holds for a FU-A payload only, whose second byte is the FU header; the payload must have at
// least two bytes.
bool HasFuBit(Payload payload, uint8_t uBit)
{
    return payload[1] & uBit;
}

// Moves the caller's run past the packets it returns. A count of 0 returns an empty run and moves
// nothing; a count above the run's size is not allowed.
PacketRun TakeFront(PacketRun& run, size_t nCount)
{
    const PacketRun front = run.first(nCount);
    run = run.subspan(nCount);
    return front;
}

class CVideoUnpacker2Plugin_H264 final : public IVideoUnpacker2Plugin
{
public:
    UnpackResult DoProduce(PacketRun& run, CSimpleBufferPool& pool, UnitList& units) const override
    {
        switch (NalTypeOf(run.front().payload)) {
        case kNalTypeFuA: return ProduceFromFUAPacket(run, pool, units);
        case kNalTypeStapA: return ProduceFromSTAPAPacket(TakeFront(run, 1).front().payload, pool, units);
        default: return AppendCopy(Site("ProduceFromSinglePacket"), TakeFront(run, 1).front().payload, pool, units);
        }
    }

    // False only for a FU-A fragment without the start bit, so true means no more than that a
    // frame could begin here.
    bool MayStartFrame(Payload payload) const override
    {
        return NalTypeOf(payload) != kNalTypeFuA || HasFuBit(payload, kFuStartBit);
    }

    bool DoCheckPacketPayload(Payload payload) const override
    {
        const TraceSite site = Site("DoCheckPacketPayload");
        const uint8_t uType = NalTypeOf(payload);
        // A STAP-A payload needs its header and one length field, 1 + 2 = 3 bytes. The FU-A bound
        // below is what lets HasFuBit and the size sum in ProduceFromFUAPacket go without a test
        // of their own.
        if (uType == kNalTypeStapA && payload.size() < kStapHeaderSize + kStapLengthSize)
            site.Warning("invalid stap_a packet.");
        else if (uType == kNalTypeFuA && payload.size() < kFuAHeaderSize)
            site.Warning("invalid fua packet.");
        else if (std::ranges::count(kInterleavedNalTypes, uType))
            site.Warning("unsupported nal unit type! nutype = %d.", uType);
        else
            return true;
        return false;
    }

    void DoDumpPacketPayload(Payload payload) const override
    {
        if (NalTypeOf(payload) == kNalTypeFuA)
            Trace(kTraceInfo, "  %s::DoDumpPacketPayload() nutype = fua,start = %d,end = %d.", kClass,
                  HasFuBit(payload, kFuStartBit), HasFuBit(payload, kFuEndBit));
        else
            Trace(kTraceInfo, "  %s::DoDumpPacketPayload() nutype = %d.", kClass, NalTypeOf(payload));
    }

    bool NumbersPictures() const override { return true; } // by frame_num

    bool IsIntraPicture(const UnitList& units) const override
    {
        // These units are already unpacked, so the first byte names the type directly. One IDR
        // slice is enough, wherever it stands among the parameter sets.
        return std::ranges::any_of(units, [](const BufferPtr& pUnit) {
            return pUnit->DataLength() > 0 && NalTypeOf(pUnit->Bytes()) == kNalTypeIdr;
        });
    }

    // The receive channel asks this of packets still waiting for the parsing thread, so the
    // lengths are tested here instead of being taken as checked.
    bool CarriesIntraPicture(Payload payload) const override
    {
        if (payload.empty())
            return false;
        switch (NalTypeOf(payload)) {
        // Each fragment's FU header repeats the type of the split unit, so a middle fragment of an
        // IDR slice counts as well as the first.
        case kNalTypeFuA: return payload.size() >= kFuAHeaderSize && (payload[1] & kNalTypeMask) == kNalTypeIdr;
        case kNalTypeStapA:
            for (Payload rest = payload.subspan(kStapHeaderSize); rest.size() > kStapLengthSize;) {
                const size_t nSize = LoadBigEndian<uint16_t>(rest.data());
                rest = rest.subspan(kStapLengthSize);
                // Past this test rest has at least one byte, so its type can be read. A length of
                // 9 with 5 bytes left ends the search with false.
                if (nSize == 0 || nSize > rest.size())
                    return false;
                if (NalTypeOf(rest) == kNalTypeIdr)
                    return true;
                rest = rest.subspan(nSize);
            }
            return false;
        default: return NalTypeOf(payload) == kNalTypeIdr;
        }
    }

private:
    static TraceSite Site(const char* szOperation) { return {nullptr, kClass, szOperation}; }

    // The unit gets its own copy of the bytes, so it does not depend on the packet's buffer.
    static UnpackResult AppendCopy(const TraceSite& site, Payload nal, CSimpleBufferPool& pool, UnitList& units)
    {
        BufferPtr pUnit = pool.AllocCopy(nal);
        if (!pUnit) {
            site.Error("pool.GetBuffer failed! size = %u.", static_cast<uint32_t>(nal.size()));
            return UnpackResult::kNoBuffer;
        }
        units.push_back(std::move(pUnit));
        return UnpackResult::kDone;
    }

    static UnpackResult ProduceFromSTAPAPacket(Payload payload, CSimpleBufferPool& pool, UnitList& units)
    {
        const TraceSite site = Site("ProduceFromSTAPAPacket");
        for (Payload rest = payload.subspan(kStapHeaderSize); !rest.empty();) {
            // The size test must come first: it guards both the 16-bit read and the unsigned
            // subtraction. With 10 bytes left, a length of 8 just fits and 9 is malformed. Units
            // appended before the bad length stay in the list.
            if (rest.size() < kStapLengthSize || LoadBigEndian<uint16_t>(rest.data()) > rest.size() - kStapLengthSize) {
                site.Error("invalid STAPA packet size = %u.", static_cast<uint32_t>(rest.size()));
                return UnpackResult::kMalformed;
            }
            const Payload nal = rest.subspan(kStapLengthSize, LoadBigEndian<uint16_t>(rest.data()));
            rest = rest.subspan(kStapLengthSize + nal.size());
            // rest has already moved past the length field, so rest.empty() tells whether the zero
            // length was the last thing in the packet. A 3-byte unit followed by a final zero
            // length gives one unit and kDone; bytes after the zero length give kMalformed.
            if (nal.empty()) {
                site.Error("invalid STAPA packet 0 = len.");
                return rest.empty() ? UnpackResult::kDone : UnpackResult::kMalformed; // Some senders pad in this way.
            }
            if (AppendCopy(site, nal, pool, units) != UnpackResult::kDone)
                return UnpackResult::kMalformed;
        }
        return UnpackResult::kDone;
    }

    // How many packets the unit at the front of the run has; 0 when it is broken.
    static size_t CountFragments(const TraceSite& site, PacketRun run)
    {
        if (!HasFuBit(run.front().payload, kFuStartBit)) {
            site.Error("can not find FU start flag!");
            return 0;
        }
        // The type is tested before the end bit, because the second byte is a FU header only in a
        // FU-A packet. An end bit at index 2 gives 3 packets; a lone packet with both bits gives
        // 1.
        for (size_t i = 0; i < run.size(); ++i) {
            if (const uint8_t uType = NalTypeOf(run[i].payload); uType != kNalTypeFuA) {
                site.Error("illegal nutype! nutype = %u.", uType);
                return 0;
            }
            if (HasFuBit(run[i].payload, kFuEndBit))
                return i + 1;
        }
        site.Error("can not find FU end flag!");
        return 0;
    }

    static UnpackResult ProduceFromFUAPacket(PacketRun& run, CSimpleBufferPool& pool, UnitList& units)
    {
        const TraceSite site = Site("ProduceFromFUAPacket");
        // A count of 0 takes nothing, so the run still begins with the broken unit when kMalformed
        // is returned. DoProduce's other two cases have taken their packet by the time they fail.
        const PacketRun fragments = TakeFront(run, CountFragments(site, run));
        if (fragments.empty())
            return UnpackResult::kMalformed;

        // The 1 is for the NAL header that is rebuilt below; each fragment adds its payload
        // without the two FU bytes. Payloads of 1402, 1402 and 502 bytes give 1 + 1400 + 1400 +
        // 500 = 3301.
        uint32_t ulSize = 1;
        for (const HeldPacket& fragment : fragments)
            ulSize += static_cast<uint32_t>(fragment.payload.size() - kFuAHeaderSize);
        BufferPtr pUnit = pool.Alloc(ulSize);
        if (!pUnit) {
            site.Error("pool.GetBuffer failed! size = %d.", ulSize);
            return UnpackResult::kNoBuffer;
        }

        // The unit's own header byte was never sent: its upper three bits come from the first FU
        // byte and its type from the second, so 0x7C and 0x85 give 0x65.
        uint8_t* pOut = pUnit->Data();
        *pOut++ = RestoreNalHeader(fragments.front().payload[0], fragments.front().payload[1]);
        for (const HeldPacket& fragment : fragments)
            pOut = std::copy(fragment.payload.begin() + kFuAHeaderSize, fragment.payload.end(), pOut);
        (void)pUnit->SetDataLength(ulSize); // the buffer was taken for this size
        units.push_back(std::move(pUnit));
        return UnpackResult::kDone;
    }
};

} // namespace

const IVideoUnpacker2Plugin& H264UnpackerPlugin()
{
    // The object has no fields and its methods are const, so all callers can share this one.
    static constexpr CVideoUnpacker2Plugin_H264 kPlugin;
    return kPlugin;
}

} // namespace vantu
