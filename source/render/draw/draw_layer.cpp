/*
 * Translates video types into drawing formats and describes a picture's raw data by its format,
 * size and valid rectangle. EvenAlignRect starts from that description to find the region that
 * textures hold.
 */
#include "render/draw/draw_layer.h"

namespace vantu {
namespace {

RawBufferType RawTypeOf(DrawPicFormat format)
{
    switch (format) {
    case DrawPicFormat::kBGR24:
    // The type does not tell the flipped variant apart; bBottomUp in DrawPicDesc::Raw carries
    // that.
    case DrawPicFormat::kBGR24VFlip: return RawBufferType::kR8G8B8;
    case DrawPicFormat::kI420: return RawBufferType::kI420;
    case DrawPicFormat::kYV12: return RawBufferType::kYV12;
    case DrawPicFormat::kYUY2: return RawBufferType::kYUY2;
    case DrawPicFormat::kUYVY: return RawBufferType::kUYVY;
    case DrawPicFormat::kNV12: return RawBufferType::kNV12;
    // Both kBGRX and kBGRA end here, and so would kNone, which is why Raw needs a known format.
    default: return RawBufferType::kX8R8G8B8;
    }
}

} // namespace

DrawPicFormat DrawPicFormatOf(VideoType videotype)
{
    switch (videotype) {
    case vtI420: return DrawPicFormat::kI420;
    case vtYV12: return DrawPicFormat::kYV12;
    case vtYUY2: return DrawPicFormat::kYUY2;
    case vtUYVY: return DrawPicFormat::kUYVY;
    case vtBGR24: return DrawPicFormat::kBGR24;
    case vtBGR24VFlip: return DrawPicFormat::kBGR24VFlip;
    // Video with an alpha channel becomes the opaque format, so its alpha is not used for
    // blending.
    case vtBGRA: return DrawPicFormat::kBGRX;
    case vtNV12: return DrawPicFormat::kNV12;
    default: return DrawPicFormat::kNone;
    }
}

RawDesc DrawPicDesc::Raw(const uint8_t* pData) const
{
    return {
        .pData = pData,
        .type = RawTypeOf(format),
        .ulWidth = uint32_t(size.width),
        .ulHeight = uint32_t(size.height),
        .bBottomUp = format == DrawPicFormat::kBGR24VFlip,
        .region = validRect,
    };
}

EvenSize EvenAlignRect(const DrawPicDesc& desc)
{
    EvenSize aligned = GetEvenSize(desc.validRect, desc.Raw().type);
    // Packed 4:2:2 shares chroma between neighbours in a row, never between rows, so the vertical
    // widening is undone: a rectangle 5 rows high keeps 5 rows and starts at row 0.
    if (desc.format == DrawPicFormat::kYUY2 || desc.format == DrawPicFormat::kUYVY) {
        aligned.placement.y = 0;
        aligned.size.height = desc.validRect.height;
    }
    return aligned;
}

} // namespace vantu
