/*
 * Computes test images from coordinates and frame numbers alone, so each run sees the same pixels.
 * Painters return a colour for a pixel, whereas MovingScene and TextScreen fill I420 planes
 * directly. Noise supplies grain as well as glyph shapes from a hash, so no state passes between
 * calls.
 */
#include "scenes.h"

#include <algorithm>
#include <cmath>

namespace vantu::test {
namespace {

// A triangle wave between 0 and half the period.
int Wave(int position, int period)
{
    // Starts at the top: with a period of 128, position 0 gives 64, 64 gives 0 and 127 gives 63.
    // Positions must not be negative, as the remainder would be too and -1 would give 65.
    return std::abs(position % period - period / 2);
}

} // namespace

Painter Solid(Rgb colour)
{
    return [=](int, int) { return colour; };
}

Painter Quadrants(int width, int height, Rgb first, Rgb second, Rgb third, Rgb fourth)
{
    return [=](int x, int y) {
        return y < height / 2 ? (x < width / 2 ? first : second) : (x < width / 2 ? fourth : third);
    };
}

Painter ColourBars(int width, int height)
{
    return [=](int x, int y) {
        constexpr Rgb kBars[] = {kWhite, kRed, kGreen, kBlue, kSkin, kBlack, {238, 238, 17}};
        // At a width of 201 the limit is column 199, so column 200 takes the colour of the chroma
        // pair before it.
        return kBars[(std::min(x, (width & ~1) - 1) / 4 + std::min(y, (height & ~1) - 1) / 4) % std::size(kBars)];
    };
}

int Noise(int x, int y, int seed, int amplitude)
{
    uint32_t hash = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    hash = (hash ^ hash >> 15) * 0x2C1B3C6Du;
    // The cast comes before the subtraction, which would otherwise wrap in unsigned arithmetic. An
    // amplitude of 1 yields -1, 0 or 1.
    return static_cast<int>((hash ^ hash >> 13) % (2 * amplitude + 1)) - amplitude;
}

CTestPicture MovingScene(int width, int height, int frame)
{
    CTestPicture picture(VIDEOFMT_I420, width, height);
    const int radius = height / 5;
    const int ballX = Wave(frame * (width / 60 + 1), 2 * width);
    const int ballY = radius + Wave(frame * 3, 6 * radius);
    for (int y = 0; y < height; ++y) {
        uint8_t* pRow = &picture.At(0, 0, y);
        for (int x = 0; x < width; ++x) {
            const int dx = x - ballX;
            const int dy = y - ballY;
            const int u = x + frame;
            // Adding the radius keeps the argument of Wave from going negative inside the ball.
            // With the noise added below, the ball spans 168 to 220 and the landscape 34 to 153,
            // so the two never blend and the cast to a byte loses nothing.
            const int value = dx * dx + dy * dy < radius * radius
                                  ? 170 + 3 * Wave(dx * dx / 8 + dy + radius + 2 * frame, 32)
                                  : 50 + Wave(u + y, 128) + Wave(3 * u + 7 * y, 46) + Noise(u / 8, y / 8, 0, 14);
            pRow[x] = static_cast<uint8_t>(value + Noise(x, y, frame, 2));
        }
    }
    picture.Fill(1, [=](int x, int y) { return 100 + Wave(x + frame / 2 + y, 100); });
    picture.Fill(2, [=](int x, int y) { return 110 + Wave(x + frame / 2 + 3 * y, 70); });
    return picture;
}

CTestPicture TextScreen(int width, int height, int glyphs, int page)
{
    constexpr int kCellWidth = 8;
    constexpr int kCellHeight = 14;
    CTestPicture picture(VIDEOFMT_I420, width, height);
    picture.Fill(0, [=](int x, int y) {
        const int glyph = y / kCellHeight * (width / kCellWidth + 1) + x / kCellWidth;
        const bool bInCell = x % kCellWidth < 6 && y % kCellHeight < 10;
        // The noise is positive for about a third of its inputs, and y / 3 makes strokes up to
        // three rows tall. A higher glyph count only adds ink, while another page reshapes every
        // glyph.
        const bool bInk = glyph < glyphs && bInCell && Noise(x, y / 3, page, 1) > 0;
        return bInk ? 16 : 235;
    });
    for (const int plane : {1, 2})
        picture.Fill(plane, [](int, int) { return 128; });
    return picture;
}

Painter GreenScreen(int width, int height)
{
    return [=](int x, int y) {
        const double radius = std::hypot(x - width / 2, y - height / 2) / (height / 3);
        const bool bHair = y < height / 2 - height / 5;
        const Rgb colour = radius > 1 ? kGreen : bHair ? Rgb{30, 25, 20} : kSkin;
        const int light = radius > 1 ? 75 + 40 * x / width : 100;
        // Needs no clamping: the extremes are 20 - 6 = 14 for the blue of the hair and 221 + 6 =
        // 227 for the red of the skin.
        const auto lit = [&](int value, int seed) { return value * light / 100 + Noise(x, y, seed, 6); };
        return Rgb{lit(colour.r, 1), lit(colour.g, 2), lit(colour.b, 3)};
    };
}

} // namespace vantu::test
