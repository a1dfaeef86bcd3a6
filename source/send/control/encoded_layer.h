#pragma once

#include <cstdint>
#include <span>

namespace vantu {

// How a picture starts a stream, numbered as in header-extension element 4.
enum IFlag : uint8_t
{
    kIFlagPredicted = 0,
    kIFlagKey = 1, // sharing data only
    kIFlagIdr = 2,
};

// One picture of one spatial layer, as an encoder wrapper hands it to its channel.
struct EncodedLayer
{
    std::span<const uint8_t> data{}; // the codec's, until the next frame is encoded
    uint8_t uSpatialId = 0;
    uint8_t uTemporalId = 0;
    uint8_t uTemporalLayerNum = 0;
    IFlag iFlag = kIFlagPredicted;
    bool bBase = false;
    bool bSyncPoint = false;
    uint16_t usLayerId = 0;
    uint16_t usRefLayerId = 0;
    uint16_t usRefIId = 0; // the last I picture, which may be this one
    uint8_t uAverageQp = 0;
    uint32_t ulIdrRepeatCount = 0; // desktop sharing: how often the last IDR request came again

    bool IsIdr() const { return iFlag == kIFlagIdr; }
    // Every receiver can start from it.
    bool IsKeyPicture() const { return IsIdr() || (iFlag == kIFlagKey && uTemporalId == 0); }
};

} // namespace vantu
