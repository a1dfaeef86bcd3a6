#include "windows/mfcapture/mf_video_cap_device.h"

#include <algorithm>
#include <cmath>

#include "core/arithmetic.h"
#include "core/os/windows/text.h"
#include "windows/dscapture/base/co_task_memory.h"
#include "windows/mfcapture/mf_dumps.h"
#include "windows/mfcapture/mf_media_type.h"

namespace vantu {
namespace {

constexpr char kClass[] = "CMFVideoCapDevice";
constexpr uint32_t kRateDenominator = 1000;

bool IsMatchedFormat(const VideoCapCapability& capability, const VideoFormat& format)
{
    return (format.videotype == vtNone || capability.vt == format.videotype) && capability.ulWidth == format.ulWidth &&
           capability.ulHeight == format.ulHeight;
}

// The wanted rate clamped into the type's range, so that a rate of 0 or less gives the slowest.
float ClosestRate(const VideoCapCapability& capability, float fWanted)
{
    return capability.fMaxFramesPerSecond < fWanted ? capability.fMaxFramesPerSecond
                                                    : std::max(capability.fMinFramesPerSecond, fWanted);
}

} // namespace

CMFVideoCapDevice::CMFVideoCapDevice()
    : CVideoCapDeviceBase({kClass, kFrameworkMediaFoundation, "GetFriendlyName_i failed!", "GetUnique_i failed!",
                           "GetDSMoniker failed!"})
{}

CMFVideoCapDevice::~CMFVideoCapDevice()
{
    constexpr char kOperation[] = "Vantu::CMFVideoCapDevice::Uninit";
    for (KnownType& known : m_types)
        ReleaseCom(known.pType, kOperation);
    m_pDSMoniker.Reset(kOperation);
    m_activate.Reset(kOperation);
}

bool CMFVideoCapDevice::Init(IMFActivate* pActivate, DeviceConverter convert)
{
    const CallSite site = Site("Init");
    if (!m_pMFAPIWrapper.Rob(site) || !site.Check(pActivate, "NULL == pActivate!") || !m_activate.Set(site, pActivate))
        return false;
    FinishInit(convert);
    return true;
}

bool CMFVideoCapDevice::SetDSMoniker(IMoniker* pMoniker)
{
    return pMoniker && m_pDSMoniker.Set(Site("SetDSMoniker"), pMoniker);
}

ComPtr<IMoniker> CMFVideoCapDevice::GetMoniker()
{
    const CallSite site = Site("GetDSMoniker");
    (void)site.Check(static_cast<bool>(m_pDSMoniker), "NULL == m_pDSMoniker"); // a missing moniker is only traced here
    return m_pDSMoniker.Get(site);
}

std::optional<std::wstring> CMFVideoCapDevice::FillFriendlyName()
{
    const CallSite site = Site("GetFriendlyName_i");
    auto strName = ReadText(site, MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME);
    if (strName)
        site.Info("done,fn:%s.", ToUtf8(strName->c_str()).c_str());
    return strName;
}

std::optional<std::wstring> CMFVideoCapDevice::FillUnique()
{
    const CallSite site = Site("GetUnique_i");
    auto strLink = ReadText(site, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK);
    if (strLink)
        site.Info("done,un:%s.", ToUtf8(strLink->c_str()).c_str());
    return strLink;
}

std::optional<std::wstring> CMFVideoCapDevice::ReadText(const CallSite& site, const GUID& attribute) const
{
    const ComPtr<IMFActivate> pMFActivate = GetMFActivate();
    CCoTaskMemory<wchar_t> szText;
    UINT32 ulLength = 0;
    if (!site.Check(pMFActivate.Get(), "GetMFActivate failed!") ||
        !site.CheckResult(pMFActivate->GetAllocatedString(attribute, szText.Put(), &ulLength),
                          "pMFActivate->GetAllocatedString failed.  hr=0x%x"))
        return std::nullopt;
    return std::wstring(szText.Get());
}

ComPtr<IMFMediaSource> CMFVideoCapDevice::ActivateSource(const CallSite& site)
{
    // Until it is detached the activation object would give the same source to a second caller.
    const CAutoLock lock(m_cs);
    const ComPtr<IMFActivate> pMFActivate = GetMFActivate();
    ComPtr<IMFMediaSource> pSource;
    if (!site.Check(pMFActivate.Get(), "GetMFActivate failed!") ||
        !site.CheckResult(pMFActivate->ActivateObject(IID_PPV_ARGS(pSource.Put())),
                          "pMFActivate->ActivateObject failed.  hr=0x%x"))
        return nullptr;
    if (site.CheckResult(pMFActivate->DetachObject(), "pMFActivate->DetachObject failed.  hr=0x%x"))
        return pSource;
    ShutDownSource(pSource.Get());
    return nullptr;
}

// The activation object no longer knows a source that was detached, and the camera stays open until the source itself
// is shut down.
void CMFVideoCapDevice::ShutDownSource(IMFMediaSource* pSource)
{
    const CAutoLock lock(m_cs);
    if (const ComPtr<IMFActivate> pMFActivate = GetMFActivate())
        pMFActivate->ShutdownObject();
    pSource->Shutdown();
}

ComPtr<IMFMediaTypeHandler> CMFVideoCapDevice::GetSelectMediaTypeHandler(IMFMediaSource* pMFMediaSource)
{
    const CallSite site(nullptr, kClass, "GetSelectMediaTypeHandler");
    ComPtr<IMFPresentationDescriptor> pMFPD;
    DWORD dwStreams = 0;
    if (!site.CheckResult(pMFMediaSource->CreatePresentationDescriptor(pMFPD.Put()),
                          "pMFMediaSource->CreatePresentationDescriptor failed.  hr=0x%x") ||
        !site.CheckResult(pMFPD->GetStreamDescriptorCount(&dwStreams),
                          "pMFPD->GetStreamDescriptorCount failed.  hr=0x%x"))
        return nullptr;

    ComPtr<IMFStreamDescriptor> pMFSD;
    BOOL bSelected = FALSE;
    for (DWORD dwStream = 0; dwStream < dwStreams && !bSelected; ++dwStream) {
        if (!site.CheckResult(pMFPD->GetStreamDescriptorByIndex(dwStream, &bSelected, pMFSD.Put()),
                              "pMFPD->GetStreamDescriptorByIndex failed.  hr=0x%x"))
            return nullptr;
    }
    ComPtr<IMFMediaTypeHandler> pHandler;
    if (site.Check(bSelected, "NULL == pMFSD.p"))
        // A failure is traced and leaves the handler null.
        (void)site.CheckResult(pMFSD->GetMediaTypeHandler(pHandler.Put()),
                               "pMFSD->GetMediaTypeHandle failed.  hr=0x%x");
    return pHandler;
}

bool CMFVideoCapDevice::ReadCapabilities()
{
    const CallSite site = Site("FillCapa");
    site.Info("get capa from device.");
    const ComPtr<IMFMediaSource> pSource = ActivateSource(site);
    if (!pSource)
        return false;
    m_types.clear();
    const bool bRead = ReadMediaTypes(pSource.Get());
    ShutDownSource(pSource.Get());
    return bRead;
}

bool CMFVideoCapDevice::ReadMediaTypes(IMFMediaSource* pSource)
{
    const CallSite site = Site("FillCapa");
    const ComPtr<IMFMediaTypeHandler> pHandler = GetSelectMediaTypeHandler(pSource);
    DWORD dwTypes = 0;
    if (!site.Check(pHandler.Get(), "GetSelectMediaTypeHandler failed!") ||
        !site.CheckResult(pHandler->GetMediaTypeCount(&dwTypes),
                          "pMFMediaTypeHandler->GetMediaTypeCount failed.  hr=0x%x"))
        return false;

    for (DWORD dwIndex = 0; dwIndex < dwTypes; ++dwIndex) {
        ComPtr<IMFMediaType> pType;
        if (!site.CheckResult(pHandler->GetMediaTypeByIndex(dwIndex, pType.Put()),
                              "pMFMediaTypeHandler->GetMediaTypeByIndex failed.  hr=0x%x"))
            return false;
        AddMediaType(pType);
    }
    return true;
}

// Types that differ only in their rates make one capability.
void CMFVideoCapDevice::AddMediaType(ComPtr<IMFMediaType> pType)
{
    const std::optional<VideoCapCapability> added = MFMediaType2VideoCapCapability(pType.Get());
    if (!added)
        return;
    if (added->vt == vtNone) {
        Site("FillCapa").Info("dump filtered unrecognized MediaType begin");
        Dump_MFMediaType(pType.Get());
        Site("FillCapa").Info("dump filtered unrecognized MediaType end");
        return;
    }
    m_types.push_back({std::move(pType), *added});

    const VideoFormat format{added->vt, added->ulWidth, added->ulHeight};
    const auto same =
        std::ranges::find_if(m_vectorCapa, [&](const auto& known) { return IsMatchedFormat(known, format); });
    if (same == m_vectorCapa.end()) {
        m_vectorCapa.push_back(*added);
        return;
    }
    same->fMinFramesPerSecond = std::min(same->fMinFramesPerSecond, added->fMinFramesPerSecond);
    same->fMaxFramesPerSecond = std::max(same->fMaxFramesPerSecond, added->fMaxFramesPerSecond);
}

bool CMFVideoCapDevice::QueryBastMatchedMediaType(const VideoFormat* pFormat, float fFramesPerSecond,
                                                  ComPtr<IMFMediaType>& pType)
{
    const CAutoLock lock(m_cs);
    pType.Reset();
    const FormatRequest request = ResolveRequest(pFormat, fFramesPerSecond);
    if (!request.bPossible || !request.format)
        return request.bPossible;
    pType = GetMatchedMediaType(*request.format, request.fFramesPerSecond);
    return Site("QueryBastMatchedMediaType").Check(pType.Get(), "GetMatchedMediaType failed!");
}

ComPtr<IMFMediaType> CMFVideoCapDevice::GetMatchedMediaType(const VideoFormat& format, float fWanted) const
{
    const CallSite site = Site("GetMatchedMediaType");
    const auto distance = [&](const KnownType& known) {
        return std::abs(ClosestRate(known.capability, fWanted) - fWanted);
    };
    const KnownType* pBest = nullptr;
    for (const KnownType& known : m_types) {
        if (!IsMatchedFormat(known.capability, format))
            continue;
        // A near enough rate ends the search: at once in the first candidate, else after one more has had its turn.
        const bool bLast = FloatNearlyEqual(distance(pBest ? *pBest : known), 0);
        if (!pBest || distance(known) < distance(*pBest))
            pBest = &known;
        if (bLast)
            break;
    }
    if (!site.Check(pBest, "listMediaTypesCandidate.empty()"))
        return nullptr;

    const double numerator =
        std::min<double>(double{ClosestRate(pBest->capability, fWanted)} * kRateDenominator, UINT32_MAX);
    ComPtr<IMFMediaType> pType;
    const bool bMade =
        site.CheckResult(m_pMFAPIWrapper->MFCreateMediaType(pType.Put()), "MFCreateMediaType failed.  hr=0x%x") &&
        site.CheckResult(pBest->pType->CopyAllItems(pType.Get()), "pTypeBest->CopyAllItems failed.  hr=0x%x") &&
        site.CheckResult(
            pType->SetUINT64(MF_MT_FRAME_RATE, JoinWords(kRateDenominator, static_cast<uint32_t>(numerator))),
            "MFSetAttributeRatio failed.  hr=0x%x");
    return bMade ? pType : nullptr;
}

} // namespace vantu
