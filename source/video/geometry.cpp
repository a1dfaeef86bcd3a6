/*
 * Does the arithmetic for turning regions, fitting rectangles and cutting floating-point values to
 * pixels.
 */
#include "video/geometry.h"

#include "core/arithmetic.h"

#include <algorithm>
#include <cmath>

namespace vantu {

int32_t TruncateToPixel(double dValue)
{
    // Up to seven results of this size add up without overflowing int32_t. NaN is tested
    // separately because clamp would let it through to the cast.
    constexpr double kFarAway = 1 << 28;
    return std::isnan(dValue) ? 0 : int32_t(std::clamp(dValue, -kFarAway, kFarAway));
}

uint32_t TruncateUpTo(double dValue, uint32_t ulLimit)
{
    return std::min(uint32_t(TruncateToPixel(dValue)), ulLimit);
}

VideoSize RotateSize(VideoSize size, uint32_t ulDegrees)
{
    return ulDegrees == 90 || ulDegrees == 270 ? VideoSize{size.ulHeight, size.ulWidth} : size;
}

VideoRegion RotateRect(const VideoRegion& region, uint32_t ulDegrees, VideoSize pictureSize)
{
    const auto [x, y, w, h] = region;
    // The region must lie inside the picture, or these unsigned margins wrap around.
    const uint32_t ulRightMargin = pictureSize.ulWidth - x - w;
    const uint32_t ulBottomMargin = pictureSize.ulHeight - y - h;
    switch (ulDegrees) {
    case 90: return {ulBottomMargin, x, h, w};
    case 180: return {ulRightMargin, ulBottomMargin, w, h};
    case 270: return {y, ulRightMargin, h, w};
    default: return region;
    }
}

VideoRegion FitRectToAspect(const VideoRegion& outer, VideoSize aspect)
{
    const float fWanted = AspectOf(aspect);
    const float fOuter = AspectOf(SizeOf(outer));
    if (FloatNearlyEqual(fWanted, fOuter))
        return outer;

    const auto [x, y, w, h] = outer;
    if (fOuter < fWanted) {
        // The limit keeps the margin below from wrapping if rounding overshoots. In the other
        // branch, a 4:3 picture in 1280x720 becomes 960x720 at x = 160.
        const uint32_t ulHeight = TruncateUpTo(float(w) / fWanted, h);
        return {x, y + (h - ulHeight) / 2, w, ulHeight};
    }
    const uint32_t ulWidth = TruncateUpTo(fWanted * float(h), w);
    return {x + (w - ulWidth) / 2, y, ulWidth, h};
}

} // namespace vantu
