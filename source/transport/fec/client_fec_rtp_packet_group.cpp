/*
 * Rebuilds the missing source packets of one group with a Reed-Solomon erasure code. AddFecPacket
 * gathers parity, HasEnough tells when sources and parity together reach the number of sources,
 * and Recover then collects the inputs and decodes them. Packets differ in length, so the code
 * runs twice: once over the bytes and once over the lengths, which tell where to cut each rebuilt
 * packet. Recover leaves the group and the data list unchanged.
 */
#include "transport/fec/client_fec_rtp_packet_group.h"

#include "core/byte_stream.h"
#include "transport/fec/fec_source.h"
#include "transport/fec/reed_solomon.h"

namespace vantu {

// The symbols at hand, for the two runs of the erasure code: over the packets and over their lengths.
struct ClientFecRtpPacketGroup::Inputs
{
    // The three arrays run in parallel: entry i of each belongs to the same packet, at its
    // position in the code.
    void Add(uint32_t ulPosition, GfSymbol packet, GfSymbol length)
    {
        positions[ulCount] = ulPosition;
        packets[ulCount] = packet;
        lengths[ulCount] = length;
        ++ulCount;
    }

    PacketList Decode(const RsCode& code, uint32_t ulMissing, CSimpleBufferPool& pool) const;

    uint32_t ulCount = 0;
    PerFecGroup<uint32_t> positions;
    PerFecGroup<GfSymbol> packets;
    PerFecGroup<GfSymbol> lengths;
    PerFecGroup<FecLength> sourceLengths;
};

PacketList ClientFecRtpPacketGroup::Inputs::Decode(const RsCode& code, uint32_t ulMissing,
                                                   CSimpleBufferPool& pool) const
{
    // The longest input sets how many bytes are decoded. It is checked against the packet limit
    // before a buffer is taken, as the decoder writes through bare pointers.
    const uint32_t ulDecodedSize = GetLongestSize({packets.data(), ulCount});
    const std::optional<RsDecodeMatrix> matrix = RsBuildDecodeMatrix(code, {positions.data(), ulCount});
    if (!matrix || ulDecodedSize > kFecMaxPacketSize)
        return {};

    PacketList rebuilt(ulMissing);
    PerFecGroup<FecLength> rebuiltLengths;
    PerFecGroup<uint8_t*> packetOutputs;
    PerFecGroup<uint8_t*> lengthOutputs;
    for (uint32_t i = 0; i < ulMissing; ++i) {
        rebuilt[i] = pool.Alloc(kRtpPacketBufferSize); // the size that the pool has ready
        // One failed allocation gives up the whole group, so the caller never gets a partial list.
        if (!rebuilt[i])
            return {};
        packetOutputs[i] = rebuilt[i]->Data();
        lengthOutputs[i] = rebuiltLengths[i].data();
    }
    RsDecode(*matrix, {packets.data(), ulCount}, {packetOutputs.data(), ulMissing});
    RsDecode(*matrix, {lengths.data(), ulCount}, {lengthOutputs.data(), ulMissing});

    for (uint32_t i = 0; i < ulMissing; ++i) {
        // Beyond the decoded bytes a buffer still holds whatever it was last used for.
        const uint16_t usLength = LoadBigEndian<uint16_t>(rebuiltLengths[i].data());
        // With 1200 bytes decoded, a length of 900 cuts the packet to 900, while 1300 cannot be
        // right and discards all the results.
        if (usLength > ulDecodedSize)
            return {};
        (void)rebuilt[i]->SetDataLength(usLength); // the decoded bytes fit the buffer, as checked above
    }
    return rebuilt;
}

ClientFecRtpPacketGroup::ClientFecRtpPacketGroup(const FecHeader& header)
    : m_sources{header.base_seq, header.src_num}, m_ulFecCount(header.fec_num)
{}

bool ClientFecRtpPacketGroup::AddFecPacket(const FecPayload& payload, CSimpleBuffer* pPacket)
{
    // The first packet of an index stays and a repeated one is not stored, so duplicates do not
    // count towards HasEnough.
    return m_mapFecPackets.emplace(payload.header.idx, FecPacket{RefPtr(pPacket), payload}).second;
}

bool ClientFecRtpPacketGroup::HasEnough(const ClientDataRtpPacketList& data) const
{
    // With 10 sources, 8 of them together with 2 FEC packets are enough, whichever 2 these are.
    return data.Count(m_sources) + m_mapFecPackets.size() >= m_sources.ulCount;
}

// Call it after HasEnough has returned true for the same data, otherwise fewer than k inputs reach
// the decoder.
PacketList ClientFecRtpPacketGroup::Recover(const ClientDataRtpPacketList& data, CSimpleBufferPool& pool) const
{
    const uint32_t k = m_sources.ulCount;
    Inputs inputs;
    CollectSources(data, inputs);
    // Cannot go below zero: at this point the inputs are sources alone, at most one for each of
    // the k positions.
    const uint32_t ulMissing = k - inputs.ulCount;
    if (ulMissing == 0)
        return {};
    CollectParity(inputs);
    return inputs.Decode(*RsGetCode(k + m_ulFecCount, k), ulMissing, pool);
}

void ClientFecRtpPacketGroup::CollectSources(const ClientDataRtpPacketList& data, Inputs& inputs) const
{
    for (uint32_t ulPosition = 0; ulPosition < m_sources.ulCount; ++ulPosition) {
        if (const CSimpleBuffer* pSource = data.Find(m_sources.At(ulPosition))) {
            // The encoded length is kept inside the inputs, so it is still there when Decode reads
            // it after this loop.
            FecLength& length = inputs.sourceLengths[ulPosition];
            StoreBigEndian<uint16_t>(length.data(), static_cast<uint16_t>(pSource->DataLength()));
            inputs.Add(ulPosition, pSource->Bytes(), length);
        }
    }
}

void ClientFecRtpPacketGroup::CollectParity(Inputs& inputs) const
{
    const uint32_t k = m_sources.ulCount;
    for (const auto& [uIndex, fec] : m_mapFecPackets) {
        // Decoding takes k inputs, so surplus parity is left out: with k = 10, 8 sources and 3 FEC
        // packets, the two lowest indexes are used. Parity follows the sources in the code, which
        // puts index 2 at position 12.
        if (inputs.ulCount < k)
            inputs.Add(k + uIndex, fec.payload.body, fec.payload.lengthParity);
    }
}

} // namespace vantu
