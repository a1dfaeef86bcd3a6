/*
 * Works out where the shared part of the desktop lies and which of its pixels may be seen. Area
 * gives the rectangle for the kind of target. Shows joins IsTargeted and IsFiltered into one
 * answer for a window, and VisibleRegion applies that answer to the shapes of the windows on
 * screen. ShowsPoint asks the same about the window that TopLevelWindowAt finds. A null window
 * stands for the bare desktop throughout.
 */
#include "ruxshare/capture/screen_share.h"

#include "core/os/library.h"
#include "core/rect.h"
#include "ruxshare/common/window.h"
#include "vantu/sharing_capturer.h"

#include <dwmapi.h>

#include <algorithm>
#include <vector>

namespace vantu::rux {
namespace {

// What the desktop's compositor knows about windows, on the systems that have one.
class CCompositor
{
public:
    CCompositor()
    {
        if (m_library.AttachIfLoaded("dwmapi.dll"))
            // Without it no window counts as cloaked.
            (void)m_library.Resolve("DwmGetWindowAttribute", m_pfnGetAttribute);
    }

    bool IsOnScreen(HWND hWnd) const
    {
        DWORD dwCloaked = 0;
        return IsWindowVisible(hWnd) && !IsIconic(hWnd) && !(Get(hWnd, DWMWA_CLOAKED, dwCloaked) && dwCloaked);
    }

    // Without the invisible sizing border, through which other windows show.
    VantuRect Bounds(HWND hWnd) const
    {
        RECT rcWindow{};
        GetWindowRect(hWnd, &rcWindow);
        RECT rcDrawn{};
        if (!Get(hWnd, DWMWA_EXTENDED_FRAME_BOUNDS, rcDrawn))
            return FromRECT(rcWindow);
        // On a scaled desktop the two can be in different units.
        const VantuRect drawn = FromRECT(rcDrawn);
        // The drawn bounds count only if they lie wholly inside the window's rectangle. For a
        // window from 0 to 1000, drawn bounds from 8 to 992 are taken, while 12 to 1488 are
        // refused.
        return IntersectRectXYWH(drawn, FromRECT(rcWindow)) == drawn ? drawn : FromRECT(rcWindow);
    }

    Region Shape(HWND hWnd) const
    {
        Region shape = RegionOf({});
        RECT rcWindow{};
        // GetWindowRgn returns ERROR for a window that has no region of its own, which is the
        // usual case; its bounds are used then.
        if (GetWindowRgn(hWnd, shape.get()) == ERROR || !GetWindowRect(hWnd, &rcWindow))
            return RegionOf(Bounds(hWnd));
        // A window's region is relative to the window's corner, while the regions it is combined
        // with are in desktop coordinates.
        OffsetRgn(shape.get(), rcWindow.left, rcWindow.top);
        return shape;
    }

private:
    template <class Value>
    bool Get(HWND hWnd, DWORD dwAttribute, Value& value) const
    {
        // Without the function each query fails, and the callers fall back to what the plain
        // window functions say.
        return m_pfnGetAttribute && SUCCEEDED(m_pfnGetAttribute(hWnd, dwAttribute, &value, sizeof(value)));
    }

    CLibrary m_library;
    decltype(&DwmGetWindowAttribute) m_pfnGetAttribute = nullptr;
};

// From the front to the back.
std::vector<HWND> WindowsOnScreen(const CCompositor& compositor)
{
    std::vector<HWND> windows;
    const WNDENUMPROC collect = [](HWND hWnd, LPARAM lParam) WINAPI -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
        return TRUE;
    };
    // EnumWindows goes from front to back. TopLevelWindowAt and ActiveWindowOf rely on that by
    // taking the first match, and VisibleRegion by reversing the list.
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    std::erase_if(windows, [&](HWND hWnd) { return !compositor.IsOnScreen(hWnd) || CWindow::IsDecoration(hWnd); });
    return windows;
}

DWORD ProcessOf(HWND hWnd)
{
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    return dwProcessId;
}

bool IsProcessRunning(DWORD dwProcessId)
{
    const KernelHandle hProcess(OpenProcess(SYNCHRONIZE, FALSE, dwProcessId));
    // An ended process can still be opened while somebody holds a handle to it, so the wait
    // decides: it times out only while the process runs. Being denied access shows that the
    // process exists.
    return hProcess ? WaitForSingleObject(hProcess.get(), 0) == WAIT_TIMEOUT : GetLastError() == ERROR_ACCESS_DENIED;
}

// The window itself, one of its dialogs, or a menu of its thread.
bool BelongsTo(HWND hWnd, HWND hMain)
{
    constexpr ULONG_PTR kMenuClassAtom = 0x8000;
    // Following the owners also finds a dialog of a dialog. A null hWnd skips the loop and gives
    // false below, so the desktop belongs to no window.
    for (HWND hOwner = hWnd; hOwner; hOwner = GetWindow(hOwner, GW_OWNER)) {
        if (hOwner == hMain)
            return true;
    }
    return hWnd && GetClassLongPtrW(hWnd, GCW_ATOM) == kMenuClassAtom &&
           GetWindowThreadProcessId(hWnd, nullptr) == GetWindowThreadProcessId(hMain, nullptr);
}

// The foreground window if it is the process's, else its frontmost.
HWND ActiveWindowOf(DWORD dwProcessId)
{
    if (const HWND hForeground = GetForegroundWindow(); ProcessOf(hForeground) == dwProcessId)
        return hForeground;
    for (const HWND hWnd : WindowsOnScreen(CCompositor())) {
        if (ProcessOf(hWnd) == dwProcessId)
            return hWnd;
    }
    return nullptr;
}

std::optional<VantuRect> MonitorArea(const std::wstring& strName)
{
    DEVMODEW mode{.dmSize = sizeof(mode)};
    if (strName.empty() || !EnumDisplaySettingsW(strName.c_str(), ENUM_CURRENT_SETTINGS, &mode))
        return std::nullopt;

    // The monitor's own record is in the same units as the windows, also on a scaled desktop.
    MONITORINFO monitor{.cbSize = sizeof(monitor)};
    // With no monitor at that point the handle is null and the call fails, so the nearest monitor
    // is not shared in its place.
    if (!GetMonitorInfoW(MonitorFromPoint({mode.dmPosition.x, mode.dmPosition.y}, MONITOR_DEFAULTTONULL), &monitor))
        return std::nullopt;
    return FromRECT(monitor.rcMonitor);
}

uint32_t WindowFlags(HWND hWnd, const VantuRect& rcArea)
{
    // The shared window may be a child, but it is the top-level window that gets minimised or is
    // reported as hung.
    const HWND hRoot = GetAncestor(hWnd, GA_ROOT);
    if (IsIconic(hRoot))
        return kSourceMinimised;
    if (!IsWindowVisible(hWnd))
        return kSourceHidden;
    uint32_t ulFlags = 0;
    if (IntersectRectXYWH(rcArea, VirtualScreen()) != rcArea)
        ulFlags |= kSourceOffScreen;
    if (IsHungAppWindow(hRoot))
        ulFlags |= kSourceHung;
    return ulFlags;
}

// False when the result is empty.
bool Combine(const Region& region, const Region& other, int nMode)
{
    // The GDI object behind the first region is changed in place, although the reference is const.
    // ERROR is below NULLREGION, so a failed call counts as empty too.
    return CombineRgn(region.get(), region.get(), other.get(), nMode) > NULLREGION;
}

} // namespace

std::optional<VantuRect> ScreenShare::Area() const
{
    switch (target.kind) {
    case Kind::Monitor: return MonitorArea(target.strMonitor);
    case Kind::Frame: return IntersectRectXYWH(target.rcFrame, VirtualScreen());
    case Kind::Window:
        return IsWindow(target.hWindow) ? std::optional(CCompositor().Bounds(target.hWindow)) : std::nullopt;
    // The windows of a process can lie anywhere, so its area is the whole desktop, and it lasts as
    // long as the process even when no window is open.
    case Kind::Process: return IsProcessRunning(target.dwProcessId) ? std::optional(VirtualScreen()) : std::nullopt;
    case Kind::Nothing: break;
    }
    return std::nullopt;
}

bool ScreenShare::IsTargeted(HWND hWnd) const
{
    switch (target.kind) {
    case Kind::Monitor:
    case Kind::Frame: return true;
    case Kind::Window: return BelongsTo(hWnd, GetAncestor(target.hWindow, GA_ROOT));
    case Kind::Process:
        return hWnd && ProcessOf(hWnd) == target.dwProcessId &&
               (!target.bActiveWindowOnly || BelongsTo(hWnd, ActiveWindowOf(target.dwProcessId)));
    case Kind::Nothing: break;
    }
    return false;
}

bool ScreenShare::IsFiltered(HWND hWnd) const
{
    const auto holdsWindow = [hWnd](HWND hFiltered) { return BelongsTo(hWnd, GetAncestor(hFiltered, GA_ROOT)); };
    // The desktop itself is never filtered, since a null window fails the first test.
    return hWnd && filter.bEnabled &&
           (filter.processes.contains(ProcessOf(hWnd)) || std::ranges::any_of(filter.windows, holdsWindow));
}

bool ScreenShare::Shows(HWND hWnd) const
{
    return IsTargeted(hWnd) && !IsFiltered(hWnd);
}

bool ScreenShare::ShowsPoint(const VantuPoint& point) const
{
    return Shows(TopLevelWindowAt(point));
}

Region ScreenShare::VisibleRegion(const VantuRect& rcArea, uint32_t& ulFlags) const
{
    const Region onScreen = RegionOf(IntersectRectXYWH(rcArea, VirtualScreen()).value_or(VantuRect{}));
    const bool bShowsDesktop = Shows(nullptr);
    // Monitors and frames start with everything visible and lose the filtered windows; windows and
    // processes start with nothing and gain their own.
    Region visible = RegionOf(bShowsDesktop ? rcArea : VantuRect{});
    if (bShowsDesktop && !filter.bEnabled)
        return visible;
    if (target.kind == Kind::Window)
        ulFlags |= WindowFlags(target.hWindow, rcArea);

    const CCompositor compositor;
    std::vector<HWND> windows = WindowsOnScreen(compositor);
    std::ranges::reverse(windows);
    // Going from back to front lets each window overrule what lies behind it. If a shared window
    // spans 0 to 100 and a foreign one in front spans 70 to 150, the first adds 0 to 100 and the
    // second takes away 70 to 100.
    for (const HWND hWnd : windows) {
        const Region shape = compositor.Shape(hWnd);
        // From here on the shape holds only what lies within both the area and the screen; a
        // window with nothing there is skipped and sets no flag.
        if (!Combine(shape, onScreen, RGN_AND))
            continue;
        if (Shows(hWnd)) {
            // A filtered window would show through a translucent one.
            if (!bShowsDesktop || !(GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED))
                Combine(visible, shape, RGN_OR);
        } else if (IsTargeted(hWnd)) {
            ulFlags |= kSourceFiltered;
            // The window is cut out even where nothing of it was visible, and the flag is set as
            // soon as it touches the area. A foreign window, below, sets its flag only when it
            // hides something.
            Combine(visible, shape, RGN_DIFF);
        } else if (Combine(shape, visible, RGN_AND)) {
            ulFlags |= kSourceCovered;
            Combine(visible, shape, RGN_DIFF);
        }
    }
    return visible;
}

HWND TopLevelWindowAt(const VantuPoint& point)
{
    const CCompositor compositor;
    for (const HWND hWnd : WindowsOnScreen(compositor)) {
        constexpr LONG kClickThrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;
        // Both style bits are needed to let a click through, so a window with just one of them is
        // still a hit.
        if ((GetWindowLongW(hWnd, GWL_EXSTYLE) & kClickThrough) != kClickThrough &&
            PtInRegion(compositor.Shape(hWnd).get(), point.x, point.y))
            return hWnd;
    }
    return nullptr;
}

} // namespace vantu::rux
