// What the GDI back ends draw with.
#pragma once

#include "vantu/base.h"
#include "video/picture_view.h"

#include <windows.h>

namespace vantu {

// A memory device context that stretches by dropping and repeating pixels.
class CMemoryDc
{
public:
    CMemoryDc();
    CMemoryDc(const CMemoryDc&) = delete;
    CMemoryDc& operator=(const CMemoryDc&) = delete;
    ~CMemoryDc();

    // Null when the system refused to make one.
    HDC Get() const { return m_hDc; }
    // Null lets go of the bitmap.
    void Select(HBITMAP hBitmap);

private:
    HDC m_hDc;
    HGDIOBJ m_hStockBitmap = nullptr;
};

enum class RowOrder
{
    kTopDown,
    kBottomUp,
};

// A 32-bit DIB section, selected into a device context of its own.
class CGdiSurface
{
public:
    CGdiSurface() = default;
    ~CGdiSurface() { Free(); }

    // Replaces the bitmap. After a failure there is none, and GetLastError tells why.
    [[nodiscard]] bool Create(VantuSize size, RowOrder order = RowOrder::kTopDown);
    // Create, unless the bitmap has that size already.
    [[nodiscard]] bool Resize(VantuSize size) { return (m_hBitmap && size == m_size) || Create(size); }
    void Free();
    // The bitmap becomes the caller's.
    HBITMAP Detach();

    bool IsEmpty() const { return !m_hBitmap; }
    VantuSize Size() const { return m_size; }
    HDC Dc() const { return m_dc.Get(); }
    // Upright whatever the row order. Waits for GDI's batched drawing.
    PictureView Pixels() const;

private:
    CMemoryDc m_dc;
    HBITMAP m_hBitmap = nullptr;
    void* m_pBits = nullptr;
    VantuSize m_size{};
    RowOrder m_order = RowOrder::kTopDown;
};

// The depth of a DIB section whose pixels carry alpha, as CGdiSurface makes them.
constexpr WORD kAlphaBitsPerPixel = 32;

// Whether GetObject, which wrote nDescribed bytes of the section, described a DIB section with alpha.
inline bool HasAlphaBits(const DIBSECTION& section, int nDescribed)
{
    return nDescribed == sizeof(section) && section.dsBm.bmBitsPixel == kAlphaBitsPerPixel;
}

void FillSolid(HDC hDc, const VantuRect& rect, COLORREF color);

// The device context that GetDC gives, except that ReleaseDC leaves its attributes as they are: for copying into the
// window, which changes none. Under Wine each reset is an X request, which fails for a child window, and a failed
// request can stall Xlib for the whole process while another thread reads the screen.
HDC GetDcForCopying(HWND hWnd);

// A negative extent on one side mirrors.
void CopyOrStretch(HDC hTarget, const VantuRect& target, HDC hSource, const VantuRect& source);

// The source is a 32-bit DIB section with premultiplied alpha. Neither rectangle may be mirrored.
void BlendOver(HDC hTarget, const VantuRect& target, HDC hSource, const VantuRect& source, uint8_t alpha);

// The blue "GDI" on black that tells which back end is drawing. The bitmap is made once for each width limit.
class CGdiLabel
{
public:
    void Draw(HDC hTarget, VantuPoint position, int32_t lMaxWidth);

private:
    void Make(int32_t lMaxWidth);

    CGdiSurface m_surface;
    int32_t m_lMaxWidth = 0;
};

} // namespace vantu
