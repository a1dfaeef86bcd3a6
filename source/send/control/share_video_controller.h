#pragma once

#include "send/control/encode_controller.h"

namespace vantu {

// The controller of sharing as video. A screen must stay legible, so at the lowest level it gives up frame rate, in
// steps of its own, and no level is gained until that is back and everything passes.
class CShareVideoController final : public CEncodeController
{
public:
    CShareVideoController();

    // Follows only the capture size that came with the ladder.
    [[nodiscard]] bool UpdateRawVideoFormat(Resolution size, float fFps) override;
    void UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss, Link link) override;
    bool UpdateSwitchFeedback(const SwitchFeedback& feedback, Link link) override;

    // Whether layers should go out even when the send switch would hold them back.
    bool FilterNoDrop() const { return m_bFilterNoDrop; }

private:
    // By how many kbit/s one period's rate was above the uplink bandwidth.
    struct Excess
    {
        uint32_t ulTime;
        int64_t lKbps;
    };

    void TransformParamToConfig(const EncodeParam& level) override;

    void UpdateLevelTuneStatus(uint32_t uiPassRate);
    bool CheckVBufferStatus(const SwitchFeedback& feedback, Link link);
    int64_t AddExcess(int64_t lKbps);
    bool CheckFilterNoDrop(uint32_t ulKbps, uint32_t ulBandwidthKbps) const;

    uint32_t m_iCurLevelFps = 0;
    uint32_t m_ulLastFpsCutTime = 0;
    uint32_t m_ulLastFpsGainTime = 0;
    std::vector<Excess> m_excesses;
    bool m_bFilterNoDrop = false;
};

} // namespace vantu
