#include "transport/fec/fec_tables.h"

#include <algorithm>
#include <cmath>

namespace vantu {
namespace {

constexpr size_t kLossClassCount = kFecLossThresholds.size();
constexpr uint8_t kMaxTemporalLayers = 4;

// By layer count and temporal id.
constexpr int8_t kHighRateLevels[kMaxTemporalLayers][kMaxTemporalLayers] = {{0}, {0, 2}, {0, 2, 3}, {0, 1, 2, 3}};
constexpr int8_t kLowRateLevels[kMaxTemporalLayers][kMaxTemporalLayers] = {{1}, {1, 2}, {1, 2, 3}, {1, 1, 2, 3}};

// A level is given by its counts at four group sizes, for each loss class.
constexpr std::array<uint32_t, 4> kAnchorSizes{1, 8, 16, kFecMaxGroupSize};

struct Level
{
    uint8_t counts[kAnchorSizes.size()][kLossClassCount];
};

constexpr Level kPacketLevels[] = {
    {{{0, 1, 1, 2, 2, 3}, {1, 2, 3, 4, 5, 8}, {2, 2, 4, 6, 8, 13}, {3, 5, 10, 14, 21, 35}}},
    {{{0, 0, 1, 1, 1, 2}, {1, 1, 2, 3, 4, 6}, {1, 2, 3, 4, 6, 10}, {2, 4, 8, 12, 18, 31}}},
    {{{0, 0, 0, 0, 1, 1}, {0, 1, 1, 2, 3, 5}, {1, 1, 2, 4, 5, 9}, {2, 3, 7, 11, 16, 28}}},
    {{{0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 2}, {0, 0, 1, 2, 3, 5}, {0, 1, 4, 7, 11, 21}}},
};

constexpr Level kStrongestLevel = {
    {{1, 1, 1, 1, 2, 2}, {2, 2, 3, 4, 5, 8}, {2, 4, 5, 7, 8, 13}, {6, 9, 14, 19, 23, 38}}};

// The longer the round trip, the dearer a lost base picture, and the higher the level that the controller gives it.
constexpr Level kFixedLevels[] = {
    {{{0, 0, 1, 1, 1, 2}, {1, 1, 2, 3, 4, 6}, {2, 3, 4, 5, 6, 10}, {5, 7, 12, 17, 20, 34}}},
    {{{0, 1, 1, 1, 1, 2}, {1, 2, 2, 3, 4, 7}, {2, 3, 4, 6, 7, 11}, {5, 8, 13, 18, 21, 35}}},
    {{{1, 1, 1, 1, 2, 2}, {2, 2, 3, 4, 5, 7}, {2, 4, 5, 6, 7, 12}, {6, 8, 13, 18, 22, 37}}},
    kStrongestLevel,
    kStrongestLevel,
    kPacketLevels[2],
    kPacketLevels[3],
};

const Level& FindLevel(FecCountTable table, size_t level)
{
    if (table == FecCountTable::kPacketLevel)
        return kPacketLevels[std::min(level, std::size(kPacketLevels) - 1)];
    return kFixedLevels[std::min(level, std::size(kFixedLevels) - 1)];
}

// The losses that nineteen groups in twenty do not exceed.
double GetLikelyLosses(size_t lossClass, uint32_t ulSourceCount)
{
    constexpr double kPerThousand = 1e-3;
    constexpr double kDeviations = 1.645;
    const double dLoss = kFecLossThresholds[lossClass] * kPerThousand;
    const double dMean = ulSourceCount * dLoss;
    return dMean + kDeviations * std::sqrt(dMean * (1 - dLoss));
}

// Between two anchors the count grows as the likely losses do. Its rise from none is rounded up: most pictures are only
// a few packets long, and would otherwise travel bare at a strength that is meant to protect them.
uint8_t InterpolateCount(const Level& level, size_t lossClass, uint32_t ulSourceCount)
{
    size_t above = 1;
    while (kAnchorSizes[above] < ulSourceCount)
        ++above;
    const size_t below = above - 1;

    const double dLow = GetLikelyLosses(lossClass, kAnchorSizes[below]);
    const double dHigh = GetLikelyLosses(lossClass, kAnchorSizes[above]);
    const double dShare = (GetLikelyLosses(lossClass, ulSourceCount) - dLow) / (dHigh - dLow);
    const int iRise = level.counts[above][lossClass] - level.counts[below][lossClass];
    const auto uCount = static_cast<uint8_t>(level.counts[below][lossClass] + std::lround(dShare * iRise));
    const bool bSmallGroup = below == 0 && ulSourceCount > 1;
    return bSmallGroup && uCount == 0 && iRise > 0 ? 1 : uCount;
}

} // namespace

int8_t GetTemporalLayerFecLevel(uint8_t uLayerCount, uint8_t uTemporalId, bool bHighRate)
{
    if (uLayerCount > kMaxTemporalLayers || uTemporalId >= uLayerCount)
        return kNoFecLevel;
    return (bHighRate ? kHighRateLevels : kLowRateLevels)[uLayerCount - 1][uTemporalId];
}

uint8_t GetFecLossClass(uint16_t usLoss)
{
    uint8_t uClass = 0;
    while (uClass < kLossClassCount - 1 && kFecLossThresholds[uClass] < usLoss)
        ++uClass;
    return uClass;
}

uint8_t GetFecPacketCount(uint8_t uLossClass, uint8_t uLevel, FecCountTable table, uint32_t ulSourceCount)
{
    return static_cast<uint8_t>(BuildFecClassList(uLossClass, uLevel, table, ulSourceCount).size());
}

std::vector<uint8_t> BuildFecClassList(uint8_t uLossClass, uint8_t uLevel, FecCountTable table, uint32_t ulSourceCount)
{
    std::vector<uint8_t> classes;
    if (ulSourceCount == 0)
        return classes;

    const Level& level = FindLevel(table, uLevel);
    for (uint8_t uClass = 0; uClass <= uLossClass && uClass < kLossClassCount; ++uClass) {
        const uint8_t uCount = InterpolateCount(level, uClass, std::min(ulSourceCount, kFecMaxGroupSize));
        if (uCount > classes.size())
            classes.resize(uCount, uClass);
    }
    return classes;
}

} // namespace vantu
