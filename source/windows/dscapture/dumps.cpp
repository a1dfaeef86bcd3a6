#include "windows/dscapture/dumps.h"

#include <cstdio>
#include <iterator>

#include "core/os/windows/com_ptr.h"
#include "core/os/windows/text.h"
#include "core/trace.h"
#include "windows/dscapture/base/media_type.h"

namespace vantu {
namespace {

constexpr size_t kFieldsTextSize = 256;

template <class Header>
std::string SharedHeaderFields(const Header& header)
{
    char szText[kFieldsTextSize];
    const RECT& source = header.rcSource;
    const RECT& target = header.rcTarget;
    snprintf(szText, sizeof(szText),
             "rcSource (%ld,%ld,%ld,%ld), rcTarget (%ld,%ld,%ld,%ld), dwBitRate = %lu, dwBitErrorRate = %lu, "
             "AvgTimePerFrame = %lld",
             source.left, source.top, source.right, source.bottom, target.left, target.top, target.right, target.bottom,
             header.dwBitRate, header.dwBitErrorRate, header.AvgTimePerFrame);
    return szText;
}

void DumpBitmapHeader(const BITMAPINFOHEADER& bitmap)
{
    constexpr DWORD kFirstFourCc = 256;
    char szCompression[kFieldsTextSize];
    if (bitmap.biCompression < kFirstFourCc)
        snprintf(szCompression, sizeof(szCompression), " (%lu)", bitmap.biCompression);
    else
        snprintf(szCompression, sizeof(szCompression), "'%4.4s'", reinterpret_cast<const char*>(&bitmap.biCompression));
    Trace(kTraceInfo,
          "Dump_AM_MEDIA_TYPE(), pbmi, %ldx%ldx%d bit %s, biSizeImage = %lu, biPlanes = %u, biXPelsPerMeter = %ld, "
          "biYPelsPerMeter = %ld, biClrUsed = %lu",
          bitmap.biWidth, bitmap.biHeight, bitmap.biBitCount, szCompression, bitmap.biSizeImage, bitmap.biPlanes,
          bitmap.biXPelsPerMeter, bitmap.biYPelsPerMeter, bitmap.biClrUsed);
}

void DumpPin(IPin* pPin)
{
    PIN_INFO info{};
    if (const HRESULT hr = pPin->QueryPinInfo(&info); FAILED(hr)) {
        Trace(kTraceInfo, "Dump_Graph() pPin [%p] QueryPinInfo failed.  hr=0x%lx", pPin, hr);
        return;
    }
    const auto pOwner = ComPtr<IBaseFilter>::Adopt(info.pFilter);
    const std::string strName = ToUtf8(info.achName);
    const char* szDirection = info.dir == PINDIR_INPUT ? "In" : "Out";
    if (ComPtr<IPin> pPeer; SUCCEEDED(pPin->ConnectedTo(pPeer.Put()))) {
        Trace(kTraceInfo, "Dump_Graph() Pin [%p]  '%s' [%sput]  Connected to pin [%p]", pPin, strName.c_str(),
              szDirection, pPeer.Get());
    } else {
        Trace(kTraceInfo, "Dump_Graph() Pin [%p]  '%s' [%sput]", pPin, strName.c_str(), szDirection);
    }
}

void DumpFilter(IBaseFilter* pFilter)
{
    FILTER_INFO info{};
    if (const HRESULT hr = pFilter->QueryFilterInfo(&info); FAILED(hr)) {
        Trace(kTraceInfo, "Dump_Graph() Filter [%p] QueryFilterInfo failed.  hr=0x%lx", pFilter, hr);
        return;
    }
    const auto pGraph = ComPtr<IFilterGraph>::Adopt(info.pGraph);
    Trace(kTraceInfo, "Dump_Graph() Filter [%p]  '%s'", pFilter, ToUtf8(info.achName).c_str());

    ComPtr<IEnumPins> pPins;
    if (const HRESULT hr = pFilter->EnumPins(pPins.Put()); FAILED(hr)) {
        Trace(kTraceInfo, "Dump_Graph() Filter [%p] EnumPins failed.  hr=0x%lx", pFilter, hr);
        return;
    }
    for (ComPtr<IPin> pPin; pPins->Next(1, pPin.Put(), nullptr) == S_OK;)
        DumpPin(pPin.Get());
}

} // namespace

std::string GuidText(const GUID& guid)
{
    wchar_t szText[sizeof("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}")] = L"";
    StringFromGUID2(guid, szText, std::size(szText));
    return ToUtf8(szText);
}

void Dump_AM_MEDIA_TYPE(const AM_MEDIA_TYPE* pType)
{
    if (!pType) {
        Trace(kTraceInfo, "Dump_AM_MEDIA_TYPE(), pmt is empty!");
        return;
    }
    Trace(kTraceInfo,
          "Dump_AM_MEDIA_TYPE(), majortype = %s, subtype = %s, formattype = %s, lSampleSize = %lu, "
          "bFixedSizeSamples = %d, bTemporalCompression = %d",
          GuidText(pType->majortype).c_str(), GuidText(pType->subtype).c_str(), GuidText(pType->formattype).c_str(),
          pType->lSampleSize, pType->bFixedSizeSamples, pType->bTemporalCompression);

    const auto header = VideoHeaderOf(*pType);
    if (!header)
        return;
    if (pType->formattype == FORMAT_VideoInfo) {
        const auto& info = *reinterpret_cast<const VIDEOINFOHEADER*>(pType->pbFormat);
        Trace(kTraceInfo, "Dump_AM_MEDIA_TYPE(), VIDEOINFOHEADER * pvi, %s", SharedHeaderFields(info).c_str());
    } else {
        const auto& info = *reinterpret_cast<const VIDEOINFOHEADER2*>(pType->pbFormat);
        Trace(kTraceInfo,
              "Dump_AM_MEDIA_TYPE(), VIDEOINFOHEADER2 * pvi, %s, dwInterlaceFlags = %lu, dwCopyProtectFlags = %lu, "
              "dwPictAspectRatioX = %lu, dwPictAspectRatioY = %lu",
              SharedHeaderFields(info).c_str(), info.dwInterlaceFlags, info.dwCopyProtectFlags, info.dwPictAspectRatioX,
              info.dwPictAspectRatioY);
    }
    DumpBitmapHeader(header->bitmap);
}

void Dump_VIDEO_STREAM_CONFIG_CAPS(const VIDEO_STREAM_CONFIG_CAPS* pCaps)
{
    if (!pCaps) {
        Trace(kTraceInfo, "Dump_VIDEO_STREAM_CONFIG_CAPS(), pscc is empty!");
        return;
    }
    const VIDEO_STREAM_CONFIG_CAPS& c = *pCaps;
    Trace(kTraceInfo,
          "Dump_VIDEO_STREAM_CONFIG_CAPS(), guid = %s, VideoStandard = %lu, InputSize = (%ld,%ld), "
          "MinCroppingSize = (%ld,%ld), MaxCroppingSize = (%ld,%ld), CropGranularityX = %d, CropGranularityY = %d, "
          "CropAlignX = %d, CropAlignY = %d, MinOutputSize = (%ld,%ld), MaxOutputSize = (%ld,%ld), "
          "OutputGranularityX = %d, OutputGranularityY = %d, StretchTapsX = %d, StretchTapsY = %d, ShrinkTapsX = %d, "
          "ShrinkTapsY = %d, MinFrameInterval = %lld, MaxFrameInterval = %lld, MinBitsPerSecond = %ld, "
          "MaxBitsPerSecond = %ld",
          GuidText(c.guid).c_str(), c.VideoStandard, c.InputSize.cx, c.InputSize.cy, c.MinCroppingSize.cx,
          c.MinCroppingSize.cy, c.MaxCroppingSize.cx, c.MaxCroppingSize.cy, c.CropGranularityX, c.CropGranularityY,
          c.CropAlignX, c.CropAlignY, c.MinOutputSize.cx, c.MinOutputSize.cy, c.MaxOutputSize.cx, c.MaxOutputSize.cy,
          c.OutputGranularityX, c.OutputGranularityY, c.StretchTapsX, c.StretchTapsY, c.ShrinkTapsX, c.ShrinkTapsY,
          c.MinFrameInterval, c.MaxFrameInterval, c.MinBitsPerSecond, c.MaxBitsPerSecond);
}

void Dump_Graph(IFilterGraph* pGraph)
{
    Trace(kTraceInfo, "Dump_Graph() begin");
    ComPtr<IEnumFilters> pFilters;
    if (const HRESULT hr = pGraph->EnumFilters(pFilters.Put()); FAILED(hr)) {
        Trace(kTraceInfo, "Dump_Graph() EnumFilters failed.  hr=0x%lx", hr);
    } else {
        for (ComPtr<IBaseFilter> pFilter; pFilters->Next(1, pFilter.Put(), nullptr) == S_OK;)
            DumpFilter(pFilter.Get());
    }
    Trace(kTraceInfo, "Dump_Graph() end");
}

} // namespace vantu
