// The image files of the login screens: a big-endian width and height, then top-down BGRA pixels.
#pragma once

#include "core/memory/aligned_mem.h"
#include "video/picture_view.h"

#include <string>

namespace vantu {

struct LoginImage
{
    CHeapMem pixels;
    PictureView picture;
    uint32_t ulTop = 0;        // Of an overlay: the transparent rows above `picture` that are not stored,
    uint32_t ulFullHeight = 0; // and its height with all rows.
};

// Failures are traced on behalf of the source at pOwner.
[[nodiscard]] bool LoadBGRAImage(const void* pOwner, const std::string& strPath, LoginImage& image);
// As BGR24.
[[nodiscard]] bool LoadBGImage(const void* pOwner, const std::string& strPath, LoginImage& image);
// Keeps only the rows that show something: whole, the sixteen overlays would take 59 MB of a 32-bit address space.
[[nodiscard]] bool LoadOverlayImage(const void* pOwner, const std::string& strPath, LoginImage& image);

} // namespace vantu
