// A host that destroys an engine while it still holds handles of it, some of them at work: through the library as a
// host loads it. The engine lets go of them itself, so that nothing of them runs or is left once it is gone, and the
// handles are refused from then on like any other that is not live.
#include "facade/support/host.h"
#include "facade/support/speaker.h"
#include "support/wait.h"
#include "vantu/veneer/room_channels.h"

#include <atomic>
#include <cstdio>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include "render/support/test_window.h"
#include "virtual_camera/virtual_camera.h"
#endif

namespace vantu::test {
namespace {

// Destroys engines, single handles and both ends of a connection while they are still in use, and
// checks the results, the traces and the packets that follow. Tables of lambdas say how a handle
// is made, connected and destroyed; the parameterised tests run the same steps over the rows. The
// fixture holds two sets of engines, so that a handle whose own engine has gone can still be
// offered to a live facade of its kind. The lambdas read g_pContent and g_hWindow, which the
// fixture's constructor fills, so they may run only inside a test.
constexpr uint32_t kSSRC = 0x7EA2;
constexpr uint8_t kRoomPayloadType = 96;
constexpr VideoSize kPictureSize{176, 144};
// Baseline at level 2, whose pictures are CIF.
constexpr H264Capability kRoomCapability{{66 << kH264IdcShift, 20 << kH264IdcShift, 1'000'000},
                                         kPacketizationNonInterleaved};

// The picture is I420: 176 * 144 = 25344 bytes of Y and half as many again for U and V, 38016 in
// all. The value 128 throughout gives a mid grey without colour. The vector is static, so a
// pointer into it stays valid after the lambda that passed it on has returned.
const std::vector<uint8_t>& GreyPicture()
{
    static const std::vector<uint8_t> picture(size_t{kPictureSize.ulWidth} * kPictureSize.ulHeight * 3 / 2, 128);
    return picture;
}

// Counts what the engine's channels send, so that a test can wait until they are at work.
template <class Sink>
struct CCountingSink final : Sink
{
    // May run on a thread of the engine while the test's thread reads the counts, hence the atomic
    // and the mutex. The total goes up before the channel's own count, so a reader that has seen
    // ulPackets rise cannot conclude that PacketsOf has risen too. The bytes are not looked at.
    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t*, uint32_t) override
    {
        ++ulPackets;
        const std::lock_guard lock(m_mutex);
        ++m_packetsOf[ulSSRC];
        return kOk;
    }

    // Uses find because operator[] would add an entry for an SSRC that has sent nothing, and
    // cannot be called in a const method. An unknown SSRC gives 0.
    uint32_t PacketsOf(uint32_t ulSSRC) const
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_packetsOf.find(ulSSRC);
        return it == m_packetsOf.end() ? 0 : it->second;
    }

    std::atomic<uint32_t> ulPackets = 0;

private:
    mutable std::mutex m_mutex;
    // The counts only grow, for as long as the sink lives. A test that waits on one has to use an
    // SSRC that has not sent before through the same sink.
    std::map<uint32_t, uint32_t> m_packetsOf;
};

enum class EngineKind
{
    kCamera,
    kRoom,
    kSharing,
};

// One engine of each kind, with the handles of theirs that another engine's handles need.
class CEngines
{
public:
    // The engines get the addresses of this object's sinks, so the sinks must outlive them: the
    // destructor's body destroys the engines before the members go. An engine that could not be
    // made and whose pointer is null is passed over there by IsLive.
    explicit CEngines(GVeneer& veneer) : m_veneer(veneer)
    {
        EXPECT_OK(veneer.CreateVideoEngine(&cameraSink, &pCamera));
        EXPECT_OK(veneer.CreateVideoEngine2(&roomSink, &pRoom));
        EXPECT_OK(veneer.CreateASEngine(&sharingSink, &pSharing));
    }
    // Takes down only what the test has left. After Destroy(kRoom) pRoom is null, and the sender
    // is not touched: its engine took it along, and Send2() would follow the null pointer.
    // Otherwise the sender goes before its engine, so that the engine does not find it left over.
    ~CEngines()
    {
        if (m_hRoomSender && pRoom) // one left goes with its engine
            EXPECT_OK(Send2().DestroySendChannel(m_hRoomSender));
        for (const EngineKind kind : {EngineKind::kCamera, EngineKind::kRoom, EngineKind::kSharing}) {
            if (IsLive(kind))
                EXPECT_OK(Destroy(kind));
        }
    }
    // A copy would destroy the same engines a second time, and the engines know the sinks by their
    // address.
    CEngines(const CEngines&) = delete;
    CEngines& operator=(const CEngines&) = delete;

    // The pointer becomes null before the call into the library, so the engine counts as gone
    // whatever the call returns and the destructor does not try again. Ask IsLive first: a second
    // call for the same kind would pass null on. The kFailed at the end is for a value outside the
    // enumeration.
    KvResult Destroy(EngineKind kind)
    {
        switch (kind) {
        case EngineKind::kCamera: return m_veneer.DestroyVideoEngine(std::exchange(pCamera, nullptr));
        case EngineKind::kRoom: return m_veneer.DestroyVideoEngine2(std::exchange(pRoom, nullptr));
        case EngineKind::kSharing: return m_veneer.DestroyASEngine(std::exchange(pSharing, nullptr));
        }
        return kFailed;
    }

    GVeneer& Veneer() const { return m_veneer; }

    bool IsLive(EngineKind kind) const
    {
        switch (kind) {
        case EngineKind::kCamera: return pCamera != nullptr;
        case EngineKind::kRoom: return pRoom != nullptr;
        case EngineKind::kSharing: return pSharing != nullptr;
        }
        return false;
    }

    // These shortcuts fetch the facade through the engine at each call and do not test the
    // engine's pointer. Once a kind has been destroyed, its shortcuts must not be used in this
    // set, which is why a left-over handle is tried through the peers.
    VideoCapture& Capture() const { return *pCamera->GetVideoCapture(); }
    VideoSendChannel& Send() const { return *pCamera->GetVideoSendChannel(); }
    VideoRecvChannel& Recv() const { return *pCamera->GetVideoRecvChannel(); }
    VideoParseChannel& Parse() const { return *pCamera->GetVideoParseChannel(); }
    VideoRenderer& Render() const { return *pCamera->GetVideoRenderer(); }
    VideoWallRenderer& Wall() const { return *pCamera->GetVideoWallRenderer(); }
    VideoSendChannel2& Send2() const { return *pRoom->GetVideoSendChannel2(); }
    VideoRecvChannel2& Recv2() const { return *pRoom->GetVideoRecvChannel2(); }
    ASRecvChannel& SharingRecv() const { return *pSharing->GetASRecvChannel(); }
    ASVideoRecvChannel& SharingVideoRecv() const { return *pSharing->GetASVideoRecvChannel(); }
    ASCapture& SharingCapture() const { return *pSharing->GetASCapture(); }

    // A room sender that encodes what it is given, made once.
    VideoSend2Handle RoomSender()
    {
        // The first call makes the sender and gives it its capability; later calls return the same
        // handle. As long as the handle is null, the next call tries again.
        if (!m_hRoomSender) {
            EXPECT_OK(Send2().CreateSendChannel(kSSRC, kRoomPayloadType, kVideoChannelTypeH264, 0, &m_hRoomSender));
            EXPECT_OK(Send2().SetCapabilityParameter(m_hRoomSender, &kRoomCapability, false));
        }
        return m_hRoomSender;
    }

    // Until a channel of the engine has sent something.
    [[nodiscard]] bool Sends(EngineKind kind) const
    {
        // Goes by the total of the engine's sink, not by one channel. It is true at once if the
        // engine has sent before, so it shows that a certain handle is at work only if nothing
        // else has sent through that engine.
        return Eventually([&] {
            switch (kind) {
            case EngineKind::kCamera: return cameraSink.ulPackets > 0;
            case EngineKind::kRoom: return roomSink.ulPackets > 0;
            case EngineKind::kSharing: return sharingSink.ulPackets > 0;
            }
            return false;
        });
    }

    CCountingSink<VideoEngineSink> cameraSink;
    CCountingSink<VideoEngine2Sink> roomSink;
    CCountingSink<ASEngineSink> sharingSink;
    // Null stands for an engine that was destroyed or not made; IsLive and the destructor go by
    // that.
    VideoEngine* pCamera = nullptr;
    VideoEngine2* pRoom = nullptr;
    ASEngine* pSharing = nullptr;

private:
    GVeneer& m_veneer;
    VideoSend2Handle m_hRoomSender = nullptr;
};

// A kind of handle that the host leaves when it destroys its engine.
struct LeftOver
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores only.
    const char* szName;
    // The engine that the test destroys. It must be the one that owns the handle returned by
    // `make`, or that handle would still be live afterwards and its Destroy would not be refused.
    EngineKind engine;
    // Makes the handle in `own` and sets it to work where it has work; `peers` lends it what it feeds.
    std::function<const void*(CEngines& own, CEngines& peers)> make;
    // The handle's Destroy, through the facade of its kind in `peers`, with the site of its trace.
    const char* szPeerDestroy;
    // Runs only after the handle's own engine has gone, and is expected to refuse the handle, not
    // to destroy it.
    std::function<KvResult(CEngines& peers, const void* handle)> destroy;
};

// The tables carry handles as const void*, so that one type of row fits all kinds, and this turns
// them back. The compiler cannot check the type: a row has to name in its destroy the type that
// its make returned, since a static_cast from void* does not adjust the pointer.
template <class Handle>
Handle As(const void* handle)
{
    return static_cast<Handle>(const_cast<void*>(handle));
}

#ifdef _WIN32
// The window of the cases that show pictures.
HWND g_hWindow = nullptr;
#endif
// The library's components, of which the relays' far end is made.
GContent* g_pContent = nullptr;

// The far end's stream, handed to a receive channel that feeds a send channel, until that sender has sent and some
// frames more: the receive channel still has pictures under way when the engine goes.
template <class Deliver>
void Relay(Stream stream, Deliver deliver, const std::function<bool()>& sent)
{
    constexpr uint32_t kFramesAfter = 15;
    // The speaker lives only within this call, so no new packet comes in once Relay has returned.
    // What is under way when the engine goes is what the last frames left in the channels.
    CSpeaker speaker(*g_pContent, stream, {});
    // Hands on what one run of the speaker yields. RTCP is left out, so `deliver` has to deal with
    // the other ways only. Its results are not checked; what counts is that the sender sends in
    // the end.
    const auto run = [&] {
        for (const CWire::Packet& packet : speaker.Run()) {
            if (packet.way != CWire::Way::kRtcp)
                (void)deliver(packet);
        }
    };
    // The run is part of the condition because nothing else drives the speaker: whenever
    // Eventually asks, a further piece of the stream is fed in first.
    EXPECT_TRUE(Eventually([&] {
        run();
        return sent();
    }));
    // If the speaker is at frame 4 when the sender has first sent, the wait below goes on to frame
    // 19. The first wait shows that the path works from end to end, the second gives it more
    // pictures to be busy with.
    const uint32_t ulSentAt = speaker.Frames();
    EXPECT_TRUE(Eventually([&] {
        run();
        return speaker.Frames() >= ulSentAt + kFramesAfter;
    }));
}

uint32_t Length(const CWire::Packet& packet)
{
    return static_cast<uint32_t>(packet.bytes.size());
}

// A camera send channel that sends again what it is given, with its observer on.
VideoSendHandle RelaySender(CEngines& engines)
{
    // Sends under kSSRC, while the receiver that feeds it listens to kSpeakerSSRC, so that both
    // can live in one session. `engines` may be the test's own set or the peers, depending on
    // where the row wants the sender. The ladder and the bandwidth are given before the caller
    // connects the channel, so it is set up when the first picture comes.
    VideoSendHandle hSender = nullptr;
    EXPECT_OK(engines.Send().CreateSendChannel(kSSRC, 0, &hSender));
    Ladder(engines.Veneer(), kCameraSize, false).GiveTo(engines.Send(), hSender);
    EXPECT_OK(engines.Send().UpdateUplinkBandwidth(hSender, CHost::kFastLink, 0));
    EXPECT_OK(engines.Send().SetBitstreamObserver(hSender, 1));
    return hSender;
}

// A sharing send channel that sends again the share that it is given, with its observer on.
ASSendHandle SharingRelaySender(CEngines& engines)
{
    constexpr uint32_t kOneFullRateViewer = 0x00'01'00'00;
    ASSendChannel& send = *engines.pSharing->GetASSendChannel();
    // As with the camera's sender, all settings are made before RelayShare connects the channel
    // and the first packet comes in.
    ASSendHandle hSender = nullptr;
    EXPECT_OK(send.CreateSendChannel(kSSRC, 0, &hSender));
    EXPECT_OK(send.UpdateSubscriptionInfo(hSender, &kOneFullRateViewer));
    EXPECT_OK(send.UpdateNetworkBandwidth(hSender, CHost::kFastLink, 0));
    EXPECT_OK(send.SetBitstreamObserver(hSender, 1));
    return hSender;
}

// A sharing or sharing-as-video receive channel, made by `create`, relaying the far end's share to a sharing send
// channel until that has sent; the send channel is what is left.
template <class Handle, class Recv, class Create>
ASSendHandle RelayShare(CEngines& own, Recv& recv, Stream stream, Create create)
{
    // The caller names only Handle; the other types follow from the arguments. The receiver is
    // made and connected before a packet is delivered. Both handles stay behind in the sharing
    // engine, but only the sender is returned, so it is the one whose refusal the test looks at.
    Handle hReceiver = nullptr;
    EXPECT_OK(create(&hReceiver));
    const ASSendHandle hSender = SharingRelaySender(own);
    EXPECT_OK(recv.ConnectASSendChannel(hReceiver, hSender));
    // A share may arrive in two ways with an entry of their own: extension data goes to
    // ReceiveExtensionData, the rest is taken as RTP with the present time as its arrival. Both
    // lambdas refer to locals, which is fine because Relay is done with them when it returns.
    Relay(
        stream,
        [&](const CWire::Packet& packet) {
            return packet.way == CWire::Way::kExtension
                       ? recv.ReceiveExtensionData(hReceiver, 0, packet.bytes.data(), Length(packet), 0)
                       : recv.ReceiveRTPPacket(hReceiver, packet.bytes.data(), Length(packet), SystemNowMs());
        },
        [&] { return own.sharingSink.ulPackets > 0; });
    return hSender;
}

// The lambdas are stored when the program starts but run only in the test's body, after the
// fixture has set the window and the content. `own` is the set that loses an engine, while `peers`
// stays whole, so a feeder in `own` may lead into a sender there. Where a row leaves several
// handles, it returns the one to be tried again.
const LeftOver kLeftOvers[] = {
    {"RoomSenderEncodingInsertedPictures", EngineKind::kRoom,
     [](CEngines& own, CEngines&) -> const void* {
         // One picture is inserted, and the wait for a packet makes sure that the encoder has
         // worked before the engine goes. The handle is also kept in the set, whose destructor has
         // to pass it over once pRoom is null.
         const VideoSend2Handle hSender = own.RoomSender();
         EXPECT_OK(own.Send2().InsertOneFrame(hSender, GreyPicture().data(), kPictureSize.ulWidth,
                                              kPictureSize.ulHeight, false));
         EXPECT_TRUE(own.Sends(EngineKind::kRoom));
         return hSender;
     },
     "CVeneer_VideoSendChannel2::DestroySendChannel",
     [](CEngines& peers, const void* h) { return peers.Send2().DestroySendChannel(As<VideoSend2Handle>(h)); }},
    {"RoomReceiver", EngineKind::kRoom,
     [](CEngines& own, CEngines&) -> const void* {
         // An idle receiver: no packet comes in, so this row is about the handle alone.
         VideoRecv2Handle hReceiver = nullptr;
         EXPECT_OK(own.Recv2().CreateRecvChannel(kSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0, &hReceiver));
         return hReceiver;
     },
     "CVeneer_VideoRecvChannel2::DestroyRecvChannel",
     [](CEngines& peers, const void* h) { return peers.Recv2().DestroyRecvChannel(As<VideoRecv2Handle>(h)); }},
    {"CameraSender", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         VideoSendHandle hSender = nullptr;
         EXPECT_OK(own.Send().CreateSendChannel(kSSRC, 0, &hSender));
         return hSender;
     },
     "CVeneer_VideoSendChannel::DestroySendChannel",
     [](CEngines& peers, const void* h) { return peers.Send().DestroySendChannel(As<VideoSendHandle>(h)); }},
    {"CameraReceiver", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         VideoRecvHandle hReceiver = nullptr;
         EXPECT_OK(own.Recv().CreateRecvChannel(kSSRC, 0, &hReceiver));
         // With the callback on, the receiver also has its optional data grabber when the engine
         // goes.
         EXPECT_OK(own.Recv().EnableVideoDataCB(hReceiver, 1));
         return hReceiver;
     },
     "CVeneer_VideoRecvChannel::DestroyRecvChannel",
     [](CEngines& peers, const void* h) { return peers.Recv().DestroyRecvChannel(As<VideoRecvHandle>(h)); }},
    {"CameraParser", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         VideoParseHandle hParser = nullptr;
         EXPECT_OK(own.Parse().CreateParseChannel(kSSRC, &hParser));
         return hParser;
     },
     "CVeneer_VideoParseChannel::DestroyParseChannel",
     [](CEngines& peers, const void* h) { return peers.Parse().DestroyParseChannel(As<VideoParseHandle>(h)); }},
    {"StillImageFeedingARoomSender", EngineKind::kCamera,
     [](CEngines& own, CEngines& peers) -> const void* {
         // The source belongs to the test's own camera engine and feeds a room sender of the
         // peers. The camera engine therefore goes while the consumer lives on in another engine,
         // and the packets that show the source at work are counted by the peers' room sink. The
         // source is connected before it is started, as in the rows below that start something.
         const VideoFormat format{vtI420, kPictureSize.ulWidth, kPictureSize.ulHeight};
         IStillImageSource* hSource = nullptr;
         EXPECT_OK(own.Capture().CreateStillImageSource(GreyPicture().data(), &format, nullptr, 30, &hSource));
         EXPECT_OK(own.Capture().ConnectStillImageToSendChannel2(hSource, peers.RoomSender()));
         EXPECT_OK(own.Capture().StartStillImageSource(hSource));
         EXPECT_TRUE(peers.Sends(EngineKind::kRoom));
         return hSource;
     },
     "CVeneer_VideoCapture::DestroyStillImageSource",
     [](CEngines& peers, const void* h) { return peers.Capture().DestroyStillImageSource(As<IStillImageSource*>(h)); }},
    {"LoginScreenFeedingARoomSender", EngineKind::kCamera,
     [](CEngines& own, CEngines& peers) -> const void* {
         // The same path as the still image, except that no picture is handed in: the source
         // supplies its own.
         IHBLoginSource* hSource = nullptr;
         EXPECT_OK(own.Capture().HBLoginSource_Create(&hSource));
         EXPECT_OK(own.Capture().ConnectHBLoginToSendChannel2(hSource, peers.RoomSender()));
         EXPECT_OK(own.Capture().HBLoginSource_Start(hSource));
         EXPECT_TRUE(peers.Sends(EngineKind::kRoom));
         return hSource;
     },
     "CVeneer_VideoCapture::HBLoginSource_Destroy",
     [](CEngines& peers, const void* h) { return peers.Capture().HBLoginSource_Destroy(As<IHBLoginSource*>(h)); }},
    {"MixerFeedingARoomSender", EngineKind::kCamera,
     [](CEngines& own, CEngines& peers) -> const void* {
         // Port 1 is added, but nothing is connected to it. The packets of the peers' sender thus
         // come from what the mixer puts out over its background, which is enough to have it at
         // work when its engine goes.
         VideoMixerHandle hMixer = nullptr;
         EXPECT_OK(own.Capture().VideoMixer_Create(&hMixer));
         EXPECT_OK(own.Capture().VideoMixer_SetBackground(hMixer, GreyPicture().data(), kPictureSize.ulWidth,
                                                          kPictureSize.ulHeight));
         EXPECT_OK(own.Capture().VideoMixer_AddInputPort(hMixer, 1));
         EXPECT_OK(own.Capture().ConnectMixerToSendChannel2(hMixer, peers.RoomSender()));
         EXPECT_OK(own.Capture().VideoMixer_Start(hMixer));
         EXPECT_TRUE(peers.Sends(EngineKind::kRoom));
         return hMixer;
     },
     "CVeneer_VideoCapture::VideoMixer_Destroy",
     [](CEngines& peers, const void* h) { return peers.Capture().VideoMixer_Destroy(As<VideoMixerHandle>(h)); }},
    {"SharingSender", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         // From here to the relays the rows only create a handle. They can all use kSSRC, because
         // the fixture builds new engines for each test.
         ASSendHandle hSender = nullptr;
         EXPECT_OK(own.pSharing->GetASSendChannel()->CreateSendChannel(kSSRC, 0, &hSender));
         return hSender;
     },
     "CVeneer_ASSendChannel::DestroySendChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASSendChannel()->DestroySendChannel(As<ASSendHandle>(h));
     }},
    {"SharingReceiver", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASRecvHandle hReceiver = nullptr;
         EXPECT_OK(own.pSharing->GetASRecvChannel()->CreateRecvChannel(kSSRC, 0, false, &hReceiver));
         return hReceiver;
     },
     "CVeneer_ASRecvChannel::DestroyRecvChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASRecvChannel()->DestroyRecvChannel(As<ASRecvHandle>(h));
     }},
    {"SharingParser", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASParseHandle hParser = nullptr;
         EXPECT_OK(own.pSharing->GetASParseChannel()->CreateParseChannel(kSSRC, &hParser));
         return hParser;
     },
     "CVeneer_ASParseChannel::DestroyParseChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASParseChannel()->DestroyParseChannel(As<ASParseHandle>(h));
     }},
    {"SharingAsVideoSender", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASVideoSendHandle hSender = nullptr;
         EXPECT_OK(own.pSharing->GetASVideoSendChannel()->CreateSendChannel(kSSRC, 0, &hSender));
         return hSender;
     },
     "CVeneer_ASVideoSendChannel::DestroySendChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASVideoSendChannel()->DestroySendChannel(As<ASVideoSendHandle>(h));
     }},
    {"SharingAsVideoReceiver", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASVideoRecvHandle hReceiver = nullptr;
         EXPECT_OK(own.pSharing->GetASVideoRecvChannel()->CreateRecvChannel(kSSRC, 0, &hReceiver));
         return hReceiver;
     },
     "CVeneer_ASVideoRecvChannel::DestroyRecvChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASVideoRecvChannel()->DestroyRecvChannel(As<ASVideoRecvHandle>(h));
     }},
    {"SharingAsVideoParser", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASVideoParseHandle hParser = nullptr;
         EXPECT_OK(own.pSharing->GetASVideoParseChannel()->CreateParseChannel(kSSRC, &hParser));
         return hParser;
     },
     "CVeneer_ASVideoParseChannel::DestroyParseChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASVideoParseChannel()->DestroyParseChannel(As<ASVideoParseHandle>(h));
     }},
    {"CameraReceiverRelayingToASender", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         // Receiver and sender belong to the same engine, which has to take down both ends of a
         // working connection. The sender is returned; the receiver is left as well but not tried
         // again afterwards.
         VideoRecvHandle hReceiver = nullptr;
         EXPECT_OK(own.Recv().CreateRecvChannel(kSpeakerSSRC, 0, &hReceiver));
         const VideoSendHandle hSender = RelaySender(own);
         EXPECT_OK(own.Recv().ConnectToSendChannel(hReceiver, hSender));
         Relay(
             Stream::kCamera,
             [&](const CWire::Packet& packet) {
                 return own.Recv().ReceiveRTPPacket(hReceiver, packet.bytes.data(), Length(packet), SystemNowMs());
             },
             [&] { return own.cameraSink.ulPackets > 0; });
         return hSender;
     },
     "CVeneer_VideoSendChannel::DestroySendChannel",
     [](CEngines& peers, const void* h) { return peers.Send().DestroySendChannel(As<VideoSendHandle>(h)); }},
    {"RoomReceiverRelayingToACameraSender", EngineKind::kRoom,
     [](CEngines& own, CEngines& peers) -> const void* {
         // This connection crosses engines: the receiver is in the test's own room engine, the
         // sender in the peers' camera engine. Only the room engine is destroyed, so the receiver
         // is the handle that must be refused. The wait is on the peers' camera sink, because the
         // relayed packets come out there.
         VideoRecv2Handle hReceiver = nullptr;
         EXPECT_OK(own.Recv2().CreateRecvChannel(kSpeakerSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0,
                                                 &hReceiver));
         const VideoSendHandle hSender = RelaySender(peers);
         EXPECT_OK(own.Recv2().ConnectToSendChannel(hReceiver, hSender));
         Relay(
             Stream::kRoomH264,
             [&](const CWire::Packet& packet) {
                 return own.Recv2().ReceiveRTPPacket(hReceiver, packet.bytes.data(), Length(packet), SystemNowMs());
             },
             [&] { return peers.cameraSink.ulPackets > 0; });
         return hReceiver;
     },
     "CVeneer_VideoRecvChannel2::DestroyRecvChannel",
     [](CEngines& peers, const void* h) { return peers.Recv2().DestroyRecvChannel(As<VideoRecv2Handle>(h)); }},
    {"SharingReceiverRelayingToASender", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASRecvChannel& recv = *own.pSharing->GetASRecvChannel();
         // The creation is passed in as a lambda because the two kinds of sharing receiver take
         // different arguments: this one has a bool that the sharing-as-video one lacks.
         return RelayShare<ASRecvHandle>(own, recv, Stream::kSharingData, [&](ASRecvHandle* phReceiver) {
             return recv.CreateRecvChannel(kSpeakerSSRC, 0, false, phReceiver);
         });
     },
     "CVeneer_ASSendChannel::DestroySendChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASSendChannel()->DestroySendChannel(As<ASSendHandle>(h));
     }},
    {"SharingAsVideoReceiverRelayingToASender", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASVideoRecvChannel& recv = *own.pSharing->GetASVideoRecvChannel();
         return RelayShare<ASVideoRecvHandle>(own, recv, Stream::kSharingVideo, [&](ASVideoRecvHandle* phReceiver) {
             return recv.CreateRecvChannel(kSpeakerSSRC, 0, phReceiver);
         });
     },
     "CVeneer_ASSendChannel::DestroySendChannel",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASSendChannel()->DestroySendChannel(As<ASSendHandle>(h));
     }},
#ifdef _WIN32
    {"CameraCaptureFeedingASender", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         // The device handle is given back as soon as the capture has been made from it, so that
         // only the capture and the sender are left. The capture starts last, when the sender has
         // its ladder and is connected.
         IVideoCapDevice* hDevice = nullptr;
         VideoCaptureHandle hCapture = nullptr;
         VideoSendHandle hSender = nullptr;
         EXPECT_OK(own.Capture().CreateDevice(nullptr, 0, &hDevice));
         EXPECT_OK(own.Capture().CreateCapture(hDevice, nullptr, FramesPerSecond(), &hCapture));
         EXPECT_OK(own.Capture().DestroyDevice(hDevice));
         EXPECT_OK(own.Send().CreateSendChannel(kSSRC, 0, &hSender));
         Ladder(own.Veneer(), {320, 180}, false).GiveTo(own.Send(), hSender);
         EXPECT_OK(own.Capture().ConnectCaptureToSendChannel(hCapture, hSender));
         EXPECT_OK(own.Capture().StartCapture(hCapture));
         EXPECT_TRUE(own.Sends(EngineKind::kCamera));
         return hCapture;
     },
     "CVeneer_VideoCapture::DestroyCapture",
     [](CEngines& peers, const void* h) { return peers.Capture().DestroyCapture(As<VideoCaptureHandle>(h)); }},
    {"CameraDevice", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         IVideoCapDevice* hDevice = nullptr;
         EXPECT_OK(own.Capture().CreateDevice(nullptr, 0, &hDevice));
         return hDevice;
     },
     "CVeneer_VideoCapture::DestroyDevice",
     [](CEngines& peers, const void* h) { return peers.Capture().DestroyDevice(As<IVideoCapDevice*>(h)); }},
    {"CameraDeviceMaker", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         IVideoCapDeviceMaker* hMaker = nullptr;
         EXPECT_OK(own.Capture().CreateDeviceMaker(&hMaker));
         return hMaker;
     },
     "CVeneer_VideoCapture::DestroyDeviceMaker",
     [](CEngines& peers, const void* h) { return peers.Capture().DestroyDeviceMaker(As<IVideoCapDeviceMaker*>(h)); }},
    {"RendererShowingACamera", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         // The renderer is returned, but the capture that feeds it is left running as well. There
         // is no wait for a picture here, because showing one sends no packet that a sink could
         // count.
         IVideoCapDevice* hDevice = nullptr;
         VideoCaptureHandle hCapture = nullptr;
         IVideoRenderer* hRenderer = nullptr;
         EXPECT_OK(own.Capture().CreateDevice(nullptr, 0, &hDevice));
         EXPECT_OK(own.Capture().CreateCapture(hDevice, nullptr, FramesPerSecond(), &hCapture));
         EXPECT_OK(own.Capture().DestroyDevice(hDevice));
         EXPECT_OK(own.Render().CreateRenderer(g_hWindow, &hRenderer));
         EXPECT_OK(own.Capture().ConnectCaptureToRenderer(hCapture, hRenderer));
         EXPECT_OK(own.Capture().StartCapture(hCapture));
         return hRenderer;
     },
     "CVeneer_VideoRenderer::DestroyRenderer",
     [](CEngines& peers, const void* h) { return peers.Render().DestroyRenderer(As<IVideoRenderer*>(h)); }},
    {"WallTile", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         // A tile is made on a wall, so the engine finds both left over. The next row leaves a
         // wall that has no tile.
         const VantuRect area{0, 0, 320, 180};
         IVideoWallRenderer* hWall = nullptr;
         IVideoWallSubRenderer* hTile = nullptr;
         EXPECT_OK(own.Wall().CreateRenderer(g_hWindow, &area, &hWall));
         EXPECT_OK(own.Wall().CreateSubRenderer(hWall, &hTile));
         return hTile;
     },
     "CVeneer_VideoWallRenderer::DestroySubRenderer",
     [](CEngines& peers, const void* h) { return peers.Wall().DestroySubRenderer(As<IVideoWallSubRenderer*>(h)); }},
    {"Wall", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
         const VantuRect area{0, 0, 320, 180};
         IVideoWallRenderer* hWall = nullptr;
         EXPECT_OK(own.Wall().CreateRenderer(g_hWindow, &area, &hWall));
         return hWall;
     },
     "CVeneer_VideoWallRenderer::DestroyRenderer",
     [](CEngines& peers, const void* h) { return peers.Wall().DestroyRenderer(As<IVideoWallRenderer*>(h)); }},
    {"SharingCaptureFeedingASender", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         constexpr uint32_t kOneFullRateViewer = 0x00'01'00'00;
         constexpr uint32_t kFramesPerSecond = 15;
         // The same rectangle serves as the shared frame and as the refresh rect. The sender gets
         // its bandwidth and its viewer first, then the capture is connected, and it is started
         // last, so that what it takes has somewhere to go.
         const ASShareInfo source{.st = kShareFrame, .rgnFrame = {0, 0, 160, 96}};
         ASSendChannel& send = *own.pSharing->GetASSendChannel();
         ASCapture& capture = *own.pSharing->GetASCapture();
         ASSendHandle hSender = nullptr;
         ASCaptureHandle hCapture = nullptr;
         EXPECT_OK(send.CreateSendChannel(kSSRC, 0, &hSender));
         EXPECT_OK(send.UpdateNetworkBandwidth(hSender, CHost::kFastLink, 0));
         EXPECT_OK(send.UpdateSubscriptionInfo(hSender, &kOneFullRateViewer));
         EXPECT_OK(capture.CreateCapture(false, &hCapture));
         EXPECT_OK(capture.Share(hCapture, &source));
         EXPECT_OK(capture.SetRefreshRect(hCapture, &source.rgnFrame));
         EXPECT_OK(capture.ConnectASSendChannel(hCapture, hSender));
         EXPECT_OK(capture.Start(hCapture, kSSRC, kFramesPerSecond, false));
         EXPECT_TRUE(own.Sends(EngineKind::kSharing));
         return hCapture;
     },
     "CVeneer_ASCapture::DestroyCapture",
     [](CEngines& peers, const void* h) {
         return peers.pSharing->GetASCapture()->DestroyCapture(As<ASCaptureHandle>(h));
     }},
    {"SharingView", EngineKind::kSharing,
     [](CEngines& own, CEngines&) -> const void* {
         ASViewHandle hView = nullptr;
         EXPECT_OK(own.pSharing->GetASView()->CreateView(g_hWindow, &hView));
         return hView;
     },
     "CVeneer_ASView::DestroyView",
     [](CEngines& peers, const void* h) { return peers.pSharing->GetASView()->DestroyView(As<ASViewHandle>(h)); }},
#endif
};

// Two sets of engines, the test's own and the peers that lend it what it feeds.
class EngineTeardownFixture : public LoadedFacadeTest
{
protected:
    // The members are built by now, so both sets of engines exist. The globals are set here
    // because the tables are built before any fixture and cannot hold a window or a content of
    // their own. This Init is the fixture's own, apart from what the engines do, and the
    // destructor undoes it.
    EngineTeardownFixture()
    {
#ifdef _WIN32
        g_hWindow = m_window.Handle();
#endif
        g_pContent = &m_content;
        EXPECT_OK(m_content.Init());
    }
    // Goes the opposite way to the constructor: the engines first, the test's own before the
    // peers, and the content's Init last. The resets do nothing if the test has already let go of
    // the sets.
    ~EngineTeardownFixture() override
    {
        m_pOwn.reset();
        m_pPeers.reset();
        EXPECT_OK(m_content.Uninit());
    }

    GContent& m_content = *static_cast<GContent*>(Library().GetAPISet(kApiSetContent));
#ifdef _WIN32

    // Members are built in the order in which they are declared and go in reverse. The camera is
    // plugged in and the window is open before an engine is made, and both outlast the engines;
    // declaring the engines first would turn that round.
    const std::unique_ptr<CVirtualCamera> m_pCamera = CVirtualCamera::Plug();
    CTestWindow m_window{{320, 180}};
#endif
    std::unique_ptr<CEngines> m_pPeers = std::make_unique<CEngines>(m_veneer);
    std::unique_ptr<CEngines> m_pOwn = std::make_unique<CEngines>(m_veneer);
};

class EngineTeardownTest : public EngineTeardownFixture, public testing::WithParamInterface<LeftOver>
{
};

TEST_P(EngineTeardownTest, TheEngineLetsGoOfWhatTheHostLeftAndRefusesItAfterwards)
{
    const LeftOver& leftOver = GetParam();
    // `make` may leave more handles than it returns, such as the capture behind a renderer. Only
    // the returned one is looked for in the trace and tried again.
    const void* const handle = leftOver.make(*m_pOwn, *m_pPeers);
    ASSERT_NE(handle, nullptr);

    // The handle is still live here, so the engine has to find it and name it in its trace. The
    // result is kOk all the same: a handle left behind does not make the destroy fail.
    EXPECT_OK(m_pOwn->Destroy(leftOver.engine));
    EXPECT_TRUE(m_log.Has("HANDLE NOT BE DESTROYED! handle = " + TracedHandle(handle) + ". DO FORCE Uninit."))
        << m_log.Errors();

    // The log is emptied so that the refusal has to leave a trace of its own. The peers' engine of
    // the same kind is alive but did not make this handle, and must turn it away by its value, as
    // the handle's own engine has gone.
    m_log.Clear();
    EXPECT_EQ(leftOver.destroy(*m_pPeers, handle), kInvalidArgument);
    EXPECT_TRUE(
        m_log.Has(std::string(leftOver.szPeerDestroy) + "() invalid handle! handle = " + TracedHandle(handle) + "."))
        << m_log.Errors();

    // The fixture fails on what is still alive once the last engine has gone.
    m_pOwn.reset();
    m_pPeers.reset();
}

INSTANTIATE_TEST_SUITE_P(EachKind, EngineTeardownTest, testing::ValuesIn(kLeftOvers),
                         [](const testing::TestParamInfo<LeftOver>& info) { return info.param.szName; });

// One end of a connection that the host made and did not undo before it destroyed that end.
struct End
{
    const char* szDestroy; // the site of its Destroy's traces
    // Returns the handle without its type; `destroy` has to turn it back into the type with which
    // it was made.
    std::function<const void*(CEngines&)> make;
    std::function<KvResult(CEngines&, const void*)> destroy;
};

// Each end its own SSRC, so that two of a kind live side by side.
uint32_t NextSSRC()
{
    // The first call gives 0x7EA3, one above kSSRC, and the next 0x7EA4. The counter is not put
    // back between tests, so an end that replaces a destroyed one also gets an SSRC that no
    // earlier end had.
    static std::atomic<uint32_t> ulNext = kSSRC + 1;
    return ulNext++;
}

// Each call of `make` gives a new receiver with an SSRC of its own. The test of connected ends
// relies on that when it replaces the end that it has destroyed.
const End kCameraReceiver{
    "CVeneer_VideoRecvChannel::DestroyRecvChannel",
    [](CEngines& engines) -> const void* {
        VideoRecvHandle h = nullptr;
        EXPECT_OK(engines.Recv().CreateRecvChannel(NextSSRC(), 0, &h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Recv().DestroyRecvChannel(As<VideoRecvHandle>(h)); }};
const End kCameraSender{
    "CVeneer_VideoSendChannel::DestroySendChannel",
    [](CEngines& engines) -> const void* {
        VideoSendHandle h = nullptr;
        EXPECT_OK(engines.Send().CreateSendChannel(NextSSRC(), 0, &h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Send().DestroySendChannel(As<VideoSendHandle>(h)); }};
const End kRoomReceiver{
    "CVeneer_VideoRecvChannel2::DestroyRecvChannel",
    [](CEngines& engines) -> const void* {
        VideoRecv2Handle h = nullptr;
        EXPECT_OK(engines.Recv2().CreateRecvChannel(NextSSRC(), kRoomPayloadType, false, kVideoChannelTypeH264, 0, &h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Recv2().DestroyRecvChannel(As<VideoRecv2Handle>(h)); }};
const End kRoomSender{
    "CVeneer_VideoSendChannel2::DestroySendChannel",
    [](CEngines& engines) -> const void* {
        VideoSend2Handle h = nullptr;
        EXPECT_OK(engines.Send2().CreateSendChannel(NextSSRC(), kRoomPayloadType, kVideoChannelTypeH264, 0, &h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Send2().DestroySendChannel(As<VideoSend2Handle>(h)); }};
// kMixer adds this port when it is made, and the row that connects a receiver to it passes the
// same number, since a receiver is connected to one port of the mixer and not to the mixer as a
// whole.
constexpr uint32_t kMixerPort = 1;
const End kMixer{
    "CVeneer_VideoCapture::VideoMixer_Destroy",
    [](CEngines& engines) -> const void* {
        VideoMixerHandle h = nullptr;
        EXPECT_OK(engines.Capture().VideoMixer_Create(&h));
        EXPECT_OK(engines.Capture().VideoMixer_AddInputPort(h, kMixerPort));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Capture().VideoMixer_Destroy(As<VideoMixerHandle>(h)); }};
const End kStillImage{"CVeneer_VideoCapture::DestroyStillImageSource",
                      [](CEngines& engines) -> const void* {
                          const VideoFormat format{vtI420, kPictureSize.ulWidth, kPictureSize.ulHeight};
                          IStillImageSource* h = nullptr;
                          EXPECT_OK(
                              engines.Capture().CreateStillImageSource(GreyPicture().data(), &format, nullptr, 30, &h));
                          return h;
                      },
                      [](CEngines& engines, const void* h) {
                          return engines.Capture().DestroyStillImageSource(As<IStillImageSource*>(h));
                      }};
const End kLoginScreen{
    "CVeneer_VideoCapture::HBLoginSource_Destroy",
    [](CEngines& engines) -> const void* {
        IHBLoginSource* h = nullptr;
        EXPECT_OK(engines.Capture().HBLoginSource_Create(&h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Capture().HBLoginSource_Destroy(As<IHBLoginSource*>(h)); }};
const End kSharingReceiver{"CVeneer_ASRecvChannel::DestroyRecvChannel",
                           [](CEngines& engines) -> const void* {
                               ASRecvHandle h = nullptr;
                               EXPECT_OK(
                                   engines.pSharing->GetASRecvChannel()->CreateRecvChannel(NextSSRC(), 0, false, &h));
                               return h;
                           },
                           [](CEngines& engines, const void* h) {
                               return engines.pSharing->GetASRecvChannel()->DestroyRecvChannel(As<ASRecvHandle>(h));
                           }};
const End kSharingAsVideoReceiver{
    "CVeneer_ASVideoRecvChannel::DestroyRecvChannel",
    [](CEngines& engines) -> const void* {
        ASVideoRecvHandle h = nullptr;
        EXPECT_OK(engines.pSharing->GetASVideoRecvChannel()->CreateRecvChannel(NextSSRC(), 0, &h));
        return h;
    },
    [](CEngines& engines, const void* h) {
        return engines.pSharing->GetASVideoRecvChannel()->DestroyRecvChannel(As<ASVideoRecvHandle>(h));
    }};
const End kSharingSender{"CVeneer_ASSendChannel::DestroySendChannel",
                         [](CEngines& engines) -> const void* {
                             ASSendHandle h = nullptr;
                             EXPECT_OK(engines.pSharing->GetASSendChannel()->CreateSendChannel(NextSSRC(), 0, &h));
                             return h;
                         },
                         [](CEngines& engines, const void* h) {
                             return engines.pSharing->GetASSendChannel()->DestroySendChannel(As<ASSendHandle>(h));
                         }};
#ifdef _WIN32
// The device handle is given back at once, so that destroying the capture leaves nothing of this
// end behind. The capture is not started here; a caller that wants pictures has to do that.
const End kCapture{
    "CVeneer_VideoCapture::DestroyCapture",
    [](CEngines& engines) -> const void* {
        IVideoCapDevice* hDevice = nullptr;
        VideoCaptureHandle h = nullptr;
        EXPECT_OK(engines.Capture().CreateDevice(nullptr, 0, &hDevice));
        EXPECT_OK(engines.Capture().CreateCapture(hDevice, nullptr, FramesPerSecond(), &h));
        EXPECT_OK(engines.Capture().DestroyDevice(hDevice));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Capture().DestroyCapture(As<VideoCaptureHandle>(h)); }};
const End kRenderer{
    "CVeneer_VideoRenderer::DestroyRenderer",
    [](CEngines& engines) -> const void* {
        IVideoRenderer* h = nullptr;
        EXPECT_OK(engines.Render().CreateRenderer(g_hWindow, &h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Render().DestroyRenderer(As<IVideoRenderer*>(h)); }};
// The tile's wall goes with the engine.
const End kTile{
    "CVeneer_VideoWallRenderer::DestroySubRenderer",
    [](CEngines& engines) -> const void* {
        const VantuRect area{0, 0, 320, 180};
        IVideoWallRenderer* hWall = nullptr;
        IVideoWallSubRenderer* h = nullptr;
        EXPECT_OK(engines.Wall().CreateRenderer(g_hWindow, &area, &hWall));
        EXPECT_OK(engines.Wall().CreateSubRenderer(hWall, &h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.Wall().DestroySubRenderer(As<IVideoWallSubRenderer*>(h)); }};
const End kSharingCapture{"CVeneer_ASCapture::DestroyCapture",
                          [](CEngines& engines) -> const void* {
                              ASCaptureHandle h = nullptr;
                              EXPECT_OK(engines.pSharing->GetASCapture()->CreateCapture(false, &h));
                              return h;
                          },
                          [](CEngines& engines, const void* h) {
                              return engines.pSharing->GetASCapture()->DestroyCapture(As<ASCaptureHandle>(h));
                          }};
const End kSharingAsVideoSender{
    "CVeneer_ASVideoSendChannel::DestroySendChannel",
    [](CEngines& engines) -> const void* {
        ASVideoSendHandle h = nullptr;
        EXPECT_OK(engines.pSharing->GetASVideoSendChannel()->CreateSendChannel(NextSSRC(), 0, &h));
        return h;
    },
    [](CEngines& engines, const void* h) {
        return engines.pSharing->GetASVideoSendChannel()->DestroySendChannel(As<ASVideoSendHandle>(h));
    }};
const End kView{
    "CVeneer_ASView::DestroyView",
    [](CEngines& engines) -> const void* {
        ASViewHandle h = nullptr;
        EXPECT_OK(engines.pSharing->GetASView()->CreateView(g_hWindow, &h));
        return h;
    },
    [](CEngines& engines, const void* h) { return engines.pSharing->GetASView()->DestroyView(As<ASViewHandle>(h)); }};
#endif

// A connect of the facades, from a producer to a consumer.
struct Connection
{
    const char* szName;
    // References, because the ends are constants at namespace scope that outlive the tests. The
    // rows are copied when they become test parameters, and such a copy still refers to the same
    // ends.
    const End& producer;
    const End& consumer;
    // Takes the handles in the order producer, consumer, whichever end the test destroys.
    std::function<KvResult(CEngines&, const void* hProducer, const void* hConsumer)> connect;
};

// Builds a row's `connect` from the accessor of a facade and its connect method; the handle types
// follow from the method's signature. Connects(&CEngines::Recv, &VideoRecvChannel::Connect,
// kMixerPort) gives a function that calls engines.Recv().Connect(hReceiver, hMixer, 1). Extra is
// deduced both from the method and from the arguments passed here, so the two have to agree
// exactly in type.
template <class Producer, class Consumer, class Facade, class... Extra>
auto Connects(Facade& (CEngines::*facade)() const, KvResult (Facade::*connect)(Producer, Consumer, Extra...),
              Extra... extra)
{
    // Captures by copy, as the parameters are gone by the time a test calls this. The facade is
    // fetched at the call, from the set of engines that the test passes in.
    return [=](CEngines& engines, const void* hProducer, const void* hConsumer) {
        return ((engines.*facade)().*connect)(As<Producer>(hProducer), As<Consumer>(hConsumer), extra...);
    };
}

// The accessor of a row names the facade on the producer's side. Both ends are made in the same
// set, though they may belong to different engines of it, as with a camera receiver and a room
// sender. The suite runs each row twice, once for either end.
const Connection kConnections[] = {
    {"CameraReceiverToCameraSender", kCameraReceiver, kCameraSender,
     Connects(&CEngines::Recv, &VideoRecvChannel::ConnectToSendChannel)},
    {"CameraReceiverToRoomSender", kCameraReceiver, kRoomSender,
     Connects(&CEngines::Recv, &VideoRecvChannel::ConnectToSendChannel2)},
    {"CameraReceiverToMixer", kCameraReceiver, kMixer,
     Connects(&CEngines::Recv, &VideoRecvChannel::Connect, kMixerPort)},
    {"RoomReceiverToCameraSender", kRoomReceiver, kCameraSender,
     Connects(&CEngines::Recv2, &VideoRecvChannel2::ConnectToSendChannel)},
    {"MixerToRoomSender", kMixer, kRoomSender, Connects(&CEngines::Capture, &VideoCapture::ConnectMixerToSendChannel2)},
    {"StillImageToRoomSender", kStillImage, kRoomSender,
     Connects(&CEngines::Capture, &VideoCapture::ConnectStillImageToSendChannel2)},
    {"LoginScreenToRoomSender", kLoginScreen, kRoomSender,
     Connects(&CEngines::Capture, &VideoCapture::ConnectHBLoginToSendChannel2)},
    {"SharingReceiverToSharingSender", kSharingReceiver, kSharingSender,
     Connects(&CEngines::SharingRecv, &ASRecvChannel::ConnectASSendChannel)},
    {"SharingReceiverToRoomSender", kSharingReceiver, kRoomSender,
     Connects(&CEngines::SharingRecv, &ASRecvChannel::ConnectVideoSendChannel2)},
    {"SharingAsVideoReceiverToSharingSender", kSharingAsVideoReceiver, kSharingSender,
     Connects(&CEngines::SharingVideoRecv, &ASVideoRecvChannel::ConnectASSendChannel)},
    {"SharingAsVideoReceiverToRoomSender", kSharingAsVideoReceiver, kRoomSender,
     Connects(&CEngines::SharingVideoRecv, &ASVideoRecvChannel::ConnectVideoSendChannel2)},
#ifdef _WIN32
    {"CaptureToCameraSender", kCapture, kCameraSender,
     Connects(&CEngines::Capture, &VideoCapture::ConnectCaptureToSendChannel)},
    {"CaptureToRenderer", kCapture, kRenderer, Connects(&CEngines::Capture, &VideoCapture::ConnectCaptureToRenderer)},
    {"CaptureToTile", kCapture, kTile, Connects(&CEngines::Capture, &VideoCapture::ConnectCaptureToSubRenderer)},
    {"CameraReceiverToRenderer", kCameraReceiver, kRenderer,
     Connects(&CEngines::Recv, &VideoRecvChannel::ConnectToRenderer)},
    {"CameraReceiverToTile", kCameraReceiver, kTile,
     Connects(&CEngines::Recv, &VideoRecvChannel::ConnectToSubRenderer)},
    {"SharingCaptureToSharingSender", kSharingCapture, kSharingSender,
     Connects(&CEngines::SharingCapture, &ASCapture::ConnectASSendChannel)},
    {"SharingCaptureToSharingAsVideoSender", kSharingCapture, kSharingAsVideoSender,
     Connects(&CEngines::SharingCapture, &ASCapture::ConnectASVideoSendChannel)},
    {"SharingCaptureToView", kSharingCapture, kView, Connects(&CEngines::SharingCapture, &ASCapture::ConnectASView)},
    {"SharingReceiverToView", kSharingReceiver, kView, Connects(&CEngines::SharingRecv, &ASRecvChannel::ConnectASView)},
    {"SharingAsVideoReceiverToView", kSharingAsVideoReceiver, kView,
     Connects(&CEngines::SharingVideoRecv, &ASVideoRecvChannel::ConnectASView)},
#endif
};

enum class Destroyed
{
    kProducer,
    kConsumer,
};

class ConnectedDestroyTest : public EngineTeardownFixture,
                             public testing::WithParamInterface<std::tuple<Connection, Destroyed>>
{
};

// The Destroy disconnects the two first, says so, and leaves the other end free for a new one of the kind that went:
// a producer of one consumer, or a consumer of one producer, that still held the one destroyed would refuse it.
TEST_P(ConnectedDestroyTest, ADestroyDisconnectsWhatIsStillConnectedFirst)
{
    const auto& [connection, destroyed] = GetParam();
    CEngines& engines = *m_pOwn;
    const void* hProducer = connection.producer.make(engines);
    const void* hConsumer = connection.consumer.make(engines);
    ASSERT_OK(connection.connect(engines, hProducer, hConsumer));

    // From here on the test speaks of the end that goes and the end that is left. When the
    // consumer goes in CameraReceiverToMixer, hGone is the mixer and hLeft the receiver, and the
    // trace has to name them as handle and peer in that order.
    const bool bProducer = destroyed == Destroyed::kProducer;
    const End& gone = bProducer ? connection.producer : connection.consumer;
    const void* const hGone = bProducer ? hProducer : hConsumer;
    const void* const hLeft = bProducer ? hConsumer : hProducer;
    EXPECT_OK(gone.destroy(engines, hGone));
    EXPECT_TRUE(m_log.Has(std::string(gone.szDestroy) + "() STILL CONNECTED! handle = " + TracedHandle(hGone) +
                          ", peer = " + TracedHandle(hLeft) + ". DO FORCE Disconnect."))
        << m_log.Errors();

    const void* const hNew = gone.make(engines);
    EXPECT_OK(bProducer ? connection.connect(engines, hNew, hLeft) : connection.connect(engines, hLeft, hNew));
    m_log.Clear();
    // The consumer goes first now, while it is connected: it is hLeft if the producer was
    // replaced, and hNew if the consumer was. Its Destroy has to cut the new connection, so the
    // trace must turn up again after the Clear. The producer then goes with nothing connected and
    // must give kOk too.
    EXPECT_OK(connection.consumer.destroy(engines, bProducer ? hLeft : hNew));
    EXPECT_OK(connection.producer.destroy(engines, bProducer ? hNew : hLeft));
    EXPECT_TRUE(m_log.Has("STILL CONNECTED!")) << "the consumer went first";
}

INSTANTIATE_TEST_SUITE_P(EachKind, ConnectedDestroyTest,
                         testing::Combine(testing::ValuesIn(kConnections),
                                          testing::Values(Destroyed::kProducer, Destroyed::kConsumer)),
                         [](const testing::TestParamInfo<std::tuple<Connection, Destroyed>>& info) {
                             // The suffix keeps the two runs of a row apart, as in
                             // CameraReceiverToMixer_Consumer; googletest needs the names in a
                             // suite to be unique.
                             return std::string(std::get<0>(info.param).szName) +
                                    (std::get<1>(info.param) == Destroyed::kProducer ? "_Producer" : "_Consumer");
                         });

// A receive channel that feeds two ports of one mixer: the mixer's Destroy disconnects each, also the one left after
// the host has disconnected the other.
TEST_F(EngineTeardownFixture, AMixersDestroyDisconnectsEachPortThatIsStillFed)
{
    constexpr uint32_t kSecondPort = kMixerPort + 1;
    CEngines& engines = *m_pOwn;
    const auto hReceiver = As<VideoRecvHandle>(kCameraReceiver.make(engines));
    // Both rounds use the same receiver with a new mixer, so the second also shows that the first
    // mixer's Destroy left the receiver free. kMixer brings port 1 and the test adds port 2. The
    // first round leaves both fed and expects two traces; the second disconnects port 1 and
    // expects one, for port 2.
    for (const bool bDisconnectOne : {false, true}) {
        const auto hMixer = As<VideoMixerHandle>(kMixer.make(engines));
        EXPECT_OK(engines.Capture().VideoMixer_AddInputPort(hMixer, kSecondPort));
        EXPECT_OK(engines.Recv().Connect(hReceiver, hMixer, kMixerPort));
        EXPECT_OK(engines.Recv().Connect(hReceiver, hMixer, kSecondPort));
        if (bDisconnectOne)
            EXPECT_OK(engines.Recv().Disconnect(hReceiver, hMixer, kMixerPort));
        m_log.Clear();
        EXPECT_OK(kMixer.destroy(engines, hMixer));
        EXPECT_EQ(m_log.Count("VideoMixer_Destroy() STILL CONNECTED! handle = " + TracedHandle(hMixer)),
                  bDisconnectOne ? 1u : 2u)
            << m_log.Errors();
    }
    // By now the connections have been undone, by hand or by a mixer's Destroy. The receiver has
    // to know that as well: a trace here would mean that it still counted itself as connected to a
    // mixer that has gone.
    m_log.Clear();
    EXPECT_OK(kCameraReceiver.destroy(engines, hReceiver));
    EXPECT_FALSE(m_log.Has("STILL CONNECTED!")) << m_log.Errors();
}

// What feeds a camera's send channel, at work: `pump` keeps it going from the test's thread.
struct Feeding
{
    // The feeder's own handle, which the sender's Destroy has to name as its peer.
    const void* hFeeder;
    // The functions of a Feeding refer to the set of engines in which it was started, so they must
    // not be called once that set has gone. `connect` is used again with another sender after the
    // first one has been destroyed.
    std::function<KvResult(VideoSendHandle)> connect;
    std::function<void()> pump;
    std::function<KvResult()> destroy;
};

struct CameraFeeder
{
    const char* szName;
    std::function<Feeding(CEngines&)> start;
};

const CameraFeeder kCameraFeeders[] = {
    {"Receiver",
     [](CEngines& engines) {
         VideoRecvHandle hReceiver = nullptr;
         EXPECT_OK(engines.Recv().CreateRecvChannel(kSpeakerSSRC, 0, &hReceiver));
         // Shared, because std::function needs a function object that can be copied, and the
         // copies have to go on with the same stream. The speaker lives as long as the `pump` that
         // holds it.
         auto pSpeaker = std::make_shared<CSpeaker>(*g_pContent, Stream::kCamera, Conditions{});
         return Feeding{hReceiver,
                        [&engines, hReceiver](VideoSendHandle hSender) {
                            return engines.Recv().ConnectToSendChannel(hReceiver, hSender);
                        },
                        [&engines, hReceiver, pSpeaker] {
                            // One call feeds what one run of the speaker yields, without its RTCP.
                            // The packets go to the receiver whether or not a sender is connected,
                            // so the feeder goes on while senders come and go.
                            for (const CWire::Packet& packet : pSpeaker->Run()) {
                                if (packet.way != CWire::Way::kRtcp)
                                    (void)engines.Recv().ReceiveRTPPacket(hReceiver, packet.bytes.data(),
                                                                          Length(packet), SystemNowMs());
                            }
                        },
                        [&engines, hReceiver] { return engines.Recv().DestroyRecvChannel(hReceiver); }};
     }},
#ifdef _WIN32
    {"Capture",
     [](CEngines& engines) {
         // The capture is started before a sender is connected. It needs nothing from the test's
         // thread after that, so `pump` is empty.
         const void* hCapture = kCapture.make(engines);
         EXPECT_OK(engines.Capture().StartCapture(As<VideoCaptureHandle>(hCapture)));
         return Feeding{hCapture,
                        [&engines, hCapture](VideoSendHandle hSender) {
                            return engines.Capture().ConnectCaptureToSendChannel(As<VideoCaptureHandle>(hCapture),
                                                                                 hSender);
                        },
                        [] {}, [&engines, hCapture] { return kCapture.destroy(engines, hCapture); }};
     }},
#endif
};

// A camera's send channel destroyed while what feeds it goes on: once its Destroy has given kOk, none of its packets
// reaches the sink, though the feeder still runs, as a second send channel that it then feeds shows.
class FedSenderDestroyTest : public EngineTeardownFixture, public testing::WithParamInterface<CameraFeeder>
{
protected:
    // Sets a sender up as RelaySender does, but under an SSRC that the test chooses, so that the
    // sink can tell one channel's packets from another's, and without switching the observer on.
    VideoSendHandle Sender(uint32_t ulSSRC) const
    {
        VideoSendChannel& send = m_pOwn->Send();
        VideoSendHandle hSender = nullptr;
        EXPECT_OK(send.CreateSendChannel(ulSSRC, 0, &hSender));
        Ladder(m_veneer, kCameraSize, false).GiveTo(send, hSender);
        EXPECT_OK(send.UpdateUplinkBandwidth(hSender, CHost::kFastLink, 0));
        return hSender;
    }

    // Until the engine has sent that many packets of the channel.
    [[nodiscard]] bool Sends(uint32_t ulSSRC, uint32_t ulPackets, const Feeding& feeding) const
    {
        // The pump belongs in the condition: a receiver gets packets only when the test's thread
        // feeds it, and without them the count would not be reached.
        return Eventually([&] {
            feeding.pump();
            return m_pOwn->cameraSink.PacketsOf(ulSSRC) >= ulPackets;
        });
    }
};

TEST_P(FedSenderDestroyTest, NothingOfItReachesTheSinkOnceItsDestroyHasReturned)
{
    // The sink counts by SSRC, so the two channels need different ones: 0x7FA2 for the first and
    // 0x80A2 for the second.
    constexpr uint32_t kFirstSSRC = kSSRC + 0x100;
    constexpr uint32_t kSecondSSRC = kSSRC + 0x200;
    constexpr uint32_t kPacketsAfter = 30; // a second or so of pictures
    const Feeding feeding = GetParam().start(*m_pOwn);
    const VideoSendHandle hFirst = Sender(kFirstSSRC);
    ASSERT_OK(feeding.connect(hFirst));
    // The first channel must have sent something before it is destroyed, or a count that stands
    // still afterwards would prove nothing.
    ASSERT_TRUE(Sends(kFirstSSRC, 1, feeding));

    EXPECT_OK(m_pOwn->Send().DestroySendChannel(hFirst));
    // Read after the Destroy has returned, so packets that were sent while it ran are included.
    // From here on this count must not change.
    const uint32_t ulSentBeforeReturn = m_pOwn->cameraSink.PacketsOf(kFirstSSRC);
    EXPECT_TRUE(
        m_log.Has("CVeneer_VideoSendChannel::DestroySendChannel() STILL CONNECTED! handle = " + TracedHandle(hFirst) +
                  ", peer = " + TracedHandle(feeding.hFeeder) + ". DO FORCE Disconnect."))
        << m_log.Errors();

    const VideoSendHandle hSecond = Sender(kSecondSSRC);
    ASSERT_OK(feeding.connect(hSecond));
    // These packets show that the feeder went on after the first channel was destroyed, so there
    // were pictures that a remnant of that channel could have sent.
    ASSERT_TRUE(Sends(kSecondSSRC, kPacketsAfter, feeding));
    EXPECT_EQ(m_pOwn->cameraSink.PacketsOf(kFirstSSRC), ulSentBeforeReturn) << "packets of the destroyed channel";
}

// The Destroys of both ends at once, while the sender encodes with its observer on: neither may leave the sender's
// channel at work behind a unit that has gone. Its rounds outlast the watchdog under emulation.
TEST_P(FedSenderDestroyTest, BothEndsMayGoAtOnceSlow)
{
    constexpr int kRounds = 30;
    for (int i = 0; i < kRounds; ++i) {
        // A new SSRC for each round, from 0x81A2 to 0x81BF. The sink keeps its counts between
        // rounds, so with one SSRC for all of them the wait below would be over at once from the
        // second round on.
        const uint32_t ulSSRC = kSSRC + 0x300 + i;
        const Feeding feeding = GetParam().start(*m_pOwn);
        const VideoSendHandle hSender = Sender(ulSSRC);
        EXPECT_OK(m_pOwn->Send().SetBitstreamObserver(hSender, 1));
        ASSERT_OK(feeding.connect(hSender));
        // The ASSERTs of a round stand before its thread is started. They return from the test
        // when they fail, and a std::thread that is destroyed without having been joined ends the
        // program.
        ASSERT_TRUE(Sends(ulSSRC, 3, feeding));

        // One more helping after the wait, so that a receiver's sender has something fresh to work
        // on when the two Destroys begin.
        feeding.pump();
        // The latch holds either thread until the other has come, so that the two Destroys start
        // as close together as possible. Which one gets ahead is left open, and both have to give
        // kOk.
        std::latch both(2);
        std::thread other([&] {
            both.arrive_and_wait();
            EXPECT_OK(m_pOwn->Send().DestroySendChannel(hSender));
        });
        both.arrive_and_wait();
        EXPECT_OK(feeding.destroy());
        // The thread refers to the latch and the sender's handle of this round, so it has to be
        // done before they go out of scope.
        other.join();
    }
}

INSTANTIATE_TEST_SUITE_P(EachFeeder, FedSenderDestroyTest, testing::ValuesIn(kCameraFeeders),
                         [](const testing::TestParamInfo<CameraFeeder>& info) { return info.param.szName; });

} // namespace
} // namespace vantu::test
