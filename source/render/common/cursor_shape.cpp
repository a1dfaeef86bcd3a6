#include "render/common/cursor_shape.h"

#include "core/arithmetic.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// The two depths that a shape may have: a colour bit beside each mask bit, or premultiplied BGRA.
constexpr uint32_t kMonochromeBits = 1;
constexpr uint32_t kBgraBits = 32;
constexpr size_t kBgraBytes = kBgraBits / 8;

// CreateIcon takes its rows padded to 16 bits, whatever the shape says.
uint64_t IconRowBytes(uint64_t bits)
{
    return (bits + 15) / 16 * 2;
}

uint32_t MonochromeTexel(bool bAnd, bool bColor)
{
    return bAnd == bColor ? kBlack : bAnd ? kTransparent : kWhite;
}

uint32_t Premultiplied(const uint8_t* pBgra)
{
    const uint32_t ulAlpha = pBgra[3];
    const auto scaled = [&](size_t channel) { return pBgra[channel] * ulAlpha >> 8; };
    return ulAlpha << 24 | scaled(2) << 16 | scaled(1) << 8 | scaled(0);
}

} // namespace

bool CursorPlanesCoverShape(const RenderCursorDesc& shape, uint32_t ulMaskLength, uint32_t ulColorLength)
{
    const uint64_t width = shape.ulWidth;
    const uint64_t height = shape.ulHeight;
    if (width == 0 || height == 0 || width > kMaxCursorSide || height > kMaxCursorSide)
        return false;
    if (shape.ulBytesPerRow * uint64_t{8} < width * shape.bitsPerPixel)
        return false;

    const uint64_t iconColorRow = IconRowBytes(width * shape.bitsPerPixel) * std::max<uint8_t>(shape.planes, 1);
    const uint64_t colorRow = std::max<uint64_t>(iconColorRow, shape.ulBytesPerRow);
    const uint64_t maskRow =
        std::max<uint64_t>(IconRowBytes(width), shape.bitsPerPixel == kMonochromeBits ? shape.ulBytesPerRow : 0);
    return colorRow * height <= ulColorLength && maskRow * height <= ulMaskLength;
}

std::optional<std::vector<uint32_t>> MakeCursorTexels(const RenderCursorDesc& shape)
{
    if (shape.bitsPerPixel != kMonochromeBits && shape.bitsPerPixel != kBgraBits)
        return std::nullopt;

    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < shape.ulHeight; ++y) {
        const size_t row = size_t{y} * shape.ulBytesPerRow;
        for (uint32_t x = 0; x < shape.ulWidth; ++x) {
            texels.push_back(shape.bitsPerPixel == kMonochromeBits
                                 ? MonochromeTexel(GetMaskBit(static_cast<int32_t>(x), shape.pAndBits + row) != 0,
                                                   GetMaskBit(static_cast<int32_t>(x), shape.pColorBits + row) != 0)
                                 : Premultiplied(shape.pColorBits + row + size_t{x} * kBgraBytes));
        }
    }
    return texels;
}

} // namespace vantu
