// What the links, the encoder and the processor report, and how the level follows.
#include "send/control/encode_controller.h"

namespace vantu {
namespace {

// Takes each report to the part that keeps it, then lets the level react. Reports on bandwidth and
// passed bytes are stored even before the limits are known, but move the level only afterwards.
// Most level changes go through SettleLevel, which weighs the quantisers, the bandwidth and the
// hardware switch in a fixed order. Nothing here builds a configuration: a change only requests an
// update, which the owner collects later.
constexpr int32_t kRememberSize = 1;

} // namespace

// Stores the bandwidth before testing the limits, so that a report that arrives early still counts
// once there is a ladder and a subscription.
void CEncodeController::UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss, Link link)
{
    m_network.SetBandwidth(link, ulBandwidth, usLoss);
    if (!m_limits.IsKnown())
        return;

    m_state.StartStepTimes();
    const uint32_t uiFrom = m_state.Current();
    // A copy, because SettleLevel may change the ladder's factors in place; the reference taken
    // afterwards shows the new ones for the trace.
    const BitrateFactors before = m_ladder.Factors();
    if (!SettleLevel(m_state.TargetByBandwidth(LevelByBandwidth())))
        return;
    const BitrateFactors& after = m_ladder.Factors();
    const CNetworkFeedback::BandwidthLevels& levels = m_network.Levels();
    m_trace.Info("UpdateNetworkBandwidth, level_change, CLevel = %3d, TLevel = %3d, PreBF_0 = %2d, PreBF_1 = %2d, "
                 "PreBF_2 = %2d, PreBF_3 = %2d, BF_0 = %2d, BF_1 = %2d, BF_2 = %2d, BF_3 = %2d, BW = %7d, LR = %4d, "
                 "UFlag = %1d, LevelThre = %3d, LevelByBw = %3d, LevelByULBw = %3d, LevelByDLBw = %3d",
                 uiFrom, m_state.Target(), before[0], before[1], before[2], before[3], after[0], after[1], after[2],
                 after[3], ulBandwidth, usLoss, link == Link::kUp, m_limits.Threshold(), levels.uiLevelByBw,
                 levels.byLink[0], m_network.TracedDownlinkLevel());
}

// Goes past SettleLevel: the level moves straight towards what the bandwidth allows, and the
// quantisers' factors are not reconsidered.
void CEncodeController::UpdateMaxSpatialNetworkBandwidth(uint32_t ulBandwidth)
{
    m_trace.Info("UpdateMaxSpatialNetworkBandwidth, uiBandWidth = %d", ulBandwidth);
    m_network.SetMaxSpatialBandwidth(ulBandwidth);
    if (!m_limits.IsKnown())
        return;

    m_state.StartStepTimes();
    const uint32_t uiFrom = m_state.Current();
    m_state.MoveToTarget(LevelByBandwidth(), m_limits.Threshold());
    // Runs after the move, since it judges the level just reached, and before the test below,
    // because the hardware choice can change while the level stays.
    const bool bHardwareChanged = m_hardware.Update(false, m_state.Current(), m_perf.Steps(), m_limits, m_network);
    if (!bHardwareChanged && uiFrom == m_state.Current())
        return;

    m_state.RequestUpdate();
    const BitrateFactors& factors = m_ladder.Factors();
    const CNetworkFeedback::BandwidthLevels& levels = m_network.Levels();
    m_trace.Info("UpdateMaxSpatialNetworkBandwidth, level_change, CLevel = %3d, TLevel = %3d, BF_0 = %2d, BF_1 = %2d, "
                 "BF_2 = %2d, BF_3 = %2d, BW = %7d, LevelThre = %3d, LevelByBw = %3d, LevelByULBw = %3d, "
                 "LevelByDLBw = %3d, LevelByMaxSLevel = %3d",
                 uiFrom, m_state.Target(), factors[0], factors[1], factors[2], factors[3], ulBandwidth,
                 m_limits.Threshold(), levels.uiLevelByBw, levels.byLink[0], m_network.TracedDownlinkLevel(),
                 levels.uiLevelByMaxSLevel);
}

bool CEncodeController::UpdateSwitchFeedback(const SwitchFeedback& report, Link link)
{
    // An empty report says nothing about the share that passed, so it is dropped before it reaches
    // the link's record.
    if (report.ulTotal == 0)
        return false;
    // Added ahead of the limits check, so early reports are kept although they cannot move the
    // level yet.
    const CLinkFeedback& feedback = m_network.Add(report, link);
    if (!m_limits.IsKnown()) {
        m_trace.Error("UpdateSwitchFeedback, m_uiLevelThreshold = %d, m_uiParamNum = %d", m_limits.Threshold(),
                      m_ladder.Count());
        return false;
    }

    const uint32_t uiFrom = m_state.Current();
    const BitrateFactors before = m_ladder.Factors();
    // Whether anything changed shows in the due configuration, which may have been due before.
    SettleLevel(m_state.NextTarget(false, m_limits.Threshold(), m_network, m_policy.uiDownDeltaLevel));
    if (!m_state.IsUpdateDue())
        return false;
    const BitrateFactors& after = m_ladder.Factors();
    const CNetworkFeedback::BandwidthLevels& levels = m_network.Levels();
    m_trace.Info("UpdateSwitchFeedback,   level_change, CLevel = %3d, TLevel = %3d, PreBF_0 = %2d, PreBF_1 = %2d, "
                 "PreBF_2 = %2d, PreBF_3 = %2d, BF_0 = %2d, BF_1 = %2d, BF_2 = %2d, BF_3 = %2d, fec_ratio = %3d, "
                 "pass_rate = %3d, UFlag = %1d, LevelThre = %3d, LevelByBw = %3d, LevelByULBw = %3d, "
                 "LevelByDLBw = %3d",
                 uiFrom, m_state.Target(), before[0], before[1], before[2], before[3], after[0], after[1], after[2],
                 after[3], feedback.uFecPercent, report.PassRate(), link == Link::kUp, m_limits.Threshold(),
                 levels.uiLevelByBw, levels.byLink[0], m_network.TracedDownlinkLevel());
    return false;
}

// Treats a lost base frame like a switch report, except that the first argument of NextTarget is
// true. The link is used for the trace alone.
void CEncodeController::BaseFrameDropped(Link link)
{
    if (!m_limits.IsKnown()) {
        m_trace.Error("BaseFrameDropped, m_uiLevelThreshold = %d, m_uiParamNum = %d", m_limits.Threshold(),
                      m_ladder.Count());
        return;
    }
    // With a GOP size of 1 the drop is ignored and the level stays.
    if (m_gop.GopSize() == 1)
        return;

    const uint32_t uiFrom = m_state.Current();
    SettleLevel(m_state.NextTarget(true, m_limits.Threshold(), m_network, m_policy.uiDownDeltaLevel));
    if (m_state.IsUpdateDue())
        m_trace.Info("BaseFrameDropped,       level_change, UFlag = %1d, CLevel = %3d, TLevel = %3d", link == Link::kUp,
                     uiFrom, m_state.Target());
}

bool CEncodeController::SettleLevel(uint32_t uiTarget)
{
    uint32_t uiFrom = m_state.Current();
    // Comes first because the factors scale the layers' bit rates. LevelByBandwidth is asked again
    // below, after this, so that it works with the new factors and not with those behind the
    // caller's target.
    const bool bFactorsChanged =
        m_quality.UpdateFactors(uiTarget, uiFrom, m_limits.Threshold(), m_limits.Subscribed(), m_network);
    if (bFactorsChanged)
        m_state.RestartAfterFactors();
    m_state.MoveTo(m_state.ApplyTargetLevel(uiTarget, uiFrom, LevelByBandwidth(), m_limits.Threshold()));

    // The hardware update has to stay the first operand: behind bFactorsChanged, the short circuit
    // would skip it whenever the factors changed. It also needs the level that MoveTo has just
    // set.
    const bool bChanged = m_hardware.Update(false, m_state.Current(), m_perf.Steps(), m_limits, m_network) ||
                          bFactorsChanged || uiFrom != m_state.Current();
    if (bChanged)
        m_state.RequestUpdate();
    return bChanged;
}

// Only gathers the quantisers, under the current level. They take effect when SettleLevel next
// updates the factors.
void CEncodeController::UpdateFrameQpInfo(std::span<const EncodedLayer> layers)
{
    m_quality.Add(layers, m_state.Current());
}

void CEncodeController::UpdateRtt(uint32_t ulRttMs)
{
    // Without a current level there is no ladder entry to take a frame rate from, so the
    // round-trip time is dropped.
    if (m_state.Current() == kNoLevel)
        return;
    // The rate really encoded is the lower of the two: a 15 fps capture at a 30 fps level counts
    // as 15.
    const float fFps = std::min(m_limits.RawFps(), m_ladder.Level(m_state.Current()).fFps[0]);
    FollowGop(m_gop.UpdateRtt(ulRttMs, fFps));
}

void CEncodeController::UpdateFecLevel(uint16_t usLossClass)
{
    FollowGop(m_gop.UpdateFecLevel(usLossClass));
}

void CEncodeController::UpdateFecFlag(bool bFecSent)
{
    FollowGop(m_gop.UpdateFecFlag(bFecSent));
}

void CEncodeController::UpdateFecProtectType(uint32_t ulType)
{
    FollowGop(m_gop.UpdateFecProtectType(ulType));
}

// Carries out what a check of the temporal structure found. The two results are independent: a new
// FEC share goes to the network's figures without requesting a configuration, while a new GOP size
// needs one.
void CEncodeController::FollowGop(const CGopControl::Check& check)
{
    if (check.uplinkFecPercent)
        m_network.SetUplinkFecPercent(*check.uplinkFecPercent);
    if (check.newGopSize)
        m_state.RequestUpdate();
}

// Works in a fixed order: remember the profile, follow it, note a proven size, then try the
// hardware switch. That last step is skipped while an update is already due, unlike in
// SettleLevel, where the switch is consulted on each call.
void CEncodeController::UpdatePerfCtrlInfo(const PerfCtrlInfo& info)
{
    // Remembered even when the limits below are missing, so that the profile is not lost.
    m_perf.RememberProfile(info.ulProfile);
    if (m_limits.Subscribed() == kNoLevel || m_limits.Capture() == kNoLevel)
        return;

    if (info.ulProfile != kPerfKeep)
        FollowPerfProfile(info.ulProfile);
    // Only a report of headroom with the history flag set proves that the processor manages the
    // wanted size.
    if (info.ulProfile == kPerfHeadroom && info.iHistoryFlag == kRememberSize)
        m_perf.RememberProvenSize(m_limits.Wanted(), m_limits.IsAtMaxReach());
    // Hardware coding turns on when the processor, not the network, holds the level down.
    if (!m_state.IsUpdateDue() && m_hardware.Update(true, m_state.Current(), m_perf.Steps(), m_limits, m_network))
        m_state.RequestUpdate();
}

// A change of complexity and a change of step are handled separately, as one can come without the
// other. The first needs a new configuration even if the level stays.
void CEncodeController::FollowPerfProfile(uint32_t ulProfile)
{
    const CPerfControl::Move move = m_perf.Follow(ulProfile, m_state.Current());
    if (move.bComplexityChanged)
        m_state.RequestUpdate();

    const CPerfSteps& perf = m_perf.Steps();
    if (move.bStepChanged) {
        m_state.LeaveQualityMode();
        // Has to precede the move, which reads the threshold that this limit feeds.
        m_limits.SetPerfLimit(perf.LevelThreshold());
        const uint32_t uiCurLevel = m_state.Current();
        // The current level stands in for target, start and bandwidth level alike, so the
        // threshold is the only new influence. At level 5 with a threshold of 3, the call gets 5,
        // 5, 5 and 3.
        m_state.MoveTo(m_state.ApplyTargetLevel(uiCurLevel, uiCurLevel, uiCurLevel, m_limits.Threshold()));
        m_trace.Info("UpdatePerfCtrlInfo, profile = %d, m_iCurDynamicPerf = %d, m_uiPerfLevelThreshold = %d, "
                     "m_uiCaptureLevelThreshold = %d, m_uiSubLevelThreshold = %d, m_uiPerfLevelThreshold= %d, "
                     "m_bEnterLowCplxMode = %d",
                     ulProfile, perf.Current(), perf.LevelThreshold(), m_limits.Capture(), m_limits.Subscribed(),
                     perf.LevelThreshold(), m_perf.IsLowComplexity());
    } else if (m_perf.IsMobileSender()) {
        m_trace.Info("UpdatePerfCtrlInfo, profile = %d, m_iCurDynamicPerf = %d, m_bEnterQualityMode = %d, "
                     "m_bEnterLowCplxMode = %d",
                     ulProfile, perf.Current(), m_state.IsQualityMode(), m_perf.IsLowComplexity());
    }
}

} // namespace vantu
