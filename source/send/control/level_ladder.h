#pragma once

#include "send/control/encode_config.h"

#include <vector>

namespace vantu {

// A level or a limit that is not known. Being the largest value, it limits nothing in a std::min.
constexpr uint32_t kNoLevel = UINT32_MAX;

// One for each spatial layer: factor F scales the host's bit rate by (10 - F) / 10.
using BitrateFactors = std::array<int8_t, kMaxSpatialLayers>;

// The host's levels, with the bit rates scaled by the current factors.
class CLevelLadder
{
public:
    // At least one level, each with a sound layer count, in at most ten runs of one top size.
    static bool IsValid(std::span<const EncodeParam> levels);

    bool Equals(std::span<const EncodeParam> levels) const;
    // The factors stay.
    void Assign(std::span<const EncodeParam> levels);

    uint32_t Count() const { return static_cast<uint32_t>(m_levels.size()); }
    EncodeParam Level(uint32_t uiLevel) const { return Scaled(uiLevel, m_factors); }
    uint32_t LayerCount(uint32_t uiLevel) const { return m_levels[uiLevel].ulSpatialLayerNum; }
    Resolution Size(uint32_t uiLevel) const { return TopSize(m_levels[uiLevel]); }
    float TopFps(uint32_t uiLevel) const { return m_levels[uiLevel].fFps[TopIndex(m_levels[uiLevel])]; }

    // The highest level of each run of one top size.
    std::vector<uint32_t> ResolutionGroups() const;
    // How many levels, from the bottom, are no larger than the capture.
    uint32_t CountFitting(Resolution capture) const;

    const BitrateFactors& Factors() const { return m_factors; }
    void SetFactors(const BitrateFactors& factors) { m_factors = factors; }

    uint32_t SumLayerBitrate(uint32_t uiLevel) const { return SumLayerBitrate(uiLevel, m_factors); }
    uint32_t SumLayerBitrate(uint32_t uiLevel, const BitrateFactors& factors) const;

    // The highest level up to uiMaxLevel whose layers together, or whose top layer, fit the bit rate; else 0.
    uint32_t FindLevelByBitrate(uint32_t uiMaxLevel, uint64_t ullBitrate) const;
    uint32_t FindLevelByTopBitrate(uint32_t uiMaxLevel, uint32_t ulBitrate) const;

private:
    EncodeParam Scaled(uint32_t uiLevel, const BitrateFactors& factors) const;

    std::vector<EncodeParam> m_levels;
    BitrateFactors m_factors{};
};

} // namespace vantu
