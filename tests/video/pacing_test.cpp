// The still-image source, the repeater, the adaptor and the grabber, alone and as a chain.
#include "core/os/event.h"
#include "support/manual_clock.h"
#include "video/element_fixture.h"

#include <cmath>

namespace vantu {
namespace {

using Pacing = ElementTest;

// Holds the delivering thread inside the callback until the test opens the gate. It reports
// failure on purpose: the sink behind the grabber must get its frames all the same.
class CObserver final : public IVideoDataCB_RealTime
{
public:
    KvResult OnVideoDataCB(const uint8_t* pData, uint32_t, const VideoFormat*, const VideoRegion* pValidRegion,
                           uint32_t, uint32_t, const VideoFrameExtraInfo*) override
    {
        pLastData = pData;
        lastRegion = *pValidRegion;
        // Set after the fields are written, so a test woken by it finds them filled.
        entered.Set();
        EXPECT_TRUE(gate.Wait(kPatienceMs));
        return kFailed;
    }

    const uint8_t* pLastData = nullptr;
    VideoRegion lastRegion{};
    CEvent entered;
    // Manual reset keeps the gate open for each later callback once it has been set.
    CEvent gate{CEvent::Kind::ManualReset};
};

TEST_F(Pacing, AStillTravelsTheWholeChainAndGivesWayToARunningSource)
{
    CObserver observer;
    // Opened beforehand, because this test wants the chain to flow without a stop.
    observer.gate.Set();
    RefPtr<IKvUnknown> pGrabber;
    ASSERT_EQ(m_content.CreateVideoDataGrabber(&observer, pGrabber.Put()), kOk);
    const auto veil = PaintOverlay({8, 8}, kBlue, 128);
    // The last four numbers are left, top, right and bottom as fractions. On the 160x90 output the
    // veil covers x 40 to 80 and about y 22 to 45, so (72,38) is tinted and (36,38) stays red.
    const EffectorPicDesc desc{veil.data(), 8, 8, 0.25, 0.25, 0.5, 0.5};
    const auto pStill = CreateStill(PaintFrame({vtBGR24VFlip, 65, 48}, Quadrants({0, 0, 65, 48})), 0);
    const auto pRepeater = Create(&GContent::CreateVideoRepeater);
    const auto pReshaper = Create(&GContent::CreateVideoReshaper);
    const auto pEffector = Create(&GContent::CreateVideoEffector);
    Connect(pStill, pRepeater, pReshaper, pEffector, pGrabber, m_pSink);
    pReshaper->SetCondition(320, 180, 160, 90);
    pEffector->AddPicture(1, &desc);
    // The single frame waits in the repeater, which starts to deliver only when it gets a rate.
    pStill->OneShot();
    pRepeater->SetFrameRate(100);

    ASSERT_TRUE(m_pSink->WaitFor(3));
    const auto frames = m_pSink->Take();
    const auto pOut = frames[0].pFrame;
    // The 65x48 picture is brought up to the 160x90 minimum. It is narrower than 16:9, so black
    // bars fill the outer corners and the picture sits at x 20 to 140.
    EXPECT_EQ(CornersOf(pOut), "KKKK");
    EXPECT_EQ(CornersOf(pOut, {20, 0, 120, 90}), "RGBW");
    EXPECT_EQ(ColourAt(pOut, 72, 38), (Rgb{125, 35, 125}));
    EXPECT_EQ(ColourAt(pOut, 36, 38), kRed);
    EXPECT_EQ(frames[0].extra.ulFlags, 0U);
    EXPECT_EQ(frames[2].extra.ulFlags, kFrameRepeated);
    // A repeat costs no new picture: reshaper and effector hand out the frame they already made.
    EXPECT_EQ(frames[2].pFrame, pOut);

    // By now every frame of this source is marked as a repeat.
    const auto pRunning = CreateStill(PaintFrame({vtI420, 160, 90}, Plain(kGreen)), 30);
    pRunning->Start();
    // The source runs unconnected until two deliveries have failed, which uses up its unmarked
    // first tick. The repeater must still announce its frame as news after the switch.
    ASSERT_TRUE(m_log.WaitFor("CStillImageSource::Thread_Working() CVideoOutput::DoDeliverVideo", 2));
    // The old source has to let go of the repeater's input before another output can take it.
    pStill->DisconnectInput();
    Connect(pRunning, pRepeater);
    const auto pSwitched = AwaitNews().pFrame;
    EXPECT_EQ(CornersOf(pSwitched), "GGGG");

    // The repeater goes on delivering by itself, so it is cut off before the observer's pointer is
    // read.
    Query<IVideoOutput>(pRepeater)->DisconnectInput();
    // The same address at both ends shows that the grabber passes the frame's own memory to the
    // callback.
    EXPECT_EQ(observer.pLastData, ViewOf(pSwitched).pData);
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(Pacing, RepeaterParksOnlyTheNewestAndKeepsItsNews)
{
    const CManualClock clock;
    const auto pRepeater = CreateBeforeSink(&GContent::CreateVideoRepeater);
    const auto pNewest = MakeFrame({vtI420, 2, 2});
    EXPECT_EQ(Feed(pRepeater, nullptr), kInvalidArgument);
    // No rate is set yet, so the frame is parked, and the next one replaces it. That is the one
    // drop in the log.
    Feed(pRepeater, MakeFrame({vtI420, 2, 2}));
    Feed(pRepeater, pNewest, {12, kFrameRepeated | kFrameSharingContent});
    EXPECT_EQ(m_log.Count("CVideoRepeater::ReceiveVideoFrame() drop 1 frame."), 1U);

    const uint32_t ulStart = SystemNowMs();
    pRepeater->SetFrameRate(50);
    ASSERT_TRUE(m_pSink->WaitFor(5));
    // At 50 frames a second the interval is 20 ms. Five deliveries take at least 100 ms, so even
    // the first waits for a full interval.
    EXPECT_GE(SystemNowMs() - ulStart, 5 * 20U);
    const Received first = m_pSink->Frames()[0];
    EXPECT_EQ(first.pFrame, pNewest);
    // The time is that of the delivery, not the kTimestamp that Feed passed in.
    EXPECT_EQ(first.ulTimestamp, NowMs());
    EXPECT_EQ(first.extra.fFrameRate, 12);
    // The repeat mark is cleared because this frame has not gone out before. The sharing mark and
    // the source's rate of 12 stay.
    EXPECT_EQ(first.extra.ulFlags, kFrameSharingContent);

    Feed(pRepeater, pNewest, {12, 0});
    Await([](const Received& received) { return received.extra.fFrameRate == 50; });
}

TEST_F(Pacing, AdaptorDropsWhatABusyConsumerMisses)
{
    CObserver observer;
    RefPtr<IKvUnknown> pGrabber;
    EXPECT_EQ(m_content.CreateVideoDataGrabber(nullptr, pGrabber.Put()), kFailed);
    m_content.CreateVideoDataGrabber(&observer, pGrabber.Put());
    const auto pAdaptor = Create(&GContent::CreateVideoDeliverAdaptor);
    Connect(pAdaptor, pGrabber, m_pSink);

    const auto pThird = PaintFrame({vtI420, 6, 4}, Plain(kRed));
    Feed(pAdaptor, MakeFrame({vtI420, 2, 2}));
    // Makes sure that the first frame is stuck in the callback. Otherwise the second might be
    // delivered instead of being replaced by the third.
    ASSERT_TRUE(observer.entered.Wait(kPatienceMs));
    Feed(pAdaptor, MakeFrame({vtI420, 4, 4}));
    Feed(pAdaptor, pThird, kRepeat);
    observer.gate.Set();

    ASSERT_TRUE(m_pSink->WaitFor(2));
    EXPECT_EQ(m_pSink->Frames()[1].pFrame, pThird);
    // It was fed as a repeat, but the consumer missed the frame before it, so it has to arrive as
    // news.
    EXPECT_EQ(m_pSink->Frames()[1].extra.ulFlags, 0U);
    EXPECT_EQ(observer.lastRegion, (VideoRegion{0, 0, 6, 4}));
}

TEST_F(Pacing, StillMarksAllButItsFirstTickAsRepeats)
{
    // With sharing on, each delivery carries kFrameSharingContent, which is why the flags below
    // are compared as a whole.
    const auto pStill = CreateStill(MakeFrame({vtYUY2, 4, 3}), 30, true);
    Connect(pStill, m_pSink);
    pStill->Start();
    // A second Start is no error; it succeeds and leaves a line in the log.
    EXPECT_EQ(pStill->Start(), kOk);
    EXPECT_TRUE(m_log.Has("CStillImageSource::Start() already starded!"));
    ASSERT_TRUE(m_pSink->WaitFor(1));
    pStill->Stop();
    EXPECT_EQ(m_pSink->Take()[0].extra.ulFlags, kFrameSharingContent);

    pStill->OneShot();
    pStill->Start();
    ASSERT_TRUE(m_pSink->WaitFor(2));
    // After the stop the marking begins anew: the first delivery is unmarked and the second is a
    // repeat.
    EXPECT_EQ(m_pSink->Frames()[0].extra.ulFlags, kFrameSharingContent);
    EXPECT_EQ(m_pSink->Frames()[1].extra.ulFlags, kFrameSharingContent | kFrameRepeated);
}

TEST_F(Pacing, StillRefusesBadPictures)
{
    // Each row breaks one rule and names the log text that proves it. The region starting at 2
    // with a width of 4 ends at 6 in a picture of 4. The last row needs 65536 * 32769 * 2 bytes,
    // which is 2^32 + 131072 and would wrap to 131072 in 32 bits.
    const struct
    {
        VideoFormat format;
        VideoRegion region;
        float fRate;
        const char* szText;
    } kCases[] = {
        {{vtI420, 0, 2}, {}, 30, "pFmt->ulWidth = 0,"},
        {{vtI420, 2, 2}, {}, 31, "fFramesPerSecond = 31"},
        {{vtI420, 2, 2}, {}, NAN, "fFramesPerSecond > 30.0"},
        {{vtI420, 4, 4}, {2, 0, 4, 4}, 30, "rgn = (2,0)(4,4)."},
        {{vtYV12, 4, 3}, {}, 30, "yuv(I420 YV12) data"},
        {{vtUYVY, 3, 4}, {}, 30, "yuv(YUY2 UYVY) data"},
        {{vtBGRA, 2, 2}, {}, 30, "unknown videotype 10."},
        {{vtYUY2, 0x10000, 0x8001}, {}, 30, "pAllocator->GetFrame failed!"},
    };
    // One byte is enough, as each picture has to be refused before its pixels are read.
    const uint8_t image[1]{};
    for (const auto& c : kCases) {
        m_log.Clear();
        RefPtr<IStillImageSource> pSource;
        EXPECT_EQ(m_content.CreateStillImageSource(image, &c.format, &c.region, c.fRate, false, nullptr, pSource.Put()),
                  kFailed);
        EXPECT_TRUE(m_log.Has(c.szText)) << c.szText;
    }
}

} // namespace
} // namespace vantu
