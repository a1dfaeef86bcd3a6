/*
 * Turns small hand-made cursor planes into 32-bit texels, and checks which plane sizes are enough
 * for a geometry. One helper builds the description that each test passes straight to the function
 * under test.
 */
#include "render/common/cursor_shape.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

RenderCursorDesc Shape(uint32_t ulWidth, uint32_t ulHeight, uint32_t ulBytesPerRow, uint8_t bitsPerPixel,
                       const uint8_t* pAndBits = nullptr, const uint8_t* pColorBits = nullptr)
{
    return {nullptr, 1, ulWidth, ulHeight, ulBytesPerRow, 1, bitsPerPixel, pAndBits, pColorBits};
}

TEST(CursorShape, MonochromeIsBlackWhiteTransparentAndBlackAgain)
{
    // Bits are read from the high end, mask bit first: the pairs 00, 01, 10 and 11 give black,
    // white, transparent and black.
    const uint8_t mask[] = {0b0011'0000, 0, 0b1111'0000, 0};
    const uint8_t color[] = {0b0101'0000, 0, 0, 0};
    EXPECT_EQ(MakeCursorTexels(Shape(4, 2, 2, 1, mask, color)),
              (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0, 0xFF000000, 0, 0, 0, 0}));
}

TEST(CursorShape, ColourIsPremultipliedAndOtherDepthsAreRefused)
{
    // Blue 255 at alpha 128 becomes 127 and green 100 becomes 50. The nines lie past the single
    // pixel of each 8-byte row and must not be read as texels.
    const uint8_t color[] = {255, 100, 0, 128, 9, 9, 9, 9, 255, 255, 255, 0, 9, 9, 9, 9};
    EXPECT_EQ(MakeCursorTexels(Shape(1, 2, 8, 32, nullptr, color)), (std::vector<uint32_t>{0x8000327F, 0}));
    EXPECT_FALSE(MakeCursorTexels(Shape(1, 1, 4, 24, nullptr, color)));
}

TEST(CursorShape, PlanesMustCoverTheGeometry)
{
    EXPECT_TRUE(CursorPlanesCoverShape(Shape(32, 32, 128, 32), 128, 4096));
    EXPECT_TRUE(CursorPlanesCoverShape(Shape(32, 32, 4, 1), 128, 128));

    EXPECT_FALSE(CursorPlanesCoverShape(Shape(32, 32, 128, 32), 128, 4095));
    EXPECT_FALSE(CursorPlanesCoverShape(Shape(32, 32, 128, 32), 127, 4096)); // GDI reads the mask at any depth.
    EXPECT_FALSE(CursorPlanesCoverShape(Shape(32, 32, 4, 32), 128, 4096));
    EXPECT_FALSE(CursorPlanesCoverShape(Shape(32, 32, 8, 1), 128, 256));
    EXPECT_FALSE(CursorPlanesCoverShape(Shape(8, 32, 1, 1), 32, 32)); // GDI pads rows to 16 bits.
    // The colour plane needs 0x40000 * 0x10000 = 2^34 bytes, which would wrap to 0 in 32 bits and
    // seem to fit.
    EXPECT_FALSE(CursorPlanesCoverShape(Shape(0x10000, 0x10000, 0x40000, 32), UINT32_MAX, UINT32_MAX));
    EXPECT_FALSE(CursorPlanesCoverShape(Shape(0, 32, 0, 32), 128, 4096));
}

} // namespace
} // namespace vantu
