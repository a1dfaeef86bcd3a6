// Calls between engines of the real library, from virtual cameras to windows.
#include "capture/visca_cable.h"
#include "facade/support/video_host.h"
#include "render/support/test_window.h"
#include "virtual_camera/camera_model.h"
#include "virtual_camera/virtual_camera.h"

namespace vantu::test {
namespace {

constexpr VantuSize kWindowSize{320, 180};

// The scene's picture that the screen shows there, if it shows one.
std::optional<SceneMark> MarkOn(const CTestWindow& window,
                                const VantuRect& area = {0, 0, kWindowSize.width, kWindowSize.height})
{
    constexpr double kScreenPsnr = 22; // GDI labels its pictures.
    const Image image = window.Capture().Cropped(area);
    std::vector<uint8_t> luma;
    for (const Rgb pixel : image.pixels)
        luma.push_back(16 + (66 * (pixel >> 16) + 129 * (pixel >> 8 & 0xFF) + 25 * (pixel & 0xFF) + 128) / 256);
    return Recognise({luma.data(), image.width, uint32_t(image.width), uint32_t(image.height)}, kScreenPsnr);
}

// Until the window has caught up with what the camera of that scene films now.
template <class... Area>
[[nodiscard]] bool ShowsLive(const CTestWindow& window, const CVideoHost& speaker, uint32_t ulScene, Area... area)
{
    const uint32_t ulNow = speaker.FrameCount();
    return CHost::RunUntil([&] {
        const std::optional<SceneMark> mark = MarkOn(window, area...);
        return mark && mark->ulScene == ulScene && mark->ulNumber > ulNow;
    });
}

class CallTest : public LoadedFacadeTest
{
protected:
    // The host's camera plays the scene of its number.
    CameraModel& OpenCamera(
        CVideoHost& host, const std::function<void(CameraModel&)>& equip = [](CameraModel&) {})
    {
        const auto ulIndex = static_cast<uint32_t>(m_cameras.size());
        CameraModel& model = *m_cameras.emplace_back(CVirtualCamera::Plug({.ulScene = ulIndex}))->Model();
        equip(model);
        IVideoCapDevice* hDevice = nullptr;
        EXPECT_OK(host.capture.CreateDevice(nullptr, ulIndex, &hDevice));
        host.OpenCamera(hDevice);
        EXPECT_OK(host.capture.DestroyDevice(hDevice));
        return model;
    }

    // Ann's camera, which zooms, with a controller that steers it through itself.
    CameraModel& OpenSteeredCamera()
    {
        CameraModel& model = OpenCamera(m_ann, [](CameraModel& camera) {
            camera.controls[CameraControl_Zoom] = {0, 1000, 1, 0, 0};
        });
        EXPECT_OK(m_ann.capture.VideoCameraPTZFCreate(m_ann.hCapture, kPTZFThroughCamera, nullptr));
        return model;
    }

    // Whether Ann's camera answers that it zooms.
    bool AnswersZoom()
    {
        bool bPan = false, bTilt = false, bZoom = false, bFocus = false;
        return m_ann.capture.VideoCameraPTZFSupport(m_ann.hCapture, &bPan, &bTilt, &bZoom, &bFocus) == kOk && bZoom;
    }

    // The handle lasts as long as the host, and the renderer as long as its connections.
    static IVideoRenderer* CreateRenderer(CVideoHost& host, CTestWindow& window)
    {
        VideoRenderer& render = *host.engine.GetVideoRenderer();
        IVideoRenderer* hRenderer = nullptr;
        EXPECT_OK(render.CreateRenderer(window.Handle(), &hRenderer));
        if (std::getenv("VANTU_EMULATED")) // Where Direct3D is too slow to keep up.
            render.SetRenderMethod(hRenderer, kRenderMethodGdi);
        window.onPaint = [&render, hRenderer] { render.Update(hRenderer); };
        host.AtEnd([&window, &render, hRenderer] {
            window.onPaint = nullptr;
            EXPECT_OK(render.DestroyRenderer(hRenderer));
        });
        return hRenderer;
    }

    static void ShowReceived(CVideoHost& host, CTestWindow& window)
    {
        EXPECT_OK(host.recv.ConnectToRenderer(host.hReceiver, CreateRenderer(host, window)));
    }

    CallTest() { m_right.MoveTo({400, 30}); }

    std::vector<std::unique_ptr<CVirtualCamera>> m_cameras;
    CTestWindow m_left{kWindowSize};
    CTestWindow m_right{kWindowSize};
    CVideoHost m_ann{m_veneer, 0xA0A0};
    CVideoHost m_bob{m_veneer, 0xB0B0};
};

TEST_F(CallTest, AnEncryptedTwoWayCallSurvivesALossBurstAndFollowsTheBandwidth)
{
    m_ann.Watch(m_bob);
    m_bob.Watch(m_ann);
    ShowReceived(m_bob, m_left);
    ShowReceived(m_ann, m_right);
    for (CVideoHost* pHost : {&m_ann, &m_bob}) {
        OpenCamera(*pHost);
        pHost->CreateSender();
        ASSERT_OK(pHost->capture.StartCapture(pHost->hCapture));
    }
    ASSERT_TRUE(ShowsLive(m_left, m_ann, 0));
    ASSERT_TRUE(ShowsLive(m_right, m_bob, 1));
    EXPECT_TRUE(m_ann.ulDecrypted > 0 && m_bob.ulDecrypted > 0);
    EXPECT_OK(m_bob.capture.StopCapture(m_bob.hCapture));

    const uint32_t ulRequests = m_bob.ulRecvRequests;
    m_ann.bOutage = true;
    ASSERT_TRUE(CHost::RunUntil([&] { return m_ann.ulPicturesLost >= 8; }));
    m_ann.bOutage = false;
    EXPECT_TRUE(ShowsLive(m_left, m_ann, 0));
    EXPECT_GT(m_bob.ulRecvRequests, ulRequests);
    EXPECT_EQ(m_ann.ulUnrecognised + m_bob.ulUnrecognised, 0U);
    EXPECT_GT(m_ann.ulReportsSent, 0U);

    const uint32_t ulLevel = m_ann.EncodeLevel();
    ASSERT_GT(ulLevel, 0U);
    m_ann.ulBandwidth = 60'000;
    EXPECT_TRUE(CHost::RunUntil([&] { return m_ann.EncodeLevel() < ulLevel; }));
}

TEST_F(CallTest, EffectsComeAndGoAndTheCameraIsReopenedWhileFramesFlow)
{
    VideoCapture& capture = m_ann.capture;
    OpenCamera(m_ann);
    const VideoCaptureHandle hCapture = m_ann.hCapture;
    EXPECT_OK(capture.ConnectCaptureToRenderer(hCapture, CreateRenderer(m_ann, m_left)));
    ASSERT_OK(capture.StartCapture(hCapture));

    const auto set = [&](char cElement, bool bOn) {
        EXPECT_OK(cElement == 'B'   ? capture.EnableFaceBeautification(hCapture, bOn)
                  : cElement == 'G' ? capture.EnableVideoDataCB(hCapture, bOn)
                  : bOn             ? capture.BackgroundExtract_Add(hCapture)
                                    : capture.BackgroundExtract_Remove(hCapture));
    };
    // The second from now, which cannot have been under way.
    const auto nextPicture = [&] {
        const uint32_t ulWanted = m_ann.captured.Get().ulCount + 2;
        EXPECT_TRUE(CHost::RunUntil([&] { return m_ann.captured.Get().ulCount >= ulWanted; }));
        return m_ann.captured.Get();
    };
    constexpr double kUntouched = 90;
    std::string strOrder = "BGX";
    do {
        for (const bool bOn : {false, true}) {
            for (const char cElement : strOrder)
                set(cElement, bOn);
        }
        EXPECT_TRUE(Recognise(nextPicture().Luma(), 30)) << strOrder;
    } while (std::next_permutation(strOrder.begin(), strOrder.end()));
    set('B', false);
    EXPECT_TRUE(Recognise(nextPicture().Luma(), kUntouched));
    EXPECT_TRUE(ShowsLive(m_left, m_ann, 0));

    const VideoFormat larger{vtNV12, 640, 360};
    const uint32_t ulFrames = m_ann.FrameCount();
    ASSERT_OK(capture.RecreateCapture(hCapture, &larger, FramesPerSecond()));
    ASSERT_OK(capture.StartCapture(hCapture));
    const HostPicture picture = nextPicture();
    EXPECT_TRUE(picture.format == (VideoFormat{vtI420, 640, 360}) && Recognise(picture.Luma(), kUntouched));
    EXPECT_GT(m_ann.FrameCount(), ulFrames);
    EXPECT_TRUE(ShowsLive(m_left, m_ann, 0));

    // The backdrop near the picture's top right corner gives way to red, for the host and for the renderer.
    const CTestBitmap red(Image(kWindowSize, kRed));
    BackgroundStatInfo backdrop{};
    EXPECT_OK(capture.BackgroundExtract_CalcBackgroundStatInfo(hCapture, 0.95F, 0.2F, &backdrop));
    EXPECT_OK(capture.BackgroundExtract_InputBackgroundStatInfo(hCapture, &backdrop));
    EXPECT_OK(capture.BackgroundExtract_SelectVirtulBackgroundImage(hCapture, red.Handle()));
    EXPECT_TRUE(CHost::RunUntil([&] {
        return Difference(m_left.Capture().Cropped({302, 34, 4, 4}), Image({4, 4}, kRed), {24}).empty();
    }));
    EXPECT_FALSE(Recognise(nextPicture().Luma(), 30));
}

TEST_F(CallTest, OneStreamFeedsARendererANestedTileAndARelayUntilItsOutputStops)
{
    CVideoHost cat(m_veneer, 0xC0C0);
    m_bob.Watch(m_ann);
    cat.Watch(m_bob);
    m_bob.CreateSender();
    ShowReceived(m_bob, m_left);

    VideoWallRenderer& wall = *m_bob.engine.GetVideoWallRenderer();
    IVideoWallRenderer* hWall = nullptr;
    IVideoWallSubRenderer* hOuter = nullptr;
    IVideoWallSubRenderer* hInner = nullptr;
    const VantuRect area{0, 0, 400, 240};
    const VantuRect outer{40, 20, 360, 220};
    const VantuRect inner{20, 30, kWindowSize.width, kWindowSize.height};
    const VantuRect onScreen{60, 50, inner.width, inner.height};
    m_right.Resize({area.width, area.height});
    ASSERT_OK(wall.CreateRenderer(m_right.Handle(), &area, &hWall));
    EXPECT_OK(wall.SetRenderStrategy(hWall, kRenderOnChange));
    EXPECT_OK(wall.CreateSubRenderer(hWall, &hOuter));
    EXPECT_OK(wall.SubRenderer_CreateSubRenderer(hOuter, &hInner));
    EXPECT_OK(wall.SubRenderer_MoveSubRenderer(hOuter, &outer));
    EXPECT_OK(wall.SubRenderer_MoveSubRenderer(hInner, &inner));
    EXPECT_OK(m_bob.recv.ConnectToSubRenderer(m_bob.hReceiver, hInner));
    EXPECT_OK(m_bob.recv.ConnectToSendChannel(m_bob.hReceiver, m_bob.hSender));

    OpenCamera(m_ann);
    m_ann.CreateSender();
    EXPECT_OK(m_ann.capture.StartCapture(m_ann.hCapture));
    const auto allAreLive = [&] {
        const uint32_t ulRelayed = cat.received.Get().ulCount;
        return ShowsLive(m_left, m_ann, 0) && ShowsLive(m_right, m_ann, 0, onScreen) &&
               CHost::RunUntil([&] { return cat.received.Get().ulCount > ulRelayed; });
    };
    EXPECT_TRUE(allAreLive());

    // Decoding goes on, but nothing newer than the last picture that left the channel is seen anywhere.
    EXPECT_OK(m_bob.recv.StopOutput(m_bob.hReceiver, true));
    EXPECT_OK(m_bob.recv.StopOutput(m_bob.hReceiver, true));
    EXPECT_EQ(m_log.Count("CVeneer_VideoRecvChannel_Unit::StopOutput() already stop."), 1U);
    const HostPicture last = m_bob.received.Get();
    const std::optional<SceneMark> frozen = ReadSceneMark(last.Luma());
    const uint32_t ulDecrypted = m_bob.ulDecrypted;
    EXPECT_TRUE(CHost::RunUntil([&] {
        return m_bob.ulDecrypted > ulDecrypted + 10 && MarkOn(m_left) == frozen && MarkOn(m_right, onScreen) == frozen;
    }));
    EXPECT_EQ(m_bob.received.Get().ulCount, last.ulCount);
    EXPECT_LE(ReadSceneMark(cat.received.Get().Luma()).value().ulNumber, frozen.value().ulNumber);

    EXPECT_OK(m_bob.recv.StopOutput(m_bob.hReceiver, false));
    EXPECT_TRUE(allAreLive());

    EXPECT_OK(m_bob.recv.DisconnectFromSendChannel(m_bob.hReceiver, m_bob.hSender));
    EXPECT_OK(m_bob.recv.DisconnectFromSubRenderer(m_bob.hReceiver, hInner));
    EXPECT_OK(wall.DestroySubRenderer(hInner));
    EXPECT_OK(wall.DestroySubRenderer(hOuter));
    EXPECT_OK(wall.DestroyRenderer(hWall));
}

TEST_F(CallTest, TheCamerasOwnMotorsStillMoveAfterItIsReopened)
{
    CameraModel& model = OpenSteeredCamera();
    VideoCapture& capture = m_ann.capture;
    const VideoCaptureHandle hCapture = m_ann.hCapture;
    EXPECT_EQ(capture.VideoCameraPTZFCreate(hCapture, kPTZFThroughCamera, nullptr), kFailed);
    ASSERT_OK(capture.RecreateCapture(hCapture, nullptr, 30));

    std::array<bool, 4> axes{};
    EXPECT_OK(capture.VideoCameraPTZFSupport(hCapture, &axes[0], &axes[1], &axes[2], &axes[3]));
    EXPECT_EQ(axes, (std::array{false, false, true, false}));
    EXPECT_OK(capture.VideoCameraPTZFStart(hCapture, 0, 0, 1, 0, kPatienceMs));
    EXPECT_TRUE(CHost::RunUntil([&] {
        const std::lock_guard lock(model.lock);
        return !model.controlWrites.empty() && model.controlWrites.back().lValue > 0;
    }));
    EXPECT_OK(capture.VideoCameraPTZFStop(hCapture, 0, 0, 1, 0));
    EXPECT_EQ(capture.VideoCameraPTZFSetPreset(hCapture, 0), kNotImplemented);
    EXPECT_EQ(model.nLiveFilters, 1) << "the controller must let go of the first capturer";
}

// The host asks what its camera can do from the capture's data callback, while another of its threads keeps asking
// too. Neither call switches anything, so every one is answered.
TEST_F(CallTest, TheCameraIsSteeredFromTheDataCallbackWhileAnotherThreadSteersIt)
{
    OpenSteeredCamera();
    VideoCapture& capture = m_ann.capture;
    const VideoCaptureHandle hCapture = m_ann.hCapture;
    ASSERT_OK(capture.EnableVideoDataCB(hCapture, 1));
    constexpr uint32_t kPictures = 30;
    std::atomic<uint32_t> ulAsked = 0;
    std::atomic<uint32_t> ulUnanswered = 0;
    m_ann.onCaptured = [&] {
        ulUnanswered += AnswersZoom() ? 0 : 1;
        ++ulAsked;
    };
    ASSERT_OK(capture.StartCapture(hCapture));
    std::atomic<bool> bDone = false;
    uint32_t ulOtherUnanswered = 0;
    std::thread other([&] {
        while (!bDone)
            ulOtherUnanswered += AnswersZoom() ? 0 : 1;
    });
    EXPECT_TRUE(CHost::RunUntil([&] { return ulAsked >= kPictures; }));
    EXPECT_OK(capture.StopCapture(hCapture));
    EXPECT_OK(capture.EnableVideoDataCB(hCapture, 0));
    m_ann.onCaptured = nullptr;
    bDone = true;
    other.join();
    EXPECT_EQ(ulOtherUnanswered, 0U);
    EXPECT_EQ(ulUnanswered, 0U) << "of " << ulAsked;
    EXPECT_FALSE(m_log.Has("called from inside a callback"));
}

// One of the host's threads reopens the camera again and again while another asks what it can do. The camera has
// a controller before and after each reopening, so every question is answered.
TEST_F(CallTest, TheCameraIsSteeredWhileAnotherThreadReopensIt)
{
    CameraModel& model = OpenSteeredCamera();
    constexpr int kReopenings = 20;
    std::atomic<bool> bDone = false;
    std::thread reopening([&] {
        for (int i = 0; i < kReopenings; ++i)
            EXPECT_OK(m_ann.capture.RecreateCapture(m_ann.hCapture, nullptr, 30));
        bDone = true;
    });
    uint32_t ulAsked = 0;
    uint32_t ulUnanswered = 0;
    for (; !bDone; ++ulAsked)
        ulUnanswered += AnswersZoom() ? 0 : 1;
    reopening.join();
    EXPECT_EQ(ulUnanswered, 0U) << "of " << ulAsked << '\n' << m_log.Errors();
    EXPECT_EQ(model.nLiveFilters, 1) << "the controller must let go of the capturers before";
}

TEST_F(CallTest, AViscaCameraIsSteeredOverItsSerialPort)
{
    CViscaCable cable;
    if (!cable.IsLaid())
        GTEST_SKIP() << "needs Wine and VANTU_SOURCE_DIR";
    cable.SwitchCameraOn();
    OpenCamera(m_ann);
    VideoCapture& capture = m_ann.capture;
    const VideoCaptureHandle hCapture = m_ann.hCapture;
    ASSERT_OK(capture.VideoCameraPTZFCreate(hCapture, kPTZFThroughVisca, &CViscaCable::kEnginePort)) << m_log.Errors();
    ASSERT_OK(capture.RecreateCapture(hCapture, nullptr, 30));

    EXPECT_OK(capture.VideoCameraPTZFGotoPreset(hCapture, 3));
    EXPECT_TRUE(cable.CameraGot({0x81, 0x01, 0x04, 0x3F, 0x02, 0x03, 0xFF}));
    EXPECT_OK(capture.VideoCameraPTZFStart(hCapture, 1, 0, 0, 0, kPatienceMs));
    EXPECT_TRUE(CHost::RunUntil([&] { return cable.CameraGot({0x81, 0x01, 0x06}); })) << "a pan and tilt command";
    EXPECT_OK(capture.VideoCameraPTZFDestroy(hCapture));
}

TEST_F(CallTest, HotPlugReachesTheSinkWhileDetectionRuns)
{
    VideoCapture& capture = m_ann.capture;
    OpenCamera(m_ann);
    EXPECT_OK(capture.StartDeviceDetection());
    EXPECT_EQ(capture.StartDeviceDetection(), kNothingDone);
    m_cameras[0]->Announce(true);
    m_cameras[0]->Announce(false);
    ASSERT_TRUE(CHost::RunUntil([&] { return m_ann.deviceChanges.size() == 2; }));
    EXPECT_EQ(m_ann.deviceChanges[0].second, VideoCapDeviceChange_Added);
    EXPECT_EQ(m_ann.deviceChanges[1].second, VideoCapDeviceChange_Removed);

    IVideoCapDevice* hDevice = nullptr;
    ASSERT_OK(capture.GetCaptureCurrentDevice(m_ann.hCapture, &hDevice));
    EXPECT_OK(capture.IsDeviceItMe(hDevice, m_ann.deviceChanges[1].first.c_str()));
    EXPECT_OK(capture.DestroyDevice(hDevice));
    EXPECT_EQ(capture.CreateDevice(nullptr, 1, &hDevice), kFailed);
    EXPECT_EQ(hDevice, nullptr);

    // The other engine's detection, which its teardown has to end, shows that the news has gone round.
    EXPECT_OK(capture.StopDeviceDetection());
    EXPECT_OK(m_bob.capture.StartDeviceDetection());
    m_cameras[0]->Announce(true);
    EXPECT_TRUE(CHost::RunUntil([&] { return !m_bob.deviceChanges.empty(); }));
    EXPECT_EQ(m_ann.deviceChanges.size(), 2U);
}

} // namespace
} // namespace vantu::test
