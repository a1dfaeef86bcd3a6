/*
 * Replaces the background of a synthetic green-screen picture and checks the composite by colour.
 * The fixture keeps one video processor for the length of a test, so options set on it stay in
 * force from one Replace to the next. Most tests set a key, a background picture or both, run the
 * camera picture through Replace and hand the result to ExpectFaceBefore. The others sample key
 * statistics from a picture, or watch the events that a platform object receives.
 */
#include "support/codecs.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantu::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr tovBgStatInfo kGreenKey{2, kGreen.r, kGreen.g, kGreen.b};

class Background : public testing::Test
{
protected:
    // The picture is gone, and its pages with it, by the time it is needed.
    void SelectBackground(tovFormat format = VIDEOFMT_BGRA)
    {
        // Blue above and red below make a background that is turned or flipped show up as swapped
        // colours. Its size and shape differ from the camera's, so it has to be scaled to fit.
        const CTestPicture picture(format, 51, 77, Quadrants(51, 77, kBlue, kBlue, kRed, kRed));
        ASSERT_EQ(m_vpp.SetBackgroundOption(BgExtraction_SetVirtualBgPic, picture.Pic()), Code_Ok);
    }

    CTestPicture Replace(const CTestPicture& camera)
    {
        CTestPicture result(VIDEOFMT_I420, kWidth, kHeight);
        EXPECT_EQ(m_vpp.Transform(Method_BackgroundExtraction, camera, result), Code_Ok);
        EXPECT_TRUE(result.GuardsIntact());
        return result;
    }

    // Judges all but the face's rim and the seam of the background.
    static void ExpectFaceBefore(const CTestPicture& result, Rgb above, Rgb below)
    {
        // Where the outcome is not judged, the painter returns the result's own colour, which
        // makes the error there zero. The face is a disc of radius 40 around (80, 60), so radii
        // between 34 and 46 are skipped, and so are rows 55 to 65 over the whole width. Pixel (10,
        // 10) has a radius of about 86 and lies above the middle, so it must show the upper
        // colour.
        const Painter expected = [&](int x, int y) {
            const double radius = std::hypot(x - kWidth / 2, y - kHeight / 2);
            if (std::abs(radius - kHeight / 3) < 6 || std::abs(y - kHeight / 2) < 6)
                return result.ColourAt(x, y);
            return radius < kHeight / 3 ? GreenScreen(kWidth, kHeight)(x, y) : y < kHeight / 2 ? above : below;
        };
        EXPECT_LE(result.WorstError(expected), 18);
    }

    // Takes the picture by value, so that the sample is attached to a copy and the caller's
    // picture can be used again. The option writes its finding into the attached sample, which is
    // why the result is read from there.
    tovBgStatInfo Sample(tovBgOption option, CTestPicture picture, int x = 0, int y = 0)
    {
        tovBgSample sample{x, y};
        picture.Attach(sample);
        EXPECT_EQ(m_vpp.SetBackgroundOption(option, picture.Pic()), Code_Ok);
        return sample.Stat;
    }

    CTestVpp m_vpp;
    const CTestPicture m_camera{VIDEOFMT_I420, kWidth, kHeight, GreenScreen(kWidth, kHeight)};
};

TEST_F(Background, ReplacesAGreenScreenAndKeepsItsSubject)
{
    m_vpp.SetBackgroundOption(BgExtraction_SetStatisticInfo, &kGreenKey);
    for (const tovFormat format : {VIDEOFMT_BGRA, VIDEOFMT_RGBA, VIDEOFMT_RGB24}) {
        SelectBackground(format);
        ExpectFaceBefore(Replace(m_camera), kBlue, kRed);
    }
    // The background is still the one selected last in the loop above; from here only the camera's
    // format varies.
    for (const tovFormat format :
         {VIDEOFMT_BGR24, VIDEOFMT_RGB24, VIDEOFMT_BGRA, VIDEOFMT_YUYV, VIDEOFMT_UYVY, VIDEOFMT_NV12, VIDEOFMT_NV21})
        ExpectFaceBefore(Replace(CTestPicture(format, kWidth, kHeight, GreenScreen(kWidth, kHeight))), kBlue, kRed);
}

TEST_F(Background, TurnsTheCameraButNotTheBackground)
{
    SelectBackground();
    const uint32_t ulQuarter = kTovRotate90;
    const uint32_t ulHalf = kTovRotate180;
    m_vpp.SetBackgroundOption(BgExtraction_SetRotateAngle, &ulQuarter);
    m_vpp->Set(Method_Rotate, &ulHalf);
    // Paints the upright scene lying on its side in a picture 120 wide and 160 high. Its pixel (0,
    // 0) shows upright (159, 0) and its pixel (0, 159) shows upright (0, 0), so a quarter turn
    // clockwise sets it right.
    const Painter onItsSide = [](int x, int y) { return GreenScreen(kWidth, kHeight)(kWidth - 1 - y, x); };
    ExpectFaceBefore(Replace(CTestPicture(VIDEOFMT_YUYV, kHeight, kWidth, onItsSide)), kBlue, kRed);
}

TEST_F(Background, APictureAloneFindsItsKeyEvenAfterADarkStart)
{
    SelectBackground();
    Replace(CTestPicture(VIDEOFMT_I420, kWidth, kHeight, Solid(kBlack)));
    // No key is given, so it has to be found from the pictures, and the black first one offers no
    // green. These 30 frames give it time to settle; only the frame after them is judged.
    for (int frame = 0; frame < 30; ++frame)
        Replace(m_camera);
    ExpectFaceBefore(Replace(m_camera), kBlue, kRed);
}

TEST_F(Background, StatisticsAloneGiveBlack)
{
    m_vpp.SetBackgroundOption(BgExtraction_SetStatisticInfo, &kGreenKey);
    ExpectFaceBefore(Replace(m_camera), kBlack, kBlack);
}

TEST_F(Background, SamplingIgnoresThePaddingAndChangesNoSetting)
{
    m_vpp.SetBackgroundOption(BgExtraction_SetStatisticInfo, &kGreenKey);
    // Padded at the left and below, as a turned picture is.
    const Painter padded = [](int x, int y) { return x < 14 || y >= 34 ? kBlack : x > 40 && y > 12 ? kSkin : kBlue; };
    // The content spans columns 14 to 63 and rows 0 to 33. Skin covers 23 by 21 of its pixels, 483
    // of 1700, so blue is the colour that the automatic choice must find.
    const CTestPicture picture(VIDEOFMT_RGBPlanar, 64, 48, padded);
    const auto colour = [](const tovBgStatInfo& statistics) { return Rgb{statistics.r, statistics.g, statistics.b}; };

    EXPECT_LE(Distance(colour(Sample(BgExtraction_SetBgSampleAutoGrab, picture)), kBlue), 3);
    // Row 34 is the first one below the content, and column 64 in the next check is one past the
    // right edge. Such positions must still give the colour of the nearest content corner, not the
    // black padding.
    EXPECT_LE(Distance(colour(Sample(BgExtraction_SetBgSamplePicPos, picture, 14, 34)), kBlue), 3);
    EXPECT_LE(Distance(colour(Sample(BgExtraction_SetBgSamplePicPos, picture, 64, 34)), kSkin), 3);
    // Black behind the face shows that the green key still holds and that no sampled picture
    // became the background.
    ExpectFaceBefore(Replace(m_camera), kBlack, kBlack);
}

TEST_F(Background, SampledStatisticsWorkInAnotherObject)
{
    const tovBgStatInfo statistics =
        Sample(BgExtraction_SetBgSamplePicPos,
               CTestPicture(VIDEOFMT_RGBPlanar, kWidth, kHeight, GreenScreen(kWidth, kHeight)), 10, 10);
    const CTestVpp other;
    other.SetBackgroundOption(BgExtraction_SetStatisticInfo, &statistics);
    const CTestPicture result(VIDEOFMT_I420, kWidth, kHeight);
    ASSERT_EQ(other.Transform(Method_BackgroundExtraction, m_camera, result), Code_Ok);
    ExpectFaceBefore(result, kBlack, kBlack);
}

TEST_F(Background, ThePlatformHearsOfFailuresWhileItIsSwitchedOn)
{
    CEventLog events;
    const tovCallBacks callBacks{.pEvent = &events};
    tovGltPlatform* pPlatform = nullptr;
    ASSERT_EQ(CreateGltPlatform(&pPlatform, &callBacks), Code_Ok);
    ASSERT_EQ(m_vpp.SetBackgroundOption(Opt_SetGltPlatform, pPlatform), Code_Ok);

    for (const uint32_t bEnable : {1, 0}) {
        m_vpp.SetBackgroundOption(Opt_EnableGLT, &bEnable);
        ExpectFaceBefore(Replace(m_camera), kBlack, kBlack);
        EXPECT_NE(m_vpp.Transform(Method_BackgroundExtraction, m_camera, CTestPicture(VIDEOFMT_BGRA, kWidth, kHeight)),
                  Code_Ok);
        // The first pass reports its one failure. The second fails in the same way with reporting
        // off, so the count must stay at 1.
        EXPECT_EQ(events.texts.size(), 1u);
    }
    // The fixture's object outlives this test body and was given the platform, so it is shut down
    // before the platform is destroyed.
    m_vpp->Uninit();
    EXPECT_EQ(DestroyGltPlatform(pPlatform), Code_Ok);
}

} // namespace
} // namespace vantu::test
