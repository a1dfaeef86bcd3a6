#pragma once

#include "ruxshare/common/gdi.h"

#include <optional>
#include <set>
#include <string>

namespace vantu::rux {

// Which part of the desktop is shared. The capture, the control player and annotation all go by it. Its operations ask
// the system anew each time and send no messages, so any thread may use its copy.
struct ScreenShare
{
    enum class Kind
    {
        Nothing, // Or something that is not on the desktop.
        Monitor,
        Window,
        Frame,
        Process,
    };

    struct Target
    {
        Kind kind = Kind::Nothing;
        std::wstring strMonitor;
        HWND hWindow = nullptr;
        VantuRect rcFrame{};
        DWORD dwProcessId = 0;
        bool bActiveWindowOnly = false;
    };

    struct Filter
    {
        bool bEnabled = false;
        std::set<HWND> windows;
        std::set<DWORD> processes;
    };

    // Where the shared area lies; nothing when the target is gone.
    std::optional<VantuRect> Area() const;

    // Whether a top-level window, or with null the bare desktop, is part of the share.
    bool Shows(HWND hWnd) const;
    bool ShowsPoint(const VantuPoint& point) const;

    // The part of the area in which nothing else can be seen. Adds the ASSourceFlags that say why the rest is not.
    Region VisibleRegion(const VantuRect& rcArea, uint32_t& ulFlags) const;

    Target target;
    Filter filter;

private:
    bool IsTargeted(HWND hWnd) const;
    bool IsFiltered(HWND hWnd) const;
};

// The top-level window that takes a click at the point.
HWND TopLevelWindowAt(const VantuPoint& point);

} // namespace vantu::rux
