/*
 * Turns cursor packets into whole cursor records and decodes them on request. CheckPacket screens
 * a packet, Feed or FeedQueued passes it through the unpacker under m_csUnpacker, and Decode takes
 * one of the resulting records. FeedQueued also remembers the latest record with a shape, so that
 * its caller can still show the right cursor if queued records are dropped.
 */
#include "receive/sharing/cursor_intake.h"

#include "receive/channel/packet_checks.h"
#include "transport/payload/cursor_packet.h"

namespace vantu {

CCursorIntake::CCursorIntake(const TraceSite& channel, const ChannelKind& kind)
    : m_trace(channel), m_kind(kind), m_cursordecoder(kind.IsLayered() ? kSharingVideoCursor : kSharingDataCursor)
{}

CCursorIntake::~CCursorIntake()
{
    {
        const CAutoLock lock(m_csUnpacker);
        // The kept shape holds a message from m_pool, so it is let go before the use of the pool
        // is traced.
        m_lastShape.reset();
    }
    m_pool.TraceUse(m_trace.pObject, m_trace.szClass, "cursor Bs ");
}

bool CCursorIntake::CheckPacket(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) const
{
    const TraceSite site{m_trace.pObject, m_trace.szClass, "ReceiveExtensionData"};

    // The parse channel of sharing data reports an oversized packet under the name of its other operation.
    TraceSite sizeSite = site;
    if (!m_kind.Decodes() && !m_kind.IsLayered())
        sizeSite.szOperation = "ReceiveRTPPacket";

    // Presence is tested first, so the size check never sees a packet that failed it.
    if (!CheckPacketPresent(site, pData, ulLen) || !CheckPacketFits(sizeSite, pData, ulLen, "MAX_PACKET_SIZE_ASCURSOR"))
        return false;
    if (ulType != kExtensionTypeCursor)
        site.Error("unknown type! type = %d.", ulType);
    return ulType == kExtensionTypeCursor;
}

CursorRecordList CCursorIntake::Feed(const char* szOperation, const BufferPtr& pPacket)
{
    const CAutoLock lock(m_csUnpacker);
    return FeedLocked(szOperation, pPacket);
}

// One lock covers unpacking and the shape, so the two parts of the result belong together.
CCursorIntake::Fed CCursorIntake::FeedQueued(const char* szOperation, const BufferPtr& pPacket)
{
    const CAutoLock lock(m_csUnpacker);
    Fed fed{.records = FeedLocked(szOperation, pPacket)};
    for (const CursorRecord& record : fed.records) {
        // Records are taken in order, so the last shape wins. The message is shared with the
        // record, which stays in the result.
        if (m_cursordecoder.CarriesShape(record.pMessage->Bytes()))
            m_lastShape =
                CursorRecord{.ulTimestamp = record.ulTimestamp, .pMessage = record.pMessage, .bShapeOnly = true};
    }
    // Given on every call, not just when a shape arrives: after a shape at 9000, a packet with
    // only a move still returns the one of 9000. It is empty until the first shape.
    fed.shape = m_lastShape;
    return fed;
}

// The caller holds m_csUnpacker. One packet may yield no record or several.
CursorRecordList CCursorIntake::FeedLocked(const char* szOperation, const BufferPtr& pPacket)
{
    CursorRecordList records;
    m_unpacker.FeedPacket(pPacket);
    m_unpacker.Produce(m_pool, records);
    for (const CursorRecord& record : records) {
        m_trace.Info("%s(), built cursor info, timestamp =%u,bIntegrated =%d,datalen =%u.", szOperation,
                     record.ulTimestamp, static_cast<bool>(record.pMessage), record.Size());
    }
    // Records without a message are traced above and then removed, so FeedQueued and Decode can
    // use pMessage without a test.
    std::erase_if(records, [](const CursorRecord& record) { return !record.pMessage; });
    return records;
}

std::optional<ASCursor> CCursorIntake::Decode(const char* szOperation, const CursorRecord& record)
{
    const std::optional<ASCursor> cursor = m_cursordecoder.Decode(record.pMessage->Bytes());
    if (!cursor)
        m_trace.Error("%s() m_cursordecoder.Decode failed!", szOperation);
    return cursor;
}

void CCursorIntake::DumpToLog(const char* szTag) const
{
    m_cursordecoder.DumpToLog(szTag);
    m_unpacker.DumpToLog(szTag);
}

void CCursorIntake::Inquire() const
{
    const CAutoLock lock(m_csUnpacker);
    m_unpacker.Inquire();
}

} // namespace vantu
