#pragma once

#include "core/frames/sharing_frame.h"
#include "core/memory/aligned_mem.h"
#include "video/picture_view.h"

namespace vantu {

// A cursor shape as top-down BGRA pixels.
class CCursorImage
{
public:
    // Refuses and traces other depths than 1 and 32 bits, and a shape that does not cover its own geometry.
    static bool IsReadable(const TraceSite& site, const ASCursorInfo& info);
    // What a readable cursor covers, in logical coordinates.
    static VantuRect LogicalRect(const ASCursor& cursor);

    bool Holds(const ASCursor& cursor) const;
    // Converts a readable cursor. False, traced, when memory runs out; the image is then empty.
    [[nodiscard]] bool Assign(const TraceSite& site, const ASCursor& cursor);
    void Clear();

    bool IsEmpty() const { return m_picture.ulWidth == 0; }
    const PictureView& Picture() const { return m_picture; }
    std::span<const uint8_t> Bytes() const { return {m_pixels.Data(), m_pixels.Length()}; }

private:
    uint32_t m_ulId = 0;
    CHeapMem m_pixels;
    PictureView m_picture;
};

} // namespace vantu
