#pragma once

#include "core/trace.h"
#include "send/control/level_limits.h"
#include "send/control/perf_steps.h"

#include <optional>

namespace vantu {

class CNetworkFeedback;

// The switch to hardware encoding. It turns on when the processor, not the network, holds the level down, off again
// when the network does, at once below 640 x 360, and never twice within six seconds. The encode controller owns it,
// calls it from its owner's one thread, and lets it trace on its behalf.
class CHardwareSwitch
{
public:
    CHardwareSwitch(const CLevelLadder& ladder, const TraceSite& site) : m_ladder(ladder), m_trace(site) {}

    // Both give whether the setting changed.
    bool Allow(bool bAllowed);
    bool SetHighProfile(bool bHighProfile);

    // Looks whether hardware coding should start (bTurnOn) or stop. True when its use changed.
    [[nodiscard]] bool Update(bool bTurnOn, uint32_t uiCurLevel, const CPerfSteps& perf, const CLevelLimits& limits,
                              CNetworkFeedback& network);
    // Makes a large layer of the configuration hardware-coded while the switch is on.
    void Apply(LayerEncodeConfig& layer, uint32_t ulLastPerfProfile) const;

private:
    bool SetInUse(bool bInUse);

    const CLevelLadder& m_ladder;
    const TraceSite m_trace;
    bool m_bAllowed = false;
    bool m_bHighProfile = false;
    bool m_bInUse = false;
    std::optional<uint32_t> m_lastChange;
};

} // namespace vantu
