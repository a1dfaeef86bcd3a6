// Records and settings that the video renderer, the video wall and the sharing view have in common.
#pragma once

#include "vantu/base.h"

namespace vantu {

// Bits of RenderPicDesc::mask. Without its bit, a margin is measured from the left or the top edge of the area.
enum RenderPicFlags : uint32_t
{
    kPicLeftFromRight = 1,
    kPicRightFromRight = 2,
    kPicTopFromBottom = 4,
    kPicBottomFromBottom = 8,
    kPicHidden = 16, // Kept, but not drawn. The video wall ignores this bit.
};

// A picture drawn over (or under) the video. The four margins place its outermost pixels, so (10, 10, 109, 59) is 100
// by 50 pixels; edges that cross mirror the picture.
struct RenderPicDesc
{
    BitmapHandle bitMap; // A 32-bit DIB section has premultiplied alpha; any other bitmap is opaque.
    uint32_t mask;       // RenderPicFlags
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint8_t alpha; // 255 is opaque.
};

static_assert(sizeof(void*) != 4 || sizeof(RenderPicDesc) == 28);

enum RenderAspectRatioMode : uint32_t
{
    kAspectStretch = 0,
    kAspectFit = 1,  // The whole picture, with bars in the background colour.
    kAspectFill = 2, // The whole area, with the picture cropped.
};

enum RenderMethod : uint32_t
{
    kRenderMethodGdi = 0,
    kRenderMethodDirect3D = 1, // Direct3D 11, 9Ex or 9; GDI takes over when Direct3D fails.
};

} // namespace vantu
