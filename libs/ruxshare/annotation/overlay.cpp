/*
 * Shows the drawing in a layered window placed over a view or the shared area, and takes the mouse
 * input meant for it. A refresh sets the hook, works out the position and paints; between
 * refreshes a ticker compares positions and repaints when they differ. The hook turns screen
 * coordinates into ones relative to the overlay and passes them on as pointer actions. Without a
 * position the window is hidden and mouse events go by untouched.
 */
#include "ruxshare/annotation/overlay.h"

#include <algorithm>

namespace vantu::rux {
namespace {

constexpr UINT kFollowMs = 30;

// A hook is told nothing but the event, so the overlays that have one are listed here.
const CCriticalSection g_csHooked;
std::vector<COverlay*> g_hooked VANTU_GUARDED_BY(g_csHooked);

bool IsTopmost(HWND hWnd)
{
    return (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// The host's own floating windows stay usable: that is where the tool is put down again.
bool IsHostToolbar(HWND hWnd)
{
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    return dwProcessId == GetCurrentProcessId() && IsTopmost(hWnd);
}

// A minimised window still counts as visible, so its root is tested separately.
bool IsOnScreen(HWND hWnd)
{
    return IsWindowVisible(hWnd) && !IsIconic(GetAncestor(hWnd, GA_ROOT));
}

} // namespace

COverlay::COverlay(IOwner& owner, const CContext& context)
    : CSurface(owner), m_context(context),
      m_window(
          {.dwExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW, .bDecoration = true},
          [this](UINT uMsg, WPARAM wParam, LPARAM) { return uMsg == WM_CHAR ? OnCharacter(wParam) : std::nullopt; }),
      m_ticker(kFollowMs, [this] { Follow(); })
{}

void COverlay::Refresh()
{
    SetHook(m_settings.bHasTool);
    m_position = WantedPosition();
    Present();
}

// A placement on a view takes precedence over the share. No result means that there is nothing to
// lie on, and the overlay hides.
std::optional<COverlay::Position> COverlay::WantedPosition() const
{
    if (const std::optional<Placement>& placement = m_settings.placement) {
        POINT origin{placement->origin.x, placement->origin.y};
        // The conversion also fails for a window that no longer exists.
        if (!IsOnScreen(placement->hWindow) || !ClientToScreen(placement->hWindow, &origin))
            return std::nullopt;
        const VantuSize& size = placement->viewport.size;
        return Position{{origin.x, origin.y, size.width, size.height},
                        placement->viewport,
                        GetAncestor(placement->hWindow, GA_ROOT)};
    }

    const ScreenShare share = m_context.Share();
    const HWND hShared = share.target.hWindow;
    const std::optional<VantuRect> area = share.Area();
    if (!area || (hShared && !IsOnScreen(hShared)))
        return std::nullopt;
    return Position{*area, {{area->width, area->height}}, hShared ? GetAncestor(hShared, GA_ROOT) : nullptr};
}

void COverlay::Follow()
{
    const std::optional<Position> position = WantedPosition();
    // The new position is stored and the old one compared with it. If they match, the picture
    // stands and just the stacking order is restored, since other windows may have moved in
    // between.
    if (std::exchange(m_position, position) != position)
        Present();
    else if (position && IsWindowVisible(m_window))
        KeepOnTopOf(position->hBelow);
}

void COverlay::Present()
{
    // Set before painting, because the size handed over with the picture below is taken from it.
    if (m_position)
        m_viewport = m_position->viewport;
    const CDib* const pPicture = m_position ? Paint() : nullptr;
    if (!pPicture)
        return m_window.Hide();

    POINT destination{m_position->rcScreen.x, m_position->rcScreen.y};
    SIZE size{m_viewport.size.width, m_viewport.size.height};
    POINT source{};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, UINT8_MAX, AC_SRC_ALPHA};
    // Position, size and picture change in one call, so the old picture is not seen at the new
    // place.
    UpdateLayeredWindow(m_window, nullptr, &destination, &size, pPicture->DC(), &source, 0, &blend, ULW_ALPHA);
    if (!IsWindowVisible(m_window))
        ShowWindow(m_window, SW_SHOWNOACTIVATE);
    KeepOnTopOf(m_position->hBelow);
}

void COverlay::KeepOnTopOf(HWND hBelow) const
{
    const auto insertAfter = [this](HWND hAbove) {
        SetWindowPos(m_window, hAbove, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    const bool bTopmost = !hBelow || IsTopmost(hBelow);
    // The overlay first joins the topmost or the ordinary windows, whichever hBelow belongs to;
    // the search below then looks for its place among them.
    if (bTopmost != IsTopmost(m_window))
        insertAfter(bTopmost ? HWND_TOPMOST : HWND_NOTOPMOST);
    if (!hBelow)
        return;

    // Other overlays and hidden windows may lie in between; the first window that can be seen must lie above.
    HWND hAbove = GetWindow(hBelow, GW_HWNDPREV);
    while (hAbove && hAbove != m_window && (!IsWindowVisible(hAbove) || CWindow::IsDecoration(hAbove)))
        hAbove = GetWindow(hAbove, GW_HWNDPREV);
    // Inserting after a window puts the overlay directly beneath it. If the window found is of the
    // other kind, or there is none, the overlay goes to the top of its own kind. Nothing is called
    // when the order is already right, which matters as this runs on every tick.
    if (hAbove != m_window)
        insertAfter(hAbove && IsTopmost(hAbove) == bTopmost ? hAbove : HWND_TOP);
}

void COverlay::SetHook(bool bHooked)
{
    // Refresh calls this each time, so an unchanged state must not install a second hook.
    if (bHooked == (m_hHook != nullptr))
        return;

    const CAutoLock lock(g_csHooked);
    std::erase(g_hooked, this);
    if (bHooked) {
        g_hooked.push_back(this);
        // Windows calls a low-level hook on the thread that installed it, so that thread must keep
        // handling messages.
        m_hHook = SetWindowsHookExW(WH_MOUSE_LL, HookProc, GetModuleHandleW(nullptr), 0);
    } else {
        UnhookWindowsHookEx(std::exchange(m_hHook, nullptr));
        // Without the hook the release would go unheard, and the press would seem to last.
        m_bPressed = false;
    }
}

LRESULT CALLBACK COverlay::HookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    // The list is copied so that the lock is not held while the overlays handle the event.
    std::vector<COverlay*> overlays;
    if (nCode == HC_ACTION) {
        const CAutoLock lock(g_csHooked);
        // Overlays of other threads are left out, because their state belongs to those threads.
        std::ranges::copy_if(g_hooked, std::back_inserter(overlays),
                             [](const COverlay* pOverlay) { return pOverlay->m_dwThreadId == GetCurrentThreadId(); });
    }
    for (COverlay* const pOverlay : overlays) {
        if (pOverlay->OnMouse(wParam, *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)))
            return 1;
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// True keeps the event from the windows underneath.
bool COverlay::OnMouse(WPARAM uMsg, const MSLLHOOKSTRUCT& mouse)
{
    if (!m_position)
        return false;
    // The point may lie outside the overlay: with its corner at 100, 50, a mouse at 130, 45 gives
    // 30, -5.
    const VantuPoint point{mouse.pt.x - m_position->rcScreen.x, mouse.pt.y - m_position->rcScreen.y};

    // A move is passed on as well, as the cursor would stand still if it were kept.
    if (uMsg == WM_MOUSEMOVE) {
        OnPointer(PointerAction::Drag, point);
    } else if (uMsg == WM_LBUTTONDOWN && TakesPress(mouse.dwExtraInfo) && IsMeantForDrawing({mouse.pt.x, mouse.pt.y})) {
        OnPointer(PointerAction::Press, point);
        return true;
    } else if (uMsg == WM_LBUTTONUP && m_bPressed) {
        // A release is kept just while m_bPressed holds, so one that belongs to a press elsewhere
        // still reaches its window.
        OnPointer(PointerAction::Release, point);
        return true;
    }
    return false;
}

bool COverlay::IsMeantForDrawing(const VantuPoint& point) const
{
    if (!Contains(m_position->rcScreen, point))
        return false;
    const HWND hWnd = TopLevelWindowAt(point);
    // Over a particular window, that window itself must be the one at the point, so anything
    // covering it gets its own clicks. Otherwise the window must be part of the share and not a
    // host toolbar.
    return m_position->hBelow ? hWnd == m_position->hBelow : m_context.Share().Shows(hWnd) && !IsHostToolbar(hWnd);
}

} // namespace vantu::rux
