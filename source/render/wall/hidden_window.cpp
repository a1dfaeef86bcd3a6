/*
 * Ties a window to an object that may be destroyed on a different thread. WindowProc finds the
 * object through the window's user data, takes a shared reference to its link, and calls the
 * handler under the link's lock. The shared lock covers only that lookup, so a slow handler of one
 * window does not hold up the others. Destroy cuts these ties in order: handler, user data,
 * window, class.
 */
#include "render/wall/hidden_window.h"

#include "core/os/system.h"
#include "core/os/windows/module.h"

#include <utility>
#include <vector>

namespace vantu {
namespace {

struct SharedState
{
    CCriticalSection cs; // Also keeps a window's user data from being cleared while it is followed.
    std::vector<ATOM> retiredClasses VANTU_GUARDED_BY(cs);
};

SharedState& Shared()
{
    static SharedState s_state;
    return s_state;
}

// A class cannot be unregistered until its window has gone, so each call tries the leftovers of earlier ones too.
void RetireClass(ATOM windowClass)
{
    const CAutoLock lock(Shared().cs);
    Shared().retiredClasses.push_back(windowClass);
    std::erase_if(Shared().retiredClasses,
                  [](ATOM retired) { return UnregisterClassW(MAKEINTRESOURCEW(retired), ModuleHandle()); });
}

} // namespace

bool CHiddenWindow::Create(const wchar_t* szClassPrefix, IHandler& handler, const COperationTrace& trace)
{
    const std::wstring strClass = UniqueWindowClassName(szClassPrefix);
    const WNDCLASSW windowClass{
        .lpfnWndProc = WindowProc, .hInstance = ModuleHandle(), .lpszClassName = strClass.c_str()};
    m_class = RegisterClassW(&windowClass);
    if (m_class == 0)
        return trace.Error(" RegisterClass failed, errorcode = 0x%x.", LastSystemError());

    m_hWnd = CreateWindowExW(0, strClass.c_str(), nullptr, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                             nullptr, nullptr, ModuleHandle(), nullptr);
    // The registered class stays in m_class, and Destroy retires it.
    if (!m_hWnd)
        return trace.Error(" CreateWindow failed, errorcode = 0x%x.", LastSystemError());

    m_pLink->pHandler = &handler;
    // Messages sent during CreateWindowExW find no user data yet and go to DefWindowProcW.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void CHiddenWindow::Detach()
{
    const CAutoLock lock(m_pLink->cs);
    m_pLink->pHandler = nullptr;
}

// Can be called again, since the handle and the atom are both taken out on first use. The atom is
// compared because a handle value can be reused for somebody else's window once ours has gone.
void CHiddenWindow::Destroy()
{
    Detach();
    // The window is gone already if its thread has ended.
    if (const HWND hWnd = std::exchange(m_hWnd, nullptr); hWnd && GetClassWord(hWnd, GCW_ATOM) == m_class) {
        {
            const CAutoLock lock(Shared().cs);
            // LinkOf follows this pointer under the same lock, so after this no thread can still
            // reach the object through the window.
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        }
        if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId()) {
            DestroyWindow(hWnd);
        } else {
            // By then the engine may have been unloaded.
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
            // DestroyWindow works only on the window's own thread. Elsewhere WM_CLOSE is posted,
            // which DefWindowProcW answers there by destroying the window.
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
        }
    }
    if (m_class != 0)
        RetireClass(std::exchange(m_class, 0));
}

std::shared_ptr<CHiddenWindow::Link> CHiddenWindow::LinkOf(HWND hWnd)
{
    const CAutoLock lock(Shared().cs);
    const auto* pWindow = reinterpret_cast<CHiddenWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    // The copied shared_ptr keeps the link and its lock alive even if the object is destroyed
    // before the caller is finished.
    return pWindow ? pWindow->m_pLink : nullptr;
}

LRESULT CALLBACK CHiddenWindow::WindowProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam)
{
    if (const std::shared_ptr<Link> pLink = LinkOf(hWnd)) {
        const CAutoLock lock(pLink->cs);
        if (pLink->pHandler && pLink->pHandler->OnMessage(uMessage))
            return 0;
    }
    return DefWindowProcW(hWnd, uMessage, wParam, lParam);
}

} // namespace vantu
