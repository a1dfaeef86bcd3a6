#pragma once

#include "render/common/cursor_shape.h"
#include "vantu/base.h"

#include <windows.h>

namespace vantu {

// A cursor shape as GDI draws it.
class CCursorIcon
{
public:
    explicit CCursorIcon(const RenderCursorDesc& shape)
        : m_hIcon(CreateIcon(static_cast<HINSTANCE>(shape.hInstance), int(shape.ulWidth), int(shape.ulHeight),
                             shape.planes, shape.bitsPerPixel, shape.pAndBits, shape.pColorBits))
    {}
    CCursorIcon(const CCursorIcon&) = delete;
    CCursorIcon& operator=(const CCursorIcon&) = delete;

    ~CCursorIcon()
    {
        if (m_hIcon)
            DestroyIcon(m_hIcon);
    }

    bool IsValid() const { return m_hIcon; }

    // DrawIconEx makes bitmaps of the size asked for, so a size that only a hostile peer would send is not drawn.
    void Draw(HDC hDc, const VantuRect& rect) const
    {
        if (m_hIcon && rect.width <= int32_t(kMaxCursorSide) && rect.height <= int32_t(kMaxCursorSide))
            DrawIconEx(hDc, rect.x, rect.y, m_hIcon, rect.width, rect.height, 0, nullptr, DI_NORMAL);
    }

private:
    HICON m_hIcon;
};

} // namespace vantu
