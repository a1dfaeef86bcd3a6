// A call and a share as a host makes them: through the library's exports, on the real clock, with threads that do not
// take turns.

#include "call/support/call.h"
#include "receive/support/cipher.h"
#include "support/frames.h"
#include "support/loaded_engine.h"
#include "support/trace_log.h"
#include "support/wait.h"
#include "tov/support/scenes.h"
#include "vantu/room_channels.h"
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
constexpr uint8_t kRoomPayloadType = 96;
// Baseline at level 2, whose pictures are CIF whatever the camera's size.
constexpr H264Capability kRoomCapability{{66 << kH264IdcShift, 20 << kH264IdcShift, 1'000'000},
                                         kPacketizationNonInterleaved};
constexpr VideoSize kRoomSize{352, 288};

// Keeps the size of each sharing frame that reaches it.
class CShareCollector final : public CComponent<IASInput, CASInputGuard>
{
public:
    // Accepts cursors and keeps nothing, so an instance that is given cursors alone stays at a
    // count of 0.
    KvResult ReceiveCursorData(uint32_t, const ASCursorInfo*, const ASSize*, const ASPoint*, uint32_t) override
    {
        return kOk;
    }
    KvResult ReceiveASData(uint32_t, const uint8_t*, uint32_t, const ASFormat* pFormat, const ASRgn*, const ASRgn*,
                           uint32_t, const ASSize*, uint32_t) override
    {
        // Frames arrive on other threads while the test polls Count, so each access to the list
        // takes the lock.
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
        // Returns a copy made under the lock, which the caller can walk while more frames come in.
        return m_sizes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<VideoSize> m_sizes;
};

// Any one of a few kinds of channel, or none.
template <class... Channels>
struct AnyChannel
{
    // For CHANNEL_CALL; kNoInterface while it holds none.
    template <class Use>
    KvResult Call(Use use) const
    {
        // A call on an empty holder returns kNoInterface and does nothing else. Packets and
        // settings may therefore go on while a channel is being replaced or after it is gone.
        return *this ? CallIfOffered(pChannel, use) : kNoInterface;
    }
    explicit operator bool() const
    {
        // The variant has an alternative from the start, a null pointer of the first kind, so
        // emptiness is a matter of the pointer and not of the variant.
        return std::visit([](const auto& p) { return p.Get() != nullptr; }, pChannel);
    }
    void Reset()
    {
        std::visit([](auto& p) { p.Reset(); }, pChannel);
    }
    template <class Channel>
    Channel** Put()
    {
        // Drops the reference held so far, then gives out the address of a fresh null pointer for
        // a create call to fill. The type named here decides which kind the later calls see, even
        // if the creation fails.
        return pChannel.template emplace<RefPtr<Channel>>().Put();
    }
    // Null where the channel held has no such face.
    template <class Interface>
    Interface* As() const
    {
        return std::visit(
            [](const auto& p) -> Interface* {
                // Settled at compile time for each alternative. The pointer returned carries no
                // reference of its own and is good only while some holder keeps the channel.
                if constexpr (std::is_convertible_v<decltype(p.Get()), Interface*>)
                    return p.Get();
                else
                    return nullptr;
            },
            pChannel);
    }

    std::variant<RefPtr<Channels>...> pChannel;
};

// Carries the requests of a call's or a share's receivers and parsers to its sender, and notes what they report.
template <class Sender>
class CHostObserver final : public IVideoRecvChannelObserver_RealTime,
                            public IVideoRecvChannel2Observer_RealTime,
                            public IASRecvChannelObserver_RealTime,
                            public IASVideoRecvChannelObserver_RealTime,
                            public IASParseChannelObserver_RealTime,
                            public IASVideoParseChannelObserver_RealTime,
                            public IBitstreamObserver_RealTime
{
public:
    // Refers to the fixture's holder and not to a channel, so it can be built while the holder is
    // still empty and finds the sender that SetUp puts there later.
    explicit CHostObserver(const Sender& sender) : m_sender(sender) {}

    KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) override
    {
        return CHANNEL_CALL(m_sender, RecoverSequence(pInfo, static_cast<uint8_t>(ulInfoLen)));
    }
    KvResult OnAskForRecoverSequence(uint8_t uSpatialId, uint16_t usLayerId, uint16_t usLastLayerId,
                                     bool bLastValid) override
    {
        return CHANNEL_CALL(m_sender, RecoverSequenceEx(uSpatialId, usLayerId, usLastLayerId, bLastValid));
    }
    // A request without details cannot be answered by a targeted repair, so it asks for an IDR
    // picture.
    KvResult OnAskForRecoverSequence() override { return CHANNEL_CALL(m_sender, SendIDRFrame()); }
    // The comma expression sets the flag and then returns kOk; the other one-line callbacks that
    // note something work the same way.
    KvResult OnFrameNtpTime(uint32_t, uint32_t) override { return bTimed = true, kOk; }
    KvResult OnDecoderError(const char*, uint32_t) override { return bDecoderFailed = true, kOk; }
    KvResult OnArrivalJitter(uint32_t) override { return kOk; }
    KvResult OnParseEvent(uint32_t) override { return kOk; }
    KvResult OnRecvEvent(uint32_t, uint32_t) override { return kOk; }
    KvResult OnBitstream(const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                         const BitstreamPictureInfo*) override
    {
        return ++ulBitstreams, kOk;
    }

    // Atomic, because the callbacks come on other threads while the test reads these and clears
    // bTimed.
    std::atomic<bool> bTimed = false;
    std::atomic<bool> bDecoderFailed = false;
    std::atomic<uint32_t> ulBitstreams = 0;

private:
    const Sender& m_sender;
};

using CallSession = AnyChannel<IVideoSession, IVideoSession2>;
using CallSender = AnyChannel<IVideoSendChannel, IVideoSendChannel2>;
using CallReceiver = AnyChannel<IVideoRecvChannel, IVideoRecvChannel2>;
using ShareSession = AnyChannel<IASSession, IDSSession>;
using ShareSender = AnyChannel<IASSendChannel, IASVideoSendChannel, IDSSendChannel>;
using ShareReceiver = AnyChannel<IASRecvChannel, IASVideoRecvChannel, IDSRecvChannel>;
using ShareParser = AnyChannel<IASParseChannel, IASVideoParseChannel>;

// One row of the table of runs. It decides which interfaces the Open methods ask for and which
// picture sizes the test expects at the end.
struct Kinds
{
    const char* szName;
    bool bRoom; // a standards-based call, not a camera's
    Stream share;
    bool bLayered; // the share shows both sizes of the ladder
    bool bParsed;  // the share has a parse channel too
};

// In the two rows that are not layered, 320 by 180 is the one size the share may show; the layered
// row has to show 160 by 90 as well.
constexpr Kinds kKinds[] = {{"CameraAndSharingData", false, Stream::kSharingData, false, true},
                            {"CameraAndSharingVideo", false, Stream::kSharingVideo, true, true},
                            {"RoomAndDesktop", true, Stream::kDesktop, false, false}};

// A call and a share of the given kinds. The host's own lock guards only its pointers to the repeaters, receivers and
// parsers: they are replaced and let go of while other threads are calling them.
class LoadedCallTest : public testing::TestWithParam<Kinds>, public IASSendChannelObserver_RealTime
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.Load());
        // The log needs the trace export of the loaded library, and it is set up before Init.
        m_log.emplace(m_engine.ConfigrateTrace);
        ASSERT_EQ(m_engine.Content().Init(), kOk);
        // The senders come first, because the receive channels are created from the sessions that
        // these two calls open.
        OpenCallSender();
        OpenShareSender();
        OpenReceiver();
        OpenShareReceiver();
        OpenShareParser();
        ASSERT_EQ(m_engine.Content().CreateVideoRepeater(m_pRepeater.Put()), kOk);
        ASSERT_EQ(m_engine.Content().CreateASRepeater(m_pShareRepeater.Put()), kOk);
        // Frames go from the repeater to the sender: SendFrame and SendScreen feed the repeaters,
        // and these deliver to the channels connected here.
        ASSERT_EQ(Query<IVideoOutput>(m_pRepeater)->ConnectInput(m_sender.As<IVideoInput>()), kOk);
        ASSERT_EQ(Query<IASOutput>(m_pShareRepeater)->ConnectInput(m_shareSender.As<IASInput>()), kOk);
        // Frames come every 20 ms, about 50 a second, so both repeaters get more than the 30 and
        // 10 a second they are set to.
        m_pRepeater->SetFrameRate(kRepeaterRate);
        m_pShareRepeater->SetFrameRate(kShareRepeaterRate);

        SetLadder(m_sender, 30);
        SetLadder(m_shareSender, 30);
        CHANNEL_CALL(m_sender, UpdateNTPTimestamp(GetNtpTime()));
        // Query yields null where the sender lacks this interface, and the step is then left out.
        if (const auto pRoom = Query<IVideoSendChannel2_H264Profile>(m_sender.As<IKvUnknown>()))
            pRoom->SetCapabilityParameter(&kRoomCapability);
        CHANNEL_CALL(m_sender, SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher));
        CHANNEL_CALL(m_sender, SetFecConfig(1, kFecPayloadType));
        CHANNEL_CALL(m_shareSender, UpdateSubscriptionInfo(&kOneFullRateViewer));
        CHANNEL_CALL(m_shareSender, UpdateNTPTimestamp(GetNtpTime()));
        CHANNEL_CALL(m_shareSender, SetBitstreamEncryption(kEncryptEveryLayer, &m_cipher));

        m_route.dReordering = m_shareRoute.dReordering = 0.05;
        // Held gives the callback a reference of its own, so a receiver replaced meanwhile lives
        // until the packet is handled. If the holder is empty at that moment, the packet is
        // dropped.
        m_route.onRtp = [this](auto packet) {
            CHANNEL_CALL(Held(m_receiver),
                         ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), NowMs()));
        };
        // The session is not replaced during the run and goes only in TearDown, so it is called
        // without Held.
        m_route.onRtcp = [this](auto packet) {
            CHANNEL_CALL(m_session, ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size())));
        };
        m_shareRoute.onRtp = [this](auto packet) {
            const auto ulLen = static_cast<uint32_t>(packet.size());
            // Taken once for both calls below, so that a replacement between them cannot split one
            // packet between two parsers.
            const ShareParser parser = Held(m_shareParser);
            CHANNEL_CALL(Held(m_shareReceiver), ReceiveRTPPacket(packet.data(), ulLen, NowMs()));
            CHANNEL_CALL(parser, ReceiveRTPPacket(packet.data(), ulLen, NowMs()));
            CHANNEL_CALL(parser, ReceiveRTPPacket(packet.data(), ulLen));
        };
        m_shareRoute.onRtcp = [this](auto packet) {
            CHANNEL_CALL(m_shareSession, ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size())));
        };
        // The second half of the way that starts in OnExtensionData: what the share's sender
        // reports goes through the relay and comes out here for the receiver and the parser.
        m_shareRoute.onExtensionData = [this](auto packet) {
            const auto ulLen = static_cast<uint32_t>(packet.size());
            CHANNEL_CALL(Held(m_shareReceiver), ReceiveExtensionData(0, packet.data(), ulLen, 0));
            CHANNEL_CALL(Held(m_shareParser), ReceiveExtensionData(0, packet.data(), ulLen));
        };
    }

    void TearDown() override
    {
        // Receivers and parsers go before the senders that their observers call, and repeaters
        // before the senders they feed. Sessions follow their channels.
        m_receiver.Reset();
        m_shareReceiver.Reset();
        m_shareParser.Reset();
        m_pRepeater.Reset();
        m_pShareRepeater.Reset();
        m_sender.Reset();
        m_shareSender.Reset();
        m_session.Reset();
        m_shareSession.Reset();
        m_pParseSession.Reset();
        m_pScreen.Reset();
        m_pShareScreen.Reset();
        // Follows the release of all channels, sessions and sinks above, so that the leak check
        // after it finds none of the fixture's own references.
        EXPECT_EQ(m_engine.Content().Uninit(), kOk);
        EXPECT_EQ(m_log->Leaks(), "");
    }

    void OpenCallSender()
    {
        GContent& content = m_engine.Content();
        // The interface chosen here has to agree with the one OpenReceiver asks m_session for.
        // Both go by bRoom; with a mismatch As would return null there.
        if (GetParam().bRoom) {
            ASSERT_EQ(content.CreateVideoSession2(&m_relay, m_session.Put<IVideoSession2>()), kOk);
            ASSERT_EQ(m_session.As<IVideoSession2>()->CreateVideoSendChannel2(
                          kSSRC, kRoomPayloadType, kVideoChannelTypeH264, 0, m_sender.Put<IVideoSendChannel2>()),
                      kOk);
            return;
        }
        ASSERT_EQ(content.CreateVideoSession(&m_relay, m_session.Put<IVideoSession>()), kOk);
        ASSERT_EQ(
            m_session.As<IVideoSession>()->CreateVideoSendChannel(kSSRC, 0, nullptr, m_sender.Put<IVideoSendChannel>()),
            kOk);
    }
    void OpenShareSender()
    {
        GContent& content = m_engine.Content();
        if (GetParam().share == Stream::kDesktop) {
            ASSERT_EQ(content.CreateDSSession(&m_shareRelay, m_shareSession.Put<IDSSession>()), kOk);
            // The fixture passes itself as the observer, so the sender's extension data arrives in
            // OnExtensionData.
            ASSERT_EQ(m_shareSession.As<IDSSession>()->CreateDSSendChannel(kSSRC, 0, this,
                                                                           m_shareSender.Put<IDSSendChannel>()),
                      kOk);
            return;
        }
        ASSERT_EQ(content.CreateASSession(&m_shareRelay, m_shareSession.Put<IASSession>()), kOk);
        IASSession& session = *m_shareSession.As<IASSession>();
        ASSERT_EQ(GetParam().share == Stream::kSharingData
                      ? session.CreateASSendChannel(kSSRC, 0, this, m_shareSender.Put<IASSendChannel>())
                      : session.CreateASVideoSendChannel(kSSRC, 0, this, m_shareSender.Put<IASVideoSendChannel>()),
                  kOk);
    }

    // Two levels, the smaller first, at the given top rate. Of no effect on a sender without levels.
    template <class Sender>
    void SetLadder(const Sender& sender, float fFps)
    {
        // Begins with the values the library's helper supplies for a multi-layer connection, and
        // then replaces just the capture size.
        EncodeControllerInfo info{};
        const EncodeParam levels[] = {Level({{kSmallSize, fFps, 150'000}}), Level({{kSize, fFps, 400'000}})};
        // The one operation point has the full size at the top rate. ChangeSettings comes back
        // here in mid-stream with 15 or 30 frames a second.
        const OperationPoint point{kSize.ulWidth, kSize.ulHeight, fFps};
        m_engine.Content().GetHelper()->GetEncodeControllerCfg(kConnectMultiLayer, 0, &info);
        info.ulCaptWidth = kSize.ulWidth;
        info.ulCaptHeight = kSize.ulHeight;
        CHANNEL_CALL(sender, SetEncodeParamList(levels, 2, &info));
        CHANNEL_CALL(sender, UpdateLevelThresold(1));
        CHANNEL_CALL(sender, SetOperationPoints(&point, 1));
    }

    // Under the host's lock once packets flow.
    void OpenReceiver()
    {
        // Receives on the sender's own SSRC, since the relay brings the sender's packets back to
        // the same session.
        ASSERT_EQ(GetParam().bRoom ? m_session.As<IVideoSession2>()->CreateVideoRecvChannel2(
                                         kSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0, &m_observer, nullptr,
                                         m_receiver.Put<IVideoRecvChannel2>())
                                   : m_session.As<IVideoSession>()->CreateVideoRecvChannel(
                                         kSSRC, 0, &m_observer, nullptr, m_receiver.Put<IVideoRecvChannel>()),
                  kOk);
        CHANNEL_CALL(m_receiver, SetBitstreamDecryption(&m_cipher));
        CHANNEL_CALL(m_receiver, SetFecConfig(1, kFecPayloadType));
        // The sink is the same for each receiver in turn. That is why LetGo disconnects the old
        // channel from it first, and why the frame count runs on across replacements.
        EXPECT_EQ(m_receiver.As<IVideoOutput>()->ConnectInput(m_pScreen.Get()), kOk);
    }
    void OpenShareReceiver()
    {
        // Only the chosen branch runs, so one channel is created and the holder keeps that kind.
        const KvResult result =
            GetParam().share == Stream::kDesktop
                ? m_shareSession.As<IDSSession>()->CreateDSRecvChannel(kSSRC, 0, &m_shareObserver,
                                                                       m_shareReceiver.Put<IDSRecvChannel>())
            : GetParam().share == Stream::kSharingVideo
                ? m_shareSession.As<IASSession>()->CreateASVideoRecvChannel(kSSRC, 0, &m_shareObserver,
                                                                            m_shareReceiver.Put<IASVideoRecvChannel>())
                : m_shareSession.As<IASSession>()->CreateASRecvChannel(kSSRC, 0, false, &m_shareObserver,
                                                                       m_shareReceiver.Put<IASRecvChannel>());
        ASSERT_EQ(result, kOk);
        CHANNEL_CALL(m_shareReceiver, SetBitstreamDecryption(&m_cipher));
        CHANNEL_CALL(m_shareReceiver, UpdateRefNTPTimestamp(GetNtpTime()));
        EXPECT_EQ(m_shareReceiver.As<IASOutput>()->ConnectInput(m_pShareScreen.Get()), kOk);
    }
    void OpenShareParser()
    {
        if (!GetParam().bParsed)
            return;
        // Made on the first call and then kept; when Reconnect replaces the parser, the new
        // channel comes from the same session.
        if (!m_pParseSession)
            ASSERT_EQ(m_engine.Content().CreateASSession(&m_shareRelay, m_pParseSession.Put()), kOk);
        IASSession& session = *m_pParseSession;
        ASSERT_EQ(
            GetParam().share == Stream::kSharingVideo
                ? session.CreateASVideoParseChannel(kSSRC, &m_shareObserver, m_shareParser.Put<IASVideoParseChannel>())
                : session.CreateASParseChannel(kSSRC, &m_shareObserver, m_shareParser.Put<IASParseChannel>()),
            kOk);
        CHANNEL_CALL(m_shareParser, SetBitstreamDecryption(&m_cipher));
        CHANNEL_CALL(m_shareParser, SetBitstreamObserver(&m_shareObserver));
        CHANNEL_CALL(m_shareParser, SetCursorOutput(m_pCursors.Get()));
    }

    // To the repeaters, which pass frames on to the senders from their own threads.
    void SendFrame(int nFrame)
    {
        const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, kSize.ulWidth, kSize.ulHeight});
        // The scene starts over after 50 frames, which is about a second at one frame every 20 ms.
        std::ranges::copy(MovingScene(kSize.ulWidth, kSize.ulHeight, nFrame % 50).Bytes(), ViewOf(pFrame).pData);
        // The reference from Held keeps the repeater alive during the call. Once the test has let
        // go of the repeater it is null and the frame is dropped.
        if (const RefPtr pRepeater = Held(m_pRepeater))
            Query<IVideoInput>(pRepeater)->ReceiveVideoFrame(pFrame.Get(), NowMs(), nullptr);
    }

    void SendScreen(uint32_t ulId)
    {
        const ASFormat format{atI420, kSize.ulWidth, kSize.ulHeight};
        const ASRgn whole{0, 0, kSize.ulWidth, kSize.ulHeight};
        const std::vector<uint8_t> page = MovingScene(kSize.ulWidth, kSize.ulHeight, ulId % 50).Bytes();
        // 32 * 4 = 128 bytes, the length stated with each of the two pointers in the cursor, which
        // both point to this one buffer.
        std::vector<uint8_t> bits(32 * 4, static_cast<uint8_t>(ulId));
        const ASCursorInfo cursor{8, 4, 32, 32, 4, 1, 1, bits.data(), 128, bits.data(), 128};
        const ASPoint position{static_cast<int32_t>(ulId % 1600), 300};

        const RefPtr pRepeater = Held(m_pShareRepeater);
        if (!pRepeater)
            return;
        const RefPtr pInput = Query<IASInput>(pRepeater);
        pInput->ReceiveASData(ulId, page.data(), static_cast<uint32_t>(page.size()), &format, &whole, &whole, 1,
                              &CCall::kLogicalSize, NowMs());
        // A cursor goes out with every eighth frame, and the division lets four in a row share an
        // id: frames 32, 40, 48 and 56 all give 1. The position still moves on each time.
        if (ulId % 8 == 0)
            pInput->ReceiveCursorData(ulId / 32, &cursor, &CCall::kLogicalSize, &position, NowMs());
    }

    // The senders' bit rates, loss, round trip, FEC, levels, layers and key pictures, and the share's subscriptions;
    // the receivers' and parsers' settings.
    void ChangeSettings(uint32_t n)
    {
        // Takes the figures from the getters below. They are called for the sake of the concurrent
        // access, and their results are not looked at.
        uint32_t ulValue = 0;
        // Runs through 0, 20, 40, 60 and 80, while the bandwidths below have a cycle of seven, so
        // the pairs of loss and bandwidth repeat after 35 steps.
        const auto usLoss = static_cast<uint16_t>(n % 5 * 20);
        const PerfCtrlInfo perf{n % 3, 1, 0, 0};
        CHANNEL_CALL(m_sender, UpdateUplinkBandwidth(1'000'000 + n % 7 * 100'000, usLoss));
        CHANNEL_CALL(m_sender, UpdateRtt(20 + n % 100));
        CHANNEL_CALL(m_sender, UpdatePerfCtrlInfo(&perf));
        // Dividing by the period turns each firing into a toggle: at n = 8 the limit is 300000, at
        // n = 16 it is 0. The other n / k % 2 expressions under a matching test do the same.
        if (n % 8 == 0)
            CHANNEL_CALL(m_sender, SetMaxBitrate(n / 8 % 2 ? 300'000 : 0));
        const auto pRoom = Query<IVideoSendChannel2_H264Profile>(m_sender.As<IKvUnknown>());
        if (pRoom && n % 32 == 0) {
            pRoom->Set239Flag(n / 32 % 2);
            pRoom->SetCapabilityParameter(&kRoomCapability);
        }
        CHANNEL_CALL(m_shareSender, UpdateNetworkBandwidth(2'000'000 - n % 7 * 100'000, usLoss));
        CHANNEL_CALL(m_shareSender, UpdateUplinkBandwidth(2'000'000 - n % 7 * 100'000, usLoss));
        CHANNEL_CALL(m_shareSender, UpdateRtt(20 + n % 100));
        CHANNEL_CALL(m_sender, UpdateDownlinkBandwidth(3'000'000, usLoss));
        CHANNEL_CALL(m_shareSender, UpdateDownlinkBandwidth(3'000'000, usLoss));
        CHANNEL_CALL(m_shareSender, UpdatePerfCtrlInfo(&perf));
        // At n = 16 FEC goes on and the share gets the wider subscription, and at n = 32 both go
        // back. EnableOneAttendeeRecordFlag divides by 32 and so changes half as often.
        if (n % 16 == 0) {
            CHANNEL_CALL(m_sender, SetFecConfig(n / 16 % 2, kFecPayloadType));
            CHANNEL_CALL(m_shareSender, SetFecConfig(n / 16 % 2, kFecPayloadType));
            CHANNEL_CALL(m_shareSender,
                         UpdateSubscriptionInfo(n / 16 % 2 ? &kViewersOfEveryRate : &kOneFullRateViewer));
            CHANNEL_CALL(m_shareSender, UpdateMaxSpatialNetworkBandwidth(n / 16 % 2 ? 300'000 : 2'000'000));
            CHANNEL_CALL(m_shareSender, EnablePeriodKeyFrameRequest(n / 16 % 2));
            CHANNEL_CALL(m_shareSender, EnableOneAttendeeRecordFlag(n / 32 % 2));
            CHANNEL_CALL(m_shareSender, EnableCMRFlag(n / 16 % 2));
        }
        if (n % 50 == 0) {
            CHANNEL_CALL(m_sender, ForceIDRFrame());
            CHANNEL_CALL(m_shareSender, ForceIDRFrame());
        }
        if (n % 24 == 0) {
            CHANNEL_CALL(m_sender, UpdateLevelThresold(n / 24 % 2));
            CHANNEL_CALL(m_shareSender, UpdateLevelThresold(n / 24 % 2));
        }
        // The ladder is rebuilt at 15 frames a second for n = 40 and at 30 for n = 80, while
        // frames are being encoded.
        if (n % 40 == 0) {
            SetLadder(m_sender, n / 40 % 2 ? 15 : 30);
            SetLadder(m_shareSender, n / 40 % 2 ? 15 : 30);
        }

        // Taken once, so that all the calls below reach the same channels even if Reconnect swaps
        // them meanwhile. These copies are also what LetGo waits for.
        const CallReceiver receiver = Held(m_receiver);
        const ShareReceiver shareReceiver = Held(m_shareReceiver);
        const ShareParser parser = Held(m_shareParser);
        CHANNEL_CALL(receiver, UpdateRefNTPTimestamp(GetNtpTime()));
        CHANNEL_CALL(receiver, SetFecConfig(n % 2, kFecPayloadType));
        CHANNEL_CALL(receiver, EnablePostprocess(n % 2));
        CHANNEL_CALL(receiver, EnablePeriodIdrRequest(n % 2));
        CHANNEL_CALL(receiver, SetOldFrameSkip(n, 0));
        CHANNEL_CALL(receiver, GetDecodeInfo(&ulValue));
        CHANNEL_CALL(receiver, GetStatistics(&ulValue, &ulValue, nullptr, &ulValue, &ulValue, &ulValue));
        CHANNEL_CALL(shareReceiver, UpdateRefNTPTimestamp(GetNtpTime()));
        CHANNEL_CALL(shareReceiver, SetFecConfig(n % 2, kFecPayloadType));
        CHANNEL_CALL(shareReceiver, EnablePeriodIdrRequest(n % 2));
        CHANNEL_CALL(shareReceiver, SetOldFrameSkip(n, 0));
        CHANNEL_CALL(shareReceiver, SetDisableAvSync(n % 2));
        CHANNEL_CALL(shareReceiver, GetDecodeInfo(&ulValue));
        CHANNEL_CALL(shareReceiver, GetStatistics(&ulValue, &ulValue, nullptr, &ulValue, &ulValue, &ulValue));
        CHANNEL_CALL(parser, UpdateRefNTPTimestamp(GetNtpTime()));
        CHANNEL_CALL(parser, SetFecConfig(n % 2, kFecPayloadType));
        CHANNEL_CALL(parser, EnablePeriodIdrRequest(n % 2));
        CHANNEL_CALL(parser, GetStatistics(&ulValue, &ulValue, nullptr, &ulValue, &ulValue));
    }

    // Connects a receiver's sink anew, and asks for a picture that the sink can start from.
    template <class IOutput, class Receiver, class Input>
    static void Rewire(Receiver& receiver, Input* pInput, const char* szName)
    {
        // Runs under the host's lock, so the holder keeps the same channel through all of these
        // calls. Packets go on arriving at it meanwhile, since they are delivered outside the
        // lock.
        receiver.template As<IOutput>()->DisconnectInput();
        receiver.template As<IOutput>()->ConnectInput(pInput);
        CHANNEL_CALL(receiver, AskForSendIDRFrame());
        Query<IDumpInfo>(receiver.template As<IKvUnknown>())->DumpToLog(szName);
    }

    // Replaces a receive or parse channel, or connects a receiver's sink anew.
    void Reconnect(uint32_t n)
    {
        // A unique_lock, because LetGo has to open it for a while and take it again.
        std::unique_lock lock(m_host);
        // The receivers are empty once the test has torn them down, and none may be opened after
        // that. The parser is not asked about, since one kind of share has none.
        if (!m_receiver || !m_shareReceiver)
            return;
        switch (n % 5) {
        case 0:
            LetGo<IVideoOutput>(m_receiver, lock);
            OpenReceiver();
            break;
        case 1:
            LetGo<IASOutput>(m_shareReceiver, lock);
            OpenShareReceiver();
            break;
        case 2: Rewire<IVideoOutput>(m_receiver, m_pScreen.Get(), "call"); break;
        case 3: Rewire<IASOutput>(m_shareReceiver, m_pShareScreen.Get(), "share"); break;
        default:
            // For a share without a parser the holder is empty: LetGo finds nothing to wait for,
            // and OpenShareParser returns at once.
            LetGo<IASOutput>(m_shareParser, lock);
            OpenShareParser();
            CHANNEL_CALL(m_shareParser, AskForSendIDRFrame());
            break;
        }
    }

    // Once the calls that other threads are making on it are over, which they finish without the host's lock: its
    // session takes the next channel for the sender only when this one is gone. The sink goes first, so that the next
    // channel can take it at once.
    template <class Output, class Channel>
    static void LetGo(Channel& channel, std::unique_lock<std::recursive_mutex>& lock)
    {
        if (Output* pOutput = channel.template As<Output>())
            pOutput->DisconnectInput();
        // From here on Held finds the holder empty, so no other thread can get a new reference and
        // the count can only fall.
        const Channel last = std::exchange(channel, {});
        // Waiting with the lock held could block for good, as a call in progress may need Held to
        // finish. The lock must be taken just once on this thread, or the recursive mutex would
        // stay closed.
        lock.unlock();
        // Release returns the count that is left, so an AddRef and Release pair reads it. At 1
        // only the reference in last remains and no other thread is still in the channel.
        if (IKvUnknown* pChannel = last.template As<IKvUnknown>())
            EXPECT_TRUE(Eventually([pChannel] { return pChannel->AddRef(), pChannel->Release() == 1; }));
        // Locked again for the caller, which opens the next channel under it. The last reference
        // goes when this method returns, before that channel is created.
        lock.lock();
    }

    // A reference of the caller's own, taken under the host's lock; the calls on it are made outside it.
    template <class Channel>
    Channel Held(const Channel& channel)
    {
        // Copying the holder adds a reference, and the lock keeps the copy from meeting a
        // replacement halfway.
        const std::scoped_lock lock(m_host);
        return channel;
    }

    void OnExtensionData(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        // Passes the data to the share's relay, whose route hands it to the receiver and the
        // parser in the callback set by SetUp.
        m_shareRelay.SendExtensionData({pData, ulLen});
    }
    void OnEncodeError(const char*, uint32_t) override {}

    // Declared first and so destroyed last, which keeps the library loaded while the other members
    // go.
    CLoadedEngine m_engine;
    std::optional<CTraceLog> m_log;
    CTestCipher m_cipher;
    CRelay m_relay;
    CRelay m_shareRelay;
    // Bound when the fixture is built, so the relays have to be declared before the routes.
    Route& m_route = m_relay.AddRoute();
    Route& m_shareRoute = m_shareRelay.AddRoute();
    RefPtr<CFrameCollector> m_pScreen = MakeComponent<CFrameCollector>();
    RefPtr<CShareCollector> m_pShareScreen = MakeComponent<CShareCollector>();
    RefPtr<CShareCollector> m_pCursors = MakeComponent<CShareCollector>();
    CallSession m_session;
    ShareSession m_shareSession;
    RefPtr<IASSession> m_pParseSession; // a session has one channel for each sender
    CallSender m_sender;
    ShareSender m_shareSender;
    // Each observer refers to the sender's holder declared above it, which therefore outlives the
    // observer.
    CHostObserver<CallSender> m_observer{m_sender};
    CHostObserver<ShareSender> m_shareObserver{m_shareSender};
    // Recursive, so that a callback arriving on a thread that already holds the lock, as Reconnect
    // does while it calls channels, can still use Held.
    std::recursive_mutex m_host;
    CallReceiver m_receiver;
    ShareReceiver m_shareReceiver;
    ShareParser m_shareParser;
    RefPtr<IVideoRepeater> m_pRepeater;
    RefPtr<IASRepeater> m_pShareRepeater;
};

INSTANTIATE_TEST_SUITE_P(Kinds, LoadedCallTest, testing::ValuesIn(kKinds),
                         [](const auto& info) { return info.param.szName; });

TEST_P(LoadedCallTest, RunsWhileSettingsChangeAndEndsMidStream)
{
    // Both sinks have to show this many more frames after the last replacement, and the parser,
    // where there is one, has to deliver as many bitstreams.
    constexpr size_t kWantedFrames = 20;
    constexpr uint32_t kReconnects = 12;
    // Two flags, so that the settings can stop first while frames still flow into the repeaters
    // that are being taken down.
    std::atomic<bool> bStreaming = true;
    std::atomic<bool> bChanging = true;
    // The thread refers to the flag, which must outlive it, but has its own copy of the step. The
    // period is the pause between steps, so the time a step takes comes on top.
    const auto repeat = [](std::atomic<bool>& bGoesOn, uint32_t ulPeriodMs, auto step) {
        return std::thread([&bGoesOn, ulPeriodMs, step] {
            for (uint32_t n = 0; bGoesOn; ++n, SleepMs(ulPeriodMs))
                step(n);
        });
    };
    const auto lossy = [](CRelay& relay, Route& route, uint32_t n) {
        // The loss changes every 25 steps, about half a second: 0, then 0.05, then 0.1, and from n
        // = 75 on 0 again.
        relay.Alter(route, [n](Route& changed) { changed.dLoss = n / 25 % 3 * 0.05; });
    };
    std::thread streams[] = {
        repeat(bStreaming, kFrameMs,
               [&](uint32_t n) {
                   lossy(m_relay, m_route, n);
                   SendFrame(static_cast<int>(n));
                   // Moves the relay's time on by one frame's length after the frame has gone to
                   // the repeater.
                   m_relay.Advance(kFrameMs);
               }),
        repeat(bStreaming, kFrameMs,
               [&](uint32_t n) {
                   lossy(m_shareRelay, m_shareRoute, n);
                   // Ids start at 1, so SendScreen never sees 0.
                   SendScreen(n + 1);
                   m_shareRelay.Advance(kFrameMs);
               }),
    };
    std::atomic<uint32_t> ulReconnects = 0;
    // Two threads run ChangeSettings at once with different numbers, so they often set opposite
    // values on the same channels. The third replaces channels ten times a second.
    std::thread changes[] = {repeat(bChanging, 1, [&](uint32_t n) { ChangeSettings(n); }),
                             repeat(bChanging, 3, [&](uint32_t n) { ChangeSettings(n * 7 + 1); }),
                             repeat(bChanging, 100, [&](uint32_t n) {
                                 // The twelve steps replace the receiver and the share's receiver
                                 // three times each and go through the other three cases twice.
                                 // The counter rises after Reconnect has returned, so once it
                                 // reads 12 no replacement is still under way.
                                 if (n < kReconnects)
                                     Reconnect(n), ulReconnects = n + 1;
                             })};

    // The last channels of each kind play on, and the camera's learns the time from the next sender report.
    ASSERT_TRUE(Eventually([&] { return ulReconnects == kReconnects; }));
    // Counted after the last replacement, so what follows is the work of the channels now in place
    // and not of earlier ones.
    const size_t shown = m_pScreen->Count();
    const size_t shared = m_pShareScreen->Count();
    const uint32_t ulParsed = m_shareObserver.ulBitstreams;
    // An earlier receiver may have set this already; clearing it makes the wait depend on a sender
    // report that comes from now on.
    m_observer.bTimed = false;
    EXPECT_TRUE(Eventually([&] {
        // The parser's part is waived for the kind of share that has none, as its counter would
        // stay at 0.
        return m_pScreen->Count() >= shown + kWantedFrames && m_pShareScreen->Count() >= shared + kWantedFrames &&
               (!GetParam().bParsed || m_shareObserver.ulBitstreams >= ulParsed + kWantedFrames) && m_observer.bTimed;
    }));
    {
        // Torn down while frames flow and settings change.
        const std::scoped_lock lock(m_host);
        // Unlike in LetGo nothing waits here: another thread may still hold a copy, and whoever
        // drops the last reference ends the channel.
        m_receiver.Reset();
        m_shareReceiver.Reset();
        m_shareParser.Reset();
    }
    // Up to here the settings threads have gone on, and their calls on the emptied holders return
    // kNoInterface.
    bChanging = false;
    for (std::thread& thread : changes)
        thread.join();
    {
        // The repeaters let go of the senders while they deliver to them.
        const std::scoped_lock lock(m_host);
        // The streaming threads are still running. One that asks for a repeater now waits in Held
        // and then gets null, while a frame already being delivered keeps its own reference.
        Query<IVideoOutput>(m_pRepeater)->DisconnectInput();
        Query<IASOutput>(m_pShareRepeater)->DisconnectInput();
        m_pRepeater.Reset();
        m_pShareRepeater.Reset();
    }
    bStreaming = false;
    // These threads use the relays and the locals above, so they have to end before the test
    // returns.
    for (std::thread& thread : streams)
        thread.join();

    using Sizes = std::set<std::pair<uint32_t, uint32_t>>;
    // Reduces any number of frames to the distinct sizes among them; how often each was seen does
    // not count.
    const auto sizesOf = [](const auto& frames, auto size) {
        Sizes sizes;
        for (const auto& frame : frames)
            sizes.insert({size(frame).ulWidth, size(frame).ulHeight});
        return sizes;
    };
    // The sets must match exactly. A camera call fails if one of its levels was never shown, and
    // also if a frame of any other size got through.
    const Sizes both{{kSmallSize.ulWidth, kSmallSize.ulHeight}, {kSize.ulWidth, kSize.ulHeight}};
    const Sizes room{{kRoomSize.ulWidth, kRoomSize.ulHeight}};
    const Sizes full{{kSize.ulWidth, kSize.ulHeight}};
    EXPECT_EQ(sizesOf(m_pScreen->Frames(),
                      [](const CFrameCollector::Received& frame) {
                          const VideoRegion region = ViewOf(frame.pFrame).region;
                          return VideoSize{region.ulWidth, region.ulHeight};
                      }),
              GetParam().bRoom ? room : both);
    EXPECT_EQ(sizesOf(m_pShareScreen->Sizes(), [](VideoSize size) { return size; }), GetParam().bLayered ? both : full);
    // Set once and not cleared in between, so this covers every receiver of the run, with its
    // loss, reordering and replacements.
    EXPECT_FALSE(m_observer.bDecoderFailed);
    EXPECT_FALSE(m_shareObserver.bDecoderFailed);
}

} // namespace
} // namespace vantu::test
