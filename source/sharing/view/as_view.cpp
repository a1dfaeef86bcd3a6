#include "sharing/view/as_view.h"

#include "core/os/system.h"

namespace vantu {
namespace {

bool CheckParent(const TraceSite& site, HWND hWnd)
{
    if (!hWnd)
        site.Error("NULL == hWnd!");
    else if (!IsWindow(hWnd))
        site.Error("IsWindow(0x%x) failed! errorcode = 0x%x.", TraceAddress(hWnd), LastSystemError());
    else
        return true;
    return false;
}

} // namespace

KvResult CLockableView::Lock()
{
    Site("Lock").Info(".");
    m_cs.Enter();
    return kOk;
}

KvResult CLockableView::Unlock()
{
    Site("Unlock").Info(".");
    m_cs.Leave();
    return kOk;
}

KvResult CASView::CreateInstance(HWND hWndParent, IASViewObserver* pObserver, IASView** ppOut)
{
    return CreateComponent<CASView>(ppOut, hWndParent, pObserver);
}

bool CASView::Init(HWND hWndParent, IASViewObserver* pObserver)
{
    const TraceSite site = Site("Init");
    site.Info("begin. hWnd = 0x%p", hWndParent);
    if (!CheckParent(site, hWndParent) || !m_viewer.Start(site) || !m_window.Create(site, hWndParent))
        return false;

    m_pObserver = pObserver;
    m_renderer.SetLayoutCallback(CalcDataDrawTo, this);
    m_placement.ApplyPresentMode(m_renderer);
    m_renderer.SetBltMode(BltMode::kCustom);
    if (!m_renderer.Init(m_window))
        return false;
    site.Info("end. hWnd = 0x%p", hWndParent);
    return true;
}

void CASView::Uninit()
{
    const TraceSite site = Site("Uninit");
    site.Info("begin");
    UninitAnnotation();
    {
        const CAutoLock lock(m_cs);
        m_renderer.Uninit();
        m_content.ForgetPicture();
        m_control.DestroyControlObject();
    }
    m_window.Destroy();

    // The control sink is still told of the keys that the recorder has just released.
    m_viewer.Stop();
    site.Info("end");
}

KvResult CASView::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    if (iid == IASInput::kIid)
        return AssignInterface<IASInput>(this, ppOut);
    return CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

std::optional<LRESULT> CASView::OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_PAINT: {
        // Validated first, so that what another thread invalidates during the drawing is not lost.
        PAINTSTRUCT paint;
        BeginPaint(m_window, &paint);
        EndPaint(m_window, &paint);
        (void)UpdateView(); // a paint has nobody to tell
        return 0;
    }
    case CViewWindow::kMsgWaitForFrame: {
        const CAutoLock lock(m_cs);
        return 0;
    }
    case CViewWindow::kMsgApplyCursor:
        if (CViewRemoteControl::IsCursorOver(m_window)) {
            const CAutoLock lock(m_cs);
            m_control.ApplyWindowCursor(m_window, m_content.Cursor());
        }
        return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const CAutoLock lock(m_cs);
        m_control.OnFocusChange(uMsg == WM_SETFOCUS);
        break;
    }
    case WM_LBUTTONDOWN: SetFocus(m_window); break;
    default: break;
    }

    const std::optional<MSG> msg = CViewRemoteControl::InputMessage(m_window, uMsg, wParam, lParam);
    if (!msg)
        return std::nullopt;
    const CAutoLock lock(m_cs);
    return m_control.OnInputMessage(*msg, m_content, m_renderer);
}

KvResult CASView::UpdateViewPosition(int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight)
{
    Site("UpdateViewPosition").Info("lX = %d,lY = %d,ulWidth = %u,ulHeight = %u.", lX, lY, ulWidth, ulHeight);
    {
        const CHostCall call(*this);
        const VantuSize size = ToSize({ulWidth, ulHeight});
        m_placement.Resize(size);
        m_window.RequestMove({lX, lY, size.width, size.height});
        // The holder steps down and traces by itself; the view keeps its new size either way.
        (void)m_renderer.UpdateRenderRegion("UpdateViewPosition", RectOf(size));
        UpdateAnnoWindow();
    }
    m_window.ApplyRequests();
    return kOk;
}

KvResult CASView::TakeKeyboardFocus()
{
    Site("TakeKeyboardFocus").Info(".");
    {
        const CHostCall call(*this);
        m_window.RequestFocus();
    }
    m_window.ApplyRequests();
    return kOk;
}

KvResult CASView::SetPresentMode(uint32_t aspmSmall, uint32_t aspmBig)
{
    const TraceSite site = Site("SetPresentMode");
    if (!CViewPlacement::CheckPresentMode(site, "aspmSmall", aspmSmall) ||
        !CViewPlacement::CheckPresentMode(site, "aspmBig", aspmBig))
        return kInvalidArgument;
    site.Info("aspmSmall = %d,aspmBig = %d.", aspmSmall, aspmBig);

    const CHostCall call(*this);
    m_placement.SetPresentMode(aspmSmall, aspmBig, m_renderer);
    UpdateAnnoWindow();
    return kOk;
}

KvResult CASView::GetPresentMode(uint32_t* paspmSmall, uint32_t* paspmBig)
{
    const CHostCall call(*this);
    StoreIfWanted(paspmSmall, m_placement.SmallMode());
    StoreIfWanted(paspmBig, m_placement.BigMode());
    return kOk;
}

KvResult CASView::SetViewportOrg(int32_t lX, int32_t lY)
{
    Site("SetViewportOrg").Info("lX = %d,lY = %d.", lX, lY);
    const CHostCall call(*this);
    m_placement.ScrollTo({lX, lY}, m_renderer);
    UpdateAnnoWindow();
    return kOk;
}

KvResult CASView::GetViewportOrg(int32_t* plX, int32_t* plY)
{
    const CHostCall call(*this);
    const VantuPoint origin = m_placement.ClampedOrigin(m_content);
    StoreIfWanted(plX, origin.x);
    StoreIfWanted(plY, origin.y);
    return kOk;
}

KvResult CASView::EnableAutoScrollByFollowingCursor(uint8_t bEnable)
{
    Site("EnableAutoScrollByFollowingCursor").Info("bEnable = %d.", bEnable);
    const CHostCall call(*this);
    m_placement.EnableAutoScroll(bEnable != 0);
    return kOk;
}

KvResult CASView::PreferenceForVideoContent(uint8_t bYes)
{
    Site("PreferenceForVideoContent").Info("bYes = %d.", bYes);
    const CHostCall call(*this);
    m_renderer.SetBltMode(bYes ? BltMode::kPlain : BltMode::kCustom);
    return kOk;
}

KvResult CASView::AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc)
{
    const CAutoLock lock(m_cs);
    return m_renderer.AddPicture(ulId, pPicDesc);
}

KvResult CASView::DelPicture(uint32_t ulId)
{
    const CAutoLock lock(m_cs);
    return m_renderer.DelPicture(ulId);
}

KvResult CASView::GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc)
{
    const CAutoLock lock(m_cs);
    return m_renderer.GetPicture(ulId, pPicDesc);
}

KvResult CASView::SetBackgroundColor(const VantuColor* pcolor)
{
    const CAutoLock lock(m_cs);
    return m_renderer.SetBackgroundColor(pcolor);
}

KvResult CASView::GetBackgroundColor(VantuColor* pcolor)
{
    const CAutoLock lock(m_cs);
    return m_renderer.GetBackgroundColor(pcolor);
}

// Both have the window painted: only its own thread can make the device of a new Direct3D object.
KvResult CASView::OnDisplayChange()
{
    const CAutoLock lock(m_cs);
    m_window.Invalidate();
    return m_renderer.OnDisplayChange();
}

KvResult CASView::SetRenderMethod(int32_t mode)
{
    const CAutoLock lock(m_cs);
    m_window.Invalidate();
    return m_renderer.SetRenderMethod(static_cast<RenderMethod>(mode));
}

KvResult CASView::GetRenderMethod(int32_t* pmode)
{
    const CAutoLock lock(m_cs);
    RenderMethod method = kRenderMethodGdi;
    const KvResult result = m_renderer.GetRenderMethod(pmode ? &method : nullptr);
    StoreIfWanted(pmode, static_cast<int32_t>(method));
    return result;
}

} // namespace vantu
