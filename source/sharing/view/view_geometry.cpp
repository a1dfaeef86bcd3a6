/*
 * Converts rectangles between spaces of different size and moves a viewport after a cursor. Sizes,
 * scaled values and the incoming viewport origin pass through ToCoordinate, which clamps an
 * excessive value instead of failing. The functions keep no state.
 */
#include "sharing/view/view_geometry.h"

#include "core/rect.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr double kScrollMargin = 0.15;

int32_t Scale(int32_t lValue, float fRatio)
{
    return ToCoordinate(static_cast<int64_t>(static_cast<float>(lValue) * fRatio));
}

} // namespace

int32_t ToCoordinate(int64_t llValue)
{
    return static_cast<int32_t>(std::clamp<int64_t>(llValue, -kMaxCoordinate, kMaxCoordinate));
}

VantuSize ToSize(const ASSize& size)
{
    return {ToCoordinate(size.ulWidth), ToCoordinate(size.ulHeight)};
}

VantuRect Rescale(const VantuRect& rect, const VantuSize& from, const VantuSize& to)
{
    if (from.width <= 0 || from.height <= 0)
        return {};
    // Each axis has its own ratio, so the aspect ratio may change. From width 1920 to 1280, an x
    // of 101 becomes 67.33 and is cut to 67.
    const float fRatioX = static_cast<float>(to.width) / static_cast<float>(from.width);
    const float fRatioY = static_cast<float>(to.height) / static_cast<float>(from.height);
    return {Scale(rect.x, fRatioX), Scale(rect.y, fRatioY), Scale(rect.width, fRatioX), Scale(rect.height, fRatioY)};
}

VantuPoint FollowCursor(const VantuPoint& origin, const VantuSize& view, const VantuPoint& cursor,
                        const VantuSize& logical)
{
    // A view 1000 wide has margins of 150, so the inner rectangle is 700 wide. With the origin at
    // 0 it starts at 150, and a cursor at 900 moves it by about 50.
    const auto mx = static_cast<int32_t>(view.width * kScrollMargin);
    const auto my = static_cast<int32_t>(view.height * kScrollMargin);
    const VantuRect inner = ShiftRectToContainPoint(
        {ToCoordinate(origin.x) + mx, ToCoordinate(origin.y) + my, view.width - 2 * mx, view.height - 2 * my}, cursor);
    // The margins come off again here, which turns the shifted inner rectangle back into one of
    // the view's size.
    const VantuRect placed =
        CenterRectInto({0, 0, logical.width, logical.height}, {inner.x - mx, inner.y - my, view.width, view.height});
    return {placed.x, placed.y};
}

} // namespace vantu
