/*
 * Turns a remote cursor's shape into a Windows cursor and keeps the handle for as long as the
 * shape's id stays the same. CreateCursorHandle builds a mask and, for 32-bit shapes, a colour
 * bitmap, joins them into a cursor and frees the bitmaps. The object owns the resulting handle, so
 * callers must not destroy it or use it after the next shape or Destroy.
 */
#include "sharing/view/window_cursor.h"

#include <cstring>
#include <utility>

namespace vantu {
namespace {

constexpr WORD kColorBits = 32;

HBITMAP CreateColorBitmap(const RenderCursorDesc& shape)
{
    // Four bytes a pixel, so a row of 32 pixels takes 128 bytes and needs no padding to the DWORD
    // boundary of a DIB.
    const DWORD dwRowBytes = shape.ulWidth * sizeof(RGBQUAD);
    const BITMAPV5HEADER header{.bV5Size = sizeof(header),
                                .bV5Width = static_cast<LONG>(shape.ulWidth),
                                .bV5Height = -static_cast<LONG>(shape.ulHeight),
                                .bV5Planes = 1,
                                .bV5BitCount = kColorBits,
                                .bV5Compression = BI_BITFIELDS,
                                .bV5SizeImage = dwRowBytes * shape.ulHeight,
                                .bV5RedMask = 0x00FF0000,
                                .bV5GreenMask = 0x0000FF00,
                                .bV5BlueMask = 0x000000FF,
                                .bV5AlphaMask = 0xFF000000};
    void* pBits = nullptr;
    const HBITMAP hBitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &pBits, nullptr, 0);
    // Copied row by row because the source's row pitch may be larger than the bitmap's. The loop
    // does not run when the bitmap could not be created.
    for (size_t y = 0; hBitmap && y < shape.ulHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(pBits) + y * dwRowBytes, shape.pColorBits + y * shape.ulBytesPerRow,
                    dwRowBytes);
    return hBitmap;
}

} // namespace

HCURSOR CWindowCursor::CreateCursorHandle(const CRemoteCursor& cursor)
{
    if (!cursor.HasShape())
        return nullptr;
    const RenderCursorDesc& shape = cursor.Shape();
    // False after a failed creation, even for the same id, as the handle is null then. The next
    // call tries again.
    if (IsMadeFor(shape.ulId))
        return m_hCursor;

    // A monochrome cursor is one bitmap of twice the height: the mask, then the colour bits.
    const bool bColor = shape.bitsPerPixel == kColorBits;
    ICONINFO info{.fIcon = FALSE,
                  .xHotspot = static_cast<DWORD>(cursor.HotSpot().x),
                  .yHotspot = static_cast<DWORD>(cursor.HotSpot().y),
                  .hbmMask = CreateBitmap(shape.ulWidth, shape.ulHeight * (bColor ? 1 : 2), 1, 1, shape.pAndBits),
                  .hbmColor = bColor ? CreateColorBitmap(shape) : nullptr};
    // The old cursor goes only once a different shape is known to be needed, and before its handle
    // is overwritten.
    Destroy();
    m_hCursor = CreateIconIndirect(&info);
    m_ulId = shape.ulId;
    // CreateIconIndirect copies both bitmaps, so these stay ours to delete. For a monochrome shape
    // the colour handle is null, which DeleteObject merely refuses.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return m_hCursor;
}

void CWindowCursor::Destroy()
{
    if (m_hCursor)
        DestroyCursor(std::exchange(m_hCursor, nullptr));
}

} // namespace vantu
