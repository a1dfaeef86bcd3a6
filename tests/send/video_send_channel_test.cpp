#include "send/every_sender.h"
#include "transport/payload/recovery_request.h"

#include <thread>

namespace vantu::test {

INSTANTIATE_TYPED_TEST_SUITE_P(Camera, EverySender, CameraRig);

namespace {

using Ids = std::vector<int>;

class VideoSendChannelTest : public CameraRig
{
protected:
    void Ask(const VideoRecoveryRequest& request)
    {
        EXPECT_EQ(m_pChannel->RecoverSequence(WriteRecoveryBlock(request).data(), kVideoRecoveryBlockSize), kOk);
    }

    uint32_t KbpsOver(uint32_t nSeconds)
    {
        const uint64_t ullBefore = m_host.ullBytes;
        Seconds(nSeconds);
        return static_cast<uint32_t>((m_host.ullBytes - ullBefore) / 125 / nSeconds);
    }
};

TEST_F(VideoSendChannelTest, IsAVideoInputAndTheSessionsOnlySender)
{
    RefPtr<IVideoSendChannel> pSecond;
    EXPECT_EQ(m_pSession->CreateVideoSendChannel(1, 0, nullptr, pSecond.Put()), kFailed);
    EXPECT_EQ(Query<IVideoInput>(m_pChannel).Get(), m_pChannel.Get());

    // The guard's lock is not the channel's.
    const RefPtr pGuard = Query<IVideoInputGuard>(m_pChannel);
    EXPECT_EQ(pGuard->Lock(), kOk);
    EXPECT_EQ(pGuard->Lock(), kInputOwned);
    Start();
    EXPECT_FALSE(Frames(1).empty());
}

TEST_F(VideoSendChannelTest, RefusesFramesThatTheEncoderCouldNotRead)
{
    const struct
    {
        VideoFormat format;
        VideoRegion region;
        uint32_t ulMissingBytes;
        const char* szTrace;
    } cases[] = {
        {{vtNV12, 641, 480}, {0, 0, 640, 480}, 0, "the size of yuv(I420 YV12 NV12)"},
        {{vtNV12, 641, 480}, {0, 0, 641, 480}, 0, "the valid region of yuv(I420 YV12 NV12)"},
        {{vtRGBA, 64, 48}, {}, 0, "unknown videotype 9."},
        {{vtI420, 64, 48}, {32, 0, 64, 48}, 0, "rgn = (32,0)(64,48)."},
        {{vtI420, 64, 48}, {}, 1, "ulLen = 4607."},
    };
    for (const auto& c : cases) {
        const RefPtr pFrame = MakeFrame(c.format);
        pFrame->SetValidRegion(&c.region);
        pFrame->SetDataLength(static_cast<uint32_t>(PictureSize(c.format)) - c.ulMissingBytes);
        EXPECT_EQ(m_pChannel->ReceiveVideoFrame(pFrame.Get(), 0, nullptr), kInvalidArgument);
        EXPECT_TRUE(m_log.Has(c.szTrace)) << c.szTrace;
    }
    EXPECT_EQ(m_pChannel->ReceiveVideoFrame(nullptr, 0, nullptr), kInvalidArgument);
    EXPECT_EQ(Statistics().ulReceived, 0u);
}

TEST_F(VideoSendChannelTest, RefusesBadSettings)
{
    const uint8_t block[7] = {};
    const EncodeControllerInfo info{};
    const PerfCtrlInfo good{kPerfKeep, 1, 0, 0};
    EXPECT_EQ(m_pChannel->RecoverSequence(nullptr, 6), kInvalidArgument);
    EXPECT_EQ(m_pChannel->RecoverSequence(block, 7), kFailed);
    EXPECT_EQ(m_pChannel->SetEncodeParamList(nullptr, 1, &info), kInvalidArgument);
    EXPECT_EQ(m_pChannel->SetEncodeParamList(kTwoLayers.data(), 1, nullptr), kInvalidArgument);
    EXPECT_EQ(m_pChannel->SetOperationPoints(nullptr, 1), kInvalidArgument);
    EXPECT_EQ(m_pChannel->UpdatePerfCtrlInfo(nullptr), kInvalidArgument);
    for (const PerfCtrlInfo bad : {PerfCtrlInfo{0, 0, 0, 0}, {0, 1, -1, 0}, {0, 1, 0, -0.5f}})
        EXPECT_EQ(m_pChannel->UpdatePerfCtrlInfo(&bad), kInvalidArgument);
    EXPECT_EQ(m_pChannel->UpdatePerfCtrlInfo(&good), kOk);
    EXPECT_EQ(m_pChannel->GetCurEncodeStatus(nullptr, nullptr, nullptr, nullptr, nullptr), kFailed);

    // A bad ladder is found only with the next frame, and the old one stays.
    Start();
    const EncodeParam noLayers{};
    EXPECT_EQ(m_pChannel->SetEncodeParamList(&noLayers, 1, &info), kOk);
    EXPECT_FALSE(Frames(1).empty());
}

TEST_F(VideoSendChannelTest, TellsItsObserverOfCodecErrorsAndCarriesOn)
{
    SetLadder({MakeLevel({{kSize180p, 25, 0}})}, kConnectMultiLayer);
    EXPECT_TRUE(Frames(2).empty());
    EXPECT_GT(m_host.ulEncodeErrors, 0u);
    EXPECT_EQ(m_log.Count("m_encoder.EncodeFrame failed!"), 2u);
    Start();
    EXPECT_EQ(IdrLayers(Frames(2)), Ids{0});
}

TEST_F(VideoSendChannelTest, LayersShareAStampAndCarryPrioritiesAndRotation)
{
    m_ulRotation = 270;
    SetLadder(kTwoLayers, kConnectMultiLayer);
    const std::span layers = Frames(8);
    ASSERT_EQ(layers.size(), 16u);
    for (size_t i = 0; i < layers.size(); ++i) {
        const uint8_t uPriority = std::array<uint8_t, 4>{0, 10, 5, 10}[i / 2 % 4];
        EXPECT_EQ(layers[i].ulTimestamp - layers[0].ulTimestamp, i / 2 * 40 * 90);
        EXPECT_EQ(layers[i].elements.rotation, 3);
        EXPECT_EQ(layers[i].elements.priorities,
                  (i % 2 ? PriorityElement{2, {15, uPriority}} : PriorityElement{2, {uPriority, 15}}));
    }
    EXPECT_EQ(Decode(kCodec, SentStream(0)), kSize90p);
    EXPECT_EQ(Decode(kCodec, SentStream(1)), kSize180p);

    const SendStatistics statistics = Statistics();
    EXPECT_TRUE(statistics.inputSize == kSize180p && statistics.topSize == kSize180p);
    EXPECT_TRUE(statistics.ulReceived == 8 && statistics.ulTopEncoded == 8 && statistics.ulTopSent == 8);
    uint64_t ullSent = 0;
    m_pChannel->GetSendByteCounters(&ullSent, nullptr);
    EXPECT_EQ(ullSent, m_host.ullBytes);
}

TEST_F(VideoSendChannelTest, TellsPacketsAndObserverTheSameRightAngle)
{
    const struct
    {
        uint32_t ulFrameDegrees;
        uint8_t uQuarterTurns;
        uint32_t ulObservedDegrees;
    } cases[] = {
        {0, 0, 0}, {90, 1, 90}, {180, 2, 180}, {270, 3, 270}, {45, 0, 0}, {360, 0, 0}, {UINT32_MAX - 89, 0, 0},
    };
    Start();
    m_pChannel->SetBitstreamObserver(&m_host);
    for (const auto& c : cases) {
        m_ulRotation = c.ulFrameDegrees;
        m_host.observed.clear();
        const std::span layers = Frames(1);
        ASSERT_EQ(layers.size(), 1u);
        ASSERT_EQ(m_host.observed.size(), 1u);
        EXPECT_EQ(layers[0].elements.rotation, c.uQuarterTurns) << c.ulFrameDegrees;
        EXPECT_EQ(m_host.observed[0].ulRotation, c.ulObservedDegrees) << c.ulFrameDegrees;
    }
}

TEST_F(VideoSendChannelTest, TellsANewLadderTheInputAgain)
{
    constexpr std::string_view kSize = "ProcessOneFrame() size change.from 0,0 to 320,180.";
    constexpr std::string_view kRate = "ProcessOneFrame() fps change.from -1.000000 to ";
    Start();
    Frames(3);
    EXPECT_EQ(m_log.Count(kSize), 1u);
    EXPECT_EQ(m_log.Count(kRate), 1u);

    Start();
    Frames(1);
    EXPECT_EQ(m_log.Count(kSize), 2u);
    EXPECT_EQ(m_log.Count(kRate), 2u);
}

TEST_F(VideoSendChannelTest, AssumesThirtyFramesASecondUntilItHasMeasured)
{
    Start();
    const uint32_t ulBefore = Statistics().ulProcessed;
    EXPECT_EQ(m_pChannel->ReceiveVideoFrame(NextFrame().Get(), NowMs(), nullptr), kOk);
    ASSERT_TRUE(Eventually([&] { return Statistics().ulProcessed > ulBefore; }));
    EXPECT_TRUE(m_log.Has("ProcessOneFrame() fps change.from -1.000000 to 30.000000."));
}

TEST_F(VideoSendChannelTest, OnlyTheNewestFrameWaitsForABusyWorker)
{
    SetLadder({MakeLevel({{kSize180p, 30, 1'000'000}})}, kConnectMultiLayer);
    m_pChannel->Lock();
    for (const uint32_t ulTimestamp : {1000u, 2000u, 3000u, 4000u})
        EXPECT_EQ(m_pChannel->ReceiveVideoFrame(NextFrame().Get(), ulTimestamp, nullptr), kOk);
    const size_t nDropped = m_log.Count("drop 1 frame.");
    EXPECT_GE(nDropped, 2u) << "the worker may have taken one before it had to wait";
    EXPECT_EQ(Statistics().ulProcessed, 0u);
    m_pChannel->Unlock();
    ASSERT_TRUE(Eventually([&] { return Statistics().ulProcessed == 4 - nDropped; }));

    // The newest had the time 4000, so an earlier one comes a millisecond after it.
    const uint32_t ulLast = m_host.layers.back().ulTimestamp;
    m_pChannel->ReceiveVideoFrame(NextFrame().Get(), 3500, nullptr);
    ASSERT_TRUE(Eventually([&] { return Statistics().ulProcessed == 5 - nDropped; }));
    EXPECT_EQ(m_host.layers.back().ulTimestamp - ulLast, 90u);
}

TEST_F(VideoSendChannelTest, IdrRequestsHitOnlyTheirLayers)
{
    SetLadder(kTwoLayers, kConnectMultiLayer);
    EXPECT_EQ(IdrLayers(Frames(3)), (Ids{0, 1}));

    for (int i = 0; i < 4; ++i)
        m_pChannel->ForceIDRFrameBySize(300, 200);
    m_pChannel->ForceIDRFrameBySize(160, 90); // one too many
    EXPECT_EQ(IdrLayers(Frames(3)), Ids{1});

    m_pChannel->ForceIDRFrameBySize(160, 90);
    m_pChannel->ForceIDRFrame();
    EXPECT_EQ(IdrLayers(Frames(1)), (Ids{0, 1}));
    EXPECT_EQ(IdrLayers(Frames(1)), Ids{0});
}

TEST_F(VideoSendChannelTest, RecoversWithoutAnIdrPictureAndIgnoresARepeat)
{
    SetLadder({MakeLevel({{kSize180p, 25, 300'000}})}, kConnectSingleLayer);
    const VideoLayerElement lost = *Frames(20)[18].elements.video;
    ASSERT_TRUE(lost.b_base);
    const VideoRecoveryRequest request{0, lost.layer_id, lost.ref_layer_id, true};

    Ask(request);
    const SentLayer answer = Frames(1).front();
    EXPECT_TRUE(answer.elements.video->synpoint_flag && !answer.IsIdr());
    std::vector<Bytes> received = SentStream(0);
    received.erase(received.begin() + 18, received.end() - 1);
    EXPECT_EQ(Decode(kCodec, received), kSize180p);

    Ask(request);
    EXPECT_FALSE(Frames(1).front().elements.video->synpoint_flag);
    EXPECT_TRUE(m_log.Has("there is already new sync point"));

    Ask({0, static_cast<uint16_t>(lost.layer_id + 31000), lost.layer_id, true});
    EXPECT_EQ(IdrLayers(Frames(1)), Ids{0});
    Ask({1, 0, 0, false});
    EXPECT_EQ(IdrLayers(Frames(1)), Ids{});
}

TEST_F(VideoSendChannelTest, FollowsTheBandwidthDownAndUpAgain)
{
    std::vector<EncodeParam> levels;
    for (uint32_t ulBitrate = 50'000; ulBitrate <= 400'000; ulBitrate += 50'000)
        levels.push_back(MakeLevel({{kSize180p, 25, ulBitrate}}));
    SetLadder(levels, kConnectMultiLayer);
    Seconds(1);
    EXPECT_NEAR(KbpsOver(2), 400, 80);
    EXPECT_EQ(HeldBack(), 0u);

    Report(100'000, 0);
    Frames(1);
    EXPECT_EQ(Level(), 0u);
    Seconds(1);
    EXPECT_LE(KbpsOver(2), 100u);

    Report(2'000'000, 0);
    Frames(1);
    EXPECT_EQ(Level(), 3u);
    Seconds(1);
    EXPECT_EQ(Level(), 3u);
    Seconds(8);
    EXPECT_EQ(Level(), 7u);
    EXPECT_EQ(IdrLayers(m_host.layers), Ids{0}) << "a change of rate costs no IDR picture";
}

TEST_F(VideoSendChannelTest, HoldsUpperLayersBackWhenEvenTheLowestLevelIsTooMuch)
{
    Start();
    Report(100'000, 0);
    Seconds(1);
    const std::span layers = Seconds(2);
    EXPECT_EQ(std::ranges::count_if(layers, &SentLayer::IsBase), 12) << "every fourth picture";
    EXPECT_LT(layers.size(), 25u);
    EXPECT_GT(HeldBack(), 0u);
    EXPECT_LT(Statistics().ulTopSent, Statistics().ulTopEncoded);
    EXPECT_EQ(Decode(kCodec, SentStream(0)), kSize180p);
}

TEST_F(VideoSendChannelTest, LossAndDelayChangeTheGopAndItsFec)
{
    SetLadder({MakeLevel({{kSize180p, 25, 300'000}})}, kConnectFecCoupled);
    m_pChannel->SetFecConfig(1, 110);
    m_pChannel->UpdateRtt(10);
    Frames(2);
    m_pChannel->UpdateRtt(10);
    EXPECT_TRUE(std::ranges::all_of(Frames(8), &SentLayer::IsBase));

    Report(kFastLink, 120);
    m_pChannel->UpdateRtt(800);
    Frames(2);
    const std::span layers = Frames(12);
    EXPECT_FALSE(std::ranges::all_of(layers, &SentLayer::IsBase));
    for (const SentLayer& layer : layers)
        EXPECT_TRUE(!layer.IsBase() || layer.ulFecPackets >= 2);
    EXPECT_TRUE(m_log.Has("UpdateProtectLevelArray, uiId = 0, protect_level = 4"));
}

TEST_F(VideoSendChannelTest, RecordsItselfInALayerThatIsNeverSent)
{
    m_size = kSize360p;
    m_ulRotation = 90;
    SetLadder({MakeLevel({{kSize90p, 12, 80'000}})}, kConnectMultiLayer);
    m_pChannel->SetBitstreamObserver(&m_host);
    m_pChannel->SetBitstreamEncryption(kEncryptEveryLayer, &m_host);
    m_pChannel->UpdateNTPTimestamp(uint64_t{7} << 32);
    m_pChannel->SetRecordSelfFlag(true);
    Seconds(1);

    EXPECT_NEAR(static_cast<double>(m_host.observed.size()), 24, 1);
    EXPECT_EQ(Decode(kCodec, ObservedStream()), kSize360p);
    const ObservedLayer& first = m_host.observed.front();
    EXPECT_TRUE(first.info.bIDR && first.info.uSpatialId == 1 && first.ulRotation == 90);
    EXPECT_NEAR(static_cast<double>(first.ntpMs.value()), 7040, 1);
    EXPECT_TRUE(SentStream(1).empty());

    // Without it the observer gets the top layer that is sent, in the clear.
    m_host.observed.clear();
    m_pChannel->SetRecordSelfFlag(false);
    const std::span layers = Frames(6);
    ASSERT_EQ(m_host.observed.size(), layers.size());
    EXPECT_EQ(m_host.observed.back().data, CSenderHost::Decrypted(layers.back()));
    EXPECT_EQ(Decode(kCodec, SentStream(0)), kSize90p);
}

TEST_F(VideoSendChannelTest, TakesSettingsFromAnotherThreadAndEndsMidStream)
{
    m_size = kSize360p;
    SetLadder(SingleLayerLadder(), kConnectDownlinkFeedback);
    std::atomic<bool> bDone = false;
    std::thread host([&] {
        for (uint32_t i = 0; !bDone; ++i, SleepMs(1)) {
            const bool bFlag = i % 2;
            const PerfCtrlInfo perf{i % 3, 1, 0, 0};
            Report(100'000 + i % 20 * 50'000, static_cast<uint16_t>(i % 200));
            m_pChannel->UpdateDownlinkBandwidth(100'000 + i % 7 * 150'000, 0);
            m_pChannel->UpdateSwitchFeedback(bFlag, 1000, 10 * (i % 101), 100, 1000);
            m_pChannel->UpdateLevelThresold(i % 12);
            m_pChannel->UpdatePerfCtrlInfo(&perf);
            m_pChannel->UpdateWorstReceiverPerfInfo(bFlag, i % 5);
            m_pChannel->SetSenderMobile3GNetwork(bFlag);
            m_pChannel->SetReceiverMobile3GNetwork(bFlag);
            m_pChannel->SetVideoSourceProfile(bFlag);
            m_pChannel->SetInitialPerfLevel(i % 6);
            m_pChannel->EnablePeriodKeyFrameRequest(bFlag);
            m_pChannel->SetRecordSelfFlag(i % 5 < 3);
            m_pChannel->SetHardWareHighProfile(bFlag);
            m_pChannel->EnableHardwareAcceleration(bFlag);
            m_pChannel->SetFecConfig(bFlag, 110);
            m_pChannel->SetBitstreamEncryption(i % 3, &m_host);
            m_pChannel->SetBitstreamObserver(bFlag ? &m_host : nullptr);
            Query<IDumpInfo>(m_pChannel)->DumpToLog("busy");
            Level();
        }
    });
    Frames(40);
    bDone = true;
    host.join();

    m_pChannel->ReceiveVideoFrame(NextFrame().Get(), NowMs(), nullptr);
    m_pChannel->ReceiveVideoFrame(NextFrame().Get(), NowMs(), nullptr);
    m_pChannel.Reset();
    EXPECT_FALSE(Decode(kCodec, SentStream(0)).IsEmpty());
    EXPECT_FALSE(m_log.Has("m_pEnc->"));
}

} // namespace
} // namespace vantu::test
