// What lies between a camera and its consumers, with a camera that delivers whatever the test likes.
#include "core/frames/graph.h"
#include "facade/scripted_fixture.h"
#include "video/test_pictures.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace vantu::test {
namespace {

class CaptureChainTest : public ScriptedCameraTest
{
protected:
    CaptureChainTest() { EXPECT_OK(m_capture.ConnectCaptureToRenderer(m_hCapture, m_pConsumer.Get())); }
    ~CaptureChainTest() override { m_capture.DisconnectCaptureFromRenderer(m_hCapture, m_pConsumer.Get()); }

    // What the host is given of it; null for nothing. The consumer must get the frame itself.
    RefPtr<IVideoFrame> Deliver(const RefPtr<IVideoFrame>& pFrame)
    {
        m_host.captured.Set({});
        m_content.pCapturer->Deliver(pFrame);
        const auto passed = m_pConsumer->Take();
        EXPECT_TRUE(passed.size() == 1 && passed[0].pFrame == pFrame);

        const HostPicture picture = m_host.captured.Get();
        if (picture.data.empty())
            return nullptr;
        RefPtr<IVideoFrame> pCopy = MakeFrame(picture.format);
        EXPECT_EQ(picture.format.videotype, vtI420);
        EXPECT_EQ(picture.data.size(), ViewOf(pCopy).ulLength);
        std::memcpy(ViewOf(pCopy).pData, picture.data.data(), ViewOf(pCopy).ulLength);
        return pCopy;
    }

    // The elements between the frame counter and the tee: Beautifier, eXtractor, Grabber.
    std::string Chain() const
    {
        std::string strChain;
        RefPtr<IVideoInput> pElement;
        m_content.pCapturer->GetConnectedInput(pElement.Put());
        for (RefPtr<IVideoInput> pNext;
             GetDownstreamVideoComponent(pElement.Get(), pNext) && pNext && !Query<IVideoTeeOutput>(pNext);
             pElement = pNext) {
            const RefPtr<IKvUnknown> pIdentity = Query<IKvUnknown>(pNext);
            strChain += Query<IVideoBackgroundExtractor>(pNext) ? 'X' : pIdentity == m_content.pGrabber ? 'G' : 'B';
        }
        return strChain;
    }

    KvResult Switch(char cElement, bool bOn)
    {
        if (cElement == 'X')
            return bOn ? m_capture.BackgroundExtract_Add(m_hCapture) : m_capture.BackgroundExtract_Remove(m_hCapture);
        if (cElement == 'B')
            return m_capture.EnableFaceBeautification(m_hCapture, bOn);
        const KvResult result = m_capture.EnableVideoDataCB(m_hCapture, bOn);
        m_content.pGrabber = bOn ? m_content.pGrabber : nullptr;
        return result;
    }

    const RefPtr<CFrameCollector> m_pConsumer = MakeComponent<CFrameCollector>();
};

TEST_F(CaptureChainTest, TheHostGetsEveryCameraTypeAsUprightI420)
{
    ASSERT_OK(m_capture.EnableVideoDataCB(m_hCapture, true));
    const VideoRegion whole{0, 0, 66, 48}; // 24-bit rows of this width are padded.
    for (uint32_t ulType = vtI420; ulType <= vtNV21; ++ulType) {
        const auto pPicture = Deliver(PaintFrame({VideoType(ulType), whole.ulWidth, whole.ulHeight}, Quadrants(whole)));
        ASSERT_TRUE(pPicture) << ulType;
        EXPECT_EQ(CornersOf(pPicture), "RGBW") << ulType;
        EXPECT_EQ(m_host.captured.Get().region, whole);
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(CaptureChainTest, AFrameThatCannotBeConvertedIsLostOnlyToTheHost)
{
    ASSERT_OK(m_capture.EnableVideoDataCB(m_hCapture, true));
    const auto pUnpadded = MakeFrame({vtBGR24VFlip, 66, 48});
    pUnpadded->SetDataLength(66 * 3 * 48);
    EXPECT_FALSE(Deliver(pUnpadded));

    const auto pJpeg = MakeFrame({vtI420, 64, 48});
    const VideoFormat jpeg{vtMJPG, 64, 48};
    pJpeg->SetVideoFormat(&jpeg);
    EXPECT_FALSE(Deliver(pJpeg));
    EXPECT_TRUE(m_log.Has("CVeneer_VideoCapture_Unit::OnVideoDataCB() invalid argument. unknown videotype 13."));

    // Odd sizes may go either way, but never beyond a buffer: the sanitizers watch.
    for (uint32_t ulType = vtI420; ulType <= vtNV21; ++ulType) {
        for (const VideoSize size : {VideoSize{255, 191}, {256, 191}, {255, 192}, {1, 1}})
            Deliver(MakeFrame({VideoType(ulType), size.ulWidth, size.ulHeight}));
    }
}

TEST_F(CaptureChainTest, TheElementsKeepTheirOrderWhicheverComesOrGoesFirst)
{
    std::string strOrder = "BGX";
    do {
        std::string strExpected = "BXG";
        for (const char cElement : strOrder)
            EXPECT_OK(Switch(cElement, true));
        for (const char cElement : strOrder) {
            EXPECT_EQ(Chain(), strExpected) << strOrder;
            EXPECT_OK(Switch(cElement, false));
            std::erase(strExpected, cElement);
        }
        Deliver(MakeFrame({vtI420, 64, 48}));
    } while (std::next_permutation(strOrder.begin(), strOrder.end()));
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(CaptureChainTest, TheHostSeesWhatTheBeautifierHasMade)
{
    const auto pRoughSkin = PaintFrame({vtI420, 64, 48}, [](uint32_t x, uint32_t y) {
        const int nSpeck = (x * x + y * 5) % 11;
        return Rgb{210 + nSpeck, 160 + nSpeck, 130 + nSpeck};
    });
    ASSERT_OK(Switch('G', true));
    ASSERT_OK(Switch('B', true));
    m_content.pCapturer->Deliver(pRoughSkin);
    const RefPtr<IVideoFrame> pMade = m_pConsumer->Take().at(0).pFrame;
    EXPECT_GT(RmsDifference(pMade, pRoughSkin), 0.5);
    EXPECT_TRUE(std::ranges::equal(m_host.captured.Get().data, std::span(ViewOf(pMade).pData, ViewOf(pMade).ulLength)));
}

TEST_F(CaptureChainTest, ACaptureWhoseCameraCouldNotBeReopenedFailsSafelyAndRecovers)
{
    ASSERT_OK(Switch('B', true));
    ASSERT_OK(Switch('G', true));
    m_content.pCapturer->Deliver(MakeFrame({vtI420, 64, 48}));
    m_content.nCreationsLeft = 0;
    EXPECT_EQ(m_capture.RecreateCapture(m_hCapture, nullptr, 30), CScriptedContent::kRefusal);
    EXPECT_EQ(m_capture.StartCapture(m_hCapture), kInvalidArgument);
    EXPECT_TRUE(m_log.Has("CVeneer_VideoCapture::StartCapture() NULL == GetRux()! handleCap = 0x"));
    EXPECT_EQ(m_capture.VideoCameraPTZFCreate(m_hCapture, kPTZFThroughCamera, nullptr), kFailed);
    EXPECT_OK(Switch('B', false));

    ASSERT_OK(m_capture.RecreateCapture(m_hCapture, nullptr, 30));
    m_pConsumer->Take();
    EXPECT_TRUE(Deliver(MakeFrame({vtYUY2, 64, 48})));
    EXPECT_EQ(m_host.FrameCount(), 2U);
}

TEST_F(CaptureChainTest, WhatIsNotThereIsReported)
{
    BackgroundStatInfo info{};
    uint32_t ulValue = 9;
    EXPECT_EQ(m_capture.BackgroundExtract_CalcBackgroundStatInfo(m_hCapture, 1, 0, &info), kFailed);
    EXPECT_TRUE(m_log.Has("CVeneer_VideoCapture_Unit::BackgroundExtract_CalcBackgroundStatInfo() not add."));
    EXPECT_EQ(m_capture.VideoCameraPTZFStart(m_hCapture, 1, 0, 0, 0, 100), kFailed);
    EXPECT_TRUE(m_log.Has("CVeneer_VideoCapture_Unit::VideoCameraPTZFStart() NULL == m_pPTZFControllor."));
    EXPECT_EQ(m_capture.VideoCameraPTZFSupportPreset(m_hCapture, &ulValue), kFailed);
    EXPECT_EQ(ulValue, 0U);
    EXPECT_EQ(m_capture.ConnectCaptureCrossBar(m_hCapture, 0, 0), kNotImplemented);

    ASSERT_OK(Switch('X', true));
    Deliver(PaintFrame({vtI420, 64, 48}, Plain(kGreen)));
    EXPECT_OK(m_capture.BackgroundExtract_CalcBackgroundStatInfo(m_hCapture, 1, 0, &info));
    EXPECT_EQ(m_capture.BackgroundExtract_CalcBackgroundStatInfo(m_hCapture, 1.01F, 0, &info), kInvalidArgument);
    EXPECT_OK(m_capture.BackgroundExtract_AutoCalcBackgroundStatInfo(m_hCapture, &info));
}

TEST_F(CaptureChainTest, ASerialControllerOutlivesAReopenedCameraWhileTheCamerasOwnIsRebuilt)
{
    static constexpr uint32_t kComPorts[] = {1, 7};
    const struct
    {
        const uint32_t* pulParameter;
        uint32_t ulPort;
    } ports[] = {{nullptr, 1}, {&kComPorts[0], 1}, {&kComPorts[1], 7}};
    for (const auto& [pulParameter, ulPort] : ports) {
        ASSERT_OK(m_capture.VideoCameraPTZFCreate(m_hCapture, kPTZFThroughVisca, pulParameter));
        EXPECT_EQ(m_content.ulViscaPort, ulPort);
        EXPECT_OK(m_capture.VideoCameraPTZFDestroy(m_hCapture));
    }

    ASSERT_OK(m_capture.VideoCameraPTZFCreate(m_hCapture, kPTZFThroughVisca, nullptr));
    EXPECT_EQ(m_capture.VideoCameraPTZFCreate(m_hCapture, kPTZFThroughVisca, nullptr), kFailed);
    EXPECT_TRUE(m_log.Has("CVeneer_VideoCapture_Unit::VideoCameraPTZFCreate() already created!"));
    const CFakeStandControllor* pSerial = m_content.pControllor;
    ASSERT_OK(m_capture.RecreateCapture(m_hCapture, nullptr, 30));
    EXPECT_EQ(m_content.pControllor, pSerial);
    EXPECT_FALSE(pSerial->bTiltInverted);

    // The controller refuses every motion; the host is told of none of that.
    bool abAxes[4] = {true, true, true, true};
    uint32_t ulPresets = 9;
    EXPECT_OK(m_capture.VideoCameraPTZFStart(m_hCapture, 1, 0, 0, 0, 100));
    EXPECT_OK(m_capture.VideoCameraPTZFContinue(m_hCapture, 1, 0, 0, 0));
    EXPECT_OK(m_capture.VideoCameraPTZFStop(m_hCapture, 1, 0, 0, 0));
    EXPECT_OK(m_capture.VideoCameraPTZFSupport(m_hCapture, &abAxes[0], &abAxes[1], &abAxes[2], &abAxes[3]));
    EXPECT_TRUE(std::ranges::none_of(abAxes, std::identity{}));
    EXPECT_EQ(m_capture.VideoCameraPTZFSupportPreset(m_hCapture, &ulPresets), kNotImplemented);
    EXPECT_EQ(ulPresets, 0U);
    EXPECT_OK(m_capture.VideoCameraPTZFDestroy(m_hCapture));

    // A camera that hangs upside down, steered through its own controls.
    const auto pDevice = MakeComponent<CFakeDevice>();
    pDevice->ulInverted = 1;
    IVideoCapDevice* const hDevice = HandOut(m_capture, pDevice);
    VideoCaptureHandle hCapture = nullptr;
    ASSERT_OK(m_capture.CreateCapture(hDevice, nullptr, 30, &hCapture));
    EXPECT_OK(m_capture.DestroyDevice(hDevice));
    ASSERT_OK(m_capture.VideoCameraPTZFCreate(hCapture, kPTZFThroughCamera, nullptr));
    EXPECT_TRUE(m_content.pControllor->bTiltInverted);
    ASSERT_OK(m_capture.RecreateCapture(hCapture, nullptr, 30));
    EXPECT_EQ(m_content.pControlledCamera, Query<IKvUnknown>(static_cast<IVideoCapturer*>(m_content.pCapturer)));
    EXPECT_TRUE(m_content.pControllor->bTiltInverted);
    EXPECT_OK(m_capture.DestroyCapture(hCapture));
}

TEST_F(CaptureChainTest, TheUsbIdStaysInsideItsBuffer)
{
    const struct
    {
        bool bUsb;
        uint32_t ulRoom;
        uint32_t ulLen;
        std::string_view text;
    } cases[] = {{true, 14, 13, {"#usb:1A2B:0C5D\0#", 16}},
                 {true, 13, 13, {"#usb:1A2B:0C5\0##", 16}},
                 {true, 0, 0, "################"},
                 {false, 14, 0, "################"}};
    const auto pDevice = MakeComponent<CFakeDevice>();
    IVideoCapDevice* const hDevice = HandOut(m_capture, pDevice);
    for (const auto& [bUsb, ulRoom, ulLen, text] : cases) {
        std::string strBuffer(text.size(), '#');
        uint32_t ulInOut = ulRoom;
        pDevice->bUsb = bUsb;
        EXPECT_OK(m_capture.GetDeviceUsbIdString(hDevice, nullptr, &ulInOut));
        ulInOut = ulRoom;
        EXPECT_OK(m_capture.GetDeviceUsbIdString(hDevice, &strBuffer[1], &ulInOut));
        EXPECT_EQ(strBuffer, text);
        EXPECT_EQ(ulInOut, ulLen);
    }
    EXPECT_OK(m_capture.DestroyDevice(hDevice));
}

} // namespace
} // namespace vantu::test
