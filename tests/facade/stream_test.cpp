// Streams between engines and into held channels, without a window or a device, so that the sanitizers see them too.
#include "facade/scripted_fixture.h"
#include "facade/support/sharing_host.h"
#include "veneer/sharing/send_units.h"
#include "veneer/video/channel_units.h"
#include "veneer/video/mixer_unit.h"

#include <cstring>

namespace vantu::test {
namespace {

class StreamTest : public ScriptedCameraTest
{
protected:
    StreamTest() { m_host.CreateSender(); }

    // The camera delivers the scene meanwhile.
    [[nodiscard]] bool FilmUntil(const std::function<bool()>& condition)
    {
        constexpr uint32_t kFrameMs = 33;
        return CHost::RunUntil([&] {
            if (SystemNowMs() - m_ulLastFrameMs >= kFrameMs) {
                m_ulLastFrameMs = SystemNowMs();
                DrawScene({0, m_host.FrameCount()}, m_scene);
                const auto pFrame = MakeFrame({vtI420, m_scene.ulWidth, m_scene.ulHeight});
                std::memcpy(ViewOf(pFrame).pData, m_scene.data.data(), m_scene.data.size());
                pFrame->SetRotation(m_ulRotation);
                m_content.pCapturer->Deliver(pFrame);
            }
            return condition();
        });
    }

    [[nodiscard]] bool FilmUntilReceived(uint32_t ulMorePictures)
    {
        const uint32_t ulWanted = m_viewer.received.Get().ulCount + ulMorePictures;
        return FilmUntil([&] { return m_viewer.received.Get().ulCount >= ulWanted; });
    }

    CVideoHost m_viewer{m_veneer, 2};
    ScenePicture m_scene{CVideoHost::kSize.ulWidth, CVideoHost::kSize.ulHeight};
    uint32_t m_ulRotation = 0;
    uint32_t m_ulLastFrameMs = 0;
};

TEST_F(StreamTest, AParserReportsClearBitStreamsAndAsksForRecoveryThroughItsOwnSlots)
{
    m_viewer.Parse(m_host);
    EXPECT_OK(m_host.send.SetBitstreamObserver(m_host.hSender, true));
    EXPECT_OK(m_viewer.parse.SetBitstreamObserver(m_viewer.hParser, true));
    ASSERT_TRUE(FilmUntil([&] {
        const auto parsed = m_viewer.parsedKeyPicture.Get();
        return !parsed.empty() && parsed == m_host.sentKeyPicture.Get();
    }));

    m_host.bOutage = true;
    ASSERT_TRUE(FilmUntil([&] { return m_host.ulPicturesLost >= 8; }));
    m_host.bOutage = false;
    EXPECT_TRUE(FilmUntil([&] { return m_viewer.ulParseRequests > 0; }));
    EXPECT_EQ(m_viewer.ulRecvRequests + m_viewer.ulDecrypted, 0U);
}

// A connection that is cut on another thread, or a host that destroys in the wrong order, may hold the channel for a
// moment after its unit is gone, and feed it meanwhile: what it encodes then must not reach the unit's relays.
TEST_F(StreamTest, ASendChannelHeldPastItsDestroyReachesNothingOfItsUnit)
{
    m_viewer.CreateSender(); // it encrypts, and it has no camera
    EXPECT_OK(m_viewer.send.SetBitstreamObserver(m_viewer.hSender, true));
    const RefPtr<IVideoInput> pInput(m_viewer.hSender->GetInput());
    const auto pChannel = Query<IVideoSendChannel>(pInput);
    const auto framesProcessed = [&] {
        uint32_t ulProcessed = 0;
        EXPECT_OK(
            pChannel->GetSendStatistics(nullptr, nullptr, nullptr, nullptr, nullptr, &ulProcessed, nullptr, nullptr));
        return ulProcessed;
    };
    const auto feedUntil = [&](const std::function<bool()>& condition) {
        return CHost::RunUntil([&] {
            const auto pFrame = MakeFrame({vtI420, m_scene.ulWidth, m_scene.ulHeight});
            std::memcpy(ViewOf(pFrame).pData, m_scene.data.data(), m_scene.data.size());
            (void)pInput->ReceiveVideoFrame(pFrame.Get(), NowMs(), nullptr); // a frame refused is not counted
            return condition();
        });
    };
    ASSERT_TRUE(feedUntil([&] { return !m_viewer.sentKeyPicture.Get().empty(); }));

    EXPECT_OK(m_viewer.send.DestroySendChannel(std::exchange(m_viewer.hSender, nullptr)));
    const uint32_t ulProcessed = framesProcessed();
    EXPECT_TRUE(feedUntil([&] { return framesProcessed() >= ulProcessed + 10; }));
}

TEST_F(StreamTest, AnEngineWithoutASinkDropsWhatItCannotDecryptOrEncrypt)
{
    CVideoHost deaf(m_veneer, 3, false);
    const auto pShown = MakeComponent<CFrameCollector>();
    deaf.Watch(m_host);
    deaf.CreateSender();
    ASSERT_OK(deaf.recv.ConnectToRenderer(deaf.hReceiver, pShown.Get()));
    EXPECT_TRUE(FilmUntil([&] { return m_log.Count("m_pDecryption->Decrypt failed!") >= 2; }));
    EXPECT_EQ(pShown->Count(), 0U);

    EXPECT_OK(m_host.send.SetBitstreamEncryption(m_host.hSender, 0));
    EXPECT_OK(m_host.send.ForceIDRFrame(m_host.hSender));
    EXPECT_OK(deaf.recv.ConnectToSendChannel(deaf.hReceiver, deaf.hSender));
    EXPECT_TRUE(FilmUntil([&] { return pShown->Count() > 0 && m_log.Has("method1"); }));
    EXPECT_OK(deaf.recv.DisconnectFromSendChannel(deaf.hReceiver, deaf.hSender));
}

TEST_F(StreamTest, TheRtcpSwitchStopsReportsBothWaysButNoPictures)
{
    EXPECT_OK(m_viewer.engine.EnableRtcp(false));
    EXPECT_EQ(m_viewer.engine.IsRtcpEnabled(), kNothingDone);
    const uint8_t uNoPacket = 0;
    EXPECT_OK(m_viewer.engine.ReceiveRTCPPacket(&uNoPacket, 0));
    EXPECT_FALSE(m_log.Has("ReceiveRTCPPacket"));
    EXPECT_OK(m_host.engine.IsRtcpEnabled());
    EXPECT_OK(m_host.engine.ReceiveRTCPPacket(&uNoPacket, 0));
    EXPECT_TRUE(m_log.Has("CVideoSession::ReceiveRTCPPacket() begin"));

    m_viewer.Watch(m_host);
    m_viewer.CreateSender();
    ASSERT_OK(m_viewer.recv.ConnectToSendChannel(m_viewer.hReceiver, m_viewer.hSender));
    EXPECT_TRUE(FilmUntil([&] { return m_host.ulReportsSent > 0 && m_viewer.relay.Sent().size() > 10; }));
    EXPECT_EQ(m_viewer.ulReportsSent, 0U);
    EXPECT_OK(m_viewer.recv.DisconnectFromSendChannel(m_viewer.hReceiver, m_viewer.hSender));
}

TEST_F(StreamTest, TheHostIsToldOfAPicturesRotation)
{
    m_viewer.Watch(m_host);
    m_ulRotation = 90;
    ASSERT_TRUE(FilmUntilReceived(1));
    EXPECT_EQ(m_viewer.received.Get().ulRotation, 90U);
}

// A share's sender has no thread of its own: a frame fed to a channel held past its unit's Destroy is sent at once, on
// the feeding thread, and must not reach the unit's relays either.
TEST_F(ScriptedFacadeTest, AShareSenderHeldPastItsDestroyReachesNothingOfItsUnit)
{
    CSharingHost sharer{m_veneer, 3};
    ASSendChannel& send = *sharer.engine.GetASSendChannel();
    ASSendHandle hSender = nullptr;
    ASSERT_OK(send.CreateSendChannel(sharer.ulSSRC, 0, &hSender));
    const uint32_t ulOneAtFullRate = 0x010000;
    EXPECT_OK(send.UpdateSubscriptionInfo(hSender, &ulOneAtFullRate));
    EXPECT_OK(send.UpdateNetworkBandwidth(hSender, sharer.ulBandwidth, 0));
    EXPECT_OK(send.SetBitstreamEncryption(hSender, kEncryptEveryLayer));
    EXPECT_OK(send.SetBitstreamObserver(hSender, true));
    const RefPtr<IASInput> pInput(hSender->GetInput());

    const ScenePicture scene{CSharingHost::kSize.ulWidth, CSharingHost::kSize.ulHeight};
    const ASFormat format{atI420, scene.ulWidth, scene.ulHeight};
    const ASRgn all{0, 0, scene.ulWidth, scene.ulHeight};
    const ASSize logicalSize{scene.ulWidth, scene.ulHeight};
    uint32_t ulFrameId = 0;
    const auto feed = [&] {
        ++ulFrameId;
        EXPECT_OK(pInput->ReceiveASData(ulFrameId, scene.data.data(), static_cast<uint32_t>(scene.data.size()), &format,
                                        &all, &all, 1, &logicalSize, NowMs()));
    };
    ASSERT_TRUE(CHost::RunUntil([&] {
        feed();
        return sharer.Count("OnASSendBitstream") > 0;
    }));

    EXPECT_OK(send.DestroySendChannel(hSender));
    const uint32_t ulShown = sharer.Count("OnASSendBitstream");
    for (int i = 0; i < 10; ++i)
        feed();
    EXPECT_EQ(sharer.Count("OnASSendBitstream"), ulShown);
}

class MixerTest : public StreamTest
{
protected:
    static constexpr uint32_t kPort = 5;

    MixerTest()
    {
        EXPECT_OK(m_capture.VideoMixer_Create(&m_hMixer));
        EXPECT_OK(m_capture.VideoMixer_SetBackground(m_hMixer, m_background.data.data(), 640, 360));
        EXPECT_OK(m_capture.VideoMixer_AddInputPort(m_hMixer, kPort));
    }
    ~MixerTest() override { m_capture.VideoMixer_Destroy(m_hMixer); }

    ScenePicture m_background{640, 360};
    VideoMixerHandle m_hMixer = nullptr;
};

TEST_F(MixerTest, PicturesTruncateTheirEdgesAndPortsRoundThem)
{
    constexpr float kFraction = 212.75F / 640;
    const uint8_t overlay[10] = {};
    const uint8_t* pPicture = nullptr;
    float fLeft = 0;
    float fBottom = 0;
    bool bShow = false;
    EXPECT_OK(m_capture.VideoMixer_AddPicture(m_hMixer, 1, overlay, 2, 2, kFraction, 0, 1, 0.5F));
    EXPECT_OK(
        m_capture.VideoMixer_GetPicture(m_hMixer, 1, &pPicture, nullptr, nullptr, &fLeft, nullptr, nullptr, &fBottom));
    EXPECT_EQ(std::tuple(pPicture, fLeft, fBottom), std::tuple(&overlay[0], 212.0F / 640, 0.5F));
    EXPECT_OK(m_capture.VideoMixer_InputPort_Set(m_hMixer, kPort, true, kFraction, 0, 1, 1));
    EXPECT_EQ(m_capture.VideoMixer_AddInputPort(m_hMixer, kPort), kFailed);
    EXPECT_OK(m_capture.VideoMixer_InputPort_Get(m_hMixer, kPort, &bShow, &fLeft, nullptr, nullptr, &fBottom));
    EXPECT_EQ(std::tuple(bShow, fLeft, fBottom), std::tuple(true, 213.0F / 640, 1.0F));

    EXPECT_OK(m_capture.VideoMixer_DelPicture(m_hMixer, 1));
    EXPECT_EQ(
        m_capture.VideoMixer_GetPicture(m_hMixer, 1, &pPicture, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        kNothingDone);
    EXPECT_EQ(pPicture, overlay) << "an unknown id fills nothing";
    EXPECT_EQ(m_capture.VideoMixer_InputPort_ClearFrame(m_hMixer, kPort + 1), kFailed);
    EXPECT_TRUE(m_log.Has(
        "CVeneer_VideoMixer_Unit::InputPort_ClearFrame(), can not find InputPort on map!!! ulInputPortId = 6"));
}

TEST_F(MixerTest, AStreamIsMixedAndItsPortOutlivesTheMixerHarmlessly)
{
    const auto pMixed = MakeComponent<CFrameCollector>();
    ASSERT_OK(Query<IVideoOutput>(m_hMixer->GetComponent())->ConnectInput(pMixed.Get()));
    m_viewer.Watch(m_host);
    EXPECT_OK(m_capture.VideoMixer_InputPort_Set(m_hMixer, kPort, true, 0.5F, 0.5F, 1, 1));
    EXPECT_OK(m_viewer.recv.Connect(m_viewer.hReceiver, m_hMixer, kPort));
    EXPECT_OK(m_capture.VideoMixer_Start(m_hMixer));
    EXPECT_TRUE(FilmUntil([&] {
        const auto mixed = pMixed->Take();
        return !mixed.empty() && ReadSceneMark({ViewOf(mixed.back().pFrame).pData + 180 * 640 + 320, 640, 320, 180});
    }));

    EXPECT_OK(m_capture.VideoMixer_DelInputPort(m_hMixer, kPort));
    EXPECT_EQ(m_viewer.recv.Disconnect(m_viewer.hReceiver, m_hMixer, kPort), kFailed);
    EXPECT_TRUE(m_log.Has("CVeneer_VideoRecvChannel::Disconnect() GetInputById failed!"));
    EXPECT_OK(m_capture.VideoMixer_Destroy(std::exchange(m_hMixer, nullptr)));
    EXPECT_TRUE(FilmUntilReceived(3));
}

} // namespace
} // namespace vantu::test
