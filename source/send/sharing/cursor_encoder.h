#pragma once

#include "core/frames/sharing_frame.h"
#include "core/memory/aligned_mem.h"
#include "transport/payload/cursor_message.h"

namespace vantu {

// Writes cursor messages: a shape once, compressed unless it is tiny, and then only its positions.
class CCursorEncoder
{
public:
    explicit CCursorEncoder(const CursorDialect& dialect) : m_dialect(dialect) {}

    // The message lasts until the next call; it is empty, and traced, on failure.
    std::span<const uint8_t> Encode(const ASCursor& cursor);

    void DumpToLog(const char* szTag) const;

private:
    [[nodiscard]] bool TryHuffmanCompress(std::span<const uint8_t> body);

    const CursorDialect m_dialect;
    std::optional<uint32_t> m_lastShapeId;
    CHeapMem m_memPlain;
    CHeapMem m_memCompressed;
};

} // namespace vantu
