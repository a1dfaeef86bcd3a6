#include "send/sharing/cursor_packer.h"

#include "core/random.h"
#include "send/packet/even_split.h"
#include "send/packet/layer_packer.h"
#include "transport/payload/cursor_packet.h"

namespace vantu {

CASCursorPacker::CASCursorPacker() : m_usNextSequence(static_cast<uint16_t>(RandomNumber())) {}

PacketList CASCursorPacker::Pack(std::span<const uint8_t> message, uint32_t ulTimestamp, CSimpleBufferPool& pool)
{
    const TraceSite site{this, "CASCursorPacker", "Pack"};
    const EvenSplit split{message.size(), CountPieces(message.size(), kMaxPayloadSize)};
    if (split.nPieces == 0)
        site.Warning("0 == ulPacketNum!");

    // A message that the pool cannot hold whole uses no counter value, as a layer uses no sequence number.
    PacketList packets;
    for (size_t i = 0; i < split.nPieces; ++i) {
        if (!packets.emplace_back(pool.Alloc(kRtpPacketBufferSize))) {
            site.Error("pool.GetBuffer failed!");
            return {};
        }
    }
    for (size_t i = 0; i < split.nPieces; ++i) {
        const CursorPacket packet{i == 0, i + 1 == split.nPieces, m_usNextSequence++, ulTimestamp,
                                  split.Piece(message, i)};
        const auto ulSize = static_cast<uint32_t>(CCursorPacketHelper::Size(packet));
        CSimpleBuffer* pBuffer = packets[i].Get();
        if (!pBuffer->SetDataLength(ulSize) || !CCursorPacketHelper::Build(packet, pBuffer->Bytes())) {
            site.Error("CCursorPacketHelper::Build failed! actualsize = %d", ulSize);
            return {};
        }
    }
    return packets;
}

void CASCursorPacker::DumpToLog(const char* szTag) const
{
    TraceObj(kTraceInfo, this, "CASCursorPacker::DumpToLog() [%s],m_ulSize_AllocBuffer = %u,m_ulMaxSize_Payload = %u",
             szTag, kRtpPacketBufferSize, kMaxPayloadSize);
}

} // namespace vantu
