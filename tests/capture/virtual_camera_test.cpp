// The cameras that the example host and the call tests use, seen through the DLL.
#include <gtest/gtest.h>

#include "support/frames.h"
#include "support/loaded_engine.h"
#include "test_scene/test_scene.h"
#include "vantu/video_capturer.h"
#include "virtual_camera/camera_model.h"
#include "virtual_camera/virtual_camera.h"

namespace vantu {
namespace {

// Loads the engine anew for each test and offers the way from a camera number to the frames it
// delivers.
class VirtualCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.Load());
        ASSERT_EQ(m_engine.Content().Init(), kOk);
    }
    void TearDown() override { m_engine.Content().Uninit(); }

    // Builds maker, device and capturer, runs them into a collector and returns what arrived,
    // which may be more than the number asked for. A null format leaves the choice to the engine.
    std::vector<CFrameCollector::Received> Capture(uint32_t ulCamera, const VideoFormat* pFormat, size_t frames)
    {
        RefPtr<IVideoCapDeviceMaker> pMaker;
        RefPtr<IVideoCapDevice> pDevice;
        RefPtr<IVideoCapturer> pCapturer;
        const auto pCollector = MakeComponent<CFrameCollector>();
        // The chain ends at the first step that fails, so no later step uses a pointer that was
        // not filled. The result is checked with EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        const bool bCaptured =
            m_engine.Content().CreateVideoCapDeviceMaker(pMaker.Put()) == kOk &&
            pMaker->GetDevice(ulCamera, pDevice.Put()) == kOk &&
            m_engine.Content().CreateVideoCapturer(pDevice.Get(), pFormat, 60, nullptr, pCapturer.Put()) == kOk &&
            pCapturer->ConnectInput(pCollector.Get()) == kOk && pCapturer->Start() == kOk &&
            pCollector->WaitFor(frames) && pCapturer->Stop() == kOk;
        EXPECT_TRUE(bCaptured);
        return pCollector->Take();
    }

    // The view only borrows the frame's memory, so the frame must outlive it.
    static LumaView LumaOf(IVideoFrame* pFrame)
    {
        uint8_t* pData = nullptr;
        VideoFormat format{};
        pFrame->GetDataPointer(&pData);
        pFrame->GetVideoFormat(&format);
        // YUY2 keeps luma in every other byte: 160 pixels make a pitch of 320 and a step of 2.
        // Other formats are read as a plain luma plane with a step of 1.
        const uint32_t ulStep = format.videotype == vtYUY2 ? 2 : 1;
        return {pData, static_cast<ptrdiff_t>(format.ulWidth * ulStep), format.ulWidth, format.ulHeight, ulStep};
    }

    CLoadedEngine m_engine;
};

TEST_F(VirtualCameraTest, TwoCamerasPlayTheirOwnNumberedScenes)
{
    // The order of plugging decides the number: the first camera is device 0 and the second is
    // device 1. Both handles stay in scope while the test captures.
    const auto pFirst = CVirtualCamera::Plug({.strName = L"First", .ulScene = 0});
    const auto pSecond = CVirtualCamera::Plug({.strName = L"Second", .ulScene = 3});
    const VideoFormat small{vtNV12, 160, 90};

    // Camera 0 runs in its default format, expected to be 640 by 360, and camera 1 in the 160 by
    // 90 NV12 that is asked for.
    for (const auto& [ulCamera, ulScene, pFormat] :
         {std::tuple<uint32_t, uint32_t, const VideoFormat*>{0, 0, nullptr}, {1, 3, &small}}) {
        // The count restarts for each camera, so every capture must begin with picture 0 and miss
        // none after it.
        for (uint32_t ulNumber = 0; const auto& received : Capture(ulCamera, pFormat, 4)) {
            const LumaView luma = LumaOf(received.pFrame.Get());
            const SceneMark mark{ulScene, ulNumber++};
            ScenePicture source(pFormat ? 160 : 640, pFormat ? 90 : 360);
            DrawScene(mark, source);
            // The test ends here on a wrong width, before the two pictures are compared pixel by
            // pixel.
            ASSERT_EQ(luma.ulWidth, source.ulWidth);
            EXPECT_EQ(ReadSceneMark(luma), mark);
            EXPECT_EQ(LumaPsnr(luma, source), 99);
        }
    }
}

TEST_F(VirtualCameraTest, PlaysAClipInALoop)
{
    const std::string strPath = TemporaryFolder() + "vantu_clip.y4m";
    // A 4 by 2 picture in 4:2:0 takes 8 + 2 + 2 = 12 bytes. The second frame header carries a
    // parameter, and the last frame has only 7 bytes, so it must be left out of the loop.
    const std::string strClip =
        "YUV4MPEG2 W4 H2 F30:1 C420jpeg\nFRAME\naaaaaaaauuvvFRAME Ip\nbbbbbbbbuuvvFRAME\ncut off";
    ASSERT_TRUE(WriteWholeFile(strPath, {reinterpret_cast<const uint8_t*>(strClip.data()), strClip.size()}));
    EXPECT_FALSE(CVirtualCamera::Plug({.strClipPath = strPath + ".missing"}));
    const auto pCamera = CVirtualCamera::Plug({.strClipPath = strPath});
    ASSERT_TRUE(pCamera);

    std::string strShown;
    // Pixel (3, 1) is the last of the eight luma bytes, so a picture read from a shifted position
    // would show another letter.
    for (const auto& received : Capture(0, nullptr, 3))
        strShown += static_cast<char>(LumaOf(received.pFrame.Get()).At(3, 1));
    // Only the first three pictures count, since the capture may have delivered more before it
    // stopped.
    EXPECT_EQ(strShown.substr(0, 3), "aba");
}

// A camera plays for as long as a call lasts, so it draws each picture where it drew the one before.
TEST(ScenePainterTest, PaintsEachPictureInTheBlockOfTheOneBefore)
{
    constexpr uint32_t kWidth = 640;
    constexpr uint32_t kHeight = 360;
    struct Layout
    {
        GUID subtype;
        uint32_t ulLumaStep;
        size_t bytes;
    };
    const Layout layouts[] = {{MEDIASUBTYPE_YUY2, 2, kWidth * kHeight * 2},
                              {kSubtypeI420, 1, kWidth * kHeight * 3 / 2},
                              {MEDIASUBTYPE_NV12, 1, kWidth * kHeight * 3 / 2}};
    // One painter serves all three layouts, so it must follow the format it is given on each call.
    const CameraModel::Painter paint = ScenePainter(1);
    for (const auto& [subtype, ulLumaStep, bytes] : layouts) {
        const CameraFormat format(subtype, kWidth, kHeight);
        std::vector<uint8_t> picture;
        paint(format.type, 0, picture);
        // The first call starts from an empty vector and has to allocate. Later calls must find
        // the size already right and leave the address alone.
        const uint8_t* pBlock = picture.data();
        for (uint32_t ulNumber = 1; ulNumber < 4; ++ulNumber) {
            paint(format.type, ulNumber, picture);
            EXPECT_EQ(picture.data(), pBlock);
            ASSERT_EQ(picture.size(), bytes);
            const LumaView luma{picture.data(), static_cast<ptrdiff_t>(kWidth * ulLumaStep), kWidth, kHeight,
                                ulLumaStep};
            EXPECT_EQ(ReadSceneMark(luma), (SceneMark{1, ulNumber}));
        }
    }
}

} // namespace
} // namespace vantu
