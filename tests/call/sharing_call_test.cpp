/*
 * Plays a scripted screen through a call to one or more viewers and judges the pictures they end
 * up with. A test shapes the source and each viewer's route, moves time on by frames or seconds,
 * then compares legibility, picture counts and requests. Changes to the source between these steps
 * act on a call that is already running, so the order of the statements is part of each scenario.
 * Many tests pair an undisturbed viewer with a disturbed one, so that damage to one can be told
 * from trouble in the call.
 */
#include "call/call_fixture.h"

#include "core/os/event.h"
#include "receive/support/scripted_stream.h"

namespace vantu::test {
namespace {

// In dB. The page is denser than any real text, and one that is off by a row scores under 15.
constexpr double kLegible = 28;

class SharingDataCallTest : public CallFixture
{
protected:
    // Each class has its own byte in the word: 0x01'00'01 subscribes one attendee to each outer
    // class and none to class 1.
    void Subscribe(uint32_t ulCounts) { CHANNEL_CALL(m_share, UpdateSubscriptionInfo(&ulCounts)); }

    // Tests hold the returned reference while more viewers join, so a later Join must not move
    // earlier viewers.
    Viewer& JoinClass(size_t receiverClass)
    {
        Viewer& viewer = m_share.Join(kDataRecv);
        viewer.route.operationPoint = receiverClass;
        return viewer;
    }

    // Gives the last picture two seconds to arrive and sharpen. The scroll stays at zero
    // afterwards, so a test that wants motion again has to set it.
    void StandStill()
    {
        m_share.source.ulScrollRows = 0;
        m_share.Seconds(2);
    }

    CCall& m_share = Open(Stream::kSharingData);
};

TEST_F(SharingDataCallTest, EachClassGetsItsRateAndTheFinalScreen)
{
    // An odd width and height, a flipped format and a margin come together here, so a slip in
    // handling any of them shows up as a low score.
    m_share.source = {.size = {319, 181}, .astype = atBGR32VFlip, .ulMargin = 3};
    const Viewer* viewers[] = {&JoinClass(0), &JoinClass(1), &JoinClass(2)};
    Subscribe(0x01'01'01);
    m_share.Seconds(2);
    // Counting starts after two seconds, which keeps start-up pictures out of the rates. Over the
    // next four seconds the classes must show about 1, about 5 and at least 14 pictures a second.
    size_t before[3];
    std::ranges::transform(viewers, before, [](const Viewer* p) { return p->receiver.PictureCount(); });
    m_share.Seconds(4);
    EXPECT_NEAR(viewers[0]->receiver.PictureCount() - before[0], 4, 1);
    EXPECT_NEAR(viewers[1]->receiver.PictureCount() - before[1], 20, 3);
    EXPECT_GE(viewers[2]->receiver.PictureCount() - before[2], 56U);

    // The middle class leaves and comes back.
    for (const uint32_t ulCounts : {0x01'01'01, 0x01'00'01, 0x01'01'01}) {
        Subscribe(ulCounts);
        m_share.source.ulScrollRows = 3;
        m_share.Frames(33);
        StandStill();
        // Class 1 is checked even in the round that subscribes nobody to it: its viewer must still
        // reach the final screen, and without asking for a picture.
        for (const Viewer* pViewer : viewers) {
            EXPECT_GT(m_share.Psnr(*pViewer), kLegible) << std::hex << ulCounts;
            EXPECT_EQ(Requests(*pViewer), 0U);
        }
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(SharingDataCallTest, ANewcomerGetsTheStillScreenWhileOthersGoOn)
{
    const Viewer& first = JoinClass(2);
    Subscribe(0x01'00'01);
    m_share.Seconds(1);
    StandStill();

    const Viewer& newcomer = JoinClass(0);
    // The newcomer has to be on the relay before this request, or the answer would pass it by. The
    // id is that of the call's first picture, and front() is valid because the seconds already run
    // have produced pictures.
    CHANNEL_CALL(m_share, NewAttendeeKeyPictureRequest(0, m_share.PicturesSince(0).front().layer.usPictureId));
    m_share.Seconds(1);
    EXPECT_GT(m_share.Psnr(newcomer), kLegible);

    // Motion after the join shows that the newcomer can follow ordinary pictures, and that its
    // arrival did not force the first viewer to ask for a repair.
    m_share.source.ulScrollRows = 2;
    m_share.Frames(30);
    StandStill();
    EXPECT_GT(m_share.Psnr(first), kLegible);
    EXPECT_GT(m_share.Psnr(newcomer), kLegible);
    EXPECT_EQ(Requests(first) + Requests(newcomer), 0U);
}

TEST_F(SharingDataCallTest, AStillScreenHealsAfterItsLastChangeWasLost)
{
    Viewer& viewer = JoinClass(2);
    m_share.Start();
    StandStill();
    // The loss is armed before the single scrolled frame, so that the change itself goes missing.
    // The page then stands still for four seconds in all, and no later motion can hide a failed
    // repair.
    LoseNextBasePicture(viewer.route);
    m_share.source.ulScrollRows = 5;
    m_share.Frames(1);
    StandStill();
    m_share.Seconds(2);
    EXPECT_GT(m_share.Psnr(viewer), kLegible);
}

TEST_F(SharingDataCallTest, TheChromaFlagGivesFullColourPlanes)
{
    const Viewer& plain = m_share.Join(kDataRecv);
    const Viewer& upsampled = m_share.Join(kDataRecv, {.bChromaUpsample = true});
    m_share.source = {.size = {319, 181}, .astype = atBGR32};
    m_share.Start();
    m_share.Frames(5);

    EXPECT_EQ(Last(plain).astype, atI420);
    EXPECT_EQ(Last(upsampled).astype, atI444);
    // The formats differ but the hashes agree, so this hash does not cover the upsampled planes.
    EXPECT_EQ(Last(upsampled).hash, Last(plain).hash);
    // The size rounds up to whole blocks of 16: 319 gives 20 across and 181 gives 12 down.
    EXPECT_EQ(Last(upsampled).ulQuantisers, 20U * 12);
}

// The full colour planes are as large as the decoded picture, which is larger than a screen of odd size. A larger
// screen before it has left its own pixels in that margin.
TEST_F(SharingDataCallTest, AnUpsampledScreenIsTheSameBytesWhateverCameBefore)
{
    const Viewer& upsampled = m_share.Join(kDataRecv, {.bChromaUpsample = true});
    constexpr VideoSize kLarger{352, 200};
    std::vector<Picture> screens;
    // Only the fill of the earlier page differs between the rounds. At 352x200 it covers the whole
    // 320x192 to which the small screen rounds up, so a leftover byte anywhere in the margin would
    // change bufferHash.
    for (const uint8_t uBefore : {16, 235}) {
        m_share.source = {.size = kLarger,
                          .ulScrollRows = 0,
                          .astype = atBGR32,
                          .page = ByteVector(2 * kLarger.ulWidth * kLarger.ulHeight, uBefore)};
        m_share.Start();
        m_share.Frames(3);
        m_share.source = {.size = {319, 181}, .ulScrollRows = 0, .astype = atBGR32};
        m_share.Start();
        m_share.Frames(3);
        screens.push_back(Last(upsampled));
    }
    ASSERT_EQ(screens[0].astype, atI444);
    // The pictures must match first, or a difference between the buffers would say nothing about
    // the margin.
    ASSERT_EQ(screens[0].hash, screens[1].hash);
    EXPECT_EQ(screens[0].bufferHash, screens[1].bufferHash);
}

TEST_F(SharingDataCallTest, AStalledViewerShedsLayersAndStillEndsOnTheFinalScreen)
{
    m_share.source = {.size = {480, 270}, .ulScrollRows = 131};
    const Viewer& reference = JoinClass(2);
    Viewer& stalled = JoinClass(2);
    // Manual reset matters: one Set releases every later Wait too, where an automatic event would
    // let a single picture through.
    CEvent resume(CEvent::Kind::ManualReset);
    stalled.receiver.onPicture = [&] { (void)resume.Wait(); }; // It waits for ever, so it cannot time out.
    Subscribe(0x01'01'01);
    // The stalled viewer is released only after the loop, so a frame that waited for its decoder
    // would hang the test.
    m_share.bWaitsForDecoders = false;
    // The count is taken after each frame and awaited in the next round, so the reference keeps
    // pace while the other viewer's backlog grows to 55 pictures.
    for (size_t pictures = 0; pictures < 55; pictures = m_share.PicturesSince(0).size()) {
        m_share.Frames(1);
        EXPECT_TRUE(Eventually([&] { return reference.receiver.PictureCount() >= pictures; }));
    }
    resume.Set();
    EXPECT_TRUE(m_log.WaitFor("discard bs which temporal id greater than 1."));
    StandStill();

    // Decoders are no longer waited for, so the scores are polled.
    EXPECT_TRUE(Eventually([&] { return m_share.Psnr(stalled) > kLegible && m_share.Psnr(reference) > kLegible; }));
    // At least 16 pictures fewer. Adding on the left avoids an unsigned wrap if the stalled viewer
    // were ahead.
    EXPECT_LT(stalled.receiver.PictureCount() + 15, reference.receiver.PictureCount());
    EXPECT_EQ(stalled.CorruptPictures(reference), 0U);
    EXPECT_EQ(Requests(stalled), 0U);
    // The callback refers to the local event, so the call has to end before that goes out of
    // scope. Keep this last.
    m_call.reset();
}

using SharingVideoCallTest = CallFixture;

TEST_F(SharingVideoCallTest, TwoSizesAreShownAndRepairedApart)
{
    CCall& share = Open(Stream::kSharingVideo);
    share.source.size = {640, 360};
    share.SetLadder({Level({{{320, 180}, 12.5F, 600'000}, {{640, 360}, 25, 2'500'000}})});
    Viewer& small = share.Join(kScreenVideoRecv);
    Viewer& large = share.Join(kScreenVideoRecv);
    small.route.spatialId = 0;
    large.route.spatialId = 1;
    share.Seconds(1);

    const uint32_t ulLossMs = share.relay.Now();
    LoseNextBasePicture(small.route);
    share.Seconds(1);
    share.source.ulScrollRows = 0;
    share.Seconds(1);

    // The repair restarts the small size alone; a sync point in layer 1 would make the large
    // viewer pay for a loss it did not have.
    EXPECT_EQ(LayersWith(kSyncPoint, ulLossMs), std::vector{0});
    EXPECT_EQ(Requests(large), 0U);
    EXPECT_EQ(Last(small).size, (VideoSize{320, 180}));
    EXPECT_EQ(Last(small).logicalSize, CCall::kLogicalSize);
    EXPECT_GT(share.Psnr(small), 20);
    EXPECT_GT(share.Psnr(large), kLegible);
}

// A kind without a parser leaves that field empty, and the tests then join a second ordinary
// receiver in its place.
struct ShareKind
{
    ChannelType receiver;
    std::optional<ChannelType> parser;
};

class AnyShareTest : public CallFixture, public testing::WithParamInterface<ShareKind>
{
protected:
    AnyShareTest()
    {
        m_share.ulBandwidth = 4'000'000;
        m_share.Start(kBitrate);
    }

    static constexpr uint32_t kBitrate = 1'500'000;

    CCall& m_share = Open(GetParam().receiver.stream);
};

// The class string becomes part of the test name, so it must be unique and hold only characters
// that googletest accepts.
INSTANTIATE_TEST_SUITE_P(Kinds, AnyShareTest,
                         testing::Values(ShareKind{kDataRecv, kDataParse},
                                         ShareKind{kScreenVideoRecv, kScreenVideoParse}, ShareKind{kDesktopRecv}),
                         [](const auto& info) { return info.param.receiver.szClass; });

TEST_P(AnyShareTest, TextStaysLegibleOnABadNetworkThroughASizeChange)
{
    // Comes before any picture is sent, so that the wrap falls inside the test. The comparisons of
    // back with front below prove that it did, for timestamps and sequence numbers alike.
    ApproachTimestampWrap();
    const Viewer& reference = m_share.Join(GetParam().receiver);
    Viewer& viewer = m_share.Join(GetParam().receiver);
    viewer.route.dLoss = 0.05;
    viewer.route.dReordering = viewer.route.dDuplication = 0.1;
    viewer.route.ulDelayMs = 40;
    m_share.EnableFec();
    m_share.Report(50);

    const TestCursor arrow(32);
    // The viewers stay joined while size and encryption change. One cursor is sent in each round,
    // hence the two expected at the end.
    for (const auto& [size, ulStrategy] :
         {std::pair{VideoSize{320, 180}, kEncryptEveryLayer}, {VideoSize{480, 270}, kEncryptBaseLayers}}) {
        m_share.source.size = size;
        m_share.source.ulScrollRows = 2;
        m_share.Start(kBitrate);
        m_share.Protect(&m_cipher, ulStrategy);
        m_share.SendCursor(arrow.cursor);
        m_share.Seconds(3);
        m_share.source.ulScrollRows = 0;
        m_share.Seconds(3);
        EXPECT_EQ(Last(viewer).size, size);
        EXPECT_GT(m_share.Psnr(viewer), kLegible);
    }

    const std::vector<WirePacket> pictures = m_share.PicturesSince(0);
    EXPECT_LT(pictures.back().ulTimestamp, pictures.front().ulTimestamp);
    EXPECT_LT(pictures.back().usSequence, pictures.front().usSequence);
    EXPECT_GT(viewer.route.ulLost, 10U);
    EXPECT_GT(viewer.receiver.PictureCount(), 0.5 * reference.receiver.PictureCount());
    EXPECT_EQ(viewer.CorruptPictures(reference), 0U);
    EXPECT_EQ(Requests(reference), 0U);
    EXPECT_TRUE(Eventually([&] { return viewer.receiver.CursorCount() == 2; }));
    EXPECT_FALSE(viewer.receiver.Got().frameTimes.empty());
}

TEST_P(AnyShareTest, APacketOneOrTwoPlacesLateStillCompletesItsPicture)
{
    for (const auto& [ulSeed, lateness] :
         {std::pair{1U, Lateness::kAlone}, {2U, Lateness::kAlone}, {3U, Lateness::kAlone}, {1U, Lateness::kTogether}}) {
        SCOPED_TRACE(ulSeed);
        SCOPED_TRACE(static_cast<int>(lateness));
        // Each case gets a call of its own with its own seed, so lateness in one cannot carry over
        // to the next.
        CCall& share = Open(GetParam().receiver.stream, ulSeed);
        share.ulBandwidth = 4'000'000;
        // Some pictures in one packet, some in two.
        const bool bVideo = GetParam().receiver.stream == Stream::kSharingVideo;
        share.source = {.size = bVideo ? VideoSize{400, 224} : VideoSize{480, 270}, .ulScrollRows = bVideo ? 3U : 4U};
        share.Start(kBitrate);
        const Viewer& reference = share.Join(GetParam().receiver);
        Viewer& viewer = share.Join(GetParam().receiver);
        ExpectLatePacketsToCostNothing(reference, viewer, ulSeed, lateness);
    }
}

TEST_P(AnyShareTest, ALostPictureIsAskedForOnceAndAStaleRepeatIsIgnored)
{
    const Viewer& reference = m_share.Join(GetParam().receiver);
    Viewer& victim = m_share.Join(GetParam().receiver);
    Viewer& parser = m_share.Join(GetParam().parser.value_or(GetParam().receiver));
    // With no handler the parser's request goes nowhere, so the repair is owed to the victim
    // alone, yet both must have recorded the same request.
    parser.receiver.onRequest = nullptr;
    m_share.Protect(&m_cipher);
    m_share.Seconds(1);

    const uint32_t ulLossMs = m_share.relay.Now();
    for (Viewer* pViewer : {&victim, &parser}) {
        LoseNextBasePicture(pViewer->route, false);
        pViewer->route.ulDelayMs = 40;
    }
    m_share.Seconds(1);
    ASSERT_EQ(Requests(victim), 1U);
    EXPECT_EQ(parser.receiver.Got().requests, victim.receiver.Got().requests);

    // Repeats a request that has already been answered. The single sync point counted since the
    // loss shows that the repeat did not trigger another.
    victim.receiver.onRequest(victim.receiver.Got().requests[0]);
    m_share.Seconds(1);
    EXPECT_EQ(LayersWith(kSyncPoint, ulLossMs).size(), 1U);
    EXPECT_LT(NowMs() - Last(victim).ulTimestamp, 200U);
    EXPECT_EQ(victim.CorruptPictures(reference), 0U);
    EXPECT_EQ(Bitstreams(parser), Bitstreams(victim));
    EXPECT_EQ(parser.receiver.Got().pictures.empty(), GetParam().parser.has_value());
}

TEST_P(AnyShareTest, ACursorArrivesExactlyAndItsMovesAreSmall)
{
    const Viewer& viewer = m_share.Join(GetParam().receiver);
    const Viewer& parser = m_share.Join(GetParam().parser.value_or(GetParam().receiver));
    std::vector<size_t> sizes;
    // This extra route only records packet sizes. The first cursor needs several packets, while
    // the move must fit in 22 bytes.
    m_share.relay.AddRoute().onExtensionData = [&](auto packet) { sizes.push_back(packet.size()); };

    TestCursor hand(48);
    m_share.Frames(1);
    m_share.SendCursor(hand.cursor);
    m_share.Frames(1);
    // The negative coordinate checks that positions keep their sign on the way.
    hand.cursor.position = {-7, 300};
    m_share.SendCursor(hand.cursor);
    m_share.Frames(1);
    EXPECT_GT(sizes.size(), 4U);
    EXPECT_EQ(sizes.back(), 22U);

    const bool bData = GetParam().receiver.stream == Stream::kSharingData;
    for (const Viewer* pViewer : {&viewer, &parser}) {
        ASSERT_TRUE(Eventually([&] { return pViewer->receiver.CursorCount() == 2; }));
        const std::vector<Cursor> cursors = pViewer->receiver.Got().cursors;
        EXPECT_EQ(cursors[0].position, (ASPoint{100, 50}));
        EXPECT_EQ(cursors[1].position, hand.cursor.position);
        EXPECT_EQ(cursors[1].ulId, hand.cursor.ulId);
        EXPECT_EQ(cursors[1].info.nHotSpotY, 4);
        // The move is too small to bring the shape again, so the receiver has to complete it from
        // the cursor before.
        EXPECT_EQ(cursors[1].mask, hand.mask);
        EXPECT_EQ(cursors[1].colours, hand.colours);
        EXPECT_EQ(cursors[1].logicalSize, bData ? (ASSize{48, 48}) : hand.cursor.logicalSize);
        // One frame lies between the two sends, so the timestamps differ by one frame time, give
        // or take a millisecond of rounding.
        if (pViewer->receiver.type.bParses)
            EXPECT_NEAR(cursors[1].ulTimestamp - cursors[0].ulTimestamp, m_share.source.ulFrameMs, 1);

        // One byte over the limit: 2049 is refused and 2048 accepted, unless the second argument
        // is 1. These calls come after the cursor checks, so they cannot disturb them.
        const ByteVector packet(2049);
        EXPECT_EQ(pViewer->receiver.ExtensionData(packet), kInvalidArgument);
        EXPECT_EQ(pViewer->receiver.ExtensionData({packet.data(), 2048}, 1), kInvalidArgument);
        EXPECT_EQ(pViewer->receiver.ExtensionData({packet.data(), 2048}), kOk);
    }
}

} // namespace
} // namespace vantu::test
