#include "tov/vpp/cubic_doubler.h"

#include <libyuv/planar_functions.h>

#include <algorithm>

namespace vantu::codec {
namespace {

constexpr int kTaps = 4;
constexpr int kMargin = 2;

// The 4 x 4 known samples around each of a row of new ones: sample [m][n] of new sample x is rows[m][n][x].
struct Neighbourhood
{
    const uint8_t* rows[kTaps][kTaps];
};

uint8_t Difference(uint8_t a, uint8_t b)
{
    return std::max(a, b) - std::min(a, b);
}

// Sixteen times the value midway between b and c.
int16_t Cubic(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return 9 * (b + c) - a - d;
}

// Whether one direction's differences exceed the other's by more than an eighth.
bool ClearlyMore(int16_t a, int16_t b)
{
    return a > static_cast<int16_t>(b + (b >> 3));
}

// Written in 16-bit arithmetic without branches, for the vectoriser.
void InterpolateRow(const Neighbourhood neighbours, uint8_t* __restrict pOut, int width)
{
    const auto& p = neighbours.rows;
    for (int x = 0; x < width; ++x) {
        int16_t fallingChange = 0;
        int16_t risingChange = 0;
#pragma GCC unroll 3
        for (int m = 0; m < kTaps - 1; ++m) {
#pragma GCC unroll 3
            for (int n = 0; n < kTaps - 1; ++n) {
                fallingChange += Difference(p[m][n][x], p[m + 1][n + 1][x]);
                risingChange += Difference(p[m + 1][n][x], p[m][n + 1][x]);
            }
        }
        const int16_t falling = Cubic(p[0][0][x], p[1][1][x], p[2][2][x], p[3][3][x]);
        const int16_t rising = Cubic(p[3][0][x], p[2][1][x], p[1][2][x], p[0][3][x]);
        const int16_t first = ClearlyMore(fallingChange, risingChange) ? rising : falling;
        const int16_t second = ClearlyMore(risingChange, fallingChange) ? falling : rising;
        const int16_t value = static_cast<int16_t>(first + second + 16) >> 5;
        pOut[x] = static_cast<uint8_t>(std::clamp<int16_t>(value, 0, UINT8_MAX));
    }
}

// The known samples of the doubled plane: the source's at even coordinates, the centres between them at odd ones.
struct Lattice
{
    Plane corners;
    Plane centres;

    const uint8_t* At(int x, int y) const { return (x & 1 ? centres : corners).Row(y >> 1) + (x >> 1); }

    // A centre lies in a square grid of corners.
    Neighbourhood AroundCentres(int y) const
    {
        Neighbourhood neighbours;
        for (int m = 0; m < kTaps; ++m) {
            for (int n = 0; n < kTaps; ++n)
                neighbours.rows[m][n] = At(2 * n - 2, y + 2 * m - 3);
        }
        return neighbours;
    }

    // Every other sample lies in the same grid turned by 45 degrees, made of corners and centres.
    Neighbourhood AroundSides(int x, int y) const
    {
        Neighbourhood neighbours;
        for (int m = 0; m < kTaps; ++m) {
            for (int n = 0; n < kTaps; ++n)
                neighbours.rows[m][n] = At(x + m + n - 3, y + m - n);
        }
        return neighbours;
    }
};

void Interleave(const uint8_t* pEven, const uint8_t* pOdd, uint8_t* pOut, int width)
{
    libyuv::MergeUVPlane(pEven, 0, pOdd, 0, pOut, 0, width, 1);
}

} // namespace

tovResult CCubicDoubler::Double(const Picture& source, const Picture& destination)
{
    if (destination.width != 2 * source.width || destination.height != 2 * source.height)
        return Code_InvalidArgument;

    tovResult result = DoubleLuma(source[kY], destination[kY]);
    for (int i = kU; i <= kV && result == Code_Ok; ++i)
        result = m_scaler.Scale(source[i], destination[i]);
    return result;
}

tovResult CCubicDoubler::DoubleLuma(const Plane& source, const Plane& destination)
{
    const int width = source.width;
    const auto corners = m_corners.GetPlane(width, source.height, kMargin);
    const auto centres = m_centres.GetPlane(width, source.height, kMargin);
    const auto sides = m_row.GetPlane(width, 1);
    if (!corners || !centres || !sides)
        return Code_OutOfMemory;
    const Lattice lattice{*corners, *centres};

    CopyPlane(source, *corners);
    FillMargin(*corners, kMargin);
    for (int y = 0; y < source.height; ++y)
        InterpolateRow(lattice.AroundCentres(2 * y + 1), centres->Row(y), width);
    FillMargin(*centres, kMargin);

    for (int y = 0; y < source.height; ++y) {
        InterpolateRow(lattice.AroundSides(1, 2 * y), sides->data, width);
        Interleave(corners->Row(y), sides->data, destination.Row(2 * y), width);
        InterpolateRow(lattice.AroundSides(0, 2 * y + 1), sides->data, width);
        Interleave(sides->data, centres->Row(y), destination.Row(2 * y + 1), width);
    }
    return Code_Ok;
}

} // namespace vantu::codec
