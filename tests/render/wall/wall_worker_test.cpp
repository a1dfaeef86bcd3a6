/*
 * Drives the wall's worker without windows or a graphics device: the drawing context is a
 * recording one whose draw-end hook counts passes and decides how each ends. Commands are posted
 * under made-up window ids. Tests of the queue run it on their own thread with RunQueuedCmds(),
 * while tests of passes and pauses call Start() and let the worker's thread do it. To read an
 * exact number of passes, a test holds the worker in a pause.
 */
#include "render/wall/wall_worker.h"

#include "render/model/render_context.h"
#include "render/wall/recording_draw_context.h"
#include "support/frames.h"
#include "support/trace_log.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantu {
namespace {

// Only the addresses count. They give distinct window ids without any window.
const char kIds[8] = {};
constexpr WndId kRoot = &kIds[0];
constexpr WndId kA = &kIds[1];
constexpr WndId kB = &kIds[2];
constexpr VantuRect kRect{0, 0, 100, 100};

class WallWorker : public testing::Test, private CWallWorker::IOwner
{
protected:
    WallWorker()
    {
        m_pDraw->onDrawEnd = [this] {
            ++m_nPasses;
            // The exchange puts kOk back, so a bad result set by a test ends one pass and not the
            // ones after it.
            return m_endResult.exchange(kOk);
        };
        m_worker.SetStrategy(kRenderOnChange);
        // Queued before the worker runs, so every test has a root window to build on.
        m_worker.Post_CreateWnd(nullptr, kRoot, kRect);
    }

    void Start() { ASSERT_TRUE(m_worker.Start(MakeComponent<CRenderContext>(m_pDraw))); }

    // Once the worker has run all that was queued. The pass that follows must be waited for.
    int PassesAtPause()
    {
        m_worker.Send_Begin(WallPause::kWndMoving);
        // Read between begin and end of the pause, while no pass can add to it.
        const int nPasses = m_nPasses;
        m_worker.Post_End(WallPause::kWndMoving);
        return nPasses;
    }

    // Tells that at least so many passes were made. PassesAtPause() is needed to show that there
    // were no more.
    bool Reaches(int nPasses) const
    {
        return Eventually([&] { return m_nPasses >= nPasses; });
    }

    void StartMainthreadRepairing() override { ++m_nRepairRequests; }

    CTraceLog m_log;
    std::atomic<int> m_nPasses = 0;
    std::atomic<int> m_nRepairRequests = 0;
    std::atomic<KvResult> m_endResult = kOk;
    const RefPtr<CRecordingDrawContext> m_pDraw = MakeComponent<CRecordingDrawContext>();
    // Declared last and so destroyed first, before the counters, the log and the context that its
    // thread uses.
    CWallWorker m_worker{*this, {this, "CVideoWallRenderer"}};
};

TEST_F(WallWorker, OnlyTheNewestOfAKindForAWindowStaysQueuedAndItGoesLast)
{
    // The references tell where each frame is. The second frame for A drops the first from the
    // queue, which leaves B's reference to the old one.
    const RefPtr<IVideoFrame> pOld = MakeFrame({vtI420, 2, 2}), pNew = MakeFrame({vtI420, 2, 2});
    m_worker.Post_CreateWnd(kRoot, kA, kRect);
    m_worker.Post_CreateWnd(kRoot, kB, kRect);
    m_worker.Post_SetFrame(kA, pOld.Get(), nullptr);
    m_worker.Post_SetFrame(kB, pOld.Get(), nullptr);
    m_worker.Post_ClearVideo(kA);
    m_worker.Post_ClearVideo(kB);
    m_worker.Post_SetFrame(kA, pNew.Get(), nullptr);
    EXPECT_EQ(m_log.Count("REMOVE_PREV_CMD CCmd_SetFrame"), 1U);
    EXPECT_EQ(OtherReferences(pOld), 1U);

    m_worker.RunQueuedCmds();
    EXPECT_EQ(OtherReferences(pOld), 0U);
    // The new frame survives because it was queued behind the clearing of A. In the old one's
    // place it would have been cleared too, leaving 0.
    EXPECT_EQ(OtherReferences(pNew), 1U);
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(WallWorker, DestroyingAWindowTakesItsSubtreeWithIt)
{
    const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, 2, 2});
    m_worker.Post_CreateWnd(kRoot, kA, kRect);
    m_worker.Post_CreateWnd(kA, kB, kRect);
    m_worker.Post_SetFrame(kB, pFrame.Get(), nullptr);
    // Takes B along, as a child of A. The three commands after it must each fail: B is gone, B
    // cannot be a parent, and there is a root already.
    m_worker.Post_DestoryWnd(kA);
    m_worker.Post_DestoryWnd(kB);
    m_worker.Post_CreateWnd(kB, kA, kRect);
    m_worker.Post_CreateWnd(nullptr, kB, kRect);
    m_worker.RunQueuedCmds();

    EXPECT_EQ(OtherReferences(pFrame), 0U);
    for (const char* szText : {"destory sub innerwnd", "CCmd_DestoryWnd::OnCmd() idWnd not found!",
                               "idParent not found!", "root wnd existed!"})
        EXPECT_EQ(m_log.Count(szText), 1U) << szText;
}

TEST_F(WallWorker, OnChangeItDrawsOnceForEachCauseAndContinuouslyOtherwise)
{
    Start();
    ASSERT_TRUE(Reaches(1));
    m_worker.RequestUpdate();
    ASSERT_TRUE(Reaches(2));
    m_worker.Post_ShowWnd(kRoot, true);
    ASSERT_TRUE(Reaches(3));
    // Reaches() would accept extra passes, so the exact number is checked here.
    EXPECT_EQ(PassesAtPause(), 3);

    m_worker.SetStrategy(kRenderContinuously);
    EXPECT_TRUE(Reaches(100));
}

TEST_F(WallWorker, PassThatEndsBadlyPausesItUntilRepaired)
{
    // Set before Start(), so that the very first pass ends badly.
    m_endResult = kCheckDevice;
    m_worker.SetStrategy(kRenderContinuously);
    Start();
    ASSERT_TRUE(Eventually([&] { return m_nRepairRequests == 1; }));
    m_worker.RequestUpdate();
    // Asked twice because each call ends a pause of another kind, which must not lift the one for
    // repairing.
    EXPECT_EQ(PassesAtPause(), 1);
    EXPECT_EQ(PassesAtPause(), 1);

    m_worker.Post_End(WallPause::kCtxRepairing);
    EXPECT_TRUE(Reaches(2));
}

TEST_F(WallWorker, PausesHoldWhileThreadsPostWildRectangles)
{
    Start();
    std::vector<std::thread> threads;
    for (const WndId id : {kA, kB}) {
        threads.emplace_back([this, id] {
            const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, 16, 2});
            for (int i = 0; i < 300; ++i) {
                const int32_t lWild = i % 2 ? INT32_MAX : INT32_MIN;
                m_worker.Post_CreateWnd(kRoot, id, {lWild, lWild, lWild, lWild});
                // Halving keeps within range: INT32_MIN / -2 is 1073741824, whereas dividing by -1
                // would overflow.
                m_worker.Post_MoveWnd(kRoot, {lWild, lWild / -2, INT32_MAX, i});
                m_worker.Post_SetAspectRatio(id, kAspectFill);
                m_worker.Post_SetFrame(id, pFrame.Get(), nullptr);
                // The threads share this kind of pause and the loop below uses another, so pauses
                // overlap in both ways.
                m_worker.Send_Begin(WallPause::kWinDisplayChange);
                m_worker.Post_End(WallPause::kWinDisplayChange);
                m_worker.Post_DestoryWnd(id);
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        m_worker.Send_Begin(WallPause::kWndMoving);
        const int nPasses = m_nPasses;
        m_pDraw->lastDestination = {}; // A race, should the worker be drawing.
        std::this_thread::yield();
        // Other threads end their own pauses meanwhile, yet no pass may be made until this one
        // ends too.
        EXPECT_EQ(m_nPasses, nPasses);
        m_worker.Post_End(WallPause::kWndMoving);
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(m_log.Errors(), "");
}

} // namespace
} // namespace vantu
