#pragma once

#include "core/trace.h"
#include "send/control/level_ladder.h"

namespace vantu {

// The coarse steps by which processor load limits the level: the top of each resolution, and a level halfway up it
// where that has a lower frame rate. Indexes are -1 until there is a ladder. It traces on the encode controller's
// behalf.
class CPerfSteps
{
public:
    CPerfSteps(const CLevelLadder& ladder, const TraceSite& site) : m_ladder(ladder), m_trace(site) {}

    // Lays out the steps up to the resolution that holds the subscribed level.
    void UpdatePerformanceLevel(uint32_t uiSubLevelThreshold);
    // Makes the first step that reaches the threshold the highest, and starts there or at the proven size.
    void FindMatchDynamicLevel(uint32_t uiLevelThreshold);
    // One step down from the current level on overload, one up on headroom. True when the step changed.
    [[nodiscard]] bool Move(uint32_t ulPerfProfile, uint32_t uiCurLevel);

    // A size that this machine is known to manage.
    Resolution HistorySize() const { return m_historySize; }
    void SetHistorySize(Resolution size) { m_historySize = size; }

    uint32_t LevelAt(int iStep) const { return iStep < 0 ? kNoLevel : m_iPerfLevelArray[static_cast<size_t>(iStep)]; }
    uint32_t LevelThreshold() const { return LevelAt(m_iCurDynamicPerf); }
    int Current() const { return m_iCurDynamicPerf; }
    int Min() const { return m_iMinDynamicPerf; }
    int Max() const { return static_cast<int>(m_iPerfLevelArray.size()) - 1; }
    int MaxBySub() const { return m_iMaxDynamicPerfBySub; }

private:
    void AddHalfway(uint32_t uiFrom, uint32_t uiTo);
    int FirstReaching(uint32_t uiLevel) const;
    int PerfLimitation() const;

    const CLevelLadder& m_ladder;
    const TraceSite m_trace;
    std::vector<uint32_t> m_iPerfLevelArray;
    int m_iCurDynamicPerf = -1;
    int m_iMinDynamicPerf = -1;
    int m_iMaxDynamicPerfBySub = -1;
    Resolution m_historySize;
};

} // namespace vantu
