/*
 * Maps frame types to colour spaces and views, and keeps copy rectangles on whole chroma samples.
 * GetEvenSize sizes the buffer and says where the region sits in it; PlaceDirtyRect relies on that
 * same placement, so that partial copies land where the full copy put their pixels. Both go
 * through AlignRectToChroma, which moves source and destination together.
 */
#include "render/common/raw_desc.h"

namespace vantu {
namespace {

int32_t RoundUpToEven(int32_t lValue)
{
    return lValue + (lValue & 1);
}

// Moves an odd start back by one on both sides and makes the length even: source 3, destination 5,
// length 4 becomes 2, 4 and 6. The original span stays covered.
void AlignAxis(int32_t& lSource, int32_t& lDestination, int32_t& lLength)
{
    const int32_t lParity = lSource & 1;
    lSource -= lParity;
    lDestination -= lParity;
    lLength = RoundUpToEven(lLength + lParity);
}

} // namespace

ColorSpace ColorSpaceOf(RawBufferType type)
{
    switch (type) {
    case RawBufferType::kX8R8G8B8: return ColorSpace::kBGRA;
    case RawBufferType::kR8G8B8: return ColorSpace::kBGR24;
    case RawBufferType::kR5G6B5: return ColorSpace::kBGR565;
    case RawBufferType::kX1R5G5B5: return ColorSpace::kBGR555;
    case RawBufferType::kYUY2: return ColorSpace::kYUYV;
    case RawBufferType::kUYVY: return ColorSpace::kUYVY;
    case RawBufferType::kNV12: return ColorSpace::kNV12;
    case RawBufferType::kI444: return ColorSpace::kI444;
    default: return ColorSpace::kI420;
    }
}

Rotation RotationFromDegrees(uint32_t ulDegrees)
{
    switch (ulDegrees) {
    case 90: return Rotation::k90;
    case 180: return Rotation::k180;
    case 270: return Rotation::k270;
    default: return Rotation::k0;
    }
}

PictureView RawDesc::View() const
{
    PictureView view = PictureView::Contiguous(ColorSpaceOf(type), pData, ulWidth, ulHeight);
    // ColorSpaceOf reports YV12 as kI420, so its V-before-U order has to be undone here.
    if (type == RawBufferType::kYV12)
        view = view.ChromaSwapped();
    return bBottomUp ? view.Flipped() : view;
}

EvenSize GetEvenSize(const VantuRect& region, RawBufferType type)
{
    // The destination is left at zero because only the source and size are used. An NV12 region at
    // x 3 of width 5 is read from x 2, giving a buffer 6 wide with the region at x 1.
    const BltRect aligned = AlignRectToChroma(type, type, {{region.x, region.y}, {}, {region.width, region.height}});
    return {{region.x - aligned.source.x, region.y - aligned.source.y, region.width, region.height}, aligned.size};
}

BltRect AlignRectToChroma(RawBufferType sourceType, RawBufferType destinationType, BltRect rect)
{
    if (IsChromaSubsampled(sourceType) || IsChromaSubsampled(destinationType)) {
        AlignAxis(rect.source.x, rect.destination.x, rect.size.width);
        AlignAxis(rect.source.y, rect.destination.y, rect.size.height);
    }
    return rect;
}

BltRect PlaceDirtyRect(const RawDesc& raw, const VantuRect& dirty, RawBufferType bufferType)
{
    // For a subsampled frame, placement has the parity of the region's origin, so source and
    // destination are odd or even together. Region x 3 with dirty x 2, width 3 starts as 5 to 3
    // and is aligned to 4 to 2, width 4.
    const VantuRect placement = GetEvenSize(raw.region, raw.type).placement;
    return AlignRectToChroma(raw.type, bufferType,
                             {{raw.region.x + dirty.x, raw.region.y + dirty.y},
                              {placement.x + dirty.x, placement.y + dirty.y},
                              {dirty.width, dirty.height}});
}

} // namespace vantu
