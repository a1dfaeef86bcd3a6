/*
 * Keeps the present modes and the viewport origin and passes their changes to the render object.
 * Modes are tested by CheckPresentMode before they are stored, since they later serve as table
 * indexes. Scrolling, by request or after the cursor, goes through ScrollTo, so the stored origin
 * and the renderer's offset change together.
 */
#include "sharing/view/view_placement.h"

namespace vantu {
namespace {

// By ASPresentMode.
constexpr LayoutMode kLayoutModes[] = {LayoutMode::kNatural, LayoutMode::kStretch, LayoutMode::kFit,
                                       LayoutMode::kCallback};

} // namespace

bool CViewPlacement::CheckPresentMode(const TraceSite& site, const char* szName, uint32_t ulMode)
{
    // The table has four entries, so modes 0 to 3 pass and 4 is traced and refused.
    if (ulMode >= std::size(kLayoutModes))
        site.Error("invalid argument. %s = %d.", szName, ulMode);
    return ulMode < std::size(kLayoutModes);
}

void CViewPlacement::ApplyPresentMode(CRenderObjectHolder& renderer) const
{
    renderer.SetAspectRatio(kLayoutModes[m_aspmSmall], kLayoutModes[m_aspmBig]);
}

void CViewPlacement::SetPresentMode(uint32_t aspmSmall, uint32_t aspmBig, CRenderObjectHolder& renderer)
{
    // Precondition: both values have passed CheckPresentMode, because ApplyPresentMode indexes the
    // table with them directly.
    m_aspmSmall = aspmSmall;
    m_aspmBig = aspmBig;
    ApplyPresentMode(renderer);
}

void CViewPlacement::ScrollTo(const VantuPoint& origin, CRenderObjectHolder& renderer)
{
    m_viewportOrigin = origin;
    renderer.SetOffset(origin);
}

VantuPoint CViewPlacement::ClampedOrigin(const CViewContent& content)
{
    if (content.HasPicture() && m_aspmBig == kPresentOriginalSize)
        m_viewportOrigin = ClampViewOffset(m_viewportOrigin, m_viewSize, content.PictureSize());
    return m_viewportOrigin;
}

bool CViewPlacement::AutoScrollByCursor(const CViewContent& content, CRenderObjectHolder& renderer)
{
    if (!content.HasPicture() || !m_bAutoScroll || m_aspmBig != kPresentOriginalSize || !content.HasLogicalSize())
        return false;
    const VantuPoint& position = content.Cursor().Position();
    // The position is recorded before the remaining tests, so one cursor position is considered
    // once. A repeated call for a resting cursor returns here and leaves a manual scroll in place.
    if (std::exchange(m_scrolledForCursor, position) == position)
        return false;

    const VantuRect rcCursor = content.CursorRectInPicture();
    // A cursor wholly to the left of or above the picture does not scroll: at x = -32 with width
    // 32, the right edge is 0.
    if (rcCursor.x + rcCursor.width <= 0 || rcCursor.y + rcCursor.height <= 0)
        return false;
    const VantuPoint origin = FollowCursor(m_viewportOrigin, m_viewSize, position, content.LogicalSize());
    if (origin == m_viewportOrigin)
        return false;
    ScrollTo(origin, renderer);
    return true;
}

} // namespace vantu
