// A host that destroys an engine while it still holds handles of it, some of them at work: through the library as a
// host loads it. The engine lets go of them itself, so that nothing of them runs or is left once it is gone, and the
// handles are refused from then on like any other that is not live.
#include "facade/support/host.h"
#include "support/wait.h"
#include "vantu/veneer/room_channels.h"

#include <atomic>
#include <memory>

#ifdef _WIN32
#include "render/support/test_window.h"
#include "virtual_camera/virtual_camera.h"
#endif

namespace vantu::test {
namespace {

constexpr uint32_t kSSRC = 0x7EA2;
constexpr uint8_t kRoomPayloadType = 96;
constexpr VideoSize kPictureSize{176, 144};
// Baseline at level 2, whose pictures are CIF.
constexpr H264Capability kRoomCapability{{66 << kH264IdcShift, 20 << kH264IdcShift, 1'000'000},
                                         kPacketizationNonInterleaved};

const std::vector<uint8_t>& GreyPicture()
{
    static const std::vector<uint8_t> picture(size_t{kPictureSize.ulWidth} * kPictureSize.ulHeight * 3 / 2, 128);
    return picture;
}

// Counts what the engine's channels send, so that a test can wait until they are at work.
template <class Sink>
struct CCountingSink final : Sink
{
    KvResult SendRtpPacket(uint32_t, const uint8_t*, uint32_t) override
    {
        ++ulPackets;
        return kOk;
    }
    std::atomic<uint32_t> ulPackets = 0;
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
    explicit CEngines(GVeneer& veneer) : m_veneer(veneer)
    {
        EXPECT_OK(veneer.CreateVideoEngine(&cameraSink, &pCamera));
        EXPECT_OK(veneer.CreateVideoEngine2(&roomSink, &pRoom));
        EXPECT_OK(veneer.CreateASEngine(&sharingSink, &pSharing));
    }
    ~CEngines()
    {
        if (m_hRoomSender && pRoom) // one left goes with its engine
            EXPECT_OK(Send2().DestroySendChannel(m_hRoomSender));
        for (const EngineKind kind : {EngineKind::kCamera, EngineKind::kRoom, EngineKind::kSharing}) {
            if (IsLive(kind))
                EXPECT_OK(Destroy(kind));
        }
    }
    CEngines(const CEngines&) = delete;
    CEngines& operator=(const CEngines&) = delete;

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

    VideoCapture& Capture() const { return *pCamera->GetVideoCapture(); }
    VideoSendChannel& Send() const { return *pCamera->GetVideoSendChannel(); }
    VideoRecvChannel& Recv() const { return *pCamera->GetVideoRecvChannel(); }
    VideoParseChannel& Parse() const { return *pCamera->GetVideoParseChannel(); }
    VideoRenderer& Render() const { return *pCamera->GetVideoRenderer(); }
    VideoWallRenderer& Wall() const { return *pCamera->GetVideoWallRenderer(); }
    VideoSendChannel2& Send2() const { return *pRoom->GetVideoSendChannel2(); }
    VideoRecvChannel2& Recv2() const { return *pRoom->GetVideoRecvChannel2(); }

    // A room sender that encodes what it is given, made once.
    VideoSend2Handle RoomSender()
    {
        if (!m_hRoomSender) {
            EXPECT_OK(Send2().CreateSendChannel(kSSRC, kRoomPayloadType, kVideoChannelTypeH264, 0, &m_hRoomSender));
            EXPECT_OK(Send2().SetCapabilityParameter(m_hRoomSender, &kRoomCapability, false));
        }
        return m_hRoomSender;
    }

    // Until a channel of the engine has sent something.
    [[nodiscard]] bool Sends(EngineKind kind) const
    {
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
    const char* szName;
    EngineKind engine;
    // Makes the handle in `own` and sets it to work where it has work; `peers` lends it what it feeds.
    std::function<const void*(CEngines& own, CEngines& peers)> make;
    // The handle's Destroy, through the facade of its kind in `peers`, with the site of its trace.
    const char* szPeerDestroy;
    std::function<KvResult(CEngines& peers, const void* handle)> destroy;
};

template <class Handle>
Handle As(const void* handle)
{
    return static_cast<Handle>(const_cast<void*>(handle));
}

#ifdef _WIN32
// The window of the cases that show pictures.
HWND g_hWindow = nullptr;
#endif

const LeftOver kLeftOvers[] = {
    {"RoomSenderEncodingInsertedPictures", EngineKind::kRoom,
     [](CEngines& own, CEngines&) -> const void* {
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
#ifdef _WIN32
    {"CameraCaptureFeedingASender", EngineKind::kCamera,
     [](CEngines& own, CEngines&) -> const void* {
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

class EngineTeardownTest : public LoadedFacadeTest, public testing::WithParamInterface<LeftOver>
{
protected:
#ifdef _WIN32
    EngineTeardownTest()
    {
        g_hWindow = m_window.Handle();
    }

    const std::unique_ptr<CVirtualCamera> m_pCamera = CVirtualCamera::Plug();
    CTestWindow m_window{{320, 180}};
#endif
    std::unique_ptr<CEngines> m_pPeers = std::make_unique<CEngines>(m_veneer);
    std::unique_ptr<CEngines> m_pOwn = std::make_unique<CEngines>(m_veneer);
};

TEST_P(EngineTeardownTest, TheEngineLetsGoOfWhatTheHostLeftAndRefusesItAfterwards)
{
    const LeftOver& leftOver = GetParam();
    const void* const handle = leftOver.make(*m_pOwn, *m_pPeers);
    ASSERT_NE(handle, nullptr);

    EXPECT_OK(m_pOwn->Destroy(leftOver.engine));
    EXPECT_TRUE(m_log.Has("HANDLE NOT BE DESTROYED! handle = " + TracedHandle(handle) + ". DO FORCE Uninit."))
        << m_log.Errors();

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

} // namespace
} // namespace vantu::test
