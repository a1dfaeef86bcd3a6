// The tee and the coordinator.
#include "video/element_fixture.h"

#include <thread>

namespace vantu {
namespace {

class Routing : public ElementTest
{
protected:
    const RefPtr<IVideoTeeOutput> m_pTee = Query<IVideoTeeOutput>(Create(&GContent::CreateVideoTee));
};

class CCallingInput final : public CComponent<IVideoInput, IInputExtra>
{
public:
    // onFrame must be set before a frame arrives, since calling an empty std::function throws.
    KvResult ReceiveVideoFrame(IVideoFrame*, uint32_t, const VideoFrameExtraInfo*) override { return onFrame(); }

    KvResult InputExtraData(const char* szKey, uintptr_t first, uint32_t ulSecond) override
    {
        // Joins all the arguments in one text, so a single comparison shows that each came
        // through: "key", 40 and 2 give "key42".
        strExtra = szKey + std::to_string(first + ulSecond);
        return kOk;
    }

    std::function<KvResult()> onFrame;
    std::string strExtra;
};

TEST_F(Routing, TeeOwnsEachInputOnce)
{
    auto pOther = Query<IVideoTeeOutput>(Create(&GContent::CreateVideoTee));
    EXPECT_EQ(pOther->ConnectInput(m_pSink.Get()), kOk);
    EXPECT_EQ(m_pTee->ConnectInput(m_pSink.Get()), kInputOwned);
    // Dropping the last reference destroys the other tee, which must release the sink for a new
    // owner.
    pOther.Reset();
    EXPECT_EQ(m_pTee->ConnectInput(m_pSink.Get()), kOk);
    EXPECT_EQ(m_pTee->ConnectInput(m_pSink.Get()), kNothingDone);
    // A null input is accepted but takes no place in the list, as the empty index 1 shows below.
    EXPECT_EQ(m_pTee->ConnectInput(nullptr), kOk);

    RefPtr<IVideoInput> pInput;
    EXPECT_EQ(m_pTee->GetConnectedInput(1, pInput.Put()), kNothingDone);
    EXPECT_EQ(m_pTee->GetConnectedInput(0, pInput.Put()), kOk);
    EXPECT_EQ(pInput, m_pSink.Get());
}

TEST_F(Routing, AnOutputMayLeaveDuringADelivery)
{
    const auto pLeaving = MakeComponent<CCallingInput>();
    // Captured by reference: a copy of the pointer stored in the component would keep it alive for
    // good.
    pLeaving->onFrame = [&] { return m_pTee->DisconnectInput(pLeaving.Get()); };
    m_pTee->ConnectInput(pLeaving.Get());
    m_pTee->ConnectInput(m_pSink.Get());
    Query<IInputExtra>(m_pTee)->InputExtraData("key", 40, 2);
    EXPECT_EQ(pLeaving->strExtra, "key42");

    Feed(m_pTee, MakeFrame({vtI420, 2, 2}));
    // The sink was connected after the leaving input. Removing an entry in the middle of the round
    // must not make the tee skip the next one.
    EXPECT_EQ(m_pSink->Count(), 1U);
}

TEST_F(Routing, CoordinatorMeetsTheTightestLimitBehindTheTee)
{
    // The valid region is cut out and shrunk to the limit with its proportions kept, never
    // enlarged. In the second row 64x72 has to fit 100x36, so it is halved to 32x36. The fourth
    // already fits, but starts at the odd point (87,31): one extra column and row keep the chroma
    // aligned, so 41x40 sits at (1,1) in 42x42.
    const struct
    {
        VideoFormat format;
        VideoRegion region;
        VideoSize limit, size;
        VideoRegion valid;
    } kCases[] = {
        {{vtI420, 128, 72}, {0, 0, 128, 72}, {64, 48}, {64, 36}, {0, 0, 64, 36}},
        {{vtYV12, 128, 72}, {32, 0, 64, 72}, {100, 36}, {32, 36}, {0, 0, 32, 36}},
        {{vtI420, 128, 72}, {0, 10, 128, 54}, {128, 60}, {128, 54}, {0, 0, 128, 54}},
        {{vtYV12, 128, 72}, {87, 31, 41, 40}, {64, 64}, {42, 42}, {1, 1, 41, 40}},
        {{vtI420, 130, 74}, {1, 1, 128, 72}, {64, 0}, {64, 36}, {1, 1, 62, 34}},
    };
    const auto pCoordinator = Create(&GContent::CreateVideoCoordinator);
    Connect(pCoordinator, m_pTee);
    m_pTee->ConnectInput(m_pSink.Get());
    // This one answers with a failure, so its 2x2 must be ignored, or the sizes in the table could
    // not come out.
    m_pTee->ConnectInput(MakeComponent<CLimitedCollector>(VideoSize{2, 2}, kFailed).Get());
    // A height of 0 sets no limit: the 128x720 frame below passes through untouched.
    m_pTee->ConnectInput(MakeComponent<CLimitedCollector>(VideoSize{128, 0}).Get());

    for (const auto& c : kCases) {
        SCOPED_TRACE(&c - kCases);
        const auto pLimiter = MakeComponent<CLimitedCollector>(c.limit);
        m_pTee->ConnectInput(pLimiter.Get());
        const Received out = Through(pCoordinator, PaintFrame(c.format, Quadrants(c.region), c.region, 90),
                                     {15, kFrameSharingContent | kFrameRepeated});
        const FrameView view = ViewOf(out.pFrame);
        EXPECT_EQ(view.format, (VideoFormat{c.format.videotype, c.size.ulWidth, c.size.ulHeight}));
        EXPECT_EQ(view.region, c.valid);
        EXPECT_EQ(view.ulRotation, 90U);
        EXPECT_EQ(CornersOf(out.pFrame), "RGBW");
        // The repeat mark is gone because the frame was made anew; the sharing mark is kept.
        EXPECT_EQ(out.extra.ulFlags, kFrameSharingContent);
        // Otherwise this limit would stay in force and tighten the next row.
        m_pTee->DisconnectInput(pLimiter.Get());
    }

    // The second frame is wider than the limit of 128 but is YUY2, which passes unscaled. An
    // untouched frame also keeps its repeat mark.
    for (const auto& pUntouched : {MakeFrame({vtI420, 128, 720}), MakeFrame({vtYUY2, 256, 72})}) {
        const Received out = Through(pCoordinator, pUntouched, kRepeat);
        EXPECT_EQ(out.pFrame, pUntouched);
        EXPECT_EQ(out.extra.ulFlags, kFrameRepeated);
    }
    // An odd width is refused for I420, and so is a region that ends at 200 + 100 = 300 in a frame
    // 256 wide.
    EXPECT_EQ(Feed(pCoordinator, MakeFrame({vtI420, 641, 72})), kInvalidArgument);
    EXPECT_EQ(Feed(pCoordinator, PaintFrame({vtI420, 256, 72}, Plain(kRed), {200, 0, 100, 72})), kInvalidArgument);
}

TEST_F(Routing, OutputsComeAndGoWhileFramesFlow)
{
    constexpr size_t kRounds = 50;
    const auto pCoordinator = Create(&GContent::CreateVideoCoordinator);
    Connect(pCoordinator, m_pTee);
    std::atomic<bool> bDone = false;
    // Feeds without pause while the main thread changes the tee's outputs, so the two meet in the
    // middle of deliveries.
    std::thread producer([&, pFrame = MakeFrame({vtI420, 64, 36})] {
        for (; !bDone; SleepMs(1))
            Feed(pCoordinator, pFrame);
    });

    const auto pLimiter = MakeComponent<CLimitedCollector>(VideoSize{32, 32});
    for (size_t i = 0; i < kRounds; ++i) {
        EXPECT_EQ(m_pTee->ConnectInput(pLimiter.Get()), kOk);
        // EXPECT and not ASSERT: leaving the test here would destroy a joinable thread, which ends
        // the process.
        EXPECT_TRUE(pLimiter->WaitFor(2)); // The first frame may have been sized before the limit came.
        m_pTee->DisconnectInput(pLimiter.Get());
        // Take also empties the collector, so that the next round waits for two new frames.
        EXPECT_EQ(ViewOf(pLimiter->Take().back().pFrame).format.ulWidth, 32U);
    }
    // Must come before the join, as the producer ends only when it sees the flag.
    bDone = true;
    producer.join();
    // Nothing may arrive once DisconnectInput has returned, not even a delivery that was under
    // way.
    EXPECT_EQ(pLimiter->Count(), 0U);
}

} // namespace
} // namespace vantu
