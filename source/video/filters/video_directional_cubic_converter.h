#pragma once

#include "video/filters/video_filter.h"
#include "video/frame_maker.h"
#include "video/video_process.h"

namespace vantu {

// Doubles the size of small I420 frames that ask for it. A frame that it leaves alone keeps its flag, so that a
// renderer can still upscale it on the GPU.
class CVideoDirectionalCubicConverter final : public CVideoFilter
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IKvUnknown** ppOut);
    CVideoDirectionalCubicConverter() : CVideoFilter("CVideoDirectionalCubicConverter") {}
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator) { return m_frames.Init(Site(__func__), pAllocator); }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;

private:
    RefPtr<IVideoFrame> ProcessFrame(IVideoFrame& source);

    CFrameMaker m_frames{CFrameMaker::Wording::kSize};
    CVideoProcess m_process;
};

} // namespace vantu
