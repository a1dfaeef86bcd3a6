// The ladder, and the limits that subscriptions and the capture put on it.
#include "send/control/encode_controller.h"

#include "core/os/clock.h"
#include "core/trace.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

// A new subscription starts at 60 % of the ladder's bit rates; spare bandwidth then raises them.
constexpr BitrateFactors kStartFactors{4, 4, 4, 4, 4};

EncodeControllerInfo WithEvenCaptureSize(EncodeControllerInfo info)
{
    const Resolution capture = Resolution{info.ulCaptWidth, info.ulCaptHeight}.RoundedUpToEven();
    info.ulCaptWidth = capture.ulWidth;
    info.ulCaptHeight = capture.ulHeight;
    return info;
}

} // namespace

CEncodeController::CEncodeController()
{
    m_gop.protectLevels = kNoProtectLevels;
}

void CEncodeController::Init(uint32_t ulProfile)
{
    TraceObj(kTraceInfo, this, "CEncodeController::Init, Profile = %d", ulProfile);
    m_ulProfile = ulProfile;
    m_bEnterLowCplxMode = ulProfile == kProfileMobile;
}

bool CEncodeController::SetEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info)
{
    TraceObj(kTraceInfo, this, "CEncodeController::SetEncodeParamList, pEncodeParams = %0x, uiNum = %d, pInfo = %0x",
             TraceAddress(levels.data()), static_cast<int>(levels.size()), TraceAddress(&info));
    if (!CLevelLadder::IsValid(levels)) {
        TraceObj(kTraceError, this, "CEncodeController::SetEncodeParamList, error parameter");
        return false;
    }
    const EncodeControllerInfo newInfo = WithEvenCaptureSize(info);
    if (m_ladder.Equals(levels) && std::memcmp(&newInfo, &m_info, sizeof m_info) == 0) {
        TraceObj(kTraceWarning, this,
                 "CEncodeController::SetEncodeParamList, the same encodeparams and control info are set, "
                 "iCmpResultParamsFlag = %d, iControlInfoFlag = %d",
                 0, 0);
        return false;
    }

    m_ladder.Assign(levels);
    m_info = newInfo;
    if (!m_info.ulDownlinkFeedbackFlag)
        m_links[static_cast<size_t>(Link::kDown)].ulBandwidth = UINT32_MAX;
    m_uiCaptureLevelThreshold = m_uiSubLevelThreshold = m_uiLevelThreshold = kNoLevel;
    m_state.uiCurLevel = m_uiConfiguredLevel = kNoLevel;
    m_bCaptureLimitStale = true;
    m_bEnterCaptureException = false;
    m_ulExceptionBitrate = 0;
    m_bEncodeConfigValid = false;
    m_settedLevel.reset();
    m_gop.protectLevels = kNoProtectLevels;

    m_perf.UpdatePerformanceLevel(m_uiSubLevelThreshold);
    TraceObj(kTraceInfo, this,
             "CEncodeController::AnalyzeEncodeParam, m_uiPerfLevelThreshold = %d, m_iCurDynamicPerf = %d",
             m_perf.LevelThreshold(), m_perf.Current());
    ResetAverageQpStatistic();
    return true;
}

bool CEncodeController::UpdateLevelThresold(uint32_t uiLevelThreshold)
{
    TraceObj(kTraceInfo, this, "CEncodeController::UpdateLevelThresold, uiLevelThreshold = %d, m_uiCurLevel = %d",
             uiLevelThreshold, m_state.uiCurLevel);
    if (uiLevelThreshold >= m_ladder.Count()) {
        TraceObj(kTraceError, this, "CEncodeController::UpdateLevelThresold, error parameter");
        return false;
    }
    if (uiLevelThreshold == m_uiSubLevelThreshold)
        return true;

    m_uiSubLevelThreshold = uiLevelThreshold;
    m_bCaptureLimitStale = true;
    if (m_policy.bResetFactorsOnSubscription)
        m_ladder.SetFactors(kStartFactors);
    m_perf.UpdatePerformanceLevel(m_uiSubLevelThreshold);
    if (!m_rawSize.IsEmpty())
        UpdateRawVideoFormat(m_rawSize, m_fRawFps);

    UpdateLimits();
    if (m_uiCaptureLevelThreshold == kNoLevel) {
        m_state.uiTargetLevel = m_uiLevelThreshold;
        m_state.bUpdateParam = true;
    } else {
        UpdateMaxReach(WantedLevel());
        StartStepTimes();
        TuneSubChangeLevel();
    }
    MoveToTarget();

    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdateLevelThresold, uiLevelThreshold = %d, m_uiCaptureLevelThreshold = %d, "
             "m_uiPerfLevelThreshold = %d, m_uiSubLevelThreshold= %d, m_uiLevelThreshold = %d, m_iCurDynamicPerf = %d, "
             "m_uiMaxReachWidth = %d, m_uiMaxReachHeight = %d, m_bCurMaxVideoSize = %d",
             uiLevelThreshold, m_uiCaptureLevelThreshold, m_perf.LevelThreshold(), m_uiSubLevelThreshold,
             m_uiLevelThreshold, m_perf.Current(), m_maxReachSize.ulWidth, m_maxReachSize.ulHeight, m_bCurMaxVideoSize);
    if (m_state.bUpdateParam)
        TraceObj(kTraceInfo, this,
                 "CEncodeController::UpdateLevelThresold,    level_change, CLevel = %3d, TLevel = %3d, LevelThre = %3d",
                 m_state.uiCurLevel, m_state.uiTargetLevel, m_uiLevelThreshold);
    return true;
}

bool CEncodeController::UpdateRawVideoFormat(Resolution size, float fFps)
{
    m_fRawFps = fFps;
    if (m_uiSubLevelThreshold == kNoLevel) {
        m_rawSize = size;
        TraceObj(kTraceError, this,
                 "CEncodeController::UpdateRawVideoFormat, m_uiSubLevelThreshold = %d, m_uiParamNum = %d",
                 m_uiSubLevelThreshold, m_ladder.Count());
        return false;
    }
    if ((size != m_rawSize || m_bCaptureLimitStale) && !FitCapture(size))
        return false;

    if (!m_state.bUpdateParam && CheckGopChangedStatus(fFps)) {
        m_state.uiCurLevel = m_state.uiTargetLevel;
        m_state.bUpdateParam = true;
    }
    if (!m_state.bUpdateParam)
        RefreshFrameRates();
    return true;
}

void CEncodeController::SetFixedLevel(uint32_t uiLevel)
{
    m_settedLevel = uiLevel < m_ladder.Count() ? uiLevel : kNoLevel;
}

// The highest level that subscriptions and capture allow.
uint32_t CEncodeController::WantedLevel() const
{
    return std::min(m_uiCaptureLevelThreshold, m_uiSubLevelThreshold);
}

void CEncodeController::UpdateLimits()
{
    m_perf.FindMatchDynamicLevel(WantedLevel());
    m_uiLevelThreshold = std::min(m_perf.LevelThreshold(), WantedLevel());
}

void CEncodeController::UpdateMaxReach(uint32_t uiLevel)
{
    m_bCurMaxVideoSize = m_ladder.Size(uiLevel).Area() >= m_maxReachSize.Area();
    if (m_bCurMaxVideoSize)
        m_maxReachSize = m_ladder.Size(uiLevel);
}

// On a clean link a larger subscription is served at once, not level by level.
void CEncodeController::TuneSubChangeLevel()
{
    const uint32_t uiUpPassrate = PassRate(UpWindowMs());
    TraceObj(kTraceInfo, this, "CEncodeController::TuneSubChangeLevel, uiUpPassrate = %d", uiUpPassrate);
    if (uiUpPassrate > kUpPassRate) {
        const uint32_t uiLevelByBandwidth = CalculateLevelByBandwidth(m_uiLevelThreshold);
        if (m_state.uiCurLevel < uiLevelByBandwidth)
            m_state.uiTargetLevel = uiLevelByBandwidth;
        TraceObj(kTraceInfo, this,
                 "CEncodeController::TuneSubChangeLevel, uiLevelByBandwidth = %d, m_uiLevelThreshold = %d, "
                 "m_uiTargetLevel = %d",
                 uiLevelByBandwidth, m_uiLevelThreshold, m_state.uiTargetLevel);
    }
    m_state.bQualityMode = false;
}

// Sets the capture limit; false when no level fits.
bool CEncodeController::FitCapture(Resolution size)
{
    if (size != m_rawSize)
        m_ulExceptionBitrate = 0; // the made-up level is for the old size
    m_rawSize = size;
    m_bCaptureLimitStale = false;

    const uint32_t uiFitting = m_ladder.CountFitting(size);
    m_bEnterCaptureException = uiFitting == 0;
    m_uiCaptureLevelThreshold = m_bEnterCaptureException ? kNoLevel : uiFitting - 1;
    UpdateMaxReach(WantedLevel());
    UpdateLimits();
    if (m_state.uiCurLevel > m_uiLevelThreshold)
        m_state.uiTargetLevel = m_uiLevelThreshold;
    MoveToTarget();
    m_state.bUpdateParam = true;
    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdateRawVideoFormat,   level_change, CLevel = %3d, TLevel = %3d, W = %4d, H = %4d, "
             "fps = %2.2f, m_uiMaxReachWidth = %d, m_uiMaxReachHeight = %d, m_bCurMaxVideoSize = %d",
             m_state.uiCurLevel, m_state.uiTargetLevel, size.ulWidth, size.ulHeight, m_fRawFps, m_maxReachSize.ulWidth,
             m_maxReachSize.ulHeight, m_bCurMaxVideoSize);

    if (uiFitting == m_ladder.Count())
        TraceObj(kTraceInfo, this,
                 "CEncodeController::UpdateRawVideoFormat, m_uiLevelThreshold = %d, m_uiCaptureLevelThreshold = %d, "
                 "m_uiCurLevel = %d, m_uiSubLevelThreshold = %d, m_uiPerfLevelThreshold = %d",
                 m_uiLevelThreshold, m_uiCaptureLevelThreshold, m_state.uiCurLevel, m_uiSubLevelThreshold,
                 m_perf.LevelThreshold());
    else if (uiFitting > 0)
        TraceObj(kTraceWarning, this,
                 "CEncodeController::UpdateRawVideoFormat, some EncodeParams are larger than capture size, "
                 "m_uiParamNum = %d, uiLevel-1 = %d, m_uiCaptureLevelThreshold = %d, m_uiCurLevel = %d, "
                 "m_uiSubLevelThreshold = %d, m_uiPerfLevelThreshold = %d, m_bUseSettedLevel = false",
                 m_ladder.Count(), uiFitting - 1, m_uiCaptureLevelThreshold, m_state.uiCurLevel, m_uiSubLevelThreshold,
                 m_perf.LevelThreshold());
    else
        TraceObj(kTraceError, this,
                 "CEncodeController::UpdateRawVideoFormat, all of EncodeParams are larger than capture size");
    return !m_bEnterCaptureException;
}

// A change of rate alone needs no new configuration: the owner hands the live one to SetEncodeFps.
void CEncodeController::RefreshFrameRates()
{
    m_config.SetInputRate(m_fRawFps);
    const EncodeParam level = m_ladder.Level(m_state.uiCurLevel);
    for (int32_t i = 0; i < m_config.nSpatialLayerNum; ++i)
        m_config.pLayers[i].fps = std::min(m_fRawFps, level.fFps[i]);
}

// Goes to the target level, or as near to it as bandwidth and threshold allow.
void CEncodeController::MoveToTarget()
{
    m_state.uiCurLevel = m_state.uiTargetLevel =
        ApplyTargetLevel(m_state.uiTargetLevel, m_state.uiCurLevel, CalculateLevelByBandwidth(m_uiLevelThreshold));
}

// Gives the target within the cap and the threshold. When that is a step from uiFrom, a new configuration is due.
uint32_t CEncodeController::ApplyTargetLevel(uint32_t uiTarget, uint32_t uiFrom, uint32_t uiCap)
{
    uiTarget = std::min({uiTarget, uiCap, m_uiLevelThreshold});
    if (uiTarget != uiFrom) {
        (uiTarget < uiFrom ? m_state.lastDownTime : m_state.lastUpTime) = NowMs();
        m_state.bQualityMode = false;
        m_state.bUpdateParam = true;
    }
    return uiTarget;
}

} // namespace vantu
