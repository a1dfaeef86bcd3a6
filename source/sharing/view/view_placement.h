#pragma once

#include "sharing/view/video_share_present.h"
#include "sharing/view/view_content.h"
#include "vantu/sharing_view.h"

namespace vantu {

// Where the view puts the picture: its size, the present modes for pictures that fit it and for those that do not,
// and the viewport origin, which may follow the sharer's cursor. The view calls it under its lock and has the
// annotation window follow each change.
class CViewPlacement
{
public:
    // Traces a mode that is not an ASPresentMode.
    [[nodiscard]] static bool CheckPresentMode(const TraceSite& site, const char* szName, uint32_t ulMode);

    // Hands the modes to the render object, as every change does.
    void ApplyPresentMode(CRenderObjectHolder& renderer) const;
    void SetPresentMode(uint32_t aspmSmall, uint32_t aspmBig, CRenderObjectHolder& renderer);
    uint32_t SmallMode() const { return m_aspmSmall; }
    uint32_t BigMode() const { return m_aspmBig; }
    // Where the layout callback of mode 3 puts the picture, relative to the area.
    VantuRect CalcPresent(VantuSize picture, VantuSize logical, VantuSize area)
    {
        return m_present.CalcPresent(picture, logical, area);
    }

    void Resize(VantuSize size) { m_viewSize = size; }
    void ScrollTo(const VantuPoint& origin, CRenderObjectHolder& renderer);
    // Kept on a picture that is shown at its own size.
    VantuPoint ClampedOrigin(const CViewContent& content);
    void EnableAutoScroll(bool bEnable) { m_bAutoScroll = bEnable; }
    // After the cursor has moved; true when it has scrolled.
    [[nodiscard]] bool AutoScrollByCursor(const CViewContent& content, CRenderObjectHolder& renderer);

private:
    VantuSize m_viewSize{};
    uint32_t m_aspmSmall = kPresentOriginalSize;
    uint32_t m_aspmBig = kPresentOriginalSize;
    CVideoSharePresent m_present;
    VantuPoint m_viewportOrigin{};
    bool m_bAutoScroll = false;
    VantuPoint m_scrolledForCursor{};
};

} // namespace vantu
