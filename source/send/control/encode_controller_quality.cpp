// How the encoder's quantisers scale the ladder's bit rates: easy content gives bits back, hard content gets more.
#include "send/control/encode_controller.h"

#include "core/os/clock.h"
#include "core/trace.h"

#include <algorithm>

namespace vantu {
namespace {

// Raising a factor gives bits back and lowering it spends more, so the minimums below limit the
// extra bits a layer can get.
constexpr int8_t kMaxFactor = 7;
constexpr int8_t kMinFactorOneToOne = -5;
constexpr int8_t kMinFactorSingleLayer = -2;

struct QpBounds
{
    uint8_t uLow;
    uint8_t uHigh;
};

QpBounds BoundsFor(Resolution size, bool bSingleLayer)
{
    // The larger size is tested first, because a picture that holds QVGA also holds 180p and would
    // otherwise get the wrong pair.
    if (kSizeQvga.FitsIn(size))
        return bSingleLayer ? QpBounds{29, 34} : QpBounds{26, 32};
    if (kSize180p.FitsIn(size))
        return bSingleLayer ? QpBounds{20, 27} : QpBounds{20, 28};
    return {19, 27};
}

// Whether the highest layer whose factor changed gave bits back.
bool TopChangeIsRise(const BitrateFactors& before, const BitrateFactors& after)
{
    // Searches from the last layer down. Going from {0, 1, 0, 0} to {1, 0, 0, 0}, the highest
    // change is layer 1 falling from 1 to 0, so the answer is no. Equal arrays end at rend(),
    // which is tested before anything is dereferenced.
    const auto [pBefore, pAfter] = std::mismatch(before.rbegin(), before.rend(), after.rbegin());
    return pBefore != before.rend() && *pAfter > *pBefore;
}

} // namespace

void CEncodeController::UpdateFrameQpInfo(std::span<const EncodedLayer> layers)
{
    // Only the last entry's id is compared with the layer count, which covers the others as long
    // as the layers come in ascending order.
    if (layers.empty() || m_state.uiCurLevel == kNoLevel ||
        layers.back().uSpatialId >= m_ladder.LayerCount(m_state.uiCurLevel))
        return;

    // Stops at the first IDR picture, leaving it and the entries after it out of the averages. A
    // quantiser out of range also ends the loop, but values already added stay.
    for (uint32_t i = 0; i < layers.size() && !layers[i].IsIdr(); ++i) {
        if (layers[i].uAverageQp > kMaxQp) {
            TraceObj(kTraceError, this, "%s::UpdateFrameQpInfo, uiLayer = %d, curLayerInfo.average_frame_qp = %d",
                     m_policy.szName, i, layers[i].uAverageQp);
            return;
        }
        m_qp[layers[i].uSpatialId].Add(layers[i].uAverageQp, NowMs());
    }
}

void CEncodeController::ResetAverageQpStatistic()
{
    TraceObj(kTraceInfo, this, "CEncodeController::ResetAverageQpStatistic");
    m_qp = {};
}

// True when a factor changed. Where bits were given back on the way up, both levels move to keep their bit rates.
bool CEncodeController::UpdateEncodeParamsFromQpInfo(uint32_t& uiTarget, uint32_t& uiCur)
{
    uiTarget = std::min(uiTarget, m_uiLevelThreshold);
    const bool bAtThreshold = uiCur == uiTarget && uiCur == m_uiLevelThreshold;
    const BitrateFactors factors = bAtThreshold ? FactorsAtThreshold(uiCur) : FactorsOnTheWay(uiCur, uiTarget < uiCur);
    if (factors == m_ladder.Factors())
        return false;

    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdateEncodeParamsFromQpInfo, level_change, before mapping, CLevel = %3d, "
             "TLevel = %3d, LevelByBw = %3d, LevelByULBw = %3d, LevelByDLBw = %3d",
             uiCur, uiTarget, m_bandwidthLevels.uiLevelByBw, m_bandwidthLevels.byLink[0], TracedDownlinkLevel());

    // Both sums depend on the old factors, so they are taken before SetFactors.
    const uint32_t ulTargetBitrate = m_ladder.SumLayerBitrate(uiTarget);
    const uint32_t ulCurBitrate = m_ladder.SumLayerBitrate(uiCur);
    // Levels are renumbered only if the new factors can still reach the present bit rate at
    // m_uiSubLevelThreshold. If level 10 summed to 500000 and now sums to 450000, the search
    // returns the level that suits 500000 under the new factors.
    const bool bKeepBitrates = !bAtThreshold && TopChangeIsRise(m_ladder.Factors(), factors) &&
                               ulCurBitrate <= m_ladder.SumLayerBitrate(m_uiSubLevelThreshold, factors);
    m_ladder.SetFactors(factors);
    if (bKeepBitrates) {
        uiTarget = m_ladder.FindLevelByBitrate(m_uiLevelThreshold, ulTargetBitrate);
        uiCur = m_ladder.FindLevelByBitrate(m_uiLevelThreshold, ulCurBitrate);
    }

    // The waits and the quantiser averages belong to the old bit rates. With both cleared, the
    // next step is judged on what the new factors bring.
    m_state.lastUpTime = m_state.lastDownTime = std::nullopt;
    m_state.bQualityMode = false;
    m_state.bUpdateParam = true;
    ResetAverageQpStatistic();
    TraceObj(kTraceInfo, this,
             "CEncodeController::UpdateEncodeParamsFromQpInfo, level_change,  after mapping, BF_0 = %1d, BF_1 = %1d, "
             "BF_2 = %1d, BF_3 = %1d, CLevel = %3d, TLevel = %3d",
             factors[0], factors[1], factors[2], factors[3], uiCur, uiTarget);
    return true;
}

// With no higher level to go to, spare bandwidth goes into the layers' bit rates, the top layer's first.
BitrateFactors CEncodeController::FactorsAtThreshold(uint32_t uiLevel) const
{
    const bool bOneToOne = m_info.ulConnectType == kConnectDownlinkFeedback || IsFecCoupled();
    const int8_t iMinFactor = bOneToOne ? kMinFactorOneToOne : IsSingleLayer() ? kMinFactorSingleLayer : 0;
    const EncodeParam level = m_ladder.Level(uiLevel);
    const BitrateFactors& before = m_ladder.Factors();

    BitrateFactors factors = before;
    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        const QpBounds bounds = BoundsFor(LayerSize(level, i), IsSingleLayer());
        // A low quantiser takes back only what was spent below 0; a factor of 0 or more is not
        // raised here.
        if (factors[i] < 0 && m_qp[i].IsQpLow(bounds.uLow))
            ++factors[i];
        else if (m_qp[i].IsQpHigh(bounds.uHigh))
            --factors[i];
    }

    const int8_t iSpendDownTo = bOneToOne ? iMinFactor : 0;
    for (uint32_t i = level.ulSpatialLayerNum; i-- > 0;) {
        // A layer whose factor the quantisers have just lowered is not lowered further. Outside
        // the one-to-one case, a layer just raised is left alone too.
        const bool bMaySpend = bOneToOne ? factors[i] >= before[i] : factors[i] == before[i];
        // From 2 with a floor of 0 this tries 1 and then 0; if 0 does not fit the bandwidth, 1
        // stays. Each accepted step uses room that the layers below then no longer have.
        for (BitrateFactors trial = factors; bMaySpend && --trial[i] >= iSpendDownTo;) {
            if (!IsBandwidthEnough(uiLevel, trial))
                break;
            factors = trial;
        }
        // With several layers outside the one-to-one case the minimum is 0, so a cut to -1 by the
        // quantiser is undone here.
        factors[i] = std::clamp(factors[i], iMinFactor, kMaxFactor);
    }
    return factors;
}

BitrateFactors CEncodeController::FactorsOnTheWay(uint32_t uiLevel, bool bFalling) const
{
    const EncodeParam level = m_ladder.Level(uiLevel);
    BitrateFactors factors = m_ladder.Factors();
    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        const QpBounds bounds = BoundsFor(LayerSize(level, i), IsSingleLayer());
        // Hard content gets more bits even while the level falls, but easy content gives bits back
        // only when it does not.
        if (m_qp[i].IsQpHigh(bounds.uHigh))
            --factors[i];
        else if (!bFalling && m_qp[i].IsQpLow(bounds.uLow))
            ++factors[i];
        // Extra bits below 0 belong to the threshold: a factor of -3 brought from there returns to
        // 0 here.
        factors[i] = std::clamp<int8_t>(factors[i], 0, kMaxFactor);
    }
    return factors;
}

bool CEncodeController::IsBandwidthEnough(uint32_t uiLevel, const BitrateFactors& factors) const
{
    const uint32_t ulBitrate = m_ladder.SumLayerBitrate(uiLevel, factors);
    return std::ranges::all_of(
        LinksInUse(), [&](const CLinkFeedback& link) { return link.HasRoomFor(ulBitrate, m_policy.ulBandwidthRatio); });
}

} // namespace vantu
