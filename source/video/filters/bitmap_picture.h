#pragma once

#include "core/trace.h"
#include "video/picture_view.h"

#include <memory>
#include <optional>

namespace vantu {

// A BGRA copy of a host's bitmap.
struct BitmapPicture
{
    std::shared_ptr<uint8_t> pBits;
    PictureView picture;
};

// A failure is traced.
std::optional<BitmapPicture> GetBitmapBits(const TraceSite& site, BitmapHandle hBitmap);

} // namespace vantu
