// Reading the bitmaps that a host hands in. Failures are traced.
#pragma once

#include "vantu/base.h"

#include <memory>

namespace vantu {

[[nodiscard]] bool GetBitmapSize(BitmapHandle hBitmap, uint32_t* pulWidth, uint32_t* pulHeight);

// Ignores null.
void FreeBGR32Bits(uint8_t* pBits);

struct BGR32BitsFreer
{
    void operator()(uint8_t* pBits) const { FreeBGR32Bits(pBits); }
};
using BGR32Bits = std::unique_ptr<uint8_t, BGR32BitsFreer>;

// A copy as tight B, G, R, A rows, top row first, or null. Only a 32-bit DIB section keeps its alpha; all others come
// out opaque.
BGR32Bits GetBGR32Bits(BitmapHandle hBitmap);

} // namespace vantu
