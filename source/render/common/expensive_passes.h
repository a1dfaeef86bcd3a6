// When the Direct3D back ends use their two expensive passes, and the badge that shows that upscaling is on.
#pragma once

#include "render/common/orientation.h"

#include <array>
#include <string_view>
#include <vector>

namespace vantu {

// Directional cubic convolution (DCC) doubles the luma of small frames only.
bool IsSmallEnoughForDcc(VantuSize source);
// Small enough, and shown on a larger area. The sizes may be mirrored.
bool IsWorthDcc(VantuSize source, VantuSize destination);

// What all three DCC shaders take.
std::array<float, 4> DccConstants(VantuSize luma);

// The cubic resampler serves reductions by more than one and less than this; scale is from CalcScaleRatio.
constexpr float kCustomBltMaxReduction = 4.0f;

constexpr bool IsWorthCustomBlt(float scale)
{
    return scale > 1.0f && scale < kCustomBltMaxReduction;
}

// What the resampler takes to bring source, a rectangle of the texture, to an unrotated size.
std::array<float, 8> CustomBltConstants(const VantuRect& source, VantuSize texture, VantuSize destination);

// A badge drawn as text: '.' is nothing, 'O' half white and 'o' white.
struct DccMarkArt
{
    std::array<std::string_view, 8> rows;

    VantuSize Size() const { return {int32_t(rows[0].size()), int32_t(rows.size())}; }
    // Top-down premultiplied BGRA, stretched to a texture of at least Size().
    std::vector<uint32_t> Texels(VantuSize texture) const;
};

// Where the badge goes on a frame shown at destination.
RectF DccMarkRect(const RectF& destination);

} // namespace vantu
