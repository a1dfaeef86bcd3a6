/*
 * Turns hardware encoding on and off by comparing the level that the bandwidth allows with the
 * level that the processor's current step stands for. Update makes the decision and SetInUse
 * records it with its time, which Update reads again to keep changes apart. Apply then writes the
 * result into a layer's configuration.
 */
#include "send/control/hardware_switch.h"

#include "core/os/clock.h"
#include "send/control/network_feedback.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kHardwareHoldMs = 6000;
constexpr int8_t kHardwareOnFactor = 0;
constexpr int8_t kHardwareStayFactor = 2;
constexpr uint16_t kCodecModeHardware = 1;
constexpr uint16_t kCodecModeHardwareOverloaded = 2;

} // namespace

bool CHardwareSwitch::Allow(bool bAllowed)
{
    // Withdrawing the permission leaves m_bInUse as it is; Update and Apply check the permission
    // first.
    const bool bChanged = bAllowed != m_bAllowed;
    m_bAllowed = bAllowed;
    return bChanged;
}

bool CHardwareSwitch::SetHighProfile(bool bHighProfile)
{
    const bool bChanged = bHighProfile != m_bHighProfile;
    m_bHighProfile = bHighProfile;
    return bChanged;
}

bool CHardwareSwitch::SetInUse(bool bInUse)
{
    if (bInUse == m_bInUse)
        return false;
    m_bInUse = bInUse;
    m_lastChange = NowMs();
    return true;
}

bool CHardwareSwitch::Update(bool bTurnOn, uint32_t uiCurLevel, const CPerfSteps& perf, const CLevelLimits& limits,
                             CNetworkFeedback& network)
{
    if (!m_bAllowed)
        return false;
    // This comes before the hold time, so a small picture stops hardware coding at once, and the
    // stop itself starts a new hold.
    if (!m_ladder.Size(uiCurLevel).Exceeds(kSize360p))
        return SetInUse(false);
    if (m_bInUse == bTurnOn || (m_lastChange && NowMs() - *m_lastChange <= kHardwareHoldMs))
        return false;

    // Hardware starts from halfway up the current step, and stays down to the foot of it.
    const int iStep = perf.Current();
    const uint32_t uiFoot = perf.LevelAt(std::max(iStep - 1, 0));
    // With the foot at level 4 and the current step at 8, the bandwidth must allow more than 6 to
    // start, but just more than 4 to stay. The gap prevents flapping.
    const uint32_t uiLevelByPerformance = bTurnOn ? (uiFoot + perf.LevelAt(iStep)) / 2 : uiFoot;
    const uint32_t uiLevelByBandwidth = network.LevelByBandwidth(limits.Wanted());
    const int8_t iFactor = m_ladder.Factors()[m_ladder.LayerCount(uiCurLevel) - 1];

    const bool bNetworkAllowsMore = uiLevelByBandwidth > uiLevelByPerformance;
    // At the highest step the processor is not the limit, so the top layer's bit rate must also be
    // nearly whole: factor 0 or less to start, up to 2, which is 80 per cent, to stay.
    const bool bBandwidthEnough = iStep == perf.MaxBySub() && (iStep == 0 || bNetworkAllowsMore) &&
                                  iFactor <= (bTurnOn ? kHardwareOnFactor : kHardwareStayFactor);
    // The condition says whether hardware should be in use, for both directions: when asked to
    // stop, a condition that still holds changes nothing.
    if (!SetInUse((iStep < perf.MaxBySub() && bNetworkAllowsMore) || bBandwidthEnough))
        return false;

    m_trace.Info("%s, bHardWare = %d, LevelByBandwidth = %d, LevelByPerformance = %d, bBandwidthEnough = %d, "
                 "factor = %d, cap_level = %d, sub_level = %d, iCurPerf = %d, iMaxPerf = %d",
                 bTurnOn ? "CheckLevelDownByPerfLevel" : "CheckLevelDownByBandwidth", bTurnOn, uiLevelByBandwidth,
                 uiLevelByPerformance, bBandwidthEnough, iFactor, limits.Capture(), limits.Subscribed(), iStep,
                 perf.MaxBySub());
    return true;
}

void CHardwareSwitch::Apply(LayerEncodeConfig& layer, uint32_t ulLastPerfProfile) const
{
    if (!m_bAllowed || !m_bInUse || !SizeOf(layer).Exceeds(kSize360p))
        return;
    layer.nCodecMode = ulLastPerfProfile == kPerfOverloaded ? kCodecModeHardwareOverloaded : kCodecModeHardware;
    layer.profile = m_bHighProfile ? kTovProfileHigh : kTovProfileMain;
}

} // namespace vantu
