// Windows and a user for the tests of sharing.
#pragma once

#include "render/support/test_window.h"
#include "screen/sharing_collector.h"
#include "support/wait.h"

namespace vantu {

constexpr Rgb kBlack = 0;
constexpr Rgb kWhite = 0xFFFFFF;

// Also turns key presses into characters.
void PumpInput();

// Eventually, for a thread that owns windows.
template <class Condition>
[[nodiscard]] bool PumpUntil(Condition condition)
{
    return Eventually([&] {
        PumpInput();
        return condition();
    });
}

// Pumps until the images that `actual` gives agree with the expected one.
testing::AssertionResult Becomes(const std::function<Image()>& actual, const Image& expected,
                                 Tolerance tolerance = {0, 0});

// A window that shows an image and notes the input that it gets, as "down1 10,20", "up1", "wheel 120", "char a"...
class CPaintedWindow
{
public:
    CPaintedWindow(VantuPoint position, const Image& image);
    CPaintedWindow(const CPaintedWindow&) = delete;
    ~CPaintedWindow() { DestroyWindow(m_hWnd); }

    HWND Handle() const { return m_hWnd; }
    // Takes the image's size.
    void Show(const Image& image);
    void MoveTo(VantuPoint position);
    void Activate() const;

    std::vector<std::string> input;

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

    Image m_image;
    HWND m_hWnd;
};

// The bitmap's colours, without their alpha; deletes the bitmap. Null gives an empty image.
Image TakeImage(HBITMAP hBitmap);
Image CaptureScreen(const VantuRect& area);

// The local user. Points are in a window's client area, and each action has been dispatched when it returns.
void MoveMouse(HWND hWnd, VantuPoint point, DWORD dwButtonFlags = 0);
void SendMouse(DWORD dwFlags, DWORD dwData = 0);
void Click(HWND hWnd, VantuPoint point);
void DragMouse(HWND hWnd, VantuPoint from, VantuPoint to);
void SendKey(WORD wVirtualKey, bool bDown);
void PressKey(WORD wVirtualKey);
// Moves the pointer to the screen's last pixel, where no test puts a window, so that no window appears under it: a
// window that did might hear of the pointer there only within the next drag.
void ParkMouse();

} // namespace vantu
