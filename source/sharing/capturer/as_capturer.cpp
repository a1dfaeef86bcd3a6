#include "sharing/capturer/as_capturer.h"

#include "core/os/windows/text.h"

#include <windows.h>

#include <bit>
#include <cstring>

namespace vantu {
namespace {

constexpr uint32_t kSourceFlagsMask = 0x3F;
constexpr size_t kMaxDeviceNameLength = 0x3FFFFFFF;

// For the calls that only answer yes or no.
bool CheckCall(const TraceSite& site, const char* szCall, bool bSucceeded)
{
    if (!bSucceeded)
        site.Error("m_pruxcapturer->%s failed!", szCall);
    return bSucceeded;
}

KvResult StartResult(const TraceSite& site, ruxret result)
{
    struct NamedFailure
    {
        ruxret library;
        const char* szName;
        KvResult result;
    };
    constexpr NamedFailure kFailures[] = {{rux_error, "rux_error", kCaptureLibraryError},
                                          {rux_invalid_role, "rux_invalid_role", kCaptureInvalidRole},
                                          {rux_fail_to_call_host, "rux_fail_to_call_host", kCaptureHostCallFailed}};
    for (const NamedFailure& failure : kFailures) {
        if (result == failure.library) {
            site.Error("m_pruxcapturer->start failed! ruxret = %s.", failure.szName);
            return failure.result;
        }
    }
    return OkOrFailed(CheckRux(site, "m_pruxcapturer->start", result));
}

bool IsDefined(uint32_t ulMsg)
{
    return (ulMsg >= rux_msg_init_result && ulMsg <= rux_msg_flags_cleared) || ulMsg == rux_msg_source_gone ||
           ulMsg == rux_msg_error || ulMsg == rux_msg_paused;
}

void Dispatch(IASCapturerObserver_RealTime& observer, uint32_t ulMsg, uint32_t wParam, uintptr_t lParam)
{
    // The observer's answers are not looked at.
    switch (ulMsg) {
    case rux_msg_init_result: (void)observer.OnInitCapturer(wParam == rux_ok); break;
    case rux_msg_state: (void)observer.OnSharingMsg251(wParam); break;
    case rux_msg_flags_raised: (void)observer.OnSharingMsg253(wParam & kSourceFlagsMask); break;
    case rux_msg_flags_cleared: (void)observer.OnSharingMsg254(wParam & kSourceFlagsMask); break;
    case rux_msg_source_gone: (void)observer.OnSharingMsg256(); break;
    case rux_msg_error:
        (void)observer.OnSharingMsg259(wParam, lParam ? *reinterpret_cast<const uint32_t*>(lParam) : 0);
        break;
    case rux_msg_paused: (void)observer.OnSharingMsg261(wParam != 0); break;
    default: break;
    }
}

} // namespace

KvResult CASCapturer::CreateInstance(bool bFlag, IASCapturerObserver_RealTime* pObserver, IASCapturer** ppOut)
{
    return CreateComponent<CASCapturer>(ppOut, bFlag, pObserver);
}

bool CASCapturer::Init(bool bFlag, IASCapturerObserver_RealTime* pObserver)
{
    const TraceSite site = Site("Init");
    site.Info("begin");
    if (!m_pRuxShareWrapper.Rob(site) || !CreateLibraryCapturer(site, bFlag))
        return false;

    ruxret result = rux_ok;
    const RuxPtr<rux_captured_data> pData = RuxQuery<rux_captured_data>(*m_pruxcapturer, &result);
    if (!CheckRux(site, "m_pruxcapturer->queryinterface(rux_captured_data::id)", result) ||
        !CheckPresent(site, "pdata", pData.get()))
        return false;
    pData->set_sink(&m_dataSink);

    m_pRefresh = RuxQuery<rux_refresh>(*m_pruxcapturer);
    m_pObserver = pObserver;
    site.Info("end");
    return true;
}

bool CASCapturer::CreateLibraryCapturer(const TraceSite& site, bool bFlag)
{
    const rux_init_param param{.sink = this, .capture_layered = bFlag};
    const ruxret result = m_pRuxShareWrapper->rux_create_capturer(RuxOut(m_pruxcapturer));
    return CheckRux(site, "m_pRuxShareWrapper->rux_create_capturer", result) &&
           CheckPresent(site, "m_pruxcapturer", m_pruxcapturer.get()) &&
           CheckRux(site, "m_pruxcapturer->init", m_pruxcapturer->init(&param));
}

void CASCapturer::Uninit()
{
    const TraceSite site = Site("Uninit");
    site.Info("begin");
    m_pObserver = nullptr; // The host is not told what its own release brings about.
    UninitAnnotation();
    DestroyPlayerObject();
    UninitExternalSource();
    if (std::exchange(m_bStarted, false))
        m_pruxcapturer->stop();
    UninitMirrorServer();
    m_pRefresh.reset();

    if (m_pruxcapturer) {
        if (const RuxPtr<rux_captured_data> pData = RuxQuery<rux_captured_data>(*m_pruxcapturer))
            pData->set_sink(nullptr);
        m_pruxcapturer->uninit();
        m_pruxcapturer.reset();
    }
    m_pRuxShareWrapper.Rel();
    site.Info("end");
}

KvResult CASCapturer::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    if (iid == IASOutput::kIid)
        return AssignInterface<IASOutput>(this, ppOut);
    if (iid == IASCapturer_Misc::kIid && !m_pRefresh)
        return CKvUnknown::NonDelegatingQueryInterface(iid, ppOut);
    return CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

RuxPtr<rux_annotation> CASCapturer::FetchAnnoObject(const TraceSite& site)
{
    RuxPtr<rux_annotation> pAnnotation;
    void* pUnused = nullptr;
    m_pruxcapturer->get_annotation(RuxOut(pAnnotation), &pUnused);
    if (!pAnnotation)
        site.Error("m_pruxcapturer->get_annotation() failed: NULL == m_pruxanno.");
    return pAnnotation;
}

KvResult CASCapturer::Share(const ASShareInfo* pInfo)
{
    const TraceSite site = Site("Share");
    if (!pInfo)
        return RefuseEmpty(site, "info");

    const CAutoLock lock(m_cs);
    if (pInfo->st != kShareData)
        ReleaseSharingData();
    switch (pInfo->st) {
    case kShareDevice: return ShareDevice(site, pInfo->device);
    case kShareWindow: return OkOrFailed(ShareWindow(site, pInfo->window));
    case kShareFrame: return OkOrFailed(ShareFrame(site, pInfo->rgnFrame));
    case kShareProcess: return OkOrFailed(ShareProcess(site, pInfo->proc));
    case kShareData: return OkOrFailed(ShareData(site));
    case kShareWifiDevice: return OkOrFailed(ShareWifiDevice(site, false));
    case kShareWifiDeviceHx: return OkOrFailed(ShareWifiDevice(site, true));
    case kShareWiredDevice: return OkOrFailed(ShareWiredDevice(site));
    default: site.Error("unknown info.st! info.st = %u.", pInfo->st); return kInvalidArgument;
    }
}

KvResult CASCapturer::ShareDevice(const TraceSite& site, const char* szDevice)
{
    if (!CheckPresent(site, "info.device", szDevice))
        return kInvalidArgument;
    site.Info("device info.device = %s", szDevice);

    const size_t length = std::strlen(szDevice);
    std::wstring strName(length < kMaxDeviceNameLength ? length + 1 : 0, L'\0');
    const wchar_t* const szName =
        strName.empty() ? nullptr : A2W(szDevice, strName.data(), static_cast<int>(strName.size()), CP_THREAD_ACP);
    if (!CheckPresent(site, "A2CW((LPCSTR)info.device)", szName))
        return kFailed;

    const rux_device_name name{reinterpret_cast<const char16_t*>(szName), lstrlenW(szName)};
    if (m_pruxcapturer->share_device(&name))
        return kOk;
    site.Error("m_pruxcapturer->share_device failed! info.device = %s.", szDevice);
    return kFailed;
}

bool CASCapturer::ShareWindow(const TraceSite& site, WindowHandle hWindow)
{
    site.Info("window info.window = %u", TraceAddress(hWindow));
    const bool bShared = m_pruxcapturer->share_window(hWindow);
    if (!bShared)
        site.Error("m_pruxcapturer->share_window failed! info.window = %u.", TraceAddress(hWindow));
    return bShared;
}

bool CASCapturer::ShareFrame(const TraceSite& site, const ASRgn& rgn)
{
    const auto [x, y, width, height] = rgn;
    site.Info("frame info.rgnFrame.ulX = %u,info.rgnFrame.ulY = %u,info.rgnFrame.ulWidth = %u,"
              "info.rgnFrame.ulHeight = %u",
              x, y, width, height);
    // Monitors left of or above the primary one have negative coordinates.
    const rux_edges frame{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + width),
                          static_cast<int32_t>(y + height)};
    const bool bShared = m_pruxcapturer->share_frame(&frame);
    if (!bShared)
        site.Error("m_pruxcapturer->share_frame failed! info.rgnFrame.ulX = %u,info.rgnFrame.ulY = %u,"
                   "info.rgnFrame.ulWidth = %u,info.rgnFrame.ulHeight = %u.",
                   x, y, width, height);
    return bShared;
}

bool CASCapturer::ShareProcess(const TraceSite& site, const ASShareInfo::Process& proc)
{
    site.Info("process info.proc.ulPid = %u, info.proc.active_window = %u", proc.ulPid, proc.active_window);
    const bool bShared = m_pruxcapturer->share_process(proc.ulPid, proc.active_window);
    if (!bShared)
        site.Error("m_pruxcapturer->share_process failed! info.proc.ulPid = %u, info.proc.active_window = %u",
                   proc.ulPid, proc.active_window);
    return bShared;
}

bool CASCapturer::ShareWifiDevice(const TraceSite& site, bool bThroughServer)
{
    site.Info(bThroughServer ? "wifi device hx." : "wifi device.");
    if (bThroughServer && !MirrorServer())
        site.Error("NULL == m_pruxmirrorserver. must call MirrorServerStart first!");
    else if (!bThroughServer && MirrorServer())
        site.Error("NULL != m_pruxmirrorserver. must not call MirrorServerStart!");
    else
        return CheckCall(site, "share_wifi_device", m_pruxcapturer->share_wifi_device(MirrorServer()));
    return false;
}

bool CASCapturer::ShareWiredDevice(const TraceSite& site)
{
    site.Info("wired device.");
    const bool bShared = m_pruxcapturer->share_wired_device();
    if (!bShared)
        site.Error("m_pruxcapturer->share_wired_device failed!.");
    return bShared;
}

KvResult CASCapturer::Start(uint32_t ulUserid, uint32_t ulFramePerSec, bool bPaused)
{
    const TraceSite site = Site("Start");
    site.Info("ulUserid = %d,ulFramePerSec = %d,bPaused = %d.", ulUserid, ulFramePerSec, bPaused);

    const CAutoLock lock(m_cs);
    if (m_bStarted) {
        site.Error("already started!");
        return kOk;
    }
    const rux_capturer_start param{.user_id = ulUserid, .frame_rate = ulFramePerSec, .paused = bPaused};
    const KvResult result = StartResult(site, m_pruxcapturer->start(&param));
    m_bStarted = result == kOk;
    return result;
}

KvResult CASCapturer::Stop()
{
    const TraceSite site = Site("Stop");
    site.Info(".");

    const CAutoLock lock(m_cs);
    if (!m_bStarted) {
        site.Info("already stopped.");
        return kOk;
    }
    ReleaseSharingData();
    m_bStarted = !CheckRux(site, "m_pruxcapturer->stop", m_pruxcapturer->stop());
    return OkOrFailed(!m_bStarted);
}

KvResult CASCapturer::Pause()
{
    const TraceSite site = Site("Pause");
    site.Info(".");
    const CAutoLock lock(m_cs);
    return OkOrFailed(CheckCall(site, "pause", m_pruxcapturer->pause()));
}

KvResult CASCapturer::Resume(bool active_win_only)
{
    const TraceSite site = Site("Resume");
    site.Info("active_win_only = %d.", active_win_only);
    const CAutoLock lock(m_cs);
    return OkOrFailed(CheckCall(site, "resume", m_pruxcapturer->resume(active_win_only)));
}

KvResult CASCapturer::SetCaps(const TraceSite& site, rux_cap cap, uintptr_t value)
{
    const CAutoLock lock(m_cs);
    return OkOrFailed(CheckCall(site, "set_caps", m_pruxcapturer->set_caps(cap, value)));
}

KvResult CASCapturer::SetSwitch(const char* szOperation, const char* szArgument, rux_cap cap, uint32_t ulValue)
{
    const TraceSite site = Site(szOperation);
    site.Info("%s = %d.", szArgument, ulValue);
    return SetCaps(site, cap, ulValue);
}

KvResult CASCapturer::PauseSupply()
{
    return SetSwitch("PauseSupply", "bPaused", rux_cap_pause_supply, true);
}

KvResult CASCapturer::ResumeSupply()
{
    return SetSwitch("ResumeSupply", "bPaused", rux_cap_pause_supply, false);
}

KvResult CASCapturer::SetFrameRate(uint32_t ulFramePerSec)
{
    return SetSwitch("SetFrameRate", "ulFramePerSec", rux_cap_frame_rate, ulFramePerSec);
}

KvResult CASCapturer::Suspend(uint8_t bValue)
{
    return SetSwitch("Suspend", "bValue", rux_cap_suspend, bValue);
}

KvResult CASCapturer::SetVideoCapture(uint8_t bSet)
{
    return SetSwitch("SetVideoCapture", "bSet", rux_cap_video, bSet);
}

KvResult CASCapturer::EnableFilter(uint8_t bEnable)
{
    return SetSwitch("EnableFilter", "bEnable", rux_cap_filter, bEnable);
}

KvResult CASCapturer::EnableBorder(uint8_t bEnable)
{
    return SetSwitch("EnableBorder", "bEnable", rux_cap_border, bEnable != 0);
}

KvResult CASCapturer::DisableAero(uint8_t bDisable)
{
    return SetSwitch("DisableAero", "bDisable", rux_cap_disable_composition, bDisable != 0);
}

KvResult CASCapturer::SetFilterObject(uint32_t mode, uint32_t type, void* obj)
{
    const TraceSite site = Site("SetFilterObject");
    site.Info("mode = %d,type = %d,obj = %p.", mode, type, obj);

    rux_filter filter;
    if (mode == kFilterAdd || mode == kFilterRemove)
        filter.mode = mode == kFilterAdd ? rux_filter_add : rux_filter_remove;
    else
        site.Error("unknown mode = %d.", mode);
    if (type == kFilterWindow || type == kFilterProcess) {
        filter.type = type == kFilterWindow ? rux_filter_window : rux_filter_process;
        filter.obj = obj;
    } else {
        site.Error("unknown type = %d.", type);
    }
    return SetCaps(site, rux_cap_filter_object, reinterpret_cast<uintptr_t>(&filter));
}

KvResult CASCapturer::SetRefreshRect(const ASRgn* prgn)
{
    const TraceSite site = Site("SetRefreshRect");
    if (!prgn)
        return RefuseEmpty(site, "rgn");
    site.Info("rgn = (%u,%u)(%u,%u).", prgn->ulX, prgn->ulY, prgn->ulWidth, prgn->ulHeight);

    const auto region = std::bit_cast<rux_rect>(*prgn);
    const CAutoLock lock(m_cs);
    m_pRefresh->set_region(&region);
    return kOk;
}

ruxret CASCapturer::on_sharing_msg(uint32_t ulMsg, uint32_t wParam, uintptr_t lParam, uint32_t ulAppData)
{
    const TraceSite site = Site("on_sharing_msg");
    site.Info(" msg = %d,wParam = %d,lParam = %d,appdata = %d.", ulMsg, wParam, static_cast<int32_t>(lParam),
              ulAppData);
    if (ulMsg == rux_msg_init_result)
        m_bInitCapturerSucceed = wParam == rux_ok;

    if (!IsDefined(ulMsg))
        site.Error("undefined msg!  msg = %u.", ulMsg);
    else if (IASCapturerObserver_RealTime* const pObserver = m_pObserver)
        Dispatch(*pObserver, ulMsg, wParam, lParam);
    return rux_ok;
}

} // namespace vantu
