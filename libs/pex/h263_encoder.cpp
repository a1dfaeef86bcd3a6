/*
 * Encodes I420 frames to H.263 through libavcodec, with one packet out for each frame in. Init
 * allocates the frame and packet, Set with OPTION_ENCODE_CONFIG opens the codec, and only then
 * does Encode work. The output points into members of the encoder, so the next Encode or Uninit
 * ends its life.
 */
#include "pex/h263_encoder.h"

#include <utility>

namespace vantu::codec {
namespace {

// The standard wants every macroblock refreshed at least this often.
constexpr int kIntraPeriod = 132;
// Bounds the numerator and denominator of the time base; 25 frames per second give 1/25.
constexpr int kLargestRateTerm = 30000;

} // namespace

tovResult CH263Encoder::Init(const tovCallBacks*, uint32_t)
{
    m_pFrame.reset(av_frame_alloc());
    m_pPacket.reset(av_packet_alloc());
    return m_pFrame && m_pPacket ? Code_Ok : Code_OutOfMemory;
}

tovResult CH263Encoder::Uninit()
{
    m_pContext.reset();
    m_pFrame.reset();
    m_pPacket.reset();
    return Code_Ok;
}

tovResult CH263Encoder::Set(uint32_t ulOption, const void* pValue)
{
    if (!m_pFrame || !m_pPacket)
        return Code_NotReady;
    if (!pValue)
        return Code_InvalidArgument;

    switch (ulOption) {
    case OPTION_ENCODE_CONFIG: return Configure(*static_cast<const EncodeConfig*>(pValue));
    case OPTION_IDR_PICTURE_REQUEST: m_bIntraRequested = true; return Code_Ok;
    default: return Code_Unsupported;
    }
}

tovResult CH263Encoder::Configure(const EncodeConfig& config)
{
    // Written as a negation so that a NaN frame rate is refused along with zero and negative ones.
    if (config.nSpatialLayerNum != 1 || !config.pLayers || !(config.pLayers->fps > 0))
        return Code_InvalidArgument;
    AvPtr<AVCodecContext> pContext = CreateAvContext(avcodec_find_encoder(AV_CODEC_ID_H263));
    if (!pContext)
        return Code_OutOfMemory;

    const LayerEncodeConfig& layer = *config.pLayers;
    pContext->pix_fmt = AV_PIX_FMT_YUV420P;
    pContext->width = static_cast<int>(layer.width);
    pContext->height = static_cast<int>(layer.height);
    pContext->time_base = av_d2q(1.0 / layer.fps, kLargestRateTerm);
    pContext->bit_rate = layer.bitrate;
    pContext->gop_size = kIntraPeriod;
    // The codec itself refuses unsupported picture sizes here: 352x288 opens, 640x480 does not.
    // The new context stays local until it has opened, so a failed configuration leaves the
    // previous one in use.
    if (avcodec_open2(pContext.get(), nullptr, nullptr) < 0)
        return Code_InvalidArgument;
    m_pContext = std::move(pContext);
    return Code_Ok;
}

tovResult CH263Encoder::Encode(const SourcePicture* pPicture, EncodedOutput* pOutput)
{
    if (!m_pContext)
        return Code_NotReady;
    const std::optional<Picture> picture = ViewOf(pPicture);
    if (!pOutput || !picture || picture->format != VIDEOFMT_I420 || picture->width != m_pContext->width ||
        picture->height != m_pContext->height)
        return Code_InvalidArgument;

    // The frame only borrows the caller's planes; it owns no buffer for them.
    for (int i = 0; i < kTovMaxPlanes; ++i) {
        m_pFrame->data[i] = (*picture)[i].data;
        m_pFrame->linesize[i] = (*picture)[i].stride;
    }
    m_pFrame->format = AV_PIX_FMT_YUV420P;
    m_pFrame->width = picture->width;
    m_pFrame->height = picture->height;
    m_pFrame->pts = m_nFrames++;
    // A request is used up by one frame. Otherwise the type is left to the codec, which follows
    // kIntraPeriod.
    m_pFrame->pict_type = std::exchange(m_bIntraRequested, false) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(m_pContext.get(), m_pFrame.get()) < 0 ||
        avcodec_receive_packet(m_pContext.get(), m_pPacket.get()) < 0)
        return Code_Failed;

    const bool bIntra = m_pPacket->flags & AV_PKT_FLAG_KEY;
    // Ids are the low 16 bits of the frame count, so frame 65536 has id 0 again. An intra picture
    // refers to itself; an inter picture with id 7 refers to 6.
    m_info.PicId = static_cast<uint16_t>(m_pFrame->pts);
    m_info.RefPicId = bIntra ? m_info.PicId : m_info.PicId - 1;
    m_info.base_flag = true;
    m_info.synpoint_flag = bIntra;
    m_info.IFlag = bIntra ? kTovIFlagVideoIdr : kTovIFlagNone;

    const auto ulSize = static_cast<uint32_t>(m_pPacket->size);
    m_record.Type = kTovLayerBsStream;
    m_record.Bs = {m_pPacket->data, ulSize, ulSize, &m_info, sizeof m_info};
    *pOutput = {&m_record, 1};
    return Code_Ok;
}

} // namespace vantu::codec
