// From a level and the owner's hints to the codec's configuration.
#include "send/control/encode_controller.h"

#include "core/os/clock.h"
#include "core/trace.h"
#include "send/control/param_calculator.h"

#include <algorithm>
#include <cmath>

namespace vantu {
namespace {

// Builds the codec's configuration record from one level and the owner's hints. A hint that
// changes raises m_state.bUpdateParam, and GetNewEncodeParam later takes its level from the
// capture exception, the fixed level or the target level, in that order of precedence.
// TransformParamToConfig then starts the record, chooses the GOP size, adds the layers one by one
// and finishes the record, which marks it valid. The one record is rewritten in place, so a
// pointer handed out earlier shows the new contents after a rebuild. GetCurrentEncodeLevel hands
// out the same record without building anything.
constexpr uint32_t kMaxReceiverPerfType = 4;
constexpr uint32_t kWeakReceiverPerfType = 1;
constexpr uint32_t kHighQualitySourceProfile = 0;
constexpr int64_t kSourceLevelBeautified = int64_t{0x8000} << 32 | 2;
// The two hardware modes differ in whether the last processor profile was kPerfOverloaded;
// TransformParamToConfig chooses between them for each layer.
constexpr uint16_t kCodecModeHardware = 1;
constexpr uint16_t kCodecModeHardwareOverloaded = 2;
constexpr uint32_t kTracePeriodMs = 5000;

// The level for a capture that is smaller than the whole ladder.
constexpr float kExceptionMaxFps = 24.0f;
constexpr float kExceptionMinFps = 3.0f;
// Area in pixels, and the limit itself counts: a 240x180 capture has exactly 43200 and may still
// be halved, while anything smaller keeps its size however little bandwidth there is.
constexpr uint64_t kExceptionMinAreaToHalve = 43200;
constexpr double kExceptionShortfallToHalve = 2.5;
constexpr double kExceptionMaxBitrateShare = 1.5;
// A share of the bit rate in use, not an absolute step, so small wobbles in bandwidth do not
// reconfigure the encoder.
constexpr double kExceptionBitrateTolerance = 0.1;

// Makes up a single-layer level for the capture's own size and fits it to the usable bit rate. Too
// little bandwidth costs picture size first, by one halving at most, and then frame rate.
EncodeParam CaptureExceptionLevel(Resolution size, uint64_t ullUsableBitrate)
{
    // Captures size by reference, so the call after the halving gives the rate for the smaller
    // picture.
    const auto standardBitrate = [&] { return CParamCalculator::CalcBitrate(size, kExceptionMaxFps, 1.0f); };
    const auto dUsable = static_cast<double>(ullUsableBitrate);
    // With a standard rate of 500000, the picture is halved when less than 200000 is usable,
    // because 500000 / 2.5 = 200000.
    if (size.Area() >= kExceptionMinAreaToHalve && standardBitrate() / kExceptionShortfallToHalve > dUsable)
        size = {size.ulWidth / 2, size.ulHeight / 2};

    // At least 1, so that the division for the share below cannot be by zero.
    const double dStandard = std::max(standardBitrate(), 1u);
    // The rate may exceed the standard one by half at most: with a standard of 200000 and 900000
    // usable, the level gets 300000.
    const double dBitrate = std::min(dUsable, kExceptionMaxBitrateShare * dStandard);
    const auto fShare = static_cast<float>(dBitrate / dStandard);

    // Value-initialised, so whatever is not set below, such as the entries of further layers,
    // stays zero.
    EncodeParam level{};
    level.ulSpatialLayerNum = 1;
    level.ulWidth[0] = size.ulWidth;
    level.ulHeight[0] = size.ulHeight;
    level.ulBitrate[0] = static_cast<uint32_t>(dBitrate);
    // The frame rate falls with the square of the share, which leaves more bits for each remaining
    // frame. A share of 0.5 gives 24 * 0.25 = 6 fps; 0.25 would give 1.5 and is raised to 3; 1.5
    // would give 54 and is held at 24.
    level.fFps[0] = std::clamp(kExceptionMaxFps * fShare * fShare, kExceptionMinFps, kExceptionMaxFps);
    return level;
}

} // namespace

// Stores a hint and asks for a new configuration only when the value differs, so an owner may
// repeat a hint without causing a rebuild. The result lets a caller trace real changes only.
template <class T>
bool CEncodeController::SetHint(T& hint, T value)
{
    if (hint == value)
        return false;
    hint = value;
    m_state.bUpdateParam = true;
    return true;
}

void CEncodeController::UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType)
{
    TraceObj(kTraceInfo, this, "CEncodeController::UpdateWorstReceiverPerfInfo, Profile = %d, PerfType = %d", ulProfile,
             ulPerfType);
    // A profile above kProfileMobile is ignored, and the hint keeps its former value.
    if (ulProfile <= kProfileMobile)
        SetHint(m_hints.ulWorstReceiverProfile, ulProfile);
    // The performance type is taken for a mobile receiver only. An older type may stay behind when
    // the profile changes to another one, which does no harm, as Complexity reads it only together
    // with the mobile profile.
    if (ulProfile == kProfileMobile && ulPerfType <= kMaxReceiverPerfType)
        SetHint(m_hints.ulWorstReceiverPerfType, ulPerfType);
}

void CEncodeController::SetSenderMobile3GNetwork(bool bFlag)
{
    TraceObj(kTraceInfo, this, "CEncodeController::SetSenderMobile3GNetwork, bFlag = %d", bFlag);
    SetHint(m_hints.bSender3G, bFlag);
}

void CEncodeController::SetReceiverMobile3GNetwork(bool bFlag)
{
    TraceObj(kTraceInfo, this, "CEncodeController::SetReceiverMobile3GNetwork, bFlag = %d", bFlag);
    SetHint(m_hints.bReceiver3G, bFlag);
}

void CEncodeController::SetVideoSourceProfile(uint32_t ulProfile)
{
    TraceObj(kTraceInfo, this, "CEncodeController::SetVideoSourceProfile, Profile = %d", ulProfile);
    SetHint(m_hints.ulVideoSourceProfile, ulProfile);
}

void CEncodeController::SetFaceBeautificationFlag(bool bFlag)
{
    if (SetHint(m_hints.bFaceBeautification, bFlag))
        Trace(kTraceInfo, "CEncodeController::SetFaceBeautificationFlag(), bFlag = %d", bFlag);
}

void CEncodeController::SetHardWareHighProfile(bool bFlag)
{
    if (SetHint(m_hardware.bHighProfile, bFlag))
        Trace(kTraceInfo, "CEncodeController::SetHardWareHighProfile(), bFlag = %d", bFlag);
}

void CEncodeController::EnableHardwareAcceleration(bool bEnable)
{
    if (SetHint(m_hardware.bAllowed, bEnable))
        Trace(kTraceInfo, "CEncodeController::EnableHardwareAcceleration(), bFlag = %d", bEnable);
}

// Unlike the other hints, this one asks for a new configuration even when the value stays the
// same. AddLayer turns it into the key picture period.
void CEncodeController::EnablePeriodIdr(bool bEnable)
{
    m_hints.bPeriodIdr = bEnable;
    m_state.bUpdateParam = true;
}

// Null means either that there are no levels yet, which is traced as an error, or that the chosen
// source has nothing new to configure, which is normal. The owner then keeps the configuration it
// has.
const EncodeConfig* CEncodeController::GetNewEncodeParam()
{
    if (!HasLevels()) {
        TraceObj(kTraceError, this, "CEncodeController::GetNewEncodeParam, m_uiLevelThreshold = %d, m_uiParamNum = %d",
                 m_uiLevelThreshold, m_ladder.Count());
        return nullptr;
    }

    // The exception applies only if the policy allows it. While it does, neither the fixed level
    // nor the target level is looked at.
    const bool bException = m_policy.bAllowCaptureException && m_bEnterCaptureException;
    if (!(bException ? ConfigureCaptureException() : m_settedLevel ? ConfigureFixedLevel() : ConfigureTargetLevel()))
        return nullptr;
    // Forced, so each rebuilt configuration is traced in full, whatever time has passed since the
    // last trace.
    TraceControlInfo(true);
    return &m_config;
}

// Leaves *pulLevel untouched when it returns null. The level is m_state.uiCurLevel, which a
// capture exception does not change, so during one the record does not come from that level of the
// ladder.
const EncodeConfig* CEncodeController::GetCurrentEncodeLevel(uint32_t* pulLevel)
{
    TraceControlInfo(false);
    if (!HasLevels() || !m_bEncodeConfigValid) {
        TraceObj(kTraceError, this,
                 "CEncodeController::GetCurrentEncodeLevel, m_uiLevelThreshold = %d, m_uiParamNum = %d, "
                 "m_bEncodeConfigValid = %d, m_uiCaptureLevelThreshold = %d, m_uiSubLevelThreshold = %d, "
                 "m_iCurDynamicPerf = %d, m_bEnterCaptureException = %d, m_uiCurLevel = %d, m_bUpdateParam = %d, "
                 "up_bandwidth = %d",
                 m_uiLevelThreshold, m_ladder.Count(), m_bEncodeConfigValid, m_uiCaptureLevelThreshold,
                 m_uiSubLevelThreshold, m_perf.Current(), m_bEnterCaptureException, m_state.uiCurLevel,
                 m_state.bUpdateParam, m_bandwidthLevels.byLink[0]);
        return nullptr;
    }
    if (pulLevel)
        *pulLevel = m_state.uiCurLevel;
    return &m_config;
}

bool CEncodeController::ConfigureCaptureException()
{
    // The tightest of the links in use decides. UINT32_MAX is the starting value, and therefore
    // also the result if no link is in use.
    uint64_t ullUsable = UINT32_MAX;
    for (const CLinkFeedback& link : LinksInUse())
        ullUsable = std::min(ullUsable, link.UsableBitrate(m_policy.ulBandwidthRatio));
    // Measured against the bit rate of the last exception level. With 200000 in use, 215000 usable
    // is within the 20000 tolerance and changes nothing, while 230000 brings a new level. The
    // difference is taken in double, because an unsigned one would wrap when the bandwidth falls.
    const double dDistance = std::abs(static_cast<double>(ullUsable) - m_ulExceptionBitrate);
    if (dDistance <= kExceptionBitrateTolerance * m_ulExceptionBitrate)
        return false;

    const EncodeParam level = CaptureExceptionLevel(m_rawSize, ullUsable);
    m_ulExceptionBitrate = level.ulBitrate[0];
    TransformParamToConfig(level);
    return true;
}

bool CEncodeController::ConfigureFixedLevel()
{
    // Once the fixed level is current there is nothing left to do, so repeated calls give no new
    // configuration. kNoLevel must not get as far as the ladder lookup below.
    if (*m_settedLevel == m_state.uiCurLevel || *m_settedLevel == kNoLevel)
        return false;
    TraceObj(kTraceInfo, this,
             "CEncodeController::GetNewEncodeParam, m_bUpdateParam = true, m_uiSettedLevel = %d, m_uiCurLevel = %d, "
             "m_bUseSettedLevel is true",
             *m_settedLevel, m_state.uiCurLevel);
    // Both levels move together, so that no older target stays behind the fixed level.
    m_state.uiCurLevel = m_state.uiTargetLevel = *m_settedLevel;
    TransformParamToConfig(m_ladder.Level(m_state.uiCurLevel));
    return true;
}

bool CEncodeController::ConfigureTargetLevel()
{
    // The flag gathers all requests since the last rebuild, so several hints changed in a row cost
    // one configuration.
    if (!m_state.bUpdateParam)
        return false;
    const uint32_t uiLevel = m_state.uiCurLevel = m_state.uiTargetLevel;
    // Quantiser averages gathered at one picture size say little about another, so they restart
    // when the size changes and go on when only rate or frame rate does. The test for kNoLevel
    // comes first, because the ladder has no size for it.
    if (m_uiConfiguredLevel == kNoLevel || m_ladder.Size(m_uiConfiguredLevel) != m_ladder.Size(uiLevel))
        ResetAverageQpStatistic();
    TransformParamToConfig(m_ladder.Level(uiLevel));
    m_uiConfiguredLevel = uiLevel;
    // Cleared only once the record has been built from the level and the hints.
    m_state.bUpdateParam = false;
    return true;
}

void CEncodeController::TransformParamToConfig(const EncodeParam& level)
{
    // Must come before the trace below, which prints the connect mode and frame rates of the
    // record being started, and before any layer is added to it.
    StartConfig(SourceLevel());
    TraceObj(kTraceInfo, this,
             "CEncodeController::TransformParamToConfig, m_uiCurLevel = %d, nConnectMode = %d, nSourceLevel = %lld, "
             "nSeqQosLevel = %d, nInputFrameRate = %f, nActualFrameRate = %f, nSpatialLayerNum = %d",
             m_state.uiCurLevel, m_config.nConnectMode, static_cast<long long>(m_config.nSourceLevel),
             m_config.nSeqQosLevel, m_config.nInputFrameRate, m_config.nActualFrameRate, level.ulSpatialLayerNum);
    // Precedes the layers, because with FEC coupled their temporal layer count comes from the
    // GOP's state.
    ChooseGopSize(level);

    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        LayerEncodeConfig& layer = AddLayer(level, i, level.fFps[i]);
        // Uses the frame rate and size that the layer really got, not those of the level, since
        // AddLayer may have lowered the rate to the capture's.
        if (HasTemporalLayers()) {
            layer.temporal_num = TemporalLayers(layer.fps);
            layer.complx_level = Complexity(i, SizeOf(layer));
        }
        // Decided layer by layer, so one configuration can mix both kinds: layers that do not
        // exceed kSize360p keep the codec mode and profile that they were added with.
        if (m_hardware.bAllowed && m_hardware.bInUse && SizeOf(layer).Exceeds(kSize360p)) {
            layer.nCodecMode =
                m_ulLastPerfProfile == kPerfOverloaded ? kCodecModeHardwareOverloaded : kCodecModeHardware;
            layer.profile = m_hardware.bHighProfile ? kTovProfileHigh : kTovProfileMain;
        }
        TraceLayer("TransformParamToConfig", i);
    }
    FinishConfig();
}

void CEncodeController::StartConfig(int64_t llSourceLevel)
{
    // The same condition enables long-term references in AddLayer; a change to one has to consider
    // the other.
    const bool bOneReceiver = !HasTemporalLayers() || IsSingleLayer();
    m_config.Start(bOneReceiver ? kTovConnectLayered : kTovConnectLayeredRecording, llSourceLevel, m_fRawFps);
}

LayerEncodeConfig& CEncodeController::AddLayer(const EncodeParam& level, uint32_t ulLayer, float fFps)
{
    // A layer cannot run faster than the capture: a 30 fps level with a 15 fps capture gives 15.
    // The bit rate is passed on as the level states it.
    LayerEncodeConfig& layer =
        m_config.AddLayer(LayerSize(level, ulLayer), std::min(m_fRawFps, fFps), level.ulBitrate[ulLayer]);
    layer.RA.nPeriod = m_hints.bPeriodIdr ? kKeyPicturePeriod : 0;
    layer.Ref.bLongTermRefEnabled = !HasTemporalLayers() || IsSingleLayer();
    // Low complexity mode takes precedence over quality mode when both are set.
    if (HasTemporalLayers())
        layer.layer_qos_level = m_bEnterLowCplxMode ? kQosLow : m_state.bQualityMode ? kQosHigh : kQosNormal;
    return layer;
}

// The last step of each build. From here on GetCurrentEncodeLevel may hand out the record.
void CEncodeController::FinishConfig()
{
    UpdateProtectLevelArray();
    m_bEncodeConfigValid = true;
}

int64_t CEncodeController::SourceLevel() const
{
    // Beautification outranks both the source profile and the capture size.
    if (m_hints.bFaceBeautification)
        return kSourceLevelBeautified;
    const bool bHigh = m_hints.ulVideoSourceProfile == kHighQualitySourceProfile || m_rawSize.Exceeds(kSize720p);
    return bHigh ? kSourceLevelHigh : 0;
}

int8_t CEncodeController::TemporalLayers(float fFps) const
{
    // FEC coupling comes first and overrides the single-layer rule as well. Otherwise a single
    // layer has a fixed two temporal layers, and only several spatial layers look at the frame
    // rate.
    if (IsFecCoupled())
        return GopTemporalLayers();
    return static_cast<int8_t>(IsSingleLayer() ? 2 : TemporalLayersForFps(fFps));
}

// Low complexity spares a mobile processor at either end, but costs bits that a 3G link cannot spare.
uint32_t CEncodeController::Complexity(uint32_t ulLayer, Resolution size) const
{
    // The order of the tests is the rule, as the first match wins. Take a weak mobile receiver on
    // 3G, several layers and a layer of QVGA size: the first two tests fail, the third gives low
    // complexity, and the sender's own 3G hint is never reached.
    const bool bMobileReceiver = m_hints.ulWorstReceiverProfile == kProfileMobile;
    if (IsSingleLayer() && m_hints.bReceiver3G)
        return kComplexityNormal;
    if (bMobileReceiver && !m_hints.bReceiver3G && !IsSingleLayer() && ulLayer == 0)
        return kComplexityLow;
    if (bMobileReceiver && m_hints.ulWorstReceiverPerfType == kWeakReceiverPerfType && size.Area() <= kSizeQvga.Area())
        return kComplexityLow;
    if (m_ulProfile == kProfileMobile)
        return m_hints.bSender3G ? kComplexityNormal : kComplexityLow;
    return IsSingleLayer() && bMobileReceiver ? kComplexityLow : kComplexityNormal;
}

void CEncodeController::TraceControlInfo(bool bForce)
{
    // Forced traces restart the period too, so a rebuild puts off the next periodic trace by five
    // seconds.
    if (!bForce && NowMs() - m_ulLastTraceTime <= kTracePeriodMs)
        return;
    m_ulLastTraceTime = NowMs();

    TraceObj(kTraceInfo, this,
             "CEncodeController::TraceControlInfo, m_bEncodeConfigValid = %d, m_uiParamNum = %d, ulConnectType = %d, "
             "ulPeerToPeerFlag = %d, ulSingleLayerCodingFlag = %d, ulUplinkFeedbackFlag = %d, "
             "ulDownlinkFeedbackFlag = %d, ulSupportMaxWidth = %d, ulSupportMaxHeight = %d, ulSupportMaxFps = %d, "
             "ulCaptWidth = %d, ulCaptHeight = %d",
             m_bEncodeConfigValid, m_ladder.Count(), m_info.ulConnectType, m_info.ulPeerToPeerFlag,
             m_info.ulSingleLayerCodingFlag, m_info.ulUplinkFeedbackFlag, m_info.ulDownlinkFeedbackFlag,
             m_info.ulSupportMaxWidth, m_info.ulSupportMaxHeight, m_info.ulSupportMaxFps, m_info.ulCaptWidth,
             m_info.ulCaptHeight);
    TraceObj(kTraceInfo, this,
             "CEncodeController::TraceControlInfo, org_w = %d, org_h = %d, org_fps = %.2f, l_t = %d, cp_t = %d, "
             "sb_t = %d, pf_t = %d, CapException = %d, CurPerf = %d, Max_perf = %d, Min_perf = %d, Max_perf_sub = %d, "
             "history_perf_width = %d, history_perf_height = %d, MaxReachWidth = %d, MaxReachHeight = %d, "
             "CurMaxVideoSize = %d",
             m_rawSize.ulWidth, m_rawSize.ulHeight, m_fRawFps, m_uiLevelThreshold, m_uiCaptureLevelThreshold,
             m_uiSubLevelThreshold, m_perf.LevelThreshold(), m_bEnterCaptureException, m_perf.Current(), m_perf.Max(),
             m_perf.Min(), m_perf.MaxBySub(), m_perf.HistorySize().ulWidth, m_perf.HistorySize().ulHeight,
             m_maxReachSize.ulWidth, m_maxReachSize.ulHeight, m_bCurMaxVideoSize);
    TraceObj(kTraceInfo, this,
             "CEncodeController::TraceControlInfo, sender_3G = %d, receiver_3G = %d, EnablePeriodIdr = %d, "
             "iBitrateModeDeltaQp = %d, BandwidthRatio = %d, RecordSelfFlag = %d",
             m_hints.bSender3G, m_hints.bReceiver3G, m_hints.bPeriodIdr, 0, m_policy.ulBandwidthRatio,
             m_hints.bRecordSelf);
    TraceLinks();
    // Before the first finished configuration there are no layers worth tracing, so only the
    // limits, hints and links appear.
    if (!m_bEncodeConfigValid)
        return;

    TraceObj(kTraceInfo, this,
             "CEncodeController::TraceControlInfo, m_uiCurLevel = %d, m_LevelStatus = %d, quality_mode = %d, "
             "bUseSettedLevel = %d, LowCplxMode = %d",
             m_state.uiCurLevel, m_LevelStatus, m_state.bQualityMode, m_settedLevel.has_value(), m_bEnterLowCplxMode);
    for (uint32_t i = 0; i < Layers(m_config).size(); ++i) {
        TraceObj(kTraceInfo, this,
                 "CEncodeController::TraceControlInfo, uiSpatialId = %d, uiFrameQp = %d, iBitrateModeFactor = %d, "
                 "bUseSettedLevel = %d",
                 i, m_qp[i].RunningAverage(), m_ladder.Factors()[i], m_settedLevel.has_value());
        TraceLayer("TraceControlInfo", i);
    }
}

void CEncodeController::TraceLinks() const
{
    // The index serves both m_links and byLink, so the links in use have to be the first ones of
    // m_links, in the same order.
    for (uint32_t i = 0; i < LinksInUse().size(); ++i) {
        const CLinkFeedback& link = m_links[i];
        TraceObj(kTraceInfo, this,
                 "CEncodeController::TraceControlInfo, uiFBIndex = %d, bandwidth = %d, LevelByBandwidth = %d, "
                 "MaxSpatialBW = %d, LevelByMaxS = %d, lossrate = %d, fec = %d, total_packet = %d, pass_pacekt = %d",
                 link.NextIndex(), link.ulBandwidth, m_bandwidthLevels.byLink[i], m_ulMaxSpatialBandwidth,
                 m_bandwidthLevels.uiLevelByMaxSLevel, link.usLoss, link.uFecPercent, link.Newest().ulTotal,
                 link.Newest().ulPassed);
    }
}

// ulLayer must name a layer already added to the record; it is not checked here. szOperation only
// labels the trace with the calling operation.
void CEncodeController::TraceLayer(const char* szOperation, uint32_t ulLayer) const
{
    const LayerEncodeConfig& layer = m_config.pLayers[ulLayer];
    TraceObj(kTraceInfo, this,
             "CEncodeController::%s, uiSpatialId = %d, width = %d, height = %d, fps = %f, nCodecMode = %d, "
             "profile = %d, level = %d, temporal_num = %d, bitrate = %d, single_layer_flag = %d, nFixQp = %d, "
             "RA.nFixQp = %d, RA.nPeriod = %d, RA.nType = %d, Ref.bLongTermRefEnabled = %d, Ref.bSingleRefUsed = %d, "
             "Ref.nReferenceFrameNum = %d, layer_qos_level = %d, complx_level = %d, nSliceBits = %d",
             szOperation, ulLayer, layer.width, layer.height, layer.fps, layer.nCodecMode, layer.profile,
             static_cast<int8_t>(layer.level), layer.temporal_num, layer.bitrate, m_info.ulSingleLayerCodingFlag,
             layer.nFixQp, layer.RA.nFixQp, layer.RA.nPeriod, layer.RA.nType, layer.Ref.bLongTermRefEnabled,
             layer.Ref.bSingleRefUsed, layer.Ref.nReferenceFrameNum, layer.layer_qos_level, layer.complx_level,
             layer.nSliceBits);
}

} // namespace vantu
