#include "core/frames/sharing_frame.h"
#include "send/every_sender.h"
#include "transport/payload/recovery_request.h"

#include <cstdio>
#include <thread>

namespace vantu::test {

using ScreenRigs = testing::Types<SharingDataRig, SharingVideoRig, DesktopRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Screen, EverySender, ScreenRigs);

namespace {

using Ids = std::vector<int>;

template <class Rig>
class EveryScreenSender : public Rig
{
};

TYPED_TEST_SUITE(EveryScreenSender, ScreenRigs);

TYPED_TEST(EveryScreenSender, RefusesFramesThatTheEncoderCouldNotRead)
{
    const Bytes pixels(64 * 48 * 4);
    const struct
    {
        ASFormat format;
        ASRgn valid;
        size_t nLength;
        const char* szTrace;
    } cases[] = {
        {{atBGR32, 64, 48}, {0, 0, 64, 48}, pixels.size() - 1, "ulDataLen = 12287."},
        {{atBGR32, 64, 48}, {64, 0, 1, 48}, pixels.size(), "rgnValid = (64,0)(1,48)."},
        {{atBGR32, 64, 48}, {2, 0, UINT32_MAX, 48}, pixels.size(), "rgnValid = (2,0)"},
        {{atI420, 63, 48}, {0, 0, 62, 48}, pixels.size(), "the size of yuv(I420)"},
        {{atRGB32, 64, 48}, {0, 0, 64, 48}, pixels.size(), "are not implemented."},
        {{atI444, 64, 48}, {0, 0, 64, 48}, pixels.size(), "unknown astype 6."},
    };
    this->Start();
    const RefPtr pInput = Query<IASInput>(this->m_pChannel);
    for (const auto& c : cases) {
        const ASFrame frame{1, {pixels.data(), c.nLength}, c.format, c.valid, {}, {64, 48}, 0};
        EXPECT_EQ(frame.DeliverTo(*pInput), kInvalidArgument);
        EXPECT_TRUE(this->m_log.Has(c.szTrace)) << c.szTrace;
    }

    // Changed regions may be anything.
    const ASRgn changed[] = {{60, 40, UINT32_MAX, UINT32_MAX}, {1000, 0, 8, 8}, {0, 0, 0, 0}};
    for (const uint32_t ulId : {1u, 2u}) {
        const ASFrame frame{ulId, pixels, {atBGR32VFlip, 64, 48}, {1, 1, 63, 47}, changed, {64, 48}, ulId * 200};
        EXPECT_EQ(frame.DeliverTo(*pInput), kOk);
    }
    EXPECT_EQ(this->m_host.layers.at(0).elements.logicalSize, (LogicalSizeElement{64, 48}));
}

TYPED_TEST(EveryScreenSender, GivesCursorsToTheHost)
{
    const Bytes bits = Scene({128, 128}, 0);
    ASCursor cursor{5, {0, 0, 64, 64, 256, 1, 32, nullptr, 0, bits.data(), 64 * 64 * 4}, {800, 600}, {1, 2}, 1000};
    EXPECT_EQ(cursor.DeliverTo(*this->m_pChannel), kOk);
    const std::vector<Bytes>& packets = this->m_host.cursorPackets;
    ASSERT_GT(packets.size(), 2u);
    EXPECT_EQ(packets[0][8], 1) << "compressed";

    EXPECT_EQ(cursor.DeliverTo(*this->m_pChannel), kOk);
    const bool bSharingData = std::is_same_v<TypeParam, SharingDataRig>;
    EXPECT_EQ(packets.back().size(), 22u);
    EXPECT_EQ(LoadBigEndian<uint32_t>(&packets.back()[4]), bSharingData ? 1000u : 1001u * 90);
    EXPECT_EQ(packets.back()[9], bSharingData ? 1 : 3);
    EXPECT_EQ(this->m_host.ulPackets, 0u);
    EXPECT_EQ(this->m_pChannel->ReceiveCursorData(1, nullptr, nullptr, nullptr, 0), kInvalidArgument);
}

class SharingDataTest : public SharingDataRig
{
protected:
    void Ask(const SharingRecoveryRequest& request)
    {
        EXPECT_EQ(m_pChannel->RecoverSequence(WriteRecoveryBlock(request).data(), kSharingRecoveryBlockSize), kOk);
    }

    static std::vector<Bytes> ForClass(Layers layers, size_t nClass)
    {
        std::vector<Bytes> pictures;
        for (const SentLayer& layer : layers) {
            if (layer.elements.priorities->values[nClass] == 0)
                pictures.push_back(layer.data);
        }
        return pictures;
    }
};

TEST_F(SharingDataTest, EachClassGetsItsRate)
{
    Start();
    Seconds(2);
    const std::span layers = Seconds(4);
    const double rates[] = {1, 5, 25, 25};
    for (size_t nClass = 0; nClass < 4; ++nClass) {
        EXPECT_NEAR(static_cast<double>(ForClass(layers, nClass).size()) / 4, rates[nClass], rates[nClass] / 4);
        EXPECT_EQ(Decode(kCodec, ForClass(m_host.layers, nClass)), kSize180p);
    }

    Start(0x01'00);
    EXPECT_EQ(ForClass(Seconds(1), 1).size(), 25u) << "the only class gets the full rate";
    Start();
    m_pChannel->EnableOneAttendeeRecordFlag(true);
    EXPECT_EQ(ForClass(Seconds(1), 0).size(), 25u) << "and so does a recording";
}

TEST_F(SharingDataTest, HealsALostPictureAndIgnoresAStaleRequest)
{
    Start();
    const std::span start = Seconds(3);
    const auto itLost = std::find_if(start.rbegin(), start.rend(),
                                     [](const SentLayer& layer) { return layer.elements.sharing->temporal_id == 1; });
    const SharingLayerElement lost = *itLost->elements.sharing;
    const SharingRecoveryRequest request{1, lost.layer_id, true, lost.last_valid_id, true, lost.ref_i_id, true};

    Ask(request);
    const std::span answer = Frames(6);
    EXPECT_TRUE(std::ranges::any_of(answer, [](const SentLayer& l) { return l.elements.sharing->synpoint_flag; }));

    m_pChannel->ForceIDRFrame();
    EXPECT_EQ(IdrLayers(Frames(2)), Ids{0});
    Ask(request);
    for (const SentLayer& layer : Frames(6))
        EXPECT_FALSE(layer.elements.sharing->synpoint_flag);
    EXPECT_TRUE(m_log.Has("there is already new sync point"));

    // A receiver that lacks the last I picture can only start again.
    Ask({0, m_host.layers.back().elements.sharing->layer_id, true, lost.layer_id, true, lost.ref_i_id, true});
    EXPECT_EQ(IdrLayers(Frames(2)), Ids{0});

    Ask({3, 0, false, 0, false, 0, false});
    EXPECT_EQ(IdrLayers(Frames(2)), Ids{});
    EXPECT_TRUE(m_log.Has("temporal_id >= MAX_TEMPORAL_NUM!"));
    EXPECT_EQ(m_pChannel->RecoverSequence(WriteRecoveryBlock(request).data(), 9), kFailed);
}

TEST_F(SharingDataTest, ANewcomerGetsAPictureOfAStillScreen)
{
    Start();
    m_pChannel->SetBitstreamObserver(&m_host);
    Seconds(1);
    m_bStill = true;
    Seconds(3);
    EXPECT_TRUE(Seconds(1).empty());
    EXPECT_EQ(Statistics().ulReceived, 125u);
    EXPECT_EQ(Statistics().ulProcessed, 25u);

    m_pChannel->NewAttendeeKeyPictureRequest(0, m_host.layers.back().elements.sharing->ref_i_id);
    EXPECT_EQ(Decode(kCodec, ForClass(Frames(2), 0)), kSize180p);
    EXPECT_EQ(ObservedStream(), SentStream(0));
    EXPECT_EQ(Decode(kCodec, SentStream(0)), kSize180p);
}

TEST_F(SharingDataTest, PeriodicKeyPicturesAreIdrPicturesOnlyForARecording)
{
    const auto keyPictures = [this](uint8_t uIFlag) {
        return std::ranges::count(Seconds(31), uIFlag, [](const SentLayer& l) { return l.elements.sharing->i_flag; });
    };
    m_size = kSize90p;
    m_ulIntervalMs = 500;
    Start(0x01'00'00);
    m_pChannel->EnablePeriodKeyFrameRequest(true);
    Seconds(2);
    EXPECT_EQ(keyPictures(1), 1);
    m_pChannel->EnableCMRFlag(true);
    EXPECT_EQ(keyPictures(2), 1);
}

TEST_F(SharingDataTest, PostingNeverWaitsForAFrame)
{
    m_pChannel->Lock();
    std::thread([this] {
        Start();
        Report(kFastLink, 0);
        m_pChannel->UpdateNTPTimestamp(1);
        m_pChannel->UpdateWorstReceiverPerfInfo(1, 1);
        m_pChannel->ForceIDRFrame();
    }).join();
    m_pChannel->Unlock();
    EXPECT_EQ(IdrLayers(Frames(1)), Ids{0});
    EXPECT_EQ(Level(), 0u);
}

using SharingVideoTest = SharingVideoRig;

TEST_F(SharingVideoTest, RefusesLaddersWithoutATopLayer)
{
    const EncodeControllerInfo info{};
    const EncodeParam noLayers{};
    EXPECT_EQ(m_pChannel->SetEncodeParamList(kTwoLayers.data(), 0, &info), kInvalidArgument);
    EXPECT_EQ(m_pChannel->SetEncodeParamList(&noLayers, 1, &info), kInvalidArgument);
    EXPECT_EQ(m_pChannel->SetOperationPoints(nullptr, 1), kInvalidArgument);
    EXPECT_EQ(m_pChannel->UpdatePerfCtrlInfo(nullptr), kInvalidArgument);
}

TEST_F(SharingVideoTest, TwoSizesDecodeAndRecoverApart)
{
    SetLadder(kTwoLayers, kConnectMultiLayer);
    EXPECT_EQ(IdrLayers(Frames(5)), (Ids{0, 1}));
    m_pChannel->ForceIDRFrameBySize(200, 100);
    EXPECT_EQ(IdrLayers(Frames(3)), Ids{0});
    m_pChannel->RecoverSequenceEx(1, m_host.layers.back().elements.video->layer_id, 0, false);
    EXPECT_EQ(IdrLayers(Frames(3)), Ids{1});
    const uint8_t anything[10] = {};
    EXPECT_EQ(m_pChannel->RecoverSequence(anything, 6), kFailed);
    EXPECT_EQ(m_pChannel->RecoverSequence(anything, 10), kOk);
    EXPECT_EQ(IdrLayers(Frames(3)), (Ids{0, 1}));

    EXPECT_EQ(Decode(kCodec, SentStream(0)), kSize90p);
    EXPECT_EQ(Decode(kCodec, SentStream(1)), kSize180p);
}

TEST_F(SharingVideoTest, CongestionDropsUpperLayersAndFrameRate)
{
    SetLadder({MakeLevel({{kSize180p, 25, 120'000}})}, kConnectMultiLayer);
    Seconds(2);
    EXPECT_EQ(HeldBack(), 0u);

    Report(30'000, 0);
    Seconds(6);
    EXPECT_GT(HeldBack(), 0u);
    float fFps = 0;
    m_pChannel->GetCurEncodeStatus(nullptr, nullptr, nullptr, &fFps, nullptr);
    EXPECT_LE(fFps, 25 * 0.7f);
    EXPECT_EQ(Decode(kCodec, SentStream(0)), kSize180p);
}

TEST_F(SharingVideoTest, TheRecordingLayerIsObservedAndNeverSent)
{
    m_size = kSize360p;
    SetLadder({MakeLevel({{kSize180p, 25, 200'000}}), MakeLevel({{kSize360p, 25, 600'000}})}, kConnectMultiLayer);
    m_pChannel->UpdateMaxSpatialNetworkBandwidth(300'000);
    m_pChannel->SetBitstreamObserver(&m_host);
    m_pChannel->SetRecordSelfFlag(true);
    Frames(10);

    EXPECT_EQ(Decode(kCodec, ObservedStream()), kSize360p);
    EXPECT_EQ(m_host.observed.at(0).info.ulLogicalWidth, kLogicalSize.ulWidth);
    EXPECT_EQ(Decode(kCodec, SentStream(0)), kSize180p);
    EXPECT_TRUE(SentStream(1).empty());
}

using DesktopTest = DesktopRig;

TEST_F(DesktopTest, FollowsTheBandwidthWithoutIdrPicturesOrGaps)
{
    for (const uint32_t ulKbps : {250u, 100u, 250u}) {
        Report(ulKbps * 1000, 0);
        Seconds(4);
        const uint64_t ullBefore = m_host.ullBytes;
        Seconds(3);
        EXPECT_NEAR(static_cast<double>(m_host.ullBytes - ullBefore) / 125 / 3, ulKbps, ulKbps * 0.3);
    }
    EXPECT_EQ(IdrLayers(m_host.layers), Ids{0});
    for (size_t i = 1; i < m_host.layers.size(); ++i)
        ASSERT_EQ(m_host.layers[i].elements.video->ref_layer_id, m_host.layers[i - 1].elements.video->layer_id);

    m_pChannel->RecoverSequenceEx(0, m_host.layers.back().elements.video->layer_id, 0, false);
    EXPECT_EQ(IdrLayers(Seconds(1)), Ids{0});
}

// Every picture depends on the last, so what the send switch finds too much is sent all the same and only counted.
TEST_F(DesktopTest, SendsWhatOverflowsTheSwitchAndCountsIt)
{
    m_size = kSize360p;
    Report(2'000'000, 0);
    Seconds(2);
    m_log.Clear();
    Report(16'000, 0);
    const Layers sent = Seconds(2);
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(sent.size(), m_log.Count("CDSEncoder::EncodeFrame(), layer_id_enc"));

    bool bSeen = false;
    for (const CTraceLog::Line& line : m_log.Lines()) {
        unsigned uSent = 0;
        unsigned uOverflow = 0;
        const size_t nAt = line.strText.find("send_rate =");
        if (!line.strText.starts_with("CDSSendChannel, Send Stat:") || nAt == std::string::npos ||
            std::sscanf(line.strText.c_str() + nAt, "send_rate =%ukbps,pass_overflow =%ukbps", &uSent, &uOverflow) != 2)
            continue;
        EXPECT_LE(uOverflow, uSent) << line.strText;
        bSeen |= uOverflow > 0;
    }
    EXPECT_TRUE(bSeen) << "no window counted the bytes sent over the threshold";
}

// The desktop channel counts a third of the reported loss, so a small loss already opens the loss-free minute.
TEST_F(DesktopTest, CountsAThirdOfTheLossForTheLossFreeMinute)
{
    struct Case
    {
        uint16_t usLoss;
        bool bFecAfterAMinute;
    };
    m_size = kSize360p;
    Start();
    ASSERT_EQ(m_pChannel->SetFecConfig(1, 110), kOk);
    for (const Case& c : {Case{2, false}, Case{5, true}, Case{600, true}, Case{0, false}}) {
        SCOPED_TRACE(c.usLoss);
        Report(kFastLink, 400);
        Report(kFastLink, c.usLoss);
        m_clock.Advance(61'000);
        m_pChannel->ForceIDRFrame();
        EXPECT_EQ(FecPackets(Frames(3)) > 0, c.bFecAfterAMinute);
    }
}

} // namespace
} // namespace vantu::test
