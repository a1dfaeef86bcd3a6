#include "core/os/windows/bitmap.h"

#include "core/os/system.h"
#include "core/trace.h"

#include <windows.h>

#include <cstdlib>
#include <new>
#include <optional>

namespace vantu {
namespace {

struct BitmapDescription
{
    uint32_t ulWidth;
    uint32_t ulHeight;
    bool bHasAlpha;
};

// GetDIBits may write a colour table behind the header.
struct BitmapInfoWithColors
{
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

struct ScreenDcReleaser
{
    void operator()(HDC hdc) const { ReleaseDC(nullptr, hdc); }
};

std::optional<BitmapDescription> Describe(HBITMAP hBitmap, const char* szCaller)
{
    DIBSECTION section{};
    const int nBytes = GetObjectW(hBitmap, sizeof(section), &section);
    if (nBytes != sizeof(DIBSECTION) && nBytes != sizeof(BITMAP)) {
        Trace(kTraceError, "%s() GetObject failed! rt = %d,errorcode = 0x%x.", szCaller, nBytes, LastSystemError());
        return std::nullopt;
    }
    const BITMAP& bitmap = section.dsBm;
    return BitmapDescription{static_cast<uint32_t>(bitmap.bmWidth), static_cast<uint32_t>(std::abs(bitmap.bmHeight)),
                             nBytes == sizeof(DIBSECTION) && bitmap.bmBitsPixel == 32};
}

BGR32Bits CopyBits(HDC hdc, HBITMAP hBitmap, const BitmapDescription& description)
{
    const std::unique_ptr<BitmapInfoWithColors> pBlock(new (std::nothrow) BitmapInfoWithColors{});
    if (!pBlock) {
        Trace(kTraceError, "GetBGR32Bits() out of memory! size = %d.", static_cast<int>(sizeof(BitmapInfoWithColors)));
        return nullptr;
    }
    BITMAPINFOHEADER& header = pBlock->header;
    header.biSize = sizeof(header);
    header.biWidth = static_cast<LONG>(description.ulWidth);
    header.biHeight = -static_cast<LONG>(description.ulHeight);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;

    auto* pInfo = reinterpret_cast<BITMAPINFO*>(pBlock.get());
    if (!GetDIBits(hdc, hBitmap, 0, description.ulHeight, nullptr, pInfo, DIB_RGB_COLORS)) {
        Trace(kTraceError, "GetBGR32Bits(), GetDIBits(fill the BITMAPINFO structure) failed! errorcode = 0x%x.",
              LastSystemError());
        return nullptr;
    }
    BGR32Bits pBits(
        static_cast<uint8_t*>(VirtualAlloc(nullptr, header.biSizeImage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
    if (!pBits) {
        Trace(kTraceError, "GetBGR32Bits(), VirtualAlloc failed! size = %d,errorcode = 0x%x.",
              static_cast<int>(header.biSizeImage), LastSystemError());
        return nullptr;
    }
    if (!GetDIBits(hdc, hBitmap, 0, description.ulHeight, pBits.get(), pInfo, DIB_RGB_COLORS)) {
        Trace(kTraceError, "GetBGR32Bits(), GetDIBits(fill bits) failed! errorcode = 0x%x.", LastSystemError());
        return nullptr;
    }
    return pBits;
}

void MakeOpaque(uint8_t* pBits, size_t nPixels)
{
    for (size_t i = 0; i < nPixels; ++i)
        pBits[4 * i + 3] = 0xFF;
}

} // namespace

bool GetBitmapSize(BitmapHandle hBitmap, uint32_t* pulWidth, uint32_t* pulHeight)
{
    const auto description = Describe(hBitmap, "GetBitmapSize");
    if (!description)
        return false;
    *pulWidth = description->ulWidth;
    *pulHeight = description->ulHeight;
    return true;
}

BGR32Bits GetBGR32Bits(BitmapHandle hBitmap)
{
    const auto description = Describe(hBitmap, "GetBGR32Bits");
    if (!description)
        return nullptr;

    const std::unique_ptr<HDC__, ScreenDcReleaser> pScreen(GetDC(nullptr));
    if (!pScreen) {
        Trace(kTraceError, "GetBGR32Bits() GetDC failed! errorcode = 0x%x.", LastSystemError());
        return nullptr;
    }

    BGR32Bits pBits = CopyBits(pScreen.get(), hBitmap, *description);
    if (pBits && !description->bHasAlpha)
        MakeOpaque(pBits.get(), size_t{description->ulWidth} * description->ulHeight);
    return pBits;
}

void FreeBGR32Bits(uint8_t* pBits)
{
    if (pBits)
        VirtualFree(pBits, 0, MEM_RELEASE);
}

} // namespace vantu
