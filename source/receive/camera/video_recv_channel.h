/*
 * Declares the channel that decodes a camera stream and outputs its frames. The inherited body
 * takes in the packets and reaches the codec-specific work through the private overrides: Codec
 * and Decode need the state lock, Deliver does not.
 */
#pragma once

#include "core/frames/output.h"
#include "receive/channel/channel_front.h"
#include "receive/channel/layered_recv_body.h"
#include "receive/decode/video_decoder.h"
#include "transport/play/video_play_control.h"
#include "vantu/video_recv_channel.h"

namespace vantu {

// Shows one remote camera. Frames come from the allocator and are delivered without a copy.
class CVideoRecvChannel final : public CChannelFront<COutputPort<IVideoRecvChannel, CVideoOutput>, CLayeredRecvBody>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulMode,
                                                 IVideoRecvChannelObserver_RealTime* pObserver,
                                                 ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                                                 ISessionObj* pSession, IVideoRecvChannel** ppOut);

    CVideoRecvChannel();
    // Before the channel is registered with its session, and so without the locks.
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulMode, IVideoRecvChannelObserver_RealTime* pObserver,
                            ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                            ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    KvResult EnablePostprocess(bool bEnable) override;

private:
    // Gives the body the codec inside m_decoder, so both work on the same decoding state.
    CLayeredCodec& Codec() VANTU_REQUIRES(m_csState) override { return m_decoder.Codec(); }
    std::optional<DecodedPicture> Decode(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) override;
    void Deliver(const BsRecord& record, const DecodedPicture& picture, uint32_t ulNow) override;

    CVideoDecoder m_decoder;
    // The body refers to this member from construction on, so its threads must have ended, through
    // Uninit, before the member is destroyed.
    CVideoPlayControl m_playcontroller VANTU_GUARDED_BY(m_csPlay);
    // Atomic because Deliver reads it without the state lock under which EnablePostprocess writes
    // it.
    std::atomic<bool> m_bPostprocess = false;
};

} // namespace vantu
