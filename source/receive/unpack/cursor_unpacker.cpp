#include "receive/unpack/cursor_unpacker.h"

#include "transport/payload/cursor_packet.h"

namespace vantu {

namespace {

// The one distance serves stamps in milliseconds and at 90 kHz.
constexpr CFrameAssembler::Rules kRules{.ulRestartDistance = 10000,
                                        .maxWaitingFrames = 2,
                                        .szClass = "CASCursorUnpacker",
                                        .szFeed = "FeedPacket",
                                        .szFrameClass = "CPacketFrame",
                                        .szFrameList = "m_listPacketFrames",
                                        .szPacketList = "m_listPackets"};

} // namespace

CASCursorUnpacker::CASCursorUnpacker() : m_assembler(kRules) {}

void CASCursorUnpacker::FeedPacket(const BufferPtr& pPacketBuffer)
{
    if (!pPacketBuffer) {
        TraceObj(kTraceError, this, "CASCursorUnpacker::FeedPacket() NULL == pPacketBuffer!");
        return;
    }
    const std::optional<CursorPacket> packet = CCursorPacketHelper::Parse(pPacketBuffer->Bytes());
    if (!packet)
        TraceObj(kTraceError, this, "CASCursorUnpacker::FeedPacket() invalid cursor packet data!");
    else if (packet->piece.empty())
        TraceObj(kTraceError, this, "CASCursorUnpacker::FeedPacket() zero size payload!");
    else
        m_assembler.Feed(packet->ulTimestamp,
                         {pPacketBuffer, packet->piece, packet->usSequence, packet->bFirst, packet->bLast});
}

void CASCursorUnpacker::Produce(CSimpleBufferPool& pool, CursorRecordList& records)
{
    m_assembler.Produce([&](const CFrameAssembler::Frame& frame) {
        BufferPtr pMessage = frame.IsIntegrated() ? m_assembler.Join(frame, {}, 0, pool) : nullptr;
        if (frame.IsIntegrated() && !pMessage)
            return CFrameAssembler::Outcome::kNoBuffer;
        records.push_back({frame.ulTimestamp, std::move(pMessage)});
        return CFrameAssembler::Outcome::kEmitted;
    });
}

} // namespace vantu
