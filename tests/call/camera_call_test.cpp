/*
 * Runs simulated camera calls on a manual clock and checks what viewers behind different routes
 * receive. A test opens a call, gives it a ladder of rates, joins viewers and moves time on with
 * Frames or Seconds, while each route filters, delays, drops or reorders packets for its own
 * viewer. Many tests join a second viewer on an undisturbed route and compare pictures or
 * bitstreams with it. Open replaces the fixture's call, so references to an earlier call and its
 * viewers end there, and the loops open a new call on each pass.
 */
#include "call/call_fixture.h"

namespace vantu::test {
namespace {

using CameraCallTest = CallFixture;

constexpr LayerRate kSmall{{160, 90}, 7.5F, 100'000};
constexpr LayerRate kMedium{{320, 180}, 15, 300'000};
constexpr LayerRate kLarge{{640, 360}, 25, 900'000};

TEST_F(CameraCallTest, EachReceiverGetsItsOwnLayerAndMaySwitch)
{
    CCall& call = Open(Stream::kCamera);
    call.source = {.size = kLarge.size, .ulRotation = 90};
    call.SetLadder({Level({kSmall, kMedium, kLarge})});
    const LayerRate layers[] = {kSmall, kMedium, kLarge};
    std::vector<Viewer*> viewers;
    // Viewer i takes spatial layer i, so the index also finds its expected rate and size in the
    // layers array.
    for (uint8_t i = 0; i < 3; ++i) {
        viewers.push_back(&call.Join(kCameraRecv));
        viewers[i]->route.spatialId = i;
    }

    call.Frames(1);
    for (const Viewer* pViewer : viewers)
        ASSERT_EQ(pViewer->receiver.PictureCount(), 1U) << "the first IDR picture alone is shown";

    std::vector<double> psnr(3);
    for (int nFrame = 1; nFrame < 100; ++nFrame) {
        const size_t shown[] = {viewers[0]->receiver.PictureCount(), viewers[1]->receiver.PictureCount(),
                                viewers[2]->receiver.PictureCount()};
        call.Frames(1);
        // Measured over the last nine frames, and only when the viewer has shown a new picture:
        // the small layer runs at 7.5 pictures a second against 25 of the source, so in many
        // frames it has nothing new to compare. Otherwise the last value stands.
        for (size_t i = 0; i < 3 && nFrame > 90; ++i)
            psnr[i] = viewers[i]->receiver.PictureCount() > shown[i] ? call.Psnr(*viewers[i]) : psnr[i];
    }
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        uint64_t ullBytes = 0;
        CHANNEL_CALL(viewers[i]->receiver, GetStatistics(nullptr, nullptr, &ullBytes, nullptr, nullptr, nullptr));
        // The 100 frames last four seconds at 25 a second. The small layer is thus expected to
        // bring 100 kbit/s within 25, and about 4 * 7.5 = 30 pictures.
        EXPECT_NEAR(ullBytes * 8 / 4.0, layers[i].ulBitrate, 0.25 * layers[i].ulBitrate);
        EXPECT_NEAR(viewers[i]->receiver.PictureCount(), 4 * layers[i].fFps, 3);
        EXPECT_EQ(Last(*viewers[i]).size, layers[i].size);
        EXPECT_EQ(Last(*viewers[i]).ulRotation, 90U);
        EXPECT_GT(psnr[i], 30);
    }

    // Taken before the request, so that LayersWith leaves out the IDR pictures from the start of
    // the call.
    const uint32_t ulSwitchMs = call.relay.Now();
    // 320 by 180 is the size of layer 1, the layer that the third viewer moves to. One IDR picture
    // on that layer is enough for the switch, and the other layers send none.
    CHANNEL_CALL(call, ForceIDRFrameBySize(320, 180));
    viewers[2]->route.spatialId = 1;
    call.Frames(10);
    EXPECT_EQ(LayersWith(kIdr, ulSwitchMs), std::vector{1});
    EXPECT_EQ(Last(*viewers[2]).hash, Last(*viewers[1]).hash);
    EXPECT_EQ(Requests(*viewers[0]) + Requests(*viewers[1]) + Requests(*viewers[2]), 0U);
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(CameraCallTest, UpperTemporalLayersCanBeLeftOut)
{
    CCall& call = Open(Stream::kCamera);
    call.Start();
    const Viewer& reference = call.Join(kCameraRecv);
    Viewer& half = call.Join(kCameraRecv);
    Viewer& quarter = call.Join(kCameraRecv);
    half.route.operationPoint = quarter.route.operationPoint = 0;
    half.route.uMaxPriority = 5;
    quarter.route.uMaxPriority = 0;
    call.Frames(80);

    // The two priority limits leave every second and every fourth picture. That none is corrupt
    // and nothing is requested shows that the pictures left out are neither needed by the others
    // nor taken for lost.
    EXPECT_NEAR(half.receiver.PictureCount(), reference.receiver.PictureCount() / 2.0, 1);
    EXPECT_NEAR(quarter.receiver.PictureCount(), reference.receiver.PictureCount() / 4.0, 1);
    EXPECT_EQ(half.CorruptPictures(reference) + quarter.CorruptPictures(reference), 0U);
    EXPECT_EQ(Requests(half) + Requests(quarter), 0U);
}

TEST_F(CameraCallTest, ALostBasePictureIsRepairedOnItsLayerAlone)
{
    for (const bool bLongTermReferences : {false, true}) {
        SCOPED_TRACE(bLongTermReferences);
        CCall& call = Open(Stream::kCamera);
        // The single-layer call has just layer 0; the other call has two, and the loss is put on
        // the upper one.
        const uint8_t uLayer = bLongTermReferences ? 0 : 1;
        if (bLongTermReferences)
            call.Start(300'000, kConnectSingleLayer);
        else
            call.SetLadder({Level({kSmall, kMedium})});
        Viewer& reference = call.Join(kCameraRecv);
        Viewer& victim = call.Join(kCameraRecv);
        reference.route.spatialId = victim.route.spatialId = uLayer;
        victim.route.ulDelayMs = 40;
        call.Seconds(3);

        const uint32_t ulLossMs = call.relay.Now();
        LoseNextBasePicture(victim.route);
        call.Seconds(2);
        ASSERT_GE(Requests(victim), 1U);
        // Exactly one sync point, on the damaged layer. With long-term references the repair does
        // without an IDR picture; without them it takes one, which is why emptiness is compared
        // with the flag.
        EXPECT_EQ(LayersWith(kSyncPoint, ulLossMs), std::vector<int>{uLayer});
        EXPECT_EQ(LayersWith(kIdr, ulLossMs).empty(), bLongTermReferences);

        const uint32_t ulRepeatMs = call.relay.Now();
        // Hands the first request in a second time, as a late duplicate would be. It was answered
        // above, so no further sync point may follow.
        victim.receiver.onRequest(victim.receiver.Got().requests[0]);
        call.Seconds(1);
        EXPECT_EQ(LayersWith(kSyncPoint, ulRepeatMs), std::vector<int>());
        EXPECT_EQ(victim.CorruptPictures(reference), 0U);
        // The victim may end at most 11 pictures behind the reference, the cost of waiting for the
        // repair.
        EXPECT_GT(victim.receiver.PictureCount() + 12, reference.receiver.PictureCount());
    }
}

TEST_F(CameraCallTest, APacketOneOrTwoPlacesLateStillCompletesItsPicture)
{
    // The seed goes to the call and, for kAlone, also picks the late packets; kTogether picks them
    // by their place in the picture.
    for (const auto& [ulSeed, lateness] :
         {std::pair{1U, Lateness::kAlone}, {2U, Lateness::kAlone}, {3U, Lateness::kAlone}, {1U, Lateness::kTogether}}) {
        SCOPED_TRACE(ulSeed);
        SCOPED_TRACE(static_cast<int>(lateness));
        CCall& call = Open(Stream::kCamera, ulSeed);
        call.Start(250'000); // about half the pictures in one packet
        const Viewer& reference = call.Join(kCameraRecv);
        Viewer& viewer = call.Join(kCameraRecv);
        ExpectLatePacketsToCostNothing(reference, viewer, ulSeed, lateness);
    }
}

TEST_F(CameraCallTest, FecThatComesLateStillRepairsItsPicture)
{
    CCall& call = Open(Stream::kCamera);
    call.Start(250'000);
    const Viewer& reference = call.Join(kCameraRecv);
    Viewer& viewer = call.Join(kCameraRecv);
    call.EnableFec();
    call.Report(100);
    call.Seconds(1);

    // The last packet of one in four pictures that span several packets is lost, and its FEC packets come one place
    // late.
    uint32_t ulVictims = 0;
    // Shared by the two filters: drop records the picture it hits, and lateBy holds back the FEC
    // packets of that same picture.
    std::optional<uint16_t> victim;
    viewer.route.drop = [&](const WirePacket& packet) {
        const bool bLast = !packet.bFec && packet.layer.bEnd && !packet.layer.bStart;
        // Counts only the last packets of pictures with more than one packet, so the first, fifth,
        // ninth and so on are lost. A picture in a single packet is not counted.
        if (bLast && ulVictims++ % 4 == 0)
            victim = packet.layer.usPictureId;
        return bLast && victim == packet.layer.usPictureId;
    };
    viewer.route.lateBy = [&](const WirePacket& packet) {
        return packet.bFec && victim == packet.layer.usPictureId ? 1U : 0U;
    };
    call.Seconds(4);
    // Both filters go before the final two frames, which give packets still held back time to
    // arrive before the counts are compared.
    viewer.route.drop = nullptr;
    viewer.route.lateBy = nullptr;
    call.Frames(2);

    // Guards against a run in which the filter hit too little to prove anything.
    EXPECT_GT(viewer.route.ulLost, 5U);
    EXPECT_EQ(viewer.receiver.PictureCount(), reference.receiver.PictureCount());
    EXPECT_TRUE(Bitstreams(viewer) == Bitstreams(reference));
    EXPECT_EQ(Requests(viewer), 0U);
}

TEST_F(CameraCallTest, FecRebuildsLostPacketsAcrossEveryWrap)
{
    for (const uint32_t ulConnectType : {kConnectMultiLayer, kConnectFecCoupled}) {
        SCOPED_TRACE(ulConnectType);
        CCall& call = Open(Stream::kCamera);
        call.Start(1'000'000, ulConnectType);
        ApproachTimestampWrap();
        const Viewer& reference = call.Join(kCameraRecv);
        Viewer& lossy = call.Join(kCameraRecv);
        lossy.route.dLoss = 0.1;
        lossy.route.dReordering = lossy.route.dDuplication = 0.1;
        call.EnableFec();
        CHANNEL_CALL(call, UpdateRtt(100));
        call.Report(100);
        call.Seconds(6);

        // Starts one frame in, since ApproachTimestampWrap sent a picture before the viewers
        // joined. The reference never got it, and its count is compared with this list below.
        const std::vector<WirePacket> pictures = call.PicturesSince(call.source.ulFrameMs);
        // A last value below the first shows that the counter wrapped during the run; FEC packets
        // are checked on their own sequence numbers.
        EXPECT_LT(pictures.back().ulTimestamp, pictures.front().ulTimestamp);
        EXPECT_LT(pictures.back().usSequence, pictures.front().usSequence);
        std::vector<WirePacket> fec = call.relay.Sent();
        std::erase_if(fec, [](const WirePacket& packet) { return !packet.bFec; });
        ASSERT_FALSE(fec.empty());
        EXPECT_LT(fec.back().usSequence, fec.front().usSequence);

        // Without FEC, three pictures in ten would be lost, and all that follow from them.
        EXPECT_GT(lossy.receiver.PictureCount(), 0.8 * reference.receiver.PictureCount());
        EXPECT_EQ(lossy.CorruptPictures(reference), 0U);
        const std::vector<ByteVector> sound = Bitstreams(reference);
        // Pictures may be missing from the lossy viewer, but each one that it has must match a
        // bitstream of the reference byte for byte.
        for (const ByteVector& bitstream : Bitstreams(lossy))
            ASSERT_TRUE(std::ranges::find(sound, bitstream) != sound.end());
        EXPECT_EQ(reference.receiver.PictureCount(), pictures.size());
    }
}

TEST_F(CameraCallTest, ThePictureShrinksAndGrowsWithTheLink)
{
    CCall& call = Open(Stream::kCamera);
    call.source.size = kLarge.size;
    call.source.ulFrameMs = 100;
    call.ulBandwidth = 2'000'000;
    call.SetLadder({Level({{kSmall.size, 10, 100'000}}), Level({{kMedium.size, 10, 400'000}}),
                    Level({{kLarge.size, 10, 900'000}})});
    const Viewer& reference = call.Join(kCameraRecv);
    Viewer& viewer = call.Join(kCameraRecv);

    // Each phase gives the link's rate, the seconds to settle and the size expected at the end.
    const std::tuple<uint32_t, uint32_t, VideoSize> phases[] = {
        {2'000'000, 3, kLarge.size}, {200'000, 5, kSmall.size}, {2'000'000, 14, kLarge.size}};
    for (const auto& [ulBitsPerSecond, ulSeconds, size] : phases) {
        viewer.route.ulBitsPerSecond = ulBitsPerSecond;
        // The link changes at once, but the sender's bandwidth figure follows 8 frames or 800 ms
        // later. When the link falls to 200 kbit/s the sender overshoots it for that long, and the
        // loss checked at the end can arise.
        call.Frames(8);
        call.ulBandwidth = ulBitsPerSecond;
        call.Seconds(ulSeconds);
        EXPECT_EQ(Last(viewer).size, size);
        // The last picture is less than three frame times of 100 ms old, so no backlog remains on
        // the link.
        EXPECT_LT(NowMs() - Last(viewer).ulTimestamp, 300U);
    }
    EXPECT_GT(viewer.route.ulLost, 0U);
    EXPECT_EQ(viewer.CorruptPictures(reference), 0U);
}

TEST_F(CameraCallTest, EncryptedStreamsReachReceiverAndParser)
{
    for (const uint32_t ulStrategy : {kEncryptEveryLayer, kEncryptBaseLayers}) {
        SCOPED_TRACE(ulStrategy);
        CCall& call = Open(Stream::kCamera);
        call.Start();
        const Viewer& viewer = call.Join(kCameraRecv);
        const Viewer& parser = call.Join(kCameraParse);
        call.Protect(&m_cipher, ulStrategy);
        call.Seconds(1);

        EXPECT_GT(call.Psnr(viewer), 30);
        EXPECT_EQ(Bitstreams(parser), Bitstreams(viewer));
        EXPECT_EQ(parser.receiver.Got().bitstreams.back().info.ulHeight, 180U);
        for (const WirePacket& packet : call.PicturesSince(0))
            EXPECT_EQ(packet.layer.uEncryptionMethod != 0, ulStrategy == kEncryptEveryLayer || packet.layer.bBase);
    }
}

TEST_F(CameraCallTest, AFailedDecryptionEndsInAnIdrRequest)
{
    CCall& call = Open(Stream::kCamera);
    call.Start();
    Viewer& reference = call.Join(kCameraRecv);
    const Viewer& viewer = call.Join(kCameraRecv);
    call.Protect(&m_cipher);
    CTestCipher sound;
    // A cipher of its own, so that the refusal set on m_cipher below does not touch the reference.
    reference.receiver.SetCipher(&sound);
    call.Frames(10);
    m_cipher.bRefuses = true;
    call.Frames(4);
    m_cipher.bRefuses = false;
    call.Frames(10);

    // One request for the whole run of four refused frames, and it names no last good layer to
    // repair from.
    ASSERT_EQ(Requests(viewer), 1U);
    EXPECT_FALSE(ReadVideoRecoveryBlock(viewer.receiver.Got().requests[0])->b_last_success_layer_id_valid);
    EXPECT_FALSE(viewer.receiver.Got().decoderErrors.empty());
    EXPECT_EQ(Last(viewer).hash, Last(reference).hash);
    EXPECT_EQ(viewer.CorruptPictures(reference), 0U);
    // The receiver lives in the fixture and outlasts this local cipher, so the pointer has to be
    // taken back before the test returns.
    reference.receiver.SetCipher(nullptr);
}

TEST_F(CameraCallTest, SenderReportsGivePicturesTheirTime)
{
    CCall& call = Open(Stream::kCamera);
    call.Start();
    ApproachTimestampWrap();
    Viewer& viewer = call.Join(kCameraRecv);
    viewer.route.ulDelayMs = 80;
    CHANNEL_CALL(call, UpdateNTPTimestamp(GetNtpTime()));
    // ApproachTimestampWrap left the wrap one second ahead. Going back by up to five seconds puts
    // it at most six ahead, still inside the seven seconds that follow.
    call.source.ulStampOffsetMs -= std::min(call.source.ulStampOffsetMs, 5000U);
    call.Seconds(7);

    const std::vector<uint64_t> times = viewer.receiver.Got().frameTimes;
    ASSERT_GT(times.size(), 40U);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(static_cast<double>(times[i] - times[i - 1]), call.source.ulFrameMs, 2) << i;
    // The newest picture's time lies behind the present by the route's 80 ms, so the time given is
    // that of sending and not of arrival.
    EXPECT_NEAR(static_cast<double>(NtpToMs(GetNtpTime()) - times.back()), viewer.route.ulDelayMs, 2);
}

TEST_F(CameraCallTest, SlowCallOutlastsItsPictureIds)
{
    CCall& call = Open(Stream::kCamera);
    call.source.size = {32, 32};
    const LayerRate tiny{call.source.size, 25, 30'000};
    call.SetLadder({Level({tiny, tiny, tiny, tiny, tiny})});
    // At one picture id for each of the five layers, 65536 / 5 - 40 = 13067 frames use up 65335
    // ids. The remaining 201 last about 40 frames, so the wrap falls early in the 200 frames
    // watched below.
    call.Frames(65536 / 5 - 40);

    Viewer& reference = call.Join(kCameraRecv);
    Viewer& lossy = call.Join(kCameraRecv);
    reference.route.spatialId = lossy.route.spatialId = 0;
    lossy.route.dLoss = 0.05;
    const uint32_t ulJoinMs = call.relay.Now();
    // The viewers join in the middle of the stream and need an IDR picture to start from.
    CHANNEL_CALL(call, ForceIDRFrame());
    call.Frames(200);

    const std::vector<WirePacket> pictures = call.PicturesSince(ulJoinMs);
    ASSERT_LT(pictures.back().layer.usPictureId, pictures.front().layer.usPictureId);
    EXPECT_EQ(Requests(reference), 0U);
    EXPECT_GT(reference.receiver.PictureCount(), 190U);
    EXPECT_GT(lossy.receiver.PictureCount(), 140U);
    EXPECT_EQ(lossy.CorruptPictures(reference), 0U);
}

} // namespace
} // namespace vantu::test
