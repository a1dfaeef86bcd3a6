#include "virtual_camera/camera_model.h"

#include <strsafe.h>

namespace vantu {
namespace {

WORD BitsPerPixel(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_RGB24 || subtype == MEDIASUBTYPE_MJPG)
        return 24;
    return subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_UYVY ? 16 : 12;
}

} // namespace

std::wstring UsbDevicePath(uint16_t usVid, uint16_t usPid, const wchar_t* szClass)
{
    wchar_t szPath[MAX_PATH];
    StringCchPrintfW(szPath, MAX_PATH, L"\\\\?\\usb#vid_%04x&pid_%04x&mi_00#7&1a2b3c&0&0000#%s\\global", usVid, usPid,
                     szClass);
    return szPath;
}

std::wstring WithInterfaceClass(std::wstring strPath, const wchar_t* szClass)
{
    const size_t marker = strPath.find(L"#{");
    return marker == std::wstring::npos ? strPath : strPath.replace(marker + 1, wcslen(szClass), szClass);
}

CameraFormat::CameraFormat(const GUID& subtype, LONG lWidth, LONG lHeight, REFERENCE_TIME timePerFrame,
                           bool bVideoInfo2)
{
    const bool bRgb = subtype == MEDIASUBTYPE_RGB24;
    BITMAPINFOHEADER bitmap{};
    bitmap.biSize = sizeof(bitmap);
    bitmap.biWidth = lWidth;
    bitmap.biHeight = lHeight;
    bitmap.biPlanes = 1;
    bitmap.biBitCount = BitsPerPixel(subtype);
    bitmap.biCompression = bRgb ? BI_RGB : subtype.Data1;
    bitmap.biSizeImage =
        BitmapImageSize(bitmap.biBitCount, static_cast<uint32_t>(lWidth), static_cast<uint32_t>(labs(lHeight)));
    type = CMediaType::Video(subtype, bitmap, timePerFrame, bVideoInfo2);

    caps.guid = type.formattype;
    caps.MinOutputSize = caps.MaxOutputSize = {lWidth, labs(lHeight)};
    WithIntervals(timePerFrame, timePerFrame);
}

CameraFormat& CameraFormat::WithIntervals(REFERENCE_TIME shortest, REFERENCE_TIME longest)
{
    caps.MinFrameInterval = shortest;
    caps.MaxFrameInterval = longest;
    return *this;
}

CameraFormat& CameraFormat::WithSizesUpTo(SIZE largest, int nStep)
{
    caps.MaxOutputSize = largest;
    caps.OutputGranularityX = caps.OutputGranularityY = nStep;
    return *this;
}

HRESULT CameraModel::Send(std::span<const uint8_t> picture, const uint8_t** ppWritten, const CMediaType* pNewType)
{
    const std::lock_guard guard(lock);
    return sender ? sender(picture, ppWritten, pNewType) : VFW_E_WRONG_STATE;
}

void CameraModel::CrashOn(CameraFault moment) const
{
    static int* volatile s_pNowhere = nullptr;
    if (fault == moment)
        *s_pNowhere = 0; // NOLINT(clang-analyzer-core.NullDereference): the fault is what the test asks for
}

} // namespace vantu
