/*
 * Adapts the level and frame rate of a shared screen to what the network lets through. The two
 * network handlers save the level position, let CEncodeController act on the report, and take back
 * a rise that comes too early. Switch feedback also sets how far the level may fall and, at level
 * 0, moves m_iCurLevelFps a step through kFpsFactors. TransformParamToConfig applies that step to
 * the layers' frame rates when a configuration is built.
 */
#include "send/control/share_video_controller.h"

#include "core/os/clock.h"
#include "core/trace.h"

#include <algorithm>

namespace vantu {
namespace {

// Indexed by m_iCurLevelFps, where step 0 leaves the rate whole. At step 2 a layer of 30 fps gets
// 30 * 0.7 = 21 fps.
constexpr std::array kFpsFactors{1.0f, 0.85f, 0.7f, 0.55f, 0.45f, 0.3f};
// From this pass rate up to just below kAllPassed the step is held, so small losses do not make
// the frame rate swing.
constexpr uint32_t kFpsCutPassRate = 80;
constexpr uint32_t kFpsStepIntervalMs = 2000;

constexpr uint32_t kExcessWindowMs = 3000;
constexpr int64_t kMaxOverflowPercent = 30;
constexpr uint32_t kMinDownDelta = 1;
constexpr uint32_t kUsualDownDelta = 2;
constexpr uint32_t kMaxDownDelta = 4;

// Layers are held back only when the picture is already coarse and the rate far above the bandwidth.
constexpr uint8_t kCoarseQp = 32;
constexpr uint64_t kToleratedRatePercent = 120;

} // namespace

// The down delta given here holds only until the first feedback that is not empty, when
// CheckVBufferStatus writes its own.
CShareVideoController::CShareVideoController()
    : CEncodeController({.szName = "CShareVideoController",
                         .ulBandwidthRatio = 90,
                         .uiDownDeltaLevel = kUsualDownDelta,
                         .bAllowCaptureException = false,
                         .bResetFactorsOnSubscription = false})
{}

bool CShareVideoController::UpdateRawVideoFormat(Resolution size, float fFps)
{
    size = size.RoundedUpToEven();
    // Both sizes must be compared in even form. Another size reaches only the limits, while the
    // level and the base class stay untouched.
    if (size != Resolution{m_info.ulCaptWidth, m_info.ulCaptHeight}) {
        m_limits.SetRawFormat(size, fFps);
        TraceObj(kTraceError, this,
                 "CShareVideoController::UpdateRawVideoFormat, m_uiSubLevelThreshold = %d, m_uiParamNum = %d, "
                 "uiWidth = %d, uiHeight = %d, ulCaptWidth = %d, ulCaptHeight = %d",
                 m_limits.Subscribed(), m_ladder.Count(), size.ulWidth, size.ulHeight, m_info.ulCaptWidth,
                 m_info.ulCaptHeight);
        return false;
    }

    // Read before the base class runs, so that ApplyTargetLevel gets the level from before the
    // format change as well as the one after it.
    const uint32_t uiFrom = m_state.Current();
    if (!CEncodeController::UpdateRawVideoFormat(size, fFps))
        return false;
    const uint32_t uiCap = LevelByBandwidth();
    m_state.SetCurrent(m_state.ApplyTargetLevel(m_state.Current(), uiFrom, uiCap, m_limits.Threshold()));
    return true;
}

void CShareVideoController::UpdateNetworkBandwidth(uint32_t ulBandwidth, uint16_t usLoss, Link link)
{
    const CLevelState::Position saved = m_state.Saved();
    CEncodeController::UpdateNetworkBandwidth(ulBandwidth, usLoss, link);
    // A rise is kept only if everything passed in the short window and the frame rate is whole
    // again. Falls are never undone here.
    if (m_state.Current() > saved.uiCurLevel &&
        (m_network.PassRate(CLevelState::kShortWindowMs) != kAllPassed || m_iCurLevelFps > 0))
        m_state.Restore(saved);
}

bool CShareVideoController::UpdateSwitchFeedback(const SwitchFeedback& feedback, Link link)
{
    if (feedback.ulTotal == 0)
        return false;
    // Has to run before the base class handles the feedback, so that m_policy already holds the
    // down delta for this report.
    const bool bEmptyBucket = CheckVBufferStatus(feedback, link);

    const CLevelState::Position saved = m_state.Saved();
    const uint32_t iLevelFpsBefore = m_iCurLevelFps;
    CEncodeController::UpdateSwitchFeedback(feedback, link);
    // Tests the level from before the base call, so a report that has just brought the level down
    // to 0 does not cut the frame rate as well.
    if (saved.uiCurLevel == 0)
        UpdateLevelTuneStatus(m_network.PassRate(CLevelState::kShortWindowMs));
    // Checked after the tuning step, so a report that restores the last frame rate step may also
    // keep its rise.
    if (m_iCurLevelFps > 0 && m_state.Status() == kStatusUp)
        m_state.Restore(saved);
    // The step takes effect only in TransformParamToConfig, so a new configuration is needed even
    // if the level is the same.
    if (m_iCurLevelFps != iLevelFpsBefore)
        m_state.RequestUpdate();
    return bEmptyBucket;
}

void CShareVideoController::TransformParamToConfig(const EncodeParam& level)
{
    m_config.Start(kSourceLevelHigh, m_limits.RawFps());
    const EncodeConfig& config = m_config.Config();
    TraceObj(kTraceInfo, this,
             "CShareVideoController::TransformParamToConfig, m_uiCurLevel = %d, nSeqQosLevel = %d, "
             "nInputFrameRate = %f, nActualFrameRate = %f, nSpatialLayerNum = %d, nSourceLevel = %d",
             m_state.Current(), config.nSeqQosLevel, config.nInputFrameRate, config.nActualFrameRate,
             level.ulSpatialLayerNum, static_cast<int>(config.nSourceLevel));
    // Comes before the loop, which reads the temporal layer count from m_gop when FEC is coupled.
    ChooseGopSize(level);

    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        LayerEncodeConfig& layer = AddLayer(level, i, level.fFps[i] * kFpsFactors[m_iCurLevelFps]);
        if (HasTemporalLayers(m_info))
            layer.temporal_num = IsFecCoupled(m_info) ? m_gop.TemporalLayers() : 2;
        TraceObj(kTraceInfo, this,
                 "CShareVideoController::TransformParamToConfig, m_iCurLevelFps = %d, uiSpatialId = %d, width = %d, "
                 "height = %d, fps = %f, temporal_num = %d, bitrate = %d, single_layer_flag = %d, "
                 "layer_qos_level = %d, nSliceBits = %d",
                 m_iCurLevelFps, i, layer.width, layer.height, layer.fps, layer.temporal_num, layer.bitrate,
                 m_info.ulSingleLayerCodingFlag, layer.layer_qos_level, layer.nSliceBits);
    }
    FinishConfig();
}

void CShareVideoController::UpdateLevelTuneStatus(uint32_t uiPassRate)
{
    const uint32_t ulNow = NowMs();
    // The bound on the step keeps it a valid index into kFpsFactors. Cuts and gains have separate
    // clocks, so a gain need not wait for the last cut. The unsigned differences stay right when
    // the millisecond clock wraps.
    if (uiPassRate < kFpsCutPassRate && m_iCurLevelFps + 1 < kFpsFactors.size() &&
        ulNow - m_ulLastFpsCutTime > kFpsStepIntervalMs) {
        ++m_iCurLevelFps;
        m_ulLastFpsCutTime = ulNow;
    } else if (uiPassRate == kAllPassed && m_iCurLevelFps > 0 && ulNow - m_ulLastFpsGainTime > kFpsStepIntervalMs) {
        --m_iCurLevelFps;
        m_ulLastFpsGainTime = ulNow;
    } else {
        return;
    }
    TraceObj(kTraceWarning, this,
             "CShareVideoController::UpdateLevelTuneStatus, m_uiCurLevel = %d, m_iCurLevelFps = %d", m_state.Current(),
             m_iCurLevelFps);
}

// Sets how far the level may fall by how far the last seconds overran the uplink. True when they did not at all.
bool CShareVideoController::CheckVBufferStatus(const SwitchFeedback& feedback, Link link)
{
    // Whole kbit/s, so anything below 1000 bit/s becomes 0, which the division further down has to
    // allow for.
    const uint32_t ulBandwidthKbps = m_network.Feedback(link).ulBandwidth / 1000;
    if (link == Link::kDown) {
        // The downlink leaves the excess window and m_bFilterNoDrop as they are, since both
        // describe the uplink.
        m_policy.uiDownDeltaLevel = kUsualDownDelta;
        TraceObj(kTraceInfo, this,
                 "CShareVideoController::CheckVBufferStatus, bUplinkFlag = %d, down_bandwidth = %d, uiBitrate = %d, "
                 "uiTotalPacketSize = %d, uiPassedPacketSize = %d, uiFecPacketSize = %d, uiStatisticTime = %7d(ms), "
                 "uiDownDeltaLevel = %d",
                 false, ulBandwidthKbps, feedback.Kbps(), feedback.ulTotal, feedback.ulPassed, feedback.ulFec,
                 feedback.ulStatisticMs, m_policy.uiDownDeltaLevel);
        return false;
    }

    m_bFilterNoDrop = CheckFilterNoDrop(feedback.Kbps(), ulBandwidthKbps);
    // Widened to a signed type first, so that a rate below the bandwidth counts as negative and
    // offsets earlier excess.
    const int64_t lExcess = AddExcess(int64_t{feedback.Kbps()} - ulBandwidthKbps);
    int64_t lOverflowPercent = 0;
    // Stays at the maximum when the sum is negative. Otherwise the share of overflow decides
    // below.
    m_policy.uiDownDeltaLevel = kMaxDownDelta;
    if (lExcess >= 0) {
        lOverflowPercent =
            ulBandwidthKbps ? std::min(lExcess * 100 / ulBandwidthKbps, kMaxOverflowPercent) : kMaxOverflowPercent;
        // Maps 0 to 30 percent onto 1 to 4 levels, rounding down. Two periods of 1100 kbit/s
        // against 1000 sum to 200, which is 20 percent and gives 1 + 20 * 3 / 30 = 3.
        m_policy.uiDownDeltaLevel =
            kMinDownDelta +
            static_cast<uint32_t>(lOverflowPercent * (kMaxDownDelta - kMinDownDelta) / kMaxOverflowPercent);
    }
    TraceObj(kTraceInfo, this,
             "CShareVideoController::CheckVBufferStatus, bUplinkFlag = %d, up_bandwidth = %d, uiBitrate = %d, "
             "uiTotalPacketSize = %d, uiPassedPacketSize = %d, uiFecPacketSize = %d, uiStatisticTime = %7d(ms), "
             "m_bFilterNoDrop = %d, iTotalLeftBytes = %d, size = %d, iOverflowRatio = %d, uiDownDeltaLevel = %d",
             true, ulBandwidthKbps, feedback.Kbps(), feedback.ulTotal, feedback.ulPassed, feedback.ulFec,
             feedback.ulStatisticMs, m_bFilterNoDrop, static_cast<int>(lExcess), static_cast<int>(m_excesses.size()),
             static_cast<int>(lOverflowPercent), m_policy.uiDownDeltaLevel);
    return lExcess < 0;
}

// Gives the sum over the window.
int64_t CShareVideoController::AddExcess(int64_t lKbps)
{
    const uint32_t ulNow = NowMs();
    std::erase_if(m_excesses, [=](const Excess& excess) { return ulNow - excess.ulTime > kExcessWindowMs; });
    // A second report within the same millisecond is not added, so the sum has at most one entry
    // for each clock value.
    if (m_excesses.empty() || m_excesses.back().ulTime != ulNow)
        m_excesses.push_back({ulNow, lKbps});

    int64_t lSum = 0;
    for (const Excess& excess : m_excesses)
        lSum += excess.lKbps;
    return lSum;
}

bool CShareVideoController::CheckFilterNoDrop(uint32_t ulKbps, uint32_t ulBandwidthKbps) const
{
    // Must come first, because without a level there is no ladder entry whose layers could be
    // counted.
    if (m_state.Current() == kNoLevel)
        return true;
    const std::optional<uint8_t> qp = m_quality.Latest(m_ladder.LayerCount(m_state.Current()) - 1);
    // Looks at the top layer's QP. With 1000 kbit/s of bandwidth and a QP of 32, a rate of 1200
    // still gives true and 1201 gives false. Without a QP the answer is true.
    return !qp || *qp < kCoarseQp || uint64_t{ulKbps} * 100 <= ulBandwidthKbps * kToleratedRatePercent;
}

} // namespace vantu
