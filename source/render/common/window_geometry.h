#pragma once

#include "vantu/base.h"

#include <windows.h>

namespace vantu {

// The two are inverse to each other, also for mirrored rectangles.
RECT VantuRect_2_RECT(const VantuRect& rect);
VantuRect RECT_2_VantuRect(const RECT& rect);

VantuRect ClientArea(HWND hWnd);

// The monitor that shows most of an area of the client area; dwFallback is one of MONITOR_DEFAULTTO...
HMONITOR MonitorOfArea(HWND hWnd, const VantuRect& area, DWORD dwFallback);

// Asks the window's thread to paint, unless the window is hidden.
bool InvalidateIfVisible(HWND hWnd);

} // namespace vantu
