/*
 * Feeds a GOP structure calculator and turns its answers into a number of temporal layers and a
 * FEC level for each of them. The update methods store a changed input, run the calculator again
 * and return a Check with the FEC percentage and, if the best GOP size differs from the current
 * one, that size. They only report it; ChooseGopSize adopts it when a configuration is made. The
 * FEC levels take a separate path: a new NRtt or temporal layer count marks them stale, and
 * UpdateProtectLevels rewrites them for a configuration with one spatial layer.
 */
#include "send/control/gop_control.h"

#include <algorithm>
#include <bit>

namespace vantu {
namespace {

constexpr double kRecoveryDelayMs = 150; // added to the round trip
// Makes the cast round up without lifting whole numbers: 7.5 ends as 8, 7.0 as 7.
constexpr double kAlmostOne = 0.99999;
constexpr double kMaxNRtt = 1e6;

// Fixed FEC levels. The base layer gets stronger protection the longer a repair would take.
constexpr uint32_t kIntervalsPerBaseLevel = 3;
constexpr uint32_t kMaxBaseProtectLevel = 4;
constexpr int8_t kMiddleProtectLevel = 5;
constexpr int8_t kTopProtectLevel = 6;

} // namespace

CGopControl::CGopControl(const EncodeControllerInfo& info, const TraceSite& controller, const TraceSite& named)
    : m_info(info), m_trace(controller), m_named(named)
{
    Restart();
}

// The input is written first because the calculator reads it in place. An empty Check comes back
// when FEC is not coupled or the value is the same, so the caller has nothing to act on.
template <class T>
CGopControl::Check CGopControl::SetInput(T& input, T value, const char* szOperationAndInput)
{
    if (!IsFecCoupled(m_info) || input == value)
        return {};
    input = value;
    const Check check = CheckGopChangedStatus();
    if (check.newGopSize)
        m_trace.Info("%s = %d, uiBestGopSize = %d, m_uiCurGopSize = %d", szOperationAndInput, value, *check.newGopSize,
                     m_uiCurGopSize);
    return check;
}

CGopControl::Check CGopControl::UpdateRtt(uint32_t ulRttMs, float fFps)
{
    if (!IsFecCoupled(m_info))
        return {};
    // A round trip of 100 ms at 30 fps gives 250 * 30 / 1000 = 7.5 intervals, which becomes 8.
    const double dIntervals = (ulRttMs + kRecoveryDelayMs) * fFps / 1000 + kAlmostOne;
    const auto uiNRtt = static_cast<uint32_t>(std::max(1.0, std::min(dIntervals, kMaxNRtt)));
    // Compared before SetInput stores the new value; later there would be no difference left to
    // see.
    m_bProtectLevelsStale |= uiNRtt != m_calculator.NRtt;
    return SetInput(m_calculator.NRtt, uiNRtt, "UpdateRtt, uiNRtt");
}

CGopControl::Check CGopControl::UpdateFecLevel(uint16_t usLossClass)
{
    return SetInput(m_calculator.fec_level, usLossClass, "UpdateFecLevel, uiFecLevel");
}

CGopControl::Check CGopControl::UpdateFecFlag(bool bFecSent)
{
    return SetInput(m_calculator.m_bFecFlag, bFecSent, "UpdateFecLevel, bFlag");
}

CGopControl::Check CGopControl::UpdateFecProtectType(uint32_t ulType)
{
    return SetInput(m_calculator.fec_protect_type, ulType, "UpdateFecProtectType, Type");
}

// Acts on the first layer whose capped rate differs from the calculator's and returns its result;
// the layers after it are not looked at.
CGopControl::Check CGopControl::FollowRate(float fFps, const EncodeParam& level, int32_t nLayers)
{
    if (!IsFecCoupled(m_info))
        return {};
    for (int32_t i = 0; i < nLayers; ++i) {
        const float fLayerFps = std::min(fFps, level.fFps[i]);
        if (m_calculator.fps == fLayerFps)
            continue;
        m_calculator.fps = fLayerFps;
        const Check check = CheckGopChangedStatus();
        if (check.newGopSize)
            m_trace.Info("CheckGopChangedStatus, fps = %.2f, uiBestGopSize = %d, m_uiCurGopSize = %d", fLayerFps,
                         *check.newGopSize, m_uiCurGopSize);
        return check;
    }
    return {};
}

CGopControl::Check CGopControl::ChooseGopSize(const EncodeParam& level, float fRawFps)
{
    // Enabling the calculator here is what lets the other updates get an answer, so they yield
    // nothing before the first call.
    m_calculator.bEnabled = IsFecCoupled(m_info);
    m_calculator.bitrate = level.ulBitrate[0];
    m_calculator.fps = std::min(fRawFps, level.fFps[0]);
    const Check check = CheckGopChangedStatus();
    if (check.newGopSize) {
        m_named.Info("TransformParamToConfig, bitrate = %d, fps = %.2f, uiBestGopSize = %d, m_uiCurGopSize = %d",
                     m_calculator.bitrate, m_calculator.fps, *check.newGopSize, m_uiCurGopSize);
        // Assigned after the trace, which shows the old and the new size. The returned Check still
        // names the new size, so the caller can tell that it changed.
        m_uiCurGopSize = *check.newGopSize;
    }
    return check;
}

// Nothing until a configuration has enabled the calculator.
CGopControl::Check CGopControl::CheckGopChangedStatus()
{
    const std::optional<CGopStructureCal::Choice> best = m_calculator.CalcBestGop();
    if (!best)
        return {};

    const uint32_t uiBestGopSize = 1u << (best->ulTemporalLayerNum - 1);
    // The percentage is returned even when the size stays, as it can change without it.
    if (uiBestGopSize == m_uiCurGopSize)
        return {best->uFecPercent, std::nullopt};
    m_calculator.TraceInfo();
    m_trace.Info("CheckGopChangedStatus, uiBestGopSize = %d, m_uiCurGopSize = %d, uiFecRatio = %d", uiBestGopSize,
                 m_uiCurGopSize, best->uFecPercent);
    return {best->uFecPercent, uiBestGopSize};
}

void CGopControl::UpdateProtectLevels(const EncodeConfig& config)
{
    const int8_t iTemporalLayers = config.pLayers[0].temporal_num;
    m_bProtectLevelsStale |= IsFecCoupled(m_info) && iTemporalLayers != m_iConfiguredTemporalLayers;
    m_iConfiguredTemporalLayers = iTemporalLayers;
    // With several spatial layers the stale flag survives, and the rewrite waits for a
    // configuration with one.
    if (!m_bProtectLevelsStale || config.nSpatialLayerNum != 1)
        return;
    m_bProtectLevelsStale = false;

    // One level for every three intervals: an NRtt of 4 gives 1, 8 gives 2, and 13 or more gives
    // the highest, 4. An NRtt of 0 counts as 1, which avoids an unsigned wrap.
    const uint32_t uiBaseLevel = (std::max(m_calculator.NRtt, 1u) - 1) / kIntervalsPerBaseLevel;
    for (int t = 0; t < iTemporalLayers; ++t) {
        int8_t& iLevel = (*m_calculator.protectLevels)[static_cast<size_t>(t)];
        // A single temporal layer takes this branch and so gets the base level. With two, the
        // second is the top layer and the middle level is not used.
        if (t == 0)
            iLevel = static_cast<int8_t>(std::min(uiBaseLevel, kMaxBaseProtectLevel));
        else
            iLevel = t + 1 == iTemporalLayers ? kTopProtectLevel : kMiddleProtectLevel;
        m_trace.Info("UpdateProtectLevelArray, uiId = %d, protect_level = %d", t, iLevel);
    }
}

int8_t CGopControl::TemporalLayers() const
{
    // Undoes the shift that made the size: 1, 2 and 4 give 1, 2 and 3 layers.
    return static_cast<int8_t>(std::bit_width(m_uiCurGopSize));
}

int8_t CGopControl::ProtectLevel(uint8_t uTemporalId) const
{
    // The bound keeps an id beyond the array from being read; such an id gets kNoFecLevel.
    return uTemporalId < kMaxTemporalLayers ? (*m_calculator.protectLevels)[uTemporalId] : kNoFecLevel;
}

} // namespace vantu
