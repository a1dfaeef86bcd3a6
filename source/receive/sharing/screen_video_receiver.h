#pragma once

#include "receive/channel/layered_recv_body.h"
#include "receive/decode/screen_video_decoder.h"
#include "receive/sharing/screen_receiver.h"
#include "vantu/sharing_recv_channel.h"

namespace vantu {

// What sharing as video and desktop sharing have in common: a screen that arrives as layered video.
template <class Interface, class PlayControl>
class CScreenVideoReceiver : public CScreenReceiver<Interface, CLayeredRecvBody>
{
protected:
    CScreenVideoReceiver(const ChannelKind& kind, const char* szDecoderClass)
        : CScreenReceiver<Interface, CLayeredRecvBody>(kind, m_playcontroller), m_decoder(szDecoderClass)
    {}

    // Before the channel is registered with its session, and so without the locks.
    [[nodiscard]] bool InitWithCodec(uint32_t ulSSRC, tovCodecKind codec,
                                     IASVideoRecvChannelObserver_RealTime* pObserver, ITimeSchedule* pTimeSchedule,
                                     ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS
    {
        this->m_recovery.Init(ulSSRC, SendAsFields(pObserver));
        return this->CheckTimeSchedule(pTimeSchedule) && this->CheckSession(pSession) &&
               this->CheckInit("m_decoder", m_decoder.Init(codec, SendDecoderErrorsTo(pObserver))) &&
               this->CheckInit("m_playcontroller", m_playcontroller.Init()) &&
               this->Start(ulSSRC, SendFrameTimesTo(pObserver), *pTimeSchedule, *pSession);
    }

    PlayControl m_playcontroller VANTU_GUARDED_BY(this->m_csPlay);

private:
    CLayeredCodec& Codec() VANTU_REQUIRES(this->m_csState) final { return m_decoder.Codec(); }

    std::optional<DecodedPicture> Decode(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(this->m_csState) final
    {
        std::optional<DecodedPicture> picture = m_decoder.DecodeFrame(record, bits);
        if (picture)
            this->TraceFinished(record, bits);
        else
            this->m_trace.Error("ProcessBsData() m_decoder.DecodeFrame failed!");
        return picture;
    }

    CScreenVideoDecoder m_decoder;
};

} // namespace vantu
