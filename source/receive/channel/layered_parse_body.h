#pragma once

#include "receive/channel/parse_body.h"
#include "receive/channel/recovery.h"
#include "receive/decode/layered_parser.h"
#include "transport/play/layered_play_control.h"

namespace vantu {

// The body of the parse channels for layered video.
class CLayeredParseBody : public CParseBody
{
protected:
    CLayeredParseBody(const ChannelKind& kind, CLayeredPlayControl& playControl);
    ~CLayeredParseBody() = default;

    // All of Init but the play control. The channel is registered last, so nothing else is in it yet.
    [[nodiscard]] bool Start(uint32_t ulSSRC, RequestSink<VideoRecoveryRequest> requests,
                             ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    void RequestIdrForHost() final { m_recovery.AskForSendIDRFrame(LastRecordOfCodec()); }

    CLayeredRecovery m_recovery;

private:
    void ProcessBsData(const BsRecord& record) VANTU_REQUIRES(m_csState) final;
    std::optional<VideoSize> ParseFrame(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) final;
    PlayTime GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog) VANTU_REQUIRES(m_csPlay) final;
    CTovDecoder& Decoder() VANTU_REQUIRES(m_csState) final { return m_parser.Decoder(); }
    void DumpCodec(const char* szTag) VANTU_REQUIRES(m_csState) final;

    CLayeredPlayControl& m_layeredPlay VANTU_GUARDED_BY(m_csPlay);
    CLayeredParser m_parser VANTU_GUARDED_BY(m_csState);
    bool m_bFirstPicture VANTU_GUARDED_BY(m_csState) = true; // asks for recovery whatever its layer
};

} // namespace vantu
