/*
 * Reads a camera's names and capabilities when they are first needed, keeps them, and answers the
 * host's queries from them. FinishInit has to run before the object is used, because it supplies
 * the converter and the predicate that narrows the capabilities. GetCapabilities and
 * ResolveRequest both go through FillCapa, which lets the derived class read the list, filters it
 * and keeps it. The name getters take m_cs themselves and are also called while it is held, so
 * that lock must be re-entrant. The property page calls cache nothing and bind a filter each time.
 */
#include "windows/dscapture/device_base.h"

#include <olectl.h>

#include <algorithm>
#include <climits>

#include "capture/device/device_path.h"
#include "core/os/windows/text.h"
#include "windows/dscapture/base/co_task_memory.h"

namespace vantu {
namespace {

// CanShowProperties answers with a plain truth value in place of a result code.
constexpr KvResult kHasPages = KvResult{1};
constexpr KvResult kHasNoPages = KvResult{0};

bool HasPropertyPages(IBaseFilter* pFilter)
{
    return static_cast<bool>(ComQuery<ISpecifyPropertyPages>(pFilter));
}

KvResult ShowFilterPropertyPages(const CallSite& site, IBaseFilter* pFilter, const char* szCaption, HWND hParent)
{
    const auto pSpecifier = ComQuery<ISpecifyPropertyPages>(pFilter);
    if (!site.Check(static_cast<bool>(pSpecifier), "the camera has no property pages!"))
        return kFailed;
    FILTER_INFO info{};
    if (!site.CheckResult(pFilter->QueryFilterInfo(&info), "QueryFilterInfo failed.  hr=0x%x"))
        return kFailed;
    // QueryFilterInfo adds a reference to the graph it reports, so the pointer is adopted here and
    // released on return. It is null for a filter that is in no graph.
    const auto pGraph = ComPtr<IFilterGraph>::Adopt(info.pGraph);
    CAUUID pages{};
    if (!site.CheckResult(pSpecifier->GetPages(&pages), "GetPages failed.  hr=0x%x"))
        return kFailed;
    // GetPages allocates the array with the COM task allocator and leaves the caller to free it.
    const CCoTaskMemory<GUID> pPageIds(pages.pElems);

    const std::wstring strCaption = szCaption ? ToUtf16(szCaption) : info.achName;
    IUnknown* pObject = pFilter;
    // The call is modal and returns once the dialog is closed, so the filter and the page list
    // have to stay alive until then. One object is passed, hence the count of 1.
    OleCreatePropertyFrame(hParent, 0, 0, strCaption.c_str(), 1, &pObject, pages.cElems, pages.pElems,
                           LOCALE_USER_DEFAULT, 0, nullptr);
    return kOk;
}

std::string Describe(const VideoCapCapability& capability)
{
    char szText[256];
    snprintf(szText, sizeof(szText),
             "vt = %u,ulWidth = %u,ulHeight = %u,fMaxFramesPerSecond = %f,fMinFramesPerSecond = %f.", capability.vt,
             capability.ulWidth, capability.ulHeight, capability.fMaxFramesPerSecond, capability.fMinFramesPerSecond);
    return szText;
}

} // namespace

KvResult CopyNameOut(const TraceSite& site, const wchar_t* szText, char* szName, uint32_t* pulLen)
{
    if (!site.Given(pulLen, "pulLen"))
        return kInvalidArgument;
    // The converter takes an int, so a larger capacity is clamped: 0xFFFFFFFF becomes INT_MAX,
    // where a bare cast would give -1. *pulLen goes in as the capacity of szName and comes back as
    // the converter's result.
    const auto nCapacity = static_cast<int>(std::min<uint32_t>(*pulLen, INT_MAX));
    *pulLen = static_cast<uint32_t>(Utf16ToUtf8(szName, nCapacity, szText));
    return kOk;
}

// A derived class calls this once its FillFriendlyName and FillUnique can work, because Identity
// reaches both through the getters. It cannot move into the base constructor, where those virtuals
// are still pure. A null m_keepsCapability means that no capability is filtered out.
void CVideoCapDeviceBase::FinishInit(DeviceConverter convert)
{
    m_convert = convert;
    m_keepsCapability = CVideoCapSpecialFmtDeviceProcess::Detect(Identity());
}

const wchar_t* CVideoCapDeviceBase::GetFriendlyName_i()
{
    // Once stored, the text is not replaced, so the returned pointer outlives the lock and stays
    // good as long as the object. A failed read leaves the optional empty and the next call tries
    // again, while an empty string counts as read.
    const CAutoLock lock(m_cs);
    if (!m_strFriendlyName)
        m_strFriendlyName = FillFriendlyName();
    return m_strFriendlyName ? m_strFriendlyName->c_str() : nullptr;
}

const wchar_t* CVideoCapDeviceBase::GetUnique_i()
{
    const CAutoLock lock(m_cs);
    if (!m_strUnique)
        m_strUnique = FillUnique();
    return m_strUnique ? m_strUnique->c_str() : nullptr;
}

DeviceIdentity CVideoCapDeviceBase::Identity()
{
    const wchar_t* szName = GetFriendlyName_i();
    const wchar_t* szUnique = GetUnique_i();
    if (IsDirectShow()) {
        // A missing name is only traced.
        (void)Site("GetFriendlyName_i").Check(szName, m_traits.szNameFailure);
        (void)Site("GetUnique_i").Check(szUnique, m_traits.szUniqueFailure);
    }
    // A failed read looks like an empty text here. Callers that must tell the two apart use the
    // getters and test for null.
    return {szName ? szName : L"", szUnique ? szUnique : L""};
}

KvResult CVideoCapDeviceBase::GetReadableName(char* szName, uint32_t* pulLen)
{
    const wchar_t* szText = GetFriendlyName_i();
    const CallSite site = Site("GetReadableName");
    return site.Check(szText, m_traits.szNameFailure) ? CopyNameOut(site, szText, szName, pulLen) : kFailed;
}

KvResult CVideoCapDeviceBase::GetUniqueString(char* szName, uint32_t* pulLen)
{
    const wchar_t* szText = GetUnique_i();
    const CallSite site = Site("GetUniqueString");
    return site.Check(szText, m_traits.szUniqueFailure) ? CopyNameOut(site, szText, szName, pulLen) : kFailed;
}

// The notifier's paths carry the video class, and a device's own path one of the other two.
KvResult CVideoCapDeviceBase::IsItMe(const wchar_t* szDevicePath)
{
    const CallSite site = Site("IsItMe");
    if (!site.Given(szDevicePath, "szDevicePath"))
        return kInvalidArgument;
    const wchar_t* szOwn = GetUnique_i();
    if (!site.Check(szOwn, m_traits.szUniqueFailure))
        return kFailed;
    site.Info("szDevice:%s.  szName:%s", ToUtf8(szOwn).c_str(), ToUtf8(szDevicePath).c_str());

    // The own path is compared twice: as it stands, and with its class marker swapped for the one
    // the notifier uses. The camera marker is tried only outside DirectShow and only if the
    // capture marker was not found. If neither is present the optional stays empty, which never
    // equals a string, so only the direct comparison can match.
    auto strAsNotified = ReplaceClassMarker(szOwn, kCaptureClassMarker, kVideoClassMarker);
    if (!strAsNotified && !IsDirectShow())
        strAsNotified = ReplaceClassMarker(szOwn, kVideoCameraClassMarker, kVideoClassMarker);
    return EqualIgnoringCase(szOwn, szDevicePath) || strAsNotified == LowerCase(szDevicePath) ? kOk : kNothingDone;
}

KvResult CVideoCapDeviceBase::CanShowProperties()
{
    const ComPtr<IBaseFilter> pFilter = GenerateBaseFilter();
    if (!Site("CanShowProperties").Check(pFilter.Get(), "GenerateBaseFilter failed!"))
        return kFailed;
    return HasPropertyPages(pFilter.Get()) ? kHasPages : kHasNoPages;
}

KvResult CVideoCapDeviceBase::ShowProperties(const char* szCaption, uint32_t, WindowHandle hParent)
{
    const ComPtr<IBaseFilter> pFilter = GenerateBaseFilter();
    const CallSite site = Site("ShowProperties");
    if (!site.Check(pFilter.Get(), "GenerateBaseFilter failed!"))
        return kFailed;
    return ShowFilterPropertyPages(site, pFilter.Get(), szCaption, hParent);
}

KvResult CVideoCapDeviceBase::GetCameraLevel(uint32_t* pulLevel)
{
    return StoreResult(Site("GetCameraLevel"), CVideoCapDevicePolicy::CameraLevel(Identity()), pulLevel);
}

KvResult CVideoCapDeviceBase::GetUsbVidPid(uint32_t* pulVid, uint32_t* pulPid)
{
    // The ids are parsed from the unique text. Without them the call fails before either output is
    // written.
    const std::optional<UsbId> id = ParseUsbVidPid(Identity().unique);
    if (!id)
        return kFailed;
    StoreIfWanted(id->usVendor, pulVid);
    StoreIfWanted(id->usProduct, pulPid);
    return kOk;
}

KvResult CVideoCapDeviceBase::ConvertToDevice(const uint32_t* pulFramework, IVideoCapDevice** ppDevice)
{
    if (!ppDevice)
        return kInvalidArgument;
    // m_convert is null until FinishInit has run. pulFramework is handed on as it came, null
    // included.
    const bool bFound = m_convert(this, pulFramework, ppDevice);
    return ToResult(Site("ConvertToDevice").Check(bFound, "CHybridVideoCapDeviceMaker::ConvertDevice failed!"));
}

ComPtr<IBaseFilter> CVideoCapDeviceBase::GenerateBaseFilter()
{
    const CallSite site = Site("GenerateBaseFilter");
    const ComPtr<IMoniker> pMoniker = GetMoniker();
    IBaseFilter* pFilter = nullptr;
    // The lambda runs only inside CheckGuarded, after the check below has ruled out a null
    // moniker. BindToObject returns a reference that the caller owns, which is why pFilter is
    // adopted at the end.
    const auto bind = [&] { return pMoniker->BindToObject(nullptr, nullptr, IID_PPV_ARGS(&pFilter)); };
    if (!site.Check(pMoniker.Get(), m_traits.szMonikerFailure) ||
        !site.CheckGuarded("SafeBindToObject", "SafeBindToObject failed.  hr=0x%x", bind))
        return nullptr;
    return ComPtr<IBaseFilter>::Adopt(pFilter);
}

KvResult CVideoCapDeviceBase::GetCapabilities(uint32_t ulIndex, VideoCapCapability* pCapability)
{
    const CallSite site = Site("GetCapabilities");
    if (!site.Given(pCapability, "pCapability"))
        return kInvalidArgument;
    const CAutoLock lock(m_cs);
    // The index counts the filtered list. With three entries left, 0 to 2 succeed and 3 fails, so
    // a host can count up until the first failure.
    if (!site.Check(FillCapa(), "FillCapa failed!") || ulIndex >= m_vectorCapa.size())
        return kFailed;
    return StoreResult(site, m_vectorCapa[ulIndex], pCapability);
}

bool CVideoCapDeviceBase::FillCapa()
{
    // An empty list doubles as "not read yet". A camera that yielded nothing, or whose entries
    // were all filtered out, is therefore asked again on the next call.
    if (!m_vectorCapa.empty())
        return true;
    if (!ReadCapabilities())
        return false;
    FilterCapa();

    const char* szOperation = IsDirectShow() ? "FillCapa" : "FillCapa()";
    TraceObj(kTraceInfo, this, "%s::%s m_vectorCapa fill done,fn:%s,un:%s.", m_traits.szClass, szOperation,
             ToUtf8(GetFriendlyName_i()).c_str(), ToUtf8(GetUnique_i()).c_str());
    for (int nIndex = 0; const VideoCapCapability& capability : m_vectorCapa) {
        TraceObj(kTraceInfo, this, "%s::%s m_vectorCapa idx = %d,%s", m_traits.szClass, szOperation, nIndex++,
                 Describe(capability).c_str());
    }
    return true;
}

void CVideoCapDeviceBase::FilterCapa()
{
    if (!m_keepsCapability)
        return;
    const CallSite site = Site("FilterCapa");
    site.Info("kick out begin");
    // Only m_vectorCapa shrinks; whatever a derived class collected beside it while reading is
    // left as it was.
    std::erase_if(m_vectorCapa, [&](const VideoCapCapability& capability) {
        const bool bKicked = !m_keepsCapability(capability);
        if (bKicked)
            site.Info("kick out. %s", Describe(capability).c_str());
        return bKicked;
    });
    site.Info("kick out end");
}

CVideoCapDeviceBase::FormatRequest CVideoCapDeviceBase::ResolveRequest(const VideoFormat* pFormat,
                                                                       float fFramesPerSecond)
{
    // With no wish from the caller and no filter, the default answer lets the camera keep its
    // format, and the camera is not even asked for its capabilities.
    if (!pFormat && !m_keepsCapability)
        return {};
    const CallSite site = Site("QueryBastMatchedMediaType");
    if (!site.Check(FillCapa(), "FillCapa failed!"))
        return {.bPossible = false};
    // A format that is not listed still comes back filled in, so bPossible has to be tested before
    // format is used.
    if (pFormat)
        return {site.Check(IsListed(*pFormat), "invalid format!"), *pFormat, fFramesPerSecond};
    if (m_vectorCapa.empty())
        return {};
    // A camera with a filter might start in a format that the filter rejects, so the first
    // remaining entry is requested explicitly. If that is 1280x720 at 30 frames, the request is
    // that size at 30, and the caller's rate is ignored.
    const VideoCapCapability& first = m_vectorCapa.front();
    return {true, VideoFormat{first.vt, first.ulWidth, first.ulHeight}, first.fMaxFramesPerSecond};
}

// DirectShow lists unknown subtypes as vtNone, so there that value is a type like any other.
bool CVideoCapDeviceBase::IsListed(const VideoFormat& format) const
{
    // Elsewhere vtNone leaves the type open, but width and height must still match an entry
    // exactly. The frame rate plays no part in this test.
    const bool bAnyType = format.videotype == vtNone && !IsDirectShow();
    return std::ranges::any_of(m_vectorCapa, [&](const VideoCapCapability& listed) {
        return (bAnyType || listed.vt == format.videotype) && listed.ulWidth == format.ulWidth &&
               listed.ulHeight == format.ulHeight;
    });
}

} // namespace vantu
