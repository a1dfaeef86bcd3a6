// A call as a host makes it: through the library's exports, on the real clock, with threads that do not take turns.

#include "call/support/call.h"
#include "receive/support/cipher.h"
#include "support/frames.h"
#include "support/loaded_engine.h"
#include "support/trace_log.h"
#include "support/wait.h"
#include "tov/support/scenes.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantu::test {
namespace {

class LoadedCallTest : public testing::Test, public IVideoRecvChannelObserver_RealTime
{
protected:
    static constexpr VideoSize kSize{320, 180};
    static constexpr uint32_t kFrameMs = 20;

    void SetUp() override
    {
        ASSERT_TRUE(m_engine.Load());
        m_log.emplace(m_engine.ConfigrateTrace);
        ASSERT_EQ(m_engine.Content().Init(), kOk);
        ASSERT_EQ(m_engine.Content().CreateVideoSession(&m_relay, m_pSession.Put()), kOk);
        ASSERT_EQ(m_pSession->CreateVideoSendChannel(kSSRC, 0, nullptr, m_pSender.Put()), kOk);
        ASSERT_EQ(m_pSession->CreateVideoRecvChannel(kSSRC, 0, this, nullptr, m_pReceiver.Put()), kOk);

        EncodeControllerInfo info{};
        const EncodeParam level = Level({{kSize, 30, 400'000}});
        const OperationPoint point{kSize.ulWidth, kSize.ulHeight, 30};
        m_engine.Content().GetHelper()->GetEncodeControllerCfg(kConnectMultiLayer, 0, &info);
        m_pSender->SetEncodeParamList(&level, 1, &info);
        m_pSender->UpdateLevelThresold(0);
        m_pSender->SetOperationPoints(&point, 1);
        m_pSender->UpdateNTPTimestamp(GetNtpTime());
        m_pSender->SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher);
        m_pSender->SetFecConfig(1, 110);
        m_pReceiver->SetBitstreamDecryption(&m_cipher);

        m_route.dLoss = m_route.dReordering = 0.05;
        m_route.onRtp = [this](auto packet) { m_pReceiver->ReceiveRTPPacket(packet.data(), packet.size(), NowMs()); };
        m_route.onRtcp = [this](auto packet) { m_pSession->ReceiveRTCPPacket(packet.data(), packet.size()); };
    }

    void TearDown() override
    {
        m_pReceiver.Reset();
        m_pSender.Reset();
        m_pSession.Reset();
        m_pScreen.Reset();
        EXPECT_EQ(m_engine.Content().Uninit(), kOk);
        EXPECT_EQ(m_log->Leaks(), "");
    }

    void SendFrame(int nFrame)
    {
        const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, kSize.ulWidth, kSize.ulHeight});
        std::ranges::copy(MovingScene(kSize.ulWidth, kSize.ulHeight, nFrame).Bytes(), ViewOf(pFrame).pData);
        m_pSender->ReceiveVideoFrame(pFrame.Get(), NowMs(), nullptr);
    }

    void ChangeSettings(uint32_t n)
    {
        uint32_t ulValue = 0;
        m_pSender->UpdateUplinkBandwidth(1'000'000 + n % 7 * 100'000, 50);
        m_pReceiver->UpdateRefNTPTimestamp(GetNtpTime());
        m_pReceiver->SetFecConfig(n % 2, 110);
        m_pReceiver->SetBitstreamDecryption(&m_cipher);
        m_pReceiver->EnablePostprocess(n % 2);
        m_pReceiver->EnablePeriodIdrRequest(n % 2);
        m_pReceiver->SetOldFrameSkip(n, 0);
        m_pReceiver->GetDecodeInfo(&ulValue);
        m_pReceiver->GetStatistics(&ulValue, &ulValue, nullptr, &ulValue, &ulValue, &ulValue);
        if (n % 64 == 0) {
            m_pReceiver->AskForSendIDRFrame();
            m_pReceiver->DisconnectInput();
            m_pReceiver->ConnectInput(m_pScreen.Get());
            Query<IDumpInfo>(m_pReceiver)->DumpToLog("call");
        }
    }

    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return m_pSender->RecoverSequence(pInfo, ulInfoLen);
    }
    KvResult OnFrameNtpTime(uint32_t, uint32_t) override { return m_bTimed = true, kOk; }
    KvResult OnDecoderError(const char*, uint32_t) override { return m_bDecoderFailed = true, kOk; }

    CLoadedEngine m_engine;
    std::optional<CTraceLog> m_log;
    CTestCipher m_cipher;
    CRelay m_relay;
    Route& m_route = m_relay.AddRoute();
    RefPtr<CFrameCollector> m_pScreen = MakeComponent<CFrameCollector>();
    RefPtr<IVideoSession> m_pSession;
    RefPtr<IVideoSendChannel> m_pSender;
    RefPtr<IVideoRecvChannel> m_pReceiver;
    std::atomic<bool> m_bTimed = false;
    std::atomic<bool> m_bDecoderFailed = false;
};

TEST_F(LoadedCallTest, RunsWhileSettingsChangeAndEndsMidStream)
{
    constexpr size_t kWantedFrames = 40;
    std::atomic<bool> bDone = false;
    std::thread settings([&] {
        for (uint32_t n = 0; !bDone; ++n, SleepMs(1))
            ChangeSettings(n);
    });

    const uint32_t ulStartMs = NowMs();
    for (int nFrame = 0; m_pScreen->Count() < kWantedFrames && NowMs() - ulStartMs < kPatienceMs; ++nFrame) {
        SendFrame(nFrame);
        SleepMs(kFrameMs);
        m_relay.Advance(kFrameMs);
    }
    bDone = true;
    settings.join();
    SendFrame(0);

    ASSERT_GE(m_pScreen->Count(), kWantedFrames);
    EXPECT_EQ(ViewOf(m_pScreen->Frames().back().pFrame).region, (VideoRegion{0, 0, kSize.ulWidth, kSize.ulHeight}));
    EXPECT_TRUE(m_bTimed);
    EXPECT_FALSE(m_bDecoderFailed);
}

} // namespace
} // namespace vantu::test
