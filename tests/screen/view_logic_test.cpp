/*
 * Checks the arithmetic behind the view without opening a window: where a picture is placed, how
 * the viewport follows the cursor, where a cursor lies, and which parts of a frame are copied.
 * Most cases sit on a boundary, so the tables hold the exact limits of the rules. Where an object
 * remembers earlier input, the steps build on each other and their order matters.
 */
#include "screen/sharing_collector.h"
#include "sharing/view/raw_picture.h"
#include "sharing/view/remote_cursor.h"
#include "sharing/view/video_share_present.h"
#include "sharing/view/view_geometry.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

TEST(VideoSharePresent, PlacesLargeAndSmallContent)
{
    const CManualClock clock(1000);
    const std::tuple<VantuSize, VantuSize, VantuSize, VantuRect> cases[] = {
        {{1280, 720}, {1280, 720}, {1920, 1080}, {320, 180, 1280, 720}},
        {{640, 360}, {1920, 1080}, {1920, 1080}, {320, 180, 1280, 720}},
        {{1000, 250}, {2000, 500}, {1920, 1080}, {320, 380, 1280, 320}},
        {{1600, 900}, {1600, 900}, {1920, 1080}, {160, 90, 1600, 900}},
        {{1920, 1080}, {1920, 1080}, {1280, 720}, {0, 0, 1280, 720}},
        {{800, 600}, {800, 600}, {400, 500}, {0, 100, 400, 300}},
        {{800, 600}, {800, 600}, {1000, 300}, {300, 0, 400, 300}},
    };
    for (const auto& [picture, logical, area, expected] : cases)
        EXPECT_EQ(CVideoSharePresent().CalcPresent(picture, logical, area), expected);
}

TEST(VideoSharePresent, ChangesSizeOnlyForAClearOrALastingReason)
{
    struct Step
    {
        uint32_t ulWaitMs;
        int32_t lHeight;
        int32_t lShownHeight;
    };
    CManualClock clock(0);
    CVideoSharePresent present;
    // From 720, a height of 270 must last more than 10 s before the size drops, but 269 drops it
    // at once. From 360, a height of 480 raises it once more than 5 s have passed since the last
    // change, at 15002 ms here, while 360 needs more than 10 s.
    for (const Step step : {Step{10000, 270, 720},
                            {1, 270, 360},
                            {5000, 480, 360},
                            {1, 479, 360},
                            {0, 480, 720},
                            {0, 269, 360},
                            {10000, 360, 360},
                            {1, 360, 720}}) {
        clock.Advance(step.ulWaitMs);
        EXPECT_EQ(present.CalcPresent({step.lHeight, step.lHeight}, {720, 720}, {2000, 2000}).height, step.lShownHeight)
            << clock.Milliseconds();
    }
}

TEST(FollowCursor, KeepsTheCursorOutOfTheMarginsAndTheViewOnTheContent)
{
    // The margins are 15 % of the view, here 30 by 15. A cursor at x = 300 must appear at 200 - 30
    // = 170, which gives the origin 130. For x = 999 that would be 829, but the content ends at
    // 1000, so the origin stops at 1000 - 200 = 800.
    const std::pair<VantuPoint, VantuPoint> cases[] = {
        {{200, 150}, {100, 100}}, {{300, 110}, {130, 95}}, {{999, 0}, {800, 0}}};
    for (const auto& [cursor, origin] : cases)
        EXPECT_EQ(FollowCursor({100, 100}, {200, 100}, cursor, {1000, 500}), origin);
    // Content narrower than the view is centred: (100 - 200) / 2 = -50.
    EXPECT_EQ(FollowCursor({}, {200, 100}, {10, 10}, {100, 500}), (VantuPoint{-50, 0}));
}

TEST(RemoteCursor, ScalesItsHotSpotAndMovesWithoutCopying)
{
    const std::vector<uint8_t> bits(32 * 4, 1);
    const ASCursorInfo info{8, 4, 32, 32, 4, 1, 1, bits.data(), 128, bits.data(), 128};
    CRemoteCursor cursor;
    ASSERT_TRUE(cursor.UpdateCursorBuffer({}, {5, info, {64, 16}, {100, 50}}, nullptr));
    // The hot spot (8, 4) of a 32 by 32 shape becomes (16, 2) at 64 by 16, and is taken off the
    // position (100, 50).
    EXPECT_EQ(cursor.CursorRect(), (VantuRect{84, 48, 64, 16}));
    EXPECT_EQ(cursor.CursorRectInPicture({400, 200}, {200, 50}), (VantuRect{42, 12, 32, 4}));

    // The same id with an empty info moves the cursor and keeps the old shape and hot spot. The
    // extreme size and position must end at kMaxCoordinate instead of overflowing.
    ASSERT_TRUE(cursor.UpdateCursorBuffer({}, {5, {}, {UINT32_MAX, 32}, {INT32_MIN, 4}}, nullptr));
    EXPECT_EQ(cursor.CursorRect(), (VantuRect{-kMaxCoordinate, 0, kMaxCoordinate, 32}));
    EXPECT_EQ(cursor.Shape().pColorBits[127], 1);
}

TEST(RawPicture, CopiesOnlyTheChangesOfAFrameThatFollowsTheLast)
{
    const std::vector<uint8_t> data(16 * 16 * 4);
    // The second region is cut at the edge of the 10 by 10 valid area to {8, 8, 2, 2}. The third
    // starts just outside it and the fourth has no width, so both vanish.
    const std::vector<ASRgn> some{{2, 2, 4, 4}, {8, 8, UINT32_MAX, 9}, {10, 0, 1, 1}, {0, 0, 0, 1}};
    const std::vector<ASRgn> outside{{0, 10, 1, 1}};
    const std::vector<VantuRect> clipped{{2, 2, 4, 4}, {8, 8, 2, 2}};
    const std::vector<VantuRect> whole{{0, 0, 10, 10}};
    struct Step
    {
        uint32_t ulId;
        ASType astype;
        uint32_t ulValidX;
        std::vector<ASRgn> changed;
        std::vector<VantuRect> copied;
    };
    // Id 3 skips 2, so the whole picture is copied. I420 may move its valid area from x = 0 to 2,
    // but not from 2 to 3, as its chroma has half the resolution; BGR32 may move from 3 to 4. A
    // change of format also needs a full copy.
    const Step steps[] = {
        {0, atI420, 0, {}, whole},         {0, atI420, 0, {}, {}},       {1, atI420, 2, some, clipped},
        {3, atI420, 2, some, whole},       {4, atI420, 2, outside, {}},  {4, atI420, 2, {}, whole},
        {5, atI420, 3, some, whole},       {6, atBGR32, 3, some, whole}, {7, atBGR32, 4, some, clipped},
        {8, atBGR32VFlip, 4, some, whole}, {9, atI444, 6, some, whole},
    };

    CRawPicture picture(nullptr);
    for (const Step& step : steps) {
        const ASFrame frame{step.ulId, data, {step.astype, 16, 16}, {step.ulValidX, 5, 10, 10}, step.changed};
        ASSERT_TRUE(picture.PrepareRawBuffer(frame));
        const std::span<const VantuRect> regions = picture.ChooseRegions(frame);
        EXPECT_EQ(std::vector(regions.begin(), regions.end()), step.copied) << step.ulId;
        // The fill is skipped when nothing is to be copied. Id 4 therefore is not yet held when it
        // comes again without regions, and is copied whole, unlike the repeated id 0.
        EXPECT_TRUE(regions.empty() || picture.FillRawBuffer(frame));
    }
}

} // namespace
} // namespace vantu
