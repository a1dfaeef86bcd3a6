#include "ruxshare/common/window.h"

#include "core/os/lock.h"
#include "core/os/windows/module.h"

#include <iterator>

namespace vantu::rux {
namespace {

constexpr wchar_t kWindowClass[] = L"VantuShareWindow";
constexpr wchar_t kDecorationClass[] = L"VantuShareDecoration";

// A class must be gone before the library is unloaded, so every window registers it and tries to unregister it, which
// only the last can. The lock keeps one thread's attempt from falling between another's two steps.
const CCriticalSection g_csClasses;

} // namespace

CWindow::CWindow(const Options& options, Handler handler)
    : m_szClass(options.bDecoration ? kDecorationClass : kWindowClass), m_handler(std::move(handler))
{
    const WNDCLASSW windowClass{.style = CS_HREDRAW | CS_VREDRAW,
                                .lpfnWndProc = WindowProc,
                                .hInstance = ModuleHandle(),
                                .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                                .lpszClassName = m_szClass};
    const VantuRect& rc = options.rect;

    const CAutoLock lock(g_csClasses);
    RegisterClassW(&windowClass);
    m_hWnd = CreateWindowExW(options.dwExStyle, m_szClass, options.szTitle, options.dwStyle, rc.x, rc.y, rc.width,
                             rc.height, options.hParent, nullptr, ModuleHandle(), nullptr);
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CWindow::~CWindow()
{
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);

    const CAutoLock lock(g_csClasses);
    UnregisterClassW(m_szClass, ModuleHandle());
}

void CWindow::Place(const VantuRect& rect, std::optional<HWND> hInsertAfter) const
{
    SetWindowPos(m_hWnd, hInsertAfter.value_or(nullptr), rect.x, rect.y, rect.width, rect.height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | (hInsertAfter ? 0 : SWP_NOZORDER));
}

VantuRect CWindow::ClientRect() const
{
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    return FromRECT(rc);
}

LRESULT CWindow::Paint(const std::function<void(HDC)>& draw) const
{
    PAINTSTRUCT paint;
    if (const HDC hDC = BeginPaint(m_hWnd, &paint)) {
        draw(hDC);
        EndPaint(m_hWnd, &paint);
    }
    return 0;
}

bool CWindow::IsDecoration(HWND hWnd)
{
    wchar_t szClass[std::size(kDecorationClass) + 1] = {};
    GetClassNameW(hWnd, szClass, std::size(szClass));
    return wcscmp(szClass, kDecorationClass) == 0;
}

LRESULT CALLBACK CWindow::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const auto* pWindow = reinterpret_cast<CWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pWindow && pWindow->m_handler) {
        if (const std::optional<LRESULT> result = pWindow->m_handler(uMsg, wParam, lParam))
            return *result;
    }
    // Only its owner closes a window.
    return uMsg == WM_CLOSE ? 0 : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

CTicker::CTicker(UINT uIntervalMs, std::function<void()> tick)
    : m_window({.dwStyle = 0, .hParent = HWND_MESSAGE},
               [tick = std::move(tick)](UINT uMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                   if (uMsg != WM_TIMER)
                       return std::nullopt;
                   tick();
                   return 0;
               })
{
    SetTimer(m_window, 1, uIntervalMs, nullptr);
}

} // namespace vantu::rux
