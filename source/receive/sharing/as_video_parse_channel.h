#pragma once

#include "receive/channel/layered_parse_body.h"
#include "receive/sharing/screen_parser.h"
#include "transport/play/as_video_play_control.h"
#include "vantu/sharing_parse_channel.h"

namespace vantu {

// Follows a screen that is shared as video, without decoding it.
class CASVideoParseChannel final : public CScreenParser<IASVideoParseChannel, CLayeredParseBody>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, IASVideoParseChannelObserver_RealTime* pObserver,
                                                 ISessionObj* pSession, IASVideoParseChannel** ppOut);

    CASVideoParseChannel();
    // Before the channel is registered with its session, and so without the locks.
    [[nodiscard]] bool Init(uint32_t ulSSRC, IASVideoParseChannelObserver_RealTime* pObserver,
                            ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;

private:
    std::optional<ASCursor> ProcessCursorBsData(const CursorRecord& record) VANTU_REQUIRES(m_csState) override;
    void StoreAudioReference(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow) VANTU_REQUIRES(m_csPlay) override;
    void Inquire() VANTU_REQUIRES(m_csState) override;

    CASVideoPlayControl m_playcontroller VANTU_GUARDED_BY(m_csPlay);
};

} // namespace vantu
