/*
 * Converts synthetic pictures between pixel formats and checks the colours, the error codes and
 * the guard bytes around the destination's planes. One table of format pairs drives the two broad
 * tests, the first over ordinary and awkward sizes, the second over pictures one pixel wide or
 * high. The remaining tests cover luma below black and picture records that must be refused.
 */
#include "support/codecs.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

namespace vantu::test {
namespace {

// Gives 40 pairs: 2 from I420 to packed YUV, 10 to I420, 20 to the BGR family and 8 to planar RGB.
// A pair added here is run by both tests that loop over the table.
std::vector<std::pair<tovFormat, tovFormat>> EnginesConversions()
{
    std::vector<std::pair<tovFormat, tovFormat>> pairs = {{VIDEOFMT_I420, VIDEOFMT_YUYV},
                                                          {VIDEOFMT_I420, VIDEOFMT_UYVY}};
    for (const tovFormat from : {VIDEOFMT_YUYV, VIDEOFMT_UYVY, VIDEOFMT_BGR24, VIDEOFMT_RGB24, VIDEOFMT_RGBA4444,
                                 VIDEOFMT_RGB565, VIDEOFMT_BGRA, VIDEOFMT_RGBA, VIDEOFMT_NV12, VIDEOFMT_NV21})
        pairs.emplace_back(from, VIDEOFMT_I420);
    for (const tovFormat from : {VIDEOFMT_I444, VIDEOFMT_I420, VIDEOFMT_YUYV, VIDEOFMT_UYVY, VIDEOFMT_NV12}) {
        for (const tovFormat to : {VIDEOFMT_BGRA, VIDEOFMT_BGR24, VIDEOFMT_BGR555, VIDEOFMT_BGR565})
            pairs.emplace_back(from, to);
    }
    for (const tovFormat from : {VIDEOFMT_I420, VIDEOFMT_YUYV, VIDEOFMT_UYVY, VIDEOFMT_NV12, VIDEOFMT_NV21,
                                 VIDEOFMT_BGR24, VIDEOFMT_RGB24, VIDEOFMT_BGRA})
        pairs.emplace_back(from, VIDEOFMT_RGBPlanar);
    return pairs;
}

// Five bits give a channel 32 levels, about 8 apart, so these formats get a wider error limit.
// Formats not listed, VIDEOFMT_RGBA4444 among them, are held to the stricter one.
bool HasCoarseColours(tovFormat format)
{
    return format == VIDEOFMT_BGR555 || format == VIDEOFMT_BGR565 || format == VIDEOFMT_RGB565;
}

TEST(Convert, EveryPairKeepsColourBarsAndStaysInsideItsPlanes)
{
    const CTestVpp vpp;
    for (const auto& [from, to] : EnginesConversions()) {
        // Odd sizes leave a last column or row with only part of a chroma sample, and 2x3 and 3x2
        // are smaller than any block a fast path would handle at once.
        for (const auto& [width, height] : {std::pair{64, 20}, {70, 18}, {37, 21}, {65, 4}, {2, 3}, {3, 2}}) {
            for (const auto rows : {CTestPicture::kTopDown, CTestPicture::kBottomUp}) {
                SCOPED_TRACE(testing::Message() << std::hex << from << " to " << to << std::dec << ", " << width << "x"
                                                << height << ", rows " << rows);
                const CTestPicture source(from, width, height, ColourBars(width, height), rows);
                // At even widths a bottom-up source meets a top-down destination, so 64x20 has to
                // be flipped. At odd widths both share the row order, so 37x21 is also written
                // bottom-up.
                const CTestPicture destination(to, width, height, width % 2 ? rows : CTestPicture::kTopDown);
                ASSERT_EQ(vpp.Transform(Method_ColorSpaceCvt, source, destination), Code_Ok);
                EXPECT_LE(destination.WorstError(ColourBars(width, height)),
                          HasCoarseColours(from) || HasCoarseColours(to) ? 11 : 5);
                EXPECT_TRUE(destination.GuardsIntact());
            }
        }
    }
}

TEST(Convert, PicturesTooSmallForChromaStayInsideTheirPlanes)
{
    const CTestVpp vpp;
    for (const auto& [from, to] : EnginesConversions()) {
        for (const auto& [width, height] : {std::pair{1, 1}, {1, 6}, {7, 1}}) {
            const CTestPicture destination(to, width, height);
            // Only success and intact guards are asked for here, since the colours of such
            // pictures are not compared.
            EXPECT_EQ(vpp.Transform(Method_ColorSpaceCvt, CTestPicture(from, width, height), destination), Code_Ok);
            EXPECT_TRUE(destination.GuardsIntact());
        }
    }
}

TEST(Convert, LumaBelowBlackGivesOpaqueBlack)
{
    CTestPicture source(VIDEOFMT_I420, 32, 2, Solid(kBlack));
    // Overwrites the luma plane alone and keeps black's neutral chroma. Luma 0 is below the 16 of
    // limited-range black, so the conversion has to clamp at 0 instead of wrapping to a bright
    // value.
    source.Fill(0, [](int, int) { return 0; });
    const CTestPicture destination(VIDEOFMT_BGRA, 32, 2);
    ASSERT_EQ(CTestVpp().Transform(Method_ColorSpaceCvt, source, destination), Code_Ok);
    EXPECT_EQ(destination.WorstError(Solid(kBlack)), 0);
    // Byte 3 of the first BGRA pixel is its alpha.
    EXPECT_EQ(destination.At(0, 3, 0), 255);
}

TEST(Convert, UnsoundRecordsAreRefusedUntouched)
{
    // Each fault spoils one aspect of a sound 16x16 I420 record. The rectangle of height 8 lies
    // inside the picture and is refused all the same, and a stride of 15 is one byte short of a
    // luma row.
    const std::function<void(tovPic&)> faults[] = {
        [](tovPic& pic) { pic.Size.Width = pic.Rect.Width = 0; },
        [](tovPic& pic) { pic.Size.Height = pic.Rect.Height = -1; },
        [](tovPic& pic) { pic.Rect.x = 2; },
        [](tovPic& pic) { pic.Rect.Height = 8; },
        [](tovPic& pic) { pic.Data[2] = nullptr; },
        [](tovPic& pic) { pic.Stride[0] = 15; },
        [](tovPic& pic) { pic.Format = 3; },
    };
    const CTestVpp vpp;
    const CTestPicture destination(VIDEOFMT_BGRA, 16, 16, Solid(kRed));
    for (const auto& fault : faults) {
        // Made anew for each fault, so that no fault is masked by an earlier one.
        CTestPicture source(VIDEOFMT_I420, 16, 16);
        fault(*source.Pic());
        EXPECT_EQ(vpp.Transform(Method_ColorSpaceCvt, source, destination), Code_InvalidArgument);
    }
    EXPECT_EQ(vpp->Transform(Method_ColorSpaceCvt, nullptr, destination.Pic()), Code_InvalidArgument);
    // Both records are sound here, but the pair is not in the table, hence the different code.
    EXPECT_EQ(vpp.Transform(Method_ColorSpaceCvt, destination, CTestPicture(VIDEOFMT_NV12, 16, 16)), Code_Unsupported);
    // One destination served all the refused calls, so a single write by any of them would show.
    EXPECT_EQ(destination.WorstError(Solid(kRed)), 0);
}

} // namespace
} // namespace vantu::test
