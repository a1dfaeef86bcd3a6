// Things to point the codecs at.
#pragma once

#include "test_picture.h"

namespace vantu::test {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{204, 34, 34};
constexpr Rgb kGreen{34, 187, 68};
constexpr Rgb kBlue{34, 51, 221};
constexpr Rgb kSkin{221, 170, 136};

Painter Solid(Rgb colour);
// Clockwise from the top left.
Painter Quadrants(int width, int height, Rgb first, Rgb second, Rgb third, Rgb fourth);
// Bars four pixels wide, shifted by one bar every fourth row. An odd last column or row continues its neighbour.
Painter ColourBars(int width, int height);

// The same for the same arguments, evenly spread over -amplitude..amplitude.
int Noise(int x, int y, int seed, int amplitude);

// I420. A textured landscape pans while a ball crosses it, under a little sensor noise.
CTestPicture MovingScene(int width, int height, int frame);
// I420. Lines of black glyphs on white, typed up to the given number.
CTestPicture TextScreen(int width, int height, int glyphs, int page = 0);
// A face in front of an unevenly lit, noisy green screen; the face's radius is a third of the height.
Painter GreenScreen(int width, int height);

} // namespace vantu::test
