// Geometry on rectangles whose sizes are not negative.
#pragma once

#include "vantu/base.h"

#include <optional>

namespace vantu {

// Rectangles that only touch do not intersect.
std::optional<VantuRect> IntersectRectXYWH(const VantuRect& a, const VantuRect& b);

// Moves the rectangle the least distance that puts the point inside it.
VantuRect ShiftRectToContainPoint(const VantuRect& rect, const VantuPoint& point);

// On each axis: centres a rectangle that is at least as large as the bounds, and moves a smaller one just inside.
VantuRect CenterRectInto(const VantuRect& bounds, const VantuRect& rect);

} // namespace vantu
