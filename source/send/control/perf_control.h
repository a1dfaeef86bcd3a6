#pragma once

#include "send/control/perf_steps.h"

namespace vantu {

// How processor load limits the level, in the coarse steps of CPerfSteps, and how a mobile sender spares its processor
// by coding at low complexity. The encode controller owns it, calls it from its owner's one thread, and lets it trace
// on its behalf.
class CPerfControl
{
public:
    // What following a load report changed.
    struct Move
    {
        bool bStepChanged;
        bool bComplexityChanged;
    };

    CPerfControl(const CLevelLadder& ladder, const TraceSite& site)
        : m_ladder(ladder), m_trace(site), m_steps(ladder, site)
    {}

    void Init(uint32_t ulProfile);
    bool IsMobileSender() const { return m_ulProfile == kProfileMobile; }
    bool IsLowComplexity() const { return m_bEnterLowCplxMode; }

    // A size that the machine is known to manage, from a scale of 0 to 4.
    void SetInitialPerfLevel(int32_t iLevel);
    // Lays the steps out for a new ladder or subscription.
    void LayOut(uint32_t uiSubLevelThreshold) { m_steps.UpdatePerformanceLevel(uiSubLevelThreshold); }
    // Fits the steps to what subscription and capture allow, and gives the level that the processor allows.
    uint32_t Match(uint32_t uiWantedLevel);
    const CPerfSteps& Steps() const { return m_steps; }

    // Every profile but kPerfKeep is remembered; the overloaded one makes hardware coding go easy.
    void RememberProfile(uint32_t ulProfile);
    uint32_t LastProfile() const { return m_ulLastPerfProfile; }
    // One step down on overload, one up on headroom.
    [[nodiscard]] Move Follow(uint32_t ulProfile, uint32_t uiCurLevel);
    // With headroom at a size of 180p or more, the current step's size is proven.
    void RememberProvenSize(uint32_t uiWantedLevel, bool bCurMaxVideoSize);

private:
    const CLevelLadder& m_ladder;
    const TraceSite m_trace;
    CPerfSteps m_steps;
    uint32_t m_ulProfile = 0;
    uint32_t m_ulLastPerfProfile = kPerfHeadroom;
    bool m_bEnterLowCplxMode = false;
};

} // namespace vantu
