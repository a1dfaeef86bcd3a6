/*
 * Turns encode tiers into a ladder of levels whose bit rate climbs in steps, with one threshold
 * level per tier. CalcEncodeParam checks the tiers, ExpandTiers puts extra sizes between them, and
 * CLadderBuilder plans a run of top layer bit rates for each entry and appends its levels. Lower
 * layers keep one rate throughout an entry. Planning reads the last level already built, so the
 * entries must be handled in ladder order. The caller's arrays are written only once the whole
 * build has succeeded.
 */
#include "send/control/param_calculator.h"

#include "core/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantu {
namespace {

constexpr float kReferenceBitrate = 1800000.0f; // of 720p at the reference rate
constexpr float kReferenceFps = 30.0f;
constexpr float kAreaExponent = 0.8f;
constexpr float kAreaExponentPerDoubling = 0.025f;

constexpr uint32_t kBitrateGrain = 5000;
constexpr uint32_t kMinStep = 20000;
constexpr uint32_t kMaxStep = 40000;
// A factor of 0.8 still counts as below it.
constexpr float kThriftyFactor = 0.801f; // small tiers below it climb by the grain

constexpr size_t kMaxSizes = 8;
constexpr float kInterpolatedFpsShare = 2.0f / 3.0f;
constexpr float kInterpolatedMaxFpsShare = 4.0f / 5.0f;

// A tier, or a size between it and the tier before.
struct Entry
{
    EncodeTierConfig tier;
    // Index in the caller's list. A size in between carries the index of the tier it leads up to,
    // so both write the same threshold.
    uint32_t ulSourceTier;
};

// The bit rates that one entry's top layer takes: lMin, lMin + lStep, and so on.
struct Run
{
    int64_t lMin;
    // PlanRun puts it on the run's own grid, so one level of the run matches it exactly. It can
    // therefore differ a little from the calculated bit rate.
    int64_t lNominal;
    int64_t lStep;
    int64_t lCount;
};

// Also turns NaN into 0.
uint32_t Truncate(float fValue)
{
    // Just below 2^32, because UINT32_MAX as a float rounds up to 2^32, and converting that to
    // uint32_t is undefined.
    constexpr float kLimit = 4.0e9f;
    return fValue > 0 ? static_cast<uint32_t>(std::min(fValue, kLimit)) : 0;
}

int64_t RoundToGrain(int64_t lValue)
{
    // Rounds to the nearest grain: 12499 becomes 10000 and 12500 becomes 15000.
    return (lValue + kBitrateGrain / 2) / kBitrateGrain * kBitrateGrain;
}

bool IsWellFormed(const EncodeTierConfig& tier)
{
    // A top frame rate of 0 must not get through, because CalcLayerBitrateRange divides by it.
    return HasValidLayerCount(tier) && !TopSize(tier).IsEmpty() && tier.fFps[TopIndex(tier)] > 0;
}

uint32_t TopBitrate(const EncodeTierConfig& tier, float fFps, float fFactor)
{
    return CParamCalculator::CalcBitrate(TopSize(tier), fFps, fFactor);
}

// The tier with its top size moved to ulQuarters quarters of the way from the smaller size.
EncodeTierConfig Interpolate(EncodeTierConfig tier, Resolution smaller, uint32_t ulQuarters, float fMaxFps)
{
    const auto between = [=](uint32_t ulFrom, uint32_t ulTo) {
        // Clearing the lowest bit keeps the dimensions even: halfway between 180 and 270 is 225,
        // which becomes 224.
        return ((ulTo * ulQuarters + ulFrom * (4 - ulQuarters)) / 4) & ~1u;
    };
    const uint32_t top = TopIndex(tier);
    tier.ulWidth[top] = between(smaller.ulWidth, tier.ulWidth[top]);
    tier.ulHeight[top] = between(smaller.ulHeight, tier.ulHeight[top]);
    // A 30 fps tier gives 20 here, unless its minimum is higher. The same floor on the next line
    // keeps the maximum from falling below the minimum.
    tier.fFps[top] = std::max(kInterpolatedFpsShare * tier.fFps[top], tier.fMinFps[top]);
    tier.fMaxFps[top] = std::max(kInterpolatedMaxFpsShare * fMaxFps, tier.fMinFps[top]);
    return tier;
}

void AddSizesBetween(const EncodeTierConfig& before, const Entry& entry, bool bAsVideo, std::vector<Entry>& entries)
{
    const EncodeTierConfig& tier = entry.tier;
    const uint64_t ullArea = TopSize(tier).Area();
    // Tiers of equal area have no size between them.
    if (ullArea == TopSize(before).Area())
        return;

    const auto add = [&](uint32_t ulQuarters, const EncodeTierConfig& rateSource) {
        entries.push_back({Interpolate(tier, TopSize(before), ulQuarters, rateSource.fMaxFps[TopIndex(rateSource)]),
                           entry.ulSourceTier});
    };
    // A 1280x720 tier after 640x360 gets 800x450, 960x540 and 1120x630. Up to 540p only the
    // halfway size is added, with its maximum frame rate taken from the smaller tier, and below
    // 270p nothing is.
    if (ullArea > kSize540p.Area()) {
        for (const uint32_t ulQuarters : {1u, 2u, 3u})
            add(ulQuarters, tier);
    } else if (ullArea > kSize270p.Area() || (bAsVideo && ullArea == kSize270p.Area())) {
        add(2, before);
    }
}

std::vector<Entry> ExpandTiers(std::span<const EncodeTierConfig> tiers, bool bAsVideo, bool bInterpolate)
{
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < tiers.size(); ++i) {
        const Entry entry{tiers[i], i};
        if (bInterpolate && i > 0)
            AddSizesBetween(tiers[i - 1], entry, bAsVideo, entries);
        // The tier follows its in-between sizes, so its own levels are the last to set its
        // threshold.
        entries.push_back(entry);
    }
    return entries;
}

void SetLayer(EncodeParam& level, const EncodeTierConfig& tier, uint32_t ulLayer, float fFps, int64_t lBitrate)
{
    level.ulWidth[ulLayer] = tier.ulWidth[ulLayer];
    level.ulHeight[ulLayer] = tier.ulHeight[ulLayer];
    level.fFps[ulLayer] = fFps;
    // Minimum and maximum equal the bit rate, so a level leaves no range. The clamp matters
    // because a planned rate is signed and can fall below 0.
    level.ulBitrate[ulLayer] = level.ulMinBitrate[ulLayer] = level.ulMaxBitrate[ulLayer] =
        static_cast<uint32_t>(std::clamp<int64_t>(lBitrate, 0, UINT32_MAX));
    // Taken from the tier's frame rate, not the level's, so the count stays the same along a run
    // even where fFps climbs.
    level.uTemporalLayerNum[ulLayer] = TemporalLayersForFps(tier.fFps[ulLayer]);
}

// A level whose top layer is still empty.
EncodeParam LowerLayers(const EncodeTierConfig& tier)
{
    EncodeParam level;
    std::memset(&level, 0, sizeof level); // padding too: hosts compare ladders by their bytes
    level.ulSpatialLayerNum = tier.ulSpatialLayerNum;
    for (uint32_t i = 0; i < TopIndex(tier); ++i) {
        const uint32_t ulBitrate =
            CParamCalculator::CalcBitrate(LayerSize(tier, i), tier.fFps[i], tier.fBitrateFactor[i]);
        SetLayer(level, tier, i, tier.fFps[i], RoundToGrain(ulBitrate));
    }
    return level;
}

// Lays the runs of all entries end to end, so that the total bit rate keeps rising.
class CLadderBuilder
{
public:
    CLadderBuilder(std::vector<Entry> entries, bool bFixedStep)
        : m_entries(std::move(entries)), m_bFixedStep(bFixedStep)
    {}

    bool Build()
    {
        // Sizes in between count too: three tiers of different areas, the last two above 540p,
        // make 1 + 4 + 4 = 9 entries and fail.
        if (m_entries.size() > kMaxSizes)
            return false;
        // Every tier ends in an entry of its own, so this gives one threshold per tier, and none
        // for an empty list.
        m_thresholds.resize(m_entries.empty() ? 0 : m_entries.back().ulSourceTier + 1);
        for (size_t j = 0; j < m_entries.size(); ++j) {
            const EncodeParam lower = LowerLayers(m_entries[j].tier);
            const Run run = PlanRun(j, CParamCalculator::SumLayerBitrate(lower));
            // Checked before anything is appended, so m_levels never outgrows kMaxEncodeLevels and
            // the unsigned subtraction cannot wrap.
            if (run.lCount > static_cast<int64_t>(kMaxEncodeLevels - m_levels.size()))
                return false;
            AddLevels(m_entries[j], lower, run);
        }
        return true;
    }

    const std::vector<EncodeParam>& Levels() const { return m_levels; }
    const std::vector<uint32_t>& Thresholds() const { return m_thresholds; }

private:
    // An entry hands over to the next a little way towards that one's bit rate.
    int64_t HighestBitrate(size_t j, const CParamCalculator::BitrateRange& range) const
    {
        if (j + 1 == m_entries.size())
            return range.ulMax;

        const EncodeTierConfig& tier = m_entries[j].tier;
        const EncodeTierConfig& next = m_entries[j + 1].tier;
        const uint32_t top = TopIndex(next);
        // Goes one part in lParts of the way: from 400000 towards 800000 with 4 parts gives
        // 500000.
        const auto towards = [&](float fNextFps, int64_t lParts) {
            return ((lParts - 1) * range.ulBitrate + TopBitrate(next, fNextFps, next.fBitrateFactor[top])) / lParts;
        };

        // A layered entry reaches towards the next one only within the same source tier, and then
        // towards its rate at the minimum frame rate. Before another tier it uses its full range.
        if (tier.ulSpatialLayerNum > 1)
            return m_entries[j + 1].ulSourceTier == m_entries[j].ulSourceTier ? towards(next.fMinFps[top], 4)
                                                                              : range.ulMax;
        if (next.ulSpatialLayerNum > 1)
            return TopBitrate(tier, tier.fFps[0], tier.fMaxBitrateFactor[0]);
        return towards(next.fFps[top], kSize360p.Exceeds(TopSize(tier)) ? 5 : 4);
    }

    int64_t LowestBitrate(size_t j, int64_t lOwnMin, uint32_t ulLowerSum) const
    {
        if (j == 0)
            return lOwnMin;
        // Takes the new lower layers off the last level's total, so that the total carries on:
        // after 900000 with 300000 below, the top layer starts at 600000. Signed, because the
        // lower layers alone may exceed the old total.
        const int64_t lContinued = int64_t{CParamCalculator::SumLayerBitrate(m_levels.back())} - ulLowerSum;
        const bool bStartsLayeredTier =
            m_entries[j].tier.ulSpatialLayerNum > 1 && m_entries[j - 1].ulSourceTier != m_entries[j].ulSourceTier;
        // The first entry of a layered tier may jump up to its own minimum; the others continue
        // where the ladder stands.
        return bStartsLayeredTier ? std::max(lOwnMin, lContinued) : lContinued;
    }

    Run PlanRun(size_t j, uint32_t ulLowerSum) const
    {
        const EncodeTierConfig& tier = m_entries[j].tier;
        const CParamCalculator::BitrateRange range = CParamCalculator::CalcLayerBitrateRange(tier, m_bFixedStep);
        const int64_t lStep = range.ulStep;
        // Rounds to whole steps, but gives at least one even for a negative distance, so a run has
        // a level on either side of its nominal one.
        const auto steps = [=](int64_t lDistance) { return std::max<int64_t>(1, (lDistance + lStep / 2) / lStep); };

        const int64_t lLowest = LowestBitrate(j, range.ulMin, ulLowerSum);
        const int64_t lStepsBelow = steps(range.ulBitrate - lLowest);
        const int64_t lStepsAbove = steps(HighestBitrate(j, range) - range.ulBitrate);
        const int64_t lMin = RoundToGrain(lLowest);
        // With a step of 40000, a lowest rate of 300000, a nominal of 420000 and a highest of
        // 500000, there are 3 steps below and 2 above: six levels from 300000 to 500000, the
        // nominal being the fourth.
        Run run{lMin, lMin + lStepsBelow * lStep, lStep, lStepsBelow + lStepsAbove + 1};

        const bool bRepeatsLastLevel =
            j > 0 && tier.ulSpatialLayerNum == 1 && TopSize(m_entries[j - 1].tier) == TopSize(tier);
        // At an unchanged size the run would begin with the bit rate on which the ladder already
        // stands, so its first level is dropped. The nominal level survives, being at least one
        // step up.
        if (bRepeatsLastLevel) {
            run.lMin += lStep;
            --run.lCount;
        }
        return run;
    }

    // The rate follows the square of the bit rate, and never falls while the size stays.
    float TopFps(const EncodeTierConfig& tier, int64_t lBitrate, int64_t lNominal) const
    {
        const uint32_t top = TopIndex(tier);
        const float fShare = static_cast<float>(lBitrate) / static_cast<float>(lNominal);
        // Half the nominal bit rate gives a quarter of the frame rate, 7.5 instead of 30, before
        // the limits below apply.
        float fFps = tier.fFps[top] * fShare * fShare;
        if (!m_levels.empty() && TopSize(m_levels.back()) == TopSize(tier))
            fFps = std::max(fFps, m_levels.back().fFps[TopIndex(m_levels.back())]);
        // The tier's maximum is applied last, so it wins even over the rate carried on from the
        // level before.
        return std::min(std::max(fFps, tier.fMinFps[top]), tier.fMaxFps[top]);
    }

    // The copy of the lower layers serves as a template: each pass overwrites only the top layer
    // and then appends it.
    void AddLevels(const Entry& entry, EncodeParam level, const Run& run)
    {
        const EncodeTierConfig& tier = entry.tier;
        // The threshold of a small tier is its nominal level; that of the others their highest.
        const bool bUpToHighest = entry.ulSourceTier + 1 == m_thresholds.size() || !kSize360p.Exceeds(TopSize(tier));
        for (int64_t i = 0; i < run.lCount; ++i) {
            const int64_t lBitrate = run.lMin + i * run.lStep;
            SetLayer(level, tier, TopIndex(tier), TopFps(tier, lBitrate, run.lNominal), lBitrate);
            // Later levels overwrite earlier ones, so with bUpToHighest the tier's last level
            // remains. Otherwise only the nominal level matches, and the tier's own entry has the
            // final say over the sizes before it.
            if (bUpToHighest || lBitrate == run.lNominal)
                m_thresholds[entry.ulSourceTier] = static_cast<uint32_t>(m_levels.size());
            m_levels.push_back(level);
        }
    }

    const std::vector<Entry> m_entries;
    const bool m_bFixedStep;
    std::vector<EncodeParam> m_levels;
    std::vector<uint32_t> m_thresholds;
};

void TraceLadder(std::span<const EncodeParam> levels, std::span<const uint32_t> thresholds)
{
    Trace(kTraceInfo, "CParamCalculator::CalcEncodeParam, uiLevelNum = %d", static_cast<int>(levels.size()));
    for (uint32_t i = 0; i < thresholds.size(); ++i)
        Trace(kTraceInfo, "CParamCalculator::CalcEncodeParam, pLevelThresolds[%d] = %d", i, thresholds[i]);
    for (uint32_t i = 0; i < levels.size(); ++i) {
        const EncodeParam& level = levels[i];
        Trace(kTraceInfo, "CParamCalculator::CalcEncodeParam, level = %2d, spatial num = %1d", i,
              level.ulSpatialLayerNum);
        // The text has no place for the maximum, so its last number is the temporal count.
        for (uint32_t l = 0; l < level.ulSpatialLayerNum; ++l)
            Trace(kTraceInfo,
                  "CParamCalculator::CalcEncodeParam, layer = %1d, width = %4d, height = %4d, fps = %2.2f, "
                  "\t\t\tbitrate = %8d, min_bitrate = %8d, max_bitrate = 8d, temporal num = %1d",
                  l, level.ulWidth[l], level.ulHeight[l], level.fFps[l], level.ulBitrate[l], level.ulMinBitrate[l],
                  level.uTemporalLayerNum[l]);
    }
}

// From kMinStep at 160x90 to kMaxStep at 1280x720.
uint32_t StepForSize(Resolution size)
{
    const auto weight = [](Resolution s) {
        return std::pow(static_cast<float>(s.Area()) / kSize90p.Area(), kAreaExponent);
    };
    // 640x360 has a share of about 0.30, which makes 26100 and rounds to 25000. Sizes outside the
    // two ends are held by the clamp.
    const float fShare = (weight(size) - 1) / (weight(kSize720p) - 1);
    const int64_t lStep = RoundToGrain(Truncate(fShare * (kMaxStep - kMinStep) + kMinStep));
    return static_cast<uint32_t>(std::clamp<int64_t>(lStep, kMinStep, kMaxStep));
}

} // namespace

bool CParamCalculator::CalcEncodeParam(const EncodeTierConfig* pCfg, uint32_t ulCfgNum, bool bAsVideo,
                                       uint32_t* pLevelThresolds, EncodeParam* pEncodeParam, uint32_t* pulLevelNum,
                                       bool bFixedStep)
{
    if (!pCfg || !pLevelThresolds || !pEncodeParam || !pulLevelNum) {
        Trace(kTraceError,
              "CParamCalculator::CalcEncodeParam, pCfg = %d, bAsVideo, pLevelThresolds = %d, pEncodeParam = %d",
              pCfg != nullptr, pLevelThresolds != nullptr, pEncodeParam != nullptr);
        return false;
    }

    const std::span tiers(pCfg, ulCfgNum);
    // An empty list passes this test and succeeds with a level count of 0.
    if (!std::ranges::all_of(tiers, IsWellFormed)) {
        Trace(kTraceError, "CParamCalculator::CalcEncodeParam, a tier has no layers, size or frame rate");
        return false;
    }
    // A fixed step also turns off the sizes in between, so the ladder holds the given tiers alone.
    CLadderBuilder builder(ExpandTiers(tiers, bAsVideo, !bFixedStep), bFixedStep);
    if (!builder.Build()) {
        Trace(kTraceError, "CParamCalculator::CalcEncodeParam, the tiers need too many sizes or levels");
        return false;
    }

    // No capacity is passed in, so the caller must provide room for up to kMaxEncodeLevels levels
    // and one threshold per tier.
    std::ranges::copy(builder.Levels(), pEncodeParam);
    std::ranges::copy(builder.Thresholds(), pLevelThresolds);
    *pulLevelNum = static_cast<uint32_t>(builder.Levels().size());
    TraceLadder(builder.Levels(), builder.Thresholds());
    return true;
}

uint32_t CParamCalculator::CalcBitrate(Resolution size, float fFps, float fFactor)
{
    if (size.IsEmpty())
        return 0;
    const float fAreaShare = static_cast<float>(size.Area()) / kSize720p.Area();
    // The exponent shrinks with the area, so small pictures get more bits per pixel. At a quarter
    // of 720p it is 0.8 - 2 * 0.025 = 0.75, which gives about 636000 at 30 fps and factor 1.
    const float fExponent = kAreaExponent + kAreaExponentPerDoubling * std::log2(fAreaShare);
    return Truncate(fFactor * kReferenceBitrate * std::sqrt(fFps / kReferenceFps) * std::pow(fAreaShare, fExponent));
}

CParamCalculator::BitrateRange CParamCalculator::CalcLayerBitrateRange(const EncodeTierConfig& tier, bool bFixedStep)
{
    const uint32_t top = TopIndex(tier);
    const uint32_t ulBitrate = TopBitrate(tier, tier.fFps[top], tier.fBitrateFactor[top]);
    // Follows the square root of the frame rate, as CalcBitrate does: a nominal 400000 at 30 fps
    // becomes 100000 at 7.5 fps with a factor of 0.5.
    const auto at = [&](float fFps, float fFactor) {
        return Truncate(std::sqrt(fFps / tier.fFps[top]) * static_cast<float>(ulBitrate) * fFactor);
    };

    uint32_t ulStep = bFixedStep ? kMinStep : StepForSize(TopSize(tier));
    // Overrides the fixed step as well as the one by size.
    if (TopSize(tier).FitsIn(kSizeQvga) && tier.fBitrateFactor[top] < kThriftyFactor)
        ulStep = kBitrateGrain;
    return {ulBitrate, at(tier.fMinFps[top], tier.fMinBitrateFactor[top]),
            at(tier.fMaxFps[top], tier.fMaxBitrateFactor[top]), ulStep};
}

uint32_t CParamCalculator::SumLayerBitrate(const EncodeParam& level)
{
    // Summed in 64 bits, so that large layers saturate at UINT32_MAX instead of wrapping to a
    // small total.
    uint64_t ullSum = 0;
    for (const uint32_t ulBitrate : std::span(level.ulBitrate, level.ulSpatialLayerNum))
        ullSum += ulBitrate;
    return static_cast<uint32_t>(std::min<uint64_t>(ullSum, UINT32_MAX));
}

void CParamCalculator::GenEncodeControllerInfo(uint32_t ulConnectType, uint32_t ulAppProfile,
                                               EncodeControllerInfo& info)
{
    info.ulConnectType = ulConnectType;
    info.ulSingleLayerCodingFlag = ulConnectType != kConnectMultiLayer;
    info.ulUplinkFeedbackFlag = 1;
    // CNetworkFeedback reads this flag to decide whether the downlink counts, so for other connect
    // types only the uplink limits.
    info.ulDownlinkFeedbackFlag = ulConnectType == kConnectDownlinkFeedback;
    // The size and frame rate limits start wide open. ulAppProfile changes nothing here and is
    // only traced.
    info.ulSupportMaxWidth = info.ulSupportMaxHeight = info.ulSupportMaxFps = UINT32_MAX;
    Trace(kTraceInfo,
          "CParamCalculator::GenEncodeControllerInfo, ulConnectType = %d, ulAppProfile = %d, "
          "ulSingleLayerCodingFlag = %d, ulUplinkFeedbackFlag = %d, ulDownlinkFeedbackFlag = %d, "
          "\t\t\t\t\t  ulSupportMaxWidth = %d, ulSupportMaxHeight= %d, ulSupportMaxFps = %d",
          ulConnectType, ulAppProfile, info.ulSingleLayerCodingFlag, info.ulUplinkFeedbackFlag,
          info.ulDownlinkFeedbackFlag, info.ulSupportMaxWidth, info.ulSupportMaxHeight, info.ulSupportMaxFps);
}

} // namespace vantu
