/*
 * Receives one layered camera stream and shows it. Init checks what the host supplied, prepares
 * recovery, decoder and play control, and starts the channel last. From then on Decode turns the
 * clear bits of a picture into a frame, and Deliver hands that frame to the output with a flag
 * that tells whether postprocessing is on.
 */
#include "receive/camera/video_recv_channel.h"

namespace vantu {

namespace {

constexpr ChannelKind kKind{"CVideoRecvChannel", RecvRole::kReceive, CRtpInfoLog::Family::kCamera,
                            PayloadFormat::kLayeredVideo};

} // namespace

KvResult CVideoRecvChannel::CreateInstance(uint32_t ulSSRC, uint32_t ulMode,
                                           IVideoRecvChannelObserver_RealTime* pObserver, ITimeSchedule* pTimeSchedule,
                                           IVideoFrameAllocator* pAllocator, ISessionObj* pSession,
                                           IVideoRecvChannel** ppOut)
{
    return CreateComponent<CVideoRecvChannel>(ppOut, ulSSRC, ulMode, pObserver, pTimeSchedule, pAllocator, pSession);
}

// The base only binds a reference here: m_playcontroller is constructed after it, so a base
// constructor must not call into the play control.
CVideoRecvChannel::CVideoRecvChannel() : CChannelFront(kKind, m_playcontroller) {}

bool CVideoRecvChannel::Init(uint32_t ulSSRC, uint32_t ulMode, IVideoRecvChannelObserver_RealTime* pObserver,
                             ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator, ISessionObj* pSession)
{
    if (!CheckTimeSchedule(pTimeSchedule))
        return false;
    if (!pAllocator) {
        m_trace.Error("Init() NULL == pAllocator.");
        return false;
    }
    m_recovery.Init(ulSSRC, SendAsBlock<VideoRecoveryRequest>(pObserver));
    // The chain stops at the first failure, so Start is reached only with a working decoder and
    // play control. CheckSession has to stay first, because *pSession is dereferenced at the end.
    return CheckSession(pSession) &&
           CheckInit("m_decoder", m_decoder.Init(pAllocator, ulMode, SendDecoderErrorsTo(pObserver))) &&
           CheckInit("m_playcontroller", m_playcontroller.Init()) &&
           Start(ulSSRC, SendFrameTimesTo(pObserver), *pTimeSchedule, *pSession);
}

KvResult CVideoRecvChannel::EnablePostprocess(bool bEnable)
{
    // Decode runs under the same lock, so the decoder is never switched in the middle of a
    // picture.
    const CAutoLock lock(m_csState);
    m_decoder.Postprocess(bEnable);
    m_bPostprocess = bEnable;
    return kOk;
}

std::optional<DecodedPicture> CVideoRecvChannel::Decode(const BsRecord& record, std::span<const uint8_t> bits)
{
    std::optional<DecodedPicture> picture = m_decoder.DecodeFrame(record, bits);
    if (!picture) {
        m_trace.Error(
            "ProcessBsData() m_decoder.DecodeFrame failed! spatial_id = %d, layer_id = %d, ref_layer_id = %d, "
            "bBase= %d, bIDR = %d",
            record.spatial_id, record.layer_id, record.ref_layer_id, record.bBaseLayer, record.bIDRLayer);
        return std::nullopt;
    }
    m_trace.Info("ProcessBsData(), source_id = %d, width = %d, height = %d, spatial_id = %d, bIDR = %d, bBase = %d, "
                 "layer_id = %d, ulBsDataLen = %zu",
                 m_ulSSRC, picture->rgnValid.ulWidth, picture->rgnValid.ulHeight, record.spatial_id, record.bIDRLayer,
                 record.bBaseLayer, record.layer_id, bits.size());
    return picture;
}

void CVideoRecvChannel::Deliver(const BsRecord&, const DecodedPicture& picture, uint32_t ulNow)
{
    // With postprocessing on, the flags are kFrameCubicUpscale, otherwise 0. The structure lives
    // on the stack and is valid only during the call below.
    const VideoFrameExtraInfo extra{.ulFlags = m_bPostprocess ? kFrameCubicUpscale : 0};
    m_output.DoDeliverVideo(picture.pFrame.Get(), ulNow, &extra);
}

} // namespace vantu
