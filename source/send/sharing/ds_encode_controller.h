#pragma once

#include "send/control/encode_config.h"
#include "send/control/encoded_layer.h"
#include "send/control/link_feedback.h"
#include "send/control/qp_history.h"

namespace vantu {

// Rate control for a shared desktop, whose size is fixed. The bandwidth gives the bit rate. Of that less is used while
// too little passes the send switch, and the frame rate is lowered while the pictures come out coarse.
class CDShareEncodeController
{
public:
    CDShareEncodeController() { ResetAverageQpStatistic(); }

    void UpdateRawVideoFormat(Resolution size, float fFps);
    void UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss);
    // Needs a total. True when the owner should empty its send switch.
    [[nodiscard]] bool UpdateSwitchFeedback(const SwitchFeedback& feedback);
    void UpdateFrameQpInfo(std::span<const EncodedLayer> layers);

    // Both give the controller's one configuration record or null: the first only when it has just been rebuilt.
    const EncodeConfig* GetNewEncodeParam();
    const EncodeConfig* GetCurrentEncodeConfig() const { return Layers(m_config).empty() ? nullptr : &m_config; }

private:
    // The frame rate at which the bit rate gives the quality of a CalcBitrate factor, and its use level.
    struct Affordable
    {
        uint32_t uiStandardBitrate;
        int iFps;
        int iLevel;
    };

    void ResetAverageQpStatistic();
    float LayerFps() const;
    Affordable AffordableAt(float fBitrateFactor) const;
    void ChooseFirstFpsLevel();
    void BuildConfig();

    bool DiffersFromEncBitrate(uint64_t ullBitrate) const;
    void SetEncBitrate(uint64_t ullBitrate);
    void UpdateLevelTuneStatus(uint32_t uiPassRate);
    void UpdateLayerQosLevel(uint64_t ullSentBitrate);
    bool IsSwitchResetDue(uint64_t ullSentBitrate);
    int FpsLevelForQp(uint8_t uAverageQp) const;
    void UpdateFpsLevel(uint8_t uAverageQp);

    Resolution m_size;
    float m_fOrgFramerate = 0;
    bool m_bUpdateParam = false;

    uint32_t m_uiBandwidth = UINT32_MAX;
    uint8_t m_uFecPercent = 0;
    uint32_t m_uiEncBitrate = 0;
    uint32_t m_ulEncBitrateTime = 0;
    std::optional<uint32_t> m_uiLastExceedTime;

    int m_iFpsBWUseLevel = 0;     // each takes an eighth off 30 fps
    int m_iBitrateBWUseLevel = 0; // each takes a twelfth off the bit rate
    uint32_t m_ulLastRaiseTime = 0;
    uint32_t m_ulLastLowerTime = 0;
    uint32_t m_uiLayerQosLevel = kQosHigh;

    CQpWindow m_qpWindow;
    uint64_t m_ullTotalCoded = 0; // bytes in that window
    uint64_t m_ullTotalTarget = 0;

    COwnedEncodeConfig m_config;
};

} // namespace vantu
