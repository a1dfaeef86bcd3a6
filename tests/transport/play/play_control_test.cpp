/*
 * Checks how long four play controls hold frames back, and when they stop decoding or rendering,
 * as the queue and the audio clock change. Player simulates the time: Play moves the frame clock
 * on by one interval, asks the control for a delay and adds it to the local clock, so nothing
 * really waits. PlayLagging first calls Sync to place the audio relative to the coming frame. The
 * typed suite runs shared cases on three controls; the later tests check single controls and
 * cursor timing.
 */
#include "support/trace_log.h"
#include "transport/play/as_play_control.h"
#include "transport/play/as_video_play_control.h"
#include "transport/play/ds_play_control.h"
#include "transport/play/video_play_control.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

constexpr uint32_t kFrameMs = 40;
constexpr uint32_t kTicksPerMs = 90;
constexpr uint32_t kNtpSeconds = 3'900'000'000;

// Stands in for a channel. The sender's clock is counted in milliseconds from kNtpSeconds.
template <class Control>
struct Player
{
    Player() { EXPECT_TRUE(control.Init()); }

    // Reports the sender's clock, and audio that is at ulAudioMs on it.
    void Sync(uint32_t ulAudioMs)
    {
        control.SyncNTPTimestamp(0, kNtpSeconds, 0, ulNow);
        Audio(ulAudioMs);
    }

    void Audio(uint32_t ulAudioMs)
    {
        // Seconds fill the upper 32 bits and the fraction the lower, so 1 << 21 adds 2^-11 s,
        // about 0.49 ms, and keeps the value off the edge of a millisecond.
        const uint64_t ullNtp = (uint64_t{kNtpSeconds} << 32) + NtpReference::MsToNtp(ulAudioMs) + (1 << 21);
        control.UpdateRefNTPTimestamp(static_cast<uint32_t>(ullNtp), static_cast<uint32_t>(ullNtp >> 32), ulNow);
    }

    // Times the next frame and waits for it. Returns the delay.
    uint32_t Play(uint32_t ulQueued = 0, uint32_t ulIntervalMs = kFrameMs)
    {
        ulFrameMs += ulIntervalMs;
        const uint32_t ulStamp = ulFrameMs * kTicksPerMs;
        if constexpr (std::is_same_v<Control, CDSPlayControl>)
            last = control.GetPlayTime_Smooth(bDisableAvSync, ulNow, ulStamp, {ulQueued, ulQueuedBytes});
        else
            last = control.GetPlayTime_Smooth(ulNow, ulStamp, {ulQueued, ulQueuedBytes});
        ulNow += last.ulDelayMs;
        return last.ulDelayMs;
    }

    // The same for a frame that is this far behind the audio (ahead of it, when negative).
    uint32_t PlayLagging(int32_t iLagMs, uint32_t ulQueued = 0, uint32_t ulIntervalMs = kFrameMs)
    {
        // The audio is set against the frame that Play is about to time, hence the added interval:
        // with ulFrameMs at 1000 and a lag of -700, the frame is at 1040 and the audio at 340.
        Sync(ulFrameMs + ulIntervalMs + iLagMs);
        return Play(ulQueued, ulIntervalMs);
    }

    bool Decodes(bool bBase) const { return control.DecodeControl({.bBaseLayer = bBase}); }

    Control control;
    uint32_t ulNow = 0xFFFFFC00; // the local clock wraps soon
    uint32_t ulFrameMs = 100'000;
    uint32_t ulQueuedBytes = 2'000'000;
    bool bDisableAvSync = false;
    PlayTime last;
};

template <class Control>
class LayeredPlayControl : public testing::Test
{
protected:
    LayeredPlayControl() { EXPECT_EQ(m_player.Play(), 0u); }

    CTraceLog m_log;
    Player<Control> m_player;
};

using LayeredControls = testing::Types<CVideoPlayControl, CASVideoPlayControl, CDSPlayControl>;
TYPED_TEST_SUITE(LayeredPlayControl, LayeredControls);

TYPED_TEST(LayeredPlayControl, ConvergesOnAudioThatIsAheadOrBehind)
{
    auto& player = this->m_player;
    for (const int32_t iLagMs : {1500, -1500}) {
        // The fixed difference between the audio and local clocks. Adding ulNow later gives the
        // audio's position, which so moves on by exactly the delays handed out; unsigned
        // arithmetic keeps this right when ulNow wraps.
        const uint32_t ulAudioAtZero = player.ulFrameMs + iLagMs - player.ulNow;
        for (int i = 0; i < 400; ++i) {
            player.Sync(ulAudioAtZero + player.ulNow);
            ASSERT_LE(player.Play(3), 2 * kFrameMs) << "no jump";
        }
        EXPECT_NEAR(static_cast<int32_t>(ulAudioAtZero + player.ulNow - player.ulFrameMs), 0, 100) << iLagMs;
        EXPECT_TRUE(player.last.bNtpValid);
        EXPECT_NEAR(player.last.ullFrameNTPTimeMs - uint64_t{kNtpSeconds} * 1000, player.ulFrameMs, 2);
    }
}

TYPED_TEST(LayeredPlayControl, CatchesUpQuicklyWhenTheLagDoesNotShrink)
{
    auto& player = this->m_player;
    int iFrames = 0;
    // The lag grows by 1 ms a frame, and each frame still gets 32 ms. The mode must not start
    // before the 63rd frame, as 62 of them last 1984 ms, just under two seconds.
    while (!this->m_log.Has("enter quick catch up mode") && ++iFrames < 100)
        ASSERT_EQ(player.PlayLagging(420 + iFrames, 8), 32u);
    EXPECT_GT(iFrames, 2000 / 32);
    EXPECT_EQ(player.PlayLagging(450, 8), 12u);

    player.PlayLagging(90, 8);
    EXPECT_TRUE(this->m_log.Has("leave quick catch up mode"));
    // Leaving the mode starts the wait afresh: the lag of 450 that got 12 ms now gets 32 again.
    EXPECT_EQ(player.PlayLagging(450, 8), 32u);
}

TYPED_TEST(LayeredPlayControl, DoesNotHurryWhileTheLagShrinks)
{
    // The lag stays large, from 2000 down to 1005 ms, but is 5 ms less with each frame.
    for (int i = 0; i < 200; ++i)
        this->m_player.PlayLagging(2000 - 5 * i, 8);
    EXPECT_FALSE(this->m_log.Has("quick catch up"));
}

TYPED_TEST(LayeredPlayControl, DropsUpperLayersAndThenAllUnderBacklog)
{
    auto& player = this->m_player;
    // The queue stays at 200 while the lag picks the level: 400 ms drops nothing, 600 the upper
    // layers, 3100 the base layer too.
    player.PlayLagging(400, 200);
    EXPECT_TRUE(player.Decodes(false));

    player.PlayLagging(600, 200);
    EXPECT_FALSE(player.Decodes(false));
    EXPECT_TRUE(player.Decodes(true));
    EXPECT_TRUE(this->m_log.Has("drop incoming nonbase frame bitstream"));

    player.PlayLagging(3100, 200);
    EXPECT_FALSE(player.Decodes(true));
    player.control.ClearLagLevel();
    EXPECT_TRUE(player.Decodes(false));
}

TYPED_TEST(LayeredPlayControl, FallsBackWhenAClockGoesStaleOrIsFarOff)
{
    auto& player = this->m_player;
    const uint32_t ulUnsyncedMs = player.Play();

    const uint32_t ulStart = player.ulNow;
    EXPECT_GT(player.PlayLagging(-9000), kFrameMs);
    // No new sync arrives in this loop, so the last one ages; past 5000 ms the delay must equal
    // the one measured before any sync.
    while (player.ulNow - ulStart <= 5000)
        ASSERT_GT(player.Play(), kFrameMs);
    EXPECT_EQ(player.Play(), ulUnsyncedMs);
    EXPECT_TRUE(this->m_log.Has("stop A/V sync!"));

    EXPECT_EQ(player.PlayLagging(-10100), ulUnsyncedMs);
    EXPECT_TRUE(this->m_log.Has("video is ahead too much"));
    EXPECT_EQ(player.PlayLagging(10100), ulUnsyncedMs);
    EXPECT_TRUE(this->m_log.Has("video is behind too much"));

    player.ulNow += 20001;
    // Renews the audio but not the sender's clock, whose last report is now over 20000 ms old and
    // must no longer count.
    player.Audio(player.ulFrameMs);
    player.Play();
    EXPECT_FALSE(player.last.bNtpValid);
}

TYPED_TEST(LayeredPlayControl, TheRtpWrapAddsNoDelay)
{
    auto& player = this->m_player;
    EXPECT_TRUE(player.control.Init());
    // UINT32_MAX / 90 is 47721858 ms. From 70 below, the first Play ends 30 short of it and the
    // second 10 past it, where the 32-bit stamp wraps round to 824.
    player.ulFrameMs = UINT32_MAX / kTicksPerMs - 70;
    player.Play();
    EXPECT_EQ(player.Play(), 0u);
    EXPECT_LE(player.Play(), kFrameMs);
}

TYPED_TEST(LayeredPlayControl, SkipsRenderingOnlyWhileItLags)
{
    auto& player = this->m_player;
    player.control.UpdateDeliverTime(320); // the average is now 20 ms
    player.control.UpdateDeliverTime(2000);
    EXPECT_FALSE(player.control.SkipRendering(1000));
    EXPECT_FALSE(player.control.SkipRendering(1001));

    player.PlayLagging(600, 200);
    // The last rendered frame was at 1001. At a lag of 600 the next may come two averages later,
    // 1001 + 2 * 20 = 1041; at 1100 it takes three, 1041 + 60 = 1101.
    EXPECT_TRUE(player.control.SkipRendering(1040));
    EXPECT_FALSE(player.control.SkipRendering(1041));
    player.PlayLagging(1100, 200);
    EXPECT_TRUE(player.control.SkipRendering(1100));
    EXPECT_FALSE(player.control.SkipRendering(1101));
}

TEST(VideoPlayControl, WithoutSyncTheQueueSetsThePaceAndTheLagLevel)
{
    Player<CVideoPlayControl> player;
    player.Play();
    EXPECT_EQ(player.Play(0), 36u);
    EXPECT_EQ(player.Play(6), 20u);
    EXPECT_EQ(player.Play(0, 300), 0u);
    EXPECT_EQ(player.Play(12), 0u);
    EXPECT_FALSE(player.Decodes(false));

    player.Play(41);
    EXPECT_FALSE(player.Decodes(true));
    // The count stays at 41; the smaller byte total alone brings the base layer back.
    player.ulQueuedBytes = 1 << 20;
    player.Play(41);
    EXPECT_TRUE(player.Decodes(true));
}

TEST(VideoPlayControl, TheQueueIsNotRushedOutJustAfterTheAudioStopped)
{
    // After 6000 ms of silence a queue of 12 still gets 20 ms; after 12000 it gets 0, as in the
    // test above, which has no audio.
    for (const auto& [ulSilenceMs, ulDelayMs] : {std::pair(6000u, 20u), {12000u, 0u}}) {
        Player<CVideoPlayControl> player;
        player.PlayLagging(0);
        player.ulNow += ulSilenceMs;
        player.Play(12);
        EXPECT_EQ(player.Play(12), ulDelayMs);
    }
}

TEST(ASVideoPlayControl, WaitsOutALeadAfterAGapButAtMostThreeSeconds)
{
    Player<CASVideoPlayControl> player;
    player.Play();
    EXPECT_NEAR(player.PlayLagging(-700, 0, 1000), 700, 2);
    EXPECT_EQ(player.PlayLagging(-4000, 0, 1000), 3000u);
}

TEST(ASVideoPlayControl, StartsWithTheAudioOrAfterTwoSeconds)
{
    Player<CASVideoPlayControl> player;
    player.Play();
    // The queue of 301 sets a lag level that has no effect until playing starts: at 7000, 2000 ms
    // after the first parsed frame, upper layers still decode, and at 7001 not even the base layer
    // does.
    player.Play(301);
    player.control.UpdateParseFrame(5000);
    player.control.UpdateParseFrame(7000);
    EXPECT_TRUE(player.Decodes(false));
    player.control.UpdateParseFrame(7001);
    EXPECT_FALSE(player.Decodes(true));

    EXPECT_TRUE(player.control.Init());
    EXPECT_FALSE(player.control.IsPlaying());
    player.Audio(0);
    EXPECT_TRUE(player.control.IsPlaying());
}

TEST(ASVideoPlayControl, TheCursorKeepsInStepWithThePicture)
{
    // The lead is how far the cursor's stamps run ahead of the picture. A step of 100 ms becomes
    // 150 at a lead of 1200, and 50 or 20 when the cursor is behind; 9000 gives 50 and no longer
    // wait.
    for (const auto& [iLeadMs, ulDelayMs] :
         {std::pair(0, 100u), {1200, 150u}, {-1200, 50u}, {-2500, 20u}, {9000, 50u}}) {
        Player<CASVideoPlayControl> player;
        player.Play();
        const auto delayAt = [&, iLeadMs = iLeadMs](int32_t iMs) {
            return player.control.GetCursorPlayTime((player.ulFrameMs + iLeadMs + iMs) * kTicksPerMs, player.ulNow);
        };
        EXPECT_EQ(delayAt(0), 0u);
        EXPECT_EQ(delayAt(100), ulDelayMs) << iLeadMs;
        EXPECT_EQ(delayAt(2100), 300u);
        EXPECT_EQ(delayAt(0), 0u) << "a step back";
    }
}

TEST(DSPlayControl, SwitchingSyncOffIgnoresTheAudioAndDrainsGently)
{
    Player<CDSPlayControl> player;
    player.Play();
    EXPECT_EQ(player.PlayLagging(-2000), 80u);

    player.bDisableAvSync = true;
    EXPECT_EQ(player.PlayLagging(-2000), 36u);
    EXPECT_EQ(player.Play(16), 28u);
    EXPECT_FALSE(player.Decodes(false));
    player.ulNow += 3000;
    player.Play(16);
    EXPECT_EQ(player.Play(101), 0u);
    EXPECT_FALSE(player.Decodes(true));
}

TEST(ASPlayControl, WaitsForTheAudioAfterAPauseAndThenKeepsTheRhythm)
{
    Player<CASPlayControl> player;
    EXPECT_EQ(player.Play(), 0u);
    EXPECT_EQ(player.Play(7, 100), 60u);
    EXPECT_EQ(player.Play(8, 200), 130u);
    EXPECT_EQ(player.Play(19), 0u);

    // After an interval of 1000 ms a lead of 1500 is waited out in full. The same interval gives
    // no wait when the frame is 800 behind or 5100 ahead.
    EXPECT_NEAR(player.PlayLagging(-1500, 0, 1000), 1500, 2);
    EXPECT_TRUE(player.last.bNtpValid);
    player.ulNow += 4;
    EXPECT_NEAR(player.Play(), 32, 2);
    EXPECT_EQ(player.PlayLagging(800, 0, 1000), 0u);
    EXPECT_EQ(player.PlayLagging(-5100, 0, 1000), 0u);
}

TEST(ASPlayControl, SkipsRenderingByTheQueue)
{
    CASPlayControl control;
    control.UpdateDeliverTime(320);
    EXPECT_FALSE(control.SkipRendering(0, 1000));
    // 39 ms after the frame rendered at 1000 is under two averages of 20, and 59 is under three,
    // the limit for the longer queue. A queue of 10 skips nothing, even at 1001.
    EXPECT_TRUE(control.SkipRendering(11, 1039));
    EXPECT_TRUE(control.SkipRendering(16, 1059));
    EXPECT_FALSE(control.SkipRendering(10, 1001));
}

template <class Control>
void ExpectCursorPacing(uint32_t ulTicksPerMs)
{
    Control control;
    EXPECT_EQ(control.GetCursorPlayTime(0, 1000 * ulTicksPerMs, 5000), 0u);
    // Six queued cursors get this one dropped, with no time returned. The same stamp with five
    // queued then gets 40 ms, so the drop has not moved the rhythm on.
    EXPECT_EQ(control.GetCursorPlayTime(6, 1050 * ulTicksPerMs, 5000), std::nullopt);
    EXPECT_EQ(control.GetCursorPlayTime(5, 1050 * ulTicksPerMs, 5000), 40u);
    EXPECT_EQ(control.GetCursorPlayTime(0, 1100 * ulTicksPerMs, 5050), 40u);
    EXPECT_EQ(control.GetCursorPlayTime(0, 1300 * ulTicksPerMs, 5090), 0u);
}

TEST(CursorPacing, KeepsTheSendersRhythmAndThinsOutACrowd)
{
    ExpectCursorPacing<CASPlayControl>(1);
    ExpectCursorPacing<CDSPlayControl>(kTicksPerMs);
}

} // namespace
} // namespace vantu
