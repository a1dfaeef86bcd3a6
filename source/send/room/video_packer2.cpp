/*
 * Turns one coded picture into RTP packets. Pack trims empty units from the tail, stamps the
 * picture's time on the writer and has PackOneNal write each unit piece by piece. The writer
 * carries the sequence number from picture to picture, so Init must come before the first Pack,
 * and pictures must be packed in sending order.
 */
#include "send/room/video_packer2.h"

#include "send/packet/even_split.h"

namespace vantu {
namespace {

constexpr uint32_t kMaxPayloadSize = 1400;

} // namespace

void CVideoPacker2::Init(uint8_t uPayloadType, uint32_t ulSSRC)
{
    m_writer.Init(ulSSRC, uPayloadType);
    Site("Init").Info("ssrc = %u,pt = %u,ulMaxSize_RtpPacket = %u,ulMaxSize_Payload = %u.", ulSSRC, uPayloadType,
                      kRtpPacketBufferSize, kMaxPayloadSize);
}

PacketList CVideoPacker2::Pack(std::span<const Nal> nals, uint32_t ulTimestamp90K, CSimpleBufferPool& pool)
{
    // The last-packet flag goes by position, so an empty unit at the end would take it and leave
    // the picture without one.
    while (!nals.empty() && nals.back().empty())
        nals = nals.first(nals.size() - 1);
    // The header holds the last number used; the cast wraps 65535 to 0.
    const auto usFirstSeq = static_cast<uint16_t>(m_writer.Header().seq + 1);
    m_writer.SetTimestamp(ulTimestamp90K);

    PacketList packets;
    for (const Nal& nal : nals) {
        // The addresses are compared, as two units may hold equal bytes.
        if (!PackOneNal(nal, &nal == &nals.back(), pool, packets))
            return {};
    }
    Site("Pack").Info("nalnum = %u,timestamp_90K =%u,seq_first = %u,seq_last = %u.", static_cast<uint32_t>(nals.size()),
                      ulTimestamp90K, usFirstSeq, m_writer.Header().seq);
    return packets;
}

bool CVideoPacker2::PackOneNal(Nal nal, bool bLastNal, CSimpleBufferPool& pool, PacketList& packets)
{
    for (NalPiece piece{nal, 0, CountPieces(nal.size(), kMaxPayloadSize)}; piece.nIndex < piece.nCount;
         ++piece.nIndex) {
        BufferPtr pPacket = m_writer.Write(Site("PackOneNal"), pool, {}, piece, bLastNal && piece.IsLast());
        if (!pPacket)
            return false;
        packets.push_back(std::move(pPacket));
    }
    return true;
}

// Reads only what Init has fixed, so any thread may call.
void CVideoPacker2::DumpToLog(const char* szTag) const
{
    Site("DumpToLog")
        .Info("[%s],m_param.ssrc = %u,m_param.pt = %u,m_ulMaxSize_RtpPacket = %u,m_ulMaxSize_Payload = %u", szTag,
              m_writer.Header().ssrc, m_writer.Header().pt, kRtpPacketBufferSize, kMaxPayloadSize);
}

} // namespace vantu
