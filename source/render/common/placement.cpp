/*
 * Computes where pictures and overlays land in a window, as pure arithmetic on rectangles.
 * CalcDrawRect swaps the picture's sides for a quarter turn and passes it to CalcLayout, which
 * picks the enlarging or shrinking mode and from it stretching, natural size, proportional
 * placement or a callback. Overlay rectangles are built from inclusive edges and may come out
 * mirrored; Unmirrored gives them positive extents again. Values from margins and scaling are
 * clamped by Limited before they are added up.
 */
#include "render/common/placement.h"

#include <algorithm>

namespace vantu {
namespace {

// Margins and cursor rectangles come from outside. Kept within this, no sum of two or three of them overflows.
constexpr int32_t kCoordinateLimit = 1 << 28;

// Clamps before the cast, since converting a double outside the range of int32_t is undefined. The
// cast drops the fraction towards zero.
int32_t Limited(double value)
{
    return static_cast<int32_t>(std::clamp<double>(value, -kCoordinateLimit, kCoordinateLimit));
}

float Ratio(int32_t lNumerator, int32_t lDenominator)
{
    return static_cast<float>(lNumerator) / static_cast<float>(lDenominator);
}

// A size larger than the area gives a start before it, so the overhang is shared by both sides.
VantuRect Centred(VantuSize size, const VantuRect& area)
{
    return {area.x + (area.width - size.width) / 2, area.y + (area.height - size.height) / 2, size.width, size.height};
}

// Each axis is decided separately, so a picture can be centred across and panned down. With 300
// columns in an area of 100 and an offset of 250, the pan stops at 200 and the last column meets
// the area's far edge.
VantuRect PlaceNatural(VantuPoint offset, VantuSize picture, const VantuRect& area)
{
    const VantuPoint pan = ClampViewOffset(offset, SizeOf(area), picture);
    VantuRect destination = Centred(picture, area);
    if (area.width <= picture.width)
        destination.x = area.x - pan.x;
    if (area.height <= picture.height)
        destination.y = area.y - pan.y;
    return destination;
}

// The ratio is rounded to a float and then used in double precision. Layouts depend on the result: 1280 x 720 fitted
// into 640 x 480 is 359 rows high.
VantuRect PlaceProportional(bool bFill, VantuSize picture, const VantuRect& area)
{
    // Without usable sizes there is no ratio to keep, and the whole area is taken.
    if (picture.width <= 0 || picture.height <= 0 || area.height <= 0)
        return area;

    const double pictureRatio = Ratio(picture.width, picture.height);
    const double areaRatio = Ratio(area.width, area.height);
    if (areaRatio == pictureRatio)
        return area;
    // Fitting a relatively wider picture is limited by the width, filling by the height; bFill
    // turns the choice round. Filling 640 x 480 with 1280 x 720 takes the other branch: 853 x 480
    // at x -106.
    if ((areaRatio < pictureRatio) != bFill)
        return Centred({area.width, Limited(area.width / pictureRatio)}, area);
    return Centred({Limited(pictureRatio * area.height), area.height}, area);
}

// Gives the coordinate of a pixel that belongs to the rectangle, hence the - 1 from the far side:
// in 100 columns from 0, a far margin of 10 is column 89.
int32_t AnchoredEdge(int32_t lStart, int32_t lLength, bool bFromFarSide, int32_t lMargin)
{
    return bFromFarSide ? lStart + lLength - 1 - Limited(lMargin) : lStart + Limited(lMargin);
}

// Counts both end pixels: 10 to 89 is 80, and 89 to 10 is -80. The result is never zero.
int32_t InclusiveExtent(int32_t lFrom, int32_t lTo)
{
    return lTo - lFrom + (lTo >= lFrom ? 1 : -1);
}

void UnmirrorAxis(int32_t& lStart, int32_t& lLength)
{
    if (lLength < 0) {
        lStart += lLength + 1;
        lLength = -lLength;
    }
}

} // namespace

LayoutMode LayoutModeOf(RenderAspectRatioMode mode)
{
    return mode == kAspectFit ? LayoutMode::kFit : mode == kAspectFill ? LayoutMode::kFill : LayoutMode::kStretch;
}

VantuRect CalcLayout(const LayoutSettings& settings, VantuSize picture, const VantuRect& area)
{
    // A picture that reaches the area's size on even one axis uses shrinkMode.
    const bool bEnlarge = picture.width < area.width && picture.height < area.height;
    VantuRect destination = area;
    switch (bEnlarge ? settings.enlargeMode : settings.shrinkMode) {
    case LayoutMode::kNatural: return PlaceNatural(settings.offset, picture, area);
    case LayoutMode::kFit: return PlaceProportional(false, picture, area);
    case LayoutMode::kFill: return PlaceProportional(true, picture, area);
    case LayoutMode::kCallback:
        // Without a callback the picture is stretched over the area.
        if (settings.pfnCallback)
            settings.pfnCallback(settings.pCallbackContext, picture, SizeOf(area), destination);
        return destination;
    default: return destination;
    }
}

VantuRect CalcDrawRect(const LayoutSettings& settings, VantuSize picture, Rotation rotation, const VantuRect& area)
{
    return CalcLayout(settings, Rotated(picture, rotation), area);
}

VantuPoint ClampViewOffset(VantuPoint offset, VantuSize area, VantuSize picture)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // picture smaller than the area gets offset 0.
    return {std::clamp(offset.x, 0, std::max(picture.width - area.width, 0)),
            std::clamp(offset.y, 0, std::max(picture.height - area.height, 0))};
}

// Expects positive extents. A mirrored destination starts at its far edge, so it must go through
// Unmirrored first.
bool CoversArea(const VantuRect& destination, const VantuRect& area)
{
    return destination.x <= area.x && destination.y <= area.y &&
           destination.x + destination.width >= area.x + area.width &&
           destination.y + destination.height >= area.y + area.height;
}

// The mask picks the side each edge is measured from, independently of the others, so a rectangle
// can keep its size or grow with bound.
VantuRect CalcAnchoredRect(const VantuRect& bound, const RenderPicDesc& desc)
{
    const int32_t lLeft = AnchoredEdge(bound.x, bound.width, desc.mask & kPicLeftFromRight, desc.left);
    const int32_t lRight = AnchoredEdge(bound.x, bound.width, desc.mask & kPicRightFromRight, desc.right);
    const int32_t lTop = AnchoredEdge(bound.y, bound.height, desc.mask & kPicTopFromBottom, desc.top);
    const int32_t lBottom = AnchoredEdge(bound.y, bound.height, desc.mask & kPicBottomFromBottom, desc.bottom);
    return {lLeft, lTop, InclusiveExtent(lLeft, lRight), InclusiveExtent(lTop, lBottom)};
}

// Undoes what ApplyMirroring does to the extents: x 13, width -4 becomes x 10, width 4.
VantuRect Unmirrored(VantuRect rect)
{
    UnmirrorAxis(rect.x, rect.width);
    UnmirrorAxis(rect.y, rect.height);
    return rect;
}

VantuRect ScaleRectBySizeRatio(VantuSize from, VantuSize to, const VantuRect& rect)
{
    if (from.width <= 0 || from.height <= 0)
        return {};

    const double scaleX = Ratio(to.width, from.width);
    const double scaleY = Ratio(to.height, from.height);
    // Position and size are truncated separately: at a scale of 1.5, x 3 and width 3 become x 4
    // and width 4.
    return {Limited(rect.x * scaleX), Limited(rect.y * scaleY), Limited(rect.width * scaleX),
            Limited(rect.height * scaleY)};
}

// A 1920 x 1080 texture drawn at 960 x 270 has the factors 2 and 4 and gives 2. Values below 1
// mean that at least one axis is enlarged.
float CalcScaleRatio(VantuSize texture, VantuSize destination, Rotation rotation)
{
    const VantuSize upright = Rotated(destination, rotation);
    return std::min(Ratio(texture.width, upright.width), Ratio(texture.height, upright.height));
}

} // namespace vantu
