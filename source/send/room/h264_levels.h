// The levels of H.264, and the two ways in which a capability names a profile or a level.
#pragma once

#include "vantu/room_channels.h"

#include <cstdint>

namespace vantu {

constexpr uint32_t kMacroblockSide = 16;

constexpr uint32_t kProfileIdcBaseline = 66;
constexpr uint32_t kProfileIdcMain = 77;
constexpr uint32_t kProfileIdcHigh = 100;

// What a decoder manages.
struct DecoderLimits
{
    uint32_t MaxMBPS = 0; // macroblocks per second
    uint32_t MaxFS = 0;   // macroblocks in a picture
    uint32_t MaxDPB = 0;  // macroblocks in the picture buffer
    uint32_t MaxBR = 0;   // bit/s

    // A far end's own limits can only raise those of its level.
    DecoderLimits RaisedTo(const DecoderLimits& other) const;
};

struct H264Level
{
    uint32_t level_idc;
    uint32_t ulH241Value;
    DecoderLimits limits;
};

// Both take the values of H264Capability. A level is known by its row, as in LayerEncodeConfig::level.
uint32_t ProfileIdcOf(uint32_t ulProfile);
uint8_t FindLevelRow(uint32_t ulLevel);
const H264Level& LevelAt(uint8_t uRow);

// From the units of H.241.
uint32_t MbpsFromH241(uint32_t ulValue);
uint32_t FrameSizeFromH241(uint32_t ulValue);
uint32_t DpbFromH241(uint32_t ulValue);
uint32_t BitrateFromH241(uint32_t ulValue);

DecoderLimits LimitsOf(const H264Capability::CodecCap& capability);

} // namespace vantu
