#include "windows/dscapture/base/media_type.h"

#include <cstring>
#include <utility>

namespace vantu {
namespace {

template <class Header>
Header* FormatBlock(const AM_MEDIA_TYPE& type, const GUID& formatType)
{
    const bool bPresent = type.formattype == formatType && type.pbFormat && type.cbFormat >= sizeof(Header);
    return bPresent ? reinterpret_cast<Header*>(type.pbFormat) : nullptr;
}

bool SameFormat(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b)
{
    return a.formattype == b.formattype && a.cbFormat == b.cbFormat &&
           (a.cbFormat == 0 || (a.pbFormat && b.pbFormat && memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0));
}

} // namespace

std::optional<VideoHeader> VideoHeaderOf(const AM_MEDIA_TYPE& type)
{
    if (type.majortype != MEDIATYPE_Video)
        return std::nullopt;
    if (auto* pInfo = FormatBlock<VIDEOINFOHEADER>(type, FORMAT_VideoInfo))
        return VideoHeader{pInfo->bmiHeader, pInfo->AvgTimePerFrame, false};
    if (auto* pInfo = FormatBlock<VIDEOINFOHEADER2>(type, FORMAT_VideoInfo2))
        return VideoHeader{pInfo->bmiHeader, pInfo->AvgTimePerFrame, pInfo->dwInterlaceFlags != 0};
    return std::nullopt;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& other) : AM_MEDIA_TYPE(other)
{
    pbFormat = nullptr;
    cbFormat = 0;
    if (other.pbFormat && other.cbFormat != 0 && AllocateFormat(other.cbFormat))
        memcpy(pbFormat, other.pbFormat, cbFormat);
    if (pUnk)
        pUnk->AddRef();
}

CMediaType& CMediaType::operator=(CMediaType other)
{
    std::swap<AM_MEDIA_TYPE>(*this, other);
    return *this;
}

CMediaType::~CMediaType()
{
    if (cbFormat != 0)
        CoTaskMemFree(pbFormat);
    if (pUnk)
        pUnk->Release();
}

CMediaType CMediaType::Video(const GUID& subtype, const BITMAPINFOHEADER& bitmap, REFERENCE_TIME timePerFrame,
                             bool bVideoInfo2)
{
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = bitmap.biSizeImage;
    type.formattype = bVideoInfo2 ? FORMAT_VideoInfo2 : FORMAT_VideoInfo;
    // Without memory there is no format block for VideoHeaderOf.
    (void)type.AllocateFormat(bVideoInfo2 ? sizeof(VIDEOINFOHEADER2) : sizeof(VIDEOINFOHEADER));
    if (const auto header = VideoHeaderOf(type)) {
        header->bitmap = bitmap;
        header->timePerFrame = timePerFrame;
    }
    return type;
}

CMediaType CMediaType::Adopt(AM_MEDIA_TYPE* pType)
{
    CMediaType type;
    if (pType)
        static_cast<AM_MEDIA_TYPE&>(type) = *pType;
    CoTaskMemFree(pType);
    return type;
}

HRESULT CMediaType::CopyTo(AM_MEDIA_TYPE* pType) const
{
    if (!pType)
        return E_POINTER;
    CMediaType copy(*this);
    if (copy.cbFormat != cbFormat)
        return E_OUTOFMEMORY;
    *pType = std::exchange<AM_MEDIA_TYPE>(copy, {});
    return S_OK;
}

HRESULT CMediaType::CopyTo(AM_MEDIA_TYPE** ppType) const
{
    if (!ppType)
        return E_POINTER;
    *ppType = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (*ppType && SUCCEEDED(CopyTo(*ppType)))
        return S_OK;
    CoTaskMemFree(std::exchange(*ppType, nullptr));
    return E_OUTOFMEMORY;
}

bool CMediaType::Equals(const AM_MEDIA_TYPE& other) const
{
    return majortype == other.majortype && subtype == other.subtype && SameFormat(*this, other);
}

bool CMediaType::Matches(const AM_MEDIA_TYPE& pattern) const
{
    return (pattern.majortype == GUID_NULL || pattern.majortype == majortype) &&
           (pattern.subtype == GUID_NULL || pattern.subtype == subtype) &&
           (pattern.formattype == GUID_NULL || SameFormat(*this, pattern));
}

bool CMediaType::AllocateFormat(ULONG ulSize)
{
    pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(ulSize));
    if (!pbFormat)
        return false;
    cbFormat = ulSize;
    memset(pbFormat, 0, ulSize);
    return true;
}

} // namespace vantu
