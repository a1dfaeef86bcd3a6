/*
 * Builds a table that gives each spatial and temporal layer a priority for each operation point,
 * and answers queries from it. Points and configuration may arrive in either order, and the table
 * is first built once both are there. Each point is first tied to one spatial layer, then that
 * layer's temporal layers are ranked by the point's frame rate. With a source size set, layers are
 * chosen by what fits in sizes derived from it, otherwise by nearness. The configuration is held
 * by pointer and read again in later calls.
 */
#include "send/control/video_switch_assist.h"

#include "core/trace.h"
#include "send/control/video_send_switch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace vantu {
namespace {

// Passed as a limit that cuts no layer size down.
constexpr Resolution kAnySize{UINT32_MAX, UINT32_MAX};

int64_t Distance(Resolution size, const OperationPoint& point)
{
    // The unsigned sizes are widened to a signed type, since otherwise a smaller size would wrap
    // to a huge difference.
    return std::abs(int64_t{size.ulWidth} - point.iWidth) + std::abs(int64_t{size.ulHeight} - point.iHeight);
}

// The temporal layer up to which the stream comes nearest to the wanted rate.
int HighestUsefulLayer(int iTemporalLayers, float fLayerFps, float fWantedFps)
{
    if (fWantedFps >= fLayerFps)
        return iTemporalLayers - 1;
    // Assumes that each temporal layer adds an equal share of the rate. With 3 layers at 30 fps
    // and 24 wanted, the rates 10, 20 and 30 miss by 14, 4 and 6, so layer 1 wins. A tie keeps the
    // lower layer.
    const auto miss = [=](int t) {
        return std::abs(static_cast<float>(t + 1) * fLayerFps / static_cast<float>(iTemporalLayers) - fWantedFps);
    };
    int iBest = 0;
    for (int t = 1; t < iTemporalLayers; ++t)
        iBest = miss(t) < miss(iBest) ? t : iBest;
    return iBest;
}

} // namespace

void CVideoSwitchAssist::SetEncodeParam(const EncodeConfig& config)
{
    // Kept even when there are no points yet, because SetOperationPoints builds the table from it
    // later.
    m_pConfig = &config;
    TraceObj(kTraceInfo, this, "CVideoSwitchAssist::SetEncodeParam");
    if (m_points.empty())
        TraceObj(kTraceWarning, this, "CVideoSwitchAssist::SetEncodeParam, No Operation point info is set");
    else
        GeneratePriorityConfig();
}

void CVideoSwitchAssist::SetEncodeFps(const EncodeConfig& config)
{
    m_pConfig = &config;
    TraceObj(kTraceInfo, this, "CVideoSwitchAssist::SetEncodeFps");
    // Until the first full build no point has a chosen spatial layer, so there is nothing to
    // refresh.
    if (m_bReady)
        GeneratePriorityByTemporalInfo();
}

void CVideoSwitchAssist::SetOperationPoints(std::span<const OperationPoint> points)
{
    // A rejected list leaves the former points and table in force. The upper limit is the table's
    // last dimension.
    if (points.empty() || points.size() > kMaxOperationPoints) {
        TraceObj(kTraceError, this, "CVideoSwitchAssist::SetOperationPoints, pOpInfo = , uiOpInfoNum = %d",
                 static_cast<int>(points.size()));
        return;
    }

    m_points.clear();
    for (const OperationPoint& point : points) {
        TraceObj(kTraceInfo, this,
                 "CVideoSwitchAssist::SetOperationPoints, OpIndex = %d, width = %d, height = %d, framerate = %f",
                 static_cast<int>(m_points.size()), point.iWidth, point.iHeight, point.fFrameRate);
        m_points.push_back({point});
    }
    // Needed before the priorities, which choose layers by mappedSize when a source size is set.
    GenerateSizeMappingInfo();
    if (m_pConfig)
        GeneratePriorityConfig();
    else
        TraceObj(kTraceWarning, this, "CVideoSwitchAssist::SetOperationPoints, No encode parameter is set");
}

void CVideoSwitchAssist::SetSourceSize(Resolution size)
{
    // Refreshes only the mapped sizes. The points' spatial layers follow with the next
    // SetEncodeParam or accepted SetOperationPoints.
    m_sourceSize = size;
    GenerateSizeMappingInfo();
}

std::optional<uint8_t> CVideoSwitchAssist::GetMatchedSpatialIdByVideoSize(Resolution size) const
{
    if (!m_bReady)
        return std::nullopt;

    // The requested size has no frame rate of its own, so it borrows that of the nearest point.
    // m_bReady guarantees that there is at least one.
    const Point& nearest =
        *std::ranges::min_element(m_points, {}, [=](const Point& point) { return Distance(size, point.wanted); });
    const OperationPoint wanted{static_cast<int32_t>(size.ulWidth), static_cast<int32_t>(size.ulHeight),
                                nearest.wanted.fFrameRate, 0};
    const uint8_t uSpatialId = m_sourceSize ? LargestLayerWithin(size) : NearestLayer(wanted, kAnySize);
    TraceObj(kTraceInfo, this,
             "CVideoSwitchAssist::GetMatchedSpatialIdByVideoSize, ulWidth = %d, ulHeight = %d, uiOptSpatialId = %d",
             size.ulWidth, size.ulHeight, uSpatialId);
    return uSpatialId;
}

// The layer's ids index the table directly and must be within its dimensions. Before the table is
// built, its zeros give every point the highest priority.
PriorityElement CVideoSwitchAssist::GetLayerPriorities(const EncodedLayer& layer) const
{
    // The smallest layer of a screen yields to the larger ones, except with the picture that it starts from.
    const bool bUrgent = m_sourceSize && layer.uSpatialId == 0 && layer.IsIdr();
    PriorityElement priorities{.count = static_cast<uint8_t>(m_points.size())};
    for (size_t i = 0; i < m_points.size(); ++i) {
        const uint8_t uPriority = m_uiPriorityMap[layer.uSpatialId][layer.uTemporalId][i];
        priorities.values[i] = bUrgent && uPriority != kPriorityNotNeeded ? kPriorityHighest : uPriority;
    }
    return priorities;
}

void CVideoSwitchAssist::GenerateSizeMappingInfo()
{
    if (!m_sourceSize || m_points.empty())
        return;

    // Compares areas as doubles, because the product of two 32-bit sides could overflow.
    const auto itFullSize = std::ranges::min_element(m_points, {}, [this](const Point& point) {
        return std::abs(static_cast<double>(point.wanted.iWidth) * point.wanted.iHeight -
                        static_cast<double>(m_sourceSize->Area()));
    });
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        // Relies on the points running from small to large. If the fourth point matches a
        // 1920x1080 source, the points get 240x135, 480x270, 960x540 and 1920x1080. Points after
        // the match get the full size.
        const ptrdiff_t halvings = std::max<ptrdiff_t>(itFullSize - it, 0);
        it->mappedSize = {m_sourceSize->ulWidth >> halvings, m_sourceSize->ulHeight >> halvings};
        TraceObj(kTraceInfo, this, "CVideoSwitchAssist::GenerateSizeMappingInfo, OpIndex = %d, width = %d, height = %d",
                 static_cast<int>(it - m_points.begin()), it->mappedSize.ulWidth, it->mappedSize.ulHeight);
    }
}

void CVideoSwitchAssist::GeneratePriorityConfig()
{
    // The pass at the end writes only layers that the configuration has, so all other entries must
    // be marked as not needed first.
    std::memset(m_uiPriorityMap, kPriorityNotNeeded, sizeof m_uiPriorityMap);
    for (uint32_t i = 0; i < m_points.size(); ++i) {
        Point& point = m_points[i];
        // Without a source size, layers are compared at no more than 720p. A 1080p and a 720p
        // layer are then equally near to a 720p point, and frame rate and bit rate decide.
        point.uSpatialId = m_sourceSize ? LargestLayerWithin(point.mappedSize) : NearestLayer(point.wanted, kSize720p);
        TraceObj(kTraceInfo, this, "CVideoSwitchAssist::GeneratePriorityConfig, uiOpInfoId = %d, iOptSpatialId = %d", i,
                 point.uSpatialId);
    }
    GeneratePriorityByTemporalInfo();
    m_bReady = true;
}

void CVideoSwitchAssist::GeneratePriorityByTemporalInfo()
{
    for (uint8_t s = 0; s < m_pConfig->nSpatialLayerNum; ++s) {
        for (uint32_t i = 0; i < m_points.size(); ++i) {
            for (int t = 0; t < m_pConfig->pLayers[s].temporal_num; ++t) {
                m_uiPriorityMap[s][t][i] = PriorityOf(m_points[i], s, t);
                TraceObj(kTraceInfo, this,
                         "CVideoSwitchAssist::GeneratePriorityByTemporalInfo, m_uiPriorityMap[%d][%d][%d] = %d", s, t,
                         i, m_uiPriorityMap[s][t][i]);
            }
        }
    }
}

// The useful temporal layers are spread evenly over the priorities.
uint8_t CVideoSwitchAssist::PriorityOf(const Point& point, uint8_t uSpatialId, int iTemporalId) const
{
    const int iHighest =
        HighestUsefulLayer(m_pConfig->pLayers[uSpatialId].temporal_num, LayerFps(uSpatialId), point.wanted.fFrameRate);
    if (uSpatialId != point.uSpatialId || iTemporalId > iHighest)
        return kPriorityNotNeeded;
    // Leaves out priority 0 for a screen's smallest layer.
    const int iSkipped = m_sourceSize && uSpatialId == 0 ? 1 : 0;
    // Three useful layers get 0, 5 and 10, or 3, 6 and 9 with the first step skipped. The result
    // stays below kPriorityNotNeeded.
    return static_cast<uint8_t>(kPriorityNotNeeded / (iHighest + 1 + iSkipped) * (iTemporalId + iSkipped));
}

uint8_t CVideoSwitchAssist::LargestLayerWithin(Resolution size) const
{
    // Expects at least one layer, ordered from small to large. Layer 0 is the answer even when it
    // does not fit.
    auto uLayer = static_cast<uint8_t>(m_pConfig->nSpatialLayerNum - 1);
    while (uLayer > 0 && !SizeOf(m_pConfig->pLayers[uLayer]).FitsIn(size))
        --uLayer;
    return uLayer;
}

// By size, then by frame rate, then the higher bit rate.
uint8_t CVideoSwitchAssist::NearestLayer(const OperationPoint& wanted, Resolution layerSizeLimit) const
{
    const auto miss = [&](uint8_t uLayer) {
        const LayerEncodeConfig& layer = m_pConfig->pLayers[uLayer];
        // Tuples compare field by field, so a later field counts only on a tie. The bit rate is
        // negated to let the higher one win, in 64 bits so that it does not wrap.
        return std::tuple(Distance(SizeOf(layer).LimitedTo(layerSizeLimit), wanted),
                          std::abs(LayerFps(uLayer) - wanted.fFrameRate), -int64_t{layer.bitrate});
    };
    uint8_t uBest = 0;
    for (uint8_t uLayer = 1; uLayer < m_pConfig->nSpatialLayerNum; ++uLayer)
        uBest = miss(uLayer) < miss(uBest) ? uLayer : uBest;
    return uBest;
}

float CVideoSwitchAssist::LayerFps(size_t layer) const
{
    // A layer cannot run faster than the input, whatever its own setting says.
    return std::min(m_pConfig->nInputFrameRate, m_pConfig->pLayers[layer].fps);
}

} // namespace vantu
