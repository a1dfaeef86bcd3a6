#include "capture/camera_fixture.h"
#include "capture/test_jpeg.h"
#include "support/wait.h"
#include "vantu/camera_control.h"
#include "virtual_camera/device_enumerator.h"
#include "virtual_camera/function_redirect.h"
#include "virtual_camera/mf_camera.h"
#include "windows/mfcapture/mf_media_type.h"

namespace vantu {
namespace {

using Kind = MfReply::Kind;

constexpr size_t kPictureSize = 40 * 24 * 2;

// One camera that both frameworks list.
class MfCaptureTest : public CameraTest
{
protected:
    MfCaptureTest()
    {
        Plug();
        m_pModel->pCamera = m_cameras.back().Model();
        m_pModel->formats = {{MFVideoFormat_YUY2, 40, 24}};
        Script({});
    }

    ~MfCaptureTest() override
    {
        m_pCapturer.Reset();
        EXPECT_EQ(m_pModel->nOpenSources, 0);
    }

    // After the given replies the camera goes on with plain pictures.
    void Script(std::vector<MfReply> replies)
    {
        m_pModel->reply = [replies](uint32_t ulRequest) {
            return ulRequest < replies.size() ? replies[ulRequest] : MfReply{Kind::kPlain, Pattern(kPictureSize)};
        };
    }

    static RefPtr<IVideoCapDevice> Convert(const RefPtr<IVideoCapDevice>& pDevice, uint32_t ulFramework)
    {
        RefPtr<IVideoCapDevice> pConverted;
        Query<IVideoCapDeviceWin>(pDevice)->ConvertToDevice(&ulFramework, pConverted.Put());
        return pConverted;
    }

    static uint32_t Framework(const RefPtr<IVideoCapDevice>& pDevice)
    {
        uint32_t ulFramework = 99;
        Query<IVideoCapDeviceWin>(pDevice)->GetDeviceFramework(&ulFramework);
        return ulFramework;
    }

    RefPtr<IVideoCapDevice> MfDevice() { return Convert(Device(), kFrameworkMediaFoundation); }

    std::vector<FrameContent> Capture(size_t frames)
    {
        EXPECT_TRUE(m_pCapturer->Start() == kOk && m_pFrames->WaitFor(frames)) << m_log.Errors();
        m_pCapturer->Stop();
        std::vector<FrameContent> contents;
        for (const auto& received : m_pFrames->Take())
            contents.emplace_back(received.pFrame);
        return contents;
    }

    const std::shared_ptr<MfCameraModel> m_pModel = std::make_shared<MfCameraModel>();
    std::optional<CVirtualMfCamera> m_mfCamera{m_pModel};
};

TEST_F(MfCaptureTest, ADeviceConvertsToItsTwinAndBack)
{
    m_pModel->pCamera->bPropertyPages = true;
    Plug().strDevicePath = UsbDevicePath(1, 1);
    const RefPtr<IVideoCapDevice> pTwin = MfDevice();
    ASSERT_TRUE(pTwin);
    EXPECT_EQ(Framework(pTwin), kFrameworkMediaFoundation);
    EXPECT_EQ(Name(pTwin), "Camera");
    EXPECT_EQ(pTwin->IsItMe(UsbDevicePath(0x1234, 0x5678, kVideoClass).c_str()), kOk);
    EXPECT_EQ(pTwin->CanShowProperties(), 1U);
    EXPECT_EQ(Convert(pTwin, kFrameworkMediaFoundation), pTwin);
    EXPECT_EQ(Framework(Convert(pTwin, 7)), kFrameworkDirectShow);
    EXPECT_FALSE(Convert(Device(1), kFrameworkMediaFoundation));
}

BOOL WINAPI AnswerAsWindows7(OSVERSIONINFOEXW* pWanted, DWORD, DWORDLONG)
{
    return std::pair(pWanted->dwMajorVersion, pWanted->dwMinorVersion) <= std::pair(6UL, 1UL);
}

TEST_F(MfCaptureTest, WithoutDirectShowTheMakerFallsBackTwice)
{
    m_cameras.clear();
    m_pModel->pCamera->controls[CameraControl_Zoom] = {0, 9, 1, 0};
    const CDeviceEnumeratorOverride broken({}, E_FAIL);
    const RefPtr<IVideoCapDevice> pDevice = Device();
    ASSERT_TRUE(pDevice);
    EXPECT_EQ(Framework(pDevice), kFrameworkMediaFoundation);
    EXPECT_EQ(pDevice->CanShowProperties(), kFailed);
    ASSERT_EQ(Open(pDevice), kOk);
    EXPECT_EQ(Query<IVideoCameraPTZF>(m_pCapturer)->VideoCameraPTZFSet(kPTZFZoom, 5), kOk)
        << "through the source itself";

    m_mfCamera.reset();
    EXPECT_FALSE(Device()) << "the system's own list";
    EXPECT_FALSE(m_log.Has("try mf failed!"));

    const CFunctionRedirect windows7(L"kernel32.dll", "VerifyVersionInfoW", AnswerAsWindows7);
    RefPtr<IVideoCapDeviceMaker> pMaker;
    uint32_t ulCount = 99;
    ASSERT_EQ(m_content.CreateVideoCapDeviceMaker(pMaker.Put()), kOk);
    EXPECT_TRUE(pMaker->GetDeviceNumber(&ulCount) == kOk && ulCount == 0);
    EXPECT_TRUE(m_log.Has("not Windows8OrGreater") && m_log.Has("try mf failed! use empty maker."));
}

TEST_F(MfCaptureTest, MergesTypesIntoCapabilitiesAndChoosesTheNearestRate)
{
    m_pModel->formats = {{MFVideoFormat_YUY2, 40, 24, 5'000, 15'000},    {FourCcSubtype("ABCD"), 40, 24},
                         {MFVideoFormat_YUY2, 40, 24, 50'000, 60'000},   {MFVideoFormat_IYUV, 40, 24, 15'000, 30'000},
                         {MFVideoFormat_RGB24, 8, 8, 1'000, 1'000, -24}, {MFVideoFormat_RGB24, 8, 6, 1'000, 1'000, 24},
                         {MFVideoFormat_RGB24, 8, 4, 1'000, 1'000}};
    const RefPtr<IVideoCapDevice> pDevice = MfDevice();
    EXPECT_EQ(Capabilities(pDevice), "3:40x24@5-60 1:40x24@15-30 6:8x8@1-1 5:8x6@1-1 6:8x4@1-1");
    EXPECT_TRUE(m_log.Has("{44434241-0000-0010-8000-00AA00389B71}") && m_log.Has("\tMF_MT_FRAME_SIZE\t") &&
                m_log.Has("40 x 24"));

    const std::tuple<VideoType, float, VideoType, float> cases[] = {
        {vtYUY2, 24, vtYUY2, 15}, {vtYUY2, 40, vtYUY2, 50}, {vtYUY2, 0, vtYUY2, 5}, {vtI420, 29.97F, vtI420, 29.969F},
        {vtNone, 24, vtI420, 24}, {vtNone, 15, vtYUY2, 15}, {vtYUY2, -1, vtYUY2, 5}};
    for (const auto& [wanted, fWanted, chosen, fChosen] : cases) {
        ASSERT_EQ(Open(pDevice, VideoFormat{wanted, 40, 24}, fWanted), kOk);
        EXPECT_EQ(Output(), std::pair(VideoFormat{chosen, 40, 24}, fChosen)) << fWanted;
    }
    EXPECT_EQ(Open(pDevice, VideoFormat{vtYUY2, 8, 8}), kFailed);

    const ComPtr<IMFMediaType> pType = m_pModel->formats[0].MediaType();
    pType->SetUINT64(MF_MT_FRAME_RATE_RANGE_MIN, uint64_t{30} << 32);
    EXPECT_FALSE(MFMediaType2VideoCapCapability(pType.Get())) << "a denominator of 0";
}

TEST_F(MfCaptureTest, TheHandlersClosestMatchIsTaken)
{
    using Handler = MfCameraModel::Handler;
    m_pModel->formats = {{MFVideoFormat_YUY2, 40, 24, 5'000, 30'000}};
    for (const auto& [handler, fChosen] :
         {std::pair(Handler::kExact, 15.0F), std::pair(Handler::kClosestMatch, 30.0F)}) {
        const bool bOffers = handler == Handler::kClosestMatch;
        m_pModel->handler = handler;
        m_log.Clear();
        ASSERT_EQ(Open(MfDevice(), VideoFormat{vtYUY2, 40, 24}, 15), kOk) << "a refused type is still tried";
        EXPECT_EQ(Output(), std::pair(VideoFormat{vtYUY2, 40, 24}, fChosen));
        EXPECT_EQ(m_log.Has("dump the closest matching media type"), bOffers);
        EXPECT_EQ(m_log.Has("fmt can not support!"), !bOffers);
    }
    EXPECT_FALSE(Capture(1).empty());
}

TEST_F(MfCaptureTest, ARateWithADenominatorOfZeroCannotBeRead)
{
    m_pModel->formats = {{MFVideoFormat_YUY2, 40, 24, 30'000, 30'000, {}, 0}};
    EXPECT_EQ(Open(MfDevice()), kFailed);
    EXPECT_TRUE(m_log.Has("MFGetAttributeRatio MF_MT_FRAME_RATE failed."));
}

TEST_F(MfCaptureTest, TheSearchEndsAtANearEnoughRate)
{
    const MfFormat slow{MFVideoFormat_UYVY, 40, 24, 15'000, 15'000};
    const MfFormat nearly{MFVideoFormat_YUY2, 40, 24, 29'995, 29'995};
    const MfFormat exact{MFVideoFormat_NV12, 40, 24};
    const std::pair<std::vector<MfFormat>, VideoType> cases[] = {
        {{nearly, exact}, vtYUY2}, {{slow, nearly, exact}, vtNV12}, {{slow, nearly, slow, exact}, vtYUY2}};
    for (const auto& [formats, chosen] : cases) {
        m_pModel->formats = formats;
        ASSERT_EQ(Open(MfDevice(), VideoFormat{vtNone, 40, 24}, 30), kOk);
        EXPECT_EQ(Output().first.videotype, chosen) << formats.size();
    }
}

TEST_F(MfCaptureTest, EveryKindOfSampleBecomesAWholeFrame)
{
    Bytes filledUp = Pattern(100);
    filledUp.resize(kPictureSize);
    Script({{Kind::kPlain, Pattern(kPictureSize, 1)},
            {Kind::kGap},
            {Kind::k2DBuffer, Pattern(kPictureSize, 2), 40 * 2},
            {Kind::kTwoBuffers, Pattern(kPictureSize, 3)},
            {Kind::kPlain, Pattern(100)},
            {Kind::kPlain, Pattern(kPictureSize + 8)}});
    ASSERT_EQ(Open(MfDevice()), kOk);
    const std::vector<FrameContent> frames = Capture(5);
    ASSERT_GE(frames.size(), 5U);
    for (size_t index = 0; const Bytes& picture : {Pattern(kPictureSize, 1), Pattern(kPictureSize, 2),
                                                   Pattern(kPictureSize, 3), filledUp, Pattern(kPictureSize + 8)}) {
        EXPECT_TRUE(frames[index].bytes == picture) << index;
        EXPECT_EQ(frames[index++].format, (VideoFormat{vtYUY2, 40, 24}));
    }
    EXPECT_TRUE(m_log.Has(",lPitch = 96")) << "the 2D buffer's rows are padded";
}

TEST_F(MfCaptureTest, A24BitPictureHasRoomForItsPaddedRows)
{
    m_pModel->formats = {{MFVideoFormat_RGB24, 6, 4, 30'000, 30'000, -20}};
    Script({{Kind::kPlain, Pattern(6 * 4 * 3)}});
    ASSERT_EQ(Open(MfDevice()), kOk);
    EXPECT_EQ(Capture(1).at(0).bytes.size(), 20U * 4);
}

TEST_F(MfCaptureTest, MjpgArrivesAsI420)
{
    m_pModel->formats.push_back({MFVideoFormat_MJPG, 340, 48});
    const Bytes jpegs[] = {MakeJpeg(340, 48, TJSAMP_420), MakeJpeg(340, 48, TJSAMP_422), MakeJpeg(340, 48, TJSAMP_444)};
    Script({{Kind::kPlain, jpegs[0]},
            {Kind::kPlain, Pattern(300)},
            {Kind::kPlain, jpegs[1]},
            {Kind::kTwoBuffers, jpegs[2]}});
    ASSERT_EQ(Open(MfDevice(), VideoFormat{vtMJPG, 340, 48}), kOk);
    EXPECT_EQ(Output().first, (VideoFormat{vtI420, 340, 48}));
    const std::vector<FrameContent> frames = Capture(3);
    ASSERT_EQ(frames.size(), 3U);
    for (size_t index = 0; index < frames.size(); ++index)
        EXPECT_TRUE(frames[index].bytes == ReferenceI420(jpegs[index]) && frames[index].format.videotype == vtI420)
            << index;
}

TEST_F(MfCaptureTest, AConvertedDeviceRestartsCropsAndPans)
{
    CameraModel& camera = *m_pModel->pCamera;
    camera.controls[CameraControl_Pan] = {-10, 10, 4, 0};
    ASSERT_EQ(Open(MfDevice(), VideoFormat{vtYUY2, 40, 24}), kOk);
    EXPECT_EQ(camera.nLiveFilters, 1) << "the controls come through the moniker";
    EXPECT_EQ(m_pCapturer->Stop(), kOk);
    EXPECT_EQ(m_pCapturer->Start(), kOk);
    EXPECT_EQ(Capture(2).at(0).region, VideoRegion{});
    Query<IVideoCapCropping>(m_pCapturer)->SetCroppingMode(kCropping4To3);
    EXPECT_EQ(Capture(2).at(0).region, (VideoRegion{4, 0, 32, 24}));

    RefPtr<IPTZFControllor> pController;
    ASSERT_EQ(m_content.CreatePTZFControllor(m_pCapturer.Get(), pController.Put()), kOk);
    pController->Start(1, 0, 0, 0, kPatienceMs);
    EXPECT_TRUE(Eventually([&] {
        const std::lock_guard guard(camera.lock);
        return camera.controls[CameraControl_Pan].lValue == 10;
    }));
}

TEST_F(MfCaptureTest, AFailingFirstReadFailsStartAndASecondStartTriesAgain)
{
    Script({{Kind::kError}});
    ASSERT_EQ(Open(MfDevice()), kOk);
    EXPECT_EQ(m_pCapturer->Start(), kFailed);
    EXPECT_TRUE(m_log.Has("pReader->ReadSample failed.   m_hrStartResult=0x"));
    Script({});
    EXPECT_FALSE(Capture(1).empty());
}

// Stopping waits for the picture that is on its way, which is still delivered.
TEST_F(MfCaptureTest, StoppingDuringASlowPictureDeliversIt)
{
    std::atomic<bool> bAsked = false;
    m_pModel->reply = [&](uint32_t ulRequest) {
        bAsked = bAsked || ulRequest == 1;
        return MfReply{ulRequest == 1 ? Kind::kLate : Kind::kPlain, Pattern(kPictureSize, ulRequest)};
    };
    ASSERT_EQ(Open(MfDevice()), kOk);
    ASSERT_EQ(m_pCapturer->Start(), kOk);
    ASSERT_TRUE(Eventually([&] { return bAsked.load(); }));
    EXPECT_EQ(m_pCapturer->Stop(), kOk);
    const auto frames = m_pFrames->Take();
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_TRUE(FrameContent(frames[1].pFrame).bytes == Pattern(kPictureSize, 1));
    EXPECT_FALSE(m_log.Has("Flush failed"));
}

TEST_F(MfCaptureTest, TheReaderEndsWithItsStream)
{
    for (const Kind end : {Kind::kEndOfStream, Kind::kError}) {
        Script({{Kind::kPlain, Pattern(kPictureSize)}, {end}});
        m_log.Clear();
        ASSERT_EQ(Open(MfDevice()), kOk);
        ASSERT_EQ(m_pCapturer->Start(), kOk);
        EXPECT_TRUE(m_log.WaitFor("Thread_Working() end."));
        EXPECT_EQ(m_pFrames->Count(), 1U);
        EXPECT_EQ(m_pCapturer->Stop(), kOk);
    }
}

} // namespace
} // namespace vantu
