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
    virtual CEncodeController& Controller() = 0;
    virtual CRecordParamGen& RecordParamGen() = 0;

    CRsFECPacker& FecPacker() final { return m_rsfecpacker; }

    // For the commands.
    void ApplyEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info);
    void ApplyUplinkBandwidth(uint32_t ulTime, uint32_t ulBandwidth, uint16_t usLoss);
    void RequestIdrOnEveryLayer() { m_bIdrOnEveryLayer = true; }
    void RequestIdrBySize(Resolution size);

    // Before encoding a frame; gives the controller's configuration, or null when there is none yet.
    const EncodeConfig* PrepareEncoder(Resolution size, float fFps);

    // Whether the layer enters the switch's bucket, and goes out, even over its threshold. Base layers always go out.
    virtual bool IsForced(const EncodedLayer& layer) const = 0;
    // What the controller is told has passed the switch.
    virtual uint32_t PassedBytes(const SendCounts& counts) const = 0;

    CVideoRsFECPacker m_rsfecpacker;
    CVideoSwitchAssist m_switchassist;

private:
    void ApplyConfig(const EncodeConfig& config, bool bNew, bool bRateChanged);
    void ApplyIdrRequests();
    [[nodiscard]] KvResult SendLayer(const SendFrameContext& frame, const EncodedLayer& layer,
                                     const EncodeConfig& config) final;
    void FinishFrame(uint32_t ulNow, std::span<const EncodedLayer> layers) final;
    int8_t ChooseFecLevel(const EncodedLayer& layer, const EncodeConfig& config, uint32_t ulNow);

    bool m_bIdrOnEveryLayer = false;
    std::vector<Resolution> m_idrSizes;
    bool m_bBaseOverflowed = false;
    CRateLimit m_baseDropReports;
};

} // namespace vantu
