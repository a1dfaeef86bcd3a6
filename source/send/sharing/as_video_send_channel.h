#pragma once

#include "send/control/share_video_controller.h"
#include "send/encoder/layered_encoder.h"
#include "send/sharing/sharing_channel.h"

namespace vantu {

// Sends a screen as layered video, under the same kind of control as the camera.
class CASVideoSendChannel final : public CSharingSendChannel<CLevelSendOperations<IASVideoSendChannel>>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulMode,
                                                 IASSendChannelObserver_RealTime* pObserver, IASSessionObj* pSessionObj,
                                                 IASVideoSendChannel** ppOut);

    CASVideoSendChannel() : CSharingSendChannel(kSharingVideoCursor) {}
    // Before the channel is handed out, and so without the lock.
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                            IASSessionObj* pSessionObj) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    KvResult RecoverSequenceEx(uint8_t uSpatialId, uint16_t usFailLayerId, uint16_t usLastSuccessLayerId,
                               bool bLastSuccessValid) override;
    KvResult RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen) override;
    KvResult UpdateUplinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) override;
    KvResult UpdateSubscriptionInfo(const uint32_t*) override { return kOk; }
    KvResult EnableOneAttendeeRecordFlag(bool) override { return kOk; }
    KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) override;
    KvResult SetEncodeParamList(const EncodeParam* pParams, uint32_t ulNum, const EncodeControllerInfo* pInfo) override;
    KvResult UpdateMaxSpatialNetworkBandwidth(uint32_t ulBandwidth) override;

private:
    [[nodiscard]] KvResult ProcessOneFrame(const ASFrame& frame, SendFrameContext context)
        VANTU_REQUIRES(m_csChannel) override;

    bool IsForced(const EncodedLayer& layer) const VANTU_REQUIRES(m_csChannel) override
    {
        return layer.bBase || m_encodecontroller.FilterNoDrop();
    }
    uint32_t PassedBytes(const SendCounts& counts) const VANTU_REQUIRES(m_csChannel) override
    {
        return counts.Fitted();
    }
    CStreamEncoder& Encoder() VANTU_REQUIRES(m_csChannel) override { return m_encoder; }
    CEncodeController& Controller() VANTU_REQUIRES(m_csChannel) override { return m_encodecontroller; }
    CRecordParamGen& RecordParamGen() VANTU_REQUIRES(m_csChannel) override { return m_recordparamgen; }

    CASVideoEncoder m_encoder VANTU_GUARDED_BY(m_csChannel);
    CShareVideoController m_encodecontroller VANTU_GUARDED_BY(m_csChannel);
    CShareVideoRecordParamGen m_recordparamgen VANTU_GUARDED_BY(m_csChannel);
};

} // namespace vantu
