#include "ruxshare/common/gdi.h"

namespace vantu::rux {

Region RegionOf(const VantuRect& rc)
{
    const RECT edges = ToRECT(rc);
    return Region(CreateRectRgnIndirect(&edges));
}

VantuRect VirtualScreen()
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

BITMAPINFO TopDownBitmapInfo(const VantuSize& size)
{
    return {{.biSize = sizeof(BITMAPINFOHEADER),
             .biWidth = size.width,
             .biHeight = -size.height,
             .biPlanes = 1,
             .biBitCount = 32,
             .biCompression = BI_RGB}};
}

bool CDib::Resize(const VantuSize& size)
{
    if (size.width <= 0 || size.height <= 0)
        return false;
    if (size == m_size)
        return true;

    const BITMAPINFO info = TopDownBitmapInfo(size);
    void* pPixels = nullptr;
    GdiObject<HBITMAP> hBitmap(CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, &pPixels, nullptr, 0));
    if (!hBitmap || !SelectObject(m_hDC, hBitmap.get()))
        return false;
    m_hBitmap = std::move(hBitmap);
    m_pPixels = static_cast<uint8_t*>(pPixels);
    m_size = size;
    return true;
}

} // namespace vantu::rux
