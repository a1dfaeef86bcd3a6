/*
 * Decodes camera video straight into frames of the allocator and labels each with its format,
 * valid region, rotation and user value. During a run the codec gets its memory from m_buffers
 * through callbacks; DecodeFrame then trades the picture's address for the frame that holds it.
 */
#include "receive/decode/video_decoder.h"

namespace vantu {

namespace {

// Consumers refuse a frame without a type.
VideoType VideoTypeOf(uint32_t ulFormat)
{
    switch (ulFormat) {
    case VIDEOFMT_I420: return vtI420;
    case VIDEOFMT_NV12: return vtNV12;
    case VIDEOFMT_UYVY: return vtUYVY;
    default: return vtNone;
    }
}

} // namespace

bool CVideoDecoder::Init(IVideoFrameAllocator* pAllocator, uint32_t ulMode, DecoderErrorSink sink)
{
    const bool bHardware = WantsHardware(ulMode);
    CTovDecoder& decoder = m_codec.Decoder();
    // The buffers come first, because the decoder is handed them and may ask for memory only once
    // they have an allocator. The first failure ends the chain.
    return m_buffers.Init(pAllocator) &&
           decoder.InitDecoder(bHardware ? kTovCodecCameraHardware : kTovCodecCamera, m_buffers, std::move(sink)) &&
           decoder.Configure({.uStreamType = kTovStreamLayered,
                              .uCameraVideo = 1,
                              .ulCodecMode = bHardware ? kTovDecodeHardware : kTovDecodeSoftware});
}

std::optional<DecodedPicture> CVideoDecoder::DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits)
{
    const std::optional<tovPic> picture = m_codec.Decode(record, bits);
    if (!picture)
        return std::nullopt;

    const bool bHasUserValue = picture->Format & kTovFormatHasUserValue;
    // An unexpected format is traced, but the frame still goes out: NV12 as vtNV12, an unknown one
    // as vtNone.
    if (!bHasUserValue && picture->Format != VIDEOFMT_I420)
        m_trace.Error("DecodeFrame() VIDEOFMT_I420 != pic.Format pic.Format = %d.", picture->Format);

    RefPtr<IVideoFrame> pFrame = m_buffers.TakeFrame(*picture);
    if (!pFrame)
        return std::nullopt;

    // The flag bit is masked off first, or a flagged I420 picture would match no case and end up
    // as vtNone.
    const VideoFormat format{VideoTypeOf(picture->Format & ~kTovFormatHasUserValue), picture->Size.Width,
                             picture->Size.Height};
    const VideoRegion rgnValid = ValidRegionOf(*picture);
    // The engine's own frame takes it.
    (void)pFrame->SetUserData(bHasUserValue ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(picture->UsrData)) : 0);
    (void)pFrame->SetVideoFormat(&format);
    (void)pFrame->SetValidRegion(&rgnValid);
    (void)pFrame->SetRotation(record.RotationDegrees());
    return DecodedPicture{.rgnValid = rgnValid, .pFrame = std::move(pFrame)};
}

} // namespace vantu
