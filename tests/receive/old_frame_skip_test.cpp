#include "receive/channel/old_frame_skip.h"

#include "support/manual_clock.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

namespace vantu::test {
namespace {

// A picture is old when the threshold is ahead of it by less than half the range of the time stamps, one short of it:
// exactly half counts as newer.
TEST(OldFrameSkipTest, HidesOnlyPicturesOlderThanTheThreshold)
{
    constexpr uint32_t kThreshold = 90000;
    const struct
    {
        uint32_t ulTimestamp;
        bool bSkipped;
    } cases[] = {
        {kThreshold - 1, true},           {kThreshold, false},
        {kThreshold + 1, false},          {kThreshold - 0x7FFFFFFE, true},
        {kThreshold - 0x7FFFFFFF, false}, {kThreshold - 0x80000000, false},
        {kThreshold - 0x80000001, false},
    };
    CManualClock clock(0U - 50);
    CTraceLog log;
    COldFrameSkip skip({this, "CVideoRecvChannel"});
    skip.Set(kThreshold, 100);
    for (const auto& [ulTimestamp, bSkipped] : cases)
        EXPECT_EQ(skip.Skips(ulTimestamp), bSkipped) << ulTimestamp;
    EXPECT_FALSE(log.Has("CVideoRecvChannel:video skip private/active old frame, cur= 90001, threshold=90000"));
    EXPECT_TRUE(log.Has("CVideoRecvChannel:video skip private/active old frame, cur= 89999, threshold=90000"));
}

TEST(OldFrameSkipTest, EndsAfterItsWindow)
{
    CManualClock clock(0U - 50);
    COldFrameSkip skip({this, "CVideoRecvChannel"});
    EXPECT_FALSE(skip.Skips(0)) << "nothing is skipped before the first setting";
    skip.Set(1000, 100);
    clock.Advance(100);
    EXPECT_TRUE(skip.Skips(999));
    clock.Advance(1);
    EXPECT_FALSE(skip.Skips(999));
    clock.Advance(0U - 101);
    EXPECT_FALSE(skip.Skips(999)) << "a window that has passed stays closed";
}

} // namespace
} // namespace vantu::test
