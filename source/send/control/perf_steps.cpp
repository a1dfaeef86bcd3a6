/*
 * Condenses the ladder's levels into a short list of steps and walks a current step along it.
 * UpdatePerformanceLevel must run first, since it builds the list and its lower bound;
 * FindMatchDynamicLevel then narrows the upper bound, and Move stays between the two.
 */
#include "send/control/perf_steps.h"

#include <algorithm>
#include <cmath>

namespace vantu {
namespace {

constexpr Resolution kMinDynamicSize = kSize180p; // load never pushes the size below this
constexpr float kFpsTolerance = 0.000001f;

} // namespace

void CPerfSteps::UpdatePerformanceLevel(uint32_t uiSubLevelThreshold)
{
    m_iPerfLevelArray.clear();
    m_iMinDynamicPerf = -1;
    for (const uint32_t uiGroupTop : m_ladder.ResolutionGroups()) {
        // Group tops 4 and 9 give steps 2, 4, 6 and 9 if the halfway levels differ in frame rate
        // from their tops; tops 4 and 5 leave no level between them.
        if (m_iPerfLevelArray.empty())
            AddHalfway(0, uiGroupTop);
        else if (uiGroupTop >= m_iPerfLevelArray.back() + 2)
            AddHalfway(m_iPerfLevelArray.back(), uiGroupTop);
        m_iPerfLevelArray.push_back(uiGroupTop);

        // Taken at a resolution's top, so overload cannot reach the halfway step just below it.
        if (m_iMinDynamicPerf < 0 && m_ladder.Size(uiGroupTop).Area() >= kMinDynamicSize.Area())
            m_iMinDynamicPerf = Max();
        if (uiGroupTop >= uiSubLevelThreshold)
            break;
    }
    // No resolution reaches 180p: lowest and highest step coincide, and load moves nothing.
    if (m_iMinDynamicPerf < 0)
        m_iMinDynamicPerf = Max();
    m_iMaxDynamicPerfBySub = Max();
    m_iCurDynamicPerf = PerfLimitation();

    m_trace.Info("UpdatePerformanceLevel, m_iMaxDynamicPerf = %d, m_iMinDynamicPerf = %d, m_iMaxDynamicPerfBySub = %d, "
                 "m_iCurDynamicPerf = %d, m_uiPerfLevelThreshold = %d, iLimitation = %d",
                 Max(), Min(), MaxBySub(), Current(), LevelThreshold(), PerfLimitation());
    for (int i = 0; i <= Max(); ++i)
        m_trace.Info("UpdatePerformanceLevel, i = %d, m_iPerfLevelArray[i] = %d", i, LevelAt(i));
}

void CPerfSteps::FindMatchDynamicLevel(uint32_t uiLevelThreshold)
{
    m_iMaxDynamicPerfBySub = FirstReaching(uiLevelThreshold);
    m_iCurDynamicPerf = std::min(PerfLimitation(), m_iMaxDynamicPerfBySub);
    m_trace.Info("FindMatchDynamicLevel, uiLevelThreshold = %d, m_iMaxDynamicPerfBySub = %d, m_iCurDynamicPerf = %d, "
                 "m_iPerfLevelArray[m_iMaxDynamicPerfBySub] = %d, iLimitation = %d",
                 uiLevelThreshold, MaxBySub(), Current(), LevelThreshold(), PerfLimitation());
}

bool CPerfSteps::Move(uint32_t ulPerfProfile, uint32_t uiCurLevel)
{
    int iStep = m_iCurDynamicPerf;
    // Counting from the level in use makes the step bite: with steps at levels 4, 6 and 9, the
    // last one current and level 5 running, the result is 4, as 6 would still let level 5 run.
    if (ulPerfProfile == kPerfOverloaded)
        iStep = std::min(FirstReaching(uiCurLevel), iStep) - 1;
    else if (ulPerfProfile == kPerfHeadroom)
        ++iStep;
    iStep = std::clamp(iStep, Min(), MaxBySub());

    const bool bMoved = iStep != m_iCurDynamicPerf;
    m_iCurDynamicPerf = iStep;
    return bMoved;
}

void CPerfSteps::AddHalfway(uint32_t uiFrom, uint32_t uiTo)
{
    const uint32_t uiHalfway = (uiFrom + uiTo) / 2;
    if (std::abs(m_ladder.TopFps(uiHalfway) - m_ladder.TopFps(uiTo)) >= kFpsTolerance)
        m_iPerfLevelArray.push_back(uiHalfway);
}

int CPerfSteps::FirstReaching(uint32_t uiLevel) const
{
    // Starting at the lower bound keeps the result from falling under it, which the clamp in Move
    // relies on.
    int iStep = Min();
    while (iStep < Max() && LevelAt(iStep) < uiLevel)
        ++iStep;
    return iStep;
}

// The highest step that is no larger than the proven size.
int CPerfSteps::PerfLimitation() const
{
    if (m_historySize.IsEmpty())
        return Max();
    const uint64_t ullArea = std::max(kMinDynamicSize.Area(), m_historySize.Area());
    int iStep = Min();
    while (iStep <= Max() && m_ladder.Size(LevelAt(iStep)).Area() <= ullArea)
        ++iStep;
    // The lowest step may itself be larger than the proven size.
    return std::max(iStep - 1, Min());
}

} // namespace vantu
