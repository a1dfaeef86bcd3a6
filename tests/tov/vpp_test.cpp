/*
 * Runs the picture-processing methods on small synthetic pictures and compares the results with
 * painters or with sample values worked out by hand. A test makes a source and a destination
 * CTestPicture and passes both to CTestVpp::Transform, calling Set first where it needs an option,
 * then reads the destination back and often checks its guard bytes too. Blending differs: its
 * destination already holds a picture, and the placement travels in an extension attached to the
 * overlay.
 */
#include "support/codecs.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantu::test {
namespace {

// Painting black first gives both chroma planes their neutral value, so replacing the luma leaves
// a picture without colour.
CTestPicture Grey(int width, int height, const std::function<int(int x, int y)>& luma)
{
    CTestPicture picture(VIDEOFMT_I420, width, height, Solid(kBlack));
    picture.Fill(0, luma);
    return picture;
}

TEST(Rotate, TurnsClockwise)
{
    const Rgb colours[] = {kRed, kGreen, kBlue, kWhite};
    const CTestVpp vpp;
    for (const tovFormat format : {VIDEOFMT_I420, VIDEOFMT_RGBPlanar}) {
        for (uint32_t code = kTovRotate0; code <= kTovRotate270; ++code) {
            const int width = code % 2 ? 20 : 44;
            const int height = code % 2 ? 44 : 20;
            // Quadrants takes its colours clockwise from the top left, so a clockwise quarter turn
            // moves each one place on. For code 1, turned(0) is colours[3], white: the bottom left
            // corner has become the top left. Adding 4 keeps the index from going below zero.
            const auto turned = [&](int i) { return colours[(i + 4 - code) % 4]; };
            const CTestPicture source(format, 44, 20, Quadrants(44, 20, kRed, kGreen, kBlue, kWhite),
                                      CTestPicture::kBottomUp);
            const CTestPicture destination(format, width, height);
            ASSERT_EQ(vpp->Set(Method_Rotate, &code), Code_Ok);
            ASSERT_EQ(vpp.Transform(Method_Rotate, source, destination), Code_Ok);
            EXPECT_LE(destination.WorstError(Quadrants(width, height, turned(0), turned(1), turned(2), turned(3))), 2);

            // With odd sides only success and intact guards are checked, not the contents.
            const CTestPicture odd(format, width + 1, height + 1);
            EXPECT_EQ(vpp.Transform(Method_Rotate, CTestPicture(format, 45, 21), odd), Code_Ok);
            EXPECT_TRUE(odd.GuardsIntact());
            // The sides are swapped against what this code needs. As 44 and 20 differ, that is a
            // mismatch for every code, and it must be refused.
            EXPECT_EQ(vpp.Transform(Method_Rotate, source, CTestPicture(format, height, width)), Code_InvalidArgument);
        }
    }
    // The option is one of the kTovRotate codes, not an angle.
    const uint32_t ulDegrees = 90;
    EXPECT_EQ(vpp->Set(Method_Rotate, &ulDegrees), Code_InvalidArgument);
}

TEST(Scale, AnySizeToAnySizeStaysInsideItsPlanes)
{
    const int sides[] = {1, 2, 3, 12, 16, 31, 48, 64, 96, 131};
    const CTestVpp vpp;
    int round = 0;
    for (const int sourceWidth : sides) {
        for (const int sourceHeight : sides) {
            // Every third source is stored bottom-up. Ten heights per width is no multiple of
            // three, so the bottom-up turn falls on different heights as the width changes.
            const auto rows = ++round % 3 ? CTestPicture::kTopDown : CTestPicture::kBottomUp;
            CTestPicture source(VIDEOFMT_I420, sourceWidth, sourceHeight, rows);
            source.Fill(0, [](int, int) { return 90; });
            for (const int width : sides) {
                for (const int height : sides) {
                    const CTestPicture destination(VIDEOFMT_I420, width, height);
                    ASSERT_EQ(vpp.Transform(Method_Upsample, source, destination), Code_Ok);
                    // A flat picture must stay flat whatever the filter weights. The last sample
                    // of the last row is the one that goes wrong if the scaler stops short or
                    // reads past the source's edge.
                    ASSERT_TRUE(destination.GuardsIntact() &&
                                std::abs(destination.At(0, width - 1, height - 1) - 90) <= 1)
                        << sourceWidth << "x" << sourceHeight << " to " << width << "x" << height;
                }
            }
        }
    }
}

TEST(Scale, KeepsThePictureInPlace)
{
    const CTestPicture source(VIDEOFMT_I420, 320, 180, Quadrants(320, 180, kRed, kGreen, kBlue, kWhite));
    for (const auto& [width, height] : {std::pair{160, 90}, {100, 58}, {640, 100}, {501, 333}}) {
        const CTestPicture scaled(VIDEOFMT_I420, width, height);
        // The method is chosen by width alone, so 640x100 goes through Method_Upsample although
        // its height shrinks from 180.
        ASSERT_EQ(CTestVpp().Transform(width < 320 ? Method_Downsample : Method_Upsample, source, scaled), Code_Ok);
        // Six pixels off the centre on either side is clear of the blended seam, yet close enough
        // that a shifted picture would show a neighbouring quadrant. At 160x90 the points are (74,
        // 39) and (86, 51).
        EXPECT_LE(Distance(scaled.ColourAt(width / 2 - 6, height / 2 - 6), kRed), 3);
        EXPECT_LE(Distance(scaled.ColourAt(width / 2 + 6, height / 2 + 6), kBlue), 3);
    }
}

TEST(Scale, NoThinStrokeVanishes)
{
    const CTestVpp vpp;
    for (const auto& [width, height] : {std::pair{130, 20}, {80, 8}, {52, 40}, {37, 5}}) {
        // Twelve neighbouring positions put the stroke at different offsets within a destination
        // pixel. At width 37 one such pixel spans about 6.5 source columns.
        for (int stroke = 100; stroke < 112; ++stroke) {
            const CTestPicture scaled(VIDEOFMT_I420, width, height);
            vpp.Transform(Method_Upsample, Grey(240, 24, [=](int x, int) { return x == stroke ? 240 : 0; }), scaled);
            int ink = 0;
            for (int x = 0; x < width; ++x)
                ink += scaled.At(0, x, height / 2);
            // One column of 240 among 240 columns averages 1 per pixel, so a scaled row should add
            // up to about its width. Picking single samples would give 0 or 240; at width 130 the
            // allowed range is 45.5 to 214.5, which excludes both.
            EXPECT_NEAR(ink, width, 0.65 * width) << "stroke " << stroke << " at width " << width;
        }
    }
}

// Red at the left and blue at the right, transparent in its top half and of the given alpha below.
CTestPicture Overlay(int alpha)
{
    CTestPicture overlay(VIDEOFMT_AYUV420Planar, 16, 16, Quadrants(16, 16, kRed, kBlue, kBlue, kRed));
    // The first plane starts with the 16 rows of alpha. Rows from 16 on are written back
    // unchanged, which keeps what the painter put there.
    overlay.Fill(0, [&](int x, int y) { return y < 8 ? 0 : y < 16 ? alpha : overlay.At(0, x, y); });
    return overlay;
}

CTestPicture Blend(CTestPicture overlay, tovRect place)
{
    // Attach stores just the address, so the extension has to outlive the Transform call.
    tovBlendExt extension{.Rc = place};
    overlay.Attach(extension);
    CTestPicture canvas(VIDEOFMT_I420, 64, 48, Solid(kGreen));
    EXPECT_EQ(CTestVpp().Transform(Method_Blending, overlay, canvas), Code_Ok);
    EXPECT_TRUE(canvas.GuardsIntact());
    return canvas;
}

TEST(Blend, WeighsByStraightAlpha)
{
    const Painter expected = [](int x, int y) {
        // The rectangle covers x 20 to 35 and y 10 to 25. Its upper eight rows are transparent, so
        // colour starts at y = 18, and red turns to blue at x = 20 + 8.
        return x < 20 || x >= 36 || y < 18 || y >= 26 ? kGreen : x < 28 ? kRed : kBlue;
    };
    EXPECT_LE(Blend(Overlay(255), {20, 10, 16, 16}).WorstError(expected), 2);

    // An alpha of 128 out of 255 is almost exactly a half, hence the plain mean of the full
    // overlay colour and the canvas.
    const Rgb mean{(kRed.r + kGreen.r) / 2, (kRed.g + kGreen.g) / 2, (kRed.b + kGreen.b) / 2};
    EXPECT_LE(Distance(Blend(Overlay(128), {20, 10, 16, 16}).ColourAt(22, 22), mean), 3);
}

TEST(Blend, ScalesToTheRectangleAndClipsIt)
{
    // Scaled to 100x120 from (-21, -41), the overlay turns opaque at y = -41 + 60 = 19 and blue at
    // x = -21 + 50 = 29. The three points below lie on different sides of those borders.
    const CTestPicture canvas = Blend(Overlay(255), {-21, -41, 100, 120});
    EXPECT_LE(Distance(canvas.ColourAt(10, 4), kGreen), 2);
    EXPECT_LE(Distance(canvas.ColourAt(0, 47), kRed), 2);
    EXPECT_LE(Distance(canvas.ColourAt(63, 47), kBlue), 2);

    // Empty, negative, just past the right edge, ending exactly at the left edge, and a left side
    // to which 9 cannot be added in 32 bits. Blend still expects Code_Ok: nothing to draw is not
    // an error.
    for (const tovRect nothing :
         {tovRect{5, 5, 0, 10}, {5, 5, -8, 8}, {64, 0, 16, 16}, {-16, 0, 16, 16}, {INT32_MAX, INT32_MIN, 9, 9}})
        EXPECT_LE(Blend(Overlay(255), nothing).WorstError(Solid(kGreen)), 1);
}

TEST(ChromaUpsample, KeepsLumaAndInterpolatesChroma)
{
    CTestPicture source(VIDEOFMT_I420, 33, 9, ColourBars(33, 9));
    source.Fill(1, [](int x, int) { return 8 * x; });
    const CTestPicture full(VIDEOFMT_I444, 33, 9);
    const CTestVpp vpp;
    ASSERT_EQ(vpp.Transform(Method_ChromaUpsample, source, full), Code_Ok);
    EXPECT_GT(Psnr(source, full), 60);
    // Chroma samples sit midway between two luma columns, so column x reads chroma position (x -
    // 0.5) / 2, and a ramp of 8 per sample gives 4x - 2. The loop stops at 30, where that is 118,
    // because 31 would ask for 122, beyond the last sample's 120.
    for (int x = 1; x < 31; ++x)
        EXPECT_NEAR(full.At(1, x, 8), 4 * x - 2, 1);
    // Past the centre of the last chroma sample its value is repeated: 8 * 15 = 120.
    EXPECT_EQ(full.At(1, 32, 8), 120);
    EXPECT_TRUE(full.GuardsIntact());

    uint32_t ulOption = 0;
    EXPECT_EQ(vpp->Get(Method_ChromaUpsample, &ulOption), Code_Ok);
    EXPECT_EQ(ulOption, kTovChromaUpsampleOnHint);
}

TEST(Beautify, SmoothsSkinButNeitherEdgesNorOtherColours)
{
    // Skin with a dark line across it, beside a blue wall.
    const auto scene = [](int noise) {
        CTestPicture picture(VIDEOFMT_I420, 97, 65, Quadrants(96, 64, kSkin, kBlue, kBlue, kSkin));
        // The luma is the same on skin and wall, so chroma alone tells them apart. The dark line
        // is 110 below its surroundings.
        picture.Fill(0, [=](int x, int y) { return (y == 32 ? 60 : 170) + Noise(x, y, 0, noise); });
        return picture;
    };
    const CTestPicture clean = scene(0);
    const CTestPicture noisy = scene(8);
    const CTestPicture smooth(VIDEOFMT_I420, 97, 65);
    ASSERT_EQ(CTestVpp().Transform(Method_FaceBeautification, noisy, smooth), Code_Ok);
    EXPECT_TRUE(smooth.GuardsIntact());

    int before = 0;
    int after = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 48; ++x) {
            before += std::abs(noisy.At(0, x, y) - clean.At(0, x, y));
            after += std::abs(smooth.At(0, x, y) - clean.At(0, x, y));
            // Next to the dark line this limit also rules out smearing, as even a tenth of the
            // step of 110 would exceed it.
            ASSERT_NEAR(smooth.At(0, x, y), clean.At(0, x, y), 8);
            // The wall half has to come through byte for byte, noise included.
            ASSERT_EQ(smooth.At(0, x + 48, y), noisy.At(0, x + 48, y));
        }
    }
    EXPECT_LT(after, before * 0.45);
}

TEST(Cubic, DoublesDiagonalsBetterThanBilinear)
{
    const CTestVpp vpp;
    uint32_t ulAvailable = 0;
    ASSERT_EQ(vpp->Get(Method_DirectionalCubicCvt, &ulAvailable), Code_Ok);
    EXPECT_NE(ulAvailable, 0u);

    for (const double slope : {1.0, -1.0, 0.7}) {
        const auto stripes = [=](double x, double y) {
            // The tanh steepens the sine into stripes with firm edges, and its bounds keep the
            // values between 28 and 228, inside a byte.
            return static_cast<int>(128 + 100 * std::tanh(3 * std::sin((x + slope * y) / 3)));
        };
        const CTestPicture source = Grey(65, 47, stripes);
        const CTestPicture cubic(VIDEOFMT_I420, 130, 94);
        const CTestPicture bilinear(VIDEOFMT_I420, 130, 94);
        ASSERT_EQ(vpp.Transform(Method_DirectionalCubicCvt, source, cubic), Code_Ok);
        vpp.Transform(Method_Upsample, source, bilinear);
        EXPECT_TRUE(cubic.GuardsIntact());
        // This is the last sample of the 65x47 chroma plane, which must still be neutral.
        EXPECT_EQ(cubic.At(2, 64, 46), 128);

        // Each is measured on its own grid: the cubic one keeps the source's samples, the bilinear one their centres.
        const double cubicQuality = Psnr(cubic, Grey(130, 94, [&](int x, int y) { return stripes(x / 2.0, y / 2.0); }));
        // Mapping by sample centres gives (x + 0.5) / 2 - 0.5 = x / 2 - 0.25. Measured on the
        // cubic grid, the bilinear picture would lose quality merely for being shifted.
        const double bilinearQuality =
            Psnr(bilinear, Grey(130, 94, [&](int x, int y) { return stripes(x / 2.0 - 0.25, y / 2.0 - 0.25); }));
        EXPECT_GT(cubicQuality, bilinearQuality + 1) << "slope " << slope;
    }
}

} // namespace
} // namespace vantu::test
