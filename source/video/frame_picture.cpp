/*
 * Turns typed pixel data into picture views with one orientation and one chroma order, and lays
 * out views in reusable work buffers. Both PictureOf overloads go through Locate, which changes
 * only the view and never moves a pixel. ReservePicture and FillMarginsBlack prepare memory that
 * is about to be drawn into.
 */
#include "video/frame_picture.h"

#include "video/geometry.h"
#include "video/video_helper.h"

#include <algorithm>

namespace vantu {
namespace {

std::optional<ColorSpace> SpaceOf(VideoType videotype)
{
    // Types that differ only in row order or in the order of U and V share a color space; Locate
    // settles that difference from the layout.
    switch (videotype) {
    case vtI420:
    case vtYV12: return ColorSpace::kI420;
    case vtYUY2: return ColorSpace::kYUYV;
    case vtUYVY: return ColorSpace::kUYVY;
    case vtBGR24:
    case vtBGR24VFlip: return ColorSpace::kBGR24;
    case vtRGB24:
    case vtRGB24VFlip: return ColorSpace::kRGB24;
    case vtRGBA: return ColorSpace::kRGBA;
    case vtBGRA: return ColorSpace::kBGRA;
    case vtNV12: return ColorSpace::kNV12;
    case vtNV21: return ColorSpace::kNV21;
    default: return std::nullopt;
    }
}

std::optional<ColorSpace> SpaceOf(ASType astype)
{
    switch (astype) {
    case atI420: return ColorSpace::kI420;
    case atI444: return ColorSpace::kI444;
    case atBGR32:
    case atBGR32VFlip: return ColorSpace::kBGRA;
    case atRGB32:
    case atRGB32VFlip: return ColorSpace::kRGBA;
    default: return std::nullopt;
    }
}

template <class Type>
std::optional<PictureView> Locate(Type type, const uint8_t* pData, uint32_t ulWidth, uint32_t ulHeight)
{
    const std::optional<ColorSpace> space = SpaceOf(type);
    if (!space)
        return std::nullopt;
    // Dereferenced unchecked, so a type added to SpaceOf needs a layout as well.
    const PixelLayout& layout = *LayoutOf(type);
    const PictureView view = PictureView::Contiguous(*space, pData, ulWidth, ulHeight);
    return layout.bBottomUp ? view.Flipped() : layout.bVFirst ? view.ChromaSwapped() : view;
}

// 24-bit rows are padded to 4 bytes, which no conversion writes; whoever copies the whole buffer would hand on what the
// memory held before.
void ClearRowPadding(const PictureView& picture)
{
    if (picture.space != ColorSpace::kBGR24 && picture.space != ColorSpace::kRGB24)
        return;
    // A row of 5 pixels uses 15 bytes of its 16, which leaves one byte to clear.
    const size_t used = size_t(picture.ulWidth) * 3;
    for (uint32_t y = 0; y < picture.ulHeight; ++y)
        std::fill(picture.Row(0, y) + used, picture.Row(0, y) + picture.pitches[0], uint8_t{0});
}

} // namespace

std::optional<PictureView> PictureOf(const VideoFormat& format, const uint8_t* pData)
{
    return Locate(format.videotype, pData, format.ulWidth, format.ulHeight);
}

std::optional<PictureView> PictureOf(const ASFormat& format, const uint8_t* pData)
{
    return Locate(format.astype, pData, format.ulWidth, format.ulHeight);
}

std::optional<PictureView> ContentOf(const FrameView& frame)
{
    const std::optional<PictureView> picture = PictureOf(frame.format, frame.pData);
    return picture ? std::optional(Crop(*picture, frame.Content())) : std::nullopt;
}

std::optional<PictureView> ReservePicture(const TraceSite& site, CHeapMem& buffer, ColorSpace space, VideoSize size)
{
    // Computed in 64 bits so that an oversized picture is caught before its size is narrowed for
    // Reallocate.
    const uint64_t ullBytes = PictureView::ContiguousSize(space, size.ulWidth, size.ulHeight);
    if (ullBytes > INT32_MAX || !buffer.Reallocate(uint32_t(ullBytes))) {
        site.Error("out of memory! wantsize = %u.", uint32_t(ullBytes));
        return std::nullopt;
    }
    // This reuses the buffer, so views from an earlier call on it are no longer valid. Apart from
    // the row padding of 24-bit pictures nothing is cleared, and the caller has to draw or fill
    // the rest.
    const PictureView picture = PictureView::Contiguous(space, buffer.Data(), size.ulWidth, size.ulHeight);
    ClearRowPadding(picture);
    return picture;
}

void FillMarginsBlack(const PictureView& picture, VideoSize content)
{
    // Rounding down keeps the fill on whole chroma samples, but it can also blacken the last odd
    // column and row of the content. The fill must therefore come before the content is drawn.
    const uint32_t x = EvenDown(content.ulWidth);
    const uint32_t y = EvenDown(content.ulHeight);
    // The right strip ends where the bottom strip begins, so the corner is filled once. For
    // content of 101x51 in 112x64 the strips are 12x50 and 112x14.
    if (x < picture.ulWidth)
        CVideoHelper::FillBlack_I420(picture.Crop(x, 0, picture.ulWidth - x, y));
    if (y < picture.ulHeight)
        CVideoHelper::FillBlack_I420(picture.Crop(0, y, picture.ulWidth, picture.ulHeight - y));
}

} // namespace vantu
