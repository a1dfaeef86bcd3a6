#include "tov/vpp/skin_smoother.h"

#include <algorithm>
#include <array>

namespace vantu::codec {
namespace {

// Skin of every tone falls into this box of chroma; the smoothing fades in over its outermost steps.
constexpr int16_t kSkinMinU = 76;
constexpr int16_t kSkinMaxU = 131;
constexpr int16_t kSkinMinV = 130;
constexpr int16_t kSkinMaxV = 178;
constexpr int kStrengthBits = 3;
constexpr int16_t kFullStrength = 1 << kStrengthBits;

// A neighbour pulls hardest when it differs by half of this, and not at all when it differs by this or more.
constexpr int16_t kEdgeContrast = 32;

// Two rings of neighbours. Sixteen parts of their pull are taken, so a quarter of the skin's own texture remains.
struct Offset
{
    int x;
    int y;
};
constexpr Offset kNeighbours[] = {{-1, -1}, {1, -1}, {-1, 1},  {1, 1},  {0, -2}, {-2, 0},
                                  {2, 0},   {0, 2},  {-1, -3}, {3, -1}, {-3, 1}, {1, 3}};
constexpr int kNeighbourCount = std::size(kNeighbours);
constexpr int kReach = 3;
constexpr int kPullBits = 4;

// A face covers more pixels in a larger picture, so the rings widen by one step for each so many rows.
constexpr int kRowsPerSpacing = 540;

using NeighbourRows = std::array<const uint8_t*, kNeighbourCount>;

// Writes the strength for each pixel of a pair of rows, and returns whether any is above zero.
bool FindSkin(const uint8_t* pU, const uint8_t* pV, uint8_t* __restrict pStrength, int chromaWidth)
{
    uint8_t any = 0;
    for (int x = 0; x < chromaWidth; ++x) {
        const int16_t insideU = std::min<int16_t>(pU[x] - kSkinMinU, kSkinMaxU - pU[x]);
        const int16_t insideV = std::min<int16_t>(pV[x] - kSkinMinV, kSkinMaxV - pV[x]);
        const auto strength = static_cast<uint8_t>(std::clamp<int16_t>(std::min(insideU, insideV), 0, kFullStrength));
        pStrength[2 * x] = strength;
        pStrength[2 * x + 1] = strength;
        any |= strength;
    }
    return any != 0;
}

// Written in 16-bit arithmetic without branches, for the vectoriser.
void SmoothRow(const uint8_t* pCentre, const NeighbourRows neighbours, const uint8_t* pStrength,
               uint8_t* __restrict pOut, int width)
{
    constexpr int kShift = kPullBits + kStrengthBits;
    for (int x = 0; x < width; ++x) {
        int16_t pull = 0;
#pragma GCC unroll 12
        for (const uint8_t* pNeighbour : neighbours) {
            const int16_t difference = pNeighbour[x] - pCentre[x];
            const int16_t upwards = std::max<int16_t>(kEdgeContrast - difference, 0);
            const int16_t downwards = std::min<int16_t>(-kEdgeContrast - difference, 0);
            pull += std::min(std::max(difference, downwards), upwards);
        }
        pOut[x] = pCentre[x] + (static_cast<int16_t>(pull * pStrength[x] + (1 << (kShift - 1))) >> kShift);
    }
}

} // namespace

tovResult CSkinSmoother::Smooth(const Picture& source, const Picture& destination)
{
    if (!source.SameSize(destination))
        return Code_InvalidArgument;

    const int spacing = 1 + std::min(source.width, source.height) / kRowsPerSpacing;
    const auto luma = m_luma.GetPlane(source.width, source.height, kReach * spacing);
    const auto strength = m_strength.GetPlane(source.width, 1);
    if (!luma || !strength)
        return Code_OutOfMemory;
    CopyPlane(source[kY], *luma);
    FillMargin(*luma, kReach * spacing);
    CopyPicture(source, destination);

    const Plane& u = source[kU];
    for (int chromaRow = 0; chromaRow < u.height && !u.Empty(); ++chromaRow) {
        if (!FindSkin(u.Row(chromaRow), source[kV].Row(chromaRow), strength->data, u.width))
            continue;
        for (const int y : {2 * chromaRow, 2 * chromaRow + 1}) {
            NeighbourRows neighbours;
            for (int i = 0; i < kNeighbourCount; ++i)
                neighbours[i] = luma->Row(y + kNeighbours[i].y * spacing) + kNeighbours[i].x * spacing;
            SmoothRow(luma->Row(y), neighbours, strength->data, destination[kY].Row(y), 2 * u.width);
        }
    }
    return Code_Ok;
}

} // namespace vantu::codec
