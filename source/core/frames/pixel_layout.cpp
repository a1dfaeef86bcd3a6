/*
 * Describes the pixel types by a few constant layouts and derives pitches, plane sizes and picture
 * sizes from them with one set of formulas. LayoutOf maps a type to its layout, and types that
 * differ only in the order of bytes within a unit share one. A caller that needs to tell such
 * types apart must therefore look at the type, not at the layout.
 */
#include "core/frames/pixel_layout.h"

#include "core/arithmetic.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr PlaneLayout kFull{1, 1, 1};
// One byte stands for 2 x 2 pixels, so a 640 x 480 picture has a plane of 320 x 240 bytes.
constexpr PlaneLayout kQuarter{1, 2, 2};

constexpr PixelLayout kI420{3, {kFull, kQuarter, kQuarter}};
// With bVFirst, LocatePlanes puts the second plane in memory into slot 3 - 1 = 2 and the third
// into slot 1, which restores the order Y, U, V.
constexpr PixelLayout kYV12{.ulPlanes = 3, .planes = {kFull, kQuarter, kQuarter}, .bVFirst = true};
constexpr PixelLayout kI444{3, {kFull, kFull, kFull}};
constexpr PixelLayout kSemiPlanar{2, {kFull, PlaneLayout{2, 2, 2}}};
constexpr PixelLayout kPacked422{1, {PlaneLayout{4, 2, 1}}};
// Rows are padded to 4 bytes: 5 pixels take 15 bytes, and the pitch is 16.
constexpr PixelLayout kRgb24{.ulPlanes = 1, .planes = {PlaneLayout{3, 1, 1}}, .ulRowAlignment = 4};
constexpr PixelLayout kRgb24BottomUp{.ulPlanes = 1, .planes = kRgb24.planes, .ulRowAlignment = 4, .bBottomUp = true};
constexpr PixelLayout kRgb32{1, {PlaneLayout{4, 1, 1}}};
constexpr PixelLayout kRgb32BottomUp{.ulPlanes = 1, .planes = kRgb32.planes, .bBottomUp = true};

} // namespace

uint64_t PixelLayout::Pitch(size_t nPlane, uint32_t ulWidth) const
{
    const PlaneLayout& plane = planes[nPlane];
    // Dividing first drops an incomplete unit: a width of 5 gives 2 chroma bytes in I420. The
    // product is formed in 64 bits, so a large width cannot wrap.
    return AlignUp(uint64_t{ulWidth / plane.ucWidth} * plane.ucBytes, ulRowAlignment);
}

uint64_t PixelLayout::PlaneSize(size_t nPlane, uint32_t ulWidth, uint32_t ulHeight) const
{
    // Capping the pitch as well keeps the next product in range: 2^32 times a 32-bit height still
    // fits in 64 bits. The cap exceeds every 32-bit buffer length, so a comparison with such a
    // length fails as it should.
    constexpr uint64_t kBeyondAnyBuffer = uint64_t{1} << 32;
    const uint64_t ullPitch = std::min(Pitch(nPlane, ulWidth), kBeyondAnyBuffer);
    return std::min(ullPitch * (ulHeight / planes[nPlane].ucHeight), kBeyondAnyBuffer);
}

uint64_t PixelLayout::Size(uint32_t ulWidth, uint32_t ulHeight) const
{
    uint64_t ullSize = 0;
    for (size_t i = 0; i < ulPlanes; ++i)
        ullSize += PlaneSize(i, ulWidth, ulHeight);
    return ullSize;
}

const PixelLayout* LayoutOf(VideoType videotype)
{
    switch (videotype) {
    case vtI420: return &kI420;
    case vtYV12: return &kYV12;
    case vtNV12:
    case vtNV21: return &kSemiPlanar;
    case vtYUY2:
    case vtUYVY: return &kPacked422;
    case vtBGR24:
    case vtRGB24: return &kRgb24;
    case vtBGR24VFlip:
    case vtRGB24VFlip: return &kRgb24BottomUp;
    case vtRGBA:
    case vtBGRA: return &kRgb32;
    default: return nullptr;
    }
}

const PixelLayout* LayoutOf(ASType astype)
{
    switch (astype) {
    case atI420: return &kI420;
    case atI444: return &kI444;
    case atBGR32:
    case atRGB32: return &kRgb32;
    case atBGR32VFlip:
    case atRGB32VFlip: return &kRgb32BottomUp;
    default: return nullptr;
    }
}

uint64_t PictureSize(const VideoFormat& format)
{
    const PixelLayout* pLayout = LayoutOf(format.videotype);
    return pLayout ? pLayout->Size(format.ulWidth, format.ulHeight) : 0;
}

uint64_t PictureSize(const ASFormat& format)
{
    const PixelLayout* pLayout = LayoutOf(format.astype);
    return pLayout ? pLayout->Size(format.ulWidth, format.ulHeight) : 0;
}

} // namespace vantu
