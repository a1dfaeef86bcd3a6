#pragma once

#include "render/common/cursor_shape.h"
#include "render/common/picture_copier.h"

#include <windows.h>

namespace vantu {

// A cursor to draw over a snapshot; the rectangle is in pixels of the frame's region.
struct SnapshotCursor
{
    RenderCursorDesc shape;
    VantuRect rect;
};

// The frame's region, not rotated, as a new bottom-up 32-bit DIB section that the caller deletes. Null on failure.
HBITMAP OutputToHBITMAP(const RawDesc& raw, CCscHelper* pCscHelper, const void* pOwner, const SnapshotCursor* pCursor);

} // namespace vantu
