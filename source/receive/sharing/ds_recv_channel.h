#pragma once

#include "receive/sharing/screen_video_receiver.h"
#include "transport/play/ds_play_control.h"

namespace vantu {

// Shows a shared desktop, with as little delay as the host allows.
class CDSRecvChannel final : public CScreenVideoReceiver<IDSRecvChannel, CDSPlayControl>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulCodec,
                                                 IASVideoRecvChannelObserver_RealTime* pObserver,
                                                 ITimeSchedule* pTimeSchedule, ISessionObj* pSession,
                                                 IDSRecvChannel** ppOut);

    CDSRecvChannel();
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulCodec, IASVideoRecvChannelObserver_RealTime* pObserver,
                            ITimeSchedule* pTimeSchedule, ISessionObj* pSession);

    KvResult SetDisableAvSync(bool bDisable) override;

private:
    PlayTime GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
        VANTU_REQUIRES(m_csPlay) override;
    std::optional<uint32_t> GetCursorPlayTime(uint32_t ulBuffered, uint32_t ulTimestamp, uint32_t ulNow)
        VANTU_REQUIRES(m_csPlay) override;

    bool m_bDisableAvSync VANTU_GUARDED_BY(m_csPlay) = true;
};

} // namespace vantu
