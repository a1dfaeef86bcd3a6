// A run of cursor packets through the depacketiser and both decoders, and every shape through a real consumer.

#include "fuzz/discarding_trace.h"
#include "fuzz/split_packets.h"
#include "receive/decode/cursor_decoder.h"
#include "receive/unpack/cursor_unpacker.h"
#include "sharing/pipeline/cursor_image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    using namespace vantu;
    const CDiscardingTrace trace;
    CSimpleBufferPool pool;
    CASCursorUnpacker unpacker;
    CursorRecordList records;
    for (const BufferPtr& pPacket : SplitPackets({pData, size}, pool)) {
        unpacker.FeedPacket(pPacket);
        // Records are drawn after each packet and gathered over the whole run, so both decoders
        // below get the same list.
        unpacker.Produce(pool, records);
    }
    unpacker.Inquire();

    for (const CursorDialect& dialect : {kSharingDataCursor, kSharingVideoCursor}) {
        // Each dialect gets a new decoder, so nothing kept from the records under one carries over
        // to the other.
        CCursorDecoder decoder(dialect);
        for (const CursorRecord& record : records) {
            const std::optional<ASCursor> cursor =
                record.pMessage ? decoder.Decode(record.pMessage->Bytes()) : std::nullopt;
            if (!cursor)
                continue;
            // Whatever the bytes were, a cursor that the decoder accepts must pass this check; one
            // that does not ends the run.
            if (!CoversItsGeometry(cursor->info))
                std::abort();
            // Assign gets only the shapes that IsReadable accepts.
            if (CCursorImage::IsReadable({}, cursor->info)) {
                (void)CCursorImage().Assign({}, *cursor); // Only faults matter here.
                CCursorImage::LogicalRect(*cursor);
            }
        }
    }
    return 0;
}
