#pragma once

#include "send/control/encode_config.h"
#include "transport/fec/fec_tables.h"

#include <optional>

namespace vantu {

// One fixed FEC level for each temporal layer; kNoFecLevel leaves the layer its usual level.
using ProtectLevels = std::array<int8_t, kMaxTemporalLayers>;
constexpr ProtectLevels kNoProtectLevels{kNoFecLevel, kNoFecLevel, kNoFecLevel, kNoFecLevel};

// Chooses between one, two and three temporal layers. More layers keep video moving when packets of the upper ones are
// lost, but cost coding efficiency; each structure is scored by the frame rate that a receiver would see.
class CGopStructureCal
{
public:
    struct Choice
    {
        uint32_t ulTemporalLayerNum;
        uint8_t uFecPercent; // of the bytes sent
    };

    // Nothing while not enabled.
    std::optional<Choice> CalcBestGop() const;
    void TraceInfo() const;

    bool bEnabled = false;
    uint32_t bitrate = 0;
    double fps = 0;
    uint32_t NRtt = 0;      // the round trip in frame intervals
    uint16_t fec_level = 0; // the loss class
    uint32_t fec_protect_type = 1;
    bool m_bFecFlag = false;
    std::optional<ProtectLevels> protectLevels; // without them no FEC is reckoned with

private:
    static constexpr uint32_t kMaxLayers = 3;
    using PacketCounts = std::array<uint32_t, kMaxLayers>;

    struct Reception
    {
        std::array<double, kMaxLayers> probability; // that a picture of each layer arrives or is rebuilt
        double dFecShare;
    };

    uint32_t LossRate() const;
    uint32_t FecPackets(uint32_t ulLayerNum, uint32_t ulLayer, uint32_t ulSourcePackets) const;
    PacketCounts CalcLayerPackets(uint32_t ulLayerNum) const;
    Reception CalcLayerReceiveProbability(uint32_t ulLayerNum, const PacketCounts& packets) const;
    double CalcEffectiveFrameRate(uint32_t ulLayerNum, const Reception& reception) const;
};

} // namespace vantu
