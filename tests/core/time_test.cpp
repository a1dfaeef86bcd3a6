/*
 * Checks time arithmetic at the places where it tends to break: counters that wrap, NTP values
 * with the top bit set, and stamps on either side of a reference point. The clock and sync cases
 * first ask too early and expect a refusal, then supply the references and work out times from
 * them. Expected values are exact, apart from the measured frame rate.
 */
#include "core/os/clock.h"
#include "core/time/frame_rate_counter.h"
#include "core/time/rtp_ntp_clock.h"
#include "core/time/rtp_ntp_sync.h"
#include "core/time/wraparound.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

// NTP time keeps whole seconds in the upper 32 bits and the fraction in the lower 32.
constexpr uint64_t kSecond = uint64_t{1} << 32;
constexpr uint64_t kToday = 4'000'000'000 * kSecond; // The top bit is set.

TEST(Wraparound, HalfTheRangeAheadIsNewer)
{
    EXPECT_TRUE(IsNewerSequenceNumber(0, 65535));
    EXPECT_TRUE(IsNewerSequenceNumber(32768, 0));
    // 32768 ahead still counts as newer; 32769 ahead is taken as 32767 behind.
    EXPECT_FALSE(IsNewerSequenceNumber(32769, 0));
    EXPECT_FALSE(IsNewerSequenceNumber(5, 5));
    EXPECT_TRUE(IsNewerTimestamp(0x80000000, 0));
    EXPECT_FALSE(IsNewerTimestamp(0x80000001, 0));

    CIncreasingTimestamp stamps;
    // A stamp that is not newer than the last output is replaced by that output plus one: the
    // repeated maximum wraps to 0, and ~9U, which lies ten before 0, becomes 1. 200 is newer and
    // passes unchanged.
    const std::pair<uint32_t, uint32_t> inAndOut[] = {{~0U, ~0U}, {~0U, 0}, {~9U, 1}, {200, 200}};
    for (const auto& [ulIn, ulOut] : inAndOut)
        EXPECT_EQ(stamps.Next(ulIn), ulOut);
}

TEST(Ntp, TheEpochsAgree)
{
    constexpr uint64_t kFileTimeOf1900 = 94'354'848'000'000'000;
    // File times count 100 ns units, so 5000000 of them are half a second.
    EXPECT_EQ(FileTimeToNtp(kFileTimeOf1900 + 5'000'000), kSecond / 2);
    EXPECT_GT(GetNtpTime(), 3'900'000'000 * kSecond);
    EXPECT_EQ(NtpToMs(kToday + kSecond), 4'000'000'001'000U);
}

TEST(RtpNtpClock, GivesBothTimesAtAnyLocalTime)
{
    CRtpNtpClock clock;
    clock.SetClockRate(kVideoClockRate);
    uint32_t ulRtp = 0;
    uint64_t ullNtp = 0;
    // The local time is 500 ms before its 32-bit wrap. With no RTP reference yet, the next call
    // has to fail.
    clock.SetNtpTime(kToday, UINT32_MAX - 499);
    EXPECT_FALSE(clock.GetTimestamps(0, &ulRtp, &ullNtp));

    clock.SetRtpTime(1000, 500);
    // RTP: 1000 + (1500 - 500) ms * 90 = 91000. NTP: from 500 ms before the wrap to 1500 after it
    // makes 2 seconds.
    ASSERT_TRUE(clock.GetTimestamps(1500, &ulRtp, &ullNtp));
    EXPECT_EQ(ulRtp, 91000U);
    EXPECT_EQ(ullNtp, kToday + 2 * kSecond);
    // Local time 0 lies before the RTP reference at 500, which is no obstacle, and 500 ms after
    // the NTP one.
    EXPECT_TRUE(clock.GetTimestamps(0, &ulRtp, &ullNtp));
    EXPECT_EQ(ullNtp, kToday + kSecond / 2);
}

TEST(RtpNtpSync, MapsStampsOnEitherSideOfTheReportAndOfTheWrap)
{
    struct Case
    {
        uint64_t ullReportNtp;
        uint32_t ulReportRtp;
        int32_t nOffsetMs;
        uint64_t ullExpectedMs;
    };
    const Case cases[] = {
        {kToday, 900'000, 2000, NtpToMs(kToday) + 2000},
        {kToday, 900'000, -2000, NtpToMs(kToday) - 2000},
        {kToday, UINT32_MAX - 900, 2000, NtpToMs(kToday) + 2000},
        {kToday, 900, -2000, NtpToMs(kToday) - 2000},
        {kSecond, 900'000, -2000, 0},
    };
    for (const Case& c : cases) {
        CRtpNtpSync sync;
        sync.SetClockRate(kVideoClockRate);
        uint64_t ullMs = 0;
        EXPECT_FALSE(sync.RtpToNtpMs(0, &ullMs));
        sync.SetSenderReport(c.ullReportNtp, c.ulReportRtp);
        // A negative offset becomes a large unsigned number, and the addition wraps back to the
        // intended stamp: 900 - 180000 ends up just below the top of the range. In the last case
        // the result would lie a second before the epoch and is held at 0.
        ASSERT_TRUE(sync.RtpToNtpMs(c.ulReportRtp + static_cast<uint32_t>(c.nOffsetMs * 90), &ullMs));
        EXPECT_EQ(ullMs, c.ullExpectedMs) << c.ulReportRtp << " " << c.nOffsetMs;
    }
}

TEST(FrameRateCounter, NeedsAFullWindowAndTakesTwoGapsForOneFramePerSecond)
{
    CFrameRateCounter counter;
    for (uint32_t i = 0; i < 31; ++i)
        ASSERT_EQ(counter.Update(i * 33), CFrameRateCounter::kUnknownRate);
    // The frames up to 990 ms gave no rate; this one, at 1023 ms, completes the window.
    EXPECT_NEAR(counter.Update(1023), 31.3, 0.05);
    EXPECT_NEAR(counter.Update(2523), 31.3, 0.05);
    // The gap of 1500 ms before 2523 left the rate alone; the second such gap in a row brings it
    // down to one.
    EXPECT_EQ(counter.Update(4023), 1.0F);

    counter.Tick(4500);
    EXPECT_EQ(counter.GetRate(5000), 1.0F);
    // With no further Update, the rate holds at 5000 but has dropped to a half 4000 ms after the
    // last frame.
    EXPECT_EQ(counter.GetRate(4023 + 4000), 0.5F);
}

} // namespace
} // namespace vantu
