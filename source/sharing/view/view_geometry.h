// The arithmetic between a share's logical coordinates, its picture's pixels and the view's.
#pragma once

#include "vantu/sharing_data.h"

namespace vantu {

// Sizes and positions come from a peer. Held within this, no sum of them overflows.
constexpr int32_t kMaxCoordinate = 1 << 24;

int32_t ToCoordinate(int64_t llValue);
VantuSize ToSize(const ASSize& size);

// From a space of one size into a space of another, in single precision and truncated. Empty when `from` has no size.
VantuRect Rescale(const VantuRect& rect, const VantuSize& from, const VantuSize& to);

// The viewport origin, moved as little as keeps the cursor out of the view's margins.
VantuPoint FollowCursor(const VantuPoint& origin, const VantuSize& view, const VantuPoint& cursor,
                        const VantuSize& logical);

} // namespace vantu
