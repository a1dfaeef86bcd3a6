#include "render/support/reference_filters.h"

#include <algorithm>
#include <cmath>

namespace vantu {
namespace {

// Luma levels; NaN spreads from a tie to all that is computed from it.
class CDccModel
{
public:
    explicit CDccModel(const Image& grey) : m_size(grey.Size()), m_luma(CRawImage(grey, RawBufferType::kI444).Bytes())
    {}

    double Doubled(int x, int y) const
    {
        if (x % 2 == y % 2)
            return x % 2 ? Centre(x / 2, y / 2) : Y(x / 2, y / 2);
        return x % 2 ? BetweenColumns(x / 2, y / 2) : BetweenRows(x / 2, y / 2);
    }

private:
    int Column(int i) const { return std::clamp(i, 0, m_size.width - 1); }
    int Row(int j) const { return std::clamp(j, 0, m_size.height - 1); }
    int Y(int i, int j) const { return m_luma[Row(j) * m_size.width + Column(i)]; }

    // Between two corners of the square whose top left texel is (i, j).
    int Step(int i, int j, VantuPoint a, VantuPoint b) const
    {
        return std::abs(Y(Column(i) + a.x, Row(j) + a.y) - Y(Column(i) + b.x, Row(j) + b.y));
    }
    int Dv(int i, int j) const { return Step(i, j, {0, 0}, {0, 1}); }
    int Dh(int i, int j) const { return Step(i, j, {0, 0}, {1, 0}); }

    static double Choose(int nFirst, int nSecond, double ifFirst, double ifSecond, double otherwise)
    {
        if (nFirst != 0 && (20 * nFirst == 23 * nSecond || 20 * nSecond == 23 * nFirst))
            return NAN;
        return 20 * nFirst > 23 * nSecond ? ifFirst : 20 * nSecond > 23 * nFirst ? ifSecond : otherwise;
    }

    double Centre(int i, int j) const
    {
        i = Column(i);
        j = Row(j);
        int nRising = 0, nFalling = 0;
        for (int n = -1; n <= 1; ++n) {
            for (int m = -1; m <= 1; ++m) {
                nRising += Step(i + m, j + n, {1, 0}, {0, 1});
                nFalling += Step(i + m, j + n, {0, 0}, {1, 1});
            }
        }
        const double value =
            Choose(nRising, nFalling, (9 * (Y(i, j) + Y(i + 1, j + 1)) - Y(i - 1, j - 1) - Y(i + 2, j + 2)) / 16.0,
                   (9 * (Y(i + 1, j) + Y(i, j + 1)) - Y(i + 2, j - 1) - Y(i - 1, j + 2)) / 16.0,
                   (Y(i, j) + Y(i + 1, j) + Y(i, j + 1) + Y(i + 1, j + 1)) / 4.0);
        return std::clamp(value, 0.0, 255.0);
    }

    double BetweenColumns(int i, int j) const
    {
        int nVertical = 0;
        for (int m = -1; m <= 2; ++m)
            nVertical += Dv(i + m, j - 1) + Dv(i + m, j);
        const int nHorizontal = Dh(i, j - 1) + Dh(i - 1, j) + Dh(i, j) + Dh(i + 1, j) + Dh(i, j + 1);
        const double down = (Centre(i, j - 1) + Centre(i, j)) / 2, across = (Y(i, j) + Y(i + 1, j)) / 2.0;
        return Choose(8 * nHorizontal, 5 * nVertical, down, across, (down + across) / 2);
    }

    double BetweenRows(int i, int j) const
    {
        int nHorizontal = 0;
        for (int n = -1; n <= 2; ++n)
            nHorizontal += Dh(i - 1, j + n) + Dh(i, j + n);
        const int nVertical = Dv(i, j - 1) + Dv(i - 1, j) + Dv(i, j) + Dv(i + 1, j) + Dv(i, j + 1);
        const double down = (Y(i, j) + Y(i, j + 1)) / 2.0, across = (Centre(i - 1, j) + Centre(i, j)) / 2;
        return Choose(5 * nHorizontal, 8 * nVertical, down, across, (down + across) / 2);
    }

    VantuSize m_size;
    std::vector<uint8_t> m_luma;
};

// The shaders take 1/16 and 1/2 of the range for black and for no colour, not 16 and 128, which tints grey by one
// level.
Rgb ShadedGrey(double luma)
{
    constexpr double kBlackLevel = 255 / 16.0;
    constexpr double kChroma = 128 - 255 / 2.0;
    const auto channel = [&](double chromaWeight) {
        return Rgb(std::clamp(std::lround(1.164 * (luma - kBlackLevel) + chromaWeight * kChroma), 0L, 255L));
    };
    return channel(1.596) << 16 | channel(-0.392 - 0.813) << 8 | channel(2.017);
}

struct Tap
{
    int nTexel;
    double weight;
};

std::vector<Tap> CubicTaps(int nPixel, int nSource, int nDestination)
{
    const double scale = double(nSource) / nDestination;
    const double centre = (nPixel + 0.5) * scale;
    const double radius = 1.5 * scale + 1e-9;
    std::vector<Tap> taps;
    for (int i = std::max(int(std::ceil(centre - radius)), 0); i < std::min(int(centre + radius), nSource); ++i) {
        const double t = std::abs(i + 0.5 - centre) / (0.75 * scale);
        taps.push_back({i, t < 1   ? 1.5 * t * t * t - 2.5 * t * t + 1
                           : t < 2 ? -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2
                                   : 0});
    }
    return taps;
}

} // namespace

Image DoubledByDcc(const Image& grey)
{
    const CDccModel model(grey);
    Image doubled({2 * grey.width, 2 * grey.height}, kAnyColor);
    for (int y = 0; y < doubled.height; ++y) {
        for (int x = 0; x < doubled.width; ++x) {
            if (const double luma = model.Doubled(x, y); !std::isnan(luma))
                doubled.At(x, y) = ShadedGrey(std::round(luma));
        }
    }
    return doubled;
}

Image ReducedByCustomBlt(const Image& image, VantuSize size)
{
    Image reduced(size, 0);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            for (const int nShift : {0, 8, 16}) {
                double sum = 0, weights = 0;
                for (const Tap& row : CubicTaps(y, image.height, size.height)) {
                    for (const Tap& column : CubicTaps(x, image.width, size.width)) {
                        sum += row.weight * column.weight * (image.At(column.nTexel, row.nTexel) >> nShift & 0xFF);
                        weights += row.weight * column.weight;
                    }
                }
                reduced.At(x, y) |= std::clamp(std::lround(sum / weights), 0L, 255L) << nShift;
            }
        }
    }
    return reduced;
}

} // namespace vantu
