/*
 * Turns 1-bit and 32-bit cursor shapes into one BGRA form and works out where a cursor lies.
 * Callers test IsReadable first, because the conversion and the placement use the geometry
 * unchecked. The picture is a view into m_pixels, so the two are set and cleared together.
 */
#include "sharing/pipeline/cursor_image.h"

#include "core/arithmetic.h"
#include "video/frame_picture.h"
#include "video/geometry.h"
#include "video/video_helper.h"

#include <string.h>

namespace vantu {
namespace {

constexpr uint8_t kMonochromeBits = 1;
constexpr uint8_t kColourBits = 32;

// By AND bit, then XOR bit. "Invert the screen" cannot be said in BGRA, and becomes black.
constexpr uint8_t kMonochromePixels[2][2][4] = {
    {{0, 0, 0, 255}, {255, 255, 255, 255}},
    {{0, 0, 0, 0}, {0, 0, 0, 255}},
};

void ExpandMonochrome(const ASCursorInfo& info, const PictureView& bgra)
{
    for (int32_t y = 0; y < info.nHeight; ++y) {
        // Both masks share one stride, so a single offset serves them: with 4 bytes to a row, row
        // 2 starts at byte 8.
        const size_t nRowStart = size_t(y) * info.nWidthBytes;
        for (int32_t x = 0; x < info.nWidth; ++x) {
            const auto& pixel =
                kMonochromePixels[GetMaskBit(x, info.pAndBits + nRowStart)][GetMaskBit(x, info.pXorBits + nRowStart)];
            memcpy(bgra.Row(0, y) + x * sizeof(pixel), pixel, sizeof(pixel));
        }
    }
}

VideoSize ShapeSize(const ASCursorInfo& info)
{
    return {uint32_t(info.nWidth), uint32_t(info.nHeight)};
}

} // namespace

bool CCursorImage::IsReadable(const TraceSite& site, const ASCursorInfo& info)
{
    if (info.ucBitsPixel != kMonochromeBits && info.ucBitsPixel != kColourBits)
        TraceObj(kTraceError, site.pObject, "%s::%s(), unsupported BitsPixel!  BitsPixel = %u.", site.szClass,
                 site.szOperation, info.ucBitsPixel);
    else if (!CoversItsGeometry(info))
        site.Error("invalid argument. the cursor bits do not cover %d x %d pixels.", info.nWidth, info.nHeight);
    else
        return true;
    return false;
}

VantuRect CCursorImage::LogicalRect(const ASCursor& cursor)
{
    const auto start = [](int32_t nPosition, int32_t nHotSpot, uint32_t ulLogical, int32_t nPixels) {
        // Scales the hot spot from pixels to logical units before subtracting it. At position 100,
        // a hot spot of 8 in a 32-pixel shape shown 16 units wide gives 100 - 4 = 96.
        return TruncateToPixel(nPosition) - TruncateToPixel(float(ulLogical) / float(nPixels) * float(nHotSpot));
    };
    const auto [ulWidth, ulHeight] = cursor.logicalSize;
    return {start(cursor.position.x, cursor.info.nHotSpotX, ulWidth, cursor.info.nWidth),
            start(cursor.position.y, cursor.info.nHotSpotY, ulHeight, cursor.info.nHeight), TruncateToPixel(ulWidth),
            TruncateToPixel(ulHeight)};
}

// Compares id and size but not the bits, so new pixels under the same id and size count as the
// same shape.
bool CCursorImage::Holds(const ASCursor& cursor) const
{
    return !IsEmpty() && cursor.ulId == m_ulId && SizeOf(m_picture) == ShapeSize(cursor.info);
}

bool CCursorImage::Assign(const TraceSite& site, const ASCursor& cursor)
{
    const ASCursorInfo& info = cursor.info;
    // Set even if the reservation then fails, which does no harm because Holds tests for an empty
    // image first.
    m_ulId = cursor.ulId;
    m_picture = ReservePicture(site, m_pixels, ColorSpace::kBGRA, ShapeSize(info)).value_or(PictureView{});
    if (IsEmpty())
        return false;

    // Colour pixels come from pXorBits alone; the AND mask is read just for monochrome shapes.
    if (info.ucBitsPixel == kMonochromeBits)
        ExpandMonochrome(info, m_picture);
    else
        CVideoHelper::CopyRect32(
            PictureView::Packed(ColorSpace::kBGRA, info.pXorBits, info.nWidthBytes, info.nWidth, info.nHeight),
            m_picture);
    return true;
}

void CCursorImage::Clear()
{
    m_picture = {};
    m_pixels.Free();
}

} // namespace vantu
