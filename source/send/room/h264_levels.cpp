/*
 * Turns the profile and level values of a capability into a profile_idc, a row of the level table
 * and limits in macroblocks and bit/s. A value is either an H.241 number or an idc shifted left by
 * kH264IdcShift, and IdcIn tells the two apart for both lookups. LimitsOf joins the pieces,
 * scaling the far end's figures to the table's units.
 */
#include "send/room/h264_levels.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace vantu {
namespace {

// Table A-1 of ITU-T H.264, with the level values of ITU-T H.241.
constexpr H264Level kLevels[] = {
    {10, 15, {1485, 99, 396, 64'000}},
    {9, 19, {1485, 99, 396, 128'000}}, // level 1b
    {11, 22, {3000, 396, 900, 192'000}},
    {12, 29, {6000, 396, 2376, 384'000}},
    {13, 36, {11880, 396, 2376, 768'000}},
    {20, 43, {11880, 396, 2376, 2'000'000}},
    {21, 50, {19800, 792, 4752, 4'000'000}},
    {22, 57, {20250, 1620, 8100, 4'000'000}},
    {30, 64, {40500, 1620, 8100, 10'000'000}},
    {31, 71, {108000, 3600, 18000, 14'000'000}},
    {32, 78, {216000, 5120, 20480, 20'000'000}},
    {40, 85, {245760, 8192, 32768, 20'000'000}},
    {41, 92, {245760, 8192, 32768, 50'000'000}},
    {42, 99, {522240, 8704, 34816, 50'000'000}},
    {50, 106, {589824, 22080, 110400, 135'000'000}},
    {51, 113, {983040, 36864, 184320, 240'000'000}},
};

struct ProfileBit
{
    uint32_t ulH241Bit;
    uint32_t profile_idc;
};

// The order matters for a mask with several bits: the first matching row wins, so Baseline goes
// ahead of Main.
constexpr ProfileBit kProfileBits[] = {{0x40, kProfileIdcBaseline},
                                       {0x20, kProfileIdcMain},
                                       {0x10, 88},
                                       {0x08, kProfileIdcHigh},
                                       {0x04, 110},
                                       {0x02, 122},
                                       {0x01, 244}};

// Nothing for a value of H.241.
std::optional<uint32_t> IdcIn(uint32_t ulValue)
{
    const uint32_t ulIdc = ulValue >> kH264IdcShift;
    // Shifting down and up again restores the value only if its low bits are clear, which marks an
    // idc.
    return ulIdc << kH264IdcShift == ulValue ? std::optional(ulIdc) : std::nullopt;
}

uint32_t Scale(uint32_t ulValue, uint32_t ulTimes, uint32_t ulOver = 1)
{
    // Multiplies in 64 bits and before dividing, so 3 units of DPB give 3 * 32768 / 384 = 256 and
    // not 255. A larger result than fits is held at UINT32_MAX.
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{ulValue} * ulTimes / ulOver, UINT32_MAX));
}

} // namespace

DecoderLimits DecoderLimits::RaisedTo(const DecoderLimits& other) const
{
    return {std::max(MaxMBPS, other.MaxMBPS), std::max(MaxFS, other.MaxFS), std::max(MaxDPB, other.MaxDPB),
            std::max(MaxBR, other.MaxBR)};
}

uint32_t ProfileIdcOf(uint32_t ulProfile)
{
    const auto found = std::ranges::find_if(kProfileBits, [=](ProfileBit bit) { return ulProfile & bit.ulH241Bit; });
    return IdcIn(ulProfile).value_or(found != std::end(kProfileBits) ? found->profile_idc : kProfileIdcHigh);
}

uint8_t FindLevelRow(uint32_t ulLevel)
{
    const std::optional<uint32_t> idc = IdcIn(ulLevel);
    // The last row is left out of the search, so a level that matches nothing ends on it, and the
    // index is valid for LevelAt, which checks no range.
    const auto found = std::find_if(std::begin(kLevels), std::end(kLevels) - 1, [&](const H264Level& level) {
        return idc ? level.level_idc == *idc : level.ulH241Value == ulLevel;
    });
    return static_cast<uint8_t>(found - std::begin(kLevels));
}

const H264Level& LevelAt(uint8_t uRow)
{
    return kLevels[uRow];
}

uint32_t MbpsFromH241(uint32_t ulValue)
{
    return Scale(ulValue, 500);
}

uint32_t FrameSizeFromH241(uint32_t ulValue)
{
    return Scale(ulValue, 256);
}

// The unit is 32768 bytes, and a macroblock has 384.
uint32_t DpbFromH241(uint32_t ulValue)
{
    return Scale(ulValue, 32768, 384);
}

uint32_t BitrateFromH241(uint32_t ulValue)
{
    return Scale(ulValue, 30000);
}

// A zero field leaves the level's limit. Level value 71 with max_fs 20 gives MaxFS 20 * 256 = 5120
// instead of 3600.
DecoderLimits LimitsOf(const H264Capability::CodecCap& capability)
{
    return LevelAt(FindLevelRow(capability.level))
        .limits.RaisedTo({MbpsFromH241(capability.max_mbps), FrameSizeFromH241(capability.max_fs),
                          DpbFromH241(capability.max_dpb), BitrateFromH241(capability.max_br_and_cpb)});
}

} // namespace vantu
