// A call and a share as a host makes them: through the library's exports, on the real clock, with threads that do not
// take turns.

#include "call/support/call.h"
#include "receive/support/cipher.h"
#include "support/frames.h"
#include "support/loaded_engine.h"
#include "support/trace_log.h"
#include "support/wait.h"
#include "tov/support/scenes.h"
#include "vantu/sharing_filters.h"
#include "vantu/video_filters.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace vantu::test {
namespace {

constexpr VideoSize kSize{320, 180};
constexpr VideoSize kSmallSize{160, 90};
constexpr uint32_t kFrameMs = 20;
constexpr uint32_t kRepeaterRate = 30;
constexpr uint32_t kShareRepeaterRate = 10;
constexpr int8_t kFecPayloadType = 110;
constexpr uint32_t kOneFullRateViewer = 0x00'01'00'00;
constexpr uint32_t kViewersOfEveryRate = 0x00'01'01'01;

// Keeps the size of each sharing frame that reaches it.
class CShareCollector final : public CComponent<IASInput, CASInputGuard>
{
public:
    KvResult ReceiveCursorData(uint32_t, const ASCursorInfo*, const ASSize*, const ASPoint*, uint32_t) override
    {
        return kOk;
    }
    KvResult ReceiveASData(uint32_t, const uint8_t*, uint32_t, const ASFormat* pFormat, const ASRgn*, const ASRgn*,
                           uint32_t, const ASSize*, uint32_t) override
    {
        const std::scoped_lock lock(m_mutex);
        m_sizes.push_back({pFormat->ulWidth, pFormat->ulHeight});
        return kOk;
    }

    size_t Count() const
    {
        const std::scoped_lock lock(m_mutex);
        return m_sizes.size();
    }
    std::vector<VideoSize> Sizes() const
    {
        const std::scoped_lock lock(m_mutex);
        return m_sizes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<VideoSize> m_sizes;
};

// Carries a receiver's requests to its sender, and notes what the receiver reports.
template <class IObserver>
class CHostObserver final : public IObserver
{
public:
    explicit CHostObserver(std::function<KvResult(const uint8_t*, uint32_t)> recover) : m_recover(std::move(recover))
    {
    }

    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return m_recover(pInfo, ulInfoLen);
    }
    KvResult OnFrameNtpTime(uint32_t, uint32_t) override { return bTimed = true, kOk; }
    KvResult OnDecoderError(const char*, uint32_t) override { return bDecoderFailed = true, kOk; }

    std::atomic<bool> bTimed = false;
    std::atomic<bool> bDecoderFailed = false;

private:
    const std::function<KvResult(const uint8_t*, uint32_t)> m_recover;
};

// The host's own lock guards its pointers to the receivers, which are replaced while packets arrive for them.
class LoadedCallTest : public testing::Test, public IASSendChannelObserver_RealTime
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.Load());
        m_log.emplace(m_engine.ConfigrateTrace);
        ASSERT_EQ(m_engine.Content().Init(), kOk);
        ASSERT_EQ(m_engine.Content().CreateVideoSession(&m_relay, m_pSession.Put()), kOk);
        ASSERT_EQ(m_engine.Content().CreateASSession(&m_shareRelay, m_pShareSession.Put()), kOk);
        ASSERT_EQ(m_pSession->CreateVideoSendChannel(kSSRC, 0, nullptr, m_pSender.Put()), kOk);
        ASSERT_EQ(m_pShareSession->CreateASSendChannel(kSSRC, 0, this, m_pShareSender.Put()), kOk);
        OpenReceiver();
        OpenShareReceiver();
        ASSERT_EQ(m_engine.Content().CreateVideoRepeater(m_pRepeater.Put()), kOk);
        ASSERT_EQ(m_engine.Content().CreateASRepeater(m_pShareRepeater.Put()), kOk);
        ASSERT_EQ(Query<IVideoOutput>(m_pRepeater)->ConnectInput(m_pSender.Get()), kOk);
        ASSERT_EQ(Query<IASOutput>(m_pShareRepeater)->ConnectInput(m_pShareSender.Get()), kOk);
        m_pRepeater->SetFrameRate(kRepeaterRate);
        m_pShareRepeater->SetFrameRate(kShareRepeaterRate);

        SetLadder(30);
        m_pSender->UpdateNTPTimestamp(GetNtpTime());
        m_pSender->SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher);
        m_pSender->SetFecConfig(1, kFecPayloadType);
        m_pShareSender->UpdateSubscriptionInfo(&kOneFullRateViewer);
        m_pShareSender->UpdateNTPTimestamp(GetNtpTime());
        m_pShareSender->SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher);

        m_route.dReordering = m_shareRoute.dReordering = 0.05;
        m_route.onRtp = [this](auto packet) {
            const std::scoped_lock lock(m_host);
            if (m_pReceiver)
                m_pReceiver->ReceiveRTPPacket(packet.data(), packet.size(), NowMs());
        };
        m_route.onRtcp = [this](auto packet) { m_pSession->ReceiveRTCPPacket(packet.data(), packet.size()); };
        m_shareRoute.onRtp = [this](auto packet) {
            const std::scoped_lock lock(m_host);
            if (m_pShareReceiver)
                m_pShareReceiver->ReceiveRTPPacket(packet.data(), packet.size(), NowMs());
        };
        m_shareRoute.onRtcp = [this](auto packet) {
            m_pShareSession->ReceiveRTCPPacket(packet.data(), packet.size());
        };
        m_shareRoute.onExtensionData = [this](auto packet) {
            const std::scoped_lock lock(m_host);
            if (m_pShareReceiver)
                m_pShareReceiver->ReceiveExtensionData(0, packet.data(), packet.size(), 0);
        };
    }

    void TearDown() override
    {
        m_pReceiver.Reset();
        m_pShareReceiver.Reset();
        m_pRepeater.Reset();
        m_pShareRepeater.Reset();
        m_pSender.Reset();
        m_pShareSender.Reset();
        m_pSession.Reset();
        m_pShareSession.Reset();
        m_pScreen.Reset();
        m_pShareScreen.Reset();
        EXPECT_EQ(m_engine.Content().Uninit(), kOk);
        EXPECT_EQ(m_log->Leaks(), "");
    }

    // Two levels, the smaller first, at the given top rate.
    void SetLadder(float fFps)
    {
        EncodeControllerInfo info{};
        const EncodeParam levels[] = {Level({{kSmallSize, fFps, 150'000}}), Level({{kSize, fFps, 400'000}})};
        const OperationPoint point{kSize.ulWidth, kSize.ulHeight, fFps};
        m_engine.Content().GetHelper()->GetEncodeControllerCfg(kConnectMultiLayer, 0, &info);
        m_pSender->SetEncodeParamList(levels, 2, &info);
        m_pSender->UpdateLevelThresold(1);
        m_pSender->SetOperationPoints(&point, 1);
    }

    // Under the host's lock once packets flow. The sink is let go first, so that the next channel can take it at once.
    void OpenReceiver()
    {
        if (m_pReceiver)
            m_pReceiver->DisconnectInput();
        m_pReceiver.Reset();
        ASSERT_EQ(m_pSession->CreateVideoRecvChannel(kSSRC, 0, &m_observer, nullptr, m_pReceiver.Put()), kOk);
        m_pReceiver->SetBitstreamDecryption(&m_cipher);
        m_pReceiver->SetFecConfig(1, kFecPayloadType);
        EXPECT_EQ(m_pReceiver->ConnectInput(m_pScreen.Get()), kOk);
    }
    void OpenShareReceiver()
    {
        if (m_pShareReceiver)
            m_pShareReceiver->DisconnectInput();
        m_pShareReceiver.Reset();
        ASSERT_EQ(m_pShareSession->CreateASRecvChannel(kSSRC, 0, false, &m_shareObserver, m_pShareReceiver.Put()),
                  kOk);
        m_pShareReceiver->SetBitstreamDecryption(&m_cipher);
        EXPECT_EQ(m_pShareReceiver->ConnectInput(m_pShareScreen.Get()), kOk);
    }

    // To the repeaters, which pass frames on to the senders from their own threads.
    void SendFrame(int nFrame)
    {
        const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, kSize.ulWidth, kSize.ulHeight});
        std::ranges::copy(MovingScene(kSize.ulWidth, kSize.ulHeight, nFrame % 50).Bytes(), ViewOf(pFrame).pData);
        const std::scoped_lock lock(m_host);
        if (m_pRepeater)
            Query<IVideoInput>(m_pRepeater)->ReceiveVideoFrame(pFrame.Get(), NowMs(), nullptr);
    }

    void SendScreen(uint32_t ulId)
    {
        const ASFormat format{atI420, kSize.ulWidth, kSize.ulHeight};
        const ASRgn whole{0, 0, kSize.ulWidth, kSize.ulHeight};
        const std::vector<uint8_t> page = MovingScene(kSize.ulWidth, kSize.ulHeight, ulId % 50).Bytes();
        std::vector<uint8_t> bits(32 * 4, static_cast<uint8_t>(ulId));
        const ASCursorInfo cursor{8, 4, 32, 32, 4, 1, 1, bits.data(), 128, bits.data(), 128};
        const ASPoint position{static_cast<int32_t>(ulId % 1600), 300};

        const std::scoped_lock lock(m_host);
        if (!m_pShareRepeater)
            return;
        const RefPtr pInput = Query<IASInput>(m_pShareRepeater);
        pInput->ReceiveASData(ulId, page.data(), static_cast<uint32_t>(page.size()), &format, &whole, &whole, 1,
                              &CCall::kLogicalSize, NowMs());
        if (ulId % 8 == 0)
            pInput->ReceiveCursorData(ulId / 32, &cursor, &CCall::kLogicalSize, &position, NowMs());
    }

    // Bit rate, loss, FEC, the picture's size and the temporal layers of the camera, the share's receivers and FEC,
    // and the receivers' settings.
    void ChangeSettings(uint32_t n)
    {
        uint32_t ulValue = 0;
        m_pSender->UpdateUplinkBandwidth(1'000'000 + n % 7 * 100'000, static_cast<uint16_t>(n % 5 * 20));
        m_pSender->UpdateRtt(20 + n % 100);
        m_pShareSender->UpdateNetworkBandwidth(2'000'000, static_cast<uint16_t>(n % 5 * 20));
        if (n % 16 == 0) {
            m_pSender->SetFecConfig(n / 16 % 2, kFecPayloadType);
            m_pShareSender->SetFecConfig(n / 16 % 2, kFecPayloadType);
            m_pShareSender->UpdateSubscriptionInfo(n / 16 % 2 ? &kViewersOfEveryRate : &kOneFullRateViewer);
        }
        if (n % 24 == 0)
            m_pSender->UpdateLevelThresold(n / 24 % 2);
        if (n % 40 == 0)
            SetLadder(n / 40 % 2 ? 15 : 30);

        const std::scoped_lock lock(m_host);
        if (m_pReceiver) {
            m_pReceiver->UpdateRefNTPTimestamp(GetNtpTime());
            m_pReceiver->SetFecConfig(n % 2, kFecPayloadType);
            m_pReceiver->EnablePostprocess(n % 2);
            m_pReceiver->EnablePeriodIdrRequest(n % 2);
            m_pReceiver->SetOldFrameSkip(n, 0);
            m_pReceiver->GetDecodeInfo(&ulValue);
            m_pReceiver->GetStatistics(&ulValue, &ulValue, nullptr, &ulValue, &ulValue, &ulValue);
        }
        if (m_pShareReceiver) {
            m_pShareReceiver->UpdateRefNTPTimestamp(GetNtpTime());
            m_pShareReceiver->SetFecConfig(n % 2, kFecPayloadType);
            m_pShareReceiver->GetStatistics(&ulValue, &ulValue, nullptr, &ulValue, &ulValue, &ulValue);
        }
    }

    // Replaces a receive channel, or connects a receiver's sink anew.
    void Reconnect(uint32_t n)
    {
        const std::scoped_lock lock(m_host);
        if (!m_pReceiver || !m_pShareReceiver)
            return;
        switch (n % 4) {
        case 0:
            OpenReceiver();
            break;
        case 1:
            OpenShareReceiver();
            break;
        case 2:
            m_pReceiver->DisconnectInput();
            m_pReceiver->ConnectInput(m_pScreen.Get());
            m_pReceiver->AskForSendIDRFrame();
            Query<IDumpInfo>(m_pReceiver)->DumpToLog("call");
            break;
        default:
            m_pShareReceiver->DisconnectInput();
            m_pShareReceiver->ConnectInput(m_pShareScreen.Get());
            m_pShareReceiver->AskForSendIDRFrame();
            break;
        }
    }

    void OnExtensionData(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        m_shareRelay.SendExtensionData({pData, ulLen});
    }
    void OnEncodeError(const char*, uint32_t) override {}

    CLoadedEngine m_engine;
    std::optional<CTraceLog> m_log;
    CTestCipher m_cipher;
    CRelay m_relay;
    CRelay m_shareRelay;
    Route& m_route = m_relay.AddRoute();
    Route& m_shareRoute = m_shareRelay.AddRoute();
    RefPtr<CFrameCollector> m_pScreen = MakeComponent<CFrameCollector>();
    RefPtr<CShareCollector> m_pShareScreen = MakeComponent<CShareCollector>();
    RefPtr<IVideoSession> m_pSession;
    RefPtr<IASSession> m_pShareSession;
    RefPtr<IVideoSendChannel> m_pSender;
    RefPtr<IASSendChannel> m_pShareSender;
    CHostObserver<IVideoRecvChannelObserver_RealTime> m_observer{
        [this](const uint8_t* pInfo, uint32_t ulLen) { return m_pSender->RecoverSequence(pInfo, ulLen); }};
    CHostObserver<IASRecvChannelObserver_RealTime> m_shareObserver{[this](const uint8_t* pInfo, uint32_t ulLen) {
        return m_pShareSender->RecoverSequence(pInfo, static_cast<uint8_t>(ulLen));
    }};
    std::recursive_mutex m_host;
    RefPtr<IVideoRecvChannel> m_pReceiver;
    RefPtr<IASRecvChannel> m_pShareReceiver;
    RefPtr<IVideoRepeater> m_pRepeater;
    RefPtr<IASRepeater> m_pShareRepeater;
};

TEST_F(LoadedCallTest, RunsWhileSettingsChangeAndEndsMidStream)
{
    constexpr size_t kWantedFrames = 20;
    constexpr uint32_t kReconnects = 12;
    std::atomic<bool> bStreaming = true;
    std::atomic<bool> bChanging = true;
    const auto repeat = [](std::atomic<bool>& bGoesOn, uint32_t ulPeriodMs, auto step) {
        return std::thread([&bGoesOn, ulPeriodMs, step] {
            for (uint32_t n = 0; bGoesOn; ++n, SleepMs(ulPeriodMs))
                step(n);
        });
    };
    const auto lossy = [](CRelay& relay, Route& route, uint32_t n) {
        relay.Alter(route, [n](Route& changed) { changed.dLoss = n / 25 % 3 * 0.05; });
    };
    std::thread streams[] = {
        repeat(bStreaming, kFrameMs,
               [&](uint32_t n) {
                   lossy(m_relay, m_route, n);
                   SendFrame(static_cast<int>(n));
                   m_relay.Advance(kFrameMs);
               }),
        repeat(bStreaming, kFrameMs,
               [&](uint32_t n) {
                   lossy(m_shareRelay, m_shareRoute, n);
                   SendScreen(n + 1);
                   m_shareRelay.Advance(kFrameMs);
               }),
    };
    std::atomic<uint32_t> ulReconnects = 0;
    std::thread changes[] = {repeat(bChanging, 1, [&](uint32_t n) { ChangeSettings(n); }),
                             repeat(bChanging, 3, [&](uint32_t n) { ChangeSettings(n * 7 + 1); }),
                             repeat(bChanging, 100, [&](uint32_t n) {
                                 if (n < kReconnects)
                                     Reconnect(n), ulReconnects = n + 1;
                             })};

    // The last channels of each kind play on, and the camera's learns the time from the next sender report.
    ASSERT_TRUE(Eventually([&] { return ulReconnects == kReconnects; }));
    const size_t shown = m_pScreen->Count();
    const size_t shared = m_pShareScreen->Count();
    m_observer.bTimed = false;
    EXPECT_TRUE(Eventually([&] {
        return m_pScreen->Count() >= shown + kWantedFrames && m_pShareScreen->Count() >= shared + kWantedFrames &&
               m_observer.bTimed;
    }));
    {
        // Torn down while frames flow and settings change.
        const std::scoped_lock lock(m_host);
        m_pReceiver.Reset();
        m_pShareReceiver.Reset();
    }
    bChanging = false;
    for (std::thread& thread : changes)
        thread.join();
    {
        // The repeaters let go of the senders while they deliver to them.
        const std::scoped_lock lock(m_host);
        Query<IVideoOutput>(m_pRepeater)->DisconnectInput();
        Query<IASOutput>(m_pShareRepeater)->DisconnectInput();
        m_pRepeater.Reset();
        m_pShareRepeater.Reset();
    }
    bStreaming = false;
    for (std::thread& thread : streams)
        thread.join();

    const auto sizesOf = [](const auto& frames, auto size) {
        std::set<std::pair<uint32_t, uint32_t>> sizes;
        for (const auto& frame : frames)
            sizes.insert({size(frame).ulWidth, size(frame).ulHeight});
        return sizes;
    };
    const std::set<std::pair<uint32_t, uint32_t>> both{{kSmallSize.ulWidth, kSmallSize.ulHeight},
                                                       {kSize.ulWidth, kSize.ulHeight}};
    EXPECT_EQ(sizesOf(m_pScreen->Frames(),
                      [](const CFrameCollector::Received& frame) {
                          const VideoRegion region = ViewOf(frame.pFrame).region;
                          return VideoSize{region.ulWidth, region.ulHeight};
                      }),
              both);
    EXPECT_EQ(sizesOf(m_pShareScreen->Sizes(), [](VideoSize size) { return size; }),
              (std::set<std::pair<uint32_t, uint32_t>>{{kSize.ulWidth, kSize.ulHeight}}));
    EXPECT_FALSE(m_observer.bDecoderFailed);
    EXPECT_FALSE(m_shareObserver.bDecoderFailed);
}

} // namespace
} // namespace vantu::test
