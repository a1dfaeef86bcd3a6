/*
 * Lays out single RTP packets: header, extension, then a whole NAL unit or one FU-A fragment of
 * it. The stream's header fields live in one member that changes from packet to packet, so packets
 * must be filled in sending order.
 */
#include "send/packet/rtp_writer.h"

#include "core/random.h"
#include "send/packet/even_split.h"
#include "transport/payload/fu_a.h"

namespace vantu {

void CRtpWriter::Init(uint32_t ulSSRC, uint8_t uPayloadType)
{
    // Fill counts up before it builds, so the first packet carries the number after this one.
    m_param = {.ssrc = ulSSRC, .pt = uPayloadType, .seq = static_cast<uint16_t>(RandomNumber())};
}

BufferPtr CRtpWriter::Write(const TraceSite& site, CSimpleBufferPool& pool, std::span<const uint8_t> extension,
                            const NalPiece& piece, bool bMarker)
{
    BufferPtr pPacket = TakeBuffer(site, pool);
    if (!pPacket || !Fill(site, *pPacket, extension, piece, bMarker))
        return nullptr;
    return pPacket;
}

BufferPtr CRtpWriter::TakeBuffer(const TraceSite& site, CSimpleBufferPool& pool)
{
    BufferPtr pPacket = pool.Alloc(kRtpPacketBufferSize);
    if (!pPacket)
        site.Error("pool.GetBuffer failed!");
    return pPacket;
}

bool CRtpWriter::Fill(const TraceSite& site, CSimpleBuffer& packet, std::span<const uint8_t> extension,
                      const NalPiece& piece, bool bMarker)
{
    const bool bFragment = piece.nCount > 1;
    // A fragment leaves out the NAL header byte, which the two FU-A bytes replace. A unit of 2402
    // bytes in 3 pieces gives bodies of 801, 800 and 800 bytes.
    const std::span<const uint8_t> body =
        bFragment ? EvenSplit{piece.nal.size() - 1, piece.nCount}.Piece(piece.nal.subspan(1), piece.nIndex) : piece.nal;
    const uint32_t ulSize =
        CRtpPacketHelper::GetSize(m_param, extension.size(), body.size() + (bFragment ? kFuAHeaderSize : 0));

    // The length is settled before the header state changes, which is what keeps the sequence
    // number on failure.
    if (!packet.SetDataLength(ulSize)) {
        site.Error("CRtpPacketHelper::Build failed! actualsize = %d", ulSize);
        return false;
    }

    ++m_param.seq;
    m_param.marker = bMarker;
    uint8_t* pPayload = packet.Data() + CRtpPacketHelper::Build(m_param, extension, {}, packet.Bytes());
    if (bFragment) {
        *pPayload++ = BuildFuAIndicator(piece.nal[0]);
        *pPayload++ = BuildFuAHeader(piece.nal[0], piece.IsFirst(), piece.IsLast());
    }
    std::ranges::copy(body, pPayload);
    return true;
}

} // namespace vantu
