// What the renderer does when Direct3D misbehaves.
#include "render/renderer_fixture.h"
#include "support/frames.h"
#include "support/wait.h"

namespace vantu {
namespace {

using enum BackEnd;

// Tests here first draw normally, then script what a named device call answers, and at the end
// compare both the pixels in the window and the number of device calls. A recovery that shows the
// right picture by the wrong route therefore still fails.
class Recovery : public RendererTest
{
protected:
    // With a frame, a picture and settings that must all come through whatever happens next.
    void StartDrawing(BackEnd backEnd, RenderThreadMethod method = kRenderOnCallerThread)
    {
        Start(backEnd, method);
        const VantuColor blue{0x20, 0x40, 0xD0, 0};
        const RenderPicDesc picture{m_bitmap.Handle(), 0, 50, 50, 69, 69, 255};
        m_pRenderer->SetBackgroundColor(&blue);
        m_pRenderer->SetAspectRatio(kAspectFit);
        m_pRenderer->AddPicture(1, &picture);
        Send(kRed);
        ASSERT_TRUE(ShowsVideo(kRed));
        // Without this check a test could start on GDI already and its scripted Direct3D failures
        // would never be met.
        ASSERT_TRUE(StillOnItsBackEnd());
    }

    void Send(Rgb color, uint32_t ulFlags = 0)
    {
        RendererTest::Send(MakeFrameOf(Image({16, 16}, color), vtI420), ulFlags);
    }
    void SendFromOtherThread(Rgb color)
    {
        OnOtherThread([&] { Send(color); });
    }

    // The square video fits the window's height and is centred: in a 260 by 160 window it covers x
    // from 50 to 210, with background on both sides. The picture's corners 50 and 69 are both
    // inside it, hence 20 pixels each way.
    testing::AssertionResult ShowsVideo(Rgb color, VantuSize window = kWindowSize)
    {
        const VantuRect video{(window.width - window.height) / 2, 0, window.height, window.height};
        return m_window.Shows(
            Image(window, kBlue).Fill(video, color).Fill({50, 50, 20, 20}, kYellow).Ignore(kGdiLabelArea));
    }

    // Both counts run from the start of the test. The first device is included, and so are
    // attempts that failed, so 1 and 0 mean that nothing had to be remade.
    void ExpectRecoveredWith(size_t nDevices, size_t nResets)
    {
        EXPECT_EQ(Method(), kRenderMethodDirect3D);
        EXPECT_EQ(m_direct3d.Calls("CreateDevice"), nDevices);
        EXPECT_EQ(m_direct3d.Calls("Reset"), nResets);
        EXPECT_EQ(m_direct3d.LiveDevices(), 1U);
        EXPECT_FALSE(m_direct3d.DeviceChangedOnOtherThread());
    }

    // The bitmap is a member of this derived fixture and is destroyed before the members of the
    // base. Stopping here comes before either, while the picture's handle is still valid.
    void TearDown() override { Stop(); }

    const CTestBitmap m_bitmap{Image({4, 4}, kYellow)};
};

TEST_F(Recovery, PlainDeviceIsResetOnceItComesBack)
{
    StartDrawing(kDirect3D9);
    m_direct3d.Answer("Present", D3DERR_DEVICELOST);
    SendFromOtherThread(kGreen);
    SendFromOtherThread(kCyan);
    // The other thread may notice the loss but must leave the recovery to the window's thread, so
    // it only asks for a repaint.
    EXPECT_EQ(m_direct3d.Calls("DeviceState"), 0U);
    EXPECT_TRUE(m_window.NeedsPaint());

    // One answer is used up by each update: the first finds the device still lost, the second
    // tries a Reset that fails, the third resets it. That makes two Resets on one device, and the
    // frame sent last, cyan, is the one to survive.
    m_direct3d.Answer("DeviceState", D3DERR_DEVICELOST);
    m_direct3d.Answer("DeviceState", D3DERR_DEVICENOTRESET, 2);
    m_direct3d.Answer("Reset", D3DERR_DEVICELOST);
    for (int i = 0; i < 3; ++i)
        m_pRenderer->Update();
    EXPECT_TRUE(ShowsVideo(kCyan));
    ExpectRecoveredWith(1, 2);
}

TEST_F(Recovery, PresentIsTriedOnlyTwice)
{
    StartDrawing(kDirect3D9);
    const size_t nBefore = m_direct3d.Calls("Present");
    // Both tries of the same frame fail, so a third call would show up in the difference below.
    m_direct3d.Answer("Present", D3DERR_DEVICELOST, 2);
    Send(kGreen);
    EXPECT_EQ(m_direct3d.Calls("Present") - nBefore, 2U);
    EXPECT_TRUE(m_log.Has("CRenderObject_Direct3D9::Render() protection nPresentCounter < 2!"));

    // The first update meets this failure and the second has to draw the frame that is still kept.
    m_direct3d.Answer("GetBackBuffer", D3DERR_DEVICELOST);
    m_pRenderer->Update();
    m_pRenderer->Update();
    EXPECT_TRUE(ShowsVideo(kGreen));
    ExpectRecoveredWith(1, 0);
}

TEST_F(Recovery, LostOrHungExDeviceIsMadeAnewAndAModeChangeResetsIt)
{
    StartDrawing(kDirect3D9Ex);
    const std::pair<HRESULT, Rgb> troubles[] = {
        {D3DERR_DEVICELOST, kGreen}, {D3DERR_DEVICEHUNG, kCyan}, {S_PRESENT_MODE_CHANGED, kMagenta}};
    // Red runs into the failing Present, and the next colour arrives while the device is still in
    // trouble. Loss and hang each cost a new device, 1 + 2 = 3 in all, while the mode change costs
    // the single Reset.
    for (const auto& [hr, color] : troubles) {
        m_direct3d.Answer("Present", hr);
        m_direct3d.Answer("DeviceState", hr, 2); // Once for each thread.
        SendFromOtherThread(kRed);
        SendFromOtherThread(color);
        EXPECT_TRUE(ShowsVideo(color));
    }
    ExpectRecoveredWith(3, 1);
}

TEST_F(Recovery, OldDirect3D11RuntimeIsAskedAgain)
{
    // Only the first attempt is refused, so two calls are counted though one device lives.
    m_direct3d.Answer("CreateDevice", E_INVALIDARG);
    StartDrawing(kDirect3D11);
    ExpectRecoveredWith(2, 0);
}

TEST_F(Recovery, DeviceThatFailsItsChecksIsNeverDrawnWith)
{
    m_direct3d.hardware.editCaps = [](D3DCAPS9& caps) { caps.TextureFilterCaps &= ~D3DPTFILTERCAPS_MAGFLINEAR; };
    Start(kDirect3D9Ex);
    Send(kRed);
    EXPECT_TRUE(m_log.Has("TestCapabilities(), not has D3DPTFILTERCAPS_MAGFLINEAR."));
    EXPECT_EQ(Method(), kRenderMethodGdi);
}

TEST_F(Recovery, VideoWithoutDynamicTexturesStepsDownOnlyForPlanarFrames)
{
    m_direct3d.hardware.editCaps = ScriptedHardware::WithoutDynamicTextures;
    Start(kDirect3D9Ex);
    // The fixture's own Send is called by its full name because the one in this class makes I420
    // frames only. No aspect ratio was set, so the frame fills the whole window.
    RendererTest::Send(MakeFrameOf(Image({16, 16}, kGreen), vtNV12));
    EXPECT_TRUE(Shows(Image(kWindowSize, kGreen)));
    EXPECT_EQ(Method(), kRenderMethodDirect3D);
    Send(kRed);
    EXPECT_EQ(Method(), kRenderMethodGdi);
}

class AnyDevice : public Recovery, public testing::WithParamInterface<BackEnd>
{
protected:
    bool Is11() const { return GetParam() == kDirect3D11; }
};

TEST_P(AnyDevice, ResizeWaitsForTheWindowsThread)
{
    StartDrawing(GetParam());
    const VantuSize larger{260, 160};
    m_window.Resize(larger);
    OnOtherThread([&] { m_pWin->OnWindowPositionChange(); });
    SendFromOtherThread(kGreen);
    // Neither the notice nor the frame from the other thread may touch the device. The Reset comes
    // once the window's thread paints, and the same count holds for Direct3D 11.
    EXPECT_EQ(m_direct3d.Calls("Reset"), 0U);

    EXPECT_TRUE(ShowsVideo(kGreen, larger));
    ExpectRecoveredWith(1, 1);
}

TEST_P(AnyDevice, FramesAreSkippedOffScreenAndAnotherMonitorGetsItsOwnDirect3D9Device)
{
    StartDrawing(GetParam());
    m_window.MoveTo({-1000, -1000});
    // Counted after the move, so that a paint caused by moving the window is not taken for the
    // frame's.
    const size_t nPresents = m_direct3d.Calls("Present");
    Send(kGreen);
    EXPECT_EQ(m_direct3d.Calls("Present"), nPresents);
    m_window.MoveTo({50, 50});
    m_pRenderer->Update();
    EXPECT_TRUE(ShowsVideo(kGreen));

    m_direct3d.hardware.bOnOtherMonitor = true;
    SendFromOtherThread(kCyan);
    EXPECT_TRUE(ShowsVideo(kCyan));
    // Direct3D 9 needs a second device for the other monitor, while Direct3D 11 goes on with its
    // first.
    ExpectRecoveredWith(Is11() ? 1 : 2, 0);
}

TEST_P(AnyDevice, FailureOnTheWorkerGivesGdiUntilTheDisplayChanges)
{
    StartDrawing(GetParam(), kRenderOnTaskWorker);
    for (const bool bFault : {false, true}) {
        m_window.onPaint = nullptr;
        if (bFault)
            m_direct3d.Fault("Present");
        else
            m_direct3d.Answer("Present", Is11() ? DXGI_ERROR_DEVICE_REMOVED : D3DERR_DEVICEREMOVED);
        Send(kGreen);
        EXPECT_TRUE(ShowsVideo(kGreen));
        // The order of these checks matters: the failed device is still alive before the method is
        // asked for, and gone afterwards.
        EXPECT_EQ(m_direct3d.LiveDevices(), 1U);
        EXPECT_EQ(Method(), kRenderMethodGdi);
        EXPECT_EQ(m_direct3d.LiveDevices(), 0U);

        // A display change lifts the step down to GDI, so each round ends on a new Direct3D
        // device: 1 + 2 = 3 in all.
        m_pWin->OnDisplayChange();
        Send(kCyan);
        EXPECT_TRUE(ShowsVideo(kCyan));
    }
    EXPECT_EQ(m_log.Count("CVideoRenderer::DoRender() ,m_pRenObj->Render failed! downgrade level."), 2U);
    EXPECT_EQ(m_log.Count("() occur an exception!"), 1U);
    ExpectRecoveredWith(3, 0);
}

TEST_P(AnyDevice, AnyFailingStepStepsDown)
{
    StartDrawing(GetParam());
    m_direct3d.Answer("Reset", E_FAIL);
    Resize({200, 128});
    EXPECT_TRUE(m_log.Has("CVideoRenderer::OnWindowPositionChange() ,UpdateRenderRegion failed! downgrade level."));
    EXPECT_EQ(Method(), kRenderMethodGdi);

    Rgb color = kGreen;
    for (const char* szCall : {"CreateTexture", "Lock"}) {
        m_pWin->SetRenderMethod(kRenderMethodDirect3D);
        // The first call succeeds and the next two fail, so the frame breaks off with part of its
        // work done.
        m_direct3d.Pass(szCall, 1);
        m_direct3d.Answer(szCall, E_OUTOFMEMORY, 2);
        // The colour changes every round, cyan then green, so that a picture left from the round
        // before cannot pass for the new one.
        Send(color = color == kGreen ? kCyan : kGreen);
        // Drops answers that were not used up, which would otherwise fail a later call.
        m_direct3d.Clear(szCall);
        EXPECT_EQ(Method(), kRenderMethodGdi) << szCall;
        EXPECT_TRUE(ShowsVideo(color, {200, 128})) << szCall;
    }
}

TEST_F(Recovery, BadgeThatCannotBeLockedStepsDown)
{
    constexpr const char* kStep = "CRenderObject_Direct3D9::PrepareRawBuffer_Programmable_YUV420Planar() ";
    const std::pair<bool, std::string> cases[] = {
        {false, "LockRect m_pDCCTextureMark failed! errorcode = 0x80004005."},
        {true, "SafeLockRect() of m_pDCCTextureMark occur an exception!"},
    };
    for (const auto& [bFault, strTrace] : cases) {
        // Started anew for each case, since the one before ends on GDI.
        Start(kDirect3D9Ex);
        // The badge is the first texture to be locked: the frame's own are filled after all are made.
        bFault ? m_direct3d.Fault("Lock") : m_direct3d.Answer("Lock", E_FAIL);
        Send(kGreen);
        EXPECT_TRUE(m_log.Has(kStep + strTrace)) << strTrace;
        EXPECT_EQ(Method(), kRenderMethodGdi) << strTrace;
        EXPECT_TRUE(m_window.Shows(Image(kWindowSize, kGreen).Ignore(kGdiLabelArea))) << strTrace;
    }
}

// The upscaling's device calls are traced by their lines, its draws by their own text, and either fails the frame.
TEST_F(Recovery, FailingUpscalingPassStepsDown)
{
    constexpr const char* kPass = "CRenderObject_Direct3D9::DoYUV420Trans_Programmable_dcc";
    // The first text stops before the line number, so the test does not depend on where the call
    // stands.
    const std::pair<const char*, std::string> cases[] = {
        {"GetRenderTarget", std::string(kPass) + " line: "},
        {"Draw", std::string(kPass) + "(), SafeDrawPrimitiveUP failed! errorcode = 0x80004005."},
    };
    for (const auto& [szCall, strTrace] : cases) {
        StartDrawing(kDirect3D9Ex);
        m_direct3d.Answer(szCall, E_FAIL);
        Send(kGreen, kFrameCubicUpscale);
        EXPECT_TRUE(m_log.Has(strTrace)) << strTrace;
        EXPECT_TRUE(
            m_log.Has("CRenderObject_Direct3D9::BltRawBuffer_Programmable() DoYUV420Trans_Programmable failed!"));
        EXPECT_TRUE(m_log.Has("CVideoRenderer::DoRender() ,m_pRenObj->Render failed! downgrade level."));
        EXPECT_EQ(Method(), kRenderMethodGdi) << szCall;
        EXPECT_TRUE(ShowsVideo(kGreen)) << szCall;
    }
}

TEST_P(AnyDevice, SoftwareAdapterIsRefused)
{
    // The odd capitals show that the name is compared without regard to case. The refusal comes
    // before any device is created.
    m_direct3d.hardware.strDescription = "microsoft BASIC render driver";
    Start(GetParam());
    m_pRenderer->Update();
    EXPECT_TRUE(m_log.Has("::CheckAdapter(), Do not use Microsoft Basic Render Driver."));
    EXPECT_EQ(Method(), kRenderMethodGdi);
    EXPECT_EQ(m_direct3d.Calls("CreateDevice"), 0U);
}

INSTANTIATE_TEST_SUITE_P(, AnyDevice, testing::Values(kDirect3D9, kDirect3D9Ex, kDirect3D11), NameOfParam);

// A type of its own, so that these tests can run with a shorter list of back ends: plain Direct3D
// 9 has no status for an occluded window.
class Occlusion : public AnyDevice
{
};

TEST_P(Occlusion, SkipsFramesUntilTheWindowShowsAgain)
{
    StartDrawing(GetParam());
    const HRESULT hrOccluded = Is11() ? DXGI_STATUS_OCCLUDED : S_PRESENT_OCCLUDED;
    const size_t nBefore = m_direct3d.Calls("Present");
    m_direct3d.Answer("Present", hrOccluded);
    // More answers than the frames need: after the one Present that reports occlusion, the later
    // frames ask for the state instead of presenting. What is left over is cleared below, which
    // stands for the window showing again.
    m_direct3d.Answer("DeviceState", hrOccluded, 10);
    for (const Rgb color : {kGreen, kMagenta, kCyan})
        Send(color);
    EXPECT_EQ(m_direct3d.Calls("Present") - nBefore, 1U);

    m_direct3d.Clear("DeviceState");
    m_pRenderer->Update();
    EXPECT_TRUE(ShowsVideo(kCyan));
    ExpectRecoveredWith(1, 0);
}

INSTANTIATE_TEST_SUITE_P(, Occlusion, testing::Values(kDirect3D9Ex, kDirect3D11), NameOfParam);

} // namespace
} // namespace vantu
