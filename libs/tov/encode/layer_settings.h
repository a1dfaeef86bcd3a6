#pragma once

#include "tov/encode/layer_coder.h"

namespace vantu::codec {

enum class StreamForm
{
    kLayered, // one stream for each spatial layer, its pictures tagged
    kSharing, // the same with a chain for each temporal layer
    kRoom,    // plain H.264
};

StreamForm StreamFormOf(tovCodecKind kind, const EncodeConfig& config);

// Everything that the configuration says about one spatial layer.
struct LayerSettings
{
    CLayerCoder::Settings coder;
    int width = 0; // of the content, which the coded picture may pad
    int height = 0;
    uint8_t levelRow = kTovNoLevel;

    // Returns false, changing nothing, for rates that are not positive.
    [[nodiscard]] bool SetRates(float inputRate, float layerRate);
};

// Nothing if the layer cannot be coded as asked.
std::optional<LayerSettings> TranslateConfig(tovCodecKind kind, const EncodeConfig& config,
                                             const LayerEncodeConfig& layer);

} // namespace vantu::codec
