/*
 * Moves the encoding level up and down with the pass rate of the network and with dropped base
 * pictures. NextTarget first settles a status (steady, down, up or quality) and then derives a
 * target from it; ApplyTargetLevel caps a target and stamps the time of the step. Those times feed
 * back into the next status, which is how falls and rises are kept apart. Changes are marked in
 * m_position as a due update, for a new configuration to be made from.
 */
#include "send/control/level_state.h"

#include "core/os/clock.h"
#include "send/control/network_feedback.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kLongWindowMs = 5000;
constexpr uint32_t kUpPassRate = 98;      // the level rises only above this
constexpr uint32_t kDownPassRate = 75;    // the level falls below this
constexpr uint32_t kDroppedPassRate = 65; // what a dropped base picture counts as
constexpr uint32_t kFittingPassRate = 80; // a fall aims at the bit rate of which this much would have passed
constexpr uint32_t kDownIntervalMs = 500; // between two falls
constexpr uint32_t kQualityAfterMs = 15000;
constexpr uint32_t kJumpMargin = 4; // a rise jumps to this many levels below what the bandwidth allows

} // namespace

void CLevelState::Forget()
{
    m_position.uiCurLevel = kNoLevel;
    m_fixedLevel.reset();
}

uint32_t CLevelState::ApplyTargetLevel(uint32_t uiTarget, uint32_t uiFrom, uint32_t uiCap, uint32_t uiThreshold)
{
    // The caps may turn a wanted rise into a fall: from level 5 with target 7 and threshold 4 the
    // result is 4, and the time of the last fall is stamped. Coming from kNoLevel, a known level
    // counts as a fall too.
    uiTarget = std::min({uiTarget, uiCap, uiThreshold});
    if (uiTarget != uiFrom) {
        (uiTarget < uiFrom ? m_position.lastDownTime : m_position.lastUpTime) = NowMs();
        m_position.bQualityMode = false;
        m_position.bUpdateParam = true;
    }
    return uiTarget;
}

void CLevelState::MoveToTarget(uint32_t uiCap, uint32_t uiThreshold)
{
    MoveTo(ApplyTargetLevel(Target(), Current(), uiCap, uiThreshold));
}

void CLevelState::StartStepTimes()
{
    // Times already set are kept. A missing one starts now, so the first rise or fall has to wait
    // its full interval.
    m_position.lastUpTime = m_position.lastUpTime.value_or(NowMs());
    m_position.lastDownTime = m_position.lastDownTime.value_or(NowMs());
}

void CLevelState::RestartAfterFactors()
{
    // With the times cleared, StartStepTimes begins both waits afresh, so pass rates are given
    // time before they move the level again.
    m_position.lastUpTime = m_position.lastDownTime = std::nullopt;
    m_position.bQualityMode = false;
    m_position.bUpdateParam = true;
}

std::optional<EncodeParam> CLevelState::MoveToFixedLevel()
{
    // The fixed level must be set before this call, since it is read unchecked; kNoLevel in it
    // means no move.
    if (*m_fixedLevel == Current() || *m_fixedLevel == kNoLevel)
        return std::nullopt;
    m_trace.Info("GetNewEncodeParam, m_bUpdateParam = true, m_uiSettedLevel = %d, m_uiCurLevel = %d, "
                 "m_bUseSettedLevel is true",
                 *m_fixedLevel, Current());
    MoveTo(*m_fixedLevel);
    return m_ladder.Level(Current());
}

std::optional<EncodeParam> CLevelState::MoveToDueTarget()
{
    if (!IsUpdateDue())
        return std::nullopt;
    MoveTo(Target());
    return m_ladder.Level(Current());
}

uint32_t CLevelState::TargetByBandwidth(uint32_t uiLevelByBandwidth)
{
    const uint32_t uiFrom = Current();
    // Up to four levels above the current one this never rises, but it falls at once when the
    // bandwidth allows less. From level 2, a bandwidth level of 6 keeps 2, 1 gives 1, and 9 jumps
    // to 5.
    if (uiLevelByBandwidth <= uiFrom + kJumpMargin)
        return std::min(uiFrom, uiLevelByBandwidth);
    const uint32_t uiTarget = uiFrom + UpLevelDelta(uiLevelByBandwidth);
    m_trace.Info("UpdateNetworkBandwidth, direct jump, m_uiTargetLevel = %d, m_uiCurLevel = %d", uiTarget, uiFrom);
    return uiTarget;
}

uint32_t CLevelState::NextTarget(bool bDropped, uint32_t uiThreshold, CNetworkFeedback& network,
                                 uint32_t uiDownDeltaLevel)
{
    // The order matters: this call sets m_status, which TargetForStatus and the quality check
    // below read.
    const uint32_t uiDownPassrate = UpdateStatus(bDropped, uiThreshold, network);
    const uint32_t uiTarget = TargetForStatus(uiDownPassrate, uiThreshold, network, uiDownDeltaLevel);
    const bool bQualityMode = m_status == kStatusQuality;
    // The old mode is compared before it is overwritten, and the |= keeps an update that was
    // already due.
    m_position.bUpdateParam |= bQualityMode != m_position.bQualityMode;
    m_position.bQualityMode = bQualityMode;
    return uiTarget;
}

// Gives the pass rate that a fall goes by.
uint32_t CLevelState::UpdateStatus(bool bDropped, uint32_t uiThreshold, const CNetworkFeedback& network)
{
    StartStepTimes();
    const uint32_t ulNow = NowMs();
    const bool bMayFall = ulNow - *m_position.lastDownTime > kDownIntervalMs;
    const uint32_t uiDownPassrate = bDropped ? kDroppedPassRate : network.PassRate(kShortWindowMs);
    if (bDropped) {
        // A drop rules out a rise or quality mode whatever the pass rate says, and level 0 has
        // nothing to fall to.
        m_status = bMayFall && Current() > 0 ? kStatusDown : kStatusSteady;
    } else {
        m_status = StatusAfterGoodSpell(ulNow, uiThreshold, network);
        // A fall is considered only when the good-spell check found neither a rise nor quality
        // mode.
        if (m_status == kStatusSteady && bMayFall && uiDownPassrate < kDownPassRate)
            m_status = kStatusDown;
    }
    return uiDownPassrate;
}

uint32_t CLevelState::TargetForStatus(uint32_t uiDownPassrate, uint32_t uiThreshold, CNetworkFeedback& network,
                                      uint32_t uiDownDeltaLevel) const
{
    const uint32_t uiCurLevel = Current();
    uint32_t uiTargetLevel = uiCurLevel;
    if (m_status == kStatusDown) {
        uiTargetLevel = DownLevelByPassRate(uiDownPassrate, uiThreshold, uiDownDeltaLevel);
        m_trace.Info("CalculateTargetLevel, STATUS_DOWN_LEVEL, uiCurLevel = %d, uiTargetLevel = %d, "
                     "uiDownPassrate = %d",
                     uiCurLevel, uiTargetLevel, uiDownPassrate);
    } else if (m_status == kStatusUp) {
        // The delta is 0 when the bandwidth allows no more than the current level, so the up
        // status alone does not promise a rise.
        uiTargetLevel += UpLevelDelta(network.LevelByBandwidth(uiThreshold));
        m_trace.Info("CalculateTargetLevel, STATUS_UP_LEVEL,   uiCurLevel = %d, uiTargetLevel = %d, "
                     "uiDeltaLevel = %d",
                     uiCurLevel, uiTargetLevel, uiTargetLevel - uiCurLevel);
    }
    return uiTargetLevel;
}

void CLevelState::TuneToSubscription(uint32_t uiThreshold, CNetworkFeedback& network)
{
    const uint32_t uiUpPassrate = network.PassRate(UpWindowMs(uiThreshold));
    m_trace.Info("TuneSubChangeLevel, uiUpPassrate = %d", uiUpPassrate);
    if (uiUpPassrate > kUpPassRate) {
        const uint32_t uiLevelByBandwidth = network.LevelByBandwidth(uiThreshold);
        // Aims straight at the bandwidth's level, without the margin that UpLevelDelta keeps, and
        // leaves the target alone when that level is not higher.
        if (Current() < uiLevelByBandwidth)
            SetTarget(uiLevelByBandwidth);
        m_trace.Info("TuneSubChangeLevel, uiLevelByBandwidth = %d, m_uiLevelThreshold = %d, m_uiTargetLevel = %d",
                     uiLevelByBandwidth, uiThreshold, Target());
    }
    LeaveQualityMode();
}

// How long the link must have been clean for a rise. A change of size costs an IDR picture, so it waits longer.
uint32_t CLevelState::UpWindowMs(uint32_t uiThreshold) const
{
    const uint32_t uiLevel = Current();
    // The first test also guards the second: below the threshold, uiLevel + 1 is still a level of
    // the ladder.
    const bool bResolutionChangeLevel = uiLevel < uiThreshold && m_ladder.Size(uiLevel) != m_ladder.Size(uiLevel + 1);
    return bResolutionChangeLevel ? kLongWindowMs : kShortWindowMs;
}

// Steady unless the link has been clean, and the level unraised, for long enough.
CLevelState::LevelStatus CLevelState::StatusAfterGoodSpell(uint32_t ulNow, uint32_t uiThreshold,
                                                           const CNetworkFeedback& network) const
{
    // Relies on StartStepTimes having run, as UpdateStatus makes sure, because lastUpTime is read
    // unchecked.
    const uint32_t ulSinceUp = ulNow - *m_position.lastUpTime;
    if (ulSinceUp <= UpWindowMs(uiThreshold) || network.PassRate(UpWindowMs(uiThreshold)) <= kUpPassRate)
        return kStatusSteady;
    if (Current() < uiThreshold)
        return kStatusUp;

    // Takes in just the layers that the level has. Quality mode needs the level at its threshold,
    // more than 15 seconds since the last rise, and no layer cut by a positive factor.
    const auto factors = std::span(m_ladder.Factors()).first(m_ladder.LayerCount(Current()));
    return ulSinceUp > kQualityAfterMs && std::ranges::max(factors) <= 0 ? kStatusQuality : kStatusSteady;
}

uint32_t CLevelState::DownLevelByPassRate(uint32_t uiPassRate, uint32_t uiThreshold, uint32_t uiDownDeltaLevel) const
{
    const uint32_t uiCurLevel = Current();
    // A level of 1000000 bit/s with a pass rate of 60 looks for one of at most 750000. The product
    // is taken in 64 bits so that it cannot overflow.
    const uint64_t ullBitrate = uint64_t{m_ladder.SumLayerBitrate(uiCurLevel)} * uiPassRate / kFittingPassRate;
    // The search starts at the threshold, which may lie above the current level; the minimum keeps
    // a fall from becoming a rise.
    const uint32_t uiFitting = std::min(uiCurLevel, m_ladder.FindLevelByBitrate(uiThreshold, ullBitrate));
    // uiDownDeltaLevel bounds the fall: from level 6 with 2 fitting and a delta of 1, the result
    // is 5.
    return uiCurLevel - std::min(uiCurLevel - uiFitting, uiDownDeltaLevel);
}

uint32_t CLevelState::UpLevelDelta(uint32_t uiLevelByBandwidth) const
{
    if (uiLevelByBandwidth <= Current())
        return 0;
    const uint32_t uiRoom = uiLevelByBandwidth - Current();
    // Room for up to 5 levels gives a single step; room for 6 gives 2, and for 10 gives 6.
    return uiRoom > kJumpMargin ? uiRoom - kJumpMargin : 1;
}

} // namespace vantu
