// The reshaper and the effector.
#include "video/element_fixture.h"

namespace vantu {
namespace {

using Reshaper = ElementTest;
using Effector = ElementTest;

TEST_F(Reshaper, BringsFramesIntoItsWindow)
{
    // The target is a 16:9 window around the upright picture, kept between min and max. In the
    // first row 480 lines need about 853 columns and get 852, so the picture starts at (852 - 640)
    // / 2 = 106. In the fifth, 40x100 turned by 270 is 100x40; 100 columns need 56 lines, which
    // leaves 8 above. In the last, a maximum of 0x0 yields to the minimum.
    const struct
    {
        VideoSize max, min;
        VideoFormat format;
        VideoRegion region;
        uint32_t ulRotation;
        VideoSize target;
        VideoRegion picture;
        const char* szCorners;
    } kCases[] = {
        {{1281, 721}, {319, 179}, {vtI420, 640, 480}, {0, 0, 640, 480}, 0, {852, 480}, {106, 0, 640, 480}, "RGBW"},
        {{1280, 720}, {320, 180}, {vtYV12, 640, 480}, {0, 0, 640, 480}, 90, {1138, 640}, {329, 0, 480, 640}, "WRGB"},
        {{128, 72}, {0, 0}, {vtYV12, 200, 120}, {4, 6, 192, 108}, 180, {128, 72}, {0, 0, 128, 72}, "BWRG"},
        {{128, 72}, {64, 36}, {vtBGR24, 32, 24}, {0, 0, 32, 24}, 0, {64, 36}, {8, 0, 48, 36}, "RGBW"},
        {{128, 72}, {0, 0}, {vtBGR24VFlip, 41, 101}, {1, 1, 40, 100}, 270, {100, 56}, {0, 8, 100, 40}, "GBWR"},
        {{0, 0}, {64, 36}, {vtI420, 160, 120}, {0, 0, 160, 120}, 0, {64, 36}, {8, 0, 48, 36}, "RGBW"},
    };
    const auto pReshaper = CreateBeforeSink(&GContent::CreateVideoReshaper);
    for (const auto& c : kCases) {
        SCOPED_TRACE(&c - kCases);
        pReshaper->SetCondition(c.max.ulWidth, c.max.ulHeight, c.min.ulWidth, c.min.ulHeight);
        // The quadrants are painted in the stored orientation and the turn is only noted on the
        // frame. After 90 degrees clockwise the white bottom left corner comes to the top left,
        // hence "WRGB".
        const auto pOut = Through(pReshaper, PaintFrame(c.format, Quadrants(c.region), c.region, c.ulRotation)).pFrame;
        ASSERT_EQ(ViewOf(pOut).format, (VideoFormat{vtI420, c.target.ulWidth, c.target.ulHeight}));
        // The turn is now in the pixels, so a rotation left on the frame would turn the picture
        // twice.
        EXPECT_EQ(ViewOf(pOut).ulRotation, 0U);
        EXPECT_EQ(CornersOf(pOut, c.picture), c.szCorners);
        // A picture that starts away from the origin has bars beside or above it, and these must
        // be black.
        if (c.picture.ulX + c.picture.ulY != 0) {
            EXPECT_EQ(CornersOf(pOut), "KKKK");
        }
    }
}

TEST_F(Reshaper, RedeliversTheKeptFrameUntilSomethingChanges)
{
    const auto pReshaper = CreateBeforeSink(&GContent::CreateVideoReshaper);
    const auto pFrame = PaintFrame({vtBGR24, 36, 64}, Plain(kRed), {}, 90);
    pReshaper->SetCondition(128, 72, 0, 0);
    // Turned upright, 36x64 is 64x36, which is 16:9 and within the limits. There is nothing to do,
    // so the frame itself passes through, still BGR24 and still turned.
    EXPECT_EQ(Through(pReshaper, pFrame).pFrame, pFrame);

    pReshaper->SetCondition(32, 18, 0, 0);
    const Received first = Through(pReshaper, pFrame, kRepeat);
    // Fed as a repeat, but the smaller window needs a newly made frame, and that is news to the
    // consumer.
    EXPECT_EQ(first.extra.ulFlags, 0U);
    // 33x19 leads to the same window as 32x18, so this change of the condition must not discard
    // the kept frame.
    pReshaper->SetCondition(33, 19, 0, 0);
    const Received second = Through(pReshaper, pFrame, kRepeat);
    EXPECT_EQ(second.pFrame, first.pFrame);
    EXPECT_EQ(second.extra.ulFlags, kFrameRepeated);

    // Locking the input drops the kept frame, so even a repeat is converted again. The variable
    // first still holds the old frame, so the new one cannot reuse its address.
    Query<IVideoInputGuard>(pReshaper)->Lock();
    EXPECT_NE(Through(pReshaper, pFrame, kRepeat).pFrame, first.pFrame);
}

TEST_F(Reshaper, RefusesWhatItCannotReadOrMake)
{
    const auto pReshaper = CreateBeforeSink(&GContent::CreateVideoReshaper);
    // The third region ends at 16 + 32 = 48 in a frame 32 wide. The fourth lies inside but starts
    // at an odd column, which does not match chroma shared by two columns.
    const std::pair<RefPtr<IVideoFrame>, const char*> kRefused[] = {
        {nullptr, "pFrame is empty!"},
        {MakeFrame({vtNV12, 32, 32}), "unsupported videotype 11."},
        {PaintFrame({vtI420, 32, 32}, Plain(kRed), {16, 0, 32, 32}), "rgn = (16,0)(32,32)."},
        {PaintFrame({vtI420, 32, 32}, Plain(kRed), {1, 0, 30, 32}), "the valid region of yuv(I420 YV12 NV12)"},
    };
    for (const auto& [pFrame, szText] : kRefused) {
        EXPECT_EQ(Feed(pReshaper, pFrame), kInvalidArgument);
        EXPECT_TRUE(m_log.Has(szText)) << szText;
    }

    // The window asked for has 2^60 pixels. The frame is sound, so the answer is kFailed and not
    // kInvalidArgument, and nothing may reach the sink.
    pReshaper->SetCondition(0, 0, 0x40000000, 0x40000000);
    EXPECT_EQ(Feed(pReshaper, MakeFrame({vtI420, 32, 32})), kFailed);
    EXPECT_EQ(m_pSink->Count(), 0U);

    RefPtr<IVideoFrameAllocator> pMisaligned;
    RefPtr<IVideoReshaper> pNone;
    m_content.CreateVideoFrameAllocator(8, pMisaligned.Put());
    // The allocator is judged when the reshaper is created, not when the first frame comes.
    EXPECT_EQ(m_content.CreateVideoReshaper(pMisaligned.Get(), pNone.Put()), kFailed);
}

TEST_F(Effector, BlendsInIdOrderOntoTheUprightRegion)
{
    const auto pEffector = CreateBeforeSink(&GContent::CreateVideoEffector);
    const VideoRegion region{4, 2, 40, 80};
    const auto pFrame = PaintFrame({vtYV12, 50, 84}, Quadrants(region), region, 90);
    // With no picture added the frame passes through untouched, format and rotation included.
    EXPECT_EQ(Through(pEffector, pFrame).pFrame, pFrame);

    const auto black = PaintOverlay({4, 4}, kBlack, 255), gray = PaintOverlay({4, 4}, kGray, 255);
    // The black band reaches from -1 to 2 and is cut to the region, covering the top 10 of its 40
    // rows. The gray one covers the right quarter, columns 60 to 80.
    const EffectorPicDesc top{black.data(), 4, 4, -1, 0, 2, 0.25}, right{gray.data(), 4, 4, 0.75, 0, 1, 1};
    // Right and bottom lie before left and top, so it must draw nothing. With the highest id it
    // would otherwise paint gray over the others.
    const EffectorPicDesc inverted{gray.data(), 4, 4, 1, 1, 0, 0};
    pEffector->AddPicture(9, &right);
    // Added after 9 but drawn before it: ids decide the order, so the gray stripe wins in the top
    // right corner.
    pEffector->AddPicture(2, &top);
    pEffector->AddPicture(10, &inverted);
    const auto pOut = Through(pEffector, pFrame, kRepeat).pFrame;
    EXPECT_EQ(ViewOf(pOut).format, (VideoFormat{vtI420, 96, 64}));
    EXPECT_EQ(ViewOf(pOut).region, (VideoRegion{14, 4, 80, 40}));
    EXPECT_EQ(CornersOf(pOut), "K--B");
    // The region starts at x 14. Uncut, the black band would reach this point, as it begins a
    // whole region width further left.
    EXPECT_EQ(ColourAt(pOut, 10, 8), kGray) << "nothing is drawn outside the region";

    EXPECT_EQ(pEffector->DelPicture(9), kOk);
    // The frame is a repeat, yet deleting a picture forces a new blend: the turned picture's red
    // and green corners are free again, and black now covers the upper one.
    EXPECT_EQ(CornersOf(Through(pEffector, pFrame, kRepeat).pFrame), "KKGB");
}

TEST_F(Effector, KeepsOnlySoundDescriptions)
{
    const auto pEffector = Create(&GContent::CreateVideoEffector);
    const auto pixels = PaintOverlay({4, 4}, kRed, 255);
    // No pixels, no width and an odd height are refused one by one, while the other values are
    // valid.
    for (const EffectorPicDesc& bad : {EffectorPicDesc{nullptr, 4, 4, 0, 0, 1, 1},
                                       {pixels.data(), 0, 4, 0, 0, 1, 1},
                                       {pixels.data(), 4, 3, 0, 0, 1, 1}})
        EXPECT_EQ(pEffector->AddPicture(1, &bad), kInvalidArgument);
    EXPECT_EQ(pEffector->AddPicture(1, nullptr), kInvalidArgument);

    EffectorPicDesc desc{pixels.data(), 4, 4, 0, 0, 1, 1};
    EXPECT_EQ(pEffector->GetPicture(1, &desc), kNothingDone);
    pEffector->AddPicture(1, &desc);
    desc.ulPicWidth = 2;
    // Adding under an id in use replaces the description.
    pEffector->AddPicture(1, &desc);
    // Cleared so that the width of 2 can come only from the effector.
    desc = {};
    EXPECT_EQ(pEffector->GetPicture(1, &desc), kOk);
    EXPECT_EQ(desc.ulPicWidth, 2U);
}

} // namespace
} // namespace vantu
