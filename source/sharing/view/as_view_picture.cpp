#include "sharing/view/as_view.h"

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
    bool bResized = false;
    if (!m_content.PrepareRawBuffer(site, frame, bResized))
        return kFailed;
    if (bResized) {
        m_window.Post(CViewWindow::kMsgWaitForFrame);
        UpdateAnnoWindow();
    }

    const std::span<const VantuRect> regions = m_content.ChooseRegions(frame);
    if (regions.empty())
        return kOk;
    if (!m_content.FillRawBuffer(site, frame))
        return kFailed;
    m_content.Draw(m_renderer, regions);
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
    if (const KvResult result = m_content.UpdateCursor(site, cursor, m_renderer); result != kOk)
        return result;

    if (!m_control.IsControlling()) {
        m_content.SetDrawnCursor(m_renderer);
        if (m_placement.AutoScrollByCursor(m_content, m_renderer))
            UpdateAnnoWindow();
        m_content.Draw(m_renderer);
    } else if (!m_control.IsWindowCursorMadeFor(ulId)) {
        m_window.Post(CViewWindow::kMsgApplyCursor);
    }
    TraceObj(kTraceInfo, this, "CASView::ReceiveCursorData(). end");
    return kOk;
}

KvResult CASView::ClearASData()
{
    Site("ClearASData").Info(".");
    const CHostCall call(*this);
    m_content.Forget(m_renderer);
    m_control.DestroyWindowCursor();
    return kOk;
}

KvResult CASView::UpdateView()
{
    const CHostCall call(*this);
    m_content.Draw(m_renderer);
    return kOk;
}

void CASView::CalcDataDrawTo(void* pView, VantuSize picture, VantuSize area, VantuRect& destination)
{
    CASView& view = *static_cast<CASView*>(pView);
    const VantuSize logical = view.m_content.HasLogicalSize() ? view.m_content.LogicalSize() : picture;
    destination = view.m_placement.CalcPresent(picture, logical, area);
    TraceObj(kTraceInfo, pView,
             "CASView::CalcDataDrawTo, cx=%d, cy=%d, src_cx=%d, src_cy=%d, canvas_cx=%d, canvas_cy=%d, drawtowidth=%d, "
             "drawtoheight=%d",
             picture.width, picture.height, logical.width, logical.height, area.width, area.height, destination.width,
             destination.height);
}

void CASView::UpdateAnnoWindow()
{
    if (!AnnoObject())
        return;
    if (const std::optional<AnnoPlacement> placement = m_content.PlaceAnnoWindow(m_renderer))
        AnnoObject()->set_anno_window(m_window, placement->visible, placement->fScale, placement->offset);
}

KvResult CASView::GetPictureSize(uint32_t* pulWidth, uint32_t* pulHeight)
{
    const CHostCall call(*this);
    StoreIfWanted(pulWidth, m_content.PictureSize().width);
    StoreIfWanted(pulHeight, m_content.PictureSize().height);
    return kOk;
}

KvResult CASView::Snapshot(uint8_t bBlendCursor, BitmapHandle* phBitmap)
{
    TraceObj(kTraceInfo, this, "CASView::Snapshot(), bBlendCursor = %d.", bBlendCursor);
    const CHostCall call(*this);
    return m_content.Snapshot(m_renderer, bBlendCursor == 1, phBitmap);
}

} // namespace vantu
