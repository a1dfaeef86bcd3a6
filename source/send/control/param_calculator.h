#pragma once

#include "send/control/encode_config.h"

namespace vantu {

// Turns a few quality tiers into the level ladder that the encode controllers walk.
class CParamCalculator
{
public:
    struct BitrateRange
    {
        uint32_t ulBitrate;
        uint32_t ulMin;
        uint32_t ulMax;
        uint32_t ulStep;
    };

    // Writes one threshold for each tier and at most kMaxEncodeLevels levels. With bFixedStep no sizes are
    // interpolated and all but the smallest tiers climb in steps of 20 kbit/s. False, with nothing written, for a
    // null pointer, a malformed tier, more than eight sizes or a ladder that is too long.
    [[nodiscard]] static bool CalcEncodeParam(const EncodeTierConfig* pCfg, uint32_t ulCfgNum, bool bAsVideo,
                                              uint32_t* pLevelThresolds, EncodeParam* pEncodeParam,
                                              uint32_t* pulLevelNum, bool bFixedStep);

    // Bit/s; 1800000 for 1280x720 at 30 frames per second and factor 1.
    static uint32_t CalcBitrate(Resolution size, float fFps, float fFactor);

    // For the tier's top layer.
    static BitrateRange CalcLayerBitrateRange(const EncodeTierConfig& tier, bool bFixedStep);

    static uint32_t SumLayerBitrate(const EncodeParam& level);

    static void GenEncodeControllerInfo(uint32_t ulConnectType, uint32_t ulAppProfile, EncodeControllerInfo& info);
};

} // namespace vantu
