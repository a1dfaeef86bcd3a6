/*
 * Merges two input streams, screen frames and cursors, into video frames. OnFrame stores a private
 * copy of the pixels and OnCursor a converted shape; either then goes through DeliverNewFrame,
 * which builds a fresh frame from both, lets the callback choose a region and sends it. The result
 * is kept in m_pLastFrame, so an unchanged screen can be sent again without any new copying or
 * painting. Input calls are serialised by the producer, and OnUnlock drops the stored state.
 */
#include "sharing/pipeline/as_data2video_frame_converter.h"

#include "video/geometry.h"

#include <algorithm>
#include <stdlib.h>

namespace vantu {
namespace {

constexpr float kFrameRate = 30;
constexpr int64_t kBigMovePixels = 80;

// Decides only whether a new region is worth a trace line. A move of 80 pixels is not big, one of
// 81 is, and so is any change of size. Widening to 64 bits keeps the subtraction from overflowing.
bool IsBigChange(const VantuRect& from, const VantuRect& to)
{
    return from.width != to.width || from.height != to.height || llabs(int64_t{to.x} - from.x) > kBigMovePixels ||
           llabs(int64_t{to.y} - from.y) > kBigMovePixels;
}

} // namespace

// The result is relative to the valid region, whose offset the caller adds where needed. With 1920
// valid pixels across 1280 logical units, x = 100 becomes 150.
VantuRect CASData2VideoFrameConverter::Screen::ToPixels(const VantuRect& rect) const
{
    // Without a logical size nothing can be placed: the rectangle comes out empty.
    const auto scale = [](int32_t nValue, uint32_t ulPixels, uint32_t ulLogical) {
        return ulLogical ? TruncateToPixel(float(nValue) * (float(ulPixels) / float(ulLogical))) : 0;
    };
    const auto across = [&](int32_t nValue) { return scale(nValue, rgnValid.ulWidth, logicalSize.ulWidth); };
    const auto down = [&](int32_t nValue) { return scale(nValue, rgnValid.ulHeight, logicalSize.ulHeight); };
    return {across(rect.x), down(rect.y), across(rect.width), down(rect.height)};
}

KvResult CASData2VideoFrameConverter::CreateInstance(IASRegionCB_RealTime* pCallback, IVideoFrameAllocator* pAllocator,
                                                     IKvUnknown** ppOut)
{
    return CreateComponent<CASData2VideoFrameConverter>(ppOut, pCallback, pAllocator);
}

bool CASData2VideoFrameConverter::Init(IASRegionCB_RealTime* pCallback, IVideoFrameAllocator* pAllocator)
{
    m_pCallback = pCallback;
    return m_frames.Init(Site(__func__), pAllocator);
}

KvResult CASData2VideoFrameConverter::OnFrame(const TraceSite& site, const ASFrame& frame)
{
    static constexpr ASTypeSet kTypes{atI420, atBGR32, atBGR32VFlip, atRGB32, atRGB32VFlip};
    if (!CheckSharingFrame(site, frame, kTypes))
        return kInvalidArgument;

    // m_screen can be dereferenced because a last frame exists only while a screen is stored.
    // After a failed build there is no last frame, so even an unchanged screen takes the full path
    // again.
    if (m_pLastFrame && frame.ulId == m_screen->ulId && frame.changed.empty()) {
        site.Info("deliver buffered frame.");
        DeliverLastFrame(frame.ulTimestamp, kFrameRepeated);
        return kOk;
    }
    // Must come before StoreScreen, which may clear m_screen when memory runs out.
    m_pLastFrame.Reset();
    return StoreScreen(site, frame) ? DeliverNewFrame(site, frame.ulTimestamp) : kOutOfMemory;
}

KvResult CASData2VideoFrameConverter::OnCursor(const TraceSite& site, const ASCursor& cursor)
{
    if (!CCursorImage::IsReadable(site, cursor.info))
        return kInvalidArgument;

    const VantuRect rcCursor = CCursorImage::LogicalRect(cursor);
    // The rectangle is compared as well because the logical size can change while shape and
    // position stay the same.
    if (m_cursor.Holds(cursor) && cursor.position == m_cursorPosition && rcCursor == m_rcCursor) {
        site.Info("drop repeated cursor.");
        return kOk;
    }
    if (!m_cursor.Assign(site, cursor))
        return kOutOfMemory;
    m_cursorPosition = cursor.position;
    m_rcCursor = rcCursor;

    // The cursor is kept all the same, and is painted onto the first frame that arrives.
    if (!m_screen) {
        site.Info("no as data.");
        return kOk;
    }
    return DeliverNewFrame(site, cursor.ulTimestamp);
}

void CASData2VideoFrameConverter::OnUnlock()
{
    m_pLastFrame.Reset();
    m_screen.reset();
    m_memScreen.Free();
    m_cursor.Clear();
    m_painter.FreeBuffer();
}

bool CASData2VideoFrameConverter::StoreScreen(const TraceSite& site, const ASFrame& frame)
{
    const PictureView src = *PictureOf(frame.format, frame.data.data());
    const bool bI420 = src.space == ColorSpace::kI420;
    const auto dst = ReservePicture(site, m_memScreen, bI420 ? ColorSpace::kI420 : ColorSpace::kBGR24, SizeOf(src));
    if (!dst) {
        // The old description must not outlive a failed reservation, or OnCursor would build a
        // frame from a buffer that may no longer match it.
        m_screen.reset();
        return false;
    }

    if (bI420)
        CVideoHelper::Copy_I420(src, *dst);
    else if (src.space == ColorSpace::kBGRA)
        CVideoHelper::BGRA_2_BGR24(src, *dst);
    else
        CVideoHelper::RGBA_2_BGR24(src, *dst);
    m_screen =
        Screen{frame.ulId, {bI420 ? vtI420 : vtBGR24, src.ulWidth, src.ulHeight}, frame.rgnValid, frame.logicalSize};
    return true;
}

KvResult CASData2VideoFrameConverter::DeliverNewFrame(const TraceSite& site, uint32_t ulTimestamp)
{
    m_pLastFrame.Reset(); // First, so that the new frame can take the same buffer.
    m_pLastFrame = BuildVideoFrame();
    if (!m_pLastFrame) {
        site.Error("BuildVideoFrame failed!");
        return kFailed;
    }
    // Runs before the delivery so that the chosen region is already set on the outgoing frame.
    // Repeats skip the callback and keep that region.
    if (m_pCallback)
        CallbackProcess(*m_pLastFrame);
    DeliverLastFrame(ulTimestamp, 0);
    return kOk;
}

void CASData2VideoFrameConverter::DeliverLastFrame(uint32_t ulTimestamp, uint32_t ulFlags)
{
    const VideoFrameExtraInfo extra{kFrameRate, kFrameSharingContent | ulFlags};
    // The temporary reference keeps the frame alive until the delivery returns, even if
    // m_pLastFrame is reset meanwhile.
    m_output.DoDeliverVideo(RefPtr(m_pLastFrame).Get(), ulTimestamp, &extra);
}

RefPtr<IVideoFrame> CASData2VideoFrameConverter::BuildVideoFrame()
{
    const TraceSite site = Site(__func__);
    const std::optional<BlankFrame> frame = m_frames.Make(site, m_screen->format, m_screen->rgnValid);
    if (!frame)
        return nullptr;
    // One copy from the first plane on carries the chroma planes too, which relies on both
    // pictures having the same contiguous layout.
    std::copy_n(m_memScreen.Data(), m_memScreen.Length(), frame->picture.planes[0]);

    if (m_cursor.IsEmpty()) {
        site.Info("no cursor data.");
        return frame->pFrame;
    }
    VantuRect rcTarget = m_screen->ToPixels(m_rcCursor);
    // The canvas is the whole picture, not just its valid region: with a region starting at x =
    // 16, a cursor at 150 is painted at 166.
    rcTarget.x += int32_t(m_screen->rgnValid.ulX);
    rcTarget.y += int32_t(m_screen->rgnValid.ulY);
    if (m_painter.Paint(m_cursor.Picture(), rcTarget, frame->picture))
        return frame->pFrame;
    site.Error("BlendCursor_2_I420Canvas failed!");
    // A cursor that fails to blend costs the whole frame, and DeliverNewFrame then reports
    // kFailed.
    return nullptr;
}

void CASData2VideoFrameConverter::CallbackProcess(IVideoFrame& frame)
{
    const ASRgn valid = m_screen->rgnValid;
    const ASSize size = SizeOf(valid);
    // A rectangle of no size, so that the point goes through the same scaling as the cursor's
    // rectangle.
    const VantuRect hotSpot = m_screen->ToPixels({m_cursorPosition.x, m_cursorPosition.y, 0, 0});
    const ASPoint position{hotSpot.x, hotSpot.y};
    const VantuRect rcCursor = m_screen->ToPixels(m_rcCursor);
    const bool bCursor = !m_cursor.IsEmpty();

    VantuRect rc{};
    // The callback works in pixels relative to the valid region and gets null pointers when there
    // is no cursor. If it declines, the frame keeps the region it was made with.
    if (m_pCallback->OnChooseRegion(&size, bCursor ? &position : nullptr, bCursor ? &rcCursor : nullptr, &rc) != kOk) {
        m_rcChosen = {};
        return;
    }

    // Rounds down to even, 7 to 6, as I420 has one chroma sample for each two pixels across and
    // down.
    rc.x &= ~1;
    rc.y &= ~1;
    const VideoRegion region{valid.ulX + uint32_t(rc.x), valid.ulY + uint32_t(rc.y), uint32_t(rc.width),
                             uint32_t(rc.height)};
    (void)frame.SetValidRegion(&region); // the engine's own frame takes it
    if (const VantuRect last = std::exchange(m_rcChosen, rc); IsBigChange(last, rc))
        Site(__func__).Info("big change.(%d,%d)(%d,%d) -> (%d,%d)(%d,%d)", last.x, last.y, last.width, last.height,
                            rc.x, rc.y, rc.width, rc.height);
}

} // namespace vantu
