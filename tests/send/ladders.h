#pragma once

#include "send/control/param_calculator.h"

#include <ostream>
#include <vector>

namespace vantu {

inline void PrintTo(const Resolution& size, std::ostream* pOut)
{
    *pOut << size.ulWidth << 'x' << size.ulHeight;
}

struct LayerSpec
{
    Resolution size;
    float fFps;
    uint32_t ulBitrate;
};

inline EncodeParam MakeLevel(std::initializer_list<LayerSpec> layers)
{
    EncodeParam level{};
    for (const LayerSpec& layer : layers) {
        const uint32_t i = level.ulSpatialLayerNum++;
        level.ulWidth[i] = layer.size.ulWidth;
        level.ulHeight[i] = layer.size.ulHeight;
        level.fFps[i] = layer.fFps;
        level.ulBitrate[i] = layer.ulBitrate;
    }
    return level;
}

// Twelve levels of one layer, 100 kbit/s apart: four each of 180p, 360p and 720p, at 15, 20, 25 and 30 fps.
inline std::vector<EncodeParam> SingleLayerLadder()
{
    std::vector<EncodeParam> levels;
    for (const Resolution size : {kSize180p, kSize360p, kSize720p}) {
        for (const float fFps : {15.0f, 20.0f, 25.0f, 30.0f})
            levels.push_back(MakeLevel({{size, fFps, static_cast<uint32_t>(levels.size() + 1) * 100'000}}));
    }
    return levels;
}

inline EncodeControllerInfo MakeInfo(uint32_t ulConnectType, Resolution capture = {})
{
    EncodeControllerInfo info{};
    CParamCalculator::GenEncodeControllerInfo(ulConnectType, 0, info);
    info.ulCaptWidth = capture.ulWidth;
    info.ulCaptHeight = capture.ulHeight;
    return info;
}

} // namespace vantu
