// The limit that processor load puts on the level, and the switch to hardware encoding that relieves it.
#include "send/control/encode_controller.h"

#include "core/os/clock.h"
#include "core/trace.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr Resolution kInitialPerfSizes[] = {kSize90p, kSize90p, kSize180p, kSize180p, kSize360p};
constexpr int32_t kRememberSize = 1;
constexpr int kFullComplexitySteps = 3; // a mobile sender affords full complexity this far below its top step

constexpr uint32_t kHardwareHoldMs = 6000;
constexpr int8_t kHardwareOnFactor = 0;
// A wider limit for staying than for starting keeps hardware encoding from toggling when the
// factor hovers just above 0.
constexpr int8_t kHardwareStayFactor = 2;

} // namespace

void CEncodeController::SetInitialPerfLevel(int32_t iLevel)
{
    TraceObj(kTraceInfo, this, "CEncodeController::SetInitialPerfLevel get initial perf level: %d", iLevel);
    // Only 0 to 4 are indexes into the table; other values are logged and change nothing.
    if (iLevel >= 0 && iLevel < std::ssize(kInitialPerfSizes))
        m_perf.SetHistorySize(kInitialPerfSizes[iLevel]);
}

// The last profile is kept even before the thresholds are known. After that the order matters: the
// step moves before RememberProvenSize reads the limit that results from it, and the hardware
// check runs only if no new configuration is already due.
void CEncodeController::UpdatePerfCtrlInfo(const PerfCtrlInfo& info)
{
    if (info.ulProfile != kPerfKeep)
        m_ulLastPerfProfile = info.ulProfile;
    if (m_uiSubLevelThreshold == kNoLevel || m_uiCaptureLevelThreshold == kNoLevel)
        return;

    if (info.ulProfile != kPerfKeep)
        FollowPerfProfile(info.ulProfile);
    if (info.ulProfile == kPerfHeadroom && info.iHistoryFlag == kRememberSize)
        RememberProvenSize();
    if (!m_state.bUpdateParam)
        m_state.bUpdateParam = CheckLevelDownByPerfLevel();
}

void CEncodeController::FollowPerfProfile(uint32_t ulProfile)
{
    TraceObj(kTraceInfo, this, "CEncodeController::UpdatePerfCtrlInfo, profile = %d, m_uiCurLevel = %d", ulProfile,
             m_state.uiCurLevel);
    const bool bMoved = m_perf.Move(ulProfile, m_state.uiCurLevel);

    if (m_ulProfile == kProfileMobile) {
        // With a top step of 8, a move has to end at step 5 or lower to allow full complexity;
        // without a move only step 8 itself does. A profile other than kPerfHeadroom means low
        // complexity in either case.
        const bool bStepAllows =
            bMoved ? m_perf.Current() <= m_perf.Max() - kFullComplexitySteps : m_perf.Current() == m_perf.Max();
        const bool bLowComplexity = ulProfile != kPerfHeadroom || !bStepAllows;
        m_state.bUpdateParam |= bLowComplexity != m_bEnterLowCplxMode;
        m_bEnterLowCplxMode = bLowComplexity;
    }

    if (bMoved) {
        m_state.bQualityMode = false;
        m_uiLevelThreshold = std::min(m_perf.LevelThreshold(), WantedLevel());
        const uint32_t uiCurLevel = m_state.uiCurLevel;
        m_state.uiCurLevel = m_state.uiTargetLevel = ApplyTargetLevel(uiCurLevel, uiCurLevel, uiCurLevel);
        TraceObj(kTraceInfo, this,
                 "CEncodeController::UpdatePerfCtrlInfo, profile = %d, m_iCurDynamicPerf = %d, "
                 "m_uiPerfLevelThreshold = %d, m_uiCaptureLevelThreshold = %d, m_uiSubLevelThreshold = %d, "
                 "m_uiPerfLevelThreshold= %d, m_bEnterLowCplxMode = %d",
                 ulProfile, m_perf.Current(), m_perf.LevelThreshold(), m_uiCaptureLevelThreshold, m_uiSubLevelThreshold,
                 m_perf.LevelThreshold(), m_bEnterLowCplxMode);
    } else if (m_ulProfile == kProfileMobile) {
        TraceObj(kTraceInfo, this,
                 "CEncodeController::UpdatePerfCtrlInfo, profile = %d, m_iCurDynamicPerf = %d, "
                 "m_bEnterQualityMode = %d, m_bEnterLowCplxMode = %d",
                 ulProfile, m_perf.Current(), m_state.bQualityMode, m_bEnterLowCplxMode);
    }
}

void CEncodeController::RememberProvenSize()
{
    if (m_ladder.Size(WantedLevel()).Area() < kSize180p.Area())
        return;
    // The remembered size is that of the level at the processor's limit, not of the level now
    // being sent.
    const Resolution size = m_ladder.Size(m_perf.LevelThreshold());
    m_perf.SetHistorySize(size);
    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdatePerfCtrlInfo, m_uiHistoryDynamicPerfWidth = %d, "
             "m_uiHistoryDynamicPerfHeight = %d, m_bCurMaxVideoSize = %d, profile = %d",
             size.ulWidth, size.ulHeight, m_bCurMaxVideoSize, kPerfHeadroom);
}

// Turns hardware encoding on when the processor, not the network, holds the level down. True when its use changed.
bool CEncodeController::CheckLevelDownByPerfLevel()
{
    return UpdateHardwareUse(true);
}

// Turns it off again when the network does.
bool CEncodeController::CheckLevelDownByBandwidth()
{
    return UpdateHardwareUse(false);
}

// Shared by both checks; bTurnOn says which change may be considered. The call for turning on does
// nothing while hardware is in use, and the other does nothing while it is not. The exception is a
// picture that does not exceed 360p, which ends hardware use from either call.
bool CEncodeController::UpdateHardwareUse(bool bTurnOn)
{
    // Notes the time only for a real change, so repeated requests do not prolong the hold.
    const auto set = [this](bool bInUse) {
        if (bInUse == m_hardware.bInUse)
            return false;
        m_hardware.bInUse = bInUse;
        m_hardware.lastChange = NowMs();
        return true;
    };
    if (!m_hardware.bAllowed)
        return false;
    // Stands before the hold check, so a fall to such a size ends hardware use at once, without
    // waiting for the 6 s to pass.
    if (!m_ladder.Size(m_state.uiCurLevel).Exceeds(kSize360p))
        return set(false);
    if (m_hardware.bInUse == bTurnOn || (m_hardware.lastChange && NowMs() - *m_hardware.lastChange <= kHardwareHoldMs))
        return false;

    // Hardware starts from halfway up the current step, and stays down to the foot of it.
    const int iStep = m_perf.Current();
    // If the step below reaches level 10 and the current one level 16, hardware starts when the
    // bandwidth allows more than 13 and stays while it allows more than 10. At step 0 the index is
    // held at 0 and both limits are the same.
    const uint32_t uiFoot = m_perf.LevelAt(std::max(iStep - 1, 0));
    const uint32_t uiLevelByPerformance = bTurnOn ? (uiFoot + m_perf.LevelAt(iStep)) / 2 : uiFoot;
    // WantedLevel is used because m_uiLevelThreshold already carries the processor's limit, set in
    // FollowPerfProfile, and would hide how much more the network allows.
    const uint32_t uiLevelByBandwidth = CalculateLevelByBandwidth(WantedLevel());
    const int8_t iFactor = m_ladder.Factors()[m_ladder.LayerCount(m_state.uiCurLevel) - 1];

    const bool bNetworkAllowsMore = uiLevelByBandwidth > uiLevelByPerformance;
    // At the highest step the top layer's factor must be low enough as well. If that step is 0,
    // the bandwidth comparison is waived, as there is no lower step to measure from.
    const bool bBandwidthEnough = iStep == m_perf.MaxBySub() && (iStep == 0 || bNetworkAllowsMore) &&
                                  iFactor <= (bTurnOn ? kHardwareOnFactor : kHardwareStayFactor);
    if (!set((iStep < m_perf.MaxBySub() && bNetworkAllowsMore) || bBandwidthEnough))
        return false;

    TraceObj(kTraceInfo, this,
             "CEncodeController::%s, bHardWare = %d, LevelByBandwidth = %d, LevelByPerformance = %d, "
             "bBandwidthEnough = %d, factor = %d, cap_level = %d, sub_level = %d, iCurPerf = %d, iMaxPerf = %d",
             bTurnOn ? "CheckLevelDownByPerfLevel" : "CheckLevelDownByBandwidth", bTurnOn, uiLevelByBandwidth,
             uiLevelByPerformance, bBandwidthEnough, iFactor, m_uiCaptureLevelThreshold, m_uiSubLevelThreshold, iStep,
             m_perf.MaxBySub());
    return true;
}

} // namespace vantu
