/*
 * Joins a parser for sharing data, its recovery and its play control to the general screen parser,
 * which drives them through private overrides. The locks split the work: parsing, cursors and
 * dumps need m_csState, while play times need m_csPlay. Init wires the members up before either
 * lock matters.
 */
#pragma once

#include "receive/channel/recovery.h"
#include "receive/decode/sharing_codec.h"
#include "receive/sharing/screen_parser.h"
#include "transport/play/as_play_control.h"
#include "vantu/sharing_parse_channel.h"

namespace vantu {

// Follows a screen that is shared as sharing data, without decoding it.
class CASParseChannel final : public CScreenParser<IASParseChannel, CParseBody>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, IASParseChannelObserver_RealTime* pObserver,
                                                 ISessionObj* pSession, IASParseChannel** ppOut);

    CASParseChannel();
    // Before the channel is registered with its session, and so without the locks.
    [[nodiscard]] bool Init(uint32_t ulSSRC, IASParseChannelObserver_RealTime* pObserver,
                            ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;

private:
    std::optional<VideoSize> ParseFrame(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) override;
    PlayTime GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
        VANTU_REQUIRES(m_csPlay) override;
    std::optional<ASCursor> ProcessCursorBsData(const CursorRecord& record) VANTU_REQUIRES(m_csState) override;

    // The last record that the codec saw goes with the request, so that it tells where the stream
    // stood.
    void RequestIdrForHost() override { m_recovery.AskForSendIDRFrame(LastRecordOfCodec()); }
    CTovDecoder& Decoder() VANTU_REQUIRES(m_csState) override { return m_parser.Decoder(); }
    void DumpCodec(const char* szTag) VANTU_REQUIRES(m_csState) override { m_parser.DumpToLog(szTag); }

    // Can be built from m_trace because the base, which holds it, is constructed before the
    // members.
    CSharingRecovery m_recovery{m_trace};
    // Only the address of m_parser is taken here, which is allowed before its construction is
    // complete.
    CSharingCodec m_parser{{&m_parser, "CASParser"}};
    CASPlayControl m_playcontroller VANTU_GUARDED_BY(m_csPlay);
};

} // namespace vantu
