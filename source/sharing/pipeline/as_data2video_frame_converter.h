#pragma once

#include "sharing/pipeline/as_filter.h"
#include "sharing/pipeline/cursor_image.h"
#include "sharing/pipeline/cursor_painter.h"
#include "vantu/sharing_filters.h"
#include "video/frame_maker.h"

namespace vantu {

// Keeps the last sharing frame and the last cursor, and delivers the two as one video frame whenever either changes.
// I420 stays I420; the 32-bit types become top-down BGR24.
class CASData2VideoFrameConverter final : public CASFilter<CVideoOutputPort>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IASRegionCB_RealTime* pCallback, IVideoFrameAllocator* pAllocator,
                                                 IKvUnknown** ppOut);
    CASData2VideoFrameConverter() : CASFilter("CASData2VideoFrameConverter") {}
    [[nodiscard]] bool Init(IASRegionCB_RealTime* pCallback, IVideoFrameAllocator* pAllocator);

private:
    // What is known of the pixels in m_memScreen.
    struct Screen
    {
        uint32_t ulId;
        VideoFormat format;
        ASRgn rgnValid;
        ASSize logicalSize;

        // From logical coordinates to pixels of the valid region.
        VantuRect ToPixels(const VantuRect& rect) const;
    };

    [[nodiscard]] KvResult OnCursor(const TraceSite& site, const ASCursor& cursor) override;
    [[nodiscard]] KvResult OnFrame(const TraceSite& site, const ASFrame& frame) override;
    void OnLock() override { m_pLastFrame.Reset(); }
    void OnUnlock() override;

    [[nodiscard]] bool StoreScreen(const TraceSite& site, const ASFrame& frame);
    [[nodiscard]] KvResult DeliverNewFrame(const TraceSite& site, uint32_t ulTimestamp);
    void DeliverLastFrame(uint32_t ulTimestamp, uint32_t ulFlags);
    RefPtr<IVideoFrame> BuildVideoFrame();
    void CallbackProcess(IVideoFrame& frame);

    IASRegionCB_RealTime* m_pCallback = nullptr;
    CFrameMaker m_frames{CFrameMaker::Wording::kResultOnly};
    CCursorPainter m_painter{this, m_szClass};

    std::optional<Screen> m_screen;
    CHeapMem m_memScreen;
    CCursorImage m_cursor;
    ASPoint m_cursorPosition{}; // Logical, as is the rectangle.
    VantuRect m_rcCursor{};
    RefPtr<IVideoFrame> m_pLastFrame;
    VantuRect m_rcChosen{}; // By the callback, last time.
};

} // namespace vantu
