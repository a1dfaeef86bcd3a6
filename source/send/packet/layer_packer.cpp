/*
 * Turns one encoded layer into a list of RTP packets in sending order. The packet count is fixed
 * first, then a buffer is taken for each packet, and only then are header extension, header and
 * payload written. The count feeds both the fragment borders in the writer and the FEC group marks
 * here, so the two must go on sharing one NalPiece. Init has to run before Pack, since the dialect
 * supplies the payload size that the count may be divided by, and the writer its numbering.
 */
#include "send/packet/layer_packer.h"

#include "send/packet/even_split.h"

namespace vantu {
namespace {

constexpr int8_t kStrongestFecLevel = 0;
// This serves as both threshold and cap in CountPackets: layers that already need this many
// packets are not cut finer.
constexpr size_t kSmallBasePackets = 5;

LayerProtection Protection(const PackLayerInfo& info, const NalPiece& piece)
{
    LayerProtection protection{.bs_enc_method = info.uEncryptionMethod};
    // The encryption method is already set here, so it is sent even for a layer without FEC.
    if (info.iFecLevel == kNoFecLevel)
        return protection;

    protection.b_protect = true;
    protection.protect_level = static_cast<uint8_t>(info.iFecLevel);
    // The groups are as even as the packets: were the group limit 4, 10 packets would make 3
    // groups, starting at 0, 4 and 7. Start(3) is then 10, so packet 9 closes the last group.
    const EvenSplit groups{piece.nCount, CountPieces(piece.nCount, kFecMaxGroupSize)};
    for (size_t nGroup = 0; nGroup < groups.nPieces; ++nGroup) {
        protection.b_fec_start |= piece.nIndex == groups.Start(nGroup);
        protection.b_fec_end |= piece.nIndex + 1 == groups.Start(nGroup + 1);
    }
    return protection;
}

} // namespace

void CLayerPacker::Init(const PayloadDialect& dialect, uint32_t ulSSRC)
{
    m_dialect = dialect;
    m_ulSSRC = ulSSRC;
    m_writer.Init(ulSSRC, dialect.uPayloadType);
    Site("Init").Info(
        "ssrc = %u,payloadtype = %u,ulMaxSize_RtpPacket = %u,ulMaxSize_Payload = %u,ulMaxSize_BasePayload = %u.",
        ulSSRC, dialect.uPayloadType, kRtpPacketBufferSize, kMaxPayloadSize, dialect.ulBasePayloadSize);
}

PacketList CLayerPacker::Pack(const PackLayerInfo& info, CSimpleBufferPool& pool)
{
    const TraceSite site = Site("Pack");
    const size_t nCount = CountPackets(info);
    if (nCount == 0)
        site.Warning("0 == ulPacketNum!");

    // A layer that the pool cannot hold whole uses no sequence number, so receivers see no loss where nothing was sent.
    PacketList packets;
    for (size_t nPacket = 0; nPacket < nCount; ++nPacket) {
        packets.push_back(CRtpWriter::TakeBuffer(site, pool));
        if (!packets.back())
            return {};
    }

    m_writer.SetTimestamp(info.ulTimestamp);
    // An empty layer has a count of zero, skips both loops and yields an empty list.
    for (NalPiece piece{info.layer.data, 0, nCount}; piece.nIndex < nCount; ++piece.nIndex) {
        std::array<uint8_t, kRtpMaxExtensionSize> extension;
        const uint32_t ulExtensionSize = RtpHdrExt_Build(Describe(info, piece), extension);
        if (ulExtensionSize == 0) {
            site.Error("the layer does not fit the header extension!");
            return {};
        }
        if (!m_writer.Fill(site, *packets[piece.nIndex], std::span(extension).first(ulExtensionSize), piece,
                           piece.IsLast()))
            return {};
    }
    return packets;
}

void CLayerPacker::DumpToLog(const char* szTag) const
{
    Site("DumpToLog")
        .Info("[%s],m_param.ssrc = %u,m_param.pt = %u,m_ulMaxSize_RtpPacket = %u,m_ulMaxSize_Payload = %u,"
              "m_ulMaxSize_BasePayload = %u",
              szTag, m_ulSSRC, m_dialect.uPayloadType, kRtpPacketBufferSize, kMaxPayloadSize,
              m_dialect.ulBasePayloadSize);
}

size_t CLayerPacker::CountPackets(const PackLayerInfo& info) const
{
    const size_t nBytes = info.layer.data.size();
    const size_t nCount = CountPieces(nBytes, kMaxPayloadSize);
    // For a camera base layer of 4000 bytes at level 0, 1200-byte pieces would give 4 packets and
    // 500-byte pieces 8, so the cap makes it 5. One of 1500 bytes goes from 2 packets to 3. The
    // cap cannot make a piece too long, because fewer than 5 full-size packets means at most 4800
    // bytes, or 960 in each of 5.
    if (info.iFecLevel != kStrongestFecLevel || !info.layer.bBase || nCount >= kSmallBasePackets)
        return nCount;
    return std::min(CountPieces(nBytes, m_dialect.ulBasePayloadSize), kSmallBasePackets);
}

RtpElements CLayerPacker::Describe(const PackLayerInfo& info, const NalPiece& piece) const
{
    const EncodedLayer& layer = info.layer;
    const LayerProtection protection = Protection(info, piece);
    RtpElements elements{.priorities = info.priorities};
    if (m_dialect.bVideoElement)
        elements.video = {.protection = protection,
                          .b_start = piece.IsFirst(),
                          .b_end = piece.IsLast(),
                          .b_idr = layer.IsIdr(),
                          .b_base = layer.bBase,
                          .synpoint_flag = layer.bSyncPoint,
                          .spatial_id = layer.uSpatialId,
                          .layer_id = layer.usLayerId,
                          .ref_layer_id = layer.usRefLayerId};
    // Rotation and logical size exclude each other, while a dialect with both elements repeats the
    // same protection and layer marks in each.
    if (!m_dialect.bSharingElement) {
        elements.rotation = info.uRotation;
        return elements;
    }

    elements.sharing = {.protection = protection,
                        .b_start = piece.IsFirst(),
                        .b_end = piece.IsLast(),
                        .b_base = layer.bBase,
                        .synpoint_flag = layer.bSyncPoint,
                        .i_flag = layer.iFlag,
                        .temporal_id = layer.uTemporalId,
                        .layer_id = layer.usLayerId,
                        .last_valid_id = layer.usRefLayerId,
                        .ref_i_id = layer.usRefIId};
    // Each side is sent in 16 bits, so it must not exceed 65535.
    elements.logicalSize = {static_cast<uint16_t>(info.logicalSize.ulWidth),
                            static_cast<uint16_t>(info.logicalSize.ulHeight)};
    return elements;
}

} // namespace vantu
