// The temporal structure, and with kConnectFecCoupled the FEC strength that goes with it.
#include "send/control/encode_controller.h"

#include "core/trace.h"

#include <algorithm>
#include <bit>

namespace vantu {
namespace {

constexpr double kRecoveryDelayMs = 150; // added to the round trip
// Added before the cast to an integer, this rounds up: 6.3 becomes 7.29999 and then 7, while an
// exact 6 becomes 6.99999 and stays 6.
constexpr double kAlmostOne = 0.99999;
// Caps the value while it is still a double, since converting one too large for uint32_t is
// undefined.
constexpr double kMaxNRtt = 1e6;

// Fixed FEC levels. The base layer gets stronger protection the longer a repair would take.
constexpr uint32_t kIntervalsPerBaseLevel = 3;
constexpr uint32_t kMaxBaseProtectLevel = 4;
constexpr int8_t kMiddleProtectLevel = 5;
constexpr int8_t kTopProtectLevel = 6;

} // namespace

// Stores the value before running the calculator, which reads its inputs from m_gop. A repeated
// value ends here, so the calculation runs only on a change. The size in use stays as it is: a
// better one is logged and makes a configuration due, and ChooseGopSize then takes it over.
template <class T>
void CEncodeController::SetGopInput(T& input, T value, const char* szOperationAndInput)
{
    if (!IsFecCoupled() || input == value)
        return;
    input = value;
    if (const std::optional<uint32_t> bestGopSize = CheckGopChangedStatus())
        TraceObj(kTraceInfo, this, "CEncodeController::%s = %d, uiBestGopSize = %d, m_uiCurGopSize = %d",
                 szOperationAndInput, value, *bestGopSize, m_uiCurGopSize);
}

// Turns the round trip plus the recovery delay into frame intervals of spatial layer 0, rounded up
// and at least 1. At 30 fps a round trip of 60 ms gives 210 * 30 / 1000 = 6.3, hence 7.
void CEncodeController::UpdateRtt(uint32_t ulRttMs)
{
    if (!IsFecCoupled() || m_state.uiCurLevel == kNoLevel)
        return;
    const double dFps = std::min(m_fRawFps, m_ladder.Level(m_state.uiCurLevel).fFps[0]);
    const double dIntervals = (ulRttMs + kRecoveryDelayMs) * dFps / 1000 + kAlmostOne;
    const auto uiNRtt = static_cast<uint32_t>(std::max(1.0, std::min(dIntervals, kMaxNRtt)));
    // Has to come before SetGopInput, which overwrites NRtt. After it the two values would be
    // equal and the protect levels would not be refreshed.
    m_bProtectLevelsStale |= uiNRtt != m_gop.NRtt;
    SetGopInput(m_gop.NRtt, uiNRtt, "UpdateRtt, uiNRtt");
}

void CEncodeController::UpdateFecLevel(uint16_t usLossClass)
{
    SetGopInput(m_gop.fec_level, usLossClass, "UpdateFecLevel, uiFecLevel");
}

void CEncodeController::UpdateFecFlag(bool bFecSent)
{
    SetGopInput(m_gop.m_bFecFlag, bFecSent, "UpdateFecLevel, bFlag");
}

void CEncodeController::UpdateFecProtectType(uint32_t ulType)
{
    SetGopInput(m_gop.fec_protect_type, ulType, "UpdateFecProtectType, Type");
}

int8_t CEncodeController::GetProtectLevel(uint8_t uTemporalId) const
{
    return uTemporalId < kMaxTemporalLayers ? (*m_gop.protectLevels)[uTemporalId] : kNoFecLevel;
}

int8_t CEncodeController::GopTemporalLayers() const
{
    // Inverse of the shift in CheckGopChangedStatus: size 4 gives 3 layers, size 1 gives 1.
    return static_cast<int8_t>(std::bit_width(m_uiCurGopSize));
}

// Gives the best GOP size when it is not the one in use, and makes a new configuration due.
std::optional<uint32_t> CEncodeController::CheckGopChangedStatus()
{
    const std::optional<CGopStructureCal::Choice> best = m_gop.CalcBestGop();
    if (!best)
        return std::nullopt;
    // Kept even when the size stays the same, because the FEC share can change by itself. With
    // coupled FEC the uplink's percentage comes from here, and FollowSwitchFeedback then leaves it
    // alone.
    m_links[static_cast<size_t>(Link::kUp)].uFecPercent = best->uFecPercent;

    const uint32_t uiBestGopSize = 1u << (best->ulTemporalLayerNum - 1);
    if (uiBestGopSize == m_uiCurGopSize)
        return std::nullopt;
    m_state.bUpdateParam = true;
    m_gop.TraceInfo();
    TraceObj(kTraceInfo, this,
             "CEncodeController::CheckGopChangedStatus, uiBestGopSize = %d, m_uiCurGopSize = %d, uiFecRatio = %d",
             uiBestGopSize, m_uiCurGopSize, best->uFecPercent);
    return uiBestGopSize;
}

// True when a layer's new rate calls for another number of temporal layers. The calculator sees to that by itself.
bool CEncodeController::CheckGopChangedStatus(float fFps)
{
    const EncodeParam level = m_ladder.Level(m_state.uiCurLevel);
    for (int32_t i = 0; i < m_config.nSpatialLayerNum; ++i) {
        const float fLayerFps = std::min(fFps, level.fFps[i]);
        if (!IsFecCoupled()) {
            if (TemporalLayersForFps(fLayerFps) != TemporalLayersForFps(m_config.pLayers[i].fps))
                return true;
        } else if (m_gop.fps != fLayerFps) {
            // The first layer whose rate differs from the calculator's ends the loop. The method
            // still returns false; a new size is announced through bUpdateParam, which the
            // overload without arguments sets.
            m_gop.fps = fLayerFps;
            if (const std::optional<uint32_t> bestGopSize = CheckGopChangedStatus())
                TraceObj(kTraceInfo, this,
                         "CEncodeController::CheckGopChangedStatus, fps = %.2f, uiBestGopSize = %d, "
                         "m_uiCurGopSize = %d",
                         fLayerFps, *bestGopSize, m_uiCurGopSize);
            break;
        }
    }
    return false;
}

// Runs for every configuration, not only for new rates: it may be loss or round trip that made this one due.
void CEncodeController::ChooseGopSize(const EncodeParam& level)
{
    m_gop.bEnabled = IsFecCoupled();
    m_gop.bitrate = level.ulBitrate[0];
    m_gop.fps = std::min(m_fRawFps, level.fFps[0]);
    if (const std::optional<uint32_t> bestGopSize = CheckGopChangedStatus()) {
        TraceObj(kTraceInfo, this,
                 "%s::TransformParamToConfig, bitrate = %d, fps = %.2f, uiBestGopSize = %d, m_uiCurGopSize = %d",
                 m_policy.szName, m_gop.bitrate, m_gop.fps, *bestGopSize, m_uiCurGopSize);
        m_uiCurGopSize = *bestGopSize;
    }
}

void CEncodeController::UpdateProtectLevelArray()
{
    const int8_t iTemporalLayers = m_config.pLayers[0].temporal_num;
    m_bProtectLevelsStale |= IsFecCoupled() && iTemporalLayers != m_iConfiguredTemporalLayers;
    m_iConfiguredTemporalLayers = iTemporalLayers;
    // A configuration with several spatial layers leaves the flag set, so the levels are written
    // once a single-layer one arrives.
    if (!m_bProtectLevelsStale || m_config.nSpatialLayerNum != 1)
        return;
    m_bProtectLevelsStale = false;

    // Raising NRtt to 1 keeps the unsigned subtraction from wrapping at 0. An NRtt of 1 to 3 gives
    // level 0, 7 gives 2, and from 13 on the cap of 4 holds.
    const uint32_t uiBaseLevel = (std::max(m_gop.NRtt, 1u) - 1) / kIntervalsPerBaseLevel;
    for (int t = 0; t < iTemporalLayers; ++t) {
        int8_t& iLevel = (*m_gop.protectLevels)[static_cast<size_t>(t)];
        // The base layer is tested first, so a lone temporal layer gets the base level and not the
        // top one. Three layers with an NRtt of 7 get 2, 5 and 6.
        if (t == 0)
            iLevel = static_cast<int8_t>(std::min(uiBaseLevel, kMaxBaseProtectLevel));
        else
            iLevel = t + 1 == iTemporalLayers ? kTopProtectLevel : kMiddleProtectLevel;
        TraceObj(kTraceInfo, this, "CEncodeController::UpdateProtectLevelArray, uiId = %d, protect_level = %d", t,
                 iLevel);
    }
}

} // namespace vantu
