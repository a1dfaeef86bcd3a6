/*
 * Adjusts the bit rate factors of the spatial layers from measured quantisers and spare bandwidth;
 * a higher factor means fewer bits. Add collects quantisers per layer, and UpdateFactors judges
 * them in one of two ways: at the threshold, where spare bandwidth may be spent on quality, or on
 * the way to a target level. When a factor changes there, the statistics are dropped, as they
 * describe pictures coded under the old factors.
 */
#include "send/control/qp_factors.h"

#include "core/os/clock.h"
#include "send/control/network_feedback.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr BitrateFactors kStartFactors{4, 4, 4, 4, 4};
constexpr int8_t kMaxFactor = 7;
constexpr int8_t kMinFactorOneToOne = -5;
constexpr int8_t kMinFactorSingleLayer = -2;

struct QpBounds
{
    uint8_t uLow;
    uint8_t uHigh;
};

// With several layers and a size of QVGA or more, averages up to 26 count as low and those from 32
// as high.
QpBounds BoundsFor(Resolution size, bool bSingleLayer)
{
    if (kSizeQvga.FitsIn(size))
        return bSingleLayer ? QpBounds{29, 34} : QpBounds{26, 32};
    if (kSize180p.FitsIn(size))
        return bSingleLayer ? QpBounds{20, 27} : QpBounds{20, 28};
    return {19, 27};
}

// Whether the highest layer whose factor changed gave bits back.
bool TopChangeIsRise(const BitrateFactors& before, const BitrateFactors& after)
{
    // Compares from the top layer down: {4, 4, 4, 4, 4} to {3, 5, 4, 4, 4} is a rise, as layer 1
    // decides.
    const auto [pBefore, pAfter] = std::mismatch(before.rbegin(), before.rend(), after.rbegin());
    return pBefore != before.rend() && *pAfter > *pBefore;
}

} // namespace

CQpFactors::CQpFactors(CLevelLadder& ladder, const EncodeControllerInfo& info, const TraceSite& controller,
                       const TraceSite& named)
    : m_ladder(ladder), m_info(info), m_trace(controller), m_named(named)
{}

void CQpFactors::Restart()
{
    // An empty size differs from every real one, so the next configuration resets the statistics
    // even at an unchanged size.
    m_configuredSize.reset();
    ResetAverageQpStatistic();
}

void CQpFactors::StartFactors()
{
    m_ladder.SetFactors(kStartFactors);
}

void CQpFactors::Add(std::span<const EncodedLayer> layers, uint32_t uiCurLevel)
{
    // Only the last id is compared, so the pictures must come in rising layer order. A frame whose
    // last layer the current level lacks is dropped whole.
    if (layers.empty() || uiCurLevel == kNoLevel || layers.back().uSpatialId >= m_ladder.LayerCount(uiCurLevel))
        return;

    for (uint32_t i = 0; i < layers.size() && !layers[i].IsIdr(); ++i) {
        if (layers[i].uAverageQp > kMaxQp) {
            m_named.Error("UpdateFrameQpInfo, uiLayer = %d, curLayerInfo.average_frame_qp = %d", i,
                          layers[i].uAverageQp);
            return;
        }
        m_qp[layers[i].uSpatialId].Add(layers[i].uAverageQp, NowMs());
    }
}

void CQpFactors::ResetAverageQpStatistic()
{
    m_trace.Info("ResetAverageQpStatistic");
    m_qp = {};
}

void CQpFactors::FollowConfiguredSize(Resolution size)
{
    if (m_configuredSize != size)
        ResetAverageQpStatistic();
    m_configuredSize = size;
}

bool CQpFactors::UpdateFactors(uint32_t& uiTarget, uint32_t& uiCur, uint32_t uiThreshold, uint32_t uiSubscribed,
                               const CNetworkFeedback& network)
{
    // The caller's target stays capped even when the result is false.
    uiTarget = std::min(uiTarget, uiThreshold);
    const bool bAtThreshold = uiCur == uiTarget && uiCur == uiThreshold;
    const BitrateFactors factors =
        bAtThreshold ? FactorsAtThreshold(uiCur, network) : FactorsOnTheWay(uiCur, uiTarget < uiCur);
    if (factors == m_ladder.Factors())
        return false;

    const CNetworkFeedback::BandwidthLevels& levels = network.Levels();
    m_trace.Info("UpdateEncodeParamsFromQpInfo, level_change, before mapping, CLevel = %3d, TLevel = %3d, "
                 "LevelByBw = %3d, LevelByULBw = %3d, LevelByDLBw = %3d",
                 uiCur, uiTarget, levels.uiLevelByBw, levels.byLink[0], network.TracedDownlinkLevel());

    // Both sums must be taken under the old factors, before SetFactors. Higher factors make a
    // level cheaper, so the same bit rate then buys a higher one. The levels are left alone where
    // the subscribed level could no longer carry the current rate.
    const uint32_t ulTargetBitrate = m_ladder.SumLayerBitrate(uiTarget);
    const uint32_t ulCurBitrate = m_ladder.SumLayerBitrate(uiCur);
    const bool bKeepBitrates = !bAtThreshold && TopChangeIsRise(m_ladder.Factors(), factors) &&
                               ulCurBitrate <= m_ladder.SumLayerBitrate(uiSubscribed, factors);
    m_ladder.SetFactors(factors);
    if (bKeepBitrates) {
        uiTarget = m_ladder.FindLevelByBitrate(uiThreshold, ulTargetBitrate);
        uiCur = m_ladder.FindLevelByBitrate(uiThreshold, ulCurBitrate);
    }

    ResetAverageQpStatistic();
    m_trace.Info("UpdateEncodeParamsFromQpInfo, level_change,  after mapping, BF_0 = %1d, BF_1 = %1d, BF_2 = %1d, "
                 "BF_3 = %1d, CLevel = %3d, TLevel = %3d",
                 factors[0], factors[1], factors[2], factors[3], uiCur, uiTarget);
    return true;
}

// With no higher level to go to, spare bandwidth goes into the layers' bit rates, the top layer's first.
BitrateFactors CQpFactors::FactorsAtThreshold(uint32_t uiLevel, const CNetworkFeedback& network) const
{
    const bool bOneToOne = m_info.ulConnectType == kConnectDownlinkFeedback || IsFecCoupled(m_info);
    const bool bSingleLayer = IsSingleLayer(m_info);
    const int8_t iMinFactor = bOneToOne ? kMinFactorOneToOne : bSingleLayer ? kMinFactorSingleLayer : 0;
    const EncodeParam level = m_ladder.Level(uiLevel);
    const BitrateFactors& before = m_ladder.Factors();

    BitrateFactors factors = before;
    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        const QpBounds bounds = BoundsFor(LayerSize(level, i), bSingleLayer);
        if (factors[i] < 0 && m_qp[i].IsQpLow(bounds.uLow))
            ++factors[i];
        else if (m_qp[i].IsQpHigh(bounds.uHigh))
            --factors[i];
    }

    // A high quantiser may push a single layer down to -2, but spare bandwidth alone stops at 0;
    // in the one-to-one case both may go to -5.
    const int8_t iSpendDownTo = bOneToOne ? iMinFactor : 0;
    for (uint32_t i = level.ulSpatialLayerNum; i-- > 0;) {
        // A layer whose factor has just fallen for its quantiser is not lowered again.
        const bool bMaySpend = bOneToOne ? factors[i] >= before[i] : factors[i] == before[i];
        // From factor 4, with room for 3 and 2 but not for 1, the result is 2.
        for (BitrateFactors trial = factors; bMaySpend && --trial[i] >= iSpendDownTo;) {
            if (!network.HasRoomFor(m_ladder.SumLayerBitrate(uiLevel, trial)))
                break;
            factors = trial;
        }
        factors[i] = std::clamp(factors[i], iMinFactor, kMaxFactor);
    }
    return factors;
}

BitrateFactors CQpFactors::FactorsOnTheWay(uint32_t uiLevel, bool bFalling) const
{
    const EncodeParam level = m_ladder.Level(uiLevel);
    BitrateFactors factors = m_ladder.Factors();
    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        const QpBounds bounds = BoundsFor(LayerSize(level, i), IsSingleLayer(m_info));
        if (m_qp[i].IsQpHigh(bounds.uHigh))
            --factors[i];
        else if (!bFalling && m_qp[i].IsQpLow(bounds.uLow))
            ++factors[i];
        // A factor of -2 earned at the threshold returns to 0 here even without a verdict on its
        // quantiser. The explicit type is needed because the literal 0 is an int.
        factors[i] = std::clamp<int8_t>(factors[i], 0, kMaxFactor);
    }
    return factors;
}

} // namespace vantu
