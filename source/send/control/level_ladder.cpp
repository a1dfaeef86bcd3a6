/*
 * Holds the host's levels and answers questions about them by index, from the lowest level up. The
 * stored bit rates stay as the host gave them; the factors are applied to a copy on each reading,
 * so new factors take effect at once and never compound. The searches by bit rate go through the
 * same scaling.
 */
#include "send/control/level_ladder.h"

#include "send/control/param_calculator.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

constexpr size_t kMaxResolutionGroups = 10;
constexpr int kFactorScale = 10;

std::vector<uint32_t> FindResolutionGroups(std::span<const EncodeParam> levels)
{
    std::vector<uint32_t> groups;
    for (uint32_t i = 0; i < levels.size(); ++i) {
        // Takes the last index of each run: sizes A, A, B, B, B give 1 and 4. A size that comes
        // back later starts another run.
        if (i + 1 == levels.size() || TopSize(levels[i]) != TopSize(levels[i + 1]))
            groups.push_back(i);
    }
    return groups;
}

} // namespace

bool CLevelLadder::IsValid(std::span<const EncodeParam> levels)
{
    return !levels.empty() && std::ranges::all_of(levels, HasValidLayerCount<EncodeParam>) &&
           FindResolutionGroups(levels).size() <= kMaxResolutionGroups;
}

bool CLevelLadder::Equals(std::span<const EncodeParam> levels) const
{
    // The comparison is by bytes and stops after the temporal layer counts, since padding behind
    // them may differ between equal levels.
    constexpr size_t kSizeWithoutPadding = offsetof(EncodeParam, uTemporalLayerNum) + kMaxSpatialLayers;
    return std::ranges::equal(levels, m_levels, [](const EncodeParam& a, const EncodeParam& b) {
        return std::memcmp(&a, &b, kSizeWithoutPadding) == 0;
    });
}

void CLevelLadder::Assign(std::span<const EncodeParam> levels)
{
    m_levels.assign(levels.begin(), levels.end());
}

std::vector<uint32_t> CLevelLadder::ResolutionGroups() const
{
    return FindResolutionGroups(m_levels);
}

uint32_t CLevelLadder::CountFitting(Resolution capture) const
{
    uint32_t uiCount = 0;
    // Counting ends at the first level that is too large, even if a smaller one follows.
    while (uiCount < Count() && Size(uiCount).FitsIn(capture))
        ++uiCount;
    return uiCount;
}

uint32_t CLevelLadder::SumLayerBitrate(uint32_t uiLevel, const BitrateFactors& factors) const
{
    return CParamCalculator::SumLayerBitrate(Scaled(uiLevel, factors));
}

uint32_t CLevelLadder::FindLevelByBitrate(uint32_t uiMaxLevel, uint64_t ullBitrate) const
{
    // Searching downwards finds the highest fitting level without relying on rising bit rates.
    // Level 0 is returned even when it does not fit.
    uint32_t uiLevel = uiMaxLevel;
    while (uiLevel > 0 && SumLayerBitrate(uiLevel) > ullBitrate)
        --uiLevel;
    return uiLevel;
}

uint32_t CLevelLadder::FindLevelByTopBitrate(uint32_t uiMaxLevel, uint32_t ulBitrate) const
{
    uint32_t uiLevel = uiMaxLevel;
    while (uiLevel > 0 && Level(uiLevel).ulBitrate[LayerCount(uiLevel) - 1] > ulBitrate)
        --uiLevel;
    return uiLevel;
}

EncodeParam CLevelLadder::Scaled(uint32_t uiLevel, const BitrateFactors& factors) const
{
    EncodeParam level = m_levels[uiLevel];
    for (uint32_t i = 0; i < level.ulSpatialLayerNum; ++i) {
        // A negative factor raises the rate: 1000000 becomes 700000 with factor 3 and 1200000 with
        // factor -2. The 64-bit product cannot overflow, and the cap keeps the cast in range.
        const int64_t lScaled = int64_t{level.ulBitrate[i]} * (kFactorScale - factors[i]) / kFactorScale;
        level.ulBitrate[i] = static_cast<uint32_t>(std::min<int64_t>(lScaled, UINT32_MAX));
    }
    return level;
}

} // namespace vantu
