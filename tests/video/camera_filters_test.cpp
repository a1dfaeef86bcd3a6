// The background extractor, the face beautifier and the directional cubic converter.
#include "video/element_fixture.h"

#include <cmath>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantu {
namespace {

// The types that the extractor and the beautifier must both accept. vtRGBA isn't among them and
// serves below as the unsupported one.
constexpr VideoType kCameraTypes[] = {vtI420,  vtYV12,       vtYUY2, vtUYVY, vtBGR24, vtBGR24VFlip,
                                      vtRGB24, vtRGB24VFlip, vtBGRA, vtNV12, vtNV21};

class Extractor : public ElementTest
{
protected:
    // A green screen, with a red subject in the top left corner of the region.
    static RefPtr<IVideoFrame> Studio(VideoType videotype, uint32_t ulRotation)
    {
        // The subject covers less than half of the 90 by 60 region each way, so it fills one
        // corner and leaves the other three green.
        const auto scene = [](uint32_t x, uint32_t y) { return x < 40 && y < 28 ? kRed : kGreen; };
        return PaintFrame({videotype, 104, 72}, scene, {8, 4, 90, 60}, ulRotation);
    }

    static Rgb ColourOf(const BackgroundStatInfo& info) { return {info.color.red, info.color.green, info.color.blue}; }

    // Gives the letter of the colour that replaces the backdrop.
    static char SelectBackground([[maybe_unused]] IVideoBackgroundExtractor& extractor)
    {
#ifdef _WIN32
        // Each pixel is packed as 0x00RRGGBB, the layout of a 32-bit bitmap.
        const std::vector<uint32_t> pixels(16 * 16, kBlue.r << 16 | kBlue.g << 8 | kBlue.b);
        const HBITMAP hBitmap = CreateBitmap(16, 16, 1, 32, pixels.data());
        EXPECT_EQ(extractor.SelectVirtulBackgroundImage(hBitmap), kOk);
        // The bitmap is gone before any frame is processed, so the blue seen later must come from
        // what the extractor took during the call.
        DeleteObject(hBitmap);
        return 'B';
#else
        // No image is selected here, and the backdrop is then expected to turn black.
        return 'K';
#endif
    }
};

TEST_F(Extractor, ReplacesTheBackdropInEveryTypeAndRotation)
{
    // Which corner of the upright picture the subject is in after each quarter turn.
    constexpr float kCorners[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A separate extractor takes the samples, so the one under test starts fresh for each type and
    // rotation.
    const auto pSampler = Create(&GContent::CreateVideoBackgroundExtractor);
    for (const VideoType videotype : kCameraTypes) {
        for (uint32_t ulTurns = 0; ulTurns < 4; ++ulTurns) {
            SCOPED_TRACE(testing::Message() << "type " << videotype << ", turns " << ulTurns);
            const auto pFrame = Studio(videotype, 90 * ulTurns);
            const auto [x, y] = kCorners[ulTurns];
            BackgroundStatInfo info{};
            Feed(pSampler, pFrame);
            // Positions are fractions of the upright picture. After one turn the subject is at the
            // top right, so this samples (0.9, 0.1) and the next call samples the backdrop at
            // (0.2, 0.8).
            ASSERT_EQ(pSampler->CalcBackgroundStatInfo(0.1F + 0.8F * x, 0.1F + 0.8F * y, &info), kOk);
            EXPECT_EQ(ColourOf(info), kRed);
            // This must be the last sample, since the info it leaves, green, is what the extractor
            // is told to replace.
            ASSERT_EQ(pSampler->CalcBackgroundStatInfo(0.8F - 0.6F * x, 0.8F - 0.6F * y, &info), kOk);
            EXPECT_EQ(ColourOf(info), kGreen);

            const auto pExtractor = CreateBeforeSink(&GContent::CreateVideoBackgroundExtractor);
            // Alternates with each turn, so every type runs twice with acceleration and twice
            // without.
            pExtractor->EnableHardwareAcceleration((videotype + ulTurns) % 2 == 0);
            pExtractor->InputBackgroundStatInfo(&info);
            std::string strExpected(4, SelectBackground(*pExtractor));
            // The letters run clockwise from the top left, in the same order as kCorners, so the
            // number of turns is also the subject's index.
            strExpected[ulTurns] = 'R';

            const Received out = Through(pExtractor, pFrame, {15, kFrameRepeated | kFrameBeautified});
            EXPECT_EQ(CornersOf(out.pFrame), strExpected);
            // The 90 by 60 region comes out with a wider row: 90 becomes 96, and after a quarter
            // turn 60 becomes 64. The height keeps its exact size.
            EXPECT_EQ(ViewOf(out.pFrame).format,
                      (ulTurns % 2 ? VideoFormat{vtI420, 64, 90} : VideoFormat{vtI420, 96, 60}));
            // The pixels themselves have been turned, so the frame must no longer ask for a
            // rotation.
            EXPECT_EQ(ViewOf(out.pFrame).ulRotation, 0U);
            EXPECT_EQ(out.extra.fFrameRate, 15);
            // The output is a new picture, so neither the repeated nor the beautified mark may
            // survive.
            EXPECT_EQ(out.extra.ulFlags, 0U);
        }
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(Extractor, SamplesOnlyInsideTheLastFrame)
{
    const auto pExtractor = Create(&GContent::CreateVideoBackgroundExtractor);
    BackgroundStatInfo info{};
    Feed(pExtractor, PaintFrame({vtI420, 64, 48}, Plain(kGreen)));
    for (const float fPosition : {1.0F, -1.0F}) {
        // Cleared so that the second sample can't pass on the colour left by the first.
        info = {};
        EXPECT_EQ(pExtractor->CalcBackgroundStatInfo(fPosition, fPosition, &info), kOk);
        EXPECT_EQ(ColourOf(info), kGreen);
        EXPECT_EQ(info.color.alpha, 255);
    }
    // A position of 1.0 would be pixel 64, one past the end, and is held to the last pixel,
    // (63,47). The negative position takes the automatic way instead.
    EXPECT_TRUE(m_log.Has("pos=(63,47),size=(64,48)"));
    EXPECT_TRUE(m_log.Has("auto,size=(64,48)"));

    EXPECT_EQ(pExtractor->CalcBackgroundStatInfo(0, 0, nullptr), kInvalidArgument);
    Query<IVideoInputGuard>(pExtractor)->Lock();
    // The arguments are valid this time; it is the locked input that makes sampling fail.
    EXPECT_EQ(pExtractor->CalcBackgroundStatInfo(0, 0, &info), kFailed);
}

TEST_F(Extractor, PassesFramesOnWhileIdleAndWhenItFails)
{
    const auto pExtractor = CreateBeforeSink(&GContent::CreateVideoBackgroundExtractor);
    pExtractor->EnableHardwareAcceleration(true);
    EXPECT_EQ(pExtractor->InputBackgroundStatInfo(nullptr), kInvalidArgument);
    EXPECT_EQ(pExtractor->SelectVirtulBackgroundImage(nullptr), kInvalidArgument);
    const auto pSound = Studio(vtI420, 0);
    // Neither refused call may switch the extractor on, so it hands on the very same frame.
    EXPECT_EQ(Through(pExtractor, pSound).pFrame, pSound);

    const BackgroundStatInfo info{};
    pExtractor->InputBackgroundStatInfo(&info);
    // Each frame fails for a different reason: an unsupported type, a rotation that isn't a
    // quarter turn, an odd width of 33 for a type that shares colour between pixel pairs, and a
    // region that ends at 48 in a picture of 32.
    for (const auto& pFrame : {Studio(vtRGBA, 0), Studio(vtI420, 45), MakeFrame({vtYUY2, 33, 32}),
                               PaintFrame({vtI420, 32, 32}, Plain(kRed), {16, 16, 32, 32})}) {
        const Received out = Through(pExtractor, pFrame, kRepeat);
        EXPECT_EQ(out.pFrame, pFrame);
        // Unlike a processed frame, one that is passed on keeps its repeated flag.
        EXPECT_EQ(out.extra.ulFlags, kFrameRepeated);
    }
    EXPECT_EQ(m_log.Count("DoProcess_Transform failed!"), 4U);
}

using Beautifier = ElementTest;

TEST_F(Beautifier, SmoothsSkin)
{
    static constexpr Rgb kSkin{215, 165, 140};
    // The default seed gives the same noise in every run, so the limit below can't fail by chance.
    std::minstd_rand random;
    const auto pNoisy = PaintFrame({vtI420, 96, 64}, [&](uint32_t, uint32_t) {
        // From -6 to 6, and the same for all three colours, so the noise changes brightness and
        // not hue.
        const int nNoise = int(random() % 13) - 6;
        return Rgb{kSkin.r + nNoise, kSkin.g + nNoise, kSkin.b + nNoise};
    });
    const auto pClean = PaintFrame({vtI420, 96, 64}, Plain(kSkin));

    const auto pBeautifier = CreateBeforeSink(&GContent::CreateVideoFaceBeautifier);
    const auto pReference = Through(pBeautifier, pClean).pFrame;
    // Compares with the processed clean picture, because the beautifier may shift the colour of
    // smooth skin as well. At most 60% of the original noise may remain.
    EXPECT_LT(RmsDifference(Through(pBeautifier, pNoisy).pFrame, pReference), 0.6 * RmsDifference(pNoisy, pClean));
}

TEST_F(Beautifier, MakesEvenI420OfEveryType)
{
    const auto pBeautifier = CreateBeforeSink(&GContent::CreateVideoFaceBeautifier);
    // Odd on purpose: 65 by 37 must be cut to 64 by 36, as I420 shares each colour sample among
    // four pixels.
    const VideoRegion region{2, 4, 65, 37};
    for (const VideoType videotype : kCameraTypes) {
        SCOPED_TRACE(videotype);
        const Received out = Through(pBeautifier, PaintFrame({videotype, 70, 44}, Quadrants(region), region, 270),
                                     {15, kFrameSharingContent});
        EXPECT_EQ(ViewOf(out.pFrame).format, (VideoFormat{vtI420, 64, 36}));
        EXPECT_EQ(ViewOf(out.pFrame).ulLength, 64 * 36 * 3 / 2U);
        // The rotation is handed on and not carried out, unlike in the extractor, so the corners
        // below stay in stored order.
        EXPECT_EQ(ViewOf(out.pFrame).ulRotation, 270U);
        EXPECT_EQ(CornersOf(out.pFrame), "RGBW");
        EXPECT_EQ(out.extra.ulFlags, kFrameSharingContent | kFrameBeautified);
    }

    const auto pForeign = MakeFrame({vtI420, 32, 32});
    // User data marks the frame as one the beautifier must leave alone, though its type and size
    // would suit.
    pForeign->SetUserData(1);
    for (const auto& pFrame :
         {pForeign, MakeFrame({vtRGBA, 32, 32}), PaintFrame({vtI420, 32, 32}, Plain(kRed), {16, 16, 32, 32})})
        EXPECT_EQ(Through(pBeautifier, pFrame).pFrame, pFrame);
    // A null frame is no error, but nothing may reach the sink.
    EXPECT_EQ(Feed(pBeautifier, nullptr), kOk);
    EXPECT_EQ(m_pSink->Count(), 0U);
}

using CubicConverter = ElementTest;

TEST_F(CubicConverter, BeatsBilinearScalingOnDiagonals)
{
    // Soft diagonal stripes, given in pixels of the large picture.
    const auto stripes = [](double x, double y) {
        // The tanh keeps the values between 28 and 228 and gives the stripes steep but smooth
        // edges.
        const int nValue = int(128 + 100 * std::tanh(3 * std::sin((x + y) / 5)));
        return Rgb{nValue, nValue, nValue};
    };
    const auto pTruth = PaintFrame({vtI420, 128, 96}, stripes);
    // Takes every second pixel of the large picture, so pixel (x, y) here lies exactly on (2x, 2y)
    // there.
    const auto pSmall = PaintFrame({vtI420, 64, 48}, [&](uint32_t x, uint32_t y) { return stripes(2 * x, 2 * y); });
    const auto pBilinear = PaintFrame({vtI420, 128, 96}, [&](uint32_t x, uint32_t y) {
        // Reads the nearest samples of the small picture. For x = 5 these are columns 4 and 6,
        // which are averaged; for x = 4 both are column 4, so the sample is kept.
        const auto at = [&](uint32_t dx, uint32_t dy) { return stripes((x + dx) & ~1U, (y + dy) & ~1U).r; };
        const int nValue = (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4;
        return Rgb{nValue, nValue, nValue};
    });

    const auto pConverter = CreateBeforeSink(&GContent::CreateVideoDirectionalCubicConverter);
    const Received out = Through(pConverter, pSmall, {15, kFrameCubicUpscale | kFrameBeautified});
    ASSERT_EQ(ViewOf(out.pFrame).format, (VideoFormat{vtI420, 128, 96}));
    // Only the request that was met is removed; the other flag stays.
    EXPECT_EQ(out.extra.ulFlags, kFrameBeautified);
    EXPECT_LT(RmsDifference(out.pFrame, pTruth), RmsDifference(pBilinear, pTruth));
}

TEST_F(CubicConverter, LeavesOtherFramesTheirFlag)
{
    const auto pConverter = CreateBeforeSink(&GContent::CreateVideoDirectionalCubicConverter);
    const auto pLargest = MakeFrame({vtI420, 960, 540});
    // Without the flag no scaling is asked for, even at a size that could be doubled.
    EXPECT_EQ(Through(pConverter, pLargest).pFrame, pLargest);
    EXPECT_EQ(ViewOf(Through(pConverter, pLargest, {30, kFrameCubicUpscale}).pFrame).format.ulWidth, 1920U);

    // Each format just misses what the converter takes. The second has fewer pixels than 960 by
    // 540, 516704 against 518400, and is refused all the same. The third has an odd height, and
    // the last is of another type.
    for (const VideoFormat& format :
         {VideoFormat{vtI420, 968, 540}, {vtI420, 964, 536}, {vtI420, 640, 361}, {vtYV12, 64, 48}}) {
        const auto pFrame = MakeFrame(format);
        const Received out = Through(pConverter, pFrame, {30, kFrameCubicUpscale});
        EXPECT_EQ(out.pFrame, pFrame);
        // The flag must stay, as it tells later elements that the upscaling has not been done.
        EXPECT_EQ(out.extra.ulFlags, kFrameCubicUpscale);
    }
}

} // namespace
} // namespace vantu
