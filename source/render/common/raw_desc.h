#pragma once

#include "vantu/base.h"
#include "video/picture_view.h"

namespace vantu {

// The layout of a frame, or of a buffer that a frame is copied into. The numbers appear in traces ("bbt").
enum class RawBufferType : uint32_t
{
    kX8R8G8B8,
    kR8G8B8,
    kR5G6B5,   // buffers only
    kX1R5G5B5, // buffers only
    kI420,
    kYV12,
    kYUY2,
    kUYVY,
    kNV12,
    kIMC1, // the four IMC layouts: buffers only
    kIMC3,
    kIMC2,
    kIMC4,
    kI444,
};

constexpr bool IsChromaSubsampled(RawBufferType type)
{
    return type >= RawBufferType::kI420 && type <= RawBufferType::kIMC4;
}

// Every planar 4:2:0 type is kI420: they differ only in where their planes lie.
ColorSpace ColorSpaceOf(RawBufferType type);

// Quarter turns clockwise.
enum class Rotation : uint32_t
{
    k0,
    k90,
    k180,
    k270,
};

constexpr bool SwapsAxes(Rotation rotation)
{
    return rotation == Rotation::k90 || rotation == Rotation::k270;
}

// Anything but 90, 180 and 270 is upright.
Rotation RotationFromDegrees(uint32_t ulDegrees);

// A frame to draw. Its planes follow each other without gaps; 24-bit rows are padded to four bytes.
struct RawDesc
{
    const uint8_t* pData = nullptr;
    RawBufferType type = RawBufferType::kX8R8G8B8;
    uint32_t ulWidth = 0;
    uint32_t ulHeight = 0;
    bool bBottomUp = false;
    VantuRect region{}; // The part to show; the owner has checked that it lies inside.
    Rotation rotation = Rotation::k0;
    bool bWantsDcc = false; // Directional cubic upscaling.

    // The whole picture, upright, with U before V.
    PictureView View() const;
    // The region, relative to itself: the dirty rectangle of a wholly new frame.
    VantuRect WholeRegion() const { return {0, 0, region.width, region.height}; }
};

// How a buffer holds a region without splitting a chroma sample.
struct EvenSize
{
    VantuRect placement; // The region inside the buffer; x and y are 0 or 1.
    VantuSize size;      // The buffer.
};

EvenSize GetEvenSize(const VantuRect& region, RawBufferType type);

// One rectangle of a copy from a frame into a buffer.
struct BltRect
{
    VantuPoint source;
    VantuPoint destination;
    VantuSize size;

    VantuRect DestinationRect() const { return {destination.x, destination.y, size.width, size.height}; }
};

// The copy of the whole region into a buffer that holds it as held says.
constexpr BltRect PlaceRegion(const VantuRect& region, const EvenSize& held)
{
    return {{region.x - held.placement.x, region.y - held.placement.y}, {}, held.size};
}

// Widens the rectangle to even source coordinates when either side is subsampled.
BltRect AlignRectToChroma(RawBufferType sourceType, RawBufferType destinationType, BltRect rect);

// The aligned copy that brings a dirty rectangle (relative to the region) into a buffer sized by GetEvenSize.
BltRect PlaceDirtyRect(const RawDesc& raw, const VantuRect& dirty, RawBufferType bufferType);

} // namespace vantu
