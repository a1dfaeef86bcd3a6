/*
 * Owns a child window and ties its lifetime and messages to a CViewWindow object. Create passes
 * the object through the creation parameters, WM_CREATE stores it in the window's user data, and
 * WindowProc finds it there to route later messages to OnMessage and on to the owner. Other
 * threads record changes with the Request methods and then call ApplyRequests, which posts a
 * message if it is not on the window's thread. Destroy cuts the link to the object before the
 * window goes.
 */
#include "sharing/view/view_window.h"

#include "core/os/system.h"
#include "core/os/windows/module.h"

#include <utility>

namespace vantu {
namespace {

constexpr wchar_t kViewProperty[] = L"vopa_as_view_prop_vantu"; // Lets others tell that a window is a view.
// Must differ from the owner's messages, as OnMessage handles it before the owner could see it.
constexpr UINT kMsgApplyRequests = CViewWindow::kMsgApplyCursor + 1;

} // namespace

bool CViewWindow::Create(const TraceSite& site, HWND hParent)
{
    const std::wstring strClass = UniqueWindowClassName(L"CASView_");
    const WNDCLASSW windowClass{.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                .lpfnWndProc = WindowProc,
                                .hInstance = ModuleHandle(),
                                .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                                .lpszClassName = strClass.c_str()};
    if (!RegisterClassW(&windowClass)) {
        site.Error("RegisterClass failed, errorcode = 0x%x.", LastSystemError());
        return false;
    }
    // Stored as soon as the class is registered, so that Destroy unregisters it even when creating
    // the window fails below.
    m_strClass = strClass;

    // Set before the window exists, because Destroy and ApplyRequests compare against it.
    m_dwThreadId = GetCurrentThreadId();
    m_hWnd = CreateWindowExW(0, strClass.c_str(), nullptr, WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0, hParent,
                             nullptr, ModuleHandle(), this);
    if (!m_hWnd)
        site.Error("CreateWindow failed, errorcode = 0x%x.", LastSystemError());
    return m_hWnd != nullptr;
}

void CViewWindow::Destroy()
{
    // The exchange lets one caller take the handle. A second call, or one after the parent took
    // the window along, finds null and goes straight to the class.
    if (const HWND hWnd = m_hWnd.exchange(nullptr)) {
        // With the user data cleared, the messages sent during destruction go to DefWindowProcW
        // and no longer reach this object. OnMessage therefore does not see WM_DESTROY, and the
        // property is removed here instead.
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        RemovePropW(hWnd, kViewProperty);
        if (GetCurrentThreadId() == m_dwThreadId) {
            DestroyWindow(hWnd);
        } else {
            // Only its own thread can destroy it, by which time this module may be gone.
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
            // DefWindowProcW answers WM_CLOSE by destroying the window, on the thread that owns
            // it.
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
        }
    }
    if (!m_strClass.empty())
        UnregisterClassW(std::exchange(m_strClass, {}).c_str(), ModuleHandle());
}

void CViewWindow::Post(UINT uMsg) const
{
    if (const HWND hWnd = m_hWnd)
        PostMessageW(hWnd, uMsg, 0, 0);
}

void CViewWindow::Invalidate() const
{
    if (const HWND hWnd = m_hWnd)
        InvalidateRect(hWnd, nullptr, FALSE);
}

void CViewWindow::RequestMove(const VantuRect& rect)
{
    const CAutoLock lock(m_csRequests);
    // Requests do not queue up: of two moves noted before the next ApplyRequests, the later one
    // wins.
    m_requests.rect = rect;
}

void CViewWindow::RequestEnable(bool bEnable)
{
    const CAutoLock lock(m_csRequests);
    m_requests.enable = bEnable;
}

void CViewWindow::RequestFocus()
{
    const CAutoLock lock(m_csRequests);
    m_requests.bFocus = true;
}

void CViewWindow::ApplyRequests()
{
    if (GetCurrentThreadId() != m_dwThreadId || !m_hWnd)
        return Post(kMsgApplyRequests);

    Requests requests;
    {
        const CAutoLock lock(m_csRequests);
        // Takes all requests and leaves an empty set. The lock is released before the calls below,
        // since these send messages into the window procedure, which may run code that makes new
        // requests.
        std::swap(requests, m_requests);
    }
    if (requests.rect) {
        // MoveWindow is told not to repaint, so the whole window is invalidated separately.
        MoveWindow(m_hWnd, requests.rect->x, requests.rect->y, requests.rect->width, requests.rect->height, FALSE);
        Invalidate();
    }
    // Enabling comes before focusing because a disabled window cannot take the focus, and Create
    // makes the window disabled.
    if (requests.enable)
        EnableWindow(m_hWnd, *requests.enable);
    if (requests.bFocus)
        SetFocus(m_hWnd);
}

LRESULT CALLBACK CViewWindow::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) {
        const void* const pCreated = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreated));
    }
    // Messages that arrive before WM_CREATE, such as WM_NCCREATE, find null here and get the
    // default handling.
    auto* const pWindow = reinterpret_cast<CViewWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    const std::optional<LRESULT> result = pWindow ? pWindow->OnMessage(hWnd, uMsg, wParam, lParam) : std::nullopt;
    return result ? *result : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

std::optional<LRESULT> CViewWindow::OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE: SetPropW(hWnd, kViewProperty, reinterpret_cast<HANDLE>(1)); return 0;
    // Reached when the window is destroyed from outside, for instance with its parent. Clearing
    // the handle makes later posts and a later Destroy skip the window.
    case WM_DESTROY:
        RemovePropW(hWnd, kViewProperty);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        m_hWnd = nullptr;
        return 0;
    case kMsgApplyRequests: ApplyRequests(); return 0;
    default: return m_owner.OnWindowMessage(uMsg, wParam, lParam);
    }
}

} // namespace vantu
