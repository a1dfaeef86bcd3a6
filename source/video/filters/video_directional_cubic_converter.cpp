#include "video/filters/video_directional_cubic_converter.h"

#include "video/filters/camera_frame.h"
#include "video/geometry.h"

namespace vantu {
namespace {

constexpr uint64_t kMaxPixels = 960 * 540;
constexpr uint32_t kWidthMultiple = 8;

bool IsWorthUpscaling(const FrameView& frame)
{
    const auto [ulWidth, ulHeight] = SizeOf(frame.Content());
    return frame.format.videotype == vtI420 && uint64_t{ulWidth} * ulHeight <= kMaxPixels &&
           ulWidth % kWidthMultiple == 0 && ulHeight % 2 == 0;
}

} // namespace

KvResult CVideoDirectionalCubicConverter::CreateInstance(IVideoFrameAllocator* pAllocator, IKvUnknown** ppOut)
{
    return CreateComponent<CVideoDirectionalCubicConverter>(ppOut, pAllocator);
}

KvResult CVideoDirectionalCubicConverter::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                                            const VideoFrameExtraInfo* pExtra)
{
    if (!IsPresent(pFrame))
        return kOk;

    const bool bWanted = ExtraOrDefault(pExtra).ulFlags & kFrameCubicUpscale;
    if (const auto pUpscaled = bWanted ? ProcessFrame(*pFrame) : nullptr)
        DeliverWithout(kFrameCubicUpscale, pUpscaled.Get(), ulTimestamp, pExtra);
    else
        m_output.DoDeliverVideo(pFrame, ulTimestamp, pExtra);
    return kOk;
}

RefPtr<IVideoFrame> CVideoDirectionalCubicConverter::ProcessFrame(IVideoFrame& source)
{
    if (HasUserValue(source))
        return nullptr;
    const TraceSite site = Site(__func__);
    const std::optional<FrameView> frame = ReadFrame(site, &source);
    if (!frame || !IsWorthUpscaling(*frame) || m_process.GetDirectionalCubicCvtOption() == 0)
        return nullptr;

    const PictureView content = *ContentOf(*frame);
    const VideoSize size{2 * content.ulWidth, 2 * content.ulHeight};
    const auto result = m_frames.Make(site, {vtI420, size.ulWidth, size.ulHeight}, WholeOf(size), frame->ulRotation);
    if (!result)
        return nullptr;
    if (m_process.DirectionalCubicCvt_I420_2_I420(content, result->picture))
        return result->pFrame;
    site.Error("CVideoProcess::DirectionalCubicCvt_I420_2_I420 failed!");
    return nullptr;
}

} // namespace vantu
