/*
 * Shows a frame with headings and up to two pane windows over it, and plays the user's mouse in
 * them. Each window keeps a pointer to its owner, a CWindow or a Pane, in its user data, and the
 * window procedures find their object through it. Messages are handled only while the thread is
 * inside Run, which the constructor and the mouse methods call too, so painting and timers can run
 * during those calls. Closing the frame only sets a flag that ends Run; the destructor destroys
 * the window.
 */
#include "window.h"

#include "check.h"

#include <objidl.h>

#include <gdiplus.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

constexpr int kMargin = 16;
constexpr int kHeadingHeight = 44;
constexpr COLORREF kFrameColor = RGB(28, 31, 38);
constexpr COLORREF kHeadingColor = RGB(226, 230, 238);
constexpr CLSID kPngEncoder{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Gives 16 for the first pane and 16 + 656 = 672 for the second. One index past the last pane
// gives the frame's inner width, margin included.
constexpr int PaneX(int nIndex)
{
    return kMargin + nIndex * (CWindow::kPaneSize.width + kMargin);
}

// The soak makes the windows of a call and a share on two threads at once. Under Wine, a RegisterClassW that meets
// another thread's registration of the same class fails as if the class were there, but CreateWindowW does not find it
// until the other one has returned.
void Register(const wchar_t* szClass, WNDPROC pfnProc)
{
    static std::mutex s_mutex;
    const WNDCLASSW windowClass{
        .lpfnWndProc = pfnProc, .hCursor = LoadCursorW(nullptr, IDC_ARROW), .lpszClassName = szClass};
    const std::lock_guard lock(s_mutex);
    RegisterClassW(&windowClass); // Fails, harmlessly, for each window after the first of its class.
}

HWND Create(const wchar_t* szClass, WNDPROC pfnProc, void* pOwner, DWORD dwStyle, HWND hParent, const RECT& rc)
{
    Register(szClass, pfnProc);
    HWND hWnd = CreateWindowW(szClass, L"Vantu", dwStyle | WS_CLIPCHILDREN, rc.left, rc.top, rc.right - rc.left,
                              rc.bottom - rc.top, hParent, nullptr, nullptr, nullptr);
    if (!hWnd)
        GiveUp("CreateWindowW of a %ls gave error %lu", szClass, GetLastError());
    // The owner is set only now, so messages sent during creation find a null pointer, and the
    // window procedures check for that. It has to be set before ShowWindow, which brings messages
    // that need it.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pOwner));
    ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    return hWnd;
}

template <class Owner>
Owner* OwnerOf(HWND hWnd)
{
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

template <class Paint>
LRESULT OnPaint(HWND hWnd, Paint paint)
{
    PAINTSTRUCT painting;
    // BeginPaint also marks the window as painted. Without it Windows would keep sending WM_PAINT.
    paint(BeginPaint(hWnd, &painting));
    EndPaint(hWnd, &painting);
    return 0;
}

bool SavePng(HBITMAP hBitmap, const std::filesystem::path& path)
{
    const Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &startup, nullptr);
    // The GDI+ bitmap is a temporary that ends with this statement, as it must be gone before
    // GdiplusShutdown.
    const bool bSaved = Gdiplus::Bitmap(hBitmap, nullptr).Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
    Gdiplus::GdiplusShutdown(token);
    return bSaved;
}

} // namespace

CWindow::CWindow(int nTop, std::wstring leftHeading, std::wstring rightHeading)
    : left{std::move(leftHeading)}, right{std::move(rightHeading)}
{
    constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
    constexpr int kLeft = 60;
    // ClientSize looks at the right heading, which the initialiser list has already set.
    // AdjustWindowRect then grows the rectangle by the caption and borders, so the panes keep
    // their full size.
    RECT rcFrame{kLeft, nTop, kLeft + ClientSize().cx, nTop + ClientSize().cy};
    AdjustWindowRect(&rcFrame, kStyle, FALSE);
    m_hWnd = Create(L"VantuDemoFrame", FrameProc, this, kStyle, nullptr, rcFrame);

    // Owned windows and not children: Debian 12's Wine shows no Direct3D in a child window.
    const RECT rcPane{0, 0, kPaneSize.width, kPaneSize.height};
    for (Pane* pPane : {&left, &right}) {
        if (!pPane->heading.empty())
            pPane->hWnd = Create(L"VantuDemoPane", PaneProc, pPane, WS_POPUP, m_hWnd, rcPane);
    }
    PlacePanes();
    SetForegroundWindow(m_hWnd);

    // A window cannot be captured before it is on the screen.
    constexpr uint32_t kAppearMs = 100;
    Run(kAppearMs);
}

// One pane needs 672 by 420 pixels and two need 1328 by 420.
SIZE CWindow::ClientSize() const
{
    return {PaneX(right.heading.empty() ? 1 : 2), kHeadingHeight + kPaneSize.height + kMargin};
}

// Owned windows do not move with their owner, so FrameProc calls this on each WM_MOVE.
void CWindow::PlacePanes() const
{
    int nIndex = 0;
    for (const Pane* pPane : {&left, &right}) {
        POINT corner{PaneX(nIndex++), kHeadingHeight};
        ClientToScreen(m_hWnd, &corner);
        SetWindowPos(pPane->hWnd, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Windows destroys the panes along with the frame that owns them.
CWindow::~CWindow()
{
    DestroyWindow(m_hWnd);
}

bool CWindow::Run(uint32_t ulMs)
{
    const DWORD dwStart = timeGetTime();
    // The unsigned subtraction stays right when timeGetTime wraps round. The time is checked after
    // each message, so a steady flow of them cannot hold the loop much beyond ulMs, and the wait
    // below never gets a negative time.
    for (DWORD dwElapsed = 0; dwElapsed < ulMs && !m_bClosed; dwElapsed = timeGetTime() - dwStart) {
        if (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, ulMs - dwElapsed, QS_ALLINPUT);
        }
    }
    return !m_bClosed;
}

void CWindow::PointAt(const Pane& pane, POINT point)
{
    constexpr uint32_t kHandMovesMs = 60;
    ClientToScreen(pane.hWnd, &point);
    SetCursorPos(point.x, point.y);
    // A move by nothing, which adds an input event without shifting the cursor. Run then lets the
    // windows react to it.
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    Run(kHandMovesMs);
}

void CWindow::Drag(const Pane& pane, POINT from, POINT to)
{
    PointAt(pane, from);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    PointAt(pane, to);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    // Points at the same place again to give the release of the button time to be handled.
    PointAt(pane, to);
}

void CWindow::SaveScreenshot(const std::string& path) const
{
    // From the screen, because the window's own device context does not show what Direct3D has drawn.
    POINT origin{};
    ClientToScreen(m_hWnd, &origin);
    HDC hdcScreen = GetDC(nullptr);
    HDC hdcCopy = CreateCompatibleDC(hdcScreen);
    HBITMAP hCopy = CreateCompatibleBitmap(hdcScreen, ClientSize().cx, ClientSize().cy);
    SelectObject(hdcCopy, hCopy);
    BitBlt(hdcCopy, 0, 0, ClientSize().cx, ClientSize().cy, hdcScreen, origin.x, origin.y, SRCCOPY | CAPTUREBLT);
    // Releases the bitmap from the context before GDI+ reads it in SavePng.
    DeleteDC(hdcCopy);
    ReleaseDC(nullptr, hdcScreen);

    std::printf(SavePng(hCopy, path) ? "screenshot: %s\n" : "the screenshot could not be written to %s\n",
                path.c_str());
    DeleteObject(hCopy);
}

LRESULT CALLBACK CWindow::FrameProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam)
{
    auto* pWindow = OwnerOf<CWindow>(hWnd);
    if (pWindow && uMessage == WM_PAINT)
        return OnPaint(hWnd, [pWindow](HDC hdc) { pWindow->PaintHeadings(hdc); });
    if (pWindow && uMessage == WM_MOVE)
        pWindow->PlacePanes();
    if (pWindow && uMessage == WM_CLOSE) {
        pWindow->m_bClosed = true;
        return 0;
    }
    return DefWindowProcW(hWnd, uMessage, wParam, lParam);
}

LRESULT CALLBACK CWindow::PaneProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam)
{
    const auto* pPane = OwnerOf<Pane>(hWnd);
    // A pane without onPaint, such as one that a renderer fills, gets the default handling.
    if (pPane && pPane->onPaint && uMessage == WM_PAINT)
        return OnPaint(hWnd, pPane->onPaint);
    return DefWindowProcW(hWnd, uMessage, wParam, lParam);
}

void CWindow::PaintHeadings(HDC hdc) const
{
    const RECT rcAll{0, 0, ClientSize().cx, ClientSize().cy};
    SetDCBrushColor(hdc, kFrameColor);
    FillRect(hdc, &rcAll, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));

    HGDIOBJ hOldFont = SelectObject(hdc, CreateUiFont(18, FW_SEMIBOLD));
    SetTextColor(hdc, kHeadingColor);
    SetBkMode(hdc, TRANSPARENT);
    int i = 0;
    for (const Pane* pPane : {&left, &right}) {
        const int x = PaneX(i++);
        RECT rcHeading{x, 0, x + kPaneSize.width, kHeadingHeight};
        DrawTextW(hdc, pPane->heading.c_str(), -1, &rcHeading, DT_SINGLELINE | DT_VCENTER);
    }
    // Selecting the old font returns the one created above, which can be deleted once it is out of
    // the context.
    DeleteObject(SelectObject(hdc, hOldFont));
}

HFONT CreateUiFont(int nHeight, int nWeight)
{
    // A negative height asks for the height of the characters, without the internal leading.
    return CreateFontW(-nHeight, 0, 0, 0, nWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, L"Open Sans");
}
