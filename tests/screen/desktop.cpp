/*
 * Plays the local user and looks at the screen for the sharing tests. Mouse and keyboard events
 * are injected into the system, and PumpInput then dispatches what reached the calling thread's
 * windows, where CPaintedWindow notes it as text. Screen contents come back as images that Becomes
 * compares, pumping until they agree. Since a thread receives messages just for its own windows,
 * these functions belong on the thread that created the windows.
 */
#include "screen/desktop.h"

#include "render/common/gdi_surface.h"

#include <windowsx.h>

namespace vantu {

namespace {

// Reading the screen is a round trip, so the X server has done what was asked of it before, such as moving the pointer.
void AwaitXServer()
{
    CaptureScreen({0, 0, 1, 1});
}

} // namespace

void PumpInput()
{
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

testing::AssertionResult Becomes(const std::function<Image()>& actual, const Image& expected, Tolerance tolerance)
{
    std::string strDifference;
    // A failure recorded elsewhere in the test also ends the wait. The difference is then still
    // set, so the result below is a failure and not a match.
    const bool bSame = PumpUntil([&] {
        strDifference = Difference(actual(), expected, tolerance);
        return strDifference.empty() || testing::Test::HasFailure();
    });
    return testing::AssertionResult(bSame && strDifference.empty()) << strDifference;
}

CPaintedWindow::CPaintedWindow(VantuPoint position, const Image& image) : m_image(image)
{
    const WNDCLASSW windowClass{
        .lpfnWndProc = WindowProc, .hCursor = LoadCursorW(nullptr, IDC_ARROW), .lpszClassName = L"PaintedWindow"};
    RegisterClassW(&windowClass);
    m_hWnd = CreateWindowW(windowClass.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, position.x, position.y,
                           image.width, image.height, nullptr, nullptr, nullptr, nullptr);
    // Messages sent during CreateWindowW arrive before this pointer is set; WindowProc finds null
    // and leaves them to DefWindowProcW.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    PumpInput();
}

void CPaintedWindow::Show(const Image& image)
{
    m_image = image;
    SetWindowPos(m_hWnd, nullptr, 0, 0, image.width, image.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A window that keeps its size is not repainted by SetWindowPos, so the new image needs this.
    // The painting itself happens at the next pump.
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPaintedWindow::MoveTo(VantuPoint position)
{
    SetWindowPos(m_hWnd, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPaintedWindow::Activate() const
{
    SetForegroundWindow(m_hWnd);
    SetFocus(m_hWnd);
    // When the X server reports the new focus, Wine resets the modifier keys: let that happen now.
    PumpInput();
    AwaitXServer();
    PumpInput();
}

LRESULT CALLBACK CPaintedWindow::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto* const pWindow = reinterpret_cast<CPaintedWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    return pWindow && pWindow->OnMessage(uMsg, wParam, lParam) ? 0 : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

bool CPaintedWindow::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const std::string strPoint =
        ' ' + std::to_string(GET_X_LPARAM(lParam)) + ',' + std::to_string(GET_Y_LPARAM(lParam));
    switch (uMsg) {
    case WM_LBUTTONDOWN: input.push_back("down1" + strPoint); return true;
    case WM_RBUTTONDOWN: input.push_back("down2" + strPoint); return true;
    case WM_MBUTTONDOWN: input.push_back("down3" + strPoint); return true;
    // The high word is 1 or 2 for the extra buttons, giving "down4" and "down5".
    case WM_XBUTTONDOWN: input.push_back("down" + std::to_string(3 + HIWORD(wParam)) + strPoint); return true;
    case WM_LBUTTONUP: input.push_back("up1"); return true;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP: input.push_back("up"); return true;
    case WM_MOUSEWHEEL: input.push_back("wheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wParam))); return true;
    case WM_MOUSEHWHEEL: input.push_back("sidewheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wParam))); return true;
    case WM_CHAR:
        input.push_back("char " + (wParam < 128 ? std::string(1, char(wParam)) : std::to_string(wParam)));
        return true;
    // Handling the system keys here keeps DefWindowProcW from acting on them, such as opening a
    // menu on Alt or closing the window on Alt+F4.
    case WM_SYSKEYDOWN: input.push_back("syskey " + std::to_string(wParam)); return true;
    case WM_SYSKEYUP:
    case WM_SYSCHAR: return true;
    case WM_PAINT: {
        // The negative height tells GDI that the first row in memory is the top one.
        const BITMAPINFO info{{sizeof(BITMAPINFOHEADER), m_image.width, -m_image.height, 1, 32}};
        PAINTSTRUCT paint;
        SetDIBitsToDevice(BeginPaint(m_hWnd, &paint), 0, 0, m_image.width, m_image.height, 0, 0, 0, m_image.height,
                          m_image.pixels.data(), &info, DIB_RGB_COLORS);
        return EndPaint(m_hWnd, &paint);
    }
    default: return false;
    }
}

Image TakeImage(HBITMAP hBitmap)
{
    Image image = hBitmap ? ImageOf(hBitmap) : Image();
    DeleteObject(hBitmap);
    // GDI does not keep the top byte meaningful, so it is cleared before pixels are compared.
    for (Rgb& pixel : image.pixels)
        pixel &= kWhite;
    return image;
}

Image CaptureScreen(const VantuRect& area)
{
    CGdiSurface surface;
    EXPECT_TRUE(surface.Create({area.width, area.height}));
    const HDC hScreen = GetDC(nullptr);
    // CAPTUREBLT includes layered windows, which a plain copy of the screen may leave out.
    BitBlt(surface.Dc(), 0, 0, area.width, area.height, hScreen, area.x, area.y, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, hScreen);
    return TakeImage(surface.Detach());
}

void MoveMouse(HWND hWnd, VantuPoint point, DWORD dwButtonFlags)
{
    POINT screen{point.x, point.y};
    ClientToScreen(hWnd, &screen);
    // Absolute positions run from 0 to 65535 across the screen. Adding half a pixel keeps the
    // rounding from landing one pixel short: at a width of 1000, x = 100 gives 6586, which maps
    // back to 100.49, while 6553 would give 99.99.
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | dwButtonFlags,
                (screen.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN),
                (screen.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN), 0, 0);
    PumpInput();
}

void SendMouse(DWORD dwFlags, DWORD dwData)
{
    // Without MOUSEEVENTF_MOVE the zeros move nothing, and the event happens where the pointer
    // already is.
    mouse_event(dwFlags, 0, 0, dwData, 0);
    PumpInput();
}

void Click(HWND hWnd, VantuPoint point)
{
    DragMouse(hWnd, point, point);
}

void DragMouse(HWND hWnd, VantuPoint from, VantuPoint to)
{
    // A window may hear late where the pointer was before the drag, and a stroke would then pass through that place;
    // so the pointer is where the drag starts, in the X server too, before the button goes down.
    MoveMouse(hWnd, from);
    AwaitXServer();
    // Each button event names its place: the X server may echo an earlier move late to another thread's window.
    MoveMouse(hWnd, from, MOUSEEVENTF_LEFTDOWN);
    MoveMouse(hWnd, to, MOUSEEVENTF_LEFTUP);
}

void ParkMouse()
{
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, UINT16_MAX, UINT16_MAX, 0, 0);
    PumpInput();
    AwaitXServer();
}

void SendKey(WORD wVirtualKey, bool bDown)
{
    keybd_event(static_cast<BYTE>(wVirtualKey), static_cast<BYTE>(MapVirtualKeyW(wVirtualKey, MAPVK_VK_TO_VSC)),
                bDown ? 0 : KEYEVENTF_KEYUP, 0);
    PumpInput();
}

void PressKey(WORD wVirtualKey)
{
    SendKey(wVirtualKey, true);
    SendKey(wVirtualKey, false);
}

} // namespace vantu
