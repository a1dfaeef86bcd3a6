// What the two expensive shaders must compute, written out plainly.
#pragma once

#include "render/support/image.h"

namespace vantu {

// A grey image as it is shown at twice its size after directional cubic doubling of its luma. Pixels that depend on an
// exact tie between two directions, which floating point may break either way, are kAnyColor.
Image DoubledByDcc(const Image& grey);

// An image reduced by the cubic resampler.
Image ReducedByCustomBlt(const Image& image, VantuSize size);

} // namespace vantu
