#include "ruxshare/mirror/mirror_windows.h"

#include <libyuv/convert_argb.h>

namespace vantu::rux {
namespace {

constexpr VantuSize kPasswordSize{440, 180};
constexpr int32_t kPasswordMargin = 24;
constexpr int32_t kPasswordFontHeight = 26;

CWindow::Options TopLevelOptions(uint32_t ulStyle)
{
    return {.dwStyle = WS_POPUP | WS_CLIPCHILDREN | static_cast<DWORD>(ulStyle & ms_style_borderless ? 0 : WS_CAPTION),
            .dwExStyle = WS_EX_TOOLWINDOW | static_cast<DWORD>(ulStyle & ms_style_topmost ? WS_EX_TOPMOST : 0),
            .szTitle = L"Screen mirroring"};
}

VantuRect Centred(const VantuSize& size, const VantuRect& rcArea)
{
    return {rcArea.x + (rcArea.width - size.width) / 2, rcArea.y + (rcArea.height - size.height) / 2, size.width,
            size.height};
}

VantuRect Fitted(const VantuSize& size, const VantuRect& rcArea)
{
    const int32_t lHeight = MulDiv(rcArea.width, size.height, size.width);
    return lHeight <= rcArea.height ? Centred({rcArea.width, lHeight}, rcArea)
                                    : Centred({MulDiv(rcArea.height, size.width, size.height), rcArea.height}, rcArea);
}

} // namespace

void CMirrorWindows::Update(const MirrorLayout& layout)
{
    // A window gets its style when it is made.
    if (!layout.bShown || layout.ulScreenStyle != m_layout.ulScreenStyle) {
        m_videoWindows.clear();
        m_pScreen.reset();
    }
    if (layout.strPasswordText.empty() || layout.ulPasswordStyle != m_layout.ulPasswordStyle)
        m_pPassword.reset();

    m_layout = layout;
    if (layout.bShown)
        UpdateScreenWindow();
    if (!layout.strPasswordText.empty())
        UpdatePasswordWindow();
    Repaint();
}

void CMirrorWindows::ShowPicture(PicturePtr pPicture)
{
    m_bHasPicture = pPicture != nullptr;
    m_pPicture = std::move(pPicture);
    Repaint();
}

void CMirrorWindows::Create(WindowPtr& pWindow, const CWindow::Options& options, Painter paint)
{
    if (pWindow)
        return;
    pWindow =
        std::make_unique<CWindow>(options, [&pWindow, paint](UINT uMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (uMsg != WM_PAINT)
                return std::nullopt;
            return pWindow->Paint([&](HDC hDC) { paint(hDC, pWindow->ClientRect()); });
        });
}

void CMirrorWindows::UpdateScreenWindow()
{
    Create(m_pScreen, TopLevelOptions(m_layout.ulScreenStyle),
           [this](HDC hDC, const VantuRect& rcClient) { PaintDevice(hDC, rcClient, m_videoWindows.empty()); });
    m_pScreen->Place(m_layout.rcScreen);

    std::erase_if(m_videoWindows, [this](const auto& entry) { return !m_layout.videoWindows.contains(entry.first); });
    for (const auto& [ulIndex, wanted] : m_layout.videoWindows) {
        WindowPtr& pWindow = m_videoWindows[ulIndex];
        Create(pWindow, {.dwStyle = WS_CHILD | WS_CLIPSIBLINGS, .hParent = *m_pScreen},
               [this, &wanted = m_layout.videoWindows, ulIndex = ulIndex](HDC hDC, const VantuRect& rcClient) {
                   PaintDevice(hDC, rcClient, wanted.contains(ulIndex) && wanted.at(ulIndex).bAttached);
               });
        pWindow->Place(wanted.rect);
    }
}

void CMirrorWindows::UpdatePasswordWindow()
{
    Create(m_pPassword, TopLevelOptions(m_layout.ulPasswordStyle),
           [this](HDC hDC, const VantuRect& rcClient) { PaintPassword(hDC, rcClient); });
    SetWindowTextW(*m_pPassword, m_layout.strPasswordText.c_str()); // For screen readers.
    m_pPassword->Place(Centred(kPasswordSize, m_layout.rcScreen));
}

void CMirrorWindows::Repaint() const
{
    for (const CWindow* pWindow : {m_pScreen.get(), m_pPassword.get()}) {
        if (pWindow)
            RedrawWindow(*pWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void CMirrorWindows::PaintDevice(HDC hDC, const VantuRect& rcClient, bool bShowsDevice)
{
    if (const PicturePtr pPicture = std::exchange(m_pPicture, nullptr)) {
        const auto [format, pPlanes] = pPicture->View();
        const int32_t lWidth = format.size.width;
        m_bHasPicture =
            m_converted.Resize(format.size) &&
            libyuv::I420ToARGB(pPlanes, lWidth, pPlanes + format.OffsetU(), lWidth / 2, pPlanes + format.OffsetV(),
                               lWidth / 2, m_converted.Pixels(), m_converted.Pitch(), lWidth, format.size.height) == 0;
    }

    if (bShowsDevice && m_bHasPicture) {
        const VantuSize& size = m_converted.Size();
        const VantuRect rc = m_layout.ulScreenStyle & ms_style_keep_aspect ? Fitted(size, rcClient) : rcClient;
        SetStretchBltMode(hDC, HALFTONE);
        StretchBlt(hDC, rc.x, rc.y, rc.width, rc.height, m_converted.DC(), 0, 0, size.width, size.height, SRCCOPY);
        GdiFlush();
        ExcludeClipRect(hDC, rc.x, rc.y, rc.x + rc.width, rc.y + rc.height);
    }
    PatBlt(hDC, 0, 0, rcClient.width, rcClient.height, BLACKNESS);
}

void CMirrorWindows::PaintPassword(HDC hDC, const VantuRect& rcClient) const
{
    const LOGFONTW description{.lfHeight = kPasswordFontHeight, .lfFaceName = L"Tahoma"};
    const GdiObject<HFONT> hFont(CreateFontIndirectW(&description));
    RECT rcText = ToRECT(rcClient);
    InflateRect(&rcText, -kPasswordMargin, -kPasswordMargin);

    PatBlt(hDC, 0, 0, rcClient.width, rcClient.height, WHITENESS);
    const HGDIOBJ hOldFont = SelectObject(hDC, hFont.get());
    DrawTextW(hDC, m_layout.strPasswordText.c_str(), -1, &rcText, DT_CENTER | DT_NOPREFIX);
    SelectObject(hDC, hOldFont);
}

} // namespace vantu::rux
