/*
 * Draws a frame round the shared area by polling that area on a ticker. Follow acts only when the
 * area has changed: it hides the window when there is none, and otherwise reshapes and places it.
 */
#include "ruxshare/capture/border.h"

namespace vantu::rux {
namespace {

constexpr int32_t kThickness = 4;
constexpr COLORREF kColour = RGB(0, 200, 80);
constexpr UINT kFollowMs = 50;

} // namespace

CBorder::CBorder(const CContext& context)
    : m_context(context),
      m_window({.dwExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, .bDecoration = true},
               [this](UINT uMsg, WPARAM, LPARAM) { return OnMessage(uMsg); }),
      m_ticker(kFollowMs, [this] { Follow(); })
{
    Follow();
}

void CBorder::Follow()
{
    const std::optional<VantuRect> area = m_context.Share().Area();
    if (std::exchange(m_area, area) == area)
        return;
    if (!area)
        return m_window.Hide();

    // An area of 800 x 600 at (100, 100) gives a window of 808 x 608 at (96, 96), with the hole at
    // (4, 4) in its own coordinates.
    const VantuRect outer{area->x - kThickness, area->y - kThickness, area->width + 2 * kThickness,
                          area->height + 2 * kThickness};
    Region frame = RegionOf({0, 0, outer.width, outer.height});
    CombineRgn(frame.get(), frame.get(), RegionOf({kThickness, kThickness, area->width, area->height}).get(), RGN_DIFF);
    // The system owns the region from here on, hence release.
    SetWindowRgn(m_window, frame.release(), TRUE);
    m_window.Place(outer, HWND_TOPMOST);
}

std::optional<LRESULT> CBorder::OnMessage(UINT uMsg) const
{
    if (uMsg != WM_PAINT)
        return std::nullopt;
    return m_window.Paint([this](HDC hDC) {
        const RECT rc = ToRECT(m_window.ClientRect());
        FillRect(hDC, &rc, GdiObject<HBRUSH>(CreateSolidBrush(kColour)).get());
    });
}

} // namespace vantu::rux
