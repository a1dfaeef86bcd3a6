#pragma once

#include "core/trace.h"
#include "send/control/level_ladder.h"

#include <optional>

namespace vantu {

class CNetworkFeedback;

// Where the encode controller stands on the ladder, and the rules by which pass rates move it: it falls at once when
// too little passes the send switches, and rises a level at a time after a clean spell. The thresholds and the
// bandwidth come in as arguments. The controller owns it, calls it from its owner's one thread, and lets it trace on
// its behalf.
class CLevelState
{
public:
    enum LevelStatus
    {
        kStatusUp = 0,
        kStatusDown = 1,
        kStatusSteady = 2,
        kStatusQuality = 3, // long at the threshold with bits to spare
    };

    // Copying it back undoes a level change.
    struct Position
    {
        uint32_t uiCurLevel = kNoLevel;
        uint32_t uiTargetLevel = kNoLevel;
        std::optional<uint32_t> lastUpTime;
        std::optional<uint32_t> lastDownTime;
        bool bQualityMode = false;
        bool bUpdateParam = true; // a new configuration is due
    };

    static constexpr uint32_t kShortWindowMs = 2000;

    CLevelState(const CLevelLadder& ladder, const TraceSite& site) : m_ladder(ladder), m_trace(site) {}

    uint32_t Current() const { return m_position.uiCurLevel; }
    uint32_t Target() const { return m_position.uiTargetLevel; }
    bool IsUpdateDue() const { return m_position.bUpdateParam; }
    bool IsQualityMode() const { return m_position.bQualityMode; }
    LevelStatus Status() const { return m_status; }
    Position Saved() const { return m_position; }
    void Restore(const Position& position) { m_position = position; }

    // For a new ladder: no level, and none fixed.
    void Forget();
    void RequestUpdate() { m_position.bUpdateParam = true; }
    void ClearUpdate() { m_position.bUpdateParam = false; }
    void SetCurrent(uint32_t uiLevel) { m_position.uiCurLevel = uiLevel; }
    void SetTarget(uint32_t uiLevel) { m_position.uiTargetLevel = uiLevel; }
    void MoveTo(uint32_t uiLevel) { m_position.uiCurLevel = m_position.uiTargetLevel = uiLevel; }
    void LeaveQualityMode() { m_position.bQualityMode = false; }

    // Gives the target within the cap and the threshold. When that is a step from uiFrom, a new configuration is due.
    uint32_t ApplyTargetLevel(uint32_t uiTarget, uint32_t uiFrom, uint32_t uiCap, uint32_t uiThreshold);
    // Goes to the target, or as near to it as the cap and the threshold allow.
    void MoveToTarget(uint32_t uiCap, uint32_t uiThreshold);
    void StartStepTimes();
    // New bit rates start the clean spells and the quality mode afresh.
    void RestartAfterFactors();

    // A level that ignores limits and network until the next ladder; an invalid one fixes nothing to configure.
    void Fix(uint32_t uiLevel) { m_fixedLevel = uiLevel < m_ladder.Count() ? uiLevel : kNoLevel; }
    bool IsFixed() const { return m_fixedLevel.has_value(); }
    // Goes there, unless it is there already.
    std::optional<EncodeParam> MoveToFixedLevel();
    // Goes to the target when a new configuration is due.
    std::optional<EncodeParam> MoveToDueTarget();

    // What a bandwidth report calls for: at most the level it allows, and a jump when that is far above.
    uint32_t TargetByBandwidth(uint32_t uiLevelByBandwidth);
    // Decides the status after a switch report, or a dropped base picture, and gives the target that it calls for.
    uint32_t NextTarget(bool bDropped, uint32_t uiThreshold, CNetworkFeedback& network, uint32_t uiDownDeltaLevel);
    // On a clean link a larger subscription is served at once, not level by level.
    void TuneToSubscription(uint32_t uiThreshold, CNetworkFeedback& network);

private:
    uint32_t UpdateStatus(bool bDropped, uint32_t uiThreshold, const CNetworkFeedback& network);
    uint32_t TargetForStatus(uint32_t uiDownPassrate, uint32_t uiThreshold, CNetworkFeedback& network,
                             uint32_t uiDownDeltaLevel) const;
    uint32_t UpWindowMs(uint32_t uiThreshold) const;
    LevelStatus StatusAfterGoodSpell(uint32_t ulNow, uint32_t uiThreshold, const CNetworkFeedback& network) const;
    uint32_t DownLevelByPassRate(uint32_t uiPassRate, uint32_t uiThreshold, uint32_t uiDownDeltaLevel) const;
    uint32_t UpLevelDelta(uint32_t uiLevelByBandwidth) const;

    const CLevelLadder& m_ladder;
    const TraceSite m_trace;
    Position m_position;
    LevelStatus m_status = kStatusSteady;
    std::optional<uint32_t> m_fixedLevel;
};

} // namespace vantu
