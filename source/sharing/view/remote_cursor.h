#pragma once

#include "core/frames/sharing_frame.h"
#include "core/memory/aligned_mem.h"
#include "render/common/cursor_shape.h"

namespace vantu {

// The view's copy of the sharer's cursor.
class CRemoteCursor
{
public:
    // Whether the shape's bits are all there, so that it can be drawn.
    static bool IsDrawable(const ASCursorInfo& info);

    bool HasShape() const { return m_bHasShape; }
    bool HasShape(uint32_t ulId) const { return m_bHasShape && ulId == m_shape.ulId; }

    // With the id of the present shape it only moves. After a failure there is no shape.
    [[nodiscard]] bool UpdateCursorBuffer(const TraceSite& site, const ASCursor& cursor, void* hInstance);
    void Forget() { m_bHasShape = false; }

    // The colour bits directly follow the mask.
    const RenderCursorDesc& Shape() const { return m_shape; }
    const VantuPoint& HotSpot() const { return m_hotSpot; }
    const VantuPoint& Position() const { return m_position; }

    // What it covers in logical coordinates, and in the pixels of a picture.
    VantuRect CursorRect() const;
    VantuRect CursorRectInPicture(const VantuSize& logical, const VantuSize& picture) const;

private:
    bool m_bHasShape = false;
    RenderCursorDesc m_shape{};
    CHeapMem m_bits;
    VantuPoint m_hotSpot{};
    VantuSize m_size{};
    VantuPoint m_position{};
};

} // namespace vantu
