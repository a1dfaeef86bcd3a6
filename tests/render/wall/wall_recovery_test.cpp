// Devices that fail, move or lack features. The video and the overlay are sent once, and must always come back.
#include "render/wall/wall_fixture.h"

namespace vantu {
namespace {

// The frame is 60x40, so at 120x80 the tile shows it at exactly twice its size, which gives the
// cubic upscaling something to do.
constexpr VantuRect kPlace{40, 24, 120, 80};
// More answers than a test uses up, so the scripted call goes on failing for the rest of the test.
constexpr size_t kUntilCleared = 10000;
constexpr char kRepaired[] = "TrytoMainthreadRepair() success.";
constexpr char kRetrying[] = "can not repair now";

class WallRecovery : public WallTest
{
protected:
    // Builds the wall, a tile with a yellow overlay and a single video frame, then checks the
    // picture once. Tests that loop over devices call it again for a new wall. The bitmap lives
    // only as long as this call, yet the overlay is expected in every later picture.
    void StartScene(BackEnd backEnd, VideoType videotype = vtI420)
    {
        // When a scene is already up, its tile has to go before Start() puts another wall in
        // place.
        m_pTile.Reset();
        Start(backEnd);
        m_pTile = AddTile(m_pWall, kPlace);
        const CTestBitmap bitmap(Image({5, 3}, kYellow));
        // The columns are given as 29 and 10 instead of 10 and 29. Both ends count, so 10 to 29 is
        // 20 columns and 10 to 19 is 10 rows. From the tile's corner at 40,24 that is the yellow
        // {50, 34, 20, 10} in ShowsScene().
        const RenderPicDesc mirrored{bitmap.Handle(), 0, 29, 10, 10, 19, 255};
        m_pTile->AddForegroundPicture(1, &mirrored);
        Send(m_pTile, MakeFrameOf(Image::Bars({60, 40}), videotype, {}, 180), kFrameCubicUpscale);
        EXPECT_TRUE(ShowsScene());
    }

    // With another wall colour each time, so that an old picture on the screen cannot pass.
    testing::AssertionResult ShowsScene(VantuSize size = kWindowSize)
    {
        // XOR with a fixed mask switches between two colours, so two calls in a row never expect
        // the same picture.
        m_wallColor ^= 0x404000;
        Paint(m_pWall, m_wallColor);
        Image scene = Image(size, m_wallColor).Draw(kPlace, Image::Bars({60, 40}).Turned(180));
        // The 8x8 square left out lies 4,6 inside the tile, where upscaling puts its badge. It is
        // ignored last because it overlaps a corner of the overlay.
        return Shows(scene.Fill({50, 34, 20, 10}, kYellow).Ignore({44, 30, 8, 8}), {m_nChannel, 5});
    }

    // Has the wall draw until the text is traced once more.
    testing::AssertionResult Provokes(const char* szText)
    {
        // Counted before the update, so that a trace already in the log does not end the wait.
        const size_t nBefore = m_log.Count(szText);
        m_pWall->Update();
        return testing::AssertionResult(PumpUntilTraced(szText, nBefore + 1)) << szText;
    }

    void TearDown() override { m_pTile.Reset(); }

    Tile m_pTile;
    Rgb m_wallColor = kWallColor;
    // Widened for a 16 bit display, see LesserHardwareStillDrawsEveryLayout.
    int m_nChannel = 4; // How far a colour may be off.
};

// Runs each test once per back end, with the scene already up and checked when the body begins.
class WallRecoveryOn : public WallRecovery, public testing::WithParamInterface<BackEnd>
{
protected:
    void SetUp() override { StartScene(GetParam()); }
};

TEST_P(WallRecoveryOn, OffScreenItWaitsAndOnAnotherMonitorItFollows)
{
    m_window.MoveTo({-5000, -5000});
    ASSERT_TRUE(Provokes(kRetrying));
    // Taken after the first retry, when the wall is known to be waiting. Another full retry must
    // then pass without a single Present.
    const size_t nPresents = m_direct3d.Calls("Present");
    ASSERT_TRUE(Provokes(kRetrying));
    EXPECT_EQ(m_direct3d.Calls("Present"), nPresents);
    // Moving the window back is enough: the picture returns without a new frame and without a new
    // device.
    m_window.MoveTo({60, 50});
    EXPECT_TRUE(ShowsScene());
    EXPECT_TRUE(StillOnItsFirstDevice());

    // From now on the scripted hardware reports the window on a different monitor, although the
    // window itself does not move.
    m_direct3d.hardware.bOnOtherMonitor = true;
    ASSERT_TRUE(Provokes(kRepaired));
    EXPECT_TRUE(ShowsScene());
    EXPECT_TRUE(ShowsScene());
    // Two more pictures were drawn after the repair, so a count of one shows that the change is
    // noticed once and not again on each pass.
    EXPECT_EQ(m_log.Count("DrawEnd(), monitor change!"), 1U);
    // Direct3D 11 carries on with the device it has, whereas both kinds of Direct3D 9 make a
    // second one. Either way one device is left alive, so the replaced one must have been
    // released.
    EXPECT_EQ(DevicesMade(), GetParam() == BackEnd::kDirect3D11 ? 1U : 2U);
    EXPECT_EQ(m_direct3d.LiveDevices(), 1U);
}

TEST_P(WallRecoveryOn, DisplayChangeAndMethodChangeBuildAnotherContext)
{
    SendMessageW(FindHiddenWindow(), WM_DISPLAYCHANGE, 0, 0);
    EXPECT_TRUE(ShowsScene());
    EXPECT_EQ(DevicesMade(), 2U);

    // With GDI chosen, a display change must not bring Direct3D back, and the device from before
    // has to be gone.
    SetMethod(kRenderMethodGdi);
    SendMessageW(FindHiddenWindow(), WM_DISPLAYCHANGE, 0, 0);
    EXPECT_EQ(m_direct3d.LiveDevices(), 0U);
    // Set by hand, since the wall came to GDI without a call of Start().
    m_backEnd = BackEnd::kGdi;
    EXPECT_TRUE(ShowsScene());

    m_backEnd = GetParam();
    SetMethod(kRenderMethodDirect3D);
    EXPECT_TRUE(ShowsScene());
    // The first device, the one after the display change and the one after the return from GDI.
    // The time spent on GDI adds none.
    EXPECT_EQ(DevicesMade(), 3U);
}

// The failures build on each other, so the device count rises step by step: 2 after the crash in
// Present, 3 after Lock, 4 after Reset. Once no device can be made any more, GDI takes over.
TEST_P(WallRecoveryOn, GoneContextIsRevivedOrElseReplacedByGdi)
{
    m_direct3d.Fault("Present");
    ASSERT_TRUE(Provokes("revive success."));
    EXPECT_TRUE(ShowsScene());

    // Running out of memory in Lock is treated as a lost context, not as one lost picture: the
    // whole context is replaced.
    m_direct3d.Answer("Lock", E_OUTOFMEMORY);
    EXPECT_TRUE(ShowsScene());
    EXPECT_TRUE(m_log.Has("UpdateData(), m_pCtx->Gone()!"));
    EXPECT_EQ(DevicesMade(), 3U);

    // The reset is brought about by the new window size. Its failure leads to a new device, which
    // must then draw at 200x140.
    m_direct3d.Answer("Reset", E_FAIL);
    Resize({200, 140});
    EXPECT_TRUE(ShowsScene({200, 140}));
    EXPECT_TRUE(m_log.Has("ResetDevice failed!"));
    EXPECT_EQ(DevicesMade(), 4U);

    // CreateDevice has to be failing before Present reports the removal, otherwise the revival
    // could still succeed.
    m_direct3d.Answer("CreateDevice", E_FAIL, kUntilCleared);
    m_direct3d.Answer("Present", D3DERR_DEVICEREMOVED);
    ASSERT_TRUE(Provokes("Downgrade To Gdi."));
    m_backEnd = BackEnd::kGdi;
    EXPECT_TRUE(ShowsScene({200, 140}));
    EXPECT_EQ(m_direct3d.LiveDevices(), 0U);
    EXPECT_FALSE(m_direct3d.DeviceChangedOnOtherThread());

    // The wall draws with GDI by now, but the query still reports the method that was asked for.
    RenderMethod method{};
    Query<IVideoWallRendererWin>(m_pWall)->GetRenderMethod(&method);
    EXPECT_EQ(method, kRenderMethodDirect3D);
}

// GDI is not among the values. These tests reach it by choosing the method or by letting Direct3D
// fail.
INSTANTIATE_TEST_SUITE_P(, WallRecoveryOn,
                         testing::Values(BackEnd::kDirect3D9, BackEnd::kDirect3D9Ex, BackEnd::kDirect3D11),
                         NameOfParam);

// Each row scripts what Present answers and what the device then says about its state, and names
// the trace of the expected remedy. In the second row the state is first "lost", which means
// waiting, then "not reset", which allows D3dReset() on the same device, so no new one is counted.
TEST_F(WallRecovery, EachAnswerOfTheDeviceGetsItsRemedy)
{
    using enum BackEnd;
    const struct
    {
        BackEnd backEnd;
        HRESULT present;
        // Handed out one by one, in this order, to successive DeviceState calls.
        std::vector<HRESULT> states;
        const char* szRemedy;
        size_t nNewDevices;
    } cases[] = {
        {kDirect3D9, E_FAIL, {}, "Present E_FAIL.", 0},
        {kDirect3D9, D3DERR_DEVICELOST, {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}, "D3dReset()", 0},
        {kDirect3D9, D3DERR_DEVICELOST, {D3DERR_DRIVERINTERNALERROR}, "revive success.", 1},
        {kDirect3D9Ex, S_PRESENT_OCCLUDED, {S_PRESENT_OCCLUDED, S_OK}, kRepaired, 0},
        {kDirect3D9Ex, S_PRESENT_MODE_CHANGED, {S_PRESENT_MODE_CHANGED}, "D3dReset()", 0},
        {kDirect3D9Ex, D3DERR_DEVICEHUNG, {D3DERR_DEVICEHUNG}, "D3dRecreate()", 1},
        {kDirect3D9Ex, D3DERR_DEVICELOST, {D3DERR_DEVICEREMOVED}, "revive success.", 1},
        {kDirect3D11, DXGI_STATUS_OCCLUDED, {DXGI_STATUS_OCCLUDED, S_OK}, kRepaired, 0},
        {kDirect3D11, DXGI_STATUS_OCCLUDED, {DXGI_ERROR_DEVICE_RESET}, "revive success.", 1},
    };
    for (const auto& [backEnd, present, states, szRemedy, nNewDevices] : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(backEnd) << ' ' << std::hex << present << ' ' << szRemedy);
        // Rows with the same back end share one wall, so each remedy must also leave the wall fit
        // for the next row.
        if (!m_pWall || backEnd != m_backEnd)
            StartScene(backEnd);
        // DevicesMade() starts from zero again here. The running device no longer counts, so a
        // repair in place gives 0 and a replacement gives 1.
        m_log.Clear();
        // The states are queued before the bad Present. A pass that meets that answer at once then
        // finds them ready.
        for (const HRESULT state : states)
            m_direct3d.Answer("DeviceState", state);
        m_direct3d.Answer("Present", present);

        m_pWall->Update();
        ASSERT_TRUE(PumpUntilTraced(szRemedy));
        EXPECT_TRUE(ShowsScene());
        EXPECT_EQ(DevicesMade(), nNewDevices);
        EXPECT_EQ(m_direct3d.LiveDevices(), 1U);
    }
}

TEST_F(WallRecovery, PlainDirect3D9SurvivesResizingWithLiveVideoEvenWhileLost)
{
    StartScene(BackEnd::kDirect3D9);
    // Passes keep coming by themselves, so drawing goes on while the window changes its size.
    m_pWall->SetRenderStrategy(kRenderContinuously);
    for (int32_t i = 0; i < 8; ++i) {
        // From 200x150 in steps of 7 and -3 down to 249x129. The width grows while the height
        // shrinks, and odd sizes occur.
        const VantuSize size{200 + 7 * i, 150 - 3 * i};
        // At 228x138 the reset itself reports a lost device. The state stays lost for two more
        // questions and then allows a reset, which must succeed on the same device.
        if (i == 4) {
            m_direct3d.Answer("Reset", D3DERR_DEVICELOST);
            m_direct3d.Answer("DeviceState", D3DERR_DEVICELOST, 2);
            m_direct3d.Answer("DeviceState", D3DERR_DEVICENOTRESET);
        }
        // The layout changes with every frame, so a picture of another kind is needed at each
        // size.
        Send(m_pTile, MakeFrameOf(Image::Bars({60, 40}), i % 2 ? vtBGR24 : vtI420, {}, 180), kFrameCubicUpscale);
        Resize(size);
        ASSERT_TRUE(ShowsScene(size)) << i;
    }
    EXPECT_TRUE(m_log.Has("D3dReset()"));
    EXPECT_TRUE(StillOnItsFirstDevice());
}

// The message arrives while SetMethod() is still making the second device. It must not start a
// third one inside that call, but has to be remembered and dealt with later.
TEST_F(WallRecovery, DisplayChangeInTheMiddleOfMakingADeviceWaitsItsTurn)
{
    StartScene(BackEnd::kDirect3D11);
    // The hidden window is looked up now, when the hook is installed, and not in the middle of
    // making a device.
    m_direct3d.Before("CreateDevice", [this, hHidden = FindHiddenWindow()] {
        // Limited to the second call, as the third device would otherwise set off yet another
        // display change.
        if (m_direct3d.Calls("CreateDevice") == 2)
            SendMessageW(hHidden, WM_DISPLAYCHANGE, 0, 0);
    });
    SetMethod(kRenderMethodDirect3D);
    // Still two directly after the call. The third is made while ShowsScene() waits for its
    // picture.
    EXPECT_EQ(DevicesMade(), 2U);
    EXPECT_TRUE(ShowsScene());
    EXPECT_EQ(DevicesMade(), 3U);
    EXPECT_EQ(m_direct3d.LiveDevices(), 1U);
}

TEST_F(WallRecovery, Direct3D11FollowsAWindowThatIsResizedAfterTheArea)
{
    StartScene(BackEnd::kDirect3D11);
    const VantuRect area{0, 0, 260, 170};
    // The wall gets its new area while the window still has the old size, so the first picture is
    // compared at the window's size. The second comparison comes after the window has caught up.
    m_pWall->MoveRenderer(&area);
    ASSERT_TRUE(ShowsScene());
    m_window.Resize({area.width, area.height});
    EXPECT_TRUE(ShowsScene({area.width, area.height}));
    EXPECT_TRUE(StillOnItsFirstDevice());
}

// Each kind of hardware takes away one ability, and its sign is a trace that proves the fallback
// was really taken. Without that check, a picture drawn the ordinary way would pass as well.
TEST_F(WallRecovery, LesserHardwareStillDrawsEveryLayout)
{
    struct Lesser
    {
        const char* szSign;
        void (*pfnEditCaps)(D3DCAPS9&);
        D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
        bool bDrawsPacked = true; // 4:2:2 in one texture with another half as wide.
    };
    // The signs hold the texture size for the 60x40 frame. Powers of two turn 60 and 40 into 64
    // and 64, and square textures take the longer side for both, 60 and 60.
    const Lesser kinds[] = {
        {"whtex(64,64)", ScriptedHardware::WithPow2Textures},
        {"whtex(60,60)", [](D3DCAPS9& caps) { caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY; }, D3DFMT_UNKNOWN, false},
        {"NV12::DoCreateTexture_Default(), wh", ScriptedHardware::WithoutDynamicTextures},
        {"rgnSrc:0x0", ScriptedHardware::WithoutModel3},
        {"m_d3dpp.BackBufferFormat = 23", nullptr, D3DFMT_R5G6B5},
    };
    for (const Lesser& kind : kinds) {
        SCOPED_TRACE(kind.szSign);
        // Has to be set before StartScene(), whose new device is the one that reports these
        // limits. A null function leaves the capabilities as they are.
        m_direct3d.hardware.editCaps = kind.pfnEditCaps;
        m_direct3d.hardware.displayFormat = kind.displayFormat;
        // Five bits for red and blue give 32 levels, about 8.2 apart, so a colour can be off by
        // more than the usual 4.
        m_nChannel = kind.displayFormat == D3DFMT_R5G6B5 ? 9 : 4;
        StartScene(BackEnd::kDirect3D9);
        for (const VideoType videotype : {vtYUY2, vtUYVY, vtNV12, vtBGR24VFlip, vtBGRA}) {
            if (!kind.bDrawsPacked && (videotype == vtYUY2 || videotype == vtUYVY)) {
                // Refused, and the rest of the wall goes on.
                Send(m_pTile, MakeFrameOf(Image::Bars({60, 40}), videotype));
                // The refused frame leaves the tile black instead of showing the previous video,
                // with the overlay still on top.
                EXPECT_TRUE(Shows(Image(kWindowSize, m_wallColor).Fill(kPlace, 0).Fill({50, 34, 20, 10}, kYellow)));
                EXPECT_TRUE(m_log.Has("square textures only!"));
                continue;
            }
            // Sent without the upscaling flag, so the plain drawing of each layout is what gets
            // tested.
            Send(m_pTile, MakeFrameOf(Image::Bars({60, 40}), videotype, {}, 180));
            EXPECT_TRUE(ShowsScene()) << videotype;

            // Nothing from the unfilled part of a texture may show at the edges.
            Send(m_pTile, MakeFrameOf(Image({6, 6}, 0xB0B0B0), videotype, {}, 90));
            EXPECT_TRUE(Shows(Image(kWindowSize, m_wallColor).Fill(kPlace, 0xB0B0B0).Fill({50, 34, 20, 10}, kYellow),
                              {m_nChannel}));
        }
        EXPECT_TRUE(m_log.Has(kind.szSign));
        EXPECT_TRUE(StillOnItsFirstDevice());
    }
}

TEST_F(WallRecovery, RefusedDynamicTextureIsReplacedAndOversizedFrameIsLeftOut)
{
    StartScene(BackEnd::kDirect3D9Ex);
    // Answers a single call. The dynamic texture is refused and the next attempt, of the ordinary
    // kind, goes through on the same device.
    m_direct3d.Answer("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    Send(m_pTile, MakeFrameOf(Image::Bars({60, 40}), vtNV12, {}, 180));
    EXPECT_TRUE(ShowsScene());
    EXPECT_TRUE(m_log.Has("DoCreateTexture_Dynamic failed."));

    Send(m_pTile, MakeFrameOf(Image({40000, 2}, kRed), vtI420));
    // The tile turns black, while overlay, wall and device are unaffected.
    EXPECT_TRUE(Shows(Image(kWindowSize, m_wallColor).Fill(kPlace, 0).Fill({50, 34, 20, 10}, kYellow)));
    EXPECT_TRUE(StillOnItsFirstDevice());
}

// Direct3D 9 falls back from a refused dynamic texture; otherwise the context is given up and another one made. A map
// that is answered without being made leaves no memory to copy into.
TEST_F(WallRecovery, FailingPlanarPictureIsTracedAsThePlanarPicture)
{
    struct Kind
    {
        BackEnd backEnd;
        const char* szCall;
        HRESULT hr;
        // The first text is the one waited for. The others are looked up after the scene has been
        // redrawn.
        std::vector<const char*> texts;
        uint32_t ulFlags = 0;
        // Picks one creation out of a series. Of the CreateBuffer calls, 0 and 1 belong to the
        // quad, 2 is pVBDcc, 4 is pCBDcc0 and 5 is the mark.
        size_t nPassed = 0;  // Calls of szCall that go through first.
        bool bFault = false; // The call crashes instead of answering hr.
    };
    const Kind kinds[] = {
        {BackEnd::kDirect3D9Ex,
         "CreateTexture",
         D3DERR_OUTOFVIDEOMEMORY,
         {"CDrawPic_D3d9_YUV420Planar::DoCreateTexture(), wh(60,40), whtex(60,40).",
          "CDrawPic_D3d9_YUV420Planar::DoCreateTexture(), CreateTexture failed! errorcode = 0x8876017c,w = 60,h = 40,"
          "usage = 512,format = 50,pool = 0.",
          "CDrawPic_D3d9_YUV420Planar::DoCreateTexture(), DoCreateTexture_Dynamic failed."}},
        {BackEnd::kDirect3D11,
         "CreateTexture",
         E_OUTOFMEMORY,
         {"CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateTexture_Dynamic(), "
          "CDrawPic_D3d11_YUV420Planar::DoCreateTexture_Dynamic failed.",
          "CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateTexture(), DoCreateTexture_Dynamic failed."}},
        {BackEnd::kDirect3D11,
         "CreateBuffer",
         E_OUTOFMEMORY,
         {"Vantu::CDrawPic_D3d11_Base::DoCreateVertex(), CreateBuffer failed! errorcode = 0x8007000e.",
          "CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateVertex(), CDrawPic_D3d11_YUV420Planar::DoCreateVertex "
          "failed."}},
        {BackEnd::kDirect3D11,
         "Lock",
         S_OK,
         {"Vantu::CDrawPic_D3d11_YUV420Planar::DoUpdateData(), pfn occur an exception!",
          "CDrawPic_D3d11_Base::UpdateData(), DoUpdateData failed!"}},
        // The upscaling's buffers come after the two of the picture's own quad.
        {BackEnd::kDirect3D11,
         "CreateBuffer",
         E_OUTOFMEMORY,
         {"Vantu::CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateVertexDcc(), DoCreateVertexDcc pVBDcc failed! "
          "errorcode = 0x8007000e.",
          "CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateVertex(), DoCreateVertexDcc failed."},
         kFrameCubicUpscale,
         2},
        {BackEnd::kDirect3D11,
         "CreateBuffer",
         E_OUTOFMEMORY,
         {"Vantu::CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateVertexDcc(), DoCreateVertexDcc pCBDcc0 failed! "
          "errorcode = 0x8007000e."},
         kFrameCubicUpscale,
         4},
        {BackEnd::kDirect3D11,
         "CreateBuffer",
         E_OUTOFMEMORY,
         {"Vantu::CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateVertexMark(), CreateBuffer for mark failed! "
          "errorcode = 0x8007000e.",
          "CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateVertex(), DoCreateVertexMark failed."},
         kFrameCubicUpscale,
         5},
        // The colours of the wall and the tile are drawn before the first pass of the upscaling.
        {BackEnd::kDirect3D9Ex,
         "Draw",
         E_FAIL,
         {"CDrawPic_D3d9_YUV420Planar_WithDcc::DoDraw_dcc line: ",
          "CDrawPic_D3d9_YUV420Planar_WithDcc::Draw(), DoDraw failed!"},
         kFrameCubicUpscale,
         2},
        {BackEnd::kDirect3D9Ex,
         "GetLevelDesc",
         S_OK,
         {"Vantu::CDrawPic_D3d9_YUV420Planar::DoCreateTexture_Dynamic(), SafeGetLevelDesc() occur an exception!",
          "CDrawPic_D3d9_YUV420Planar::DoCreateTexture(), DoCreateTexture_Dynamic failed."},
         0,
         0,
         true},
    };
    for (const Kind& kind : kinds) {
        // Starting with NV12 makes the later YV12 frame need a new planar picture, whose creation
        // is what the scripted failure hits.
        StartScene(kind.backEnd, vtNV12);
        // The calls that may pass are scripted ahead of the failure, which then meets the call
        // after them.
        m_direct3d.Pass(kind.szCall, kind.nPassed);
        kind.bFault ? m_direct3d.Fault(kind.szCall) : m_direct3d.Answer(kind.szCall, kind.hr);
        Send(m_pTile, MakeFrameOf(Image::Bars({60, 40}), vtYV12, {}, 180), kind.ulFlags);
        // Before the next colour, which would otherwise be drawn in the same pass and could meet the answer first.
        EXPECT_TRUE(PumpUntilTraced(kind.texts.front())) << kind.texts.front();
        // Whatever went wrong, the same frame must appear in the end without being sent again.
        EXPECT_TRUE(ShowsScene()) << NameOf(kind.backEnd);
        for (const char* szText : kind.texts)
            EXPECT_TRUE(m_log.Has(szText)) << szText;
    }
}

// A driver that crashes in Release costs nothing but the trace, which names the operation that let the object go.
TEST_F(WallRecovery, FaultingReleaseIsTracedAsItsOperation)
{
    enum class Act
    {
        kRemoveOverlay,
        kChangeVideoType,
        kRelease,
    };
    struct Case
    {
        BackEnd backEnd;
        const char* szRelease;
        Act act;
        const char* szOperation;
        // A change of video type releases buffers in two operations: with 0 the fault hits the one
        // of WithDcc, with 1 the one of the planar picture after it.
        size_t nPassed = 0; // Releases of that kind that go through first.
    };
    using enum BackEnd;
    const Case cases[] = {
        {kDirect3D9Ex, "ReleaseBuffer", Act::kRemoveOverlay, "CDrawPic_D3d9_RGB::Uninit"},
        {kDirect3D9Ex, "ReleaseBuffer", Act::kChangeVideoType, "CDrawPic_D3d9_YUV420Planar_WithDcc::Uninit"},
        {kDirect3D9Ex, "ReleaseBuffer", Act::kChangeVideoType, "CDrawPic_D3d9_YUV420Planar::Uninit", 1},
        {kDirect3D9Ex, "ReleaseShader", Act::kRelease, "CDrawCtx_D3d9::DestroyShaders"},
        {kDirect3D9Ex, "ReleaseDevice", Act::kRelease, "CDrawCtx_D3d9::DoDestroy"},
        {kDirect3D9Ex, "ReleaseDirect3D", Act::kRelease, "CDrawCtx_D3d9Ex::Uninit"},
        {kDirect3D9, "ReleaseDirect3D", Act::kRelease, "CDrawCtx_D3d9::Uninit"},
        {kDirect3D11, "ReleaseTexture", Act::kRemoveOverlay, "CDrawPic_D3d11_RGB::Uninit"},
        {kDirect3D11, "ReleaseBuffer", Act::kRemoveOverlay, "CDrawPic_D3d11_Base::Uninit"},
        {kDirect3D11, "ReleaseTexture", Act::kChangeVideoType, "CDrawPic_D3d11_YUV420Planar_WithDcc::Uninit"},
        {kDirect3D11, "ReleaseShader", Act::kRelease, "CDrawCtx_D3d11::DestroyShaders"},
        {kDirect3D11, "ReleaseSwapChain", Act::kRelease, "CDrawCtx_D3d11::DoDestroy"},
    };
    // Unlike the bitmap in StartScene(), this one lasts for the whole test, because the overlay is
    // added anew after its removal.
    const CTestBitmap bitmap(Image({5, 3}, kYellow));
    const RenderPicDesc overlay{bitmap.Handle(), 0, 29, 10, 10, 19, 255};
    for (const auto& [backEnd, szRelease, act, szOperation, nPassed] : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(backEnd) << ' ' << szRelease << ' ' << szOperation);
        StartScene(backEnd);
        // Leaves out what the start of the scene traced, so that the count of one below belongs to
        // this case.
        m_log.Clear();

        m_direct3d.Pass(szRelease, nPassed);
        m_direct3d.Fault(szRelease);
        switch (act) {
        case Act::kRemoveOverlay: m_pTile->DelForegroundPicture(1); break;
        // NV12 takes the place of the I420 picture from StartScene(), which is thereby released.
        case Act::kChangeVideoType: Send(m_pTile, MakeFrameOf(Image::Bars({60, 40}), vtNV12, {}, 180)); break;
        case Act::kRelease:
            // The tile goes first, then the wall with its context and device.
            m_pTile.Reset();
            Stop();
            break;
        }
        EXPECT_TRUE(PumpUntilTraced(CScriptedDirect3D::ReleaseFaultTrace(szOperation)));
        // Drops whatever is still scripted for this call before the scene is drawn again.
        m_direct3d.Clear(szRelease);
        EXPECT_EQ(m_log.Count(CScriptedDirect3D::kAnyReleaseFault), 1U);
        // ShowsScene() expects the yellow overlay, so it has to be put back first.
        if (act == Act::kRemoveOverlay)
            m_pTile->AddForegroundPicture(1, &overlay);
        // After Stop() there is no wall left to compare.
        if (m_pWall)
            EXPECT_TRUE(ShowsScene());
    }
}

TEST_F(WallRecovery, WhereDirect3DWillNotDoItStartsWithGdi)
{
    // The description differs in case from the name in the trace, so the comparison has to ignore
    // case.
    const std::pair<const char*, ScriptedHardware> kinds[] = {
        {"Do not use Microsoft Basic Render Driver.", {.strDescription = "microsoft basic render DRIVER"}},
        {"unsupport ps 2.0.", {.editCaps = ScriptedHardware::WithoutPixelShaders}},
        {"remote session do not use d3d.", {.bRemoteSession = true}},
    };
    for (const auto& [szReason, hardware] : kinds) {
        // Replaces the whole description of the hardware, so nothing of the previous kind is left
        // over.
        m_direct3d.hardware = hardware;
        Start(BackEnd::kDirect3D9Ex);
        // Start() was asked for Direct3D 9Ex. The expectation changes only now, as the wall is to
        // have chosen GDI by itself.
        m_backEnd = BackEnd::kGdi;
        EXPECT_TRUE(m_log.Has(szReason)) << szReason;
        EXPECT_TRUE(Shows(Wall()));
        EXPECT_EQ(m_direct3d.LiveDevices(), 0U);
    }
}

} // namespace
} // namespace vantu
