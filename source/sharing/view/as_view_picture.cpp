#include "sharing/view/as_view.h"

#include "core/os/windows/module.h"
#include "core/rect.h"
#include "sharing/view/view_geometry.h"

namespace vantu {
namespace {

constexpr ASTypeSet kShownTypes{atI420, atBGR32, atBGR32VFlip, atI444};

void TraceFrame(const TraceSite& site, const ASFrame& frame)
{
    const ASRgn& rgn = frame.rgnValid;
    site.Info("id(%u),pData(0x%p),len(%u),fmt(%u,%u,%u),rgn(%u,%u,%u,%u),chgnum(%u),sizeLogical(%u,%u)", frame.ulId,
              frame.data.data(), static_cast<uint32_t>(frame.data.size()), frame.format.astype, frame.format.ulWidth,
              frame.format.ulHeight, rgn.ulX, rgn.ulY, rgn.ulWidth, rgn.ulHeight,
              static_cast<uint32_t>(frame.changed.size()), frame.logicalSize.ulWidth, frame.logicalSize.ulHeight);
}

void TraceCursor(const TraceSite& site, const ASCursor& cursor)
{
    const ASCursorInfo& info = cursor.info;
    site.Info(
        "id(%u),cursorInfo(%d,%d,%d,%d,%d,%u,%u,0x%p,%u,0x%p,%u),cursorLogicalSize(%u,%u),cursorLogicalPos(%d,%d)",
        cursor.ulId, info.nHotSpotX, info.nHotSpotY, info.nWidth, info.nHeight, info.nWidthBytes, info.ucPlanes,
        info.ucBitsPixel, info.pAndBits, info.ulAndBitsLen, info.pXorBits, info.ulXorBitsLen,
        cursor.logicalSize.ulWidth, cursor.logicalSize.ulHeight, cursor.position.x, cursor.position.y);
}

} // namespace

KvResult CASView::ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                                const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                                const ASSize* pLogicalSize, uint32_t ulTimestamp)
{
    const TraceSite site = Site("ReceiveASData");
    TraceObj(kTraceInfo, this, "CASView::ReceiveASData(). begin");
    const std::optional<ASFrame> frame = ReadSharingFrame(site, ulId, pData, ulDataLen, pFormat, prgnValid, prgnChanged,
                                                          ulChangedRgnNum, pLogicalSize, ulTimestamp);
    if (!frame)
        return kInvalidArgument;
    TraceFrame(site, *frame);
    return CheckSharingFrame(site, *frame, kShownTypes) ? TakeFrame(site, *frame) : kInvalidArgument;
}

KvResult CASView::TakeFrame(const TraceSite& site, const ASFrame& frame)
{
    const CAutoLock lock(m_cs);
    const VantuSize oldSize = m_picture.Size();
    if (!m_picture.PrepareRawBuffer(frame)) {
        site.Error("PrepareRawBuffer failed!");
        return kFailed;
    }

    const VantuSize oldLogical = std::exchange(m_logicalSize, ToSize(frame.logicalSize));
    if (m_logicalSize != oldLogical)
        site.Info("Image logical size be changed! (%u,%u)->(%u,%u).", oldLogical.width, oldLogical.height,
                  m_logicalSize.width, m_logicalSize.height);
    if (m_logicalSize != oldLogical || m_picture.Size() != oldSize) {
        m_window.Post(CViewWindow::kMsgWaitForFrame);
        UpdateAnnoWindow();
    }

    const std::span<const VantuRect> regions = m_picture.ChooseRegions(frame);
    if (regions.empty())
        return kOk;
    if (!m_picture.FillRawBuffer(frame)) {
        site.Error("FillRawBuffer failed!");
        return kFailed;
    }
    DoRender(regions);
    TraceObj(kTraceInfo, this, "CASView::ReceiveASData(). end");
    return kOk;
}

KvResult CASView::ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pLogicalSize,
                                    const ASPoint* pLogicalPosition, uint32_t ulTimestamp)
{
    const TraceSite site = Site("ReceiveCursorData");
    TraceObj(kTraceInfo, this, "CASView::ReceiveCursorData(). begin");
    if (!pInfo || !pLogicalSize || !pLogicalPosition)
        return RefuseEmpty(site, "cursorInfo");
    const ASCursor cursor{ulId, *pInfo, *pLogicalSize, *pLogicalPosition, ulTimestamp};
    TraceCursor(site, cursor);

    const CAutoLock lock(m_cs);
    if (!m_cursor.HasShape(ulId) && !CRemoteCursor::IsDrawable(*pInfo)) {
        site.Error("invalid argument. the bits do not cover the shape.");
        return kInvalidArgument;
    }
    if (!m_cursor.UpdateCursorBuffer(Site("UpdateCursorBuffer"), cursor, ModuleHandle())) {
        m_renderer.RemoveCursor();
        site.Error("UpdateCursorBuffer failed!");
        return kFailed;
    }

    if (!IsControlling()) {
        SetDrawnCursor();
        AutoScrollByCursor();
        DoRender();
    } else if (!m_windowCursor.IsMadeFor(ulId)) {
        m_window.Post(CViewWindow::kMsgApplyCursor);
    }
    TraceObj(kTraceInfo, this, "CASView::ReceiveCursorData(). end");
    return kOk;
}

void CASView::SetDrawnCursor()
{
    if (m_cursor.HasShape())
        m_renderer.SetCursor(m_cursor.Shape(), m_cursor.CursorRect());
}

void CASView::AutoScrollByCursor()
{
    if (!m_picture.Get() || !m_bAutoScroll || m_aspmBig != kPresentOriginalSize || !HasLogicalSize())
        return;
    if (std::exchange(m_scrolledForCursor, m_cursor.Position()) == m_cursor.Position())
        return;

    const VantuRect rcCursor = m_cursor.CursorRectInPicture(m_logicalSize, m_picture.Size());
    if (rcCursor.x + rcCursor.width <= 0 || rcCursor.y + rcCursor.height <= 0)
        return;
    const VantuPoint origin = FollowCursor(m_viewportOrigin, m_viewSize, m_cursor.Position(), m_logicalSize);
    if (origin != m_viewportOrigin)
        ScrollTo(origin);
}

KvResult CASView::ClearASData()
{
    Site("ClearASData").Info(".");
    const CHostCall call(*this);
    m_renderer.RemoveCursor();
    m_cursor.Forget();
    m_windowCursor.Destroy(); // The next sharer may use the same id for another shape.
    m_logicalSize = {};
    m_picture.Forget();
    m_renderer.ClearRaw();
    return kOk;
}

KvResult CASView::UpdateView()
{
    const CHostCall call(*this);
    DoRender();
    return kOk;
}

void CASView::DoRender(std::span<const VantuRect> regions)
{
    // The holder has traced and stepped down; the view goes on.
    if (const RawDesc* const pRaw = m_picture.Get())
        (void)m_renderer.Render(*pRaw, regions, HasLogicalSize() ? &m_logicalSize : nullptr);
    else
        (void)m_renderer.RenderBkgnd();
}

void CASView::CalcDataDrawTo(void* pView, VantuSize picture, VantuSize area, VantuRect& destination)
{
    CASView& view = *static_cast<CASView*>(pView);
    const VantuSize logical = view.HasLogicalSize() ? view.m_logicalSize : picture;
    destination = view.m_present.CalcPresent(picture, logical, area);
    TraceObj(kTraceInfo, pView,
             "CASView::CalcDataDrawTo, cx=%d, cy=%d, src_cx=%d, src_cy=%d, canvas_cx=%d, canvas_cy=%d, drawtowidth=%d, "
             "drawtoheight=%d",
             picture.width, picture.height, logical.width, logical.height, area.width, area.height, destination.width,
             destination.height);
}

std::optional<PictureLayout> CASView::Layout() const
{
    return m_picture.Get() ? m_renderer.GetPictureRect(m_picture.Size()) : std::nullopt;
}

void CASView::UpdateAnnoWindow()
{
    const std::optional<PictureLayout> layout = AnnoObject() ? Layout() : std::nullopt;
    if (!layout)
        return;

    const VantuRect& rcDrawn = layout->destination;
    const VantuRect rcVisible = IntersectRectXYWH(rcDrawn, RectOf(layout->area)).value_or(VantuRect{});
    const int64_t llLogicalWidth = int64_t{layout->source.width} * m_logicalSize.width / m_picture.Size().width;
    if (llLogicalWidth > 0) {
        AnnoObject()->set_anno_window(m_window, rcVisible,
                                      static_cast<float>(rcDrawn.width) / static_cast<float>(llLogicalWidth),
                                      {rcDrawn.x - rcVisible.x, rcDrawn.y - rcVisible.y});
    }
}

KvResult CASView::GetPictureSize(uint32_t* pulWidth, uint32_t* pulHeight)
{
    const CHostCall call(*this);
    StoreIfWanted(pulWidth, m_picture.Size().width);
    StoreIfWanted(pulHeight, m_picture.Size().height);
    return kOk;
}

KvResult CASView::Snapshot(uint8_t bBlendCursor, BitmapHandle* phBitmap)
{
    TraceObj(kTraceInfo, this, "CASView::Snapshot(), bBlendCursor = %d.", bBlendCursor);
    const CHostCall call(*this);
    if (bBlendCursor != 1 || !m_cursor.HasShape() || !HasLogicalSize())
        return m_renderer.Snapshot(m_picture.Get(), nullptr, phBitmap);

    const SnapshotCursor cursor{m_cursor.Shape(), m_cursor.CursorRectInPicture(m_logicalSize, m_picture.Size())};
    return m_renderer.Snapshot(m_picture.Get(), &cursor, phBitmap);
}

} // namespace vantu
