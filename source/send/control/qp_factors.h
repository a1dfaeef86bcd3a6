#pragma once

#include "core/trace.h"
#include "send/control/encoded_layer.h"
#include "send/control/level_ladder.h"
#include "send/control/qp_history.h"

#include <optional>

namespace vantu {

class CNetworkFeedback;

// How the encoder's quantisers scale the ladder's bit rates: easy content gives bits back, hard content gets more.
// Owns the ladder's factors and the quantiser statistics of each spatial layer, which start afresh with every ladder,
// top size and change of factors. The encode controller owns it, calls it from its owner's one thread, and lets it
// trace on its behalf: as the controller's class, or as the class named by its policy.
class CQpFactors
{
public:
    CQpFactors(CLevelLadder& ladder, const EncodeControllerInfo& info, const TraceSite& controller,
               const TraceSite& named);

    // For a new ladder.
    void Restart();
    // A new subscription starts at 60 % of the ladder's bit rates; spare bandwidth then raises them.
    void StartFactors();
    // The pictures of one frame, until an IDR picture, while they fit the current level.
    void Add(std::span<const EncodedLayer> layers, uint32_t uiCurLevel);
    void ResetAverageQpStatistic();
    // A configuration of another top size starts the statistics afresh.
    void FollowConfiguredSize(Resolution size);

    // True when a factor changed. Where bits were given back on the way up, both levels move to keep their bit rates.
    [[nodiscard]] bool UpdateFactors(uint32_t& uiTarget, uint32_t& uiCur, uint32_t uiThreshold, uint32_t uiSubscribed,
                                     const CNetworkFeedback& network);

    uint32_t RunningAverage(uint32_t ulLayer) const { return m_qp[ulLayer].RunningAverage(); }
    std::optional<uint8_t> Latest(uint32_t ulLayer) const { return m_qp[ulLayer].Latest(); }

private:
    BitrateFactors FactorsAtThreshold(uint32_t uiLevel, const CNetworkFeedback& network) const;
    BitrateFactors FactorsOnTheWay(uint32_t uiLevel, bool bFalling) const;

    CLevelLadder& m_ladder;
    const EncodeControllerInfo& m_info;
    const TraceSite m_trace;
    const TraceSite m_named;
    std::array<CQpHistory, kMaxSpatialLayers> m_qp;
    std::optional<Resolution> m_configuredSize;
};

} // namespace vantu
