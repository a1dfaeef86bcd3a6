#include "sharing/view/as_view.h"

#include "core/os/system.h"
#include "sharing/view/view_geometry.h"

namespace vantu {
namespace {

// By ASPresentMode.
constexpr LayoutMode kLayoutModes[] = {LayoutMode::kNatural, LayoutMode::kStretch, LayoutMode::kFit,
                                       LayoutMode::kCallback};

bool CheckPresentMode(const TraceSite& site, const char* szName, uint32_t ulMode)
{
    if (ulMode >= std::size(kLayoutModes))
        site.Error("invalid argument. %s = %d.", szName, ulMode);
    return ulMode < std::size(kLayoutModes);
}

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
    if (!CheckParent(site, hWndParent) || !m_pRuxShareWrapper.Rob(site) || !StartViewer(site) ||
        !m_window.Create(site, hWndParent))
        return false;

    m_pObserver = pObserver;
    m_renderer.SetLayoutCallback(CalcDataDrawTo, this);
    m_renderer.SetAspectRatio(kLayoutModes[m_aspmSmall], kLayoutModes[m_aspmBig]);
    m_renderer.SetBltMode(BltMode::kCustom);
    if (!m_renderer.Init(m_window))
        return false;
    site.Info("end. hWnd = 0x%p", hWndParent);
    return true;
}

bool CASView::StartViewer(const TraceSite& site)
{
    const rux_init_param initParam{.sink = this};
    const rux_viewer_start startParam;
    const ruxret result = m_pRuxShareWrapper->rux_create_viewer(RuxOut(m_pruxviewer));
    return CheckRux(site, "m_pRuxShareWrapper->rux_create_viewer", result) &&
           CheckPresent(site, "m_pruxviewer", m_pruxviewer.get()) &&
           CheckRux(site, "m_pruxviewer->init", m_pruxviewer->init(&initParam)) &&
           CheckRux(site, "m_pruxviewer->start", m_pruxviewer->start(&startParam));
}

void CASView::Uninit()
{
    const TraceSite site = Site("Uninit");
    site.Info("begin");
    UninitAnnotation();
    {
        const CAutoLock lock(m_cs);
        m_renderer.Uninit();
        m_picture.Forget();
        DestroyControlObject();
    }
    m_window.Destroy();

    // The control sink is still told of the keys that the recorder has just released.
    if (m_pruxviewer) {
        m_pruxviewer->stop();
        m_pruxviewer->uninit();
        m_pruxviewer.reset();
    }
    m_pRuxShareWrapper.Rel();
    site.Info("end");
}

KvResult CASView::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    if (iid == IASInput::kIid)
        return AssignInterface<IASInput>(this, ppOut);
    return CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

RuxPtr<rux_annotation> CASView::FetchAnnoObject(const TraceSite& site)
{
    RuxPtr<rux_annotation> pAnnotation;
    if (CheckPresent(site, "_asSharingViewer", m_pruxviewer.get())) {
        void* pUnused = nullptr;
        m_pruxviewer->get_annotation(RuxOut(pAnnotation), &pUnused);
        // A missing object is traced, and the caller gets none.
        (void)CheckPresent(site, "_asAnnoter", pAnnotation.get());
    }
    return pAnnotation;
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
    case CViewWindow::kMsgApplyCursor: ApplyWindowCursor(); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: OnFocusChange(uMsg == WM_SETFOCUS); break;
    case WM_LBUTTONDOWN: SetFocus(m_window); break;
    default: break;
    }
    return OnInputMessage(uMsg, wParam, lParam);
}

KvResult CASView::UpdateViewPosition(int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight)
{
    Site("UpdateViewPosition").Info("lX = %d,lY = %d,ulWidth = %u,ulHeight = %u.", lX, lY, ulWidth, ulHeight);
    {
        const CHostCall call(*this);
        m_viewSize = ToSize({ulWidth, ulHeight});
        m_window.RequestMove({lX, lY, m_viewSize.width, m_viewSize.height});
        // The holder has traced and stepped down; the view goes on.
        (void)m_renderer.UpdateRenderRegion("UpdateViewPosition", RectOf(m_viewSize));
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
    if (!CheckPresentMode(site, "aspmSmall", aspmSmall) || !CheckPresentMode(site, "aspmBig", aspmBig))
        return kInvalidArgument;
    site.Info("aspmSmall = %d,aspmBig = %d.", aspmSmall, aspmBig);

    const CHostCall call(*this);
    m_aspmSmall = aspmSmall;
    m_aspmBig = aspmBig;
    m_renderer.SetAspectRatio(kLayoutModes[aspmSmall], kLayoutModes[aspmBig]);
    UpdateAnnoWindow();
    return kOk;
}

KvResult CASView::GetPresentMode(uint32_t* paspmSmall, uint32_t* paspmBig)
{
    const CHostCall call(*this);
    StoreIfWanted(paspmSmall, m_aspmSmall);
    StoreIfWanted(paspmBig, m_aspmBig);
    return kOk;
}

KvResult CASView::SetViewportOrg(int32_t lX, int32_t lY)
{
    Site("SetViewportOrg").Info("lX = %d,lY = %d.", lX, lY);
    const CHostCall call(*this);
    ScrollTo({lX, lY});
    return kOk;
}

void CASView::ScrollTo(const VantuPoint& origin)
{
    m_viewportOrigin = origin;
    m_renderer.SetOffset(origin);
    UpdateAnnoWindow();
}

KvResult CASView::GetViewportOrg(int32_t* plX, int32_t* plY)
{
    const CHostCall call(*this);
    if (m_picture.Get() && m_aspmBig == kPresentOriginalSize)
        m_viewportOrigin = ClampViewOffset(m_viewportOrigin, m_viewSize, m_picture.Size());
    StoreIfWanted(plX, m_viewportOrigin.x);
    StoreIfWanted(plY, m_viewportOrigin.y);
    return kOk;
}

KvResult CASView::EnableAutoScrollByFollowingCursor(uint8_t bEnable)
{
    Site("EnableAutoScrollByFollowingCursor").Info("bEnable = %d.", bEnable);
    const CHostCall call(*this);
    m_bAutoScroll = bEnable != 0;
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
