#include "sharing/view/as_view.h"

#include "sharing/view/view_geometry.h"

#include <windowsx.h>

namespace vantu {
namespace {

bool IsKeyboardMessage(UINT uMsg)
{
    return uMsg == WM_INPUTLANGCHANGE || uMsg == WM_KEYDOWN || uMsg == WM_KEYUP || uMsg == WM_CHAR ||
           uMsg == WM_SYSKEYDOWN || uMsg == WM_SYSKEYUP;
}

bool IsMouseMessage(UINT uMsg)
{
    return uMsg >= WM_MOUSEMOVE && uMsg <= WM_MOUSEHWHEEL;
}

MSG CurrentMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const DWORD dwPosition = GetMessagePos();
    return {hWnd,
            uMsg,
            wParam,
            lParam,
            static_cast<DWORD>(GetMessageTime()),
            {GET_X_LPARAM(dwPosition), GET_Y_LPARAM(dwPosition)}};
}

HCURSOR ClassCursor(HWND hWnd)
{
    const auto hCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hWnd, GCLP_HCURSOR));
    return hCursor ? hCursor : LoadCursorW(nullptr, IDC_ARROW);
}

} // namespace

KvResult CASView::SetInteractiveMode(int32_t mode)
{
    const TraceSite site = Site("SetInteractiveMode");
    if (mode < kInteractiveViewOnly || mode > kInteractiveRemoteControl) {
        site.Error("invalid argument. mode = %d.", mode);
        return kInvalidArgument;
    }
    site.Info("mode = %d.", mode);

    if (!ChangeInteractiveMode(site, static_cast<ASInteractiveMode>(mode)))
        return kFailed;
    m_window.ApplyRequests();
    return kOk;
}

bool CASView::ChangeInteractiveMode(const TraceSite& site, ASInteractiveMode mode)
{
    const CHostCall call(*this);
    if (mode == m_interactiveMode)
        return true;

    if (mode != kInteractiveRemoteControl) {
        DestroyControlObject();
        LeaveWindowCursorMode();
    } else if (CreateControlObject()) {
        m_renderer.RemoveCursor();
        m_window.Post(CViewWindow::kMsgApplyCursor);
        m_window.Invalidate();
    } else {
        site.Error("CreateControlObject failed!");
        return false;
    }

    m_interactiveMode = mode;
    m_window.RequestEnable(mode != kInteractiveViewOnly);
    if (mode != kInteractiveViewOnly)
        m_window.RequestFocus();
    return true;
}

void CASView::LeaveWindowCursorMode()
{
    if (!IsControlling())
        return;
    SetDrawnCursor();
    m_window.Post(CViewWindow::kMsgApplyCursor);
    m_window.Invalidate();
}

KvResult CASView::GetInteractiveMode(int32_t* pmode)
{
    const CHostCall call(*this);
    StoreIfWanted(pmode, m_interactiveMode);
    return kOk;
}

bool CASView::CreateControlObject()
{
    const TraceSite site = Site("CreateControlObject");
    RuxPtr<rux_recorder> pRecorder;
    m_pruxviewer->get_recorder(RuxOut(pRecorder));
    if (!pRecorder || !CheckRux(site, "m_pruxrecorder->create", pRecorder->create(m_window, this, m_ulAppData)))
        return false;
    if (!CheckRux(site, "m_pruxrecorder->start", pRecorder->start())) {
        pRecorder->destroy();
        return false;
    }

    pRecorder->enable_mouse(true);
    pRecorder->enable_keyboard(true);
    m_pruxrecorder = std::move(pRecorder);
    return true;
}

void CASView::DestroyControlObject()
{
    if (const RuxPtr<rux_recorder> pRecorder = std::move(m_pruxrecorder)) {
        pRecorder->stop();
        pRecorder->destroy();
    }
}

KvResult CASView::Control_SetControlSink(IASControlSink* pControlSink)
{
    Site("Control_SetControlSink").Info("pControlSink = %p.", pControlSink);
    const CHostCall call(*this);
    m_pControlSink = pControlSink;
    return kOk;
}

KvResult CASView::Control_SyncClipboardData(const void* pData, uint32_t ulDataLen)
{
    const TraceSite site = Site("Control_SyncClipboardData");
    site.Info("pData = %p,ulDataLen = %u.", pData, ulDataLen);

    const CHostCall call(*this);
    if (!m_pruxrecorder) {
        site.Error("NULL == m_pruxrecorder!");
        return kFailed;
    }
    return OkOrFailed(
        CheckRux(site, "m_pruxrecorder->set_clip", m_pruxrecorder->set_clip(rux_clip_text, pData, ulDataLen)));
}

KvResult CASView::Control_SetAppData(uint32_t appdata)
{
    const TraceSite site = Site("Control_SetAppData");
    site.Info("appdata = %u.", appdata);

    const CHostCall call(*this);
    m_ulAppData = appdata;
    if (m_pruxrecorder) {
        site.Info("recreate ruxrecorder.");
        DestroyControlObject();
        CreateControlObject();
    }
    return kOk;
}

ruxret CASView::on_control_data(const void* pData, uint32_t ulLen, uint32_t ulAppData)
{
    if (IASControlSink* const pSink = m_pControlSink)
        (void)pSink->OnControlEvent(pData, ulLen, ulAppData); // the observer's answer is not looked at
    return rux_ok;
}

void CASView::OnFocusChange(bool bFocused)
{
    const CAutoLock lock(m_cs);
    if (m_pruxrecorder && bFocused)
        m_pruxrecorder->start();
    else if (m_pruxrecorder)
        m_pruxrecorder->stop();
}

std::optional<LRESULT> CASView::OnInputMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if ((!IsKeyboardMessage(uMsg) && !IsMouseMessage(uMsg) && uMsg != WM_SETCURSOR) || GetFocus() != m_window)
        return std::nullopt;

    const MSG msg = CurrentMessage(m_window, uMsg, wParam, lParam);
    const CAutoLock lock(m_cs);
    if (!m_pruxrecorder)
        return std::nullopt;
    const bool bHandled = uMsg == WM_SETCURSOR   ? OnSetCursorMessage()
                          : IsMouseMessage(uMsg) ? OnMouseMessage(msg)
                                                 : OnKeyboardMessage(msg);
    if (!bHandled)
        return std::nullopt;
    return uMsg == WM_SETCURSOR || uMsg == WM_INPUTLANGCHANGE ? TRUE : 0;
}

bool CASView::OnKeyboardMessage(const MSG& msg)
{
    if (!m_picture.Get())
        return false;
    m_pruxrecorder->keyboard_input(&msg);
    return true;
}

bool CASView::OnMouseMessage(const MSG& msg)
{
    const std::optional<PictureLayout> layout = Layout();
    if (!layout)
        return false;
    const VantuRect rcLogical = Rescale(layout->source, m_picture.Size(), m_logicalSize);
    m_pruxrecorder->set_mapping(&rcLogical, &layout->destination);
    m_pruxrecorder->mouse_input(&msg);
    return true;
}

bool CASView::OnSetCursorMessage()
{
    const HCURSOR hCursor = m_windowCursor.CreateCursorHandle(m_cursor);
    if (hCursor)
        SetCursor(hCursor);
    return hCursor != nullptr;
}

// Without this the cursor would keep its old shape until the mouse moves.
void CASView::ApplyWindowCursor()
{
    POINT position{};
    if (GetFocus() != m_window || !GetCursorPos(&position) || WindowFromPoint(position) != m_window ||
        !IsWindowEnabled(m_window))
        return;

    const CAutoLock lock(m_cs);
    if (const HCURSOR hCursor = IsControlling() ? m_windowCursor.CreateCursorHandle(m_cursor) : ClassCursor(m_window))
        SetCursor(hCursor);
}

} // namespace vantu
