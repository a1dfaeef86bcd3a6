#pragma once

#include "vantu/video_filters.h"
#include "video/filters/video_filter.h"

namespace vantu {

// Shows every frame to an observer, then passes it on unchanged.
class CVideoDataGrabber final : public CVideoFilter
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoDataCB_RealTime* pCB, IKvUnknown** ppOut);
    CVideoDataGrabber() : CVideoFilter("CVideoDataGrabber") {}
    [[nodiscard]] bool Init(IVideoDataCB_RealTime* pCB);

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;

private:
    IVideoDataCB_RealTime* m_pCB = nullptr;
};

} // namespace vantu
