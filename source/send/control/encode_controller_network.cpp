// How bandwidth reports and the send switches' pass rates move the level.
#include "send/control/encode_controller.h"

#include "core/os/clock.h"
#include "core/trace.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kDownPassRate = 75;    // the level falls below this
constexpr uint32_t kDroppedPassRate = 65; // what a dropped base picture counts as
constexpr uint32_t kFittingPassRate = 80; // a fall aims at the bit rate of which this much would have passed
constexpr uint32_t kDownIntervalMs = 500; // between two falls
constexpr uint32_t kQualityAfterMs = 15000;
constexpr uint32_t kJumpMargin = 4; // a rise jumps to this many levels below what the bandwidth allows

} // namespace

// A report can lower the level at once, but raises it only when the bandwidth allows more than
// kJumpMargin levels above the current one. Smaller rises are left to the pass rates in
// UpdateLevelStatus. The report is stored before the check for levels, so one that arrives early
// still counts later.
void CEncodeController::UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss, Link link)
{
    CLinkFeedback& feedback = m_links[static_cast<size_t>(link)];
    feedback.ulBandwidth = ulBandwidth;
    feedback.usLoss = usLoss;
    if (!HasLevels())
        return;

    StartStepTimes();
    const uint32_t uiFrom = m_state.uiCurLevel;
    const uint32_t uiLevelByBandwidth = CalculateLevelByBandwidth(m_uiLevelThreshold);
    uint32_t uiTarget = std::min(uiFrom, uiLevelByBandwidth);
    // From level 10 an allowance of 16 gives a target of 12, four below what is allowed. An
    // allowance of 14 is still within the margin and leaves the target at 10.
    if (uiLevelByBandwidth > uiFrom + kJumpMargin) {
        uiTarget = uiFrom + UpLevelDelta(uiLevelByBandwidth);
        TraceObj(kTraceInfo, this,
                 "CEncodeController::UpdateNetworkBandwidth, direct jump, m_uiTargetLevel = %d, m_uiCurLevel = %d",
                 uiTarget, uiFrom);
    }

    // A copy, not a reference, because SettleLevel may replace the ladder's factors and the trace
    // shows both sets.
    const BitrateFactors before = m_ladder.Factors();
    if (!SettleLevel(uiTarget))
        return;
    const BitrateFactors& after = m_ladder.Factors();
    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdateNetworkBandwidth, level_change, CLevel = %3d, TLevel = %3d, PreBF_0 = %2d, "
             "PreBF_1 = %2d, PreBF_2 = %2d, PreBF_3 = %2d, BF_0 = %2d, BF_1 = %2d, BF_2 = %2d, BF_3 = %2d, BW = %7d, "
             "LR = %4d, UFlag = %1d, LevelThre = %3d, LevelByBw = %3d, LevelByULBw = %3d, LevelByDLBw = %3d",
             uiFrom, m_state.uiTargetLevel, before[0], before[1], before[2], before[3], after[0], after[1], after[2],
             after[3], ulBandwidth, usLoss, link == Link::kUp, m_uiLevelThreshold, m_bandwidthLevels.uiLevelByBw,
             m_bandwidthLevels.byLink[0], TracedDownlinkLevel());
}

void CEncodeController::UpdateMaxSpatialNetworkBandwidth(uint32_t ulBandwidth)
{
    TraceObj(kTraceInfo, this, "CEncodeController::UpdateMaxSpatialNetworkBandwidth, uiBandWidth = %d", ulBandwidth);
    m_ulMaxSpatialBandwidth = ulBandwidth;
    if (!HasLevels())
        return;

    StartStepTimes();
    const uint32_t uiFrom = m_state.uiCurLevel;
    MoveToTarget();
    // The hardware check stands first in the condition so that it runs whether or not the level
    // moved. Behind the comparison, a level change would skip it.
    if (!CheckLevelDownByBandwidth() && uiFrom == m_state.uiCurLevel)
        return;

    m_state.bUpdateParam = true;
    const BitrateFactors& factors = m_ladder.Factors();
    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdateMaxSpatialNetworkBandwidth, level_change, CLevel = %3d, TLevel = %3d, "
             "BF_0 = %2d, BF_1 = %2d, BF_2 = %2d, BF_3 = %2d, BW = %7d, LevelThre = %3d, LevelByBw = %3d, "
             "LevelByULBw = %3d, LevelByDLBw = %3d, LevelByMaxSLevel = %3d",
             uiFrom, m_state.uiTargetLevel, factors[0], factors[1], factors[2], factors[3], ulBandwidth,
             m_uiLevelThreshold, m_bandwidthLevels.uiLevelByBw, m_bandwidthLevels.byLink[0], TracedDownlinkLevel(),
             m_bandwidthLevels.uiLevelByMaxSLevel);
}

// An empty report is dropped before it reaches the history or the level. The result is false in
// either case; a change shows in m_state.bUpdateParam.
bool CEncodeController::UpdateSwitchFeedback(const SwitchFeedback& feedback, Link link)
{
    if (feedback.ulTotal > 0)
        FollowSwitchFeedback(feedback, link);
    return false;
}

void CEncodeController::FollowSwitchFeedback(const SwitchFeedback& report, Link link)
{
    CLinkFeedback& feedback = m_links[static_cast<size_t>(link)];
    // The report joins the link's history first, as UpdateLevelStatus below works from the pass
    // rates over that history.
    feedback.Add(report, NowMs());
    // With coupled FEC the percentage comes from the GOP calculator, and a measured value would
    // overwrite it.
    if (!IsFecCoupled())
        feedback.uFecPercent = report.FecPercent();
    if (!HasLevels()) {
        TraceObj(kTraceError, this,
                 "CEncodeController::UpdateSwitchFeedback, m_uiLevelThreshold = %d, m_uiParamNum = %d",
                 m_uiLevelThreshold, m_ladder.Count());
        return;
    }

    const uint32_t uiFrom = m_state.uiCurLevel;
    const BitrateFactors before = m_ladder.Factors();
    UpdateLevelStatus(false);
    if (!m_state.bUpdateParam)
        return;
    const BitrateFactors& after = m_ladder.Factors();
    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdateSwitchFeedback,   level_change, CLevel = %3d, TLevel = %3d, PreBF_0 = %2d, "
             "PreBF_1 = %2d, PreBF_2 = %2d, PreBF_3 = %2d, BF_0 = %2d, BF_1 = %2d, BF_2 = %2d, BF_3 = %2d, "
             "fec_ratio = %3d, pass_rate = %3d, UFlag = %1d, LevelThre = %3d, LevelByBw = %3d, LevelByULBw = %3d, "
             "LevelByDLBw = %3d",
             uiFrom, m_state.uiTargetLevel, before[0], before[1], before[2], before[3], after[0], after[1], after[2],
             after[3], feedback.uFecPercent, report.PassRate(), link == Link::kUp, m_uiLevelThreshold,
             m_bandwidthLevels.uiLevelByBw, m_bandwidthLevels.byLink[0], TracedDownlinkLevel());
}

// Treats the drop as a pass rate of kDroppedPassRate, whatever the measured one is, so it can
// start a fall by itself. The interval since the last fall still applies, and with a GOP size of 1
// the level is left alone. The link serves only the trace.
void CEncodeController::BaseFrameDropped(Link link)
{
    if (!HasLevels()) {
        TraceObj(kTraceError, this, "CEncodeController::BaseFrameDropped, m_uiLevelThreshold = %d, m_uiParamNum = %d",
                 m_uiLevelThreshold, m_ladder.Count());
        return;
    }
    if (m_uiCurGopSize == 1)
        return;

    const uint32_t uiFrom = m_state.uiCurLevel;
    UpdateLevelStatus(true);
    if (m_state.bUpdateParam)
        TraceObj(kTraceInfo, this,
                 "CEncodeController::BaseFrameDropped,       level_change, UFlag = %1d, CLevel = %3d, TLevel = %3d",
                 link == Link::kUp, uiFrom, m_state.uiTargetLevel);
}

std::span<const CLinkFeedback> CEncodeController::LinksInUse() const
{
    // The second link counts only when downlink feedback is on. The span views the member array
    // itself, so it must not outlive the controller.
    return std::span(m_links).first(m_info.ulDownlinkFeedbackFlag ? 2 : 1);
}

// Multiplies the rates of the links, as for a packet that has to pass one after the other: 90% on
// one and 80% on the other give 72%.
uint32_t CEncodeController::PassRate(uint32_t ulWindowMs) const
{
    uint32_t uiRate = kAllPassed;
    for (const CLinkFeedback& link : LinksInUse())
        uiRate = uiRate * link.PassRate(ulWindowMs, NowMs()) / kAllPassed;
    return uiRate;
}

// The lowest limit wins: if the top layer's bandwidth allows level 14, the uplink 9 and the
// downlink 11, the result is 9. The parts stay in m_bandwidthLevels for the traces, so a call with
// another uiMaxLevel also changes what those show.
uint32_t CEncodeController::CalculateLevelByBandwidth(uint32_t uiMaxLevel)
{
    BandwidthLevels& levels = m_bandwidthLevels;
    levels.uiLevelByBw = levels.uiLevelByMaxSLevel =
        m_ladder.FindLevelByTopBitrate(uiMaxLevel, m_ulMaxSpatialBandwidth);
    for (size_t i = 0; i < LinksInUse().size(); ++i) {
        levels.byLink[i] = m_ladder.FindLevelByBitrate(uiMaxLevel, m_links[i].UsableBitrate(m_policy.ulBandwidthRatio));
        levels.uiLevelByBw = std::min(levels.uiLevelByBw, levels.byLink[i]);
    }
    return levels.uiLevelByBw;
}

// Fills in only missing times. UpdateEncodeParamsFromQpInfo clears both after a change of factors,
// so the waits for the next rise and fall then start over from here. UpdateLevelStatus
// dereferences both times and has to call this first.
void CEncodeController::StartStepTimes()
{
    m_state.lastUpTime = m_state.lastUpTime.value_or(NowMs());
    m_state.lastDownTime = m_state.lastDownTime.value_or(NowMs());
}

// How long the link must have been clean for a rise. A change of size costs an IDR picture, so it waits longer.
uint32_t CEncodeController::UpWindowMs() const
{
    const uint32_t uiLevel = m_state.uiCurLevel;
    const bool bResolutionChangeLevel =
        uiLevel < m_uiLevelThreshold && m_ladder.Size(uiLevel) != m_ladder.Size(uiLevel + 1);
    return bResolutionChangeLevel ? kLongWindowMs : kShortWindowMs;
}

// Picks the status and then calls CalculateTargetLevel even when it is steady, because the
// quantisers and the bandwidth can still move the level.
void CEncodeController::UpdateLevelStatus(bool bDropped)
{
    StartStepTimes();
    const uint32_t ulNow = NowMs();
    const bool bMayFall = ulNow - *m_state.lastDownTime > kDownIntervalMs;
    const uint32_t uiDownPassrate = bDropped ? kDroppedPassRate : PassRate(kShortWindowMs);

    if (bDropped) {
        m_LevelStatus = bMayFall && m_state.uiCurLevel > 0 ? kStatusDown : kStatusSteady;
    } else {
        m_LevelStatus = StatusAfterGoodSpell(ulNow);
        // A fall is considered only when no good spell was found. It needs more than 500 ms since
        // the last fall and a pass rate below 75.
        if (m_LevelStatus == kStatusSteady && bMayFall && uiDownPassrate < kDownPassRate)
            m_LevelStatus = kStatusDown;
    }
    CalculateTargetLevel(uiDownPassrate);
}

// Steady unless the link has been clean, and the level unraised, for long enough.
CEncodeController::LevelStatus CEncodeController::StatusAfterGoodSpell(uint32_t ulNow) const
{
    const uint32_t ulSinceUp = ulNow - *m_state.lastUpTime;
    // The window serves twice: as the time that must have gone by since the last rise, and as the
    // span over which the pass rate is taken.
    if (ulSinceUp <= UpWindowMs() || PassRate(UpWindowMs()) <= kUpPassRate)
        return kStatusSteady;
    if (m_state.uiCurLevel < m_uiLevelThreshold)
        return kStatusUp;

    // Only the factors of layers that the level has are judged. Quality mode needs all of them at
    // 0 or lower and more than 15 s since the last rise.
    const auto factors = std::span(m_ladder.Factors()).first(m_ladder.LayerCount(m_state.uiCurLevel));
    return ulSinceUp > kQualityAfterMs && std::ranges::max(factors) <= 0 ? kStatusQuality : kStatusSteady;
}

void CEncodeController::CalculateTargetLevel(uint32_t uiDownPassrate)
{
    const uint32_t uiCurLevel = m_state.uiCurLevel;
    uint32_t uiTargetLevel = uiCurLevel;
    if (m_LevelStatus == kStatusDown) {
        uiTargetLevel = DownLevelByPassRate(uiDownPassrate);
        TraceObj(kTraceInfo, this,
                 "CEncodeController::CalculateTargetLevel, STATUS_DOWN_LEVEL, uiCurLevel = %d, uiTargetLevel = %d, "
                 "uiDownPassrate = %d",
                 uiCurLevel, uiTargetLevel, uiDownPassrate);
    } else if (m_LevelStatus == kStatusUp) {
        uiTargetLevel += UpLevelDelta(CalculateLevelByBandwidth(m_uiLevelThreshold));
        TraceObj(kTraceInfo, this,
                 "CEncodeController::CalculateTargetLevel, STATUS_UP_LEVEL,   uiCurLevel = %d, uiTargetLevel = %d, "
                 "uiDeltaLevel = %d",
                 uiCurLevel, uiTargetLevel, uiTargetLevel - uiCurLevel);
    }

    const bool bQualityMode = m_LevelStatus == kStatusQuality;
    m_state.bUpdateParam |= bQualityMode != m_state.bQualityMode;
    // Set before SettleLevel, which clears the mode again when it changes the factors. The other
    // way round, that reset would be lost.
    m_state.bQualityMode = bQualityMode;
    SettleLevel(uiTargetLevel);
}

// Lets the quantisers, the bandwidth and the hardware switch have their say on a target, then goes there.
// True when that changed anything.
bool CEncodeController::SettleLevel(uint32_t uiTarget)
{
    // UpdateEncodeParamsFromQpInfo takes both levels by reference and may renumber them for new
    // factors. The comparison further down is therefore with the renumbered level, not with the
    // one held on entry.
    uint32_t uiFrom = m_state.uiCurLevel;
    const bool bFactorsChanged = UpdateEncodeParamsFromQpInfo(uiTarget, uiFrom);
    m_state.uiCurLevel = m_state.uiTargetLevel =
        ApplyTargetLevel(uiTarget, uiFrom, CalculateLevelByBandwidth(m_uiLevelThreshold));

    // CheckLevelDownByBandwidth reads the new m_state.uiCurLevel, so it follows the assignment,
    // and it comes first so that no other change short-circuits it.
    const bool bChanged = CheckLevelDownByBandwidth() || bFactorsChanged || uiFrom != m_state.uiCurLevel;
    m_state.bUpdateParam |= bChanged;
    return bChanged;
}

// Looks for the level whose bit rate would have fitted, but falls by no more than
// uiDownDeltaLevel. A sum of 800000 at a pass rate of 60 gives 800000 * 60 / 80 = 600000. If level
// 6 fits that, the current level is 10 and the largest step is 2, the result is 8. The product is
// taken in 64 bits so that it cannot overflow.
uint32_t CEncodeController::DownLevelByPassRate(uint32_t uiPassRate) const
{
    const uint32_t uiCurLevel = m_state.uiCurLevel;
    const uint64_t ullBitrate = uint64_t{m_ladder.SumLayerBitrate(uiCurLevel)} * uiPassRate / kFittingPassRate;
    const uint32_t uiFitting = std::min(uiCurLevel, m_ladder.FindLevelByBitrate(m_uiLevelThreshold, ullBitrate));
    return uiCurLevel - std::min(uiCurLevel - uiFitting, m_policy.uiDownDeltaLevel);
}

// Room for 1 to 5 levels gives a rise of 1, room for 6 gives 2. The early return protects the
// unsigned subtraction from wrapping.
uint32_t CEncodeController::UpLevelDelta(uint32_t uiLevelByBandwidth) const
{
    if (uiLevelByBandwidth <= m_state.uiCurLevel)
        return 0;
    const uint32_t uiRoom = uiLevelByBandwidth - m_state.uiCurLevel;
    return uiRoom > kJumpMargin ? uiRoom - kJumpMargin : 1;
}

// CalculateLevelByBandwidth does not refresh byLink[1] while the downlink is not in use, so the
// trace gets kNoLevel in place of an old value.
uint32_t CEncodeController::TracedDownlinkLevel() const
{
    return m_info.ulDownlinkFeedbackFlag ? m_bandwidthLevels.byLink[1] : kNoLevel;
}

} // namespace vantu
