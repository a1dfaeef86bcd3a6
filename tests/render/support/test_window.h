#pragma once

#include "render/support/image.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

namespace vantu {

// Covers the label that GDI draws into the top left corner.
constexpr VantuRect kGdiLabelArea{0, 0, 36, 20};

// A visible window without a frame, owned by the thread that makes it.
class CTestWindow
{
public:
    explicit CTestWindow(VantuSize size);
    CTestWindow(const CTestWindow&) = delete;
    ~CTestWindow();

    HWND Handle() const { return m_hWnd; }
    void Resize(VantuSize size);
    void MoveTo(VantuPoint position);
    // Whether something has invalidated it since its last WM_PAINT.
    bool NeedsPaint() const;

    // What the screen shows there; the window's own device context does not show what Direct3D presented.
    Image Capture() const;

    // Pumps messages until the screen agrees. The failure says where it does not; with VANTU_SCREENSHOTS naming a
    // folder, every outcome is saved there as a bitmap.
    testing::AssertionResult Shows(const Image& expected, Tolerance tolerance = {}) const;

    static void PumpMessages();

    std::function<void()> onPaint;

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
};

// An image as a bitmap of a host: 24 bits, or 32 bits premultiplied with one alpha for all pixels.
class CTestBitmap
{
public:
    explicit CTestBitmap(const Image& image, int nBitsPerPixel = 24, uint8_t alpha = UINT8_MAX);
    CTestBitmap(const CTestBitmap&) = delete;
    ~CTestBitmap() { DeleteObject(m_hBitmap); }

    HBITMAP Handle() const { return m_hBitmap; }

private:
    HBITMAP m_hBitmap;
};

Image ImageOf(HBITMAP hBitmap);

// The process's live GDI objects, counted by their handles because Wine's GetGuiResources answers 0.
size_t CountGdiObjects();

} // namespace vantu
