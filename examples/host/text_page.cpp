/*
 * Scrolls numbered lines through a pane, so that its picture keeps changing. A timer invalidates
 * the pane, and its WM_PAINT comes back through onPaint to Paint. Paint takes the scroll position
 * from the clock and not from a count of ticks, so late or merged ticks do not slow the text.
 * Timer and callback both hang on the pane, which must outlive the page.
 */
#include "text_page.h"

#include <array>

namespace {

constexpr int kLineHeight = 26;
constexpr int kMsPerPixel = 16;
constexpr UINT_PTR kScrollTimer = 1;

constexpr std::array kLines{
    L"The capturer compares each screen with the last, and reports what changed.",
    L"Only those regions cost the encoder any work.",
    L"Every picture is encrypted by the host, then cut into RTP packets.",
    L"Reed-Solomon parity lets the viewer rebuild what the network loses.",
    L"When that is not enough, it asks for a picture that it can decode.",
    L"The cursor travels apart from the pictures, so it never waits for them.",
    L"Strokes drawn by a viewer appear at the same place for everybody.",
};

void CALLBACK Repaint(HWND hWnd, UINT, UINT_PTR, DWORD)
{
    InvalidateRect(hWnd, nullptr, FALSE);
}

} // namespace

CTextPage::CTextPage(CWindow::Pane& pane) : m_pane(pane)
{
    pane.onPaint = [this](HDC hdc) { Paint(hdc); };
    SetTimer(pane.hWnd, kScrollTimer, kMsPerPixel, Repaint);
}

CTextPage::~CTextPage()
{
    KillTimer(m_pane.hWnd, kScrollTimer);
    m_pane.onPaint = nullptr;
    DeleteObject(m_hFont);
}

void CTextPage::Paint(HDC hdc) const
{
    const auto [nWidth, nHeight] = CWindow::kPaneSize;
    HDC hdcPage = CreateCompatibleDC(hdc);
    HBITMAP hPage = CreateCompatibleBitmap(hdc, nWidth, nHeight);
    SelectObject(hdcPage, hPage);
    SelectObject(hdcPage, m_hFont);
    PatBlt(hdcPage, 0, 0, nWidth, nHeight, WHITENESS);

    const auto nScrolled = static_cast<int>((timeGetTime() - m_dwStart) / kMsPerPixel);
    for (int nLine = nScrolled / kLineHeight; nLine * kLineHeight < nScrolled + nHeight; ++nLine) {
        const std::wstring text =
            std::to_wstring(nLine + 1) + L"  " + kLines[static_cast<size_t>(nLine) % kLines.size()];
        TextOutW(hdcPage, kLineHeight / 3, nLine * kLineHeight - nScrolled, text.c_str(),
                 static_cast<int>(text.size()));
    }

    BitBlt(hdc, 0, 0, nWidth, nHeight, hdcPage, 0, 0, SRCCOPY);
    // The bitmap is still selected into this context, and GDI does not delete a selected bitmap,
    // so the context goes first.
    DeleteDC(hdcPage);
    DeleteObject(hPage);
}
