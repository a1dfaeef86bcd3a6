// The wall's interface, its threads and its end.
#include "core/os/event.h"
#include "render/wall/recording_draw_context.h"
#include "render/wall/wall_fixture.h"
#include "support/frames.h"

#include <algorithm>

namespace vantu {
namespace {

TEST_F(WallTest, RefusesBadArguments)
{
    const VantuRect none{};
    EXPECT_EQ(m_content.CreateVideoWallRenderer(m_window.Handle(), &kWholeWindow, nullptr), kInvalidArgument);
    EXPECT_EQ(m_content.CreateVideoWallRenderer(m_window.Handle(), nullptr, m_pWall.Put()), kInvalidArgument);
    EXPECT_EQ(m_content.CreateVideoWallRenderer(nullptr, &kWholeWindow, m_pWall.Put()), kFailed);

    Start(BackEnd::kGdi, none);
    EXPECT_TRUE(m_log.Has("adjust size to 1,1"));
    m_pWall->MoveRenderer(&kWholeWindow);
    EXPECT_EQ(m_pWall->MoveRenderer(&none), kOk);
    EXPECT_TRUE(Shows(Wall()));

    const Tile pTile = AddTile(m_pWall, none);
    const auto pWin = Query<IVideoWallRendererWin>(m_pWall);
    for (const KvResult result : {m_pWall->MoveRenderer(nullptr), m_pWall->SetBackgroundColor(nullptr),
                                  m_pWall->AddBackgroundPicture(1, nullptr), m_pWall->CreateSubRenderer(nullptr),
                                  m_pWall->SetRenderStrategy(RenderStrategy(2)), m_pWall->GetRenderStrategy(nullptr),
                                  pWin->SetRenderMethod(RenderMethod(2)), pWin->GetRenderMethod(nullptr),
                                  pTile->MoveSubRenderer(nullptr), pTile->SetForegroundPicture(1, nullptr)})
        EXPECT_EQ(result, kInvalidArgument);

    RenderStrategy strategy{};
    EXPECT_EQ(m_pWall->GetRenderStrategy(&strategy), kOk);
    EXPECT_EQ(strategy, kRenderOnChange);

    RenderPicDesc noBitmap{};
    EXPECT_EQ(pTile->AddForegroundPicture(1, &noBitmap), kFailed);
    EXPECT_TRUE(m_log.Has("CVideoWallSubRenderer::AddForegroundPicture() DuplicateBitmap2SimpleBuffer failed!"));
    EXPECT_EQ(pTile->GetForegroundPicture(1, &noBitmap), kNotImplemented);
}

TEST_F(WallTest, TileIsAVideoInputForOneProducer)
{
    Start(BackEnd::kGdi);
    const Tile pTile = AddTile(m_pWall, kWholeWindow, kRed);
    EXPECT_EQ(Query<IVideoInput>(pTile), pTile.Get());
    EXPECT_EQ(Query<IVideoInputGuard>(pTile)->Lock(), kOk);
    EXPECT_EQ(Query<IVideoInputGuard>(pTile)->Lock(), kInputOwned);

    // What cannot be drawn is accepted all the same, and leaves the tile's colour.
    Send(pTile, MakeFrameOf(Image({8, 8}, kGreen), vtI420));
    EXPECT_TRUE(Shows(Image(kWindowSize, kGreen)));
    Send(pTile, MakeFrame({vtRGBA, 8, 8}));
    EXPECT_TRUE(Shows(Image(kWindowSize, kRed)));
    EXPECT_TRUE(m_log.Has("CDrawCtx_GDI::CreateDrawPicture(), unknown fmt! fmt = 0"));
}

TEST_F(WallTest, FloodOfFramesHoldsFewAndShowsTheLast)
{
    Start(BackEnd::kGdi);
    const Tile pTile = AddTile(m_pWall, kWholeWindow);
    std::vector<RefPtr<IVideoFrame>> frames;
    for (int i = 0; i < 50; ++i)
        frames.push_back(MakeFrameOf(Image({4, 4}, i == 49 ? kGreen : kRed), vtI420));

    // One is queued, one in the worker's batch, one in the window and one in its render frame.
    for (size_t i = 0; i < 10000; ++i) {
        Send(pTile, frames[i % frames.size()]);
        ASSERT_LE(std::ranges::count_if(frames, OtherReferences), 4);
    }
    EXPECT_TRUE(Shows(Image(kWindowSize, kGreen)));
    EXPECT_EQ(std::ranges::count_if(frames, OtherReferences), 1);
}

// Inside a move or a method change on a host thread, the system may send the window thread a message and wait for the
// answer. A display change that reaches the window thread just then must not wait for the host in turn.
TEST_F(WallTest, HostChangingTheContextCanWaitForTheWindowThread)
{
    const VantuRect larger{0, 0, 200, 140};
    struct Change
    {
        const char* szCall;
        std::function<void()> onHost;
        VantuSize size;
    };
    const Change changes[] = {
        {"CreateDevice", [this] { SetMethod(kRenderMethodDirect3D); }, kWindowSize},
        {"Reset", [&] { m_pWall->MoveRenderer(&larger); }, {larger.width, larger.height}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.szCall);
        Start(BackEnd::kDirect3D9Ex);
        ASSERT_TRUE(Shows(Wall()));
        m_window.Resize(change.size);
        const HWND hHidden = FindHiddenWindow();
        const size_t nDisplayChanges = m_log.Count("CVideoWallRenderer::OnDisplayChange().");

        CEvent inCall;
        std::atomic<bool> bAnswered = false;
        const DWORD dwWindowThread = GetCurrentThreadId();
        m_direct3d.Before(change.szCall, [&] {
            if (GetCurrentThreadId() == dwWindowThread)
                return;
            inCall.Set();
            DWORD_PTR result = 0;
            bAnswered = SendMessageTimeoutW(m_window.Handle(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
        });
        std::atomic<bool> bHostDone = false;
        std::thread host([&] {
            change.onHost();
            bHostDone = true;
        });
        if (inCall.Wait(kPatienceMs)) {
            SendMessageW(hHidden, WM_DISPLAYCHANGE, 0, 0);
            EXPECT_TRUE(
                PumpUntil([&] { return m_log.Count("CVideoWallRenderer::OnDisplayChange().") > nDisplayChanges; }));
        } else {
            ADD_FAILURE() << "the host never reached " << change.szCall;
        }
        EXPECT_TRUE(PumpUntil([&] { return bHostDone.load(); }));
        host.join();
        m_direct3d.Before(change.szCall, nullptr);
        EXPECT_TRUE(bAnswered);
        EXPECT_TRUE(Shows(Wall(change.size)));
    }
}

class WallUnderLoad : public WallTest, public testing::WithParamInterface<BackEnd>
{
};

TEST_P(WallUnderLoad, ThreadsChangeEverythingAndAnotherReleasesItWithTilesAlive)
{
    Start(GetParam());
    m_window.onPaint = nullptr;
    m_pWall->SetRenderStrategy(kRenderContinuously);
    const HWND hHidden = FindHiddenWindow();
    const Tile pTile = AddTile(m_pWall, {20, 20, 100, 100});
    const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, 32, 32});

    // These go on through the wall's end.
    std::atomic<bool> bStop = false;
    const auto loop = [&](auto body) {
        return std::thread([&bStop, body] {
            for (; !bStop; SleepMs(1))
                body();
        });
    };
    std::thread deliverer = loop([&] { Send(pTile, MakeFrame({vtYUY2, 32, 32})); });
    std::thread maker = loop([&] {
        Tile pInner;
        if (pTile->CreateSubRenderer(pInner.Put()) == kOk) {
            pInner->MoveSubRenderer(&kWholeWindow);
            Send(pInner, pFrame);
        }
    });
    std::thread nagger = loop([&] { SendMessageW(hHidden, WM_TIMER, 0, 0); });

    std::atomic<bool> bReleased = false;
    std::thread host([&] {
        std::thread switcher([&] {
            for (const RenderMethod method : {kRenderMethodGdi, kRenderMethodDirect3D})
                SetMethod(method);
        });
        for (int32_t i = 0; i < 10; ++i) {
            const VantuRect area{i, 0, 150 + i, 100};
            m_pWall->MoveRenderer(&area);
        }
        switcher.join();
        m_pWall.Reset();
        bReleased = true;
    });

    EXPECT_TRUE(PumpUntil([&] { return bReleased && !IsWindow(hHidden); }));
    bStop = true;
    for (std::thread* pThread : {&host, &deliverer, &maker, &nagger})
        pThread->join();

    EXPECT_FALSE(m_log.Has("Gone()!"));
    EXPECT_TRUE(m_log.Has("SOME SUBRENDERERS NOT BE DESTROYED!"));
    EXPECT_EQ(OtherReferences(pFrame), 0U);
    Tile pInner;
    EXPECT_EQ(pTile->CreateSubRenderer(pInner.Put()), kFailed);
    EXPECT_EQ(pTile->MoveSubRenderer(&kWholeWindow), kOk);
    EXPECT_TRUE(m_log.Has("CVideoWallSubRenderer::MoveSubRenderer() wall renderer detached!"));
}

INSTANTIATE_TEST_SUITE_P(, WallUnderLoad, testing::ValuesIn(kAllBackEnds), NameOfParam);

TEST_F(WallTest, LeavesNoGdiObjectsOrWindowsBehind)
{
    const CTestBitmap bitmap(Image({4, 4}, kYellow));
    const RenderPicDesc mirrored{bitmap.Handle(), 0, 59, 40, 40, 59, 255};
    const auto cycle = [&](Rgb color) {
        Start(BackEnd::kGdi);
        const Tile pTile = AddTile(m_pWall, kWholeWindow);
        pTile->AddForegroundPicture(1, &mirrored);
        Send(pTile, MakeFrameOf(Image({8, 8}, color), vtI420, {}, 90));
        EXPECT_TRUE(Shows(Image(kWindowSize, color).Fill({40, 40, 20, 20}, kYellow)));
        Stop();
    };

    cycle(kRed);
    const size_t nObjects = CountGdiObjects();
    for (const Rgb color : {kGreen, kBlue, kCyan})
        cycle(color);
    EXPECT_EQ(CountGdiObjects(), nObjects);
    EXPECT_EQ(FindHiddenWindow(), nullptr);
}

} // namespace
} // namespace vantu
