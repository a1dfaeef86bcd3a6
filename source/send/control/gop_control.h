#pragma once

#include "core/trace.h"
#include "send/control/gop_structure_cal.h"

namespace vantu {

// The temporal structure of the encode controller's configurations, and with kConnectFecCoupled the FEC strength
// that goes with it: loss and round trip choose the GOP size there. The controller owns it, calls it from its owner's
// one thread, and lets it trace on its behalf: as the controller's class, or as the class named by its policy.
class CGopControl
{
public:
    // What a look at the best structure found, for the controller to act on.
    struct Check
    {
        std::optional<uint8_t> uplinkFecPercent; // the share of FEC that the structure comes with
        std::optional<uint32_t> newGopSize;      // another GOP size would be better: a new configuration is due
    };

    CGopControl(const EncodeControllerInfo& info, const TraceSite& controller, const TraceSite& named);

    // For a new ladder.
    void Restart() { m_calculator.protectLevels = kNoProtectLevels; }

    // These do nothing outside kConnectFecCoupled. fFps is the current rate of the lowest layer.
    [[nodiscard]] Check UpdateRtt(uint32_t ulRttMs, float fFps);
    [[nodiscard]] Check UpdateFecLevel(uint16_t usLossClass);
    [[nodiscard]] Check UpdateFecFlag(bool bFecSent);
    [[nodiscard]] Check UpdateFecProtectType(uint32_t ulType);
    // With kConnectFecCoupled a new capture rate of the configured layers, which the calculator weighs by itself.
    [[nodiscard]] Check FollowRate(float fFps, const EncodeParam& level, int32_t nLayers);

    // Runs for every configuration, not only for new rates: it may be loss or round trip that made this one due.
    [[nodiscard]] Check ChooseGopSize(const EncodeParam& level, float fRawFps);
    // After every configuration.
    void UpdateProtectLevels(const EncodeConfig& config);

    uint32_t GopSize() const { return m_uiCurGopSize; }
    int8_t TemporalLayers() const;
    // The fixed FEC level of a temporal layer, or kNoFecLevel.
    int8_t ProtectLevel(uint8_t uTemporalId) const;

private:
    template <class T>
    Check SetInput(T& input, T value, const char* szOperationAndInput);
    Check CheckGopChangedStatus();

    const EncodeControllerInfo& m_info;
    const TraceSite m_trace;
    const TraceSite m_named;
    CGopStructureCal m_calculator;
    uint32_t m_uiCurGopSize = 1;
    int8_t m_iConfiguredTemporalLayers = 0;
    bool m_bProtectLevelsStale = false;
};

} // namespace vantu
