// Where pictures go in a window. A negative width or height mirrors a rectangle: it then runs backwards from its x or
// y, which it still includes.
#pragma once

#include "render/common/raw_desc.h"
#include "vantu/render_types.h"

namespace vantu {

enum class LayoutMode : uint32_t
{
    kStretch,
    kNatural, // At its own size: centred where it fits, panned by the offset where it does not.
    kFit,
    kFill,
    kCallback,
};

LayoutMode LayoutModeOf(RenderAspectRatioMode mode);

// destination comes in as the whole area.
using LayoutCallback = void (*)(void* pContext, VantuSize picture, VantuSize area, VantuRect& destination);

struct LayoutSettings
{
    LayoutMode enlargeMode = LayoutMode::kStretch; // When the picture is smaller than the area on both axes.
    LayoutMode shrinkMode = LayoutMode::kStretch;
    VantuPoint offset{};
    LayoutCallback pfnCallback = nullptr;
    void* pCallbackContext = nullptr;
};

constexpr VantuSize SizeOf(const VantuRect& rect)
{
    return {rect.width, rect.height};
}

constexpr VantuRect RectOf(VantuSize size)
{
    return {0, 0, size.width, size.height};
}

constexpr VantuSize Rotated(VantuSize size, Rotation rotation)
{
    return SwapsAxes(rotation) ? VantuSize{size.height, size.width} : size;
}

// The destination of a picture, which may overhang the area.
VantuRect CalcLayout(const LayoutSettings& settings, VantuSize picture, const VantuRect& area);
// The same for a picture that is shown rotated.
VantuRect CalcDrawRect(const LayoutSettings& settings, VantuSize picture, Rotation rotation, const VantuRect& area);

// Keeps a scrolled area inside the picture.
VantuPoint ClampViewOffset(VantuPoint offset, VantuSize area, VantuSize picture);

// Whether a destination leaves no background to be seen.
bool CoversArea(const VantuRect& destination, const VantuRect& area);

// The destination of an overlay picture; mirrored where its edges cross.
VantuRect CalcAnchoredRect(const VantuRect& bound, const RenderPicDesc& desc);

// The same pixels with positive extents.
VantuRect Unmirrored(VantuRect rect);

// Takes a rectangle from one coordinate space into another. Empty when the first has no size.
VantuRect ScaleRectBySizeRatio(VantuSize from, VantuSize to, const VantuRect& rect);

// The smaller of the two factors by which a texture is reduced; negative when either size is mirrored.
float CalcScaleRatio(VantuSize texture, VantuSize destination, Rotation rotation);

} // namespace vantu
