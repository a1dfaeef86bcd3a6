/*
 * Drives a video send channel from frame to packet and judges what comes out. The fixture makes a
 * session whose transport is a recording peer, feeds the channel frames under a manual clock, and
 * takes back the pictures the peer has put together. Tests then count IDR starts, measure bit
 * rates or decode the pictures. Whatever a test looks at, it also fails if the peer has seen a
 * fault in the packet headers by the end.
 */
#include "core/byte_stream.h"
#include "room_peer.h"
#include "send/ladders.h"
#include "support/counters_near_wrap.h"
#include "support/engine_fixture.h"
#include "support/frames.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "tov/support/scenes.h"

#include <numeric>

namespace vantu::test {
namespace {

using Pictures = std::vector<SentPicture>;

constexpr int kFps = 25;
constexpr uint32_t kCamera = 0;
constexpr uint32_t kContent = kFrameSharingContent;

RefPtr<IVideoFrame> FrameOf(const CTestPicture& picture)
{
    RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, uint32_t(picture.Width()), uint32_t(picture.Height())});
    std::ranges::copy(picture.Bytes(), ViewOf(pFrame).pData);
    return pFrame;
}

size_t CountStarts(const Pictures& pictures)
{
    return std::ranges::count_if(pictures, &SentPicture::StartsStream);
}

size_t Sum(const Pictures& pictures, size_t SentPicture::*pCount)
{
    return std::accumulate(pictures.begin(), pictures.end(), size_t{0},
                           [=](size_t nSum, const SentPicture& picture) { return nSum + picture.*pCount; });
}

class RoomSendTest : public EngineTest
{
protected:
    RoomSendTest()
    {
        // Runs up and back down, so that going round from the last frame to the first makes no
        // jump.
        for (const int nFrame : {0, 1, 2, 3, 4, 5, 4, 3, 2, 1})
            m_clip.push_back(FrameOf(MovingScene(352, 288, nFrame)));
        EXPECT_EQ(m_content.CreateVideoSession2(&m_peer, m_pSession.Put()), kOk);
        Create(kVideoChannelTypeH264);
    }
    ~RoomSendTest() override { EXPECT_EQ(m_peer.Faults(), 0u); }

    void Create(uint32_t ulType)
    {
        m_pChannel.Reset();
        EXPECT_EQ(m_pSession->CreateVideoSendChannel2(kRoomSSRC, kRoomPayloadType, ulType, 0, m_pChannel.Put()), kOk);
    }

    KvResult Negotiate(const H264Capability& capability)
    {
        return Query<IVideoSendChannel2_H264Profile>(m_pChannel)->SetCapabilityParameter(&capability);
    }

    // One frame at a time: the channel lets go of each when it has sent it. A repeat shows the frame before.
    Pictures Send(int nFrames, uint32_t ulFlags = kCamera)
    {
        for (int i = 0; i < nFrames; ++i) {
            m_nPosition += !(ulFlags & kFrameRepeated);
            IVideoFrame* pFrame = m_clip[m_nPosition % m_clip.size()].Get();
            const VideoFrameExtraInfo extra{kFps, ulFlags};
            m_clock.Advance(1000 / kFps);
            EXPECT_EQ(m_pChannel->ReceiveVideoFrame(pFrame, NowMs(), &extra), kOk);
            // Release() gives the count that is left, so 1 means only m_clip still holds the
            // frame. Without the wait, the clock could move on and the pictures be taken before
            // the channel was done with it.
            EXPECT_TRUE(Eventually([=] { return pFrame->AddRef(), pFrame->Release() == 1; }));
        }
        return m_peer.TakePictures();
    }

    // The seconds are those of the manual clock, and nBytes counts packet headers too. 150,000
    // bytes in 3 seconds make 400.
    double KbpsOver(int nSeconds, uint32_t ulFlags)
    {
        return static_cast<double>(Sum(Send(nSeconds * kFps, ulFlags), &SentPicture::nBytes)) * 8 / 1000 / nSeconds;
    }

    // Gives the size of the last picture.
    Resolution Play(const Pictures& pictures)
    {
        for (const SentPicture& picture : pictures)
            EXPECT_EQ(m_decoder.DecodeNals(picture.nals), Code_Ok);
        return {m_decoder.pic.Size.Width, m_decoder.pic.Size.Height};
    }

    void Feedback(const ByteVector& rtcp) { m_pSession->ReceiveRTCPPacket(rtcp.data(), uint32_t(rtcp.size())); }

    CManualClock m_clock{0U - 1000}; // wraps a second into each test, as the sequence soon does
    CCountersNearWrap m_counters;
    std::vector<RefPtr<IVideoFrame>> m_clip;
    size_t m_nPosition = 0;
    CTestDecoder m_decoder;
    // Has to stand before the session and the channel: members are destroyed in reverse order, and
    // the session was given a pointer to this one.
    CRoomPeer m_peer;
    RefPtr<IVideoSession2> m_pSession;
    RefPtr<IVideoSendChannel2> m_pChannel;
};

TEST_F(RoomSendTest, TheStreamIsWhatTheCapabilitySaysAlsoAfterAChangeInMidCall)
{
    EXPECT_TRUE(Send(2).empty());
    const struct
    {
        H264Capability capability;
        Resolution size;
    } kSteps[] = {
        {Capability(66, 30, 800'000, kPacketizationSingleNal), kSize360p},
        {Capability(100, 30, 800'000, kPacketizationSingleNal), kSize360p},
        {Capability(100, 30, 800'000), kSize360p},
        {Capability(77, 20, 800'000), {352, 288}},
        {Capability(77, 21, 800'000), {352, 288}},
        {Capability(66, 31, 2'000'000, kPacketizationSingleNal), kSize720p},
    };
    for (const auto& [capability, size] : kSteps) {
        SCOPED_TRACE(&capability - &kSteps->capability);
        ASSERT_EQ(Negotiate(capability), kOk);
        const Pictures pictures = Send(4);
        ASSERT_TRUE(pictures.at(0).StartsStream());
        const ByteVector& sps = pictures[0].nals[0];
        // Byte 0 is the unit's header and byte 2 holds constraint flags, so profile and level are
        // at 1 and 3.
        EXPECT_EQ(sps[1], capability.codec_cap.profile >> kH264IdcShift);
        EXPECT_EQ(sps[3], capability.codec_cap.level >> kH264IdcShift);
        // Checks both ways: single NAL mode keeps units to 1100 bytes, and the other mode must
        // show a larger one, which the peer has joined from its fragments.
        EXPECT_EQ(pictures[0].LargestNal() <= 1100, capability.packetization == kPacketizationSingleNal);
        EXPECT_EQ(Play(pictures), size);
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(RoomSendTest, A1080pContentIdrFitsSinglePackets)
{
    H264Capability capability = Capability(66, 40, 4'000'000, kPacketizationSingleNal);
    capability.codec_cap.max_nal_unit_size = 1400;
    Negotiate(capability);
    const CTestPicture screen = TextScreen(1920, 1080, 100'000);
    m_clip = {FrameOf(screen)};

    const Pictures pictures = Send(1, kContent);
    ASSERT_EQ(Play(pictures), (Resolution{1920, 1080}));
    EXPECT_LE(pictures[0].LargestNal(), 1100u);
    // A unit sent in fragments would add several packets but one unit, so equal counts rule that
    // out.
    EXPECT_EQ(pictures[0].nPackets, pictures[0].nals.size());
    EXPECT_GT(Psnr(m_decoder.Picture(), screen), 25);
}

TEST_F(RoomSendTest, CameraAndContentTakeTurnsInOneStream)
{
    Negotiate(Capability(66, 30));
    for (const uint32_t ulPath : {kCamera, kContent, kCamera, kContent}) {
        const Pictures pictures = Send(6, ulPath);
        EXPECT_TRUE(pictures.at(0).StartsStream());
        EXPECT_EQ(Play(pictures), (ulPath == kCamera ? kSize360p : Resolution{864, 480}));
    }

    // Decoded although the size isn't used: the pictures taken next hold no IDR and build on
    // these.
    Play(Send(3 * kFps, kContent | kFrameRepeated));
    const Pictures still = Send(kFps, kContent | kFrameRepeated);
    EXPECT_GE(still.size(), 20u);
    EXPECT_EQ(CountStarts(still), 0u);
    Play(still);
}

TEST_F(RoomSendTest, FeedbackForcesAnIdrAtMostTwiceASecond)
{
    Negotiate(Capability(66, 20));
    const std::function<void()> requests[] = {[&] { Feedback(Fir()); }, [&] { Feedback(Pli(kRoomSSRC)); },
                                              [&] { Feedback(Sli(kRoomSSRC)); }, [&] { m_pChannel->SendIDRFrame(); }};
    for (const uint32_t ulFlags : {kCamera, kContent | kFrameRepeated}) {
        // Two seconds put the IDR that starts the path well behind, so it can't hold back the
        // first request.
        Send(2 * kFps, ulFlags);
        for (const auto& request : requests) {
            request();
            EXPECT_EQ(CountStarts(Send(8, ulFlags)), 1u);
            // Comes 320 ms after the first request. The five frames then reach 520 ms, by which
            // time the next kind of request must work again.
            request();
            EXPECT_EQ(CountStarts(Send(5, ulFlags)), 0u);
        }
        // Names another source, so it must do nothing. These eight frames also show that the last
        // request, which came too soon, was dropped and not put off.
        Feedback(Pli(kRoomSSRC + 1));
        EXPECT_EQ(CountStarts(Send(8, ulFlags)), 0u);
    }
}

TEST_F(RoomSendTest, ReportsCarryTheSourceTheClockAndTheCounts)
{
    Negotiate(Capability(66, 20));
    Pictures pictures = Send(1);
    ASSERT_TRUE(Eventually([&] { return m_peer.Reports().size() == 1; }));
    m_clock.Advance(10'000);
    pictures.push_back(Send(1, kContent).at(0));
    ASSERT_TRUE(Eventually([&] { return m_peer.Reports().size() == 2; }));

    // Reports() returns a copy, so the last report has to be copied out before that is gone.
    const ByteVector report = m_peer.Reports().back();
    const auto word = [&](size_t nIndex) { return LoadBigEndian<uint32_t>(&report.at(4 * nIndex)); };
    // Version 2 without report blocks, type 200 for a sender report, and a length of 6, which
    // means seven words.
    EXPECT_EQ(word(0), 0x80C80006u);
    EXPECT_EQ(word(1), kRoomSSRC);
    EXPECT_EQ(word(2), GetNtpTime() >> 32);
    EXPECT_EQ(word(4), pictures[1].ulTimestamp);
    // The pause of 10,000 ms and one frame of 40 ms, at 90 ticks per ms. The unsigned difference
    // also holds across a wrap.
    EXPECT_EQ(word(4) - pictures[0].ulTimestamp, 10'040u * 90);
    EXPECT_EQ(word(5), Sum(pictures, &SentPicture::nPackets));
    EXPECT_EQ(word(6), Sum(pictures, &SentPicture::nBytes));
}

TEST_F(RoomSendTest, BothPathsFollowTheBitRateDownAndUpSlow)
{
    for (const uint32_t ulPath : {kCamera, kContent}) {
        Negotiate(Capability(66, 20, 400'000));
        for (const uint32_t ulKbps : {400, 120, 400}) {
            m_pChannel->SetMaxBitrate(ulKbps * 1000);
            // Lets the rate settle and keeps those pictures out of the measurement: 2 seconds on
            // the way down, 8 otherwise. At 120, the 3 seconds that follow must lie between 60 and
            // 132 kbit/s.
            KbpsOver(ulKbps == 120 ? 2 : 8, ulPath);
            const double dKbps = KbpsOver(3, ulPath);
            EXPECT_LT(dKbps, ulKbps * 1.1) << ulPath;
            EXPECT_GT(dKbps, ulKbps * 0.5) << ulPath;
        }
    }
}

TEST_F(RoomSendTest, MotionAfterAStillPictureKeepsToTheBitRate)
{
    Negotiate(Capability(66, 20, 200'000));
    Send(1);
    Send(3 * kFps, kFrameRepeated);
    // Measures only the second of motion, as Send() has already taken the still pictures. The
    // limit is one and a half times the 200 kbit/s agreed.
    EXPECT_LT(KbpsOver(1, kCamera), 300);
}

TEST_F(RoomSendTest, ABitRateBeyondTheLevelIsNotMeasuredAgainstTheLevel)
{
    H264Capability capability = Capability(66, 11, 600'000);
    capability.codec_cap.max_mbps = 24;
    capability.codec_cap.max_br_and_cpb = 20;
    Negotiate(capability);
    EXPECT_GT(KbpsOver(4, kContent), 2 * 192) << "twice what level 1.1 allows";
    EXPECT_FALSE(m_log.Has("UpdateLevelTuneStatus"));
}

TEST_F(RoomSendTest, BadArgumentsChangeNothing)
{
    Negotiate(Capability(66, 20));
    Send(2);
    EXPECT_EQ(Negotiate(Capability(100, 31, 1'000'000, 2)), kFailed);
    EXPECT_EQ(Query<IVideoSendChannel2_H264Profile>(m_pChannel)->SetCapabilityParameter(nullptr), kInvalidArgument);
    const PerfCtrlInfo noHistory{kPerfKeep, 0};
    EXPECT_EQ(m_pChannel->UpdatePerfCtrlInfo(&noHistory), kInvalidArgument);
    EXPECT_EQ(m_pChannel->UpdatePerfCtrlInfo(nullptr), kInvalidArgument);

    const VideoFrameExtraInfo content{.ulFlags = kContent};
    EXPECT_EQ(m_pChannel->ReceiveVideoFrame(MakeFrame({vtNV12, 64, 64}).Get(), 0, &content), kInvalidArgument);
    EXPECT_EQ(m_pChannel->ReceiveVideoFrame(nullptr, 0, nullptr), kInvalidArgument);
    // A capability taken in spite of the error would show here as a new start, as it does after a
    // change in mid call.
    EXPECT_EQ(CountStarts(Send(4)), 0u);

    Create(kVideoChannelTypeH264);
    m_pChannel->SetMaxBitrate(0);
    // This channel has no capability either, which alone would keep it silent. The log line is
    // what shows that the zero rate was met.
    EXPECT_TRUE(Send(1).empty());
    EXPECT_TRUE(m_log.Has("CVideoSendChannel2::ProcessOneFrame() m_videosendswitch.GetBandWidth() == 0."));
}

TEST_F(RoomSendTest, TheH263ChannelTakesFramesAndSendsNothing)
{
    Create(kVideoChannelTypeH263);
    EXPECT_TRUE(Query<IVideoSendChannel2_H263Profile>(m_pChannel));
    EXPECT_FALSE(Query<IVideoSendChannel2_H264Profile>(m_pChannel));
    m_pChannel->SendIDRFrame();
    m_pChannel->SendIDRFrame();
    EXPECT_TRUE(Send(3).empty());
    EXPECT_TRUE(m_peer.Reports().empty());
    EXPECT_TRUE(m_log.Has("CVideoSendChannel2_H263::ProcessOneFrame() size change.from 0,0 to 352,288."));
    // Both requests came before the first frame and end in a single call to the encoder.
    EXPECT_EQ(m_log.Count("CVideoEncoder2::ForceIDRFrame()"), 1u);
}

} // namespace
} // namespace vantu::test
