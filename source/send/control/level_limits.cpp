/*
 * Keeps the limits that subscription and capture size put on the level, and builds a single-layer
 * level when the capture is smaller than the whole ladder. FitCapture turns a size into the
 * capture limit and clears the stale mark that Forget and Subscribe set. NewExceptionLevel
 * remembers the bit rate of its last level, so that small changes of bandwidth do not cause a new
 * one.
 */
#include "send/control/level_limits.h"

#include "send/control/param_calculator.h"

#include <algorithm>
#include <cmath>

namespace vantu {
namespace {

// The level for a capture that is smaller than the whole ladder.
constexpr float kExceptionMaxFps = 24.0f;
constexpr float kExceptionMinFps = 3.0f;
constexpr uint64_t kExceptionMinAreaToHalve = 43200;
constexpr double kExceptionShortfallToHalve = 2.5;
constexpr double kExceptionMaxBitrateShare = 1.5;
constexpr double kExceptionBitrateTolerance = 0.1;

EncodeParam CaptureExceptionLevel(Resolution size, uint64_t ullUsableBitrate)
{
    const auto standardBitrate = [&] { return CParamCalculator::CalcBitrate(size, kExceptionMaxFps, 1.0f); };
    const auto dUsable = static_cast<double>(ullUsableBitrate);
    // Halves both sides when the usable rate is below 40 per cent of the standard one, for example
    // under 200000 for 500000. The lambda reads size by reference, so the standard rate below is
    // already that of the halved picture.
    if (size.Area() >= kExceptionMinAreaToHalve && standardBitrate() / kExceptionShortfallToHalve > dUsable)
        size = {size.ulWidth / 2, size.ulHeight / 2};

    const double dStandard = std::max(standardBitrate(), 1u);
    const double dBitrate = std::min(dUsable, kExceptionMaxBitrateShare * dStandard);
    const auto fShare = static_cast<float>(dBitrate / dStandard);

    EncodeParam level{};
    level.ulSpatialLayerNum = 1;
    level.ulWidth[0] = size.ulWidth;
    level.ulHeight[0] = size.ulHeight;
    level.ulBitrate[0] = static_cast<uint32_t>(dBitrate);
    // The frame rate falls with the square of the share: half the standard bit rate gives 24 *
    // 0.25 = 6 fps, and a share of 0.3 is raised to the minimum of 3.
    level.fFps[0] = std::clamp(kExceptionMaxFps * fShare * fShare, kExceptionMinFps, kExceptionMaxFps);
    return level;
}

} // namespace

void CLevelLimits::Forget()
{
    m_uiCaptureLevelThreshold = m_uiSubLevelThreshold = m_uiLevelThreshold = kNoLevel;
    m_bCaptureLimitStale = true;
    m_bEnterCaptureException = false;
    m_ulExceptionBitrate = 0;
}

bool CLevelLimits::Subscribe(uint32_t uiLevel)
{
    if (uiLevel == m_uiSubLevelThreshold)
        return false;
    m_uiSubLevelThreshold = uiLevel;
    // Makes NeedsFit true even for an unchanged capture size.
    m_bCaptureLimitStale = true;
    return true;
}

void CLevelLimits::SetRawFormat(Resolution size, float fFps)
{
    m_rawSize = size;
    m_fRawFps = fFps;
}

uint32_t CLevelLimits::FitCapture(const CLevelLadder& ladder, Resolution size)
{
    if (size != m_rawSize)
        m_ulExceptionBitrate = 0; // the made-up level is for the old size
    m_rawSize = size;
    m_bCaptureLimitStale = false;

    const uint32_t uiFitting = ladder.CountFitting(size);
    m_bEnterCaptureException = uiFitting == 0;
    // Three fitting levels make index 2 the limit. With none, the capture limit is unknown and
    // InCaptureException tells the case apart.
    m_uiCaptureLevelThreshold = m_bEnterCaptureException ? kNoLevel : uiFitting - 1;
    UpdateMaxReach(ladder);
    return uiFitting;
}

void CLevelLimits::UpdateMaxReach(const CLevelLadder& ladder)
{
    // Wanted() serves as an index here, so the subscription or the capture limit must be known.
    const Resolution size = ladder.Size(Wanted());
    m_bCurMaxVideoSize = size.Area() >= m_maxReachSize.Area();
    if (m_bCurMaxVideoSize)
        m_maxReachSize = size;
}

std::optional<EncodeParam> CLevelLimits::NewExceptionLevel(uint64_t ullUsableBitrate)
{
    const double dDistance = std::abs(static_cast<double>(ullUsableBitrate) - m_ulExceptionBitrate);
    // After a level of 200000, rates from 180000 to 220000 bring no new one.
    if (dDistance <= kExceptionBitrateTolerance * m_ulExceptionBitrate)
        return std::nullopt;

    const EncodeParam level = CaptureExceptionLevel(m_rawSize, ullUsableBitrate);
    m_ulExceptionBitrate = level.ulBitrate[0];
    return level;
}

} // namespace vantu
