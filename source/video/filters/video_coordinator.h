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
    // Before the filter is shared, and so without the lock.
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator) VANTU_NO_THREAD_SAFETY_ANALYSIS
    {
        return m_frames.Init(Site(__func__), pAllocator);
    }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;

private:
    // Null when the frame fits, and after a failure.
    RefPtr<IVideoFrame> Reduce(const TraceSite& site, const FrameView& frame) VANTU_REQUIRES(m_output.DeliveryLock());

    // The output's lock is held for a whole frame, and so guards these too.
    CFrameMaker m_frames VANTU_GUARDED_BY(m_output.DeliveryLock()){CFrameMaker::Wording::kResultOnly};
    CVideoProcess m_process VANTU_GUARDED_BY(m_output.DeliveryLock());
};

} // namespace vantu
