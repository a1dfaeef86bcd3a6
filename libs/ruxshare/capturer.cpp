/*
 * Implements the host's capturer interface by keeping the wanted state in m_settings and m_share
 * and handing both on through Apply. The context carries the share to whoever reads it, and the
 * capture loop carries the settings. init creates both, and uninit takes them down again. The
 * share methods choose a source through ShareSource, which may happen before or after start; start
 * needs a sink from set_sink first.
 */
#include "ruxshare/capturer.h"

#include "ruxshare/annotation/annotation.h"
#include "ruxshare/capture/pushed_source.h"
#include "ruxshare/capture/screen_source.h"
#include "ruxshare/control/player.h"
#include "ruxshare/mirror/mirror_server.h"

#include <dwmapi.h>

namespace vantu::rux {
namespace {

constexpr uintptr_t kMaxFrameRate = 60;

template <class T>
void AddOrRemove(std::set<T>& set, T value, bool bAdd)
{
    if (bAdd)
        set.insert(value);
    else
        set.erase(value);
}

} // namespace

CCapturer::CCapturer()
{
    (void)m_compositor.LoadByName("dwmapi.dll"); // Windows XP has none.
}

CCapturer::~CCapturer()
{
    // This is harmless after an explicit uninit, which returns at once when there is no loop.
    uninit();
}

ruxret CCapturer::queryinterface(uint32_t id, void** ppObject)
{
    if (!ppObject)
        return rux_error;
    switch (id) {
    // The casts matter: each interface is a separate base, and the host needs the address of that
    // base. The reference added below belongs to the caller.
    case rux_captured_data::id: *ppObject = static_cast<rux_captured_data*>(this); break;
    case rux_refresh::id: *ppObject = static_cast<rux_refresh*>(this); break;
    default: *ppObject = nullptr; return rux_error;
    }
    add_ref();
    return rux_ok;
}

ruxret CCapturer::init(const rux_init_param* pParam)
{
    // An existing loop refuses a second init. That also holds after an init whose loop did not
    // run, so uninit has to come before another attempt.
    if (m_pLoop || !pParam || pParam->size != sizeof(*pParam) || !pParam->sink)
        return rux_error;

    m_bCaptureLayered = pParam->capture_layered != 0;
    m_pContext = std::make_shared<CContext>();
    m_pLoop = std::make_unique<CCaptureLoop>(m_pContext, *pParam);
    return ResultOf(m_pLoop->IsRunning());
}

ruxret CCapturer::uninit()
{
    if (!m_pLoop)
        return rux_ok;

    // stop comes first because it still needs the loop for its messages and the context for
    // removing the border. The mirroring objects go next, and the context and settings are dropped
    // last.
    stop();
    DisableComposition(false);
    m_pOwnServer.reset();
    m_pWiredDevice.reset();
    m_pContext->Stop();
    m_pLoop.reset();
    m_pContext.reset();
    m_settings = {};
    m_share = {};
    return rux_ok;
}

ruxret CCapturer::start(const rux_capturer_start* pParam)
{
    if (!m_pLoop || !pParam || m_settings.bStarted)
        return rux_error;
    if (pParam->size != sizeof(*pParam))
        return rux_invalid_role;
    if (!m_settings.pSink)
        return rux_fail_to_call_host;
    // The rate is checked last because setting it already changes the loop; the checks above leave
    // everything as it was.
    if (!SetFrameRate(pParam->frame_rate))
        return rux_error;

    m_settings.bStarted = true;
    m_settings.bPaused = pParam->paused != 0;
    ++m_settings.ulRun;
    m_pLoop->Notify(rux_msg_init_result, rux_ok);
    m_pLoop->Notify(rux_msg_state, true);
    Apply();
    UpdateBorder();
    return rux_ok;
}

ruxret CCapturer::stop()
{
    if (!m_pLoop)
        return rux_error;
    // A second stop finds the flag cleared and returns success without repeating the message.
    if (std::exchange(m_settings.bStarted, false)) {
        Apply();
        // The loop has been told to stop before this wait begins, and the host hears of the new
        // state only after it.
        m_pLoop->WaitForDelivery();
        m_pLoop->Notify(rux_msg_state, false);
        UpdateBorder();
    }
    return rux_ok;
}

bool CCapturer::set_caps(uint32_t ulCap, uintptr_t value)
{
    if (!m_pLoop)
        return false;
    switch (ulCap) {
    case rux_cap_frame_rate: return SetFrameRate(value);
    case rux_cap_pause_supply: return SetFlag(m_settings.bSupplyPaused, value);
    case rux_cap_suspend: return SetFlag(m_settings.bSuspended, value);
    case rux_cap_video: return SetFlag(m_settings.bVideo, value);
    case rux_cap_filter: return SetFlag(m_share.filter.bEnabled, value);
    // For this cap the value carries a pointer; for the flags, anything but zero means on.
    case rux_cap_filter_object: return SetFilterObject(reinterpret_cast<const rux_filter*>(value));
    case rux_cap_disable_composition: DisableComposition(value); return true;
    case rux_cap_border:
        m_bBorderWanted = value;
        UpdateBorder();
        return true;
    default: return false;
    }
}

bool CCapturer::share_device(const rux_device_name* pMonitor)
{
    if (!pMonitor || !pMonitor->name || pMonitor->length <= 0)
        return false;
    // The name is built from its length, so it need not end with a null character.
    return ShareScreen(
        {.kind = ScreenShare::Kind::Monitor, .strMonitor{pMonitor->name, pMonitor->name + pMonitor->length}});
}

bool CCapturer::share_window(rux_window hWindow)
{
    return ShareScreen({.kind = ScreenShare::Kind::Window, .hWindow = hWindow});
}

bool CCapturer::share_frame(const rux_edges* pFrame)
{
    const RECT rcScreen = ToRECT(VirtualScreen());
    RECT rcFrame = pFrame ? RECT{pFrame->left, pFrame->top, pFrame->right, pFrame->bottom} : RECT{};
    // A missing frame is an empty rectangle, which intersects nothing and is refused. On a screen
    // from 0 to 1920, a frame from 1800 to 2100 is shared as 1800 to 1920.
    return IntersectRect(&rcFrame, &rcFrame, &rcScreen) &&
           ShareScreen({.kind = ScreenShare::Kind::Frame, .rcFrame = FromRECT(rcFrame)});
}

bool CCapturer::share_process(uint32_t ulProcessId, uint32_t bActiveWindowOnly)
{
    return ShareScreen(
        {.kind = ScreenShare::Kind::Process, .dwProcessId = ulProcessId, .bActiveWindowOnly = bActiveWindowOnly != 0});
}

bool CCapturer::share_data(rux_sharing_data** ppData)
{
    const auto pSource = std::make_shared<CPushedSource>();
    // The host's object and the capture settings share the source: one pushes into it, the other
    // has it looked at. Testing the loop first avoids creating an object before init.
    return m_pLoop && CreateObject<CSharingData>(ppData, pSource) == rux_ok && ShareSource(pSource);
}

bool CCapturer::share_wifi_device(rux_mirror_server* pServer)
{
    if (pServer)
        return ShareSource(static_cast<CMirrorServer*>(pServer)->Source());
    if (m_pOwnServer)
        return true;

    if (get_mirror_server(&pServer) != rux_ok)
        return false;
    RuxPtr<rux_mirror_server> pOwnServer(pServer);
    if (pServer->create_ms(nullptr) != rux_ok || pServer->start_ms(false) != rux_ok || !share_wifi_device(pServer))
        return false;
    // The server is stored only now because the inner call goes through ShareSource, which resets
    // m_pOwnServer. Until then the local pointer holds it.
    m_pOwnServer = std::move(pOwnServer);
    return true;
}

bool CCapturer::share_wired_device()
{
    if (m_pWiredDevice)
        return true;

    auto pDevice = std::make_unique<CWiredDevice>();
    if (!pDevice->Listen() || !ShareSource(pDevice->Source()))
        return false;
    // As with the mirror server, ShareSource has just reset this member, so the device is stored
    // afterwards. If listening or sharing fails, the local pointer destroys it.
    m_pWiredDevice = std::move(pDevice);
    return true;
}

bool CCapturer::pause()
{
    return SetPaused(true);
}

bool CCapturer::resume(bool bActiveWindowOnly)
{
    // The target is changed before SetPaused, whose Apply passes it on together with the pause
    // flag.
    m_share.target.bActiveWindowOnly = bActiveWindowOnly;
    return SetPaused(false);
}

ruxret CCapturer::get_annotation(rux_annotation** ppAnnotation, void**)
{
    return m_pContext ? CreateObject<CAnnotation>(ppAnnotation, m_pContext) : rux_error;
}

bool CCapturer::get_control_player(rux_control_player** ppPlayer)
{
    return m_pContext && CreateObject<CPlayer>(ppPlayer, m_pContext) == rux_ok;
}

ruxret CCapturer::get_mirror_server(rux_mirror_server** ppServer)
{
    return m_pContext ? CreateObject<CMirrorServer>(ppServer, m_pContext) : rux_error;
}

ruxret CCapturer::set_sink(rux_captured_data_sink* pSink)
{
    if (!m_pLoop)
        return rux_error;
    m_settings.pSink = pSink;
    Apply();
    // The new sink is applied before the wait. A null sink is accepted here, but start refuses to
    // run with one.
    m_pLoop->WaitForDelivery();
    return rux_ok;
}

ruxret CCapturer::set_region(const rux_rect* pRegion)
{
    if (!m_pLoop || !pRegion)
        return rux_error;
    m_pLoop->Refresh(*pRegion);
    return rux_ok;
}

bool CCapturer::ShareScreen(const ScreenShare::Target& target)
{
    // A target without an area, such as a closed window or an ended process, is refused before the
    // current source is touched.
    return ScreenShare{.target = target}.Area() &&
           ShareSource(std::make_shared<CScreenSource>(m_pContext, m_bCaptureLayered), target);
}

bool CCapturer::ShareSource(std::shared_ptr<CSource> pSource, const ScreenShare::Target& target)
{
    if (!m_pLoop)
        return false;
    m_share.target = target;
    m_settings.pSource = std::move(pSource);
    // The new source is applied before the old server and device are released, so the settings no
    // longer name their source when they go.
    Apply();
    m_pOwnServer.reset();
    m_pWiredDevice.reset();
    m_pLoop->Notify(rux_msg_source_chosen);
    return true;
}

bool CCapturer::SetFrameRate(uintptr_t frameRate)
{
    if (frameRate == 0)
        return false;
    // The limit is applied before the cast: 144 becomes 60, and a value beyond 32 bits also
    // becomes 60 instead of losing its upper half. Callers make sure that the loop exists.
    m_settings.ulFrameRate = static_cast<uint32_t>(std::min(frameRate, kMaxFrameRate));
    m_pLoop->SetFrameRate(m_settings.ulFrameRate);
    return true;
}

bool CCapturer::SetFilterObject(const rux_filter* pFilter)
{
    if (!pFilter || (pFilter->mode != rux_filter_add && pFilter->mode != rux_filter_remove))
        return false;

    const bool bAdd = pFilter->mode == rux_filter_add;
    // Adding an object twice or removing an absent one changes nothing. The lists can be filled
    // while the filter is off; they count once rux_cap_filter enables it.
    if (pFilter->type == rux_filter_window)
        AddOrRemove(m_share.filter.windows, static_cast<HWND>(pFilter->obj), bAdd);
    else if (pFilter->type == rux_filter_process)
        AddOrRemove(m_share.filter.processes, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pFilter->obj)), bAdd);
    else
        return false;
    Apply();
    return true;
}

bool CCapturer::SetFlag(bool& bFlag, bool bValue)
{
    // The flag may live in the settings or in the share's filter; Apply passes on both, and is
    // spared when nothing changes.
    if (std::exchange(bFlag, bValue) != bValue)
        Apply();
    return true;
}

bool CCapturer::SetPaused(bool bPaused)
{
    if (!m_pLoop)
        return false;
    const bool bChanged = std::exchange(m_settings.bPaused, bPaused) != bPaused;
    // This runs even if the pause flag stays the same, because resume may have changed the target.
    // Only a real change is reported to the host.
    Apply();
    if (bChanged)
        m_pLoop->Notify(rux_msg_paused, bPaused);
    return true;
}

// Only Windows Vista and 7 can be without composition; elsewhere the wish is granted by doing nothing.
void CCapturer::DisableComposition(bool bDisable)
{
    decltype(&DwmEnableComposition) pfnEnable = nullptr;
    // The system is asked only when the wish changes, so the call with false in uninit does
    // nothing unless composition had been disabled.
    if (std::exchange(m_bCompositionDisabled, bDisable) != bDisable &&
        m_compositor.Resolve("DwmEnableComposition", pfnEnable))
        pfnEnable(bDisable ? DWM_EC_DISABLECOMPOSITION : DWM_EC_ENABLECOMPOSITION);
}

void CCapturer::UpdateBorder()
{
    // The wish outlives stop, so a border that was asked for comes back with the next start.
    const bool bShown = m_bBorderWanted && m_settings.bStarted;
    // A window has to be destroyed by the thread that created it, so the border is both made and
    // removed through the context's windows.
    if (bShown != (m_pBorder != nullptr))
        m_pContext->windows.Invoke([&] { m_pBorder = bShown ? std::make_unique<CBorder>(*m_pContext) : nullptr; });
}

void CCapturer::Apply()
{
    // The share is set first because a screen source reads it from the context on each look; in
    // the other order a new source could look at the old target. Both pointers must exist, which
    // the callers check.
    m_pContext->SetShare(m_share);
    m_pLoop->Apply(m_settings);
}

} // namespace vantu::rux
