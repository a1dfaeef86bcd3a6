// The ladder, its limits, the owner's hints, and the configuration record.
#include "send/control/encode_controller.h"

#include "core/os/clock.h"

#include <cstring>

namespace vantu {
namespace {

using Hints = CConfigBuilder::Hints;

// Larger types are ignored and the last accepted one stays.
constexpr uint32_t kMaxReceiverPerfType = 4;
constexpr uint32_t kTracePeriodMs = 5000;

// Rounds odd sides up by one, so 641x359 becomes 642x360.
EncodeControllerInfo WithEvenCaptureSize(EncodeControllerInfo info)
{
    const Resolution capture = Resolution{info.ulCaptWidth, info.ulCaptHeight}.RoundedUpToEven();
    info.ulCaptWidth = capture.ulWidth;
    info.ulCaptHeight = capture.ulHeight;
    return info;
}

} // namespace

CEncodeController::CEncodeController(const EncodeControllerPolicy& policy) : m_policy(policy) {}

void CEncodeController::Init(uint32_t ulProfile)
{
    m_trace.Info("Init, Profile = %d", ulProfile);
    m_perf.Init(ulProfile);
}

// Returns true only when a new ladder was taken. An invalid list and a repeated one both give
// false and leave the ladder, the level and the configuration as they were.
bool CEncodeController::SetEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info)
{
    m_trace.Info("SetEncodeParamList, pEncodeParams = %0x, uiNum = %d, pInfo = %0x", TraceAddress(levels.data()),
                 static_cast<int>(levels.size()), TraceAddress(&info));
    if (!CLevelLadder::IsValid(levels)) {
        m_trace.Error("SetEncodeParamList, error parameter");
        return false;
    }
    // The stored info has rounded sizes, so the new one must be rounded before the comparison.
    // Otherwise a repeated call with an odd capture size would look like a change and restart
    // everything.
    const EncodeControllerInfo newInfo = WithEvenCaptureSize(info);
    if (m_ladder.Equals(levels) && std::memcmp(&newInfo, &m_info, sizeof m_info) == 0) {
        m_trace.Warning("SetEncodeParamList, the same encodeparams and control info are set, "
                        "iCmpResultParamsFlag = %d, iControlInfoFlag = %d",
                        0, 0);
        return false;
    }

    // The ladder and its info come first, since what follows is derived from them. The limits and
    // the state drop what they knew of the old levels.
    m_ladder.Assign(levels);
    m_info = newInfo;
    m_network.FollowInfo();
    m_limits.Forget();
    m_state.Forget();
    // The record still describes a level of the old ladder. GetCurrentEncodeLevel returns null
    // until a new one has been finished.
    m_config.Invalidate();
    m_gop.Restart();
    m_perf.LayOut(m_limits.Subscribed());
    m_trace.Info("AnalyzeEncodeParam, m_uiPerfLevelThreshold = %d, m_iCurDynamicPerf = %d",
                 m_perf.Steps().LevelThreshold(), m_perf.Steps().Current());
    m_quality.Restart();
    return true;
}

// Takes the index of the subscribed level. A ladder of three levels accepts 0 to 2, and an empty
// one accepts none. True means that the index was valid, not that something changed.
bool CEncodeController::UpdateLevelThresold(uint32_t uiLevelThreshold)
{
    m_trace.Info("UpdateLevelThresold, uiLevelThreshold = %d, m_uiCurLevel = %d", uiLevelThreshold, m_state.Current());
    if (uiLevelThreshold >= m_ladder.Count()) {
        m_trace.Error("UpdateLevelThresold, error parameter");
        return false;
    }
    // When Subscribe returns false, the call ends here as a success, without a new layout, target
    // or configuration.
    if (!m_limits.Subscribe(uiLevelThreshold))
        return true;

    if (m_policy.bResetFactorsOnSubscription)
        m_quality.StartFactors();
    m_perf.LayOut(m_limits.Subscribed());
    // Fits the capture to the new subscription; where nothing fits, that has been traced and the threshold below
    // holds all the same.
    if (!m_limits.RawSize().IsEmpty())
        (void)UpdateRawVideoFormat(m_limits.RawSize(), m_limits.RawFps());

    // Comes after the capture has been fitted, because that can change the limits that the
    // performance steps are matched against.
    m_limits.SetPerfLimit(m_perf.Match(m_limits.Wanted()));
    // Without a capture level there is no size to tune to, so the threshold itself becomes the
    // target and a configuration is requested. With one, the reach is renewed and the state picks
    // its target from the threshold and the network.
    if (m_limits.Capture() == kNoLevel) {
        m_state.SetTarget(m_limits.Threshold());
        m_state.RequestUpdate();
    } else {
        m_limits.UpdateMaxReach(m_ladder);
        m_state.StartStepTimes();
        m_state.TuneToSubscription(m_limits.Threshold(), m_network);
    }
    // Both branches have only set up the target; the bandwidth and the threshold have their say
    // here.
    m_state.MoveToTarget(LevelByBandwidth(), m_limits.Threshold());

    m_trace.Info("UpdateLevelThresold, uiLevelThreshold = %d, m_uiCaptureLevelThreshold = %d, "
                 "m_uiPerfLevelThreshold = %d, m_uiSubLevelThreshold= %d, m_uiLevelThreshold = %d, "
                 "m_iCurDynamicPerf = %d, m_uiMaxReachWidth = %d, m_uiMaxReachHeight = %d, m_bCurMaxVideoSize = %d",
                 uiLevelThreshold, m_limits.Capture(), m_perf.Steps().LevelThreshold(), m_limits.Subscribed(),
                 m_limits.Threshold(), m_perf.Steps().Current(), m_limits.MaxReach().ulWidth,
                 m_limits.MaxReach().ulHeight, m_limits.IsAtMaxReach());
    if (m_state.IsUpdateDue())
        m_trace.Info("UpdateLevelThresold,    level_change, CLevel = %3d, TLevel = %3d, LevelThre = %3d",
                     m_state.Current(), m_state.Target(), m_limits.Threshold());
    return true;
}

// Takes a new capture size and rate. A size that needs a fit goes through FitCapture and brings a
// new configuration. A change of rate alone is written into the live configuration where possible.
// False means that there is no subscription yet or that the capture is in the exception state.
bool CEncodeController::UpdateRawVideoFormat(Resolution size, float fFps)
{
    m_limits.SetRawFps(fFps);
    // The format is kept although the call fails: UpdateLevelThresold reads it back and fits it
    // once a subscription arrives.
    if (m_limits.Subscribed() == kNoLevel) {
        m_limits.SetRawFormat(size, fFps);
        m_trace.Error("UpdateRawVideoFormat, m_uiSubLevelThreshold = %d, m_uiParamNum = %d", m_limits.Subscribed(),
                      m_ladder.Count());
        return false;
    }
    if (m_limits.NeedsFit(size) && !FitCapture(size))
        return false;

    // Skipped after a fit, which has already requested an update: the build to come reads the new
    // rate anyway.
    if (!m_state.IsUpdateDue()) {
        // Taken before MoveTo can change the current level, so both the temporal layer check and
        // the GOP work on the same one.
        const EncodeParam level = m_ladder.Level(m_state.Current());
        // The number of temporal layers cannot be patched into a running configuration. A capture
        // going from 15 to 30 fps may need 3 instead of 2, which takes a new one. With coupled FEC
        // the count comes from the GOP, which is followed below.
        if (!IsFecCoupled(m_info) && m_config.RateChangesTemporalLayers(fFps, level)) {
            m_state.MoveTo(m_state.Target());
            m_state.RequestUpdate();
        }
        FollowGop(m_gop.FollowRate(fFps, level, m_config.Config().nSpatialLayerNum));
    }
    // Asked again because the block above may have requested an update. Only when none is due are
    // the rates patched in place.
    if (!m_state.IsUpdateDue())
        m_config.RefreshFrameRates(fFps, m_ladder.Level(m_state.Current()));
    return true;
}

// Finds how many levels fit the capture and moves the state within the new limits. Returns false
// when no usable level is left and the capture is in the exception state.
bool CEncodeController::FitCapture(Resolution size)
{
    // This is a count and not an index: with four levels of which two fit it is 2, and the highest
    // fitting level is 1.
    const uint32_t uiFitting = m_limits.FitCapture(m_ladder, size);
    m_limits.SetPerfLimit(m_perf.Match(m_limits.Wanted()));
    // Only pulls the target down. A current level within the threshold keeps the target it had,
    // and MoveToTarget decides the rest.
    if (m_state.Current() > m_limits.Threshold())
        m_state.SetTarget(m_limits.Threshold());
    m_state.MoveToTarget(LevelByBandwidth(), m_limits.Threshold());
    // Requested even if the level stays the same, since the configuration also depends on the
    // capture's size.
    m_state.RequestUpdate();
    m_trace.Info("UpdateRawVideoFormat,   level_change, CLevel = %3d, TLevel = %3d, W = %4d, H = %4d, fps = %2.2f, "
                 "m_uiMaxReachWidth = %d, m_uiMaxReachHeight = %d, m_bCurMaxVideoSize = %d",
                 m_state.Current(), m_state.Target(), size.ulWidth, size.ulHeight, m_limits.RawFps(),
                 m_limits.MaxReach().ulWidth, m_limits.MaxReach().ulHeight, m_limits.IsAtMaxReach());

    // From here on the result is only traced: all levels fit, some do, or none does.
    if (uiFitting == m_ladder.Count())
        m_trace.Info("UpdateRawVideoFormat, m_uiLevelThreshold = %d, m_uiCaptureLevelThreshold = %d, "
                     "m_uiCurLevel = %d, m_uiSubLevelThreshold = %d, m_uiPerfLevelThreshold = %d",
                     m_limits.Threshold(), m_limits.Capture(), m_state.Current(), m_limits.Subscribed(),
                     m_perf.Steps().LevelThreshold());
    else if (uiFitting > 0)
        m_trace.Warning("UpdateRawVideoFormat, some EncodeParams are larger than capture size, m_uiParamNum = %d, "
                        "uiLevel-1 = %d, m_uiCaptureLevelThreshold = %d, m_uiCurLevel = %d, "
                        "m_uiSubLevelThreshold = %d, m_uiPerfLevelThreshold = %d, m_bUseSettedLevel = false",
                        m_ladder.Count(), uiFitting - 1, m_limits.Capture(), m_state.Current(), m_limits.Subscribed(),
                        m_perf.Steps().LevelThreshold());
    else
        m_trace.Error("UpdateRawVideoFormat, all of EncodeParams are larger than capture size");
    return !m_limits.InCaptureException();
}

// The two values are checked apart. Profile 1 with type 7 stores the profile and keeps the old
// type; profile 0 with type 2 stores only the profile, since the type matters only for mobile
// receivers.
void CEncodeController::UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType)
{
    m_trace.Info("UpdateWorstReceiverPerfInfo, Profile = %d, PerfType = %d", ulProfile, ulPerfType);
    if (ulProfile <= kProfileMobile)
        FollowHint(&Hints::ulWorstReceiverProfile, ulProfile);
    if (ulProfile == kProfileMobile && ulPerfType <= kMaxReceiverPerfType)
        FollowHint(&Hints::ulWorstReceiverPerfType, ulPerfType);
}

void CEncodeController::SetSenderMobile3GNetwork(bool bFlag)
{
    m_trace.Info("SetSenderMobile3GNetwork, bFlag = %d", bFlag);
    FollowHint(&Hints::bSender3G, bFlag);
}

void CEncodeController::SetReceiverMobile3GNetwork(bool bFlag)
{
    m_trace.Info("SetReceiverMobile3GNetwork, bFlag = %d", bFlag);
    FollowHint(&Hints::bReceiver3G, bFlag);
}

void CEncodeController::SetVideoSourceProfile(uint32_t ulProfile)
{
    m_trace.Info("SetVideoSourceProfile, Profile = %d", ulProfile);
    FollowHint(&Hints::ulVideoSourceProfile, ulProfile);
}

void CEncodeController::SetFaceBeautificationFlag(bool bFlag)
{
    // Traced only on a change, so an owner may repeat the flag without filling the trace.
    if (!FollowHint(&Hints::bFaceBeautification, bFlag))
        return;
    Trace(kTraceInfo, "CEncodeController::SetFaceBeautificationFlag(), bFlag = %d", bFlag);
}

void CEncodeController::SetHardWareHighProfile(bool bFlag)
{
    // Like the hints, a repeated value ends here and does not cause a new configuration.
    if (!m_hardware.SetHighProfile(bFlag))
        return;
    m_state.RequestUpdate();
    Trace(kTraceInfo, "CEncodeController::SetHardWareHighProfile(), bFlag = %d", bFlag);
}

void CEncodeController::EnableHardwareAcceleration(bool bEnable)
{
    if (!m_hardware.Allow(bEnable))
        return;
    m_state.RequestUpdate();
    Trace(kTraceInfo, "CEncodeController::EnableHardwareAcceleration(), bFlag = %d", bEnable);
}

void CEncodeController::EnablePeriodIdr(bool bEnable)
{
    // Requests a configuration on each call, whether or not the flag changed. The flag sets the
    // key picture period of every camera layer: 30 seconds when on, 0 when off.
    m_config.SetHint(&Hints::bPeriodIdr, bEnable);
    m_state.RequestUpdate();
}

// Made up for a capture that no level fits, fixed by the owner, or the target when a new one is due.
const EncodeConfig* CEncodeController::GetNewEncodeParam()
{
    // Without known limits there is no level to choose, so this is traced as an error. The null
    // further down is the ordinary answer that nothing new is due.
    if (!m_limits.IsKnown()) {
        m_trace.Error("GetNewEncodeParam, m_uiLevelThreshold = %d, m_uiParamNum = %d", m_limits.Threshold(),
                      m_ladder.Count());
        return nullptr;
    }

    // The exception is asked first and wins over a level fixed by the owner. If the policy forbids
    // it, such a capture is handled like the others.
    const bool bException = m_policy.bAllowCaptureException && m_limits.InCaptureException();
    const bool bFollowsTarget = !bException && !m_state.IsFixed();
    const std::optional<EncodeParam> level = bException       ? m_limits.NewExceptionLevel(m_network.UsableBitrate())
                                             : bFollowsTarget ? m_state.MoveToDueTarget()
                                                              : m_state.MoveToFixedLevel();
    // The caller goes on with the configuration it has.
    if (!level)
        return nullptr;
    // A made-up or fixed level is not the result of adaptation, so the quality control is not told
    // of its size.
    if (bFollowsTarget)
        m_quality.FollowConfiguredSize(TopSize(*level));
    // Rewrites the one record that the returned pointer refers to. A caller that needs the
    // previous values must have copied them before.
    TransformParamToConfig(*level);
    // Only now: a new GOP size that building the configuration chose is in it already.
    if (bFollowsTarget)
        m_state.ClearUpdate();
    TraceControlInfo(true);
    return &m_config.Config();
}

// Gives the live configuration without taking up a due update, so it can be called at any time
// between builds. The level is written only on success and only if a place for it is given.
const EncodeConfig* CEncodeController::GetCurrentEncodeLevel(uint32_t* pulLevel)
{
    // Comes before the check, so the periodic trace goes on while there is no valid configuration.
    TraceControlInfo(false);
    if (!m_limits.IsKnown() || !m_config.IsValid()) {
        m_trace.Error("GetCurrentEncodeLevel, m_uiLevelThreshold = %d, m_uiParamNum = %d, m_bEncodeConfigValid = %d, "
                      "m_uiCaptureLevelThreshold = %d, m_uiSubLevelThreshold = %d, m_iCurDynamicPerf = %d, "
                      "m_bEnterCaptureException = %d, m_uiCurLevel = %d, m_bUpdateParam = %d, up_bandwidth = %d",
                      m_limits.Threshold(), m_ladder.Count(), m_config.IsValid(), m_limits.Capture(),
                      m_limits.Subscribed(), m_perf.Steps().Current(), m_limits.InCaptureException(), m_state.Current(),
                      m_state.IsUpdateDue(), m_network.Levels().byLink[0]);
        return nullptr;
    }
    if (pulLevel)
        *pulLevel = m_state.Current();
    return &m_config.Config();
}

// Builds the whole record for a camera level: header, GOP size, layers, then the closing steps.
// The order matters, as each step reads what the ones before it have set.
void CEncodeController::TransformParamToConfig(const EncodeParam& level)
{
    m_config.Start(m_config.SourceLevel(m_limits.RawSize()), m_limits.RawFps());
    const EncodeConfig& config = m_config.Config();
    // Start has just emptied the record, so the number of layers is taken from the level and not
    // from the configuration.
    m_trace.Info("TransformParamToConfig, m_uiCurLevel = %d, nConnectMode = %d, nSourceLevel = %lld, "
                 "nSeqQosLevel = %d, nInputFrameRate = %f, nActualFrameRate = %f, nSpatialLayerNum = %d",
                 m_state.Current(), config.nConnectMode, static_cast<long long>(config.nSourceLevel),
                 config.nSeqQosLevel, config.nInputFrameRate, config.nActualFrameRate, level.ulSpatialLayerNum);
    // Must precede the loop, because SetCoding takes the GOP's number of temporal layers.
    ChooseGopSize(level);

    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        // Coding needs the capped rate and the size from AddLayer. The hardware settings go last,
        // over a layer that is otherwise complete, and the trace shows the outcome.
        LayerEncodeConfig& layer = AddLayer(level, i, level.fFps[i]);
        m_config.SetCoding(layer, i, m_gop.TemporalLayers(), m_perf.IsMobileSender());
        m_hardware.Apply(layer, m_perf.LastProfile());
        m_config.TraceLayer("TransformParamToConfig", i);
    }
    FinishConfig();
}

void CEncodeController::ChooseGopSize(const EncodeParam& level)
{
    FollowGop(m_gop.ChooseGopSize(level, m_limits.RawFps()));
}

// Adds the present capture rate and modes to the level's values. A level of 30 fps with a capture
// of 15 fps yields a layer of 15.
LayerEncodeConfig& CEncodeController::AddLayer(const EncodeParam& level, uint32_t ulLayer, float fFps)
{
    return m_config.AddLayer(level, ulLayer, fFps, m_limits.RawFps(),
                             {.bLowComplexity = m_perf.IsLowComplexity(), .bQualityMode = m_state.IsQualityMode()});
}

// Call it after the last layer: the protection levels are worked out from the complete
// configuration, and only then is it marked valid for GetCurrentEncodeLevel.
void CEncodeController::FinishConfig()
{
    m_gop.UpdateProtectLevels(m_config.Config());
    m_config.Finish();
}

// A forced trace passes at once; others wait until more than 5000 ms have gone by, so 5000 is
// still held back and 5001 passes.
void CEncodeController::TraceControlInfo(bool bForce)
{
    if (!bForce && NowMs() - m_ulLastTraceTime <= kTracePeriodMs)
        return;
    // Forced traces restart the period too, so a new configuration is not traced a second time
    // right after it was built.
    m_ulLastTraceTime = NowMs();

    const CPerfSteps& perf = m_perf.Steps();
    const Hints& hints = m_config.GetHints();
    m_trace.Info("TraceControlInfo, m_bEncodeConfigValid = %d, m_uiParamNum = %d, ulConnectType = %d, "
                 "ulPeerToPeerFlag = %d, ulSingleLayerCodingFlag = %d, ulUplinkFeedbackFlag = %d, "
                 "ulDownlinkFeedbackFlag = %d, ulSupportMaxWidth = %d, ulSupportMaxHeight = %d, "
                 "ulSupportMaxFps = %d, ulCaptWidth = %d, ulCaptHeight = %d",
                 m_config.IsValid(), m_ladder.Count(), m_info.ulConnectType, m_info.ulPeerToPeerFlag,
                 m_info.ulSingleLayerCodingFlag, m_info.ulUplinkFeedbackFlag, m_info.ulDownlinkFeedbackFlag,
                 m_info.ulSupportMaxWidth, m_info.ulSupportMaxHeight, m_info.ulSupportMaxFps, m_info.ulCaptWidth,
                 m_info.ulCaptHeight);
    m_trace.Info("TraceControlInfo, org_w = %d, org_h = %d, org_fps = %.2f, l_t = %d, cp_t = %d, sb_t = %d, "
                 "pf_t = %d, CapException = %d, CurPerf = %d, Max_perf = %d, Min_perf = %d, Max_perf_sub = %d, "
                 "history_perf_width = %d, history_perf_height = %d, MaxReachWidth = %d, MaxReachHeight = %d, "
                 "CurMaxVideoSize = %d",
                 m_limits.RawSize().ulWidth, m_limits.RawSize().ulHeight, m_limits.RawFps(), m_limits.Threshold(),
                 m_limits.Capture(), m_limits.Subscribed(), perf.LevelThreshold(), m_limits.InCaptureException(),
                 perf.Current(), perf.Max(), perf.Min(), perf.MaxBySub(), perf.HistorySize().ulWidth,
                 perf.HistorySize().ulHeight, m_limits.MaxReach().ulWidth, m_limits.MaxReach().ulHeight,
                 m_limits.IsAtMaxReach());
    m_trace.Info("TraceControlInfo, sender_3G = %d, receiver_3G = %d, EnablePeriodIdr = %d, "
                 "iBitrateModeDeltaQp = %d, BandwidthRatio = %d, RecordSelfFlag = %d",
                 hints.bSender3G, hints.bReceiver3G, hints.bPeriodIdr, 0, m_policy.ulBandwidthRatio, hints.bRecordSelf);
    m_network.TraceLinks();
    // The layers and the current level mean something only with a finished configuration of this
    // ladder; the lines above are useful without one.
    if (!m_config.IsValid())
        return;

    m_trace.Info("TraceControlInfo, m_uiCurLevel = %d, m_LevelStatus = %d, quality_mode = %d, "
                 "bUseSettedLevel = %d, LowCplxMode = %d",
                 m_state.Current(), m_state.Status(), m_state.IsQualityMode(), m_state.IsFixed(),
                 m_perf.IsLowComplexity());
    // Runs over the layers in the record and not those of the ladder's level, as a made-up level
    // may have another number of them.
    for (uint32_t i = 0; i < Layers(m_config.Config()).size(); ++i) {
        m_trace.Info("TraceControlInfo, uiSpatialId = %d, uiFrameQp = %d, iBitrateModeFactor = %d, "
                     "bUseSettedLevel = %d",
                     i, m_quality.RunningAverage(i), m_ladder.Factors()[i], m_state.IsFixed());
        m_config.TraceLayer("TraceControlInfo", i);
    }
}

} // namespace vantu
