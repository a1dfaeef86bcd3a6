/*
 * Turns processor load reports into a limit on the encode level and, for a mobile sender, into a
 * choice of coding complexity. Match sets the range of steps in which Follow then moves. A size
 * stored as proven moves nothing by itself: it caps the step chosen by the next layout or match.
 */
#include "send/control/perf_control.h"

#include <iterator>

namespace vantu {
namespace {

constexpr Resolution kInitialPerfSizes[] = {kSize90p, kSize90p, kSize180p, kSize180p, kSize360p};
constexpr int kFullComplexitySteps = 3; // a mobile sender affords full complexity this far below its top step

} // namespace

void CPerfControl::Init(uint32_t ulProfile)
{
    m_ulProfile = ulProfile;
    m_bEnterLowCplxMode = IsMobileSender();
}

void CPerfControl::SetInitialPerfLevel(int32_t iLevel)
{
    m_trace.Info("SetInitialPerfLevel get initial perf level: %d", iLevel);
    // Outside 0 to 4 the proven size stays as it was.
    if (iLevel >= 0 && iLevel < std::ssize(kInitialPerfSizes))
        m_steps.SetHistorySize(kInitialPerfSizes[iLevel]);
}

uint32_t CPerfControl::Match(uint32_t uiWantedLevel)
{
    m_steps.FindMatchDynamicLevel(uiWantedLevel);
    return m_steps.LevelThreshold();
}

void CPerfControl::RememberProfile(uint32_t ulProfile)
{
    if (ulProfile != kPerfKeep)
        m_ulLastPerfProfile = ulProfile;
}

CPerfControl::Move CPerfControl::Follow(uint32_t ulProfile, uint32_t uiCurLevel)
{
    m_trace.Info("UpdatePerfCtrlInfo, profile = %d, m_uiCurLevel = %d", ulProfile, uiCurLevel);
    const bool bMoved = m_steps.Move(ulProfile, uiCurLevel);
    if (!IsMobileSender())
        return {bMoved, false};

    // With a top step of 5, a move that ends on step 2 or lower allows full complexity, one that
    // ends on 3 to 5 does not; without a move only step 5 allows it.
    const bool bStepAllows =
        bMoved ? m_steps.Current() <= m_steps.Max() - kFullComplexitySteps : m_steps.Current() == m_steps.Max();
    // Any report but headroom, kPerfKeep included, selects low complexity.
    const bool bLowComplexity = ulProfile != kPerfHeadroom || !bStepAllows;
    const bool bComplexityChanged = bLowComplexity != m_bEnterLowCplxMode;
    m_bEnterLowCplxMode = bLowComplexity;
    return {bMoved, bComplexityChanged};
}

void CPerfControl::RememberProvenSize(uint32_t uiWantedLevel, bool bCurMaxVideoSize)
{
    if (m_ladder.Size(uiWantedLevel).Area() < kSize180p.Area())
        return;
    const Resolution size = m_ladder.Size(m_steps.LevelThreshold());
    m_steps.SetHistorySize(size);
    m_trace.Info("UpdatePerfCtrlInfo, m_uiHistoryDynamicPerfWidth = %d, m_uiHistoryDynamicPerfHeight = %d, "
                 "m_bCurMaxVideoSize = %d, profile = %d",
                 size.ulWidth, size.ulHeight, bCurMaxVideoSize, kPerfHeadroom);
}

} // namespace vantu
