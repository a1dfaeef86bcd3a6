#pragma once

#include <array>
#include <stddef.h>
#include <stdint.h>

namespace vantu {

// The pixel formats that the pre-processor knows; tov/tov.h describes their layouts.
enum class ColorSpace
{
    kBGR565,
    kBGR555,
    kBGR24,
    kBGRA,
    kRGB565,
    kRGB24,
    kRGBA,
    kRGBA4444,
    kRGBPlanar,
    kUYVY,
    kYUYV,
    kI420,
    kI444,
    kNV12,
    kNV21,
    kAYUV420Planar, // I420 whose plane 0 is an alpha plane directly followed by the luma plane; cannot be cropped
};

// "I420", "BGRA", ... as it appears in traces.
const char* ColorSpaceName(ColorSpace space);

// Pixels that someone else owns. A plane's address is that of its top displayed row; a negative pitch means that the
// rows lie bottom-up in memory. Like a pointer, a view is cheap to copy; whether its pixels may be written is up to
// whoever made it, so one type serves for sources and destinations.
struct PictureView
{
    ColorSpace space = ColorSpace::kI420;
    std::array<uint8_t*, 3> planes{}; // formats with fewer planes repeat their last one
    std::array<int32_t, 3> pitches{};
    uint32_t ulWidth = 0;
    uint32_t ulHeight = 0;

    static PictureView Packed(ColorSpace space, const void* pData, int32_t lPitch, uint32_t ulWidth, uint32_t ulHeight);
    // NV12 or NV21.
    static PictureView SemiPlanar(ColorSpace space, const uint8_t* pY, const uint8_t* pChroma, int32_t lPitch,
                                  uint32_t ulWidth, uint32_t ulHeight);
    // I420, I444 or planar RGB.
    static PictureView Planar(ColorSpace space, const uint8_t* pY, const uint8_t* pU, const uint8_t* pV,
                              int32_t lPitchY, int32_t lPitchUV, uint32_t ulWidth, uint32_t ulHeight);
    // Top-down planes one after the other, without gaps except that 24-bit rows are padded to 4 bytes.
    static PictureView Contiguous(ColorSpace space, const void* pData, uint32_t ulWidth, uint32_t ulHeight);
    static uint64_t ContiguousSize(ColorSpace space, uint32_t ulWidth, uint32_t ulHeight);

    // A rectangle that the caller has checked to lie inside. In subsampled planes an odd origin is rounded down.
    PictureView Crop(uint32_t x, uint32_t y, uint32_t ulCropWidth, uint32_t ulCropHeight) const;
    // The same pixels with the rows in reverse order.
    PictureView Flipped() const;
    // Planes 1 and 2 exchanged: YV12 seen as I420.
    PictureView ChromaSwapped() const;

    uint32_t PlaneRows(size_t plane) const;
    uint8_t* Row(size_t plane, uint32_t y) const { return planes[plane] + ptrdiff_t(y) * pitches[plane]; }
};

} // namespace vantu
