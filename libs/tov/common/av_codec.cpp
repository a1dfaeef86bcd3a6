/*
 * Feeds libavcodec one packet per call and accepts only undamaged 4:2:0 frames. Decode opens the
 * codec on first use and then reuses one packet and one frame. GetPicture points into that frame
 * and copies nothing.
 */
#include "tov/common/av_codec.h"

#include <cstring>

namespace vantu::codec {
namespace {

bool IsWhole420(const AVFrame& frame)
{
    return frame.decode_error_flags == 0 && !(frame.flags & AV_FRAME_FLAG_CORRUPT) &&
           (frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P);
}

} // namespace

AvPtr<AVCodecContext> CreateAvContext(const AVCodec* pCodec)
{
    AvPtr<AVCodecContext> pContext(pCodec ? avcodec_alloc_context3(pCodec) : nullptr);
    if (pContext) {
        pContext->thread_count = 1;
        // The offset is added to a message's level: an error, 16, becomes 72, above even the most
        // talkative threshold, 56.
        pContext->log_level_offset = AV_LOG_TRACE;
    }
    return pContext;
}

bool CAvDecoder::Open()
{
    m_pPacket.reset(av_packet_alloc());
    m_pFrame.reset(av_frame_alloc());
    AvPtr<AVCodecContext> pContext = CreateAvContext(avcodec_find_decoder(m_settings.codec));
    if (!m_pPacket || !m_pFrame || !pContext)
        return false;

    // UNALIGNED lets libavcodec crop the left edge exactly, even where the plane pointers then
    // lose their alignment.
    pContext->flags |= AV_CODEC_FLAG_LOW_DELAY | AV_CODEC_FLAG_UNALIGNED;
    pContext->err_recognition = AV_EF_EXPLODE;
    pContext->max_pixels = m_settings.maxPixels;
    if (m_settings.bExportQuantisers)
        pContext->export_side_data = AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    if (avcodec_open2(pContext.get(), nullptr, nullptr) < 0)
        return false;
    // Stored only once it is open, because Decode takes a non-null context as proof that Open
    // succeeded.
    m_pContext = std::move(pContext);
    return true;
}

tovResult CAvDecoder::Decode(std::span<const uint8_t> bitStream)
{
    if (bitStream.empty() || bitStream.size() > INT32_MAX)
        return Code_InvalidArgument;
    // The new packet has the padding that libavcodec reads into.
    if ((!m_pContext && !Open()) || av_new_packet(m_pPacket.get(), static_cast<int>(bitStream.size())) < 0)
        return Code_OutOfMemory;
    memcpy(m_pPacket->data, bitStream.data(), bitStream.size());

    av_frame_unref(m_pFrame.get());
    int status = avcodec_send_packet(m_pContext.get(), m_pPacket.get());
    av_packet_unref(m_pPacket.get());
    if (status < 0)
        return Code_BitstreamErr;

    status = avcodec_receive_frame(m_pContext.get(), m_pFrame.get());
    // The codec wants more input first, as after the first field of a pair.
    if (status == AVERROR(EAGAIN))
        return Code_NoPicture;
    return status >= 0 && IsWhole420(*m_pFrame) ? Code_Ok : Code_BitstreamErr;
}

void CAvDecoder::Flush()
{
    if (m_pContext) {
        avcodec_flush_buffers(m_pContext.get());
        m_pContext->has_b_frames = 0; // It only ever grows, and a damaged header can raise it.
    }
}

Picture CAvDecoder::GetPicture() const
{
    Picture picture{VIDEOFMT_I420};
    for (int i = 0; i < kTovMaxPlanes; ++i)
        picture.planes[i] = {m_pFrame->data[i], m_pFrame->linesize[i]};
    // Halved chroma planes need even sides, so a 639x361 frame gives 638x360.
    return picture.Crop(0, 0, m_pFrame->width & ~1, m_pFrame->height & ~1);
}

} // namespace vantu::codec
