/*
 * Declares the desktop channel, which joins the shared input side of CSharingSendChannel to an
 * encoder, an FEC packer and an encode controller of its own. The base classes drive it through
 * the private overrides, which all need the channel lock, while the public methods are the entry
 * points for callers that do not hold it.
 */
#pragma once

#include "send/encoder/layered_encoder.h"
#include "send/sharing/ds_encode_controller.h"
#include "send/sharing/sharing_channel.h"

namespace vantu {

// Sends a shared desktop. Every picture depends on the last, so the send switch drops nothing and only measures.
class CDSSendChannel final : public CSharingSendChannel<CSendOperations<IDSSendChannel, CLayerSender>>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulMode,
                                                 IASSendChannelObserver_RealTime* pObserver, IDSSessionObj* pSessionObj,
                                                 IDSSendChannel** ppOut);

    // The cursor dialect is fixed at construction because the base keeps its timestamp choice in a
    // const member; everything else arrives through Init, which can report failure.
    CDSSendChannel() : CSharingSendChannel(kSharingVideoCursor) {}
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                            IDSSessionObj* pSessionObj);

    KvResult ForceIDRFrame() override;
    KvResult RecoverSequenceEx(uint8_t uSpatialId, uint16_t usFailLayerId, uint16_t usLastSuccessLayerId,
                               bool bLastSuccessValid) override;
    KvResult UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) override;
    // The info is only checked for validity. Valid values change nothing in this channel, so kOk
    // does not mean that a limit took effect.
    KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) override { return IsValid(pInfo) ? kOk : kInvalidArgument; }

private:
    [[nodiscard]] KvResult ProcessOneFrame(const ASFrame& frame, SendFrameContext context)
        VANTU_REQUIRES(m_csChannel) override;
    const EncodeConfig* PrepareEncoder(Resolution size, float fFps) VANTU_REQUIRES(m_csChannel);
    [[nodiscard]] KvResult SendLayer(const SendFrameContext& frame, const EncodedLayer& layer,
                                     const EncodeConfig& config) VANTU_REQUIRES(m_csChannel) override;
    void FinishFrame(uint32_t ulNow, std::span<const EncodedLayer> layers) VANTU_REQUIRES(m_csChannel) override;

    void TraceSendStat(const SendCounts& counts) const VANTU_REQUIRES(m_csChannel) override;
    // The base classes reach the encoder and the packer through these two accessors. They return
    // references to guarded members, so a reference must not be used after the lock is released.
    CStreamEncoder& Encoder() VANTU_REQUIRES(m_csChannel) override { return m_encoder; }
    CRsFECPacker& FecPacker() VANTU_REQUIRES(m_csChannel) override { return m_rsfecpacker; }

    CDSEncoder m_encoder VANTU_GUARDED_BY(m_csChannel);
    CVideoRsFECPacker m_rsfecpacker VANTU_GUARDED_BY(m_csChannel);
    CDShareEncodeController m_encodecontroller VANTU_GUARDED_BY(m_csChannel);
};

} // namespace vantu
