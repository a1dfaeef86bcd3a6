#pragma once

#include "send/common/layer_sender.h"
#include "send/control/encode_controller.h"
#include "send/control/record_param_gen.h"
#include "send/control/video_switch_assist.h"

namespace vantu {

// The body of the two channels that walk a ladder of levels: camera video and sharing as video. It keeps encoder,
// recording layer and priorities in step with the controller, holds back what does not fit the bandwidth, and tells
// the controller how that went.
class CLevelSender : public CLayerSender
{
protected:
    virtual CEncodeController& Controller() VANTU_REQUIRES(m_csChannel) = 0;
    virtual CRecordParamGen& RecordParamGen() VANTU_REQUIRES(m_csChannel) = 0;

    CRsFECPacker& FecPacker() VANTU_REQUIRES(m_csChannel) final { return m_rsfecpacker; }

    // For the commands.
    void ApplyEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info)
        VANTU_REQUIRES(m_csChannel);
    void ApplyUplinkBandwidth(uint32_t ulTime, uint32_t ulBandwidth, uint16_t usLoss) VANTU_REQUIRES(m_csChannel);
    void RequestIdrOnEveryLayer() VANTU_REQUIRES(m_csChannel) { m_bIdrOnEveryLayer = true; }
    void RequestIdrBySize(Resolution size) VANTU_REQUIRES(m_csChannel);

    // Before encoding a frame; gives the controller's configuration, or null when there is none yet.
    const EncodeConfig* PrepareEncoder(Resolution size, float fFps) VANTU_REQUIRES(m_csChannel);

    // Whether the layer enters the switch's bucket, and goes out, even over its threshold. Base layers always go out.
    virtual bool IsForced(const EncodedLayer& layer) const VANTU_REQUIRES(m_csChannel) = 0;
    // What the controller is told has passed the switch.
    virtual uint32_t PassedBytes(const SendCounts& counts) const VANTU_REQUIRES(m_csChannel) = 0;

    CVideoRsFECPacker m_rsfecpacker VANTU_GUARDED_BY(m_csChannel);
    CVideoSwitchAssist m_switchassist VANTU_GUARDED_BY(m_csChannel);

private:
    void ApplyConfig(const EncodeConfig& config, bool bNew, bool bRateChanged) VANTU_REQUIRES(m_csChannel);
    void ApplyIdrRequests() VANTU_REQUIRES(m_csChannel);
    [[nodiscard]] KvResult SendLayer(const SendFrameContext& frame, const EncodedLayer& layer,
                                     const EncodeConfig& config) VANTU_REQUIRES(m_csChannel) final;
    void FinishFrame(uint32_t ulNow, std::span<const EncodedLayer> layers) VANTU_REQUIRES(m_csChannel) final;
    int8_t ChooseFecLevel(const EncodedLayer& layer, const EncodeConfig& config, uint32_t ulNow)
        VANTU_REQUIRES(m_csChannel);

    bool m_bIdrOnEveryLayer VANTU_GUARDED_BY(m_csChannel) = false;
    std::vector<Resolution> m_idrSizes VANTU_GUARDED_BY(m_csChannel);
    bool m_bBaseOverflowed VANTU_GUARDED_BY(m_csChannel) = false;
    CRateLimit m_baseDropReports VANTU_GUARDED_BY(m_csChannel);
};

} // namespace vantu
