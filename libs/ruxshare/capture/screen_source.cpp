/*
 * Copies the shared area of the screen into a bitmap and blackens what does not belong to the
 * share. Look takes one copy of the share for the whole pass, finds the visible region before and
 * after CopyScreen, and lets BlankAllBut clear the rest. The returned picture points into m_dib,
 * which the next look overwrites.
 */
#include "ruxshare/capture/screen_source.h"

#include "core/arithmetic.h"
#include "core/rect.h"
#include "vantu/sharing_capturer.h"

namespace vantu::rux {

CScreenSource::CScreenSource(ContextPtr pContext, bool bCaptureLayered)
    : m_pContext(std::move(pContext)), m_dwRasterOperation(SRCCOPY | (bCaptureLayered ? CAPTUREBLT : 0))
{}

Grab CScreenSource::Look()
{
    const ScreenShare share = m_pContext->Share();
    Grab grab{.area = share.Area()};
    if (!grab.area)
        return {.bGone = true};

    const VantuRect& rcArea = *grab.area;
    const Region visible = share.VisibleRegion(rcArea, grab.ulFlags);
    if ((grab.ulFlags & (kSourceMinimised | kSourceHidden)) || rcArea.width <= 0 || rcArea.height <= 0)
        return {.ulFlags = grab.ulFlags};

    if (!CopyScreen(rcArea)) {
        // The error is at least 1, so a failure without a system code still differs from success.
        grab.ulError = std::max<DWORD>(GetLastError(), 1);
        return grab;
    }

    // Windows may have moved while the screen was being read.
    CombineRgn(visible.get(), visible.get(), share.VisibleRegion(rcArea, grab.ulFlags).get(), RGN_AND);
    // Only pixels that were visible both before and after the copy are kept.
    BlankAllBut(visible, rcArea);
    // GDI may batch its drawing, so it has to finish before the bitmap's memory is read directly.
    GdiFlush();

    grab.picture = {{pf_argb32, m_dib.Size(), {0, 0, rcArea.width, rcArea.height}}, m_dib.Pixels()};
    return grab;
}

bool CScreenSource::CopyScreen(const VantuRect& rcArea)
{
    const VantuRect rc = IntersectRectXYWH(rcArea, VirtualScreen()).value_or(VantuRect{});
    // Sides are rounded up to even, so 1365 by 767 becomes 1366 by 768 while the valid rectangle
    // keeps the true size. If the area starts 100 pixels left of the screen, the copy goes to x
    // 100 in the bitmap.
    return m_dib.Resize({AlignUp(rcArea.width, 2), AlignUp(rcArea.height, 2)}) &&
           (rc.width == 0 || BitBlt(m_dib.DC(), rc.x - rcArea.x, rc.y - rcArea.y, rc.width, rc.height, CScreenDC(),
                                    rc.x, rc.y, m_dwRasterOperation));
}

void CScreenSource::BlankAllBut(const Region& visible, const VantuRect& rcArea)
{
    // The region spans the whole bitmap, so the rounding column and row are blackened as well, and
    // so are stale pixels of a window's part that lies off the screen.
    const Region blank = RegionOf({rcArea.x, rcArea.y, m_dib.Size().width, m_dib.Size().height});
    CombineRgn(blank.get(), blank.get(), visible.get(), RGN_DIFF);
    OffsetRgn(blank.get(), -rcArea.x, -rcArea.y);
    FillRgn(m_dib.DC(), blank.get(), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

} // namespace vantu::rux
