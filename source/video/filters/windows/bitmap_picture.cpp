/*
 * Reads a bitmap's size and pixels and returns the pixels together with a BGRA view of them.
 */
#include "video/filters/bitmap_picture.h"

#include "core/os/windows/bitmap.h"

namespace vantu {

std::optional<BitmapPicture> GetBitmapBits(const TraceSite& site, BitmapHandle hBitmap)
{
    uint32_t ulWidth = 0;
    uint32_t ulHeight = 0;
    if (!GetBitmapSize(hBitmap, &ulWidth, &ulHeight)) {
        site.Error("GetBitmapSize failed!");
        return std::nullopt;
    }
    BGR32Bits pBits = GetBGR32Bits(hBitmap);
    if (!pBits) {
        site.Error("GetBGR32Bits failed!");
        return std::nullopt;
    }
    // The view points into the pixels, so it is made before pBits is moved away and is usable only
    // while they live.
    const PictureView picture = PictureView::Contiguous(ColorSpace::kBGRA, pBits.get(), ulWidth, ulHeight);
    return BitmapPicture{std::move(pBits), picture};
}

} // namespace vantu
