/*
 * Reads a DirectShow camera's name, path and formats through its moniker and picks the media type
 * that a capturer should set. Init stores the moniker first, since everything else starts from it.
 * The base class calls ReadCapabilities under its lock; this binds a filter, classifies the
 * device, and collects candidates by one of two methods. The candidates feed the base's capability
 * list and are kept, so that QueryBastMatchedMediaType can later search the full media types. The
 * device type found on the way decides both how formats are read and whether a requested one is
 * set at all.
 */
#include "windows/dscapture/ds_video_cap_device.h"

#include "capture/device/device_path.h"
#include "core/os/windows/text.h"
#include "windows/dscapture/base/base_pin.h"
#include "windows/dscapture/base/co_task_memory.h"
#include "windows/dscapture/base/kernel_streaming.h"
#include "windows/dscapture/capture_graph.h"
#include "windows/dscapture/dumps.h"

namespace vantu {
namespace {

// A software device that negotiates its format as hardware does.
constexpr std::wstring_view kSpecialSoftwareDevice =
    LR"(@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\{31AECBB3-3467-4DEC-B784-E811F9A9767D})";

std::optional<std::wstring> ReadProperty(const CallSite& site, IMoniker* pMoniker, const wchar_t* szProperty)
{
    ComPtr<IPropertyBag> pProp;
    VARIANT value;
    VariantInit(&value);
    if (!site.CheckResult(pMoniker->BindToStorage(nullptr, nullptr, IID_PPV_ARGS(pProp.Put())),
                          "BindToStorage failed.  hr=0x%x") ||
        !site.CheckResult(pProp->Read(szProperty, &value, nullptr), "pProp->Read failed.  hr=0x%x"))
        return std::nullopt;
    // A value that is not a string gives an empty text, not a failure; nullopt is kept for a
    // property that could not be read. The text is copied before VariantClear frees the BSTR.
    std::wstring strValue = value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"";
    VariantClear(&value);
    return strValue;
}

bool IsAcceptableVideoType(const AM_MEDIA_TYPE& type)
{
    return VideoHeaderOf(type).has_value();
}

} // namespace

CDSVideoCapDevice::CDSVideoCapDevice()
    : CVideoCapDeviceBase({"CDSVideoCapDevice", kFrameworkDirectShow, "FillFriendlyName failed!", "FillUnique failed!",
                           "GetMoniker failed!"})
{}

CDSVideoCapDevice::~CDSVideoCapDevice()
{
    m_moniker.Reset("Vantu::CDSVideoCapDevice::Uninit");
}

bool CDSVideoCapDevice::Init(IMoniker* pMoniker, DeviceConverter convert)
{
    const CallSite site = Site("Init");
    // The moniker must be in place before FinishInit, which reads the name and the path through
    // GetMoniker.
    if (!site.Check(pMoniker, "NULL == pMoniker!") || !m_moniker.Set(site, pMoniker))
        return false;
    FinishInit(convert);
    return true;
}

std::optional<std::wstring> CDSVideoCapDevice::FillFriendlyName()
{
    const CallSite site = Site("FillFriendlyName");
    const ComPtr<IMoniker> pMoniker = GetMoniker();
    if (!site.Check(pMoniker.Get(), "GetMoniker failed!"))
        return std::nullopt;
    auto strName = ReadProperty(site, pMoniker.Get(), L"FriendlyName");
    if (strName)
        site.Info("done,fn:%s.", ToUtf8(strName->c_str()).c_str());
    return strName;
}

// Software devices have no path; their display name stands in for it.
std::optional<std::wstring> CDSVideoCapDevice::FillUnique()
{
    const CallSite site = Site("FillUnique");
    const ComPtr<IMoniker> pMoniker = GetMoniker();
    if (!site.Check(pMoniker.Get(), "GetMoniker failed!"))
        return std::nullopt;

    // A property that cannot be read and one that is empty both lead on to the display name, so
    // neither ends the search.
    auto strPath = ReadProperty(site, pMoniker.Get(), L"DevicePath");
    if (strPath && site.Check(!strPath->empty(), "DevicePath is empty!")) {
        site.Info("DevicePath done,un:%s.", ToUtf8(strPath->c_str()).c_str());
        return strPath;
    }

    CCoTaskMemory<wchar_t> szDisplayName;
    if (!site.CheckResult(pMoniker->GetDisplayName(nullptr, nullptr, szDisplayName.Put()),
                          "GetDisplayName failed.  hr=0x%x"))
        return std::nullopt;
    site.Info("DisplayName done,un:%s.", ToUtf8(szDisplayName.Get()).c_str());
    // The text is copied into the result before szDisplayName frees its memory. A null name
    // becomes an empty text, which the base class stores as read.
    return szDisplayName.Get() ? szDisplayName.Get() : L"";
}

CDSVideoCapDevice::DeviceType CDSVideoCapDevice::GetDeviceType_i(IBaseFilter* pFilter)
{
    const CallSite site = Site("GetDeviceType_i");
    // The order of the tests matters. The transport interface decides first, whatever the path
    // says. The one special software device is matched by its full name ahead of the general
    // software test, so that it is handled like hardware: read by FindCapsMethod2 and given a
    // format.
    if (ComQuery<IAMExtTransport>(pFilter)) {
        site.Info("DV device.");
        return DeviceType::kDigitalVideo;
    }
    const std::wstring_view unique = Identity().unique;
    if (EqualIgnoringCase(unique, kSpecialSoftwareDevice)) {
        site.Info("special SW device.");
        return DeviceType::kSpecialSoftware;
    }
    if (IsSoftwareDevice(unique)) {
        site.Info("SW device un:(%s).", ToUtf8(GetUnique_i()).c_str());
        return DeviceType::kSoftware;
    }
    return DeviceType::kHardware;
}

// Some filters show their pins only once they are in a graph, so they get one for the occasion.
bool CDSVideoCapDevice::ReadCapabilities()
{
    const CallSite site = Site("FillCapa");
    const ComPtr<IBaseFilter> pFilter = GenerateBaseFilter();
    if (!site.Check(pFilter.Get(), "GenerateBaseFilter failed!"))
        return false;
    // The type has to be known before the choice of method below, and QueryBastMatchedMediaType
    // relies on it afterwards.
    m_type = GetDeviceType_i(pFilter.Get());
    site.Info("get capa from device.");

    CaptureGraph graph;
    ComPtr<IPin> pPin;
    const wchar_t* szName = GetFriendlyName_i();
    // Both lambdas refer to the graph, which has no objects to use until Create has succeeded. The
    // condition below therefore runs them in a fixed order: create the graph, add the filter, then
    // look for the pin.
    const auto addFilter = [&] { return graph.pGraph->AddFilter(pFilter.Get(), szName); };
    const auto findPin = [&] {
        // TRUE asks for an unconnected pin and 0 for the first one that matches.
        return graph.pBuilder->FindPin(pFilter.Get(), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, TRUE, 0,
                                       pPin.Put());
    };
    if (!graph.Create(site) || !site.CheckGuarded("SafeAddFilter", "SafeAddFilter failed.  hr=0x%x", addFilter) ||
        !site.CheckGuarded("SafeFindPin", "SafeFindPin failed.  hr=0x%x", findPin))
        return false;

    // The base class reads again as long as its list is empty, so candidates of an earlier attempt
    // must go or they would be listed twice.
    m_candidates.clear();
    const bool bFound = m_type == DeviceType::kDigitalVideo || m_type == DeviceType::kSoftware
                            ? site.Check(FindCapsMethod1(pPin.Get()), "FindCapsMethod1 failed!")
                            : site.Check(FindCapsMethod2(pPin.Get()), "FindCapsMethod2 failed!");
    for (const CapsCandidate& candidate : m_candidates) {
        AppendCapa(candidate, m_vectorCapa);
        site.Info("dumpCapa begin");
        Dump_AM_MEDIA_TYPE(&candidate.type);
        Dump_VIDEO_STREAM_CONFIG_CAPS(candidate.caps ? &*candidate.caps : nullptr);
        site.Info("dumpCapa end");
    }
    // This tells whether the method worked, not whether it found a format: a pin with no
    // acceptable type gives true and an empty list.
    return bFound;
}

// By the pin's media types alone.
bool CDSVideoCapDevice::FindCapsMethod1(IPin* pPin)
{
    std::vector<CMediaType> types;
    if (!Site("FindCapsMethod1").CheckResult(ListMediaTypes(pPin, types), "EnumMediaTypes failed.  hr=0x%x"))
        return false;
    for (const CMediaType& type : types) {
        // These candidates carry no ranges, which is why readers of caps have to test it first.
        if (IsAcceptableVideoType(type))
            m_candidates.push_back({type, std::nullopt});
    }
    return true;
}

// By the pin's stream configuration, which also gives ranges of sizes and rates.
bool CDSVideoCapDevice::FindCapsMethod2(IPin* pPin)
{
    const CallSite site = Site("FindCapsMethod2");
    ComPtr<IAMStreamConfig> pConfig;
    int nCount = 0;
    int nSize = 0;
    if (!site.CheckResult(pPin->QueryInterface(IID_PPV_ARGS(pConfig.Put())), "QI IAMStreamConfig failed.  hr=0x%x") ||
        !site.CheckResult(pConfig->GetNumberOfCapabilities(&nCount, &nSize),
                          "GetNumberOfCapabilities failed.  hr=0x%x"))
        return false;
    // GetStreamCaps writes nSize bytes into the buffer it is given, and caps below has exactly the
    // size tested here. With any other size the write could run past it, so the plain media types
    // are used instead, as they are when the count is 0.
    if (nCount == 0 || nSize != sizeof(VIDEO_STREAM_CONFIG_CAPS)) {
        site.Warning("an unexpected result returned from GetNumberOfCapabilities(),iCount = %d,iSize = %d!", nCount,
                     nSize);
        return site.Check(FindCapsMethod1(pPin), "FindCapsMethod1 failed!");
    }

    for (int nIndex = 0; nIndex < nCount; ++nIndex) {
        AM_MEDIA_TYPE* pType = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps{};
        // The test is for S_OK and not just for success, because S_FALSE means that there is no
        // entry at this index. An entry that fails is skipped and the rest are still read.
        if (pConfig->GetStreamCaps(nIndex, &pType, reinterpret_cast<BYTE*>(&caps)) != S_OK)
            continue;
        // GetStreamCaps allocates the media type for the caller. Adopting it before the test frees
        // it for rejected types too.
        if (const CMediaType type = CMediaType::Adopt(pType); IsAcceptableVideoType(type))
            m_candidates.push_back({type, caps});
    }
    return true;
}

bool CDSVideoCapDevice::QueryBastMatchedMediaType(const VideoFormat* pFormat, float fFramesPerSecond,
                                                  std::optional<CMediaType>& type)
{
    const CAutoLock lock(m_cs);
    // Cleared first, so that no early return leaves the caller with a type from a previous call.
    type.reset();
    const FormatRequest request = ResolveRequest(pFormat, fFramesPerSecond);
    // Two outcomes end here: an impossible request returns false, and a request without a format
    // returns true with no type.
    if (!request.bPossible || !request.format)
        return request.bPossible;

    const CallSite site = Site("QueryBastMatchedMediaType");
    // m_type is valid by now, because ResolveRequest has filled the capabilities on each path that
    // yields a format. The requested format was checked against the list, but for these two kinds
    // success comes without a type. A default chosen by ResolveRequest, where pFormat is null,
    // goes on to the search.
    if (pFormat && (m_type == DeviceType::kDigitalVideo || m_type == DeviceType::kSoftware)) {
        site.Info(m_type == DeviceType::kDigitalVideo ? "device type is DV." : "device type is SW.");
        return true;
    }
    type = GetBastMatchedMediaType(*request.format, request.fFramesPerSecond);
    return site.Check(type.has_value(), "GetBastMatchedMediaType failed!");
}

std::optional<CMediaType> CDSVideoCapDevice::GetBastMatchedMediaType(const VideoFormat& format,
                                                                     float fFramesPerSecond) const
{
    // The search covers all candidates, including those whose capabilities the base class filtered
    // out; ResolveRequest has already limited the format to the filtered list.
    auto type = ChooseMediaType(m_candidates, format, fFramesPerSecond);
    // The empty answer says it.
    (void)Site("GetBastMatchedMediaType").Check(type.has_value(), "listCapsCandidate.empty()");
    return type;
}

} // namespace vantu
