#include "video/filters/video_data_grabber.h"

namespace vantu {

KvResult CVideoDataGrabber::CreateInstance(IVideoDataCB_RealTime* pCB, IKvUnknown** ppOut)
{
    return CreateComponent<CVideoDataGrabber>(ppOut, pCB);
}

bool CVideoDataGrabber::Init(IVideoDataCB_RealTime* pCB)
{
    if (!pCB)
        Site(__func__).Error("invalid argument. NULL == pCB.");
    m_pCB = pCB;
    return pCB != nullptr;
}

KvResult CVideoDataGrabber::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                              const VideoFrameExtraInfo* pExtra)
{
    if (!IsPresent(pFrame))
        return kInvalidArgument;

    FrameView frame{};
    // The getters' results are not checked.
    (void)pFrame->GetVideoFormat(&frame.format);
    (void)pFrame->GetDataPointer(&frame.pData);
    (void)pFrame->GetDataLength(&frame.ulLength);
    (void)pFrame->GetValidRegion(&frame.region);
    (void)pFrame->GetRotation(&frame.ulRotation);
    const VideoRegion content = frame.Content();
    // The observer's answer is not looked at.
    (void)m_pCB->OnVideoDataCB(frame.pData, frame.ulLength, &frame.format, &content, frame.ulRotation, ulTimestamp,
                               pExtra);

    m_output.DoDeliverVideo(pFrame, ulTimestamp, pExtra);
    return kOk;
}

} // namespace vantu
