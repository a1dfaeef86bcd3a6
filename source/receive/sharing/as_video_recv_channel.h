/*
 * Adds a start-up hold, a congestion gate and jitter reports to the general receiver of screen
 * video. The base owns the play control and calls the overrides, those that touch it with m_csPlay
 * held. ProcessPacket takes that lock itself, so it must be called without it.
 */
#pragma once

#include "receive/sharing/screen_video_receiver.h"
#include "transport/play/as_video_play_control.h"
#include "transport/play/packet_iat.h"

namespace vantu {

// Shows a screen that is shared as video. Its threads are held until the play control lets play-out begin.
class CASVideoRecvChannel final : public CScreenVideoReceiver<IASVideoRecvChannel, CASVideoPlayControl>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulCodec,
                                                 IASVideoRecvChannelObserver_RealTime* pObserver,
                                                 ITimeSchedule* pTimeSchedule, ISessionObj* pSession,
                                                 IASVideoRecvChannel** ppOut);

    CASVideoRecvChannel();
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulCodec, IASVideoRecvChannelObserver_RealTime* pObserver,
                            ITimeSchedule* pTimeSchedule, ISessionObj* pSession);

private:
    void ProcessPacket(const QueuedPacket& packet) override;
    // Leaves the choice to the play control, which is why the play lock is needed even though
    // nothing is changed here.
    bool PassesCongestionGate(const FrameToDecode& frame) const VANTU_REQUIRES(m_csPlay) override
    {
        return m_playcontroller.DecodeControl(frame);
    }
    void OnAdmitted(const BsRecordList& records) override;
    void StoreAudioReference(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow) VANTU_REQUIRES(m_csPlay) override;
    std::optional<uint32_t> GetCursorPlayTime(uint32_t ulBuffered, uint32_t ulTimestamp, uint32_t ulNow)
        VANTU_REQUIRES(m_csPlay) override;

    // Null until Init and tested before use. It is not deleted here, so the observer has to
    // outlive the calls made to it.
    IASVideoRecvChannelObserver_RealTime* m_pObserver = nullptr;

    // These two belong to the task worker.
    CPacketIat m_iat;
    // Like m_iat it has no lock, so OnAdmitted, which uses both, must stay on that thread.
    CRateLimit m_jitterReports;
};

} // namespace vantu
