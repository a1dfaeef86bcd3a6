/*
 * Sends sharing frames and cursors through a converter and inspects the video frames that come out
 * at m_pSink. Convert sends one item, takes what the sink holds and expects the item's own
 * timestamp on the result, so a cursor that causes a frame dates it. Colours and corners are
 * checked against positions worked out from the valid region, the logical size and the cursor's
 * hot spot. The fixture is also the region callback, but a converter knows of it only when created
 * with `this`.
 */
#include "sharing/pipeline/pipeline_fixture.h"

#include <algorithm>

namespace vantu {
namespace {

class SharingConverter : public PipelineTest, public IASRegionCB_RealTime
{
protected:
    KvResult OnChooseRegion(const ASSize*, const ASPoint* pCursorPos, const VantuRect* pCursorRect,
                            VantuRect* pRegion) override
    {
        // The position can be null; returning here also keeps the rectangle below from being read.
        if (!pCursorPos)
            return kNothingDone;
        m_rcCursor = *pCursorRect;
        *pRegion = {pCursorPos->x - 8, pCursorPos->y - 8, 16, 16};
        return kOk;
    }

    template <class Data>
    Received Convert(const RefPtr<IKvUnknown>& pConverter, const Data& data)
    {
        EXPECT_EQ(Send(pConverter, data), kOk);
        // Taking empties the sink, so the next call sees its own output. If nothing was delivered,
        // at(0) throws and ends the test.
        const Received received = m_pSink->Take().at(0);
        EXPECT_EQ(received.ulTimestamp, data.ulTimestamp);
        return received;
    }

    const TestScreen m_gray{atI420, PaintFrame({vtI420, 64, 48}, Plain(kGray))};
    VantuRect m_rcCursor{};
};

TEST_F(SharingConverter, DrawsTheCursorOnEveryTypeUpright)
{
    const struct
    {
        ASType astype;
        VideoType painted, delivered;
        // Corners are read clockwise from the top left. Turning the rows of RGBW upside down
        // therefore gives WBGR.
        const char* szCorners;
    } kCases[] = {
        {atI420, vtI420, vtI420, "RGBW"},        {atBGR32, vtBGRA, vtBGR24, "RGBW"},
        {atBGR32VFlip, vtBGRA, vtBGR24, "WBGR"}, {atRGB32, vtRGBA, vtBGR24, "RGBW"},
        {atRGB32VFlip, vtRGBA, vtBGR24, "WBGR"},
    };
    const ASRgn valid{10, 4, 50, 40};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.astype);
        const auto pConverter = CreateConverter();
        const TestScreen screen(c.astype, PaintFrame({c.painted, 62, 48}, Quadrants(valid), valid));
        const Received plain = Convert(pConverter, screen.frame);
        EXPECT_EQ(ViewOf(plain.pFrame).format, (VideoFormat{c.delivered, 62, 48}));
        EXPECT_EQ(CornersOf(plain.pFrame), c.szCorners);
        EXPECT_EQ(plain.extra.ulFlags, kFrameSharingContent);

        // The position counts from the valid region's corner and the hot spot is (8,8): 12 - 8 +
        // 10 = 14 and 10 - 8 + 4 = 6.
        EXPECT_EQ(CornersOf(Convert(pConverter, TestCursor({12, 10}).cursor).pFrame, {14, 6, 16, 16}), "RGBW");
        // Only a quarter of it is on the canvas, and it leaves no trail.
        const auto pTopLeft = Convert(pConverter, TestCursor({-10, -4}).cursor).pFrame;
        // The cursor starts at (-8,-8), so just its bottom right quadrant, the blue one, is
        // visible. It is clipped to the canvas, not to the valid region.
        EXPECT_EQ(CornersOf(pTopLeft, {0, 0, 8, 8}), "BBBB");
        // (26,18) lay under the cursor's previous place and must show the screen again.
        EXPECT_EQ(ColourAt(pTopLeft, 26, 18), ColourAt(plain.pFrame, 26, 18));
        EXPECT_EQ(CornersOf(Convert(pConverter, TestCursor({52, 44}).cursor).pFrame, {54, 40, 8, 8}), "RRRR");
        // Extreme coordinates must neither wrap round onto the canvas nor leave the earlier cursor
        // behind.
        EXPECT_EQ(RmsDifference(Convert(pConverter, TestCursor({INT32_MIN, INT32_MAX}).cursor).pFrame, plain.pFrame),
                  0);
    }
}

TEST_F(SharingConverter, BuildsAFrameOnlyForNews)
{
    const auto pConverter = CreateConverter();
    TestCursor pointer({20, 20});
    // With no screen to draw on, a cursor is accepted and remembered but yields no frame.
    EXPECT_EQ(Send(pConverter, pointer.cursor), kOk);
    EXPECT_EQ(m_pSink->Count(), 0U);

    const auto pFirst = Convert(pConverter, m_gray.frame).pFrame;
    EXPECT_EQ(CornersOf(pFirst, {12, 12, 16, 16}), "RGBW");
    Send(pConverter, pointer.cursor);
    // Had the unmoved cursor produced a frame, Convert would have found timestamp 88 here instead
    // of 77.
    const Received repeat = Convert(pConverter, m_gray.frame);
    EXPECT_EQ(repeat.pFrame, pFirst);
    EXPECT_EQ(repeat.extra.ulFlags, kFrameSharingContent | kFrameRepeated);

    // The 16 x 16 image would now have to be drawn at 32 x 32. The frame still comes out, but
    // without a cursor.
    pointer.cursor.logicalSize = {32, 32};
    EXPECT_EQ(CornersOf(Convert(pConverter, pointer.cursor).pFrame, {12, 12, 16, 16}), "----");
    EXPECT_TRUE(m_log.Has("BlendCursor_2_I420Canvas() scale (16,16) to (32,32) unsuported!"));

    Query<IASInputGuard>(pConverter)->Unlock();
    EXPECT_EQ(Send(pConverter, TestCursor({1, 1}).cursor), kOk);
    EXPECT_EQ(m_pSink->Count(), 0U);
}

TEST_F(SharingConverter, LetsItsOwnerFollowTheCursor)
{
    const auto pConverter = CreateConverter(this);
    ASFrame frame = m_gray.frame;
    frame.rgnValid = {4, 2, 60, 40};
    frame.logicalSize = {120, 80};
    EXPECT_EQ(ViewOf(Convert(pConverter, frame).pFrame).region, frame.rgnValid);

    TestCursor pointer({62, 42});
    pointer.cursor.logicalSize = {32, 32};
    const auto pOut = Convert(pConverter, pointer.cursor).pFrame;
    // Half scale puts the hot spot at (31,21) and shrinks the cursor to 16 x 16, hence its corner
    // at (23,13).
    EXPECT_EQ(m_rcCursor, (VantuRect{23, 13, 16, 16}));
    // The callback asks for (23,13), which becomes the even (22,12). Adding the valid region's
    // corner (4,2) gives (26,14).
    EXPECT_EQ(ViewOf(pOut).region, (VideoRegion{26, 14, 16, 16}));
    EXPECT_EQ(CornersOf(pOut), "RGBW");
    EXPECT_TRUE(m_log.Has("CallbackProcess() big change.(0,0)(0,0) -> (22,12)(16,16)"));
}

// A 62-pixel row of 24 bits ends in two bytes of padding, where a larger screen before it left its own bytes.
TEST_F(SharingConverter, SameScreenGivesTheSameBytesWhateverCameBefore)
{
    const auto pConverter = CreateConverter();
    TestScreen screen(atBGR32, PaintFrame({vtBGRA, 62, 48}, Quadrants({0, 0, 62, 48})));
    std::vector<std::vector<uint8_t>> results;
    for (const Rgb& before : {kBlack, kWhite}) {
        TestScreen larger(atBGR32, PaintFrame({vtBGRA, 64, 48}, Plain(before)));
        // Both screens start with id 1. The ids run 2, 3, 4, 5, so that no frame passes for a
        // repeat.
        larger.frame.ulId = screen.frame.ulId + 1;
        Convert(pConverter, larger.frame);
        screen.frame.ulId += 2;
        const Received received = Convert(pConverter, screen.frame);
        const FrameView view = ViewOf(received.pFrame);
        results.emplace_back(view.pData, view.pData + view.ulLength);
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    const auto differing = std::mismatch(results[0].begin(), results[0].end(), results[1].begin()).first;
    EXPECT_TRUE(differing == results[0].end()) << "differs at byte " << differing - results[0].begin();
}

TEST_F(SharingConverter, RefusesWhatWouldOverrun)
{
    const auto pConverter = CreateConverter();
    ASFrame frames[] = {m_gray.frame, m_gray.frame, m_gray.frame};
    frames[0].data = frames[0].data.first(frames[0].data.size() - 1);
    frames[1].rgnValid.ulX = 2;
    // 32 x 48 x 3 is 4608 bytes, exactly what the 64 x 48 I420 data holds, so the length is not
    // why this one is refused.
    frames[2].format = {atI444, 32, 48};
    frames[2].rgnValid.ulWidth = 32;
    for (const ASFrame& frame : frames)
        EXPECT_EQ(Send(pConverter, frame), kInvalidArgument);

    const TestCursor pointer({0, 0});
    ASCursor cursors[] = {pointer.cursor, pointer.cursor, pointer.cursor};
    cursors[0].info.ucBitsPixel = 8;
    // Rows are 80 bytes apart and there are 16 of them, so a 17th would start at the very end of
    // the data.
    cursors[1].info.nHeight = 17;
    // A cursor of 1 bit needs the AND mask, which is null here.
    cursors[2].info.ucBitsPixel = 1;
    for (const ASCursor& cursor : cursors)
        EXPECT_EQ(Send(pConverter, cursor), kInvalidArgument);
    EXPECT_EQ(m_pSink->Count(), 0U);
}

} // namespace
} // namespace vantu
