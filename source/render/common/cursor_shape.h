#pragma once

#include <optional>
#include <stdint.h>
#include <vector>

namespace vantu {

// Far more than any cursor, and small enough that its texels can always be counted and allocated.
constexpr uint32_t kMaxCursorSide = 4096;

// A cursor shape. The bits stay their owner's and must live until the cursor is removed or replaced.
struct RenderCursorDesc
{
    void* hInstance; // For CreateIcon.
    uint32_t ulId;
    uint32_t ulWidth;
    uint32_t ulHeight;
    uint32_t ulBytesPerRow; // Of the colour bits, and in a 1-bit shape of the mask too.
    uint8_t planes;
    uint8_t bitsPerPixel;
    const uint8_t* pAndBits;
    const uint8_t* pColorBits;
};

// Whether planes of these lengths hold all that any back end reads for the shape's geometry. Shapes come from a peer,
// so none may reach a render object without this test.
bool CursorPlanesCoverShape(const RenderCursorDesc& shape, uint32_t ulMaskLength, uint32_t ulColorLength);

// Top-down premultiplied BGRA; inverting pixels come out black. Nothing for depths other than 1 and 32.
std::optional<std::vector<uint32_t>> MakeCursorTexels(const RenderCursorDesc& shape);

} // namespace vantu
