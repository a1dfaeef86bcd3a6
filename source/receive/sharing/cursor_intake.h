#pragma once

#include "core/os/lock.h"
#include "receive/channel/channel_kind.h"
#include "receive/decode/cursor_decoder.h"
#include "receive/unpack/cursor_unpacker.h"

namespace vantu {

// From a sharing channel's cursor packets to cursor updates. It traces on the channel's behalf, under the name of the
// operation given. One thread decodes; any may call the rest.
class CCursorIntake
{
public:
    CCursorIntake(const TraceSite& channel, const ChannelKind& kind);
    // Traces the use of its pool, so every record but the shape it keeps must be gone by then.
    ~CCursorIntake();

    // The arguments of ReceiveExtensionData.
    [[nodiscard]] bool CheckPacket(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) const;

    // The whole messages that this packet finishes.
    CursorRecordList Feed(const char* szOperation, const BufferPtr& pPacket);
    std::optional<ASCursor> Decode(const char* szOperation, const CursorRecord& record);
    // The same for a queue that may be cut: also the newest message so far that brought a shape, to go before what is
    // kept.
    struct Fed
    {
        CursorRecordList records;
        std::optional<CursorRecord> shape;
    };
    Fed FeedQueued(const char* szOperation, const BufferPtr& pPacket);

    // Both parts trace only the tag, so this needs no lock.
    void DumpToLog(const char* szTag) const VANTU_NO_THREAD_SAFETY_ANALYSIS;
    void Inquire() const;

private:
    CursorRecordList FeedLocked(const char* szOperation, const BufferPtr& pPacket) VANTU_REQUIRES(m_csUnpacker);

    const TraceSite m_trace;
    const ChannelKind m_kind;
    CSimpleBufferPool m_pool;
    CCursorDecoder m_cursordecoder;

    CCriticalSection m_csUnpacker;
    CASCursorUnpacker m_unpacker VANTU_GUARDED_BY(m_csUnpacker);
    std::optional<CursorRecord> m_lastShape VANTU_GUARDED_BY(m_csUnpacker);
};

} // namespace vantu
