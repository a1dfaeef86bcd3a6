/*
 * Gives tests a real window to draw into and judges it by what the screen shows. Shows pumps
 * messages, so that a pending WM_PAINT reaches onPaint, then captures the window's part of the
 * screen and compares it, over and over until it matches or time runs out. WindowProc finds its
 * object through the window's user data, so the object must stay at one address while the window
 * lives. CTestBitmap and ImageOf convert between Image and GDI bitmaps.
 */
#include "render/support/test_window.h"

#include "render/common/gdi_surface.h"
#include "render/common/window_geometry.h"
#include "support/wait.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vantu {
namespace {

constexpr wchar_t kClassName[] = L"VantuTestWindow";
constexpr VantuPoint kPosition{40, 30};
constexpr uint32_t kBlackoutMs = 1000;

BITMAPINFO TopDown(VantuSize size, int nBitsPerPixel)
{
    // The negative height puts the top row first, the order in which Image keeps its pixels.
    return {{sizeof(BITMAPINFOHEADER), size.width, -size.height, 1, WORD(nBitsPerPixel), BI_RGB}};
}

void KeepScreenshot(const Image& image)
{
    static int s_nCount = 0;
    const char* szFolder = std::getenv("VANTU_SCREENSHOTS");
    const testing::TestInfo* pTest = testing::UnitTest::GetInstance()->current_test_info();
    if (!szFolder || !pTest)
        return;

    std::string strName = pTest->name();
    // The name of a parameterized test contains a slash, which would be taken for a folder. The
    // counter keeps several outcomes of one test apart.
    std::ranges::replace(strName, '/', '_');
    image.SaveAsBmp(std::string(szFolder) + '/' + strName + '_' + std::to_string(++s_nCount) + ".bmp");
}

} // namespace

CTestWindow::CTestWindow(VantuSize size)
{
    const WNDCLASSW windowClass{
        .lpfnWndProc = WindowProc, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = kClassName};
    // From the second window on this fails because the class exists already, and the window is
    // made from the first registration.
    RegisterClassW(&windowClass);
    m_hWnd =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, L"", WS_POPUP | WS_CLIPCHILDREN, kPosition.x,
                        kPosition.y, size.width, size.height, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // An activated window would wait two seconds at its end for the window manager that is not there.
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    PumpMessages();
}

CTestWindow::~CTestWindow()
{
    DestroyWindow(m_hWnd);
    PumpMessages();
}

void CTestWindow::Resize(VantuSize size)
{
    SetWindowPos(m_hWnd, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTestWindow::MoveTo(VantuPoint position)
{
    SetWindowPos(m_hWnd, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CTestWindow::NeedsPaint() const
{
    return GetUpdateRect(m_hWnd, nullptr, FALSE);
}

Image CTestWindow::Capture() const
{
    RECT rect{};
    GetWindowRect(m_hWnd, &rect);
    const VantuRect area = RECT_2_VantuRect(rect);
    CGdiSurface surface;
    EXPECT_TRUE(surface.Create({area.width, area.height}));

    const HDC hScreen = GetDC(nullptr);
    BitBlt(surface.Dc(), 0, 0, area.width, area.height, hScreen, area.x, area.y, SRCCOPY);
    ReleaseDC(nullptr, hScreen);

    Image image(surface.Size(), 0);
    std::memcpy(image.pixels.data(), surface.Pixels().planes[0], image.pixels.size() * sizeof(Rgb));
    // GDI gives the top byte no meaning, so it is cleared to compare equal with colours written as
    // 0xRRGGBB.
    for (Rgb& pixel : image.pixels)
        pixel &= 0xFFFFFF;
    return image;
}

testing::AssertionResult CTestWindow::Shows(const Image& expected, Tolerance tolerance) const
{
    // Once a test has failed, waiting any longer only delays the news.
    const uint32_t ulPatienceMs = testing::Test::HasFailure() ? kPatienceMs / 100 : kPatienceMs / 3;
    // Elapsed time is an unsigned difference, so it survives a wrap of the clock: from 0xFFFFFFF0
    // to 0x10 is 32 ms.
    const uint32_t ulStart = SystemNowMs();
    for (;; SleepMs(1)) {
        PumpMessages();
        const Image screen = Capture();
        const std::string strDifference = Difference(screen, expected, tolerance);
        if (strDifference.empty() || SystemNowMs() - ulStart > ulPatienceMs) {
            KeepScreenshot(screen);
            return testing::AssertionResult(strDifference.empty()) << strDifference;
        }

        // Wine now and then blacks out a window just after its first presents, without asking it to paint.
        if (SystemNowMs() - ulStart > kBlackoutMs && std::ranges::count(screen.pixels, 0) == std::ssize(screen.pixels))
            InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

void CTestWindow::PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

LRESULT CALLBACK CTestWindow::WindowProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam)
{
    if (uMessage != WM_PAINT)
        return DefWindowProcW(hWnd, uMessage, wParam, lParam);

    // Must be done even without a callback: while an update region remains, PeekMessageW keeps
    // producing WM_PAINT and PumpMessages would not end. Done before onPaint, it also keeps
    // whatever the callback invalidates.
    ValidateRect(hWnd, nullptr);
    const auto* pWindow = reinterpret_cast<CTestWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pWindow && pWindow->onPaint)
        pWindow->onPaint();
    return 0;
}

CTestBitmap::CTestBitmap(const Image& image, int nBitsPerPixel, uint8_t alpha)
{
    const bool bHasAlpha = nBitsPerPixel == 32;
    Image premultiplied(image.Size(), 0);
    // Drawing over black with alpha premultiplies: at alpha 128 a channel of 255 becomes about
    // 128. With 24 bits the colours stay as they are.
    premultiplied.Draw({0, 0, image.width, image.height}, image, bHasAlpha ? alpha : UINT8_MAX);
    for (Rgb& pixel : premultiplied.pixels)
        pixel |= uint32_t{alpha} << 24;
    const CRawImage raw(premultiplied, bHasAlpha ? RawBufferType::kX8R8G8B8 : RawBufferType::kR8G8B8);

    const BITMAPINFO info = TopDown(image.Size(), nBitsPerPixel);
    void* pBits = nullptr;
    m_hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    // A plain copy needs raw to have the rows of a DIB, padded to four bytes: 30 pixels of 24 bits
    // take 90 bytes, stored as 92.
    std::memcpy(pBits, raw.Bytes().data(), raw.Bytes().size());
}

Image ImageOf(HBITMAP hBitmap)
{
    BITMAP bitmap{};
    GetObjectW(hBitmap, sizeof(bitmap), &bitmap);
    Image image({bitmap.bmWidth, bitmap.bmHeight}, 0);
    BITMAPINFO info = TopDown(image.Size(), 32);
    // GetDIBits converts any depth to 32 bits, so bitmaps of 24 bits can be compared with an Image
    // too.
    GetDIBits(CMemoryDc().Get(), hBitmap, 0, image.height, image.pixels.data(), &info, DIB_RGB_COLORS);
    return image;
}

// A handle's low word is its index, and on its own is accepted as a handle.
size_t CountGdiObjects()
{
    size_t count = 0;
    // The index is wider than 16 bits so that it can pass UINT16_MAX and end the loop.
    for (uintptr_t index = 1; index <= UINT16_MAX; ++index)
        count += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    return count;
}

} // namespace vantu
