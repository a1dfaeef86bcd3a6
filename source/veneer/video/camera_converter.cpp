#include "veneer/video/camera_converter.h"

#include "video/frame_picture.h"

namespace vantu {

KvResult CCameraConverter::ToI420(const TraceSite& site, const VideoFormat& format, std::span<const uint8_t> picture,
                                  std::span<const uint8_t>& i420)
{
    if (picture.size() < PictureSize(format)) {
        site.Error("invalid argument. pData = 0x%x,ulLen = %u.", TraceAddress(picture.data()),
                   static_cast<uint32_t>(picture.size()));
        return kInvalidArgument;
    }
    if (format.videotype == vtI420) {
        i420 = picture;
        return kOk;
    }

    const std::optional<PictureView> source = PictureOf(format, picture.data());
    if (!source) {
        site.Error("invalid argument. unknown videotype %d.", format.videotype);
        return kInvalidArgument;
    }
    const std::optional<PictureView> target = ReservePicture(site, m_buffer, ColorSpace::kI420, SizeOf(*source));
    if (!target)
        return kOutOfMemory;

    if (format.videotype == vtYV12) {
        CVideoHelper::Copy_I420(*source, *target);
    } else if (!m_process.ColorSpaceCvt(*source, *target)) {
        site.Error("CVideoProcess::%s failed!", CVideoProcess::ColorSpaceCvtName(source->space, target->space).szText);
        return kFailed;
    }
    i420 = {m_buffer.Data(), m_buffer.Length()};
    return kOk;
}

} // namespace vantu
