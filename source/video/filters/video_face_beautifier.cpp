#include "video/filters/video_face_beautifier.h"

#include "video/geometry.h"

namespace vantu {

KvResult CVideoFaceBeautifier::CreateInstance(IVideoFrameAllocator* pAllocator, IKvUnknown** ppOut)
{
    return CreateComponent<CVideoFaceBeautifier>(ppOut, pAllocator);
}

KvResult CVideoFaceBeautifier::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                                 const VideoFrameExtraInfo* pExtra)
{
    if (!IsPresent(pFrame))
        return kOk;

    const std::optional<CameraFrame> converted = ConvertFrame_2_I420(*pFrame);
    if (const auto pBeautified = converted ? ProcessFrame(*converted) : nullptr) {
        VideoFrameExtraInfo extra = ExtraOrDefault(pExtra);
        extra.ulFlags |= kFrameBeautified;
        m_output.DoDeliverVideo(pBeautified.Get(), ulTimestamp, &extra);
    } else {
        m_output.DoDeliverVideo(pFrame, ulTimestamp, pExtra);
    }
    return kOk;
}

std::optional<CameraFrame> CVideoFaceBeautifier::ConvertFrame_2_I420(IVideoFrame& source)
{
    const TraceSite site = Site(__func__);
    if (HasUserValue(source)) {
        site.Error("GetActualFrameObj");
        return std::nullopt;
    }
    const std::optional<CameraFrame> frame = ReadCameraFrame(site, &source);
    if (!frame)
        return std::nullopt;

    const PictureView content = EvenPart(frame->content);
    if (content.ulWidth == 0 || content.ulHeight == 0)
        return std::nullopt;
    if (content.space == ColorSpace::kI420)
        return CameraFrame{content, frame->ulRotation};

    const auto converted = ReservePicture(site, m_memConverted, ColorSpace::kI420, SizeOf(content));
    if (!converted)
        return std::nullopt;
    if (m_process.ColorSpaceCvt(content, *converted))
        return CameraFrame{*converted, frame->ulRotation};
    site.Error("CVideoProcess::%s failed!", CVideoProcess::ColorSpaceCvtName(content.space, converted->space).szText);
    return std::nullopt;
}

RefPtr<IVideoFrame> CVideoFaceBeautifier::ProcessFrame(const CameraFrame& frame)
{
    const VideoSize size = SizeOf(frame.content);
    const auto result =
        m_frames.Make(Site(__func__), {vtI420, size.ulWidth, size.ulHeight}, WholeOf(size), frame.ulRotation);
    if (!result)
        return nullptr;
    if (m_process.FaceBeautification_I420_2_I420(frame.content, result->picture))
        return result->pFrame;
    Site(__func__).Error("CVideoProcess::FaceBeautification_I420_2_I420 failed!");
    return nullptr;
}

} // namespace vantu
