#pragma once

#include "core/frames/sharing_frame.h"
#include "core/memory/aligned_mem.h"
#include "transport/payload/cursor_message.h"

#include <optional>

namespace vantu {

// Turns cursor messages into cursor updates, remembering the last shape. Until one arrives the shape is an arrow.
// In the dialect without a logical size, that of the shape stands in for it.
// One thread decodes; any may dump.
class CCursorDecoder
{
public:
    // The id of an update whose shape is the built-in arrow.
    static constexpr uint32_t kNoShapeId = 0xFFFFFFFF;

    explicit CCursorDecoder(const CursorDialect& dialect);

    // Takes any bytes. The shape lasts until the next call; the time stamp is the caller's to set.
    std::optional<ASCursor> Decode(std::span<const uint8_t> message);
    // Whether a message brings a shape; false for one that cannot be read. It keeps no state, for any thread.
    bool CarriesShape(std::span<const uint8_t> message) const;

    void DumpToLog(const char* szTag) const;

private:
    std::optional<ASCursor> Unstream(std::span<const uint8_t> body);
    [[nodiscard]] bool CheckType(std::span<const uint8_t> body) const;
    void TraceFault(const CursorBodyFault& fault, size_t bodySize) const;
    [[nodiscard]] bool StoreShape(const CursorMessage& message);
    void CheckShapeId(uint32_t ulCursorSyncId) const;

    const CursorDialect m_dialect;
    const TraceSite m_trace;
    CHeapMem m_memBits; // the mask, then the colours
    ASCursorInfo m_shape{};
    ASSize m_logicalSize{};
    std::optional<uint32_t> m_ulASCursorSyncId;
};

} // namespace vantu
