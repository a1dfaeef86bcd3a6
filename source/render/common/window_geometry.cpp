/*
 * Converts between rectangles with signed sizes and the edges that Windows uses, and answers small
 * questions about a window with them.
 */
#include "render/common/window_geometry.h"

namespace vantu {

RECT VantuRect_2_RECT(const VantuRect& rect)
{
    // A mirrored rectangle starts at its last pixel, but a RECT edge lies one past it. With x = 9
    // and width = -10, left becomes 10 and right 0; the way back gives 9 and -10 again.
    const LONG lLeft = rect.x + (rect.width < 0 ? 1 : 0);
    const LONG lTop = rect.y + (rect.height < 0 ? 1 : 0);
    return {lLeft, lTop, lLeft + rect.width, lTop + rect.height};
}

VantuRect RECT_2_VantuRect(const RECT& rect)
{
    const int32_t lWidth = rect.right - rect.left;
    const int32_t lHeight = rect.bottom - rect.top;
    return {int32_t(rect.left) - (lWidth < 0 ? 1 : 0), int32_t(rect.top) - (lHeight < 0 ? 1 : 0), lWidth, lHeight};
}

VantuRect ClientArea(HWND hWnd)
{
    RECT client{};
    GetClientRect(hWnd, &client);
    return RECT_2_VantuRect(client);
}

HMONITOR MonitorOfArea(HWND hWnd, const VantuRect& area, DWORD dwFallback)
{
    RECT rect = VantuRect_2_RECT(area);
    MapWindowPoints(hWnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return MonitorFromRect(&rect, dwFallback);
}

bool InvalidateIfVisible(HWND hWnd)
{
    if (!IsWindowVisible(hWnd))
        return false;
    // FALSE leaves the background unerased, so the old image stays until the new one is painted.
    InvalidateRect(hWnd, nullptr, FALSE);
    return true;
}

} // namespace vantu
