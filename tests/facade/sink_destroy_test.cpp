// A host's sink that destroys its handle, or the handle's engine, from a thread of the engine's own: through the
// library as a host loads it, with real senders and real streams. The header forbids it; the engine refuses it
// instead of freeing what its thread is running in, or waiting for that thread while it is this one.
#include "core/os/clock.h"
#include "core/ref_ptr.h"
#include "facade/support/host.h"
#include "facade/support/raw_calls.h"
#include "facade/support/repeated_call.h"
#include "facade/support/speaker.h"
#include "support/wait.h"
#include "vantu/room_channels.h"
#include "vantu/sharing_send_channel.h"
#include "vantu/video_send_channel.h"

#ifdef _WIN32
#include "render/support/test_window.h"
#endif

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

namespace vantu::test {
namespace {

constexpr uint32_t kRelaySSRC = 0x7E1A;

// The first time that the sink is called at the slot for the handle, it destroys the handle and then its engine; or
// each time, until it has been refused as often as asked.
class CStrike
{
public:
    struct Outcome
    {
        KvResult handle = kOk;
        KvResult engine = kOk;
    };

    void Arm(size_t nSlot, uint32_t ulCookie, std::function<Outcome()> destroy, uint32_t ulTimes = 1)
    {
        const std::lock_guard lock(m_mutex);
        m_nSlot = nSlot;
        m_ulCookie = ulCookie;
        m_destroy = std::move(destroy);
        m_ulTimesLeft = ulTimes;
    }

    // Until the strikes end, a call at the same slot for the other cookie waits in the sink for the next strike, and so
    // holds up whatever its thread holds meanwhile; and each strike waits for a call that is held.
    void HoldUntilNextStrike(uint32_t ulOtherCookie)
    {
        const std::lock_guard lock(m_mutex);
        m_ulHeldCookie = ulOtherCookie;
    }

    // From the sink, on the engine's threads. A Destroy that is done ends the strikes, as the handle is gone.
    void Hit(const SinkCall& call)
    {
        std::unique_lock lock(m_mutex);
        if (!m_destroy || call.nSlot != m_nSlot)
            return;
        const auto ulCookie = static_cast<uint32_t>(call.cookie);
        if (m_ulHeldCookie != 0 && ulCookie == m_ulHeldCookie) {
            const uint32_t ulHits = m_ulHits;
            m_bHolding = true;
            (void)m_cvHit.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                                   [&] { return m_ulHits != ulHits || !m_destroy; });
            m_bHolding = false;
            return;
        }
        if (ulCookie != m_ulCookie || (m_ulHeldCookie != 0 && !m_bHolding))
            return;
        m_outcome = m_destroy();
        ++m_ulHits;
        m_cvHit.notify_all();
        if (--m_ulTimesLeft > 0 && m_outcome.handle == kFailed)
            return;
        m_destroy = nullptr;
        m_bStruck = true;
    }

    bool Struck() const { return m_bStruck; }
    Outcome Get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_outcome;
    }

private:
    mutable std::mutex m_mutex;
    size_t m_nSlot = 0;
    uint32_t m_ulCookie = 0;
    std::function<Outcome()> m_destroy;
    uint32_t m_ulTimesLeft = 0;
    uint32_t m_ulHeldCookie = 0;
    uint32_t m_ulHits = 0;
    bool m_bHolding = false;
    std::condition_variable m_cvHit;
    Outcome m_outcome;
    std::atomic<bool> m_bStruck = false;
};

// Why a Destroy is refused: its handle raised the sink, or the sink runs on the thread of the handle's own work; the
// engine's packet sink, which names no handle; for an engine's Destroy, any of its sinks.
constexpr const char* kFromItsSink = "called from inside a sink of the same handle!";
constexpr const char* kOnItsThread = "called from a thread that the handle's own work runs on!";
constexpr const char* kFromThePacketSink = "called from inside the engine's packet sink!";
constexpr const char* kFromItsEngine = "called from inside a sink that the engine raised!";

// The packet sink sends for every channel of the engine.
const char* FromSink(const char* szSink)
{
    const std::string_view sink = szSink;
    return sink == "SendRtpPacket" || sink == "SendRtcpPacket" ? kFromThePacketSink : kFromItsSink;
}

std::string Refusal(const char* szSite, const void* handle, const char* szWhy = kFromItsSink)
{
    return std::string(szSite) + "() " + szWhy + " handle = " + TracedHandle(handle) + ".";
}

// Which of the sink's operations is to destroy, and what the speaker sends to have it called.
struct SinkCase
{
    const char* szSink;
    Conditions conditions;
    Stream stream = Stream::kCamera;
    const char* szVariant = ""; // where one operation is raised by more than one kind of channel
};

std::string NameOf(const testing::TestParamInfo<SinkCase>& info)
{
    return std::string(info.param.szSink) + info.param.szVariant;
}

constexpr Conditions kClear{};
constexpr Conditions kEncrypted{.bEncrypted = true};
constexpr Conditions kLossy{.bLossy = true};
constexpr Conditions kRelayEncrypted{.bRelayEncrypted = true};

// One engine of a kind, with a sink that strikes, and the speaker's stream for it.
template <class Sink, class Engine>
class EngineSinkTest : public LoadedFacadeTest, public testing::WithParamInterface<SinkCase>
{
protected:
    struct Kind
    {
        KvResult (GVeneer::*create)(Sink*, Engine**);
        KvResult (GVeneer::*destroy)(Engine*);
        const char* szDestroy;
        const char* szEncryptEstimate; // the send channels' estimate, whose encryption follows it; null for none
    };

    explicit EngineSinkTest(const Kind& kind) : m_kind(kind)
    {
        EXPECT_OK(m_content.Init());
        m_sink.OnCall([this](const SinkCall& call, std::span<const uintptr_t> words) {
            StandInForCipher(call.nSlot, words);
            m_strike.Hit(call);
        });
        EXPECT_OK((m_veneer.*kind.create)(m_sink.AsSink(), &m_pEngine));
    }

    ~EngineSinkTest() override
    {
        EXPECT_OK((m_veneer.*m_kind.destroy)(m_pEngine));
        EXPECT_OK(m_content.Uninit());
    }

    // At the slot of the case, for the handle whose cookie is given.
    void Arm(uint32_t ulCookie, std::function<KvResult()> destroy, uint32_t ulTimes = 1)
    {
        const size_t nSlot = SlotOf<Sink>(GetParam().szSink);
        ASSERT_LT(nSlot, std::size(Slots<Sink>::entries)) << GetParam().szSink;
        m_strike.Arm(
            nSlot, ulCookie,
            [this, destroy] {
                return CStrike::Outcome{destroy(), (m_veneer.*m_kind.destroy)(m_pEngine)};
            },
            ulTimes);
    }

    // Sends the speaker's stream until the strike, and some frames more: a channel that the Destroy had let go of would
    // by then have run in freed memory, or the Destroy never have returned. Both Destroys are refused with a trace
    // that names them, and the handle is still live.
    template <class Deliver, class Probe>
    void StrikeAndGoOn(Deliver deliver, const char* szDestroy, const void* handle, Probe probe,
                       const char* szWhy = nullptr) // by the case's sink
    {
        Strike(deliver);
        if (HasFatalFailure())
            return;
        const CStrike::Outcome outcome = m_strike.Get();
        EXPECT_EQ(outcome.handle, kFailed);
        EXPECT_EQ(outcome.engine, kFailed);
        EXPECT_TRUE(m_log.Has(Refusal(szDestroy, handle, szWhy ? szWhy : FromSink(GetParam().szSink))))
            << m_log.Errors();
        EXPECT_TRUE(m_log.Has(Refusal(m_kind.szDestroy, m_pEngine, kFromItsEngine))) << m_log.Errors();
        EXPECT_OK(probe()) << "the handle is live";
    }

    // The same for a Destroy of another handle that waits for no thread that the sink runs on: it is done, and only the
    // engine's Destroy is refused. `gone` calls the destroyed handle, and `probe` the one whose sink it was.
    template <class Deliver, class Gone, class Probe>
    void StrikeAndGoOnWithout(Deliver deliver, Gone gone, Probe probe)
    {
        Strike(deliver);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(m_strike.Get().handle, kOk);
        EXPECT_EQ(m_strike.Get().engine, kFailed);
        EXPECT_EQ(gone(), kInvalidArgument) << "the destroyed handle is gone";
        EXPECT_OK(probe()) << "the handle whose sink it was is live";
    }

    // The speaker's stream until the strike, and some frames more.
    template <class Deliver>
    void Strike(Deliver deliver)
    {
        CSpeaker speaker(m_content, GetParam().stream, GetParam().conditions);
        const auto run = [&] {
            for (const CWire::Packet& packet : speaker.Run()) {
                if (packet.way == CWire::Way::kRtcp)
                    (void)m_pEngine->ReceiveRTCPPacket(packet.bytes.data(), Length(packet));
                else
                    (void)deliver(packet);
            }
        };
        ASSERT_TRUE(Eventually([&] {
            run();
            return m_strike.Struck();
        })) << "the sink was never called there\n"
            << m_log.Errors();
        constexpr uint32_t kFramesAfter = 20;
        const uint32_t ulStruckAt = speaker.Frames();
        ASSERT_TRUE(Eventually([&] {
            run();
            return speaker.Frames() >= ulStruckAt + kFramesAfter;
        }));
    }

    static uint32_t Length(const CWire::Packet& packet) { return static_cast<uint32_t>(packet.bytes.size()); }

    GContent& m_content = *static_cast<GContent*>(Library().GetAPISet(kApiSetContent));
    CStrike m_strike;
    CRawSink<Sink> m_sink;
    const Kind m_kind;
    Engine* m_pEngine = nullptr;

private:
    // Answers a send channel's requests as a cipher would, so that it goes on to encrypt and send.
    void StandInForCipher(size_t nSlot, std::span<const uintptr_t> words) const
    {
        constexpr uint32_t kSealRoom = 16;
        if (!m_kind.szEncryptEstimate)
            return;
        const size_t nEstimate = SlotOf<Sink>(m_kind.szEncryptEstimate);
        if (nSlot == nEstimate || nSlot == nEstimate + 1)
            *reinterpret_cast<uint8_t*>(words[0]) = kEncryptEveryLayer;
        if (nSlot == nEstimate)
            *reinterpret_cast<uint32_t*>(words[3]) = static_cast<uint32_t>(words[2]) + kSealRoom;
    }
};

class CameraSinkTest : public EngineSinkTest<VideoEngineSink, VideoEngine>
{
protected:
    CameraSinkTest()
        : EngineSinkTest({&GVeneer::CreateVideoEngine, &GVeneer::DestroyVideoEngine, "CVeneer::DestroyVideoEngine",
                          "OnSendEncryptEstimate"})
    {}

    KvResult Deliver(const CWire::Packet& packet, VideoRecvHandle hRecv)
    {
        return m_recv.ReceiveRTPPacket(hRecv, packet.bytes.data(), Length(packet), SystemNowMs());
    }

    // A receive channel, and a send channel that sends again what it decodes.
    void CreateRelay(VideoRecvHandle& hRecv, VideoSendHandle& hSend)
    {
        ASSERT_OK(m_recv.CreateRecvChannel(kSpeakerSSRC, 0, &hRecv));
        ASSERT_OK(m_send.CreateSendChannel(kRelaySSRC, 0, &hSend));
        Ladder(m_veneer, kCameraSize, false).GiveTo(m_send, hSend);
        EXPECT_OK(m_send.UpdateUplinkBandwidth(hSend, CHost::kFastLink, 0));
        EXPECT_OK(m_send.UpdateNTPTimestamp(hSend, GetNtpTime()));
        EXPECT_OK(m_send.SetBitstreamObserver(hSend, 1));
        if (GetParam().conditions.bRelayEncrypted)
            EXPECT_OK(m_send.SetBitstreamEncryption(hSend, kEncryptEveryLayer));
        ASSERT_OK(m_recv.ConnectToSendChannel(hRecv, hSend));
    }

    VideoSendChannel& m_send = *m_pEngine->GetVideoSendChannel();
    VideoRecvChannel& m_recv = *m_pEngine->GetVideoRecvChannel();
    VideoParseChannel& m_parse = *m_pEngine->GetVideoParseChannel();
};

using CameraRecvSinkTest = CameraSinkTest;

TEST_P(CameraRecvSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    VideoRecvHandle hRecv = nullptr;
    ASSERT_OK(m_recv.CreateRecvChannel(kSpeakerSSRC, 0, &hRecv));
    EXPECT_OK(m_recv.SetBitstreamObserver(hRecv, 1));
    EXPECT_OK(m_recv.EnableVideoDataCB(hRecv, 1));
    Arm(kSpeakerSSRC, [this, hRecv] { return m_recv.DestroyRecvChannel(hRecv); });

    StrikeAndGoOn([&](const CWire::Packet& packet) { return Deliver(packet, hRecv); },
                  "CVeneer_VideoRecvChannel::DestroyRecvChannel", hRecv,
                  [&] { return m_recv.DumpToLog(hRecv, "live"); });
    EXPECT_OK(m_recv.DestroyRecvChannel(hRecv));
}

INSTANTIATE_TEST_SUITE_P(Every, CameraRecvSinkTest,
                         testing::Values(SinkCase{"OnRecvDecryptEstimate", kEncrypted},
                                         SinkCase{"OnRecvDecrypt", kEncrypted}, SinkCase{"OnRecvBitstream", kClear},
                                         SinkCase{"OnRecvVideoData", kClear}, SinkCase{"OnRecvFrameNtpTime", kClear},
                                         SinkCase{"OnRecvAskForRecoverSequence", kLossy}),
                         NameOf);

using CameraParseSinkTest = CameraSinkTest;

TEST_P(CameraParseSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    VideoParseHandle hParse = nullptr;
    ASSERT_OK(m_parse.CreateParseChannel(kSpeakerSSRC, &hParse));
    EXPECT_OK(m_parse.SetBitstreamObserver(hParse, 1));
    Arm(kSpeakerSSRC, [this, hParse] { return m_parse.DestroyParseChannel(hParse); });

    StrikeAndGoOn(
        [&](const CWire::Packet& packet) {
            return m_parse.ReceiveRTPPacket(hParse, packet.bytes.data(), Length(packet));
        },
        "CVeneer_VideoParseChannel::DestroyParseChannel", hParse, [&] { return m_parse.DumpToLog(hParse, "live"); });
    EXPECT_OK(m_parse.DestroyParseChannel(hParse));
}

INSTANTIATE_TEST_SUITE_P(Every, CameraParseSinkTest,
                         testing::Values(SinkCase{"OnParseDecryptEstimate", kEncrypted},
                                         SinkCase{"OnParseDecrypt", kEncrypted}, SinkCase{"OnParseBitstream", kClear},
                                         SinkCase{"OnParseAskForRecoverSequence", kLossy}),
                         NameOf);

#ifdef _WIN32
// A renderer takes the receive channel's pictures on the channel's thread, but its Destroy waits for nothing there:
// from the channel's sinks, it works, and the channel goes on.
using CameraRendererSinkTest = CameraSinkTest;

TEST_P(CameraRendererSinkTest, ADestroyOfTheRendererThatItFeedsWorksFromTheSink)
{
    const CTestWindow window{{176, 144}};
    VideoRenderer& renderer = *m_pEngine->GetVideoRenderer();
    IVideoRenderer* hRenderer = nullptr;
    VideoRecvHandle hRecv = nullptr;
    ASSERT_OK(renderer.CreateRenderer(window.Handle(), &hRenderer));
    ASSERT_OK(m_recv.CreateRecvChannel(kSpeakerSSRC, 0, &hRecv));
    EXPECT_OK(m_recv.SetBitstreamObserver(hRecv, 1));
    EXPECT_OK(m_recv.EnableVideoDataCB(hRecv, 1));
    EXPECT_OK(m_recv.ConnectToRenderer(hRecv, hRenderer));
    Arm(kSpeakerSSRC, [&renderer, hRenderer] { return renderer.DestroyRenderer(hRenderer); });

    StrikeAndGoOnWithout([&](const CWire::Packet& packet) { return Deliver(packet, hRecv); },
                         [&] { return renderer.DestroyRenderer(hRenderer); },
                         [&] { return m_recv.DumpToLog(hRecv, "live"); });
    EXPECT_OK(m_recv.DestroyRecvChannel(hRecv));
}

INSTANTIATE_TEST_SUITE_P(Every, CameraRendererSinkTest,
                         testing::Values(SinkCase{"OnRecvBitstream", kClear}, SinkCase{"OnRecvVideoData", kClear}),
                         NameOf);
#endif

// A send channel of the same engine sends again what its receive channel decodes. The engine's own packets carry the
// send channel's cookie too.
using CameraSendSinkTest = CameraSinkTest;

TEST_P(CameraSendSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    VideoRecvHandle hRecv = nullptr;
    VideoSendHandle hSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateRelay(hRecv, hSend));
    Arm(kRelaySSRC, [this, hSend] { return m_send.DestroySendChannel(hSend); });

    StrikeAndGoOn([&](const CWire::Packet& packet) { return Deliver(packet, hRecv); },
                  "CVeneer_VideoSendChannel::DestroySendChannel", hSend,
                  [&] { return m_send.DumpToLog(hSend, "live"); });
    EXPECT_OK(m_recv.DisconnectFromSendChannel(hRecv, hSend));
    EXPECT_OK(m_send.DestroySendChannel(hSend));
    EXPECT_OK(m_recv.DestroyRecvChannel(hRecv));
}

INSTANTIATE_TEST_SUITE_P(Every, CameraSendSinkTest,
                         testing::Values(SinkCase{"OnSendEncryptEstimate", kRelayEncrypted},
                                         SinkCase{"OnSendEncrypt", kRelayEncrypted},
                                         SinkCase{"OnSendBitstream", kClear}, SinkCase{"SendRtpPacket", kClear},
                                         SinkCase{"SendRtcpPacket", kClear}),
                         NameOf);

// The send channel encodes and sends on a thread of its own, which a Destroy of the receive channel that feeds it does
// not wait for: from the channel's sinks, that Destroy works.
using CameraFeederSinkTest = CameraSinkTest;

TEST_P(CameraFeederSinkTest, ADestroyOfTheReceiveChannelThatFeedsItWorksFromTheSink)
{
    VideoRecvHandle hRecv = nullptr;
    VideoSendHandle hSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateRelay(hRecv, hSend));
    Arm(kRelaySSRC, [this, hRecv] { return m_recv.DestroyRecvChannel(hRecv); });

    StrikeAndGoOnWithout([&](const CWire::Packet& packet) { return m_strike.Struck() ? kOk : Deliver(packet, hRecv); },
                         [&] { return m_recv.DumpToLog(hRecv, "gone"); },
                         [&] { return m_send.DumpToLog(hSend, "live"); });
    EXPECT_OK(m_send.DestroySendChannel(hSend));
}

INSTANTIATE_TEST_SUITE_P(Every, CameraFeederSinkTest,
                         testing::Values(SinkCase{"OnSendEncryptEstimate", kRelayEncrypted},
                                         SinkCase{"OnSendEncrypt", kRelayEncrypted},
                                         SinkCase{"OnSendBitstream", kClear}),
                         NameOf);

class RoomSinkTest : public EngineSinkTest<VideoEngine2Sink, VideoEngine2>
{
protected:
    RoomSinkTest()
        : EngineSinkTest(
              {&GVeneer::CreateVideoEngine2, &GVeneer::DestroyVideoEngine2, "CVeneer::DestroyVideoEngine2", nullptr})
    {}

    VideoRecvChannel2& m_recv = *m_pEngine->GetVideoRecvChannel2();
};

TEST_P(RoomSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    const uint32_t ulType = GetParam().stream == Stream::kRoomH264 ? kVideoChannelTypeH264 : kVideoChannelTypeH263;
    VideoRecv2Handle hRecv = nullptr;
    ASSERT_OK(m_recv.CreateRecvChannel(kSpeakerSSRC, PayloadTypeOf(ulType), false, ulType, 0, &hRecv))
        << m_log.Errors();
    EXPECT_OK(m_recv.EnableVideoDataCB(hRecv, 1));
    Arm(kSpeakerSSRC, [this, hRecv] { return m_recv.DestroyRecvChannel(hRecv); });

    StrikeAndGoOn(
        [&](const CWire::Packet& packet) {
            return m_recv.ReceiveRTPPacket(hRecv, packet.bytes.data(), Length(packet), SystemNowMs());
        },
        "CVeneer_VideoRecvChannel2::DestroyRecvChannel", hRecv, [&] { return m_recv.DumpToLog(hRecv, "live"); });
    EXPECT_OK(m_recv.DestroyRecvChannel(hRecv));
}

INSTANTIATE_TEST_SUITE_P(Every, RoomSinkTest,
                         testing::Values(SinkCase{"OnRecv2VideoData", kClear, Stream::kRoomH264, "_H264"},
                                         SinkCase{"OnRecv2VideoData", kClear, Stream::kRoomH263, "_H263"},
                                         SinkCase{"OnRecv2AskForRecoverSequence", kLossy, Stream::kRoomH264, "_H264"},
                                         SinkCase{"OnRecv2AskForRecoverSequence", kLossy, Stream::kRoomH263, "_H263"},
                                         SinkCase{"OnRecv2FrameNtpTime", kClear, Stream::kRoomH264, "_H264"}),
                         NameOf);

class SharingSinkTest : public EngineSinkTest<ASEngineSink, ASEngine>
{
protected:
    SharingSinkTest()
        : EngineSinkTest({&GVeneer::CreateASEngine, &GVeneer::DestroyASEngine, "CVeneer::DestroyASEngine",
                          "OnASSendEncryptEstimate"})
    {}

    bool AsVideo() const { return GetParam().stream == Stream::kSharingVideo; }

    // This engine, or another that the test makes with the same sink.
    ASEngine& Of(ASEngine* pEngine) const { return pEngine ? *pEngine : *m_pEngine; }

    // A receive channel of the share's kind, whose frames and cursors the sink sees.
    void* CreateReceiver(uint32_t ulSSRC = kSpeakerSSRC, ASEngine* pEngine = nullptr)
    {
        void* hRecv = nullptr;
        if (AsVideo()) {
            ASVideoRecvChannel& recv = *Of(pEngine).GetASVideoRecvChannel();
            auto** phRecv = reinterpret_cast<ASVideoRecvHandle*>(&hRecv);
            EXPECT_OK(recv.CreateRecvChannel(ulSSRC, 0, phRecv));
            EXPECT_OK(recv.SetBitstreamObserver(*phRecv, 1));
            EXPECT_OK(recv.EnableASDataCB(*phRecv, 1));
        } else {
            ASRecvChannel& recv = *Of(pEngine).GetASRecvChannel();
            auto** phRecv = reinterpret_cast<ASRecvHandle*>(&hRecv);
            EXPECT_OK(recv.CreateRecvChannel(ulSSRC, 0, false, phRecv));
            EXPECT_OK(recv.SetBitstreamObserver(*phRecv, 1));
            EXPECT_OK(recv.EnableASDataCB(*phRecv, 1));
        }
        return hRecv;
    }

    KvResult DeliverToReceiver(const CWire::Packet& packet, void* hRecv, ASEngine* pEngine = nullptr)
    {
        const bool bExtension = packet.way == CWire::Way::kExtension;
        const uint8_t* pData = packet.bytes.data();
        if (AsVideo()) {
            ASVideoRecvChannel& recv = *Of(pEngine).GetASVideoRecvChannel();
            auto* h = static_cast<ASVideoRecvHandle>(hRecv);
            return bExtension ? recv.ReceiveExtensionData(h, 0, pData, Length(packet), 0)
                              : recv.ReceiveRTPPacket(h, pData, Length(packet), SystemNowMs());
        }
        ASRecvChannel& recv = *Of(pEngine).GetASRecvChannel();
        auto* h = static_cast<ASRecvHandle>(hRecv);
        return bExtension ? recv.ReceiveExtensionData(h, 0, pData, Length(packet), 0)
                          : recv.ReceiveRTPPacket(h, pData, Length(packet), SystemNowMs());
    }

    KvResult DestroyReceiver(void* hRecv, ASEngine* pEngine = nullptr)
    {
        return AsVideo()
                   ? Of(pEngine).GetASVideoRecvChannel()->DestroyRecvChannel(static_cast<ASVideoRecvHandle>(hRecv))
                   : Of(pEngine).GetASRecvChannel()->DestroyRecvChannel(static_cast<ASRecvHandle>(hRecv));
    }

    KvResult DumpReceiver(void* hRecv)
    {
        return AsVideo() ? m_asVideoRecv.DumpToLog(static_cast<ASVideoRecvHandle>(hRecv), "live")
                         : m_asRecv.DumpToLog(static_cast<ASRecvHandle>(hRecv), "live");
    }

    const char* DestroyName(const char* szData, const char* szVideo) const { return AsVideo() ? szVideo : szData; }

    // A receive channel, and a send channel that sends again the share that it decodes.
    void CreateRelay(void*& hRecv, ASSendHandle& hSend, uint32_t ulSenderSSRC = kRelaySSRC, ASEngine* pEngine = nullptr)
    {
        constexpr uint32_t kOneFullRateViewer = 0x00'01'00'00;
        ASSendChannel& send = *Of(pEngine).GetASSendChannel();
        hRecv = CreateReceiver(kSpeakerSSRC, pEngine);
        ASSERT_NE(hRecv, nullptr);
        ASSERT_OK(send.CreateSendChannel(ulSenderSSRC, 0, &hSend));
        EXPECT_OK(send.UpdateSubscriptionInfo(hSend, &kOneFullRateViewer));
        EXPECT_OK(send.UpdateNetworkBandwidth(hSend, CHost::kFastLink, 0));
        EXPECT_OK(send.SetBitstreamObserver(hSend, 1));
        if (GetParam().conditions.bRelayEncrypted)
            EXPECT_OK(send.SetBitstreamEncryption(hSend, kEncryptEveryLayer));
        ASSERT_OK(ConnectRelay(hRecv, hSend, pEngine));
    }

    KvResult ConnectRelay(void* hRecv, ASSendHandle hSend, ASEngine* pEngine = nullptr)
    {
        return AsVideo()
                   ? Of(pEngine).GetASVideoRecvChannel()->ConnectASSendChannel(static_cast<ASVideoRecvHandle>(hRecv),
                                                                               hSend)
                   : Of(pEngine).GetASRecvChannel()->ConnectASSendChannel(static_cast<ASRecvHandle>(hRecv), hSend);
    }

    KvResult DisconnectRelay(void* hRecv, ASSendHandle hSend, ASEngine* pEngine = nullptr)
    {
        return AsVideo()
                   ? Of(pEngine).GetASVideoRecvChannel()->DisconnectASSendChannel(static_cast<ASVideoRecvHandle>(hRecv),
                                                                                  hSend)
                   : Of(pEngine).GetASRecvChannel()->DisconnectASSendChannel(static_cast<ASRecvHandle>(hRecv), hSend);
    }

    ASSendChannel& m_asSend = *m_pEngine->GetASSendChannel();
    ASRecvChannel& m_asRecv = *m_pEngine->GetASRecvChannel();
    ASParseChannel& m_asParse = *m_pEngine->GetASParseChannel();
    ASVideoRecvChannel& m_asVideoRecv = *m_pEngine->GetASVideoRecvChannel();
    ASVideoSendChannel& m_asVideoSend = *m_pEngine->GetASVideoSendChannel();
    ASVideoParseChannel& m_asVideoParse = *m_pEngine->GetASVideoParseChannel();
};

using SharingRecvSinkTest = SharingSinkTest;

TEST_P(SharingRecvSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    void* const hRecv = CreateReceiver();
    ASSERT_NE(hRecv, nullptr);
    Arm(kSpeakerSSRC, [this, hRecv] { return DestroyReceiver(hRecv); });

    StrikeAndGoOn(
        [&](const CWire::Packet& packet) { return DeliverToReceiver(packet, hRecv); },
        DestroyName("CVeneer_ASRecvChannel::DestroyRecvChannel", "CVeneer_ASVideoRecvChannel::DestroyRecvChannel"),
        hRecv, [&] { return DumpReceiver(hRecv); });
    EXPECT_OK(DestroyReceiver(hRecv));
}

INSTANTIATE_TEST_SUITE_P(Every, SharingRecvSinkTest,
                         testing::Values(SinkCase{"OnASRecvDecryptEstimate", kEncrypted, Stream::kSharingData},
                                         SinkCase{"OnASRecvDecrypt", kEncrypted, Stream::kSharingData},
                                         SinkCase{"OnASRecvBitstream", kClear, Stream::kSharingData},
                                         SinkCase{"OnASRecvCursorData", kClear, Stream::kSharingData},
                                         SinkCase{"OnASRecvASData", kClear, Stream::kSharingData},
                                         SinkCase{"OnASRecvFrameNtpTime", kClear, Stream::kSharingData},
                                         SinkCase{"OnASRecvAskForRecoverSequence", kLossy, Stream::kSharingData},
                                         SinkCase{"OnASRecvDecryptEstimate", kEncrypted, Stream::kSharingVideo,
                                                  "_AsVideo"},
                                         SinkCase{"OnASRecvDecrypt", kEncrypted, Stream::kSharingVideo, "_AsVideo"},
                                         SinkCase{"OnASVideoRecvBitstream", kClear, Stream::kSharingVideo},
                                         SinkCase{"OnASVideoRecvCursorData", kClear, Stream::kSharingVideo},
                                         SinkCase{"OnASVideoRecvASData", kClear, Stream::kSharingVideo},
                                         SinkCase{"OnASRecvFrameNtpTime", kClear, Stream::kSharingVideo, "_AsVideo"},
                                         SinkCase{"OnASVideoRecvArrivalJitter", kClear, Stream::kSharingVideo},
                                         SinkCase{"OnASVideoRecvAskForRecoverSequence", kLossy, Stream::kSharingVideo}),
                         NameOf);

using SharingParseSinkTest = SharingSinkTest;

TEST_P(SharingParseSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    void* hParse = nullptr;
    if (AsVideo()) {
        auto** phParse = reinterpret_cast<ASVideoParseHandle*>(&hParse);
        ASSERT_OK(m_asVideoParse.CreateParseChannel(kSpeakerSSRC, phParse));
        EXPECT_OK(m_asVideoParse.SetBitstreamObserver(*phParse, 1));
        EXPECT_OK(m_asVideoParse.EnableASCursorDataCB(*phParse, 1));
    } else {
        auto** phParse = reinterpret_cast<ASParseHandle*>(&hParse);
        ASSERT_OK(m_asParse.CreateParseChannel(kSpeakerSSRC, phParse));
        EXPECT_OK(m_asParse.SetBitstreamObserver(*phParse, 1));
        EXPECT_OK(m_asParse.EnableASCursorDataCB(*phParse, 1));
    }
    const auto destroy = [this, hParse] {
        return AsVideo() ? m_asVideoParse.DestroyParseChannel(static_cast<ASVideoParseHandle>(hParse))
                         : m_asParse.DestroyParseChannel(static_cast<ASParseHandle>(hParse));
    };
    Arm(kSpeakerSSRC, destroy);

    StrikeAndGoOn(
        [&](const CWire::Packet& packet) {
            const bool bExtension = packet.way == CWire::Way::kExtension;
            const uint8_t* pData = packet.bytes.data();
            if (AsVideo()) {
                auto* h = static_cast<ASVideoParseHandle>(hParse);
                return bExtension ? m_asVideoParse.ReceiveExtensionData(h, 0, pData, Length(packet))
                                  : m_asVideoParse.ReceiveRTPPacket(h, pData, Length(packet));
            }
            auto* h = static_cast<ASParseHandle>(hParse);
            return bExtension ? m_asParse.ReceiveExtensionData(h, 0, pData, Length(packet))
                              : m_asParse.ReceiveRTPPacket(h, pData, Length(packet));
        },
        DestroyName("CVeneer_ASParseChannel::DestroyParseChannel", "CVeneer_ASVideoParseChannel::DestroyParseChannel"),
        hParse,
        [&] {
            return AsVideo() ? m_asVideoParse.DumpToLog(static_cast<ASVideoParseHandle>(hParse), "live")
                             : m_asParse.DumpToLog(static_cast<ASParseHandle>(hParse), "live");
        });
    EXPECT_OK(destroy());
}

INSTANTIATE_TEST_SUITE_P(
    Every, SharingParseSinkTest,
    testing::Values(SinkCase{"OnASParseDecryptEstimate", kEncrypted, Stream::kSharingData},
                    SinkCase{"OnASParseDecrypt", kEncrypted, Stream::kSharingData},
                    SinkCase{"OnASParseBitstream", kClear, Stream::kSharingData},
                    SinkCase{"OnASParseCursorData", kClear, Stream::kSharingData},
                    SinkCase{"OnASParseAskForRecoverSequence", kLossy, Stream::kSharingData},
                    SinkCase{"OnASParseDecryptEstimate", kEncrypted, Stream::kSharingVideo, "_AsVideo"},
                    SinkCase{"OnASParseDecrypt", kEncrypted, Stream::kSharingVideo, "_AsVideo"},
                    SinkCase{"OnASVideoParseBitstream", kClear, Stream::kSharingVideo},
                    SinkCase{"OnASVideoParseCursorData", kClear, Stream::kSharingVideo},
                    SinkCase{"OnASVideoParseAskForRecoverSequence", kLossy, Stream::kSharingVideo}),
    NameOf);

#ifdef _WIN32
// A view takes the receive channel's share on the channel's thread, but its Destroy waits for nothing there: from the
// channel's sinks, it works, and the channel goes on.
using SharingViewSinkTest = SharingSinkTest;

TEST_P(SharingViewSinkTest, ADestroyOfTheViewThatItFeedsWorksFromTheSink)
{
    const CTestWindow window{{320, 240}};
    ASView& view = *m_pEngine->GetASView();
    ASViewHandle hView = nullptr;
    auto* const hRecv = static_cast<ASRecvHandle>(CreateReceiver());
    ASSERT_NE(hRecv, nullptr);
    ASSERT_OK(view.CreateView(window.Handle(), &hView));
    EXPECT_OK(m_asRecv.ConnectASView(hRecv, hView));
    Arm(kSpeakerSSRC, [&view, hView] { return view.DestroyView(hView); });

    StrikeAndGoOnWithout([&](const CWire::Packet& packet) { return DeliverToReceiver(packet, hRecv); },
                         [&] { return view.DestroyView(hView); }, [&] { return m_asRecv.DumpToLog(hRecv, "live"); });
    EXPECT_OK(DestroyReceiver(hRecv));
}

INSTANTIATE_TEST_SUITE_P(Every, SharingViewSinkTest,
                         testing::Values(SinkCase{"OnASRecvASData", kClear, Stream::kSharingData},
                                         SinkCase{"OnASRecvCursorData", kClear, Stream::kSharingData}),
                         NameOf);
#endif

// A send channel of the same engine sends again the share that its receive channel decodes. One that sends a share
// as video takes only a capture's frames.
using SharingSendSinkTest = SharingSinkTest;

TEST_P(SharingSendSinkTest, ADestroyFromTheSinkIsRefusedAndOneFromOutsideWorks)
{
    void* hRecv = nullptr;
    ASSendHandle hSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateRelay(hRecv, hSend));
    Arm(kRelaySSRC, [this, hSend] { return m_asSend.DestroySendChannel(hSend); });

    StrikeAndGoOn([&](const CWire::Packet& packet) { return DeliverToReceiver(packet, hRecv); },
                  "CVeneer_ASSendChannel::DestroySendChannel", hSend,
                  [&] { return m_asSend.DumpToLog(hSend, "live"); });
    EXPECT_OK(DisconnectRelay(hRecv, hSend));
    EXPECT_OK(m_asSend.DestroySendChannel(hSend));
    EXPECT_OK(DestroyReceiver(hRecv));
}

INSTANTIATE_TEST_SUITE_P(Every, SharingSendSinkTest,
                         testing::Values(SinkCase{"OnASSendEncryptEstimate", kRelayEncrypted, Stream::kSharingData},
                                         SinkCase{"OnASSendEncrypt", kRelayEncrypted, Stream::kSharingData},
                                         SinkCase{"OnASSendBitstream", kClear, Stream::kSharingData},
                                         SinkCase{"OnASSendExtensionData", kClear, Stream::kSharingData},
                                         SinkCase{"SendRtpPacket", kClear, Stream::kSharingData}),
                         NameOf);

// The send channel has no thread of its own: it encodes and raises its sinks on the thread of the receive channel that
// feeds it, which that channel's Destroy would wait for.
class SharingFeederSinkTest : public SharingSinkTest
{
protected:
    // Destroys the receive channel from the sink of the send channel that it feeds, at as many calls as asked: refused.
    // Then ends both.
    void DestroyTheFeederFromTheSink(void* hRecv, ASSendHandle hSend)
    {
        StrikeTheFeeder(hRecv, 1);
        EndRelay(hRecv, hSend);
    }

    // The speaker's stream goes to a receive channel of another engine too, if one is given.
    void StrikeTheFeeder(void* hRecv, uint32_t ulTimes, void* hAlso = nullptr, ASEngine* pAlsoEngine = nullptr)
    {
        Arm(
            kRelaySSRC, [this, hRecv] { return DestroyReceiver(hRecv); }, ulTimes);
        StrikeAndGoOn(
            [&](const CWire::Packet& packet) {
                if (hAlso)
                    (void)DeliverToReceiver(packet, hAlso, pAlsoEngine);
                return DeliverToReceiver(packet, hRecv);
            },
            DestroyName("CVeneer_ASRecvChannel::DestroyRecvChannel", "CVeneer_ASVideoRecvChannel::DestroyRecvChannel"),
            hRecv, [&] { return DumpReceiver(hRecv); }, kOnItsThread);
    }

    void EndRelay(void* hRecv, ASSendHandle hSend, ASEngine* pEngine = nullptr)
    {
        EXPECT_OK(DisconnectRelay(hRecv, hSend, pEngine));
        EXPECT_OK(DestroyReceiver(hRecv, pEngine));
        EXPECT_OK(Of(pEngine).GetASSendChannel()->DestroySendChannel(hSend));
    }
};

TEST_P(SharingFeederSinkTest, ADestroyOfTheReceiveChannelThatFeedsItIsRefusedAndOneFromOutsideWorks)
{
    void* hRecv = nullptr;
    ASSendHandle hSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateRelay(hRecv, hSend));
    DestroyTheFeederFromTheSink(hRecv, hSend);
}

INSTANTIATE_TEST_SUITE_P(Every, SharingFeederSinkTest,
                         testing::Values(SinkCase{"OnASSendEncryptEstimate", kRelayEncrypted, Stream::kSharingData},
                                         SinkCase{"OnASSendEncrypt", kRelayEncrypted, Stream::kSharingData},
                                         SinkCase{"OnASSendBitstream", kClear, Stream::kSharingData},
                                         SinkCase{"OnASSendExtensionData", kClear, Stream::kSharingData},
                                         SinkCase{"OnASSendBitstream", kClear, Stream::kSharingVideo, "_AsVideo"},
                                         SinkCase{"OnASSendExtensionData", kClear, Stream::kSharingVideo, "_AsVideo"}),
                         NameOf);

// The send channel takes one feeder at a time. Another that the host tries to connect is refused, and the channel's
// sinks still run on the thread of the first, whose Destroy from there is still refused.
using SharingSecondFeederSinkTest = SharingFeederSinkTest;

TEST_P(SharingSecondFeederSinkTest, ARefusedSecondFeederLeavesTheDestroyOfTheFirstRefused)
{
    constexpr uint32_t kOtherSSRC = 0x0B1E;
    void* hRecv = nullptr;
    ASSendHandle hSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateRelay(hRecv, hSend));
    ASRecvHandle hOther = nullptr;
    ASSERT_OK(m_asRecv.CreateRecvChannel(kOtherSSRC, 0, false, &hOther));
    EXPECT_EQ(m_asRecv.ConnectASSendChannel(hOther, hSend), kInputOwned);
    DestroyTheFeederFromTheSink(hRecv, hSend);
    EXPECT_OK(m_asRecv.DestroyRecvChannel(hOther));
}

INSTANTIATE_TEST_SUITE_P(Every, SharingSecondFeederSinkTest,
                         testing::Values(SinkCase{"OnASSendBitstream", kClear, Stream::kSharingData},
                                         SinkCase{"OnASSendBitstream", kClear, Stream::kSharingVideo, "_AsVideo"}),
                         NameOf);

// A feeder that the host keeps trying to connect from a thread of its own, each time refused, does not make the
// channel's sinks forget the first: its Destroy from there is refused. The other feeder, of a second engine, relays the
// same share to a send channel of its own, whose sink holds up each of its deliveries until the next strike, and with
// them the tries to connect, which wait for the delivery: each strike comes while one is in progress.
using SharingContestedFeederSinkTest = SharingFeederSinkTest;

TEST_P(SharingContestedFeederSinkTest, ADestroyOfTheFirstFeederIsRefusedWhileAnotherTriesToConnect)
{
    constexpr uint32_t kOtherRelaySSRC = 0x7E1B;
    constexpr uint32_t kStrikes = 5;
    void* hRecv = nullptr;
    ASSendHandle hSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateRelay(hRecv, hSend));
    ASEngine* pOther = nullptr;
    ASSERT_OK(m_veneer.CreateASEngine(m_sink.AsSink(), &pOther));
    void* hOther = nullptr;
    ASSendHandle hOtherSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(CreateRelay(hOther, hOtherSend, kOtherRelaySSRC, pOther));
    m_strike.HoldUntilNextStrike(kOtherRelaySSRC);
    {
        CRepeatedCall contender([&] { return ConnectRelay(hOther, hSend, pOther); });
        ASSERT_TRUE(Eventually([&] { return contender.Calls() > 0; }));
        StrikeTheFeeder(hRecv, kStrikes, hOther, pOther);
        EXPECT_EQ(contender.Stop(), std::set{kInputOwned});
    }
    EndRelay(hRecv, hSend);
    EndRelay(hOther, hOtherSend, pOther);
    EXPECT_OK(m_veneer.DestroyASEngine(pOther));
}

INSTANTIATE_TEST_SUITE_P(Every, SharingContestedFeederSinkTest,
                         testing::Values(SinkCase{"OnASSendBitstream", kClear, Stream::kSharingData},
                                         SinkCase{"OnASSendBitstream", kClear, Stream::kSharingVideo, "_AsVideo"}),
                         NameOf);

#ifdef _WIN32
// A share's capture feeds a send channel of either kind, which raises its sinks on the capture's thread, as a receive
// channel's does on the receive channel's. A second engine's capture, which the host keeps trying to connect to the
// same send channel, is held up as the receive channel is above.
class SharingContestedCaptureSinkTest : public SharingSinkTest
{
protected:
    struct Share
    {
        ASCaptureHandle hCapture = nullptr;
        void* hSend = nullptr;
    };

    static constexpr ASRgn kFrame{0, 0, 160, 96};

    // A started capture of a part of the screen, and a send channel of the case's kind that it feeds.
    void StartShare(ASEngine& engine, uint32_t ulSSRC, Share& share)
    {
        constexpr uint32_t kOneFullRateViewer = 0x00'01'00'00;
        constexpr uint32_t kFramesPerSecond = 15;
        if (AsVideo()) {
            ASVideoSendChannel& send = *engine.GetASVideoSendChannel();
            auto** phSend = reinterpret_cast<ASVideoSendHandle*>(&share.hSend);
            ASSERT_OK(send.CreateSendChannel(ulSSRC, 0, phSend));
            Ladder(m_veneer, {kFrame.ulWidth, kFrame.ulHeight}, true).GiveTo(send, *phSend);
            EXPECT_OK(send.UpdateUplinkBandwidth(*phSend, CHost::kFastLink, 0));
            EXPECT_OK(send.UpdateSubscriptionInfo(*phSend, &kOneFullRateViewer));
            EXPECT_OK(send.SetBitstreamObserver(*phSend, 1));
        } else {
            ASSendChannel& send = *engine.GetASSendChannel();
            auto** phSend = reinterpret_cast<ASSendHandle*>(&share.hSend);
            ASSERT_OK(send.CreateSendChannel(ulSSRC, 0, phSend));
            EXPECT_OK(send.UpdateNetworkBandwidth(*phSend, CHost::kFastLink, 0));
            EXPECT_OK(send.UpdateSubscriptionInfo(*phSend, &kOneFullRateViewer));
            EXPECT_OK(send.SetBitstreamObserver(*phSend, 1));
        }
        ASCapture& capture = *engine.GetASCapture();
        const ASShareInfo source{.st = kShareFrame, .rgnFrame = kFrame};
        ASSERT_OK(capture.CreateCapture(false, &share.hCapture));
        EXPECT_OK(capture.Share(share.hCapture, &source));
        EXPECT_OK(capture.SetRefreshRect(share.hCapture, &source.rgnFrame));
        EXPECT_OK(capture.EnableASDataCB(share.hCapture, 1));
        EXPECT_OK(Connect(engine, share.hCapture, share.hSend));
        EXPECT_OK(capture.Start(share.hCapture, ulSSRC, kFramesPerSecond, false));
    }

    KvResult Connect(ASEngine& engine, ASCaptureHandle hCapture, void* hSend) const
    {
        ASCapture& capture = *engine.GetASCapture();
        return AsVideo() ? capture.ConnectASVideoSendChannel(hCapture, static_cast<ASVideoSendHandle>(hSend))
                         : capture.ConnectASSendChannel(hCapture, static_cast<ASSendHandle>(hSend));
    }

    void EndShare(ASEngine& engine, const Share& share) const
    {
        ASCapture& capture = *engine.GetASCapture();
        EXPECT_OK(capture.Stop(share.hCapture));
        EXPECT_OK(AsVideo() ? capture.DisconnectASVideoSendChannel(share.hCapture,
                                                                   static_cast<ASVideoSendHandle>(share.hSend))
                            : capture.DisconnectASSendChannel(share.hCapture, static_cast<ASSendHandle>(share.hSend)));
        EXPECT_OK(capture.DestroyCapture(share.hCapture));
        EXPECT_OK(AsVideo()
                      ? engine.GetASVideoSendChannel()->DestroySendChannel(static_cast<ASVideoSendHandle>(share.hSend))
                      : engine.GetASSendChannel()->DestroySendChannel(static_cast<ASSendHandle>(share.hSend)));
    }
};

TEST_P(SharingContestedCaptureSinkTest, ADestroyOfTheFeedingCaptureIsRefusedWhileAnotherTriesToConnect)
{
    constexpr uint32_t kOtherRelaySSRC = 0x7E1B;
    constexpr uint32_t kStrikes = 5;
    Share share;
    ASSERT_NO_FATAL_FAILURE(StartShare(*m_pEngine, kRelaySSRC, share));
    ASEngine* pOther = nullptr;
    ASSERT_OK(m_veneer.CreateASEngine(m_sink.AsSink(), &pOther));
    Share other;
    ASSERT_NO_FATAL_FAILURE(StartShare(*pOther, kOtherRelaySSRC, other));
    m_strike.HoldUntilNextStrike(kOtherRelaySSRC);
    {
        CRepeatedCall contender([&] { return Connect(*pOther, other.hCapture, share.hSend); });
        ASSERT_TRUE(Eventually([&] { return contender.Calls() > 0; }));
        Arm(
            kRelaySSRC, [this, &share] { return m_pEngine->GetASCapture()->DestroyCapture(share.hCapture); }, kStrikes);
        ASSERT_TRUE(Eventually([&] { return m_strike.Struck(); })) << m_log.Errors();
        EXPECT_EQ(contender.Stop(), std::set{kInputOwned});
    }
    EXPECT_EQ(m_strike.Get().handle, kFailed);
    EXPECT_TRUE(m_log.Has(Refusal("CVeneer_ASCapture::DestroyCapture", share.hCapture, kOnItsThread)))
        << m_log.Errors();
    EndShare(*pOther, other);
    EXPECT_OK(m_veneer.DestroyASEngine(pOther));
    EndShare(*m_pEngine, share);
}

INSTANTIATE_TEST_SUITE_P(Every, SharingContestedCaptureSinkTest,
                         testing::Values(SinkCase{"OnASSendBitstream", kClear, Stream::kSharingData},
                                         SinkCase{"OnASVideoSendBitstream", kClear, Stream::kSharingVideo}),
                         NameOf);
#endif

} // namespace
} // namespace vantu::test
