#include "video/filters/bitmap_picture.h"

namespace vantu {

// Without GDI no handle is a bitmap.
std::optional<BitmapPicture> GetBitmapBits(const TraceSite& site, BitmapHandle)
{
    site.Error("GetBitmapSize failed!");
    return std::nullopt;
}

} // namespace vantu
