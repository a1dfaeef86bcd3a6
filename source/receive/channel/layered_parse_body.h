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

    // All of Init but the play control.
    [[nodiscard]] bool Start(uint32_t ulSSRC, RequestSink<VideoRecoveryRequest> requests, ISessionObj* pSession);

    void RequestIdrForHost() final { m_recovery.AskForSendIDRFrame(LastRecordOfCodec()); }

    CLayeredRecovery m_recovery;

private:
    void ProcessBsData(const BsRecord& record) final;
    std::optional<VideoSize> ParseFrame(const BsRecord& record, std::span<const uint8_t> bits) final;
    PlayTime GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog) final;
    CTovDecoder& Decoder() final { return m_parser.Decoder(); }
    void DumpCodec(const char* szTag) final;

    CLayeredPlayControl& m_layeredPlay;
    CLayeredParser m_parser;
    bool m_bFirstPicture = true; // asks for recovery whatever its layer
};

} // namespace vantu
