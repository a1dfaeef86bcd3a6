/*
 * Declares the screen sender as a set of hooks on a shared channel base. The public methods post
 * work; the private overrides give the base the encoder, the FEC packer, the configuration and the
 * handling of a single layer. All private methods need m_csChannel, which also guards the four
 * members, so that encoder, controller and switch assist change in step.
 */
#pragma once

#include "send/encoder/as_encoder.h"
#include "send/sharing/as_switch_assist.h"
#include "send/sharing/sharing_channel.h"

namespace vantu {

// Sends a screen as sharing data. It holds nothing back: the server thins the stream out for each receiver.
class CASSendChannel final : public CSharingSendChannel<CObservableSendOperations<IASSendChannel, CLayerSender>>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulMode,
                                                 IASSendChannelObserver_RealTime* pObserver, IASSessionObj* pSessionObj,
                                                 IASSendChannel** ppOut);

    CASSendChannel();
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                            IASSessionObj* pSessionObj);

    KvResult NewAttendeeKeyPictureRequest(uint8_t uSpatialId, uint16_t usUsedIPicId) override;
    KvResult ForceIDRFrame() override;
    // The bytes are read before the call returns, so the caller may free them afterwards.
    KvResult RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen) override;
    KvResult UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) override;
    KvResult UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType) override;
    // Takes a pointer to a single word with one count in each byte, not to an array of four. Null
    // gives kInvalidArgument.
    KvResult UpdateSubscriptionInfo(const uint32_t* pulSubNum) override;
    KvResult EnablePeriodKeyFrameRequest(bool bEnable) override;
    KvResult EnableOneAttendeeRecordFlag(bool bEnable) override;
    KvResult EnableCMRFlag(bool bEnable) override;

private:
    [[nodiscard]] KvResult ProcessOneFrame(const ASFrame& frame, SendFrameContext context)
        VANTU_REQUIRES(m_csChannel) override;
    // The result points to the controller's own record, which the next rebuild overwrites, so it
    // must not be kept beyond the lock.
    const EncodeConfig* PrepareEncoder(const ASFrame& frame, uint32_t ulNow) VANTU_REQUIRES(m_csChannel);
    [[nodiscard]] KvResult SendLayer(const SendFrameContext& frame, const EncodedLayer& layer,
                                     const EncodeConfig& config) VANTU_REQUIRES(m_csChannel) override;

    const EncodeConfig* GetCurrentEncodeConfigAndLevel(uint32_t& ulLevel) VANTU_REQUIRES(m_csChannel) override;
    void TraceLayer(const SendFrameContext& frame, const EncodedLayer& layer) const
        VANTU_REQUIRES(m_csChannel) override;
    CStreamEncoder& Encoder() VANTU_REQUIRES(m_csChannel) override { return m_encoder; }
    CRsFECPacker& FecPacker() VANTU_REQUIRES(m_csChannel) override { return m_rsfecpacker; }

    CASEncoder m_encoder VANTU_GUARDED_BY(m_csChannel);
    CASRsFECPacker m_rsfecpacker VANTU_GUARDED_BY(m_csChannel);
    CASEncodeController m_encodecontroller VANTU_GUARDED_BY(m_csChannel);
    CASSwitchAssist m_switchassist VANTU_GUARDED_BY(m_csChannel);
};

} // namespace vantu
