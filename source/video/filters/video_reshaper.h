/*
 * Declares a filter that fits video into size bounds: SetCondition replaces the bounds, and the
 * two overrides judge a frame and redraw it under the same lock.
 */
#pragma once

#include "vantu/video_filters.h"
#include "video/filters/keeping_filter.h"

namespace vantu {

class CVideoReshaper final : public CImplements<CKeepingFilter, IVideoReshaper>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IVideoReshaper** ppOut);
    CVideoReshaper() : CImplements("CVideoReshaper") {}

    KvResult SetCondition(uint32_t ulMaxWidth, uint32_t ulMaxHeight, uint32_t ulMinWidth,
                          uint32_t ulMinHeight) override;

private:
    bool NeedsRedrawing(const FrameView& frame) const VANTU_REQUIRES(m_cs) override;
    RefPtr<IVideoFrame> Redraw(const FrameView& frame, uint32_t ulFlags) VANTU_REQUIRES(m_cs) override;

    // Nothing when upright content of that size may stay as it is.
    std::optional<VideoSize> TargetSize(VideoSize content) const VANTU_REQUIRES(m_cs);
    RefPtr<IVideoFrame> DoReshape(const PictureView& content, bool bSharing, VideoSize target,
                                  const VideoRegion& rgnPicture) VANTU_REQUIRES(m_cs);

    // Both bounds hold even numbers. They start at zero, which counts as not set, so no frame
    // needs redrawing until SetCondition gives at least one of them.
    VideoSize m_maxSize VANTU_GUARDED_BY(m_cs){};
    VideoSize m_minSize VANTU_GUARDED_BY(m_cs){};
};

} // namespace vantu
