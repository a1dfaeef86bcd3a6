#include "windows/mfcapture/mf_media_type.h"

#include <mferror.h>

#include "core/arithmetic.h"
#include "core/trace.h"
#include "windows/dscapture/video_subtype.h"

namespace vantu {
namespace {

bool Check(HRESULT hr, const char* szFailure)
{
    if (FAILED(hr))
        Trace(kTraceError, szFailure, static_cast<uint32_t>(hr));
    return SUCCEEDED(hr);
}

VideoType Rgb24RowOrder(IMFMediaType* pType)
{
    UINT32 ulStride = 0;
    if (const HRESULT hr = pType->GetUINT32(MF_MT_DEFAULT_STRIDE, &ulStride); FAILED(hr)) {
        Trace(kTraceWarning, "MFMediaType2VideoFormat() pType->GetUINT32(MF_MT_DEFAULT_STRIDE) failed.  hr=0x%lx", hr);
        return vtBGR24VFlip;
    }
    return static_cast<INT32>(ulStride) < 0 ? vtBGR24VFlip : vtBGR24;
}

} // namespace

std::optional<VideoFormat> MFMediaType2VideoFormat(IMFMediaType* pType)
{
    GUID majortype{};
    if (!Check(pType->GetMajorType(&majortype), "MFMediaType2VideoFormat() GetMajorType failed.  hr=0x%x"))
        return std::nullopt;
    if (majortype != MFMediaType_Video) {
        Trace(kTraceError, "MFMediaType2VideoFormat() MFMediaType_Video != majortype!");
        return std::nullopt;
    }

    GUID subtype{};
    UINT64 size = 0;
    if (!Check(pType->GetGUID(MF_MT_SUBTYPE, &subtype), "MFMediaType2VideoFormat() pType->GetGUID failed.  hr=0x%x") ||
        !Check(pType->GetUINT64(MF_MT_FRAME_SIZE, &size),
               "MFMediaType2VideoFormat() MFGetAttributeSize MF_MT_FRAME_SIZE failed.  hr=0x%x"))
        return std::nullopt;
    return VideoFormat{subtype == MFVideoFormat_RGB24 ? Rgb24RowOrder(pType) : VideoTypeOf(subtype), HighWord(size),
                       LowWord(size)};
}

std::optional<VideoCapCapability> MFMediaType2VideoCapCapability(IMFMediaType* pType)
{
    const std::optional<VideoFormat> format = MFMediaType2VideoFormat(pType);
    if (!format) {
        Trace(kTraceError, "MFMediaType2VideoCapCapability() MFMediaType2VideoFormat failed!");
        return std::nullopt;
    }
    VideoCapCapability capability{format->videotype, format->ulWidth, format->ulHeight, 0, 0};
    if (!Check(GetFrameRate(pType, MF_MT_FRAME_RATE_RANGE_MAX, capability.fMaxFramesPerSecond),
               "MFMediaType2VideoCapCapability() MFGetAttributeRatio MF_MT_FRAME_RATE_RANGE_MAX failed.  hr=0x%x") ||
        !Check(GetFrameRate(pType, MF_MT_FRAME_RATE_RANGE_MIN, capability.fMinFramesPerSecond),
               "MFMediaType2VideoCapCapability() MFGetAttributeRatio MF_MT_FRAME_RATE_RANGE_MIN failed.  hr=0x%x"))
        return std::nullopt;
    return capability;
}

HRESULT GetFrameRate(IMFMediaType* pType, const GUID& attribute, float& fFramesPerSecond)
{
    UINT64 ratio = 0;
    if (const HRESULT hr = pType->GetUINT64(attribute, &ratio); FAILED(hr))
        return hr;
    if (LowWord(ratio) == 0)
        return MF_E_INVALIDMEDIATYPE;
    fFramesPerSecond = static_cast<float>(static_cast<double>(HighWord(ratio)) / LowWord(ratio));
    return S_OK;
}

} // namespace vantu
