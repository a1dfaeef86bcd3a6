#include "core/rect.h"

#include <algorithm>

namespace vantu {
namespace {

int32_t ShiftToContain(int32_t nStart, int32_t nExtent, int32_t nPoint)
{
    return int64_t{nStart} + nExtent < nPoint ? nPoint - nExtent : std::min(nStart, nPoint);
}

int32_t PlaceInto(int32_t nBoundsStart, int32_t nBoundsExtent, int32_t nStart, int32_t nExtent)
{
    const int32_t nRoom = nBoundsExtent - nExtent;
    return nRoom <= 0 ? nBoundsStart + nRoom / 2 : std::clamp(nStart, nBoundsStart, nBoundsStart + nRoom);
}

} // namespace

std::optional<VantuRect> IntersectRectXYWH(const VantuRect& a, const VantuRect& b)
{
    const int32_t nLeft = std::max(a.x, b.x);
    const int32_t nTop = std::max(a.y, b.y);
    const int64_t llWidth = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - nLeft;
    const int64_t llHeight = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - nTop;
    if (llWidth <= 0 || llHeight <= 0)
        return std::nullopt;
    return VantuRect{nLeft, nTop, static_cast<int32_t>(llWidth), static_cast<int32_t>(llHeight)};
}

VantuRect ShiftRectToContainPoint(const VantuRect& rect, const VantuPoint& point)
{
    return {ShiftToContain(rect.x, rect.width, point.x), ShiftToContain(rect.y, rect.height, point.y), rect.width,
            rect.height};
}

VantuRect CenterRectInto(const VantuRect& bounds, const VantuRect& rect)
{
    return {PlaceInto(bounds.x, bounds.width, rect.x, rect.width),
            PlaceInto(bounds.y, bounds.height, rect.y, rect.height), rect.width, rect.height};
}

} // namespace vantu
