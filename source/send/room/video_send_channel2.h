#pragma once

#include "send/common/send_window.h"
#include "send/control/video_send_switch.h"
#include "send/room/as_controller_generic_cap.h"
#include "send/room/room_sender.h"
#include "send/room/video_controller_generic_cap.h"

#include <atomic>

namespace vantu {

// Sends one plain H.264 stream to a room system. Each frame takes the camera path or the content path, which have an
// encoder and a controller each; a change of path starts with an IDR picture. The send switches hold nothing back:
// they only measure how much of the stream fits the bandwidth.
class CVideoSendChannel2 final : public CImplements<CRoomSender, IVideoSendChannel2_H264Profile>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulProfile,
                                                 IVideoSession2Obj* pSessionObj2, IVideoSendChannel2** ppOut);

    CVideoSendChannel2() : CImplements("CVideoSendChannel2") {}
    ~CVideoSendChannel2() override { Stop(); }

    KvResult SetMaxBitrate(uint32_t ulMaxBitrate) override;
    KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) override;
    KvResult SetCapabilityParameter(const H264Capability* pCapability) override;
    KvResult Set239Flag(bool b239) override;

private:
    struct Path
    {
        CGenericCapController& controller;
        CNalEncoder& encoder;

        // For the traces.
        const char* szOperation;
        const char* szEncoder;
        const char* szSwitch;

        CVideoSendSwitch sendswitch{};
    };

    // Part of Init, and so without the lock.
    [[nodiscard]] bool InitCoding(uint32_t ulProfile) VANTU_NO_THREAD_SAFETY_ANALYSIS override;
    void ProcessFrame(const PendingFrame& frame) override;
    void OnIdrWanted() override { m_bIdrWanted = true; }

    void ProcessOneFrame(const PendingFrame& frame, uint32_t ulNow) VANTU_REQUIRES(m_csChannel);
    void ProcessOneFrame_AS(const PendingFrame& frame, uint32_t ulNow) VANTU_REQUIRES(m_csChannel);

    // The steps of a frame, on the current path.
    void SwitchTo(Path& path, uint32_t ulNow) VANTU_REQUIRES(m_csChannel);
    [[nodiscard]] bool PrepareEncoder(const CInputMeter::Reading& input) VANTU_REQUIRES(m_csChannel);
    // Nothing when no picture went out.
    std::optional<CVideoSendSwitch::Verdict> Send(NalLayers layers, uint32_t ulCaptureMs, uint32_t ulNow)
        VANTU_REQUIRES(m_csChannel);
    std::optional<SwitchFeedback> CloseWindow(uint32_t ulNow) VANTU_REQUIRES(m_csChannel);
    TraceSite FrameSite() const VANTU_REQUIRES(m_csChannel) { return Site(m_pPath->szOperation); }

    std::atomic<bool> m_bIdrWanted = false;

    CCriticalSection m_csChannel; // Held for a whole frame. Guards the encoders and all that follows.
    CASEncoder2 m_encoder_as VANTU_GUARDED_BY(m_csChannel);
    CVideoControllerGenericCap m_encodecontroller VANTU_GUARDED_BY(m_csChannel);
    CAsControllerGenericCap m_encodecontroller_as VANTU_GUARDED_BY(m_csChannel);
    Path m_camera VANTU_GUARDED_BY(m_csChannel){m_encodecontroller, m_encoder, "ProcessOneFrame", "m_encoder",
                                                "m_videosendswitch"};
    Path m_content VANTU_GUARDED_BY(m_csChannel){m_encodecontroller_as, m_encoder_as, "ProcessOneFrame_AS",
                                                 "m_encoder_as", "m_assendswitch"};
    Path* m_pPath VANTU_GUARDED_BY(m_csChannel) = nullptr; // until the first frame

    CSendWindow m_window VANTU_GUARDED_BY(m_csChannel);
    CRateLimit m_congestionReports VANTU_GUARDED_BY(m_csChannel);
    uint32_t m_ulContentFrameId VANTU_GUARDED_BY(m_csChannel) = 0;
};

} // namespace vantu
