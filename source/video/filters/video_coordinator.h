#pragma once

#include "video/filters/video_filter.h"
#include "video/frame_maker.h"
#include "video/video_process.h"

namespace vantu {

// Crops, and if need be scales, I420 and YV12 frames that are larger than its consumer accepts. A frame that it cannot
// reduce goes on as it came. It works under the output's lock.
class CVideoCoordinator final : public CVideoFilter
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IKvUnknown** ppOut);
    CVideoCoordinator() : CVideoFilter("CVideoCoordinator") {}
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator) { return m_frames.Init(Site(__func__), pAllocator); }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;

private:
    // Null when the frame fits, and after a failure.
    RefPtr<IVideoFrame> Reduce(const TraceSite& site, const FrameView& frame);

    CFrameMaker m_frames{CFrameMaker::Wording::kResultOnly};
    CVideoProcess m_process;
};

} // namespace vantu
