#include "sharing/view/remote_control.h"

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

HCURSOR ClassCursor(HWND hWnd)
{
    const auto hCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hWnd, GCLP_HCURSOR));
    return hCursor ? hCursor : LoadCursorW(nullptr, IDC_ARROW);
}

} // namespace

std::optional<CViewRemoteControl::CursorChange> CViewRemoteControl::ChangeMode(ASInteractiveMode mode,
                                                                               const CLibraryViewer& viewer, HWND hWnd)
{
    if (mode == kInteractiveRemoteControl) {
        if (!CreateControlObject(viewer, hWnd))
            return std::nullopt;
        m_interactiveMode = mode;
        return CursorChange::kToWindow;
    }

    const bool bWasControlling = IsControlling();
    DestroyControlObject();
    m_interactiveMode = mode;
    return bWasControlling ? CursorChange::kToDrawn : CursorChange::kNone;
}

bool CViewRemoteControl::CreateControlObject(const CLibraryViewer& viewer, HWND hWnd)
{
    const TraceSite site{m_pOwner, "CASView", "CreateControlObject"};
    RuxPtr<rux_recorder> pRecorder = viewer.GetRecorder();
    if (!pRecorder || !CheckRux(site, "m_pruxrecorder->create", pRecorder->create(hWnd, this, m_ulAppData)))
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

void CViewRemoteControl::DestroyControlObject()
{
    if (const RuxPtr<rux_recorder> pRecorder = std::move(m_pruxrecorder)) {
        pRecorder->stop();
        pRecorder->destroy();
    }
}

KvResult CViewRemoteControl::SyncClipboardData(const TraceSite& site, const void* pData, uint32_t ulDataLen)
{
    if (!m_pruxrecorder) {
        site.Error("NULL == m_pruxrecorder!");
        return kFailed;
    }
    return OkOrFailed(
        CheckRux(site, "m_pruxrecorder->set_clip", m_pruxrecorder->set_clip(rux_clip_text, pData, ulDataLen)));
}

void CViewRemoteControl::SetAppData(const TraceSite& site, uint32_t appdata, const CLibraryViewer& viewer, HWND hWnd)
{
    m_ulAppData = appdata;
    if (!m_pruxrecorder)
        return;
    site.Info("recreate ruxrecorder.");
    DestroyControlObject();
    (void)CreateControlObject(viewer, hWnd); // Traced; without a recorder the view no longer controls.
}

ruxret CViewRemoteControl::on_control_data(const void* pData, uint32_t ulLen, uint32_t ulAppData)
{
    if (IASControlSink* const pSink = m_pControlSink)
        (void)pSink->OnControlEvent(pData, ulLen, ulAppData); // the observer's answer is not looked at
    return rux_ok;
}

void CViewRemoteControl::OnFocusChange(bool bFocused)
{
    if (m_pruxrecorder && bFocused)
        m_pruxrecorder->start();
    else if (m_pruxrecorder)
        m_pruxrecorder->stop();
}

std::optional<MSG> CViewRemoteControl::InputMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if ((!IsKeyboardMessage(uMsg) && !IsMouseMessage(uMsg) && uMsg != WM_SETCURSOR) || GetFocus() != hWnd)
        return std::nullopt;

    const DWORD dwPosition = GetMessagePos();
    return MSG{hWnd,
               uMsg,
               wParam,
               lParam,
               static_cast<DWORD>(GetMessageTime()),
               {GET_X_LPARAM(dwPosition), GET_Y_LPARAM(dwPosition)}};
}

std::optional<LRESULT> CViewRemoteControl::OnInputMessage(const MSG& msg, const CViewContent& content,
                                                          const CRenderObjectHolder& renderer)
{
    if (!m_pruxrecorder)
        return std::nullopt;
    const bool bHandled = msg.message == WM_SETCURSOR   ? OnSetCursorMessage(content.Cursor())
                          : IsMouseMessage(msg.message) ? OnMouseMessage(msg, content, renderer)
                                                        : OnKeyboardMessage(msg, content);
    if (!bHandled)
        return std::nullopt;
    return msg.message == WM_SETCURSOR || msg.message == WM_INPUTLANGCHANGE ? TRUE : 0;
}

bool CViewRemoteControl::OnKeyboardMessage(const MSG& msg, const CViewContent& content)
{
    if (!content.HasPicture())
        return false;
    m_pruxrecorder->keyboard_input(&msg);
    return true;
}

bool CViewRemoteControl::OnMouseMessage(const MSG& msg, const CViewContent& content,
                                        const CRenderObjectHolder& renderer)
{
    const std::optional<PictureLayout> layout = content.Layout(renderer);
    if (!layout)
        return false;
    const VantuRect rcLogical = content.ToLogical(layout->source);
    m_pruxrecorder->set_mapping(&rcLogical, &layout->destination);
    m_pruxrecorder->mouse_input(&msg);
    return true;
}

bool CViewRemoteControl::OnSetCursorMessage(const CRemoteCursor& cursor)
{
    const HCURSOR hCursor = m_windowCursor.CreateCursorHandle(cursor);
    if (hCursor)
        SetCursor(hCursor);
    return hCursor != nullptr;
}

bool CViewRemoteControl::IsCursorOver(HWND hWnd)
{
    POINT position{};
    return GetFocus() == hWnd && GetCursorPos(&position) && WindowFromPoint(position) == hWnd && IsWindowEnabled(hWnd);
}

// Without this the cursor would keep its old shape until the mouse moves.
void CViewRemoteControl::ApplyWindowCursor(HWND hWnd, const CRemoteCursor& cursor)
{
    if (const HCURSOR hCursor = IsControlling() ? m_windowCursor.CreateCursorHandle(cursor) : ClassCursor(hWnd))
        SetCursor(hCursor);
}

} // namespace vantu
