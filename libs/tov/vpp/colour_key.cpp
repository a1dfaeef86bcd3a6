#include "tov/vpp/colour_key.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantu::codec {
namespace {

// Distances are sums of absolute differences in U and V.
constexpr float kLeastTolerance = 7;
constexpr float kTolerancePerSaturation = 0.18f;
constexpr float kTolerancePerSpread = 2;
constexpr uint32_t kLargestSpread = 12;
constexpr float kSoftEdge = 0.6f; // beyond the tolerance, as a share of it

// Shadows and highlights scale a colour without changing its hue. A vivid backdrop is still recognised in a deep
// shadow; a grey one has nothing but its brightness to be known by, and is allowed far less.
constexpr float kVividSaturation = 60;
constexpr float kGreyShading = 0.15f;
constexpr float kVividShading = 0.55f;
constexpr float kPenaltyPerLumaStep = 0.75f;

constexpr int kPatchSize = 8; // in chroma samples
constexpr int kPatchesPerSide = 9;

// Limited-range BT.601, with the offsets taken off.
struct Colour
{
    float y = 0;
    float u = 0;
    float v = 0;
};

uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, float{UINT8_MAX}));
}

Colour ColourOf(const tovBgStatInfo& s)
{
    return {0.257f * s.r + 0.504f * s.g + 0.098f * s.b, -0.148f * s.r - 0.291f * s.g + 0.439f * s.b,
            0.439f * s.r - 0.368f * s.g - 0.071f * s.b};
}

tovBgStatInfo StatisticsOf(const Colour& c, float spread)
{
    const float grey = 1.164f * c.y;
    return {ToByte(spread), ToByte(grey + 1.596f * c.v), ToByte(grey - 0.392f * c.u - 0.813f * c.v),
            ToByte(grey + 2.017f * c.u)};
}

Colour ColourAt(const Picture& picture, int chromaX, int chromaY)
{
    return {static_cast<float>(picture[kY].Row(2 * chromaY)[2 * chromaX] - kBlackLuma),
            static_cast<float>(picture[kU].Row(chromaY)[chromaX] - kNeutralChroma),
            static_cast<float>(picture[kV].Row(chromaY)[chromaX] - kNeutralChroma)};
}

bool IsBackdrop(const CColourKey& key, const tovBgStatInfo& patch)
{
    const Colour c = ColourOf(patch);
    return key.Opacity(ToByte(c.y + kBlackLuma), ToByte(c.u + kNeutralChroma), ToByte(c.v + kNeutralChroma)) == 0;
}

using Patches = std::array<tovBgStatInfo, 3 * kPatchesPerSide>;

// Along the top, the left and the right.
Patches SampleBorder(const Picture& picture)
{
    const auto along = [](int side, int i) { return side * (2 * i + 1) / (2 * kPatchesPerSide); };
    Patches patches;
    for (int i = 0; i < kPatchesPerSide; ++i) {
        patches[3 * i] = SampleBackdrop(picture, along(picture.width, i), along(picture.height, 0));
        patches[3 * i + 1] = SampleBackdrop(picture, along(picture.width, 0), along(picture.height, i));
        patches[3 * i + 2] =
            SampleBackdrop(picture, along(picture.width, kPatchesPerSide - 1), along(picture.height, i));
    }
    return patches;
}

} // namespace

CColourKey::CColourKey(const tovBgStatInfo& statistics)
{
    const Colour key = ColourOf(statistics);
    const float saturation = std::abs(key.u) + std::abs(key.v);
    const float shading = std::lerp(kGreyShading, kVividShading, std::min(saturation / kVividSaturation, 1.0f));
    for (int y = 0; y <= UINT8_MAX; ++y) {
        const auto luma = static_cast<float>(y - kBlackLuma);
        const float light = std::clamp(luma / std::max(key.y, 1.0f), 1 - shading, 1 + shading);
        m_shades[y] = {ToByte(light * key.u + kNeutralChroma), ToByte(light * key.v + kNeutralChroma),
                       ToByte(kPenaltyPerLumaStep * std::abs(luma - light * key.y))};
    }

    const float tolerance = kLeastTolerance + kTolerancePerSaturation * saturation +
                            kTolerancePerSpread * std::min(statistics.info, kLargestSpread);
    for (size_t distance = 0; distance < std::size(m_opacity); ++distance)
        m_opacity[distance] = ToByte(UINT8_MAX * (distance - tolerance) / (kSoftEdge * tolerance));
}

tovBgStatInfo SampleBackdrop(const Picture& picture, int x, int y)
{
    const Plane& chroma = picture[kU];
    const int width = std::min(kPatchSize, chroma.width);
    const int height = std::min(kPatchSize, chroma.height);
    const int left = std::clamp(x / 2 - width / 2, 0, chroma.width - width);
    const int top = std::clamp(y / 2 - height / 2, 0, chroma.height - height);
    const int count = width * height;
    const auto sample = [&](int i) { return ColourAt(picture, left + i % width, top + i / width); };

    Colour mean;
    for (int i = 0; i < count; ++i) {
        const Colour c = sample(i);
        mean = {mean.y + c.y / count, mean.u + c.u / count, mean.v + c.v / count};
    }
    float spread = 0;
    for (int i = 0; i < count; ++i)
        spread += (std::abs(sample(i).u - mean.u) + std::abs(sample(i).v - mean.v)) / count;
    return StatisticsOf(mean, spread);
}

tovBgStatInfo FindBackdrop(const Picture& picture)
{
    Patches patches = SampleBorder(picture);
    // A patch that straddles an edge has a wide spread, which must not win it votes.
    const auto matches = [](const tovBgStatInfo& candidate) {
        return [key = CColourKey({0, candidate.r, candidate.g, candidate.b})](const tovBgStatInfo& patch) {
            return IsBackdrop(key, patch);
        };
    };
    tovBgStatInfo winner;
    ptrdiff_t mostVotes = -1;
    for (const tovBgStatInfo& candidate : patches) {
        const ptrdiff_t votes = std::count_if(patches.begin(), patches.end(), matches(candidate));
        if (votes > mostVotes) {
            mostVotes = votes;
            winner = candidate;
        }
    }

    // The voter of median brightness reaches equally far into the shadows and the highlights.
    const auto votersEnd = std::partition(patches.begin(), patches.end(), matches(winner));
    std::sort(patches.begin(), votersEnd, [](const auto& a, const auto& b) { return ColourOf(a).y < ColourOf(b).y; });
    return patches[mostVotes / 2];
}

} // namespace vantu::codec
