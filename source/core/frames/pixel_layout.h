// How each video and sharing type lies in memory: the one place that knows planes, subsampling, pitches and sizes.
#pragma once

#include "vantu/sharing_data.h"

#include <array>
#include <cstddef>

namespace vantu {

constexpr size_t kMaxPlanes = 3;

struct PlaneLayout
{
    // One unit of ucBytes covers ucWidth x ucHeight pixels.
    uint8_t ucBytes;
    uint8_t ucWidth;
    uint8_t ucHeight;
};

struct PixelLayout
{
    uint32_t ulPlanes;
    std::array<PlaneLayout, kMaxPlanes> planes;
    uint32_t ulRowAlignment = 1;
    bool bBottomUp = false;
    bool bVFirst = false; // The V plane lies before the U plane.

    // What sizes and origins must be multiples of, for whole chroma samples.
    constexpr uint32_t AlignX() const { return planes[ulPlanes - 1].ucWidth; }
    constexpr uint32_t AlignY() const { return planes[ulPlanes - 1].ucHeight; }

    // Halved sizes round down. Sizes that no memory could hold saturate, and never wrap.
    uint64_t Pitch(size_t nPlane, uint32_t ulWidth) const;
    uint64_t PlaneSize(size_t nPlane, uint32_t ulWidth, uint32_t ulHeight) const;
    uint64_t Size(uint32_t ulWidth, uint32_t ulHeight) const;
};

// Null for a type that has no fixed layout.
const PixelLayout* LayoutOf(VideoType videotype);
const PixelLayout* LayoutOf(ASType astype);

// The bytes of a whole picture; 0 for a type that has no fixed layout.
uint64_t PictureSize(const VideoFormat& format);
uint64_t PictureSize(const ASFormat& format);

// Each plane's top displayed row and the distance to the row below, which is negative when rows lie bottom-up.
// Planar types always come as Y, U, V.
template <class Byte>
struct Planes
{
    std::array<Byte*, kMaxPlanes> data{};
    std::array<int32_t, kMaxPlanes> pitch{};

    Byte* Row(size_t nPlane, uint32_t ulRow) const
    {
        return data[nPlane] + static_cast<ptrdiff_t>(ulRow) * pitch[nPlane];
    }
};

// The planes of a whole picture that starts at pData, moved to the pixel (ulX, ulY).
template <class Byte>
Planes<Byte> LocatePlanes(const PixelLayout& layout, Byte* pData, uint32_t ulWidth, uint32_t ulHeight, uint32_t ulX = 0,
                          uint32_t ulY = 0)
{
    Planes<Byte> planes;
    for (size_t i = 0; i < layout.ulPlanes; ++i) {
        const PlaneLayout& plane = layout.planes[i];
        const auto nPitch = static_cast<ptrdiff_t>(layout.Pitch(i, ulWidth));
        const auto nRow = static_cast<ptrdiff_t>((layout.bBottomUp ? ulHeight - 1 - ulY : ulY) / plane.ucHeight);
        const size_t nSlot = layout.bVFirst && i > 0 ? kMaxPlanes - i : i;
        planes.data[nSlot] = pData + nRow * nPitch + size_t{ulX / plane.ucWidth} * plane.ucBytes;
        planes.pitch[nSlot] = static_cast<int32_t>(layout.bBottomUp ? -nPitch : nPitch);
        pData += layout.PlaneSize(i, ulWidth, ulHeight);
    }
    return planes;
}

constexpr bool IsEmpty(const VideoRegion& region)
{
    return region.ulWidth == 0 || region.ulHeight == 0;
}

constexpr bool LiesInside(const VideoRegion& region, uint32_t ulWidth, uint32_t ulHeight)
{
    return uint64_t{region.ulX} + region.ulWidth <= ulWidth && uint64_t{region.ulY} + region.ulHeight <= ulHeight;
}

} // namespace vantu
