// Helpers for the two descriptions of a layered stream: a ladder's EncodeParam and the codec's EncodeConfig.
#pragma once

#include "tov/tov.h"
#include "vantu/encode_param.h"

#include <algorithm>
#include <array>
#include <span>

namespace vantu {

constexpr uint32_t kMaxTemporalLayers = 4;

// Values of the layer_qos_level, nSeqQosLevel and complx_level hints.
constexpr uint32_t kQosLow = 0;
constexpr uint32_t kQosNormal = 1;
constexpr uint32_t kQosHigh = 2;
constexpr uint32_t kComplexityLow = 0;
constexpr uint32_t kComplexityNormal = 1;

// The profile of a channel, or of the worst receiver, on a mobile device. Such a sender starts in low-complexity mode.
constexpr uint32_t kProfileMobile = 1;

constexpr int64_t kSourceLevelHigh = 1; // nSourceLevel of a clean source, such as a screen
constexpr float kMinScreenFps = 0.1f;
constexpr uint32_t kKeyPicturePeriod = 30; // seconds
constexpr uint8_t kMaxReferenceFrames = 16;

struct Resolution
{
    uint32_t ulWidth = 0;
    uint32_t ulHeight = 0;

    constexpr uint64_t Area() const { return uint64_t{ulWidth} * ulHeight; }
    constexpr bool IsEmpty() const { return ulWidth == 0 || ulHeight == 0; }
    constexpr bool FitsIn(Resolution other) const { return ulWidth <= other.ulWidth && ulHeight <= other.ulHeight; }
    constexpr bool Exceeds(Resolution other) const { return ulWidth > other.ulWidth && ulHeight > other.ulHeight; }
    constexpr Resolution RoundedUpToEven() const { return {ulWidth + ulWidth % 2, ulHeight + ulHeight % 2}; }
    constexpr Resolution LimitedTo(Resolution limit) const
    {
        return {std::min(ulWidth, limit.ulWidth), std::min(ulHeight, limit.ulHeight)};
    }
    bool operator==(const Resolution&) const = default;
};

constexpr Resolution kSize90p{160, 90};
constexpr Resolution kSize180p{320, 180};
constexpr Resolution kSizeQvga{320, 240};
constexpr Resolution kSize270p{480, 270};
constexpr Resolution kSize360p{640, 360};
constexpr Resolution kSize540p{960, 540};
constexpr Resolution kSize720p{1280, 720};

// A layer at this rate or above is worth a third temporal layer.
constexpr float kThreeTemporalLayersFps = 18.0f;

constexpr uint8_t TemporalLayersForFps(float fFps)
{
    return fFps >= kThreeTemporalLayersFps ? 3 : 2;
}

// What a ladder's info says of the coding.
constexpr bool IsFecCoupled(const EncodeControllerInfo& info)
{
    return info.ulConnectType == kConnectFecCoupled;
}

constexpr bool HasTemporalLayers(const EncodeControllerInfo& info)
{
    return info.ulConnectType != kConnectNoTemporalLayers;
}

constexpr bool IsSingleLayer(const EncodeControllerInfo& info)
{
    return info.ulSingleLayerCodingFlag != 0;
}

constexpr bool IsValid(const PerfCtrlInfo* pInfo)
{
    return pInfo && pInfo->iHistoryFlag >= 1 && pInfo->iReserved >= 0 && !(pInfo->fReserved < 0);
}

// These serve EncodeParam and EncodeTierConfig, once HasValidLayerCount holds.
template <class Level>
constexpr bool HasValidLayerCount(const Level& level)
{
    return level.ulSpatialLayerNum >= 1 && level.ulSpatialLayerNum <= kMaxSpatialLayers;
}

template <class Level>
constexpr uint32_t TopIndex(const Level& level)
{
    return level.ulSpatialLayerNum - 1;
}

template <class Level>
constexpr Resolution LayerSize(const Level& level, uint32_t ulLayer)
{
    return {level.ulWidth[ulLayer], level.ulHeight[ulLayer]};
}

template <class Level>
constexpr Resolution TopSize(const Level& level)
{
    return LayerSize(level, TopIndex(level));
}

inline std::span<LayerEncodeConfig> Layers(const EncodeConfig& config)
{
    return {config.pLayers, static_cast<size_t>(config.nSpatialLayerNum)};
}

inline Resolution SizeOf(const LayerEncodeConfig& layer)
{
    return {layer.width, layer.height};
}

// An EncodeConfig together with the layer records and temporal rates that it points to.
class COwnedEncodeConfig : public EncodeConfig
{
public:
    COwnedEncodeConfig();
    COwnedEncodeConfig(const COwnedEncodeConfig&) = delete;
    COwnedEncodeConfig& operator=(const COwnedEncodeConfig&) = delete;

    // The copied layers keep pointing at the source's temporal rates.
    void CopyEncodeConfig(const EncodeConfig& source);

    // Sets the header and leaves no layers.
    void Start(uint16_t usConnectMode, int64_t llSourceLevel, float fInputFps);

    // Appends a software-coded high-profile layer with one temporal layer, for the caller to adjust.
    LayerEncodeConfig& AddLayer(Resolution size, float fFps, uint32_t ulBitrate);

    void SetInputRate(float fFps) { nInputFrameRate = nActualFrameRate = fFps; }

private:
    std::array<LayerEncodeConfig, kMaxSpatialLayers> m_layers{};
    std::array<std::array<float, kMaxTemporalLayers>, kMaxSpatialLayers> m_temporalRates{};
};

} // namespace vantu
