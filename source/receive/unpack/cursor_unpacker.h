#pragma once

#include "receive/unpack/frame_assembler.h"

namespace vantu {

struct CursorRecord
{
    uint32_t ulTimestamp = 0;
    BufferPtr pMessage;      // null when the message was lost
    bool bShapeOnly = false; // stands for messages dropped from a queue: decoded for its shape, and not shown

    uint32_t Size() const { return pMessage ? pMessage->DataLength() : 0; }
};

using CursorRecordList = std::vector<CursorRecord>;

// Rebuilds cursor messages from their packets. Its owner serialises all calls.
class CASCursorUnpacker
{
public:
    CASCursorUnpacker();

    // Takes any bytes, and keeps a reference for as long as it needs it.
    void FeedPacket(const BufferPtr& pPacketBuffer);

    // Appends the messages that are ready or lost, oldest first.
    void Produce(CSimpleBufferPool& pool, CursorRecordList& records);

    void DumpToLog(const char* szTag) const { m_assembler.DumpToLog(szTag); }
    void Inquire() const { m_assembler.Inquire(); }

private:
    CFrameAssembler m_assembler;
};

} // namespace vantu
