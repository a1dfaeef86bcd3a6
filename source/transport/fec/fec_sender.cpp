/*
 * Cuts a layer into groups by the start and end marks in its packets, and appends Reed-Solomon
 * parity packets for each group that can be protected. One code is run twice per group: over the
 * packets' bytes and over their lengths, which may differ within a group. The state carries the
 * level and the next sequence number from layer to layer, so it has to be initialised before the
 * first.
 */
#include "transport/fec/fec_sender.h"

#include "core/byte_stream.h"
#include "core/random.h"
#include "transport/fec/fec_source.h"
#include "transport/fec/reed_solomon.h"

namespace vantu {
namespace {

std::optional<LayerProtection> FindProtection(const CSimpleBuffer& source)
{
    const std::optional<RtpPacket> packet = RtpParsePacket(source.Bytes());
    return packet ? FindProtection(*packet) : std::nullopt;
}

// Eight sources at loss class 3, with no fixed level and uLevel 0, get four FEC packets, of
// classes 0, 1, 2 and 3.
std::vector<uint8_t> ChooseClasses(const RsFecPackerState& state, uint8_t uLossClass, uint32_t k)
{
    if (state.iFixedLevel < 0)
        return BuildFecClassList(uLossClass, state.uLevel, FecCountTable::kPacketLevel, k);
    return BuildFecClassList(uLossClass, static_cast<uint8_t>(state.iFixedLevel), FecCountTable::kFixedLevel, k);
}

// Writes all but the parity, and gives the buffer its final length. Returns where the length parity goes.
uint8_t* WriteHeaders(const RtpHeaderInfo& rtpHeader, const RtpElements& elements, const FecHeader& fecHeader,
                      uint32_t ulBodySize, CSimpleBuffer& buffer)
{
    std::array<uint8_t, kRtpMaxExtensionSize> extension;
    const uint32_t ulExtensionSize = RtpHdrExt_Build(elements, extension);

    const std::span<uint8_t> out(buffer.Data(), kRtpPacketBufferSize);
    const uint32_t ulHeaderSize = CRtpPacketHelper::Build(rtpHeader, {extension.data(), ulExtensionSize}, {}, out);
    // The caller sized the body to fit the buffer.
    (void)buffer.SetDataLength(ulHeaderSize + kFecHeaderSize + ulBodySize);
    return WriteFecHeader(fecHeader, out.subspan(ulHeaderSize));
}

// Lengths get their own parity because a packet rebuilt at the group's longest size would not show
// where it ended. A 1200-byte packet becomes the symbol 0x04, 0xB0.
void RsFecPacker_EncodeLengths(const RsCode& code, std::span<const GfSymbol> sources, std::span<uint8_t* const> parity)
{
    PerFecGroup<FecLength> lengths;
    PerFecGroup<GfSymbol> symbols;
    for (size_t i = 0; i < sources.size(); ++i) {
        StoreBigEndian<uint16_t>(lengths[i].data(), static_cast<uint16_t>(sources[i].size()));
        symbols[i] = lengths[i];
    }
    RsEncode(code, std::span(symbols).first(sources.size()), parity);
}

// The FEC packets of one group of at most 64 sources; none when it cannot be protected.
PacketList RsFecPacker_BuildFecPackets(RsFecPackerState& state, std::span<const GfSymbol> sources, uint8_t uLossClass,
                                       uint8_t uFecPayloadType, CSimpleBufferPool& pool)
{
    // The unchecked dereference relies on the caller: a group opens with a packet whose start mark
    // was read by parsing it.
    const RtpPacket first = *RtpParsePacket(sources.front());
    const std::optional<PriorityElement> priorities = RtpHdrExt_Parse(first.extension).priorities;
    const uint32_t ulBodySize = GetLongestSize(sources);
    const auto k = static_cast<uint8_t>(sources.size());
    const std::vector<uint8_t> classes = ChooseClasses(state, uLossClass, k);
    const auto uCount = static_cast<uint8_t>(classes.size());
    if (!priorities || ulBodySize > kFecMaxPacketSize || uCount == 0)
        return {};

    // All buffers are taken before the first sequence number, so running out of memory midway
    // gives up the group without a gap in the numbering.
    PacketList packets(uCount);
    for (BufferPtr& pPacket : packets) {
        pPacket = pool.Alloc(kRtpPacketBufferSize);
        if (!pPacket)
            return {};
    }

    RtpHeaderInfo header{
        .timestamp = first.timestamp, .ssrc = first.ssrc, .marker = first.marker, .pt = uFecPayloadType};
    PerFecGroup<uint8_t*> lengthParity;
    PerFecGroup<uint8_t*> bodies;
    for (uint8_t i = 0; i < uCount; ++i) {
        header.seq = state.usNextSeq++;
        lengthParity[i] = WriteHeaders(header, {.priorities = priorities, .fecClass = classes[i]},
                                       {i, first.seq, k, uCount}, ulBodySize, *packets[i]);
        bodies[i] = lengthParity[i] + kFecLengthSize;
    }

    // The code counts sources and parity together: 8 sources with 4 FEC packets need 12 symbols, 8
    // of them sources.
    const RsCode& code = *RsGetCode(k + uCount, k);
    RsEncode(code, sources, std::span(bodies).first(uCount));
    RsFecPacker_EncodeLengths(code, sources, std::span(lengthParity).first(uCount));
    return packets;
}

// A layer whose first packet names no level keeps that of the layer before.
void RsFecPacker_ParseFecLevel(RsFecPackerState& state, const CSimpleBuffer& firstSource)
{
    if (const std::optional<LayerProtection> protection = FindProtection(firstSource))
        state.uLevel = protection->protect_level;
}

} // namespace

void RsFecPacker_Init(RsFecPackerState& state)
{
    // This also resets uLevel to 0 and iFixedLevel to none, so a fixed level has to be set after
    // this call.
    state = {.usNextSeq = static_cast<uint16_t>(RandomNumber() % UINT16_MAX)};
}

void RsFecPacker_ProtectLayer(RsFecPackerState& state, std::span<const BufferPtr> layer, uint8_t uLossClass,
                              uint8_t uFecPayloadType, CSimpleBufferPool& pool, PacketList& fecPackets)
{
    if (layer.empty())
        return;
    RsFecPacker_ParseFecLevel(state, *layer.front());

    std::vector<GfSymbol> group; // empty between groups
    for (const BufferPtr& pSource : layer) {
        const LayerProtection marks = FindProtection(*pSource).value_or(LayerProtection{});
        // A start mark drops an open group that never got its end; packets outside a group are
        // skipped.
        if (marks.b_fec_start)
            group.clear();
        else if (group.empty())
            continue;
        group.push_back(pSource->Bytes());
        if (!marks.b_fec_end)
            continue;

        // A larger group would overrun the PerFecGroup arrays, which hold 64 entries.
        if (group.size() <= kFecMaxGroupSize) {
            const PacketList packets = RsFecPacker_BuildFecPackets(state, group, uLossClass, uFecPayloadType, pool);
            fecPackets.insert(fecPackets.end(), packets.begin(), packets.end());
        }
        // Packets marked start, none, end, none, start and end give groups of three and one; the
        // fourth is skipped because the group is empty again.
        group.clear();
    }
}

} // namespace vantu
