// What reaches the screen, on each back end.
#include "render/renderer_fixture.h"
#include "render/support/reference_filters.h"
#include "support/frames.h"
#include "support/manual_clock.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr VideoType kVideoTypes[] = {vtI420, vtYV12, vtYUY2, vtUYVY, vtBGR24, vtBGR24VFlip, vtNV12};
constexpr VantuColor kBackground{10, 20, 130, 0};
// The same colour as kBackground: 10, 20 and 130 are 0x0A, 0x14 and 0x82.
constexpr Rgb kBackgroundRgb = 0x0A1482;

RenderPicDesc PictureAt(const CTestBitmap& bitmap, const VantuRect& rect, uint8_t alpha = 255, uint32_t ulMask = 0)
{
    // The descriptor's right and bottom edges are inclusive: {40, 30, 30, 20} becomes 40, 30, 69,
    // 49.
    return {bitmap.Handle(), ulMask, rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1, alpha};
}

class Drawing : public RendererTest, public testing::WithParamInterface<BackEnd>
{
protected:
    void SetUp() override
    {
        Start(GetParam());
        m_pRenderer->SetBackgroundColor(&kBackground);
    }

    void TearDown() override
    {
        // Without this, a renderer that fell back to another back end could pass the test and
        // leave the chosen one untested.
        EXPECT_TRUE(StillOnItsBackEnd());
        if (GetParam() != BackEnd::kDirect3D9) { // That one is reached by the failure of 9Ex.
            EXPECT_EQ(m_log.Errors(), "");
        }
    }
};

TEST_P(Drawing, EveryVideoTypeShowsTheSameColours)
{
    // 190 pixels of 24 bits need padding. Each picture differs from the one before.
    bool bFlip = false;
    for (const VideoType videotype : kVideoTypes) {
        // The flip alternates from type to type. If a frame were not drawn, the picture of the
        // type before would still be there, mirrored, and could not pass for this one.
        const Image picture = Image::Bars({190, 128}).Mirrored(bFlip = !bFlip, false);
        ASSERT_EQ(Send(MakeFrameOf(picture, videotype)), kOk);
        EXPECT_TRUE(Shows(picture.Scaled(kWindowSize), kFiltered)) << "type " << videotype;
    }
}

TEST_P(Drawing, OddValidRegionShowsEveryPixelOfItAndNoOther)
{
    // The region has an odd corner but the size of the window, so it is shown pixel for pixel and
    // noise can be compared without allowing for filtering. It ends at 195 and 133, inside the 200
    // x 136 frame.
    const VantuRect region{3, 5, kWindowSize.width, kWindowSize.height};
    bool bFlip = false;
    for (const VideoType videotype : kVideoTypes) {
        const Image noise = Image::GreyNoise({200, 136}).Mirrored(bFlip = !bFlip, false);
        Send(MakeFrameOf(noise, videotype, region));
        EXPECT_TRUE(Shows(noise.Cropped(region))) << "type " << videotype;

        // The 12 x 8 region is enlarged 16 times to fill 192 x 128. It is grey within white, so a
        // filter that reads even one pixel beyond the region brightens an edge.
        const VantuRect small{1, 1, 12, 8};
        Send(MakeFrameOf(Image({16, 12}, 0xFFFFFF).Fill(small, 0x404040), videotype, small));
        EXPECT_TRUE(Shows(Image(kWindowSize, 0x404040))) << "enlarged, type " << videotype;
    }
}

TEST_P(Drawing, PackedFrameOfOddHeightEndsWithItsOwnLastRow)
{
    for (const VideoType videotype : {vtYUY2, vtUYVY}) {
        // Rows 1 to 128 of 129 are shown, so the frame's last row must appear at the bottom of the
        // window. UYVY gets the mirrored noise, so that the YUY2 picture cannot pass for it.
        const Image noise = Image::GreyNoise({kWindowSize.width, 129}).Mirrored(false, videotype == vtUYVY);
        const VantuRect region{0, 1, kWindowSize.width, kWindowSize.height};
        Send(MakeFrameOf(noise, videotype, region));
        EXPECT_TRUE(Shows(noise.Cropped(region)));
    }
}

TEST_P(Drawing, RotationsMirroringsAndAspectModes)
{
    // By aspect mode: where 96 x 48 goes upright and on its side.
    constexpr VantuRect kPlaces[3][2] = {
        {kWholeWindow, kWholeWindow}, {{0, 16, 192, 96}, {64, 0, 64, 128}}, {{-32, 0, 256, 128}, {0, -128, 192, 384}}};
    const Image picture = Image::Bars({96, 48});

    for (const RenderAspectRatioMode mode : {kAspectStretch, kAspectFit, kAspectFill}) {
        for (const int nDegrees : {0, 90, 180, 270}) {
            // Bit 0 mirrors in x and bit 1 in y. In this order each step changes one direction
            // only, so an ignored setting leaves the previous picture and fails.
            for (const int nMirror : {0, 1, 3, 2}) {
                m_pRenderer->SetAspectRatio(mode);
                m_pRenderer->SetMirroring(nMirror & 1, nMirror & 2);
                Send(MakeFrameOf(picture, vtI420, {}, nDegrees));
                // Turning comes before mirroring, because the mirroring is along the window's axes
                // and not the picture's own. At 90 and 270 degrees the other order would give
                // another image.
                const Image expected =
                    Image(kWindowSize, kBackgroundRgb)
                        .Draw(kPlaces[mode][nDegrees % 180 != 0],
                              picture.Turned(nDegrees).Mirrored(nMirror & 1, nMirror & 2))
                        .Ignore({0, 0, kWindowSize.width, 2}) // Filling puts colour edges just outside.
                        .Ignore({0, kWindowSize.height - 2, kWindowSize.width, 2});
                ASSERT_TRUE(Shows(expected, {.nEdge = 5})) << mode << ", " << nDegrees << ", " << nMirror;
            }
        }
    }
}

TEST_P(Drawing, OverlaysAreBlendedInIdOrder)
{
    const Image bars = Image::Bars({30, 20});
    const CTestBitmap opaque(bars), translucent(bars, 32, 128), plain(Image({4, 4}, kYellow));
    // The last two have left and right swapped, and the first of them top and bottom as well,
    // which asks for mirroring: 69 to 40 is 30 pixels wide, drawn backwards. The hidden one would
    // cover the whole window, so it would be noticed if drawn.
    const RenderPicDesc pictures[] = {
        PictureAt(opaque, {40, 30, 30, 20}),       PictureAt(translucent, {60, 40, 30, 20}),
        PictureAt(plain, {100, 30, 40, 40}, 64),   PictureAt(plain, kWholeWindow, 255, kPicHidden),
        {opaque.Handle(), 0, 69, 99, 40, 80, 255}, {translucent.Handle(), 0, 129, 80, 100, 99, 255},
    };
    // Added from the highest id down, so blending in the order of arrival would put picture 0 over
    // picture 1 where they overlap, at x 60 to 69 and y 40 to 49. The test in the condition lets
    // the unsigned id reach 0 without wrapping.
    for (uint32_t ulId = std::size(pictures); ulId-- > 0;)
        ASSERT_EQ(m_pRenderer->AddPicture(ulId, &pictures[ulId]), kOk);

    const int nShift = GetParam() == BackEnd::kDirect3D11 ? 1 : 0; // It places mirrored edges one pixel earlier.
    const auto expected = [&](uint8_t plainAlpha) {
        return Image(kWindowSize, 0x808080)
            .Draw({40, 30, 30, 20}, bars)
            .Draw({60, 40, 30, 20}, bars, 128)
            .Draw({100, 30, 40, 40}, Image({1, 1}, kYellow), plainAlpha)
            .Draw({40 - nShift, 80 - nShift, 30, 20}, bars.Mirrored(true, true))
            .Draw({100 - nShift, 80, 30, 20}, bars.Mirrored(false, true), 128);
    };
    Send(Image(kWindowSize, 0x808080));
    EXPECT_TRUE(Shows(expected(64)));

    // Adding under an id in use replaces that picture. Update then shows the change without a new
    // frame.
    const RenderPicDesc stronger = PictureAt(plain, {100, 30, 40, 40}, 200);
    m_pRenderer->AddPicture(2, &stronger);
    m_pRenderer->Update();
    EXPECT_TRUE(Shows(expected(200)));

    // The renderer holds the bitmaps' handles, so the pictures go before the bitmaps do.
    for (uint32_t ulId = 0; ulId < std::size(pictures); ++ulId)
        m_pRenderer->DelPicture(ulId);
    m_pRenderer->Update();
    EXPECT_TRUE(Shows(Image(kWindowSize, 0x808080)));
}

TEST_P(Drawing, OverlayFollowsItsCornerAndOutlivesVideoAndRenderObject)
{
    const CTestBitmap bitmap(Image({8, 8}, kGreen));
    // With this mask the numbers are distances from the last column and row. On 192 x 128 the left
    // edge is 191 - 29 = 162 and the right 191 - 10 = 181, hence 20 pixels starting at width - 30.
    // Likewise the 10 rows start at height - 20.
    const RenderPicDesc corner{bitmap.Handle(), 15, 29, 19, 10, 10, 255};
    m_pRenderer->AddPicture(1, &corner);
    const auto expected = [](VantuSize size, Rgb video) {
        return Image(size, video).Fill({size.width - 30, size.height - 20, 20, 10}, kGreen);
    };

    Send(Image({32, 32}, kRed));
    EXPECT_TRUE(Shows(expected(kWindowSize, kRed)));

    const VantuSize larger{260, 150};
    Resize(larger);
    // No frame is sent after the resize, so the renderer must still have the last one to fill the
    // larger window.
    m_pRenderer->Update();
    EXPECT_TRUE(Shows(expected(larger, kRed)));

    m_pRenderer->ClearVideo();
    m_pRenderer->Update();
    EXPECT_TRUE(Shows(expected(larger, kBackgroundRgb)));

    // From here each step replaces what draws and sends another colour, so that a picture left
    // over from the step before cannot match. The overlay is not added again.
    m_pWin->SetRenderMethod(kRenderMethodGdi);
    Send(Image({32, 32}, kBlue));
    EXPECT_EQ(Method(), kRenderMethodGdi);
    EXPECT_TRUE(Shows(expected(larger, kBlue).Ignore(kGdiLabelArea)));

    m_pWin->SetRenderMethod(kRenderMethodDirect3D);
    Send(Image({32, 32}, kYellow));
    EXPECT_TRUE(Shows(expected(larger, kYellow)));

    m_pWin->OnDisplayChange();
    Send(Image({32, 32}, kCyan));
    EXPECT_TRUE(Shows(expected(larger, kCyan)));
    m_pRenderer->DelPicture(1);
}

INSTANTIATE_TEST_SUITE_P(, Drawing, testing::ValuesIn(kAllBackEnds), NameOfParam);

TEST_F(RendererTest, GdiShowsItsLabel)
{
    Start(BackEnd::kGdi);
    Send(Image(kWindowSize, 0x808080));
    ASSERT_TRUE(Shows(Image(kWindowSize, 0x808080)));

    const std::vector<Rgb> label = m_window.Capture().Cropped(kGdiLabelArea).pixels;
    EXPECT_GT(std::ranges::count(label, 0x000000), 100);
    // The range holds colours without red or green whose blue is above 0x80, so it counts the
    // label's blue pixels. The grey of the video, 0x808080, is far above 0xFF and does not count.
    EXPECT_GT(std::ranges::count_if(label, [](Rgb color) { return color > 0x80 && color <= 0xFF; }), 20);
}

class Upscaling : public Drawing
{
protected:
    // Where the badge of ShowsTheBadge lies in a window of 192 x 128. There x runs from 30 to 54
    // of 600, here from 9.6 to 17.3; y runs from 50 to 70 of 500, here from 12.8 to 17.9. The area
    // is rounded outwards.
    static constexpr VantuRect kBadgeArea{9, 12, 9, 7};

    testing::AssertionResult ShowsDoubled(const Image& grey) const
    {
        return Shows(DoubledByDcc(grey).Ignore(kBadgeArea), {.nChannel = 2});
    }

    // Whether sending the frame draws more than the one quad of a plain frame.
    bool IsUpscaled(const RefPtr<IVideoFrame>& pFrame, uint32_t ulFlags = kFrameCubicUpscale)
    {
        const size_t nBefore = m_direct3d.Calls("Draw");
        Send(pFrame, ulFlags);
        // The passes and the badge add calls to the one that a plain frame needs. This relies on
        // the frame having been drawn when Send returns.
        return m_direct3d.Calls("Draw") > nBefore + 1;
    }

    CManualClock m_clock; // So that slow software rendering does not trip the shader monitor.
    const Image m_noise = Image::GreyNoise({96, 64});
};

TEST_P(Upscaling, DoublesLumaAndRepaintsWithoutThePasses)
{
    Send(MakeFrameOf(m_noise, vtI420), kFrameCubicUpscale);
    EXPECT_TRUE(ShowsDoubled(m_noise));

    const size_t nBefore = m_direct3d.Calls("Draw");
    m_pRenderer->Update();
    // More calls would mean that the passes ran again, although the frame had not changed.
    EXPECT_EQ(m_direct3d.Calls("Draw") - nBefore, 2U); // The composition and the badge.

    // Constants of an earlier size must not survive a change of type.
    const Image other = m_noise.Mirrored(true, true);
    // YV12 comes back at 96 x 64 after it was last used at 48 x 32, with YUY2 in between. Only the
    // last frame is compared, and it is mirrored so that the YUY2 one cannot pass for it.
    Send(MakeFrameOf(Image({48, 32}, kRed), vtYV12), kFrameCubicUpscale);
    Send(MakeFrameOf(m_noise, vtYUY2), kFrameCubicUpscale);
    Send(MakeFrameOf(other, vtYV12), kFrameCubicUpscale);
    EXPECT_TRUE(ShowsDoubled(other));
}

TEST_P(Upscaling, ShowsTheBadge)
{
    // The badge ends in a white bar, here on rows 68 and 69.
    Resize({600, 500});
    Send(MakeFrameOf(Image({96, 64}, kBlue), vtI420), kFrameCubicUpscale);
    EXPECT_TRUE(Shows(Image({600, 500}, kBlue).Ignore({30, 50, 24, 20}).Fill({30, 69, 24, 1}, 0xFFFFFF)));
}

TEST_P(Upscaling, IsOnlyForSmallEnlargedFramesThatAskForIt)
{
    EXPECT_FALSE(IsUpscaled(MakeFrameOf(m_noise, vtI420), 0));
    EXPECT_FALSE(IsUpscaled(MakeFrameOf(m_noise, vtNV12)));
    // 192 x 128 is the size of the window, so nothing is enlarged. Two columns fewer are enough to
    // count as enlarged.
    EXPECT_FALSE(IsUpscaled(MakeFrame({vtI420, 192, 128})));
    EXPECT_TRUE(IsUpscaled(MakeFrame({vtI420, 190, 128})));

    Resize({1000, 560});
    // This frame is smaller than the window and would be enlarged, so only its own size rules it
    // out.
    EXPECT_FALSE(IsUpscaled(MakeFrame({vtI420, 962, 540})));
}

TEST_P(Upscaling, EndsAfterThirtySlowFrames)
{
    // The manual clock moves 26 ms within every frame, which makes each one slow however fast the
    // machine is.
    m_direct3d.Before("Present", [this] { m_clock.Advance(26); });
    const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, 16, 16});
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(IsUpscaled(pFrame)) << i;
    // Thirty slow frames are still upscaled, and the 31st is the first to be drawn plainly.
    EXPECT_FALSE(IsUpscaled(pFrame));
    EXPECT_TRUE(m_log.Has("degraded to LOW"));
}

// Although Upscaling derives from Drawing, the tests of Drawing do not run again here: gtest ties
// them to the suite that they name.
INSTANTIATE_TEST_SUITE_P(, Upscaling, testing::Values(BackEnd::kDirect3D9Ex, BackEnd::kDirect3D11), NameOfParam);

} // namespace
} // namespace vantu
