/*
 * Connects a window to the drawing: mouse and character messages go to the owner, and the owner's
 * scene comes back through CPainter. Update stores the settings and calls Refresh; CWhiteboard's
 * version sets the viewport and invalidates the window, so that painting waits for WM_PAINT. A
 * press has to pass TakesPress before its drags and release have any effect.
 */
#include "ruxshare/annotation/surface.h"

#include "ruxshare/common/context.h"

#include <windowsx.h>

#include <cmath>

namespace vantu::rux {
namespace {

// How the system marks the mouse input that it makes from a touch.
constexpr ULONG_PTR kTouchMask = 0xFFFFFF80;
constexpr ULONG_PTR kTouchSignature = 0xFF515780;

} // namespace

void CSurface::Update(const Settings& settings)
{
    // Compared before the settings are replaced. Only the change to typing takes the focus, so
    // later updates do not pull it back.
    const bool bStartsTyping = settings.bTyping && !m_settings.bTyping;
    m_settings = settings;
    Refresh();
    if (bStartsTyping) {
        SetForegroundWindow(Handle());
        SetFocus(Handle());
    }
}

std::optional<VantuSize> CSurface::SaveSnapshot(const wchar_t* szPath)
{
    const CDib* const pPicture = Paint();
    return pPicture && m_painter.SaveAsPng(*pPicture, szPath) ? std::optional(pPicture->Size()) : std::nullopt;
}

bool CSurface::TakesPress(ULONG_PTR extraInfo) const
{
    const bool bTouch = (extraInfo & kTouchMask) == kTouchSignature;
    return m_settings.bHasTool && extraInfo != kReplayedInput && !(bTouch && m_settings.bTouchDisabled);
}

void CSurface::OnPointer(PointerAction action, const VantuPoint& point)
{
    if (action != PointerAction::Press && !m_bPressed)
        return;
    m_bPressed = action != PointerAction::Release;

    const auto toLogical = [this](int32_t lPixels) {
        // The inverse of the viewport's mapping: with scale 2 and offset 10, pixel 30 is logical
        // 10.
        return static_cast<int32_t>(std::lround(static_cast<float>(lPixels) / m_viewport.fScale));
    };
    m_owner.OnPointer(action, {toLogical(point.x - m_viewport.offset.x), toLogical(point.y - m_viewport.offset.y)});
}

std::optional<LRESULT> CSurface::OnCharacter(WPARAM wParam)
{
    m_owner.OnCharacter(static_cast<char16_t>(wParam));
    return 0;
}

CWhiteboard::CWhiteboard(IOwner& owner)
    : CSurface(owner),
      m_window({.dwExStyle = WS_EX_APPWINDOW, .szTitle = L"Whiteboard"},
               [this](UINT uMsg, WPARAM wParam, LPARAM lParam) { return OnMessage(uMsg, wParam, lParam); })
{}

void CWhiteboard::Refresh()
{
    const VantuRect& rcFrame = m_settings.rcWhiteboard;
    m_viewport.size = {rcFrame.width, rcFrame.height};
    // m_frame starts empty, so the first call places the window; after that only a new rectangle
    // does.
    if (std::exchange(m_frame, rcFrame) != rcFrame)
        m_window.Place(rcFrame);
    InvalidateRect(m_window, nullptr, FALSE);
}

std::optional<LRESULT> CWhiteboard::OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const VantuPoint point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uMsg) {
    case WM_PAINT: return m_window.Paint([this](HDC hDC) { Draw(hDC); });
    case WM_CHAR: return OnCharacter(wParam);
    case WM_MOUSEMOVE: OnPointer(PointerAction::Drag, point); return 0;
    case WM_LBUTTONDOWN:
        if (TakesPress(GetMessageExtraInfo())) {
            // With the capture, drags beyond the window's edge still arrive, with coordinates that
            // can be negative.
            SetCapture(m_window);
            OnPointer(PointerAction::Press, point);
        }
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        // Needs no TakesPress, because OnPointer drops a release whose press was not taken.
        OnPointer(PointerAction::Release, point);
        return 0;
    default: return std::nullopt;
    }
}

void CWhiteboard::Draw(HDC hDC)
{
    if (const CDib* const pPicture = Paint()) {
        BitBlt(hDC, 0, 0, m_viewport.size.width, m_viewport.size.height, pPicture->DC(), 0, 0, SRCCOPY);
        // GDI may queue the copy, and the painter's next pass writes the DIB's pixels directly, so
        // the queue is emptied first.
        GdiFlush();
    }
}

} // namespace vantu::rux
