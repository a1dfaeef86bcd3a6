#pragma once

#include "video/filters/camera_frame.h"
#include "video/filters/video_filter.h"
#include "video/frame_maker.h"
#include "video/video_process.h"

namespace vantu {

// Smooths skin in camera frames, which leave as I420. A frame that it cannot process goes on as it came.
class CVideoFaceBeautifier final : public CVideoFilter
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IKvUnknown** ppOut);
    CVideoFaceBeautifier() : CVideoFilter("CVideoFaceBeautifier") {}
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator) { return m_frames.Init(Site(__func__), pAllocator); }

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;

private:
    // The content lies in the frame or in the work buffer.
    std::optional<CameraFrame> ConvertFrame_2_I420(IVideoFrame& source);
    RefPtr<IVideoFrame> ProcessFrame(const CameraFrame& frame);

    CFrameMaker m_frames{CFrameMaker::Wording::kSize};
    CVideoProcess m_process;
    CHeapMem m_memConverted;
};

} // namespace vantu
