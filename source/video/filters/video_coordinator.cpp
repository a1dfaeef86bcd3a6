#include "video/filters/video_coordinator.h"

#include "video/geometry.h"
#include "video/reduction.h"

namespace vantu {

KvResult CVideoCoordinator::CreateInstance(IVideoFrameAllocator* pAllocator, IKvUnknown** ppOut)
{
    return CreateComponent<CVideoCoordinator>(ppOut, pAllocator);
}

KvResult CVideoCoordinator::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                              const VideoFrameExtraInfo* pExtra)
{
    if (!IsPresent(pFrame))
        return kInvalidArgument;

    const CAutoLock lock(m_output.DeliveryLock());
    if (!m_output.IsConnected())
        return kOk;

    const TraceSite site = Site(__func__);
    const std::optional<FrameView> frame = ReadFrame(site, pFrame);
    if (!frame)
        return kInvalidArgument;
    const bool bReducible = frame->format.videotype == vtI420 || frame->format.videotype == vtYV12;
    if (bReducible && !CheckEvenSize(site, frame->format, "I420 YV12"))
        return kInvalidArgument;

    if (const auto pReduced = bReducible ? Reduce(site, *frame) : nullptr)
        DeliverWithout(kFrameRepeated, pReduced.Get(), ulTimestamp, pExtra);
    else
        m_output.DoDeliverVideo(pFrame, ulTimestamp, pExtra);
    return kOk;
}

RefPtr<IVideoFrame> CVideoCoordinator::Reduce(const TraceSite& site, const FrameView& frame)
{
    const PictureView picture = *PictureOf(frame.format, frame.pData);
    const VideoSize limit = m_output.QueryInputMaxSize();
    if (Fits(SizeOf(picture), limit))
        return nullptr;

    const Reduction plan = PlanReduction<float>(frame.Content(), limit);
    const auto result = m_frames.Make(site, {frame.format.videotype, plan.size.ulWidth, plan.size.ulHeight}, plan.valid,
                                      frame.ulRotation);
    if (!result || !ApplyReduction(site, m_process, plan, picture, result->picture))
        return nullptr;
    return result->pFrame;
}

} // namespace vantu
