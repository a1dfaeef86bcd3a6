// The renderer's checks, threads and snapshots, which are the same on every back end.
#include "core/task_worker.h"
#include "render/renderer_fixture.h"
#include "support/frames.h"
#include "support/wait.h"

#include <atomic>

namespace vantu {
namespace {

bool IsHeldByRenderer(const RefPtr<IVideoFrame>& pFrame)
{
    pFrame->AddRef();
    // Release returns the references that remain. One is the caller's, so a second means that
    // somebody else holds the frame. It works only while the test itself has a single reference.
    return pFrame->Release() > 1;
}

RefPtr<IVideoFrame> FrameWith(const VideoFormat& format, const VideoRegion& region, uint32_t ulMissingBytes = 0)
{
    // The buffer is made for 64 x 64 pixels of four bytes, 16384 in all, and then described as
    // something else. The formats used here need less, so a wrong description never claims more
    // memory than there is.
    RefPtr<IVideoFrame> pFrame = MakeFrame({vtBGRA, 64, 64});
    pFrame->SetVideoFormat(&format);
    pFrame->SetValidRegion(&region);
    // At least one byte is claimed, so that a format of size 0, such as a width of 0, is refused
    // for its format and not for empty data. One missing byte turns the 1536 of 32 x 32 I420 into
    // 1535.
    pFrame->SetDataLength(uint32_t(std::max<uint64_t>(PictureSize(format), 1)) - ulMissingBytes);
    return pFrame;
}

TEST_F(RendererTest, NeedsAWindow)
{
    EXPECT_EQ(m_content.CreateVideoRenderer(m_window.Handle(), nullptr), kInvalidArgument);
    EXPECT_EQ(m_content.CreateVideoRenderer(nullptr, m_pRenderer.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("CVideoRenderer::Init() NULL == hWnd!"));
    EXPECT_EQ(m_content.CreateVideoRenderer(reinterpret_cast<HWND>(0x1234), m_pRenderer.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("CVideoRenderer::Init() IsWindow(0x1234) failed!"));
}

TEST_F(RendererTest, RefusesFramesThatItCannotDraw)
{
    Start(BackEnd::kGdi);
    // The result is the same for every case, so the trace is what tells which check refused the
    // frame. In the fifth, 0xFFFFFFFE + 4 wraps to 2 in 32 bits, and a check of that sum against
    // the width would let the region pass.
    const std::pair<RefPtr<IVideoFrame>, const char*> cases[] = {
        {nullptr, "pFrame is empty!"},
        {FrameWith({vtI420, 32, 32}, {}, 1), ",ulLen = 1535."},
        {FrameWith({vtI420, 0, 32}, {}), "fmt.ulWidth = 0,fmt.ulHeight = 32."},
        {FrameWith({vtI420, 32, 32}, {30, 0, 4, 32}), "rgn = (30,0)(4,32)."},
        {FrameWith({vtI420, 32, 32}, {0xFFFFFFFE, 0, 4, 32}), "rgn = (4294967294,0)(4,32)."},
        {FrameWith({vtNV12, 32, 31}, {}), "the size of yuv(I420 YV12) data is not expected."},
        {FrameWith({vtYUY2, 31, 32}, {}), "the size of yuv(YUY2 UYVY) data is not expected."},
        {FrameWith({vtRGB24, 32, 32}, {}), "vtRGB24 and vtRGB24VFlip are not implemented."},
        {FrameWith({vtBGRA, 32, 32}, {}), "unknown videotype 10."},
    };
    for (const auto& [pFrame, szTrace] : cases) {
        EXPECT_EQ(Send(pFrame), kInvalidArgument) << szTrace;
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
    }

    // Packed 4:2:2 shares chroma only across, so an odd height is fine where an odd width was
    // refused. The count of 1 shows that the refused frames were not counted.
    EXPECT_EQ(Send(FrameWith({vtYUY2, 32, 31}, {})), kOk);
    uint32_t ulCount = 0;
    Query<IVideoStatistics>(m_pRenderer)->GetFrameCount(&ulCount);
    EXPECT_EQ(ulCount, 1U);
}

TEST_F(RendererTest, RefusesBadArguments)
{
    Start(BackEnd::kGdi);
    const RenderPicDesc noBitmap{};
    // The list is evaluated in full before the first result is checked. The casts give values just
    // past the valid ones.
    for (const KvResult result :
         {m_pRenderer->AddPicture(1, nullptr), m_pRenderer->AddPicture(1, &noBitmap),
          m_pRenderer->GetPicture(1, nullptr), m_pRenderer->SetBackgroundColor(nullptr),
          m_pRenderer->GetBackgroundColor(nullptr), m_pRenderer->SetAspectRatio(RenderAspectRatioMode(3)),
          m_pRenderer->GetAspectRatio(nullptr), m_pWin->SetRenderMethod(RenderMethod(2)),
          m_pWin->GetRenderMethod(nullptr), m_pWin->SetRenderThreadMethod(RenderThreadMethod(3)),
          m_pWin->GetRenderThreadMethod(nullptr), Query<IVideoStatistics>(m_pRenderer)->GetFrameCount(nullptr),
          Query<IVideoSnapshot>(m_pRenderer)->Snapshot(nullptr)})
        EXPECT_EQ(result, kInvalidArgument);
    EXPECT_TRUE(m_log.Has("CVideoRenderer::AddPicture() invalid argument. ulId = 1,pPicDesc->bitMap is empty."));
}

TEST_F(RendererTest, KeepsSettingsAsGivenAndReportsLeftoverPictures)
{
    Start(BackEnd::kGdi);
    const CTestBitmap bitmap(Image({2, 2}, kRed));
    const RenderPicDesc given{bitmap.Handle(), 0xF0, 1, 2, 3, 4, 5};
    RenderPicDesc stored{};
    EXPECT_EQ(m_pRenderer->GetPicture(7, &stored), kNothingDone);
    m_pRenderer->AddPicture(7, &given);
    EXPECT_EQ(m_pRenderer->GetPicture(7, &stored), kOk);
    EXPECT_EQ(stored.mask, given.mask);

    uint8_t bMirrorX = 0;
    // The 5 must come back as it is and not as 1. A null pointer for the other direction is
    // accepted.
    m_pRenderer->SetMirroring(5, 0);
    m_pRenderer->GetMirroring(&bMirrorX, nullptr);
    EXPECT_EQ(bMirrorX, 5);

    // Stopping while picture 7 is still there triggers the report, whose 1 is the number left. The
    // bitmap is still alive then.
    Stop();
    EXPECT_TRUE(m_log.Has("CVideoRenderer::Uninit() pic not deleted 1!"));
}

TEST_F(RendererTest, InputGuardIsNotTheStateLock)
{
    Start(BackEnd::kGdi);
    const auto pGuard = Query<IVideoInputGuard>(Query<IVideoInput>(m_pRenderer));
    m_pRenderer->Lock();
    EXPECT_EQ(pGuard->Lock(), kOk);
    // The guard refuses a second owner at once, even on the same thread, while the state lock is
    // held throughout.
    EXPECT_EQ(pGuard->Lock(), kInputOwned);
    m_pRenderer->Unlock();
}

TEST_F(RendererTest, SnapshotIsTheValidRegionUnrotated)
{
    Start(BackEnd::kGdi);
    const auto pSnapshot = Query<IVideoSnapshot>(m_pRenderer);
    // Starts as something other than null, so that the null found afterwards must have been
    // written by Snapshot.
    HBITMAP hBitmap = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(pSnapshot->Snapshot(&hBitmap), kNothingDone);
    EXPECT_EQ(hBitmap, nullptr);

    const Image picture = Image::Bars({48, 36});
    // Mirroring here and the 90 degrees of each frame must leave no trace: the snapshot is
    // compared with the plain crop.
    m_pRenderer->SetMirroring(1, 1);
    for (const VideoType videotype : {vtI420, vtUYVY, vtBGR24VFlip}) {
        for (const VantuRect region : {VantuRect{0, 0, 48, 36}, VantuRect{1, 3, 41, 31}}) {
            Send(MakeFrameOf(picture, videotype, region, 90));
            ASSERT_EQ(pSnapshot->Snapshot(&hBitmap), kOk);
            EXPECT_EQ(Difference(ImageOf(hBitmap), picture.Cropped(region), {}), "") << videotype;
            // Each successful Snapshot hands over a bitmap that the caller has to delete.
            DeleteObject(hBitmap);
        }
    }
}

TEST_F(RendererTest, PaintDrawsOnlyTheNewestFrame)
{
    Start(BackEnd::kGdi, kRenderOnWindowPaint);
    const auto pOld = MakeFrameOf(Image({8, 8}, kRed), vtI420);
    Send(pOld);
    Send(Image({8, 8}, kGreen));
    // No messages have been pumped yet, so nothing was drawn. The red frame was let go because the
    // green one took its place.
    EXPECT_FALSE(IsHeldByRenderer(pOld));
    EXPECT_FALSE(m_log.Has("DoRender"));
    EXPECT_TRUE(Shows(Image(kWindowSize, kGreen)));

    // Drawing on the caller's thread begins with the frame that still waits.
    Send(Image({8, 8}, kBlue));
    // Without the callback the window can no longer draw, so blue can come only from the change of
    // method.
    m_window.onPaint = nullptr;
    m_pWin->SetRenderThreadMethod(kRenderOnCallerThread);
    EXPECT_TRUE(Shows(Image(kWindowSize, kBlue)));
}

TEST_F(RendererTest, WorkerDrawsABurstOnce)
{
    Start(BackEnd::kGdi, kRenderOnTaskWorker);
    m_window.onPaint = nullptr;
    // The worker needs this lock to draw, so all three frames arrive before it can show the first.
    m_pRenderer->Lock();
    OnOtherThread([&] {
        for (const Rgb color : {kRed, kGreen, kBlue})
            Send(Image({8, 8}, color));
    });
    m_pRenderer->Unlock();

    EXPECT_TRUE(Shows(Image(kWindowSize, kBlue)));
    // Stopping first completes the log. A second drawing would otherwise be missed if it came
    // late.
    Stop();
    EXPECT_EQ(m_log.Count("DoRender() end."), 1U);
}

TEST_F(RendererTest, LeavingTheWorkerUnderTheLockDoesNotWaitForIt)
{
    // Runs just ahead of the renderer's task, which then has nothing to wait for but the state lock.
    struct Herald final : ITaskSink
    {
        void OnTaskProcess() override { bRan = true; }
        void OnTaskCancel() override {}
        // Set on the worker's thread and read on this one.
        std::atomic<bool> bRan = false;
    } herald;
    CSharedService<CTaskWorkerWrapper> worker;
    ASSERT_TRUE(worker.Rob());

    Start(BackEnd::kGdi, kRenderOnTaskWorker);
    m_pRenderer->Lock();
    // Assigned before the frame is sent, so that the worker comes to it first. Once it has run,
    // the renderer's task is next and is held up by the lock that this thread owns.
    worker->Object()->Assign(&herald);
    Send(Image({8, 8}, kRed));
    ASSERT_TRUE(Eventually([&] { return herald.bRan.load(); }));
    // If this waited for the worker to finish, neither thread could go on. The red frame must
    // survive the change and be drawn by the window's next paint.
    EXPECT_EQ(m_pWin->SetRenderThreadMethod(kRenderOnWindowPaint), kOk);
    m_pRenderer->Unlock();

    EXPECT_TRUE(Shows(Image(kWindowSize, kRed)));
    // The worker was given a pointer to a local object, so it must be withdrawn before the test
    // returns.
    worker->Object()->Recall(&herald);
}

TEST_F(RendererTest, SwitchingMethodsUnderLoadLosesNoFrame)
{
    Start(BackEnd::kDirect3D9Ex);
    const auto pBusy = MakeFrameOf(Image({8, 8}, kRed), vtI420);
    std::atomic<bool> bStop = false;
    std::atomic<uint32_t> ulSent = 0;
    std::thread producer([&] {
        for (; !bStop; ++ulSent) {
            Send(pBusy);
            SleepMs(0);
        }
    });
    for (uint32_t i = 0; i < 90; ++i) {
        m_pWin->SetRenderThreadMethod(RenderThreadMethod(i % 3));
        // A frame must get through after each change before the next one is made. A deadlock
        // between sending and switching shows up as a timeout here.
        EXPECT_TRUE(Eventually([&, ulBefore = ulSent.load()] { return ulSent > ulBefore; }));
    }
    bStop = true;
    producer.join();

    ASSERT_TRUE(Shows(Image(kWindowSize, kRed)));
    // The last change was i = 89, which leaves method 2. With the callback gone, green shows that
    // this method draws by itself.
    m_window.onPaint = nullptr;
    Send(Image({8, 8}, kGreen));
    EXPECT_TRUE(Shows(Image(kWindowSize, kGreen)));
    EXPECT_TRUE(StillOnItsBackEnd());
    // The producer has ended, so the test holds one reference. Stop must give up those to a frame
    // that has only just been sent.
    Send(pBusy);
    Stop();
    EXPECT_FALSE(IsHeldByRenderer(pBusy));
}

} // namespace
} // namespace vantu
