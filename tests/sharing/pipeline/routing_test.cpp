// The sharing tee, grabber, coordinator and repeater.
#include "core/frames/output.h"
#include "core/os/event.h"
#include "sharing/pipeline/pipeline_fixture.h"
#include "support/manual_clock.h"

namespace vantu {
namespace {

// Notes what it is given, passes it on, and states a limit. It can hold its producer up.
class CProbe final : public CComponent<IASInput, CASInputGuard, IASInputQuery, IInputExtra, CASOutputPort>
{
public:
    // The changed regions are copied because the span in the frame refers to the sender's memory,
    // which may be gone when a test looks.
    struct Seen
    {
        ASFrame frame; // Its spans are not to be read.
        std::vector<ASRgn> changed;
    };

    // The gate starts open, so a probe holds nothing up until a test resets it.
    explicit CProbe(ASSize limit = {kNoSizeLimit, kNoSizeLimit}) : m_limit(limit) { gate.Set(); }

    KvResult QueryMaxSize(ASSize* pSize) override
    {
        *pSize = m_limit;
        return kOk;
    }

    KvResult InputExtraData(const char* szKey, uintptr_t, uint32_t) override
    {
        strExtraKey = szKey;
        return kOk;
    }

    KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pSize, const ASPoint* pPosition,
                               uint32_t ulTimestamp) override
    {
        // Tests read this list straight after Send without waiting, unlike the frames, which can
        // arrive on another thread.
        cursorTimes.push_back(ulTimestamp);
        m_output.DoDeliverCursorData({ulId, *pInfo, *pSize, *pPosition, ulTimestamp});
        return kOk;
    }

    KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                           const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChanged, const ASSize* pSize,
                           uint32_t ulTimestamp) override
    {
        const ASFrame frame{ulId,   {pData, ulDataLen}, *pFormat, *prgnValid, {prgnChanged, ulChanged},
                            *pSize, ulTimestamp};
        {
            // The lock ends before the wait at the gate. Otherwise Frame could not report a frame
            // whose producer is still being held up.
            const CAutoLock lock(m_cs);
            m_seen.push_back({frame, {frame.changed.begin(), frame.changed.end()}});
        }
        // The wait is bounded, so a gate left closed fails the test and lets the frame go on.
        EXPECT_TRUE(gate.Wait(kPatienceMs));
        m_output.DoDeliverASData(frame);
        return kOk;
    }

    // Waits for the frame with that index, counted from 0 in order of arrival, and returns a copy.
    // Entries are only appended, so the index stays good between the two locks. If the frame never
    // came, at() throws.
    Seen Frame(size_t nIndex)
    {
        EXPECT_TRUE(Eventually([&] {
            const CAutoLock lock(m_cs);
            return m_seen.size() > nIndex;
        }));
        const CAutoLock lock(m_cs);
        return m_seen.at(nIndex);
    }

    // Manual reset keeps it open for every later frame once it is set.
    CEvent gate{CEvent::Kind::ManualReset};
    std::vector<uint32_t> cursorTimes;
    std::string strExtraKey;

private:
    const ASSize m_limit;
    CCriticalSection m_cs;
    std::vector<Seen> m_seen;
};

// Serves as the grabber's callback and keeps what it was told, for the tests to compare.
class SharingRouting : public PipelineTest, public IASDataCB_RealTime
{
protected:
    KvResult OnCursorDataCB(uint32_t, const uint8_t* pImage, uint32_t ulImageLen, const ASSize*,
                            const VantuRect* pCursorRect, uint32_t) override
    {
        // The image is copied, since tests compare its bytes after the call has returned.
        m_cursorImage.assign(pImage, pImage + ulImageLen);
        m_cursorRects.push_back(*pCursorRect);
        return kOk;
    }

    KvResult OnASDataCB(uint32_t, const uint8_t* pData, uint32_t, const ASFormat*, const ASRgn*, const ASRgn*, uint32_t,
                        const ASSize*, uint32_t) override
    {
        // Just the address is kept: comparing it shows whether the pixels were passed on without a
        // copy.
        m_pGrabbed = pData;
        return kOk;
    }

    RefPtr<IKvUnknown> CreateGrabber()
    {
        RefPtr<IKvUnknown> pGrabber;
        EXPECT_EQ(m_content.CreateASDataGrabber(this, pGrabber.Put()), kOk);
        return pGrabber;
    }

    std::vector<uint8_t> m_cursorImage;
    std::vector<VantuRect> m_cursorRects;
    const uint8_t* m_pGrabbed = nullptr;
};

// The tee feeds a grabber, a plain probe and a chain of coordinator, limiting probe, repeater and
// converter that ends at the sink.
TEST_F(SharingRouting, AShareReachesEveryBranchOfATee)
{
    const auto pTee = Query<IASTeeOutput>(Create(&GContent::CreateASTee));
    const auto pCoordinator = Create(&GContent::CreateASCoordinator);
    const auto pRepeater = Create(&GContent::CreateASRepeater);
    const auto pLimit = MakeComponent<CProbe>(ASSize{64, 64}), pDirect = MakeComponent<CProbe>(ASSize{0, 720});
    for (const auto& pBranch :
         {Query<IASInput>(CreateGrabber()), Query<IASInput>(pCoordinator), Query<IASInput>(pDirect)})
        EXPECT_EQ(pTee->ConnectInput(pBranch.Get()), kOk);
    Link(pCoordinator, pLimit);
    Link(pLimit, pRepeater);
    Link(pRepeater, CreateConverter());

    ASSize limit{};
    Query<IASInputQuery>(pTee)->QueryMaxSize(&limit);
    // The 0 in pDirect's limit counts as no limit. The 64 x 64 behind the coordinator does not
    // show either, as the coordinator fits frames to it by itself.
    EXPECT_EQ(limit, (ASSize{kNoSizeLimit, 720}));
    Query<IInputExtra>(pTee)->InputExtraData("decode_qp_info", 0, 0);
    EXPECT_EQ(pDirect->strExtraKey, "decode_qp_info");

    // The cursor goes first, so that the very first converted frame already carries it.
    TestCursor pointer({32, 16});
    pointer.cursor.logicalSize = {32, 32};
    Send(pTee, pointer.cursor);
    const TestScreen screen(atI420, PaintFrame({vtI420, 128, 64}, Plain(kGray)));
    pRepeater->SetFrameRate(100);
    Send(pTee, screen.frame);
    EXPECT_EQ(m_pGrabbed, screen.frame.data.data());
    // Doubling the 16 x 16 image moves its hot spot to (16,16), so the corner is (32 - 16, 16 -
    // 16).
    EXPECT_EQ(m_cursorRects, (std::vector<VantuRect>{{16, 0, 32, 32}}));

    // One screen was sent; the second frame is the repeater's doing.
    ASSERT_TRUE(m_pSink->WaitFor(2));
    const auto frames = m_pSink->Take();
    // Fitting 128 x 64 into 64 x 64 halves both sides. The cursor's rectangle {16, 0, 32, 32}
    // shrinks with it to {8, 0, 16, 16}, its native size, so the I420 canvas need not scale it.
    EXPECT_EQ(ViewOf(frames[0].pFrame).format, (VideoFormat{vtI420, 64, 32}));
    EXPECT_EQ(CornersOf(frames[0].pFrame, {8, 0, 16, 16}), "RGBW");
    EXPECT_EQ(frames[0].extra.ulFlags, kFrameSharingContent);
    EXPECT_EQ(frames[1].extra.ulFlags, kFrameSharingContent | kFrameRepeated);
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(SharingRouting, CoordinatorCutsOrScalesOnlyI420)
{
    // Survives where the pixels are merely cut or passed on; after scaling, the whole region
    // counts as changed.
    const ASRgn kChanged{2, 2, 4, 4};
    const struct
    {
        ASType astype;
        VideoType painted;
        ASRgn valid;
        ASSize limit, size;
        // Changed regions count from the corner of the valid region, not of the frame: in the
        // fourth case {0, 0, 48, 48} covers all of {1, 1, 48, 48}.
        ASRgn newValid, changed;
    } kCases[] = {
        {atI420, vtI420, {0, 0, 192, 108}, {128, 72}, {128, 72}, {0, 0, 128, 72}, {0, 0, 128, 72}},
        {atI420, vtI420, {0, 0, 192, 108}, {128, 102}, {128, 70}, {0, 0, 128, 70}, {0, 0, 128, 70}},
        {atI420, vtI420, {3, 5, 100, 100}, {128, 102}, {102, 102}, {1, 1, 100, 100}, kChanged},
        {atI420, vtI420, {3, 5, 100, 100}, {128, 50}, {50, 50}, {1, 1, 48, 48}, {0, 0, 48, 48}},
        {atI420, vtI420, {3, 5, 100, 100}, {192, 108}, {192, 108}, {3, 5, 100, 100}, kChanged},
        {atBGR32, vtBGRA, {0, 0, 192, 108}, {16, 16}, {192, 108}, {0, 0, 192, 108}, kChanged},
    };
    // In the third case the region at (3,5) is cut out from the even point (2,4), which leaves it
    // at (1,1). The 101 pixels this takes are rounded up to 102, which just fits the limit. In the
    // fifth the frame itself fits, so nothing is cut although the region is smaller.
    for (const auto& c : kCases) {
        SCOPED_TRACE(&c - kCases);
        const auto pCoordinator = Create(&GContent::CreateASCoordinator);
        const auto pProbe = MakeComponent<CProbe>(c.limit);
        Link(pCoordinator, pProbe);
        Link(pProbe, CreateConverter());
        TestScreen screen(c.astype, PaintFrame({c.painted, 192, 108}, Quadrants(c.valid), c.valid));
        screen.frame.changed = {&kChanged, 1};
        ASSERT_EQ(Send(pCoordinator, screen.frame), kOk);

        const CProbe::Seen seen = pProbe->Frame(0);
        EXPECT_EQ(seen.frame.format, (ASFormat{c.astype, c.size.ulWidth, c.size.ulHeight}));
        EXPECT_EQ(seen.frame.rgnValid, c.newValid);
        EXPECT_EQ(seen.changed, std::vector{c.changed});
        // The converter behind the probe shows that the pixels moved along with the region.
        EXPECT_EQ(CornersOf(m_pSink->Take().at(0).pFrame), "RGBW");

        // The length is checked for BGR32 as well, although such a frame is not cut or scaled.
        screen.frame.data = screen.frame.data.first(100);
        EXPECT_EQ(Send(pCoordinator, screen.frame), kInvalidArgument);
    }
}

TEST_F(SharingRouting, I444PassesUntouched)
{
    const auto pGrabber = CreateGrabber();
    const auto pCoordinator = Create(&GContent::CreateASCoordinator);
    // Far below 8 x 5, so an I420 frame would have to shrink here.
    const auto pProbe = MakeComponent<CProbe>(ASSize{2, 2});
    Link(pGrabber, pCoordinator);
    Link(pCoordinator, pProbe);

    // A BGR24 row of 8 pixels is 24 bytes and needs no padding: 5 rows make 120, and so do three
    // planes of 8 x 5.
    const TestScreen screen(atI444, MakeFrame({vtBGR24, 8, 5})); // As many bytes as three full planes.
    EXPECT_EQ(Send(pGrabber, screen.frame), kOk);
    EXPECT_EQ(pProbe->Frame(0).frame.format, screen.frame.format);
    EXPECT_EQ(pProbe->Frame(0).frame.data.data(), m_pGrabbed);
}

TEST_F(SharingRouting, CoordinatorJudgesOnlyI420AndOnlyForAConsumer)
{
    const auto pCoordinator = Create(&GContent::CreateASCoordinator);
    TestScreen odd(atI420, MakeFrame({vtI420, 5, 4}));
    // With nothing linked behind it, the coordinator accepts even an odd width.
    EXPECT_EQ(Send(pCoordinator, odd.frame), kOk);

    const auto pProbe = MakeComponent<CProbe>(ASSize{2, 2});
    Link(pCoordinator, pProbe);
    EXPECT_EQ(Send(pCoordinator, odd.frame), kInvalidArgument);
    odd.frame.format.astype = ASType(atI444 + 1);
    EXPECT_EQ(Send(pCoordinator, odd.frame), kOk);
    // This is the probe's first frame, so the refused one did not get through.
    EXPECT_EQ(pProbe->Frame(0).frame.format, odd.frame.format);
}

TEST_F(SharingRouting, GrabberConvertsEachCursorOnce)
{
    const auto pGrabber = CreateGrabber();
    const auto pProbe = MakeComponent<CProbe>();
    Link(pGrabber, pProbe);
    // Pixel by pixel the AND and XOR bits are 00, 10, 01 and 11. They become opaque black,
    // transparent, white and, for the inverting pair that BGRA cannot express, opaque black.
    uint8_t andBits[] = {0b0101'0000, 0}, xorBits[] = {0b0011'0000, 0};
    ASCursor cursor{5, {1, 0, 4, 1, 2, 1, 1, andBits, 2, xorBits, 2}, {8, 2}, {10, 20}, 0};
    const std::vector<uint8_t> expected{0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255};
    Send(pGrabber, cursor);
    EXPECT_EQ(m_cursorImage, expected);

    // The id is what tells cursors apart: new bits under the old id still give the earlier image,
    // and the next id has them converted.
    xorBits[0] = 0;
    Send(pGrabber, cursor);
    EXPECT_EQ(m_cursorImage, expected);
    ++cursor.ulId;
    Send(pGrabber, cursor);
    EXPECT_NE(m_cursorImage, expected);

    cursor.info.ucBitsPixel = 8;
    EXPECT_EQ(Send(pGrabber, cursor), kOk);
    // Three calls for four cursors: the one of 8 bits is passed on to the probe but not shown to
    // the callback. The image is drawn at twice its size, so the hot spot's 1 counts as 2 and the
    // left edge is 10 - 2 = 8.
    EXPECT_EQ(m_cursorRects, std::vector(3, VantuRect{8, 20, 8, 2}));
    EXPECT_EQ(pProbe->cursorTimes.size(), 4U);
}

TEST_F(SharingRouting, RepeaterKeepsTheNewestChangesAndRepeatsWithoutThem)
{
    const CManualClock clock;
    const auto pRepeater = Create(&GContent::CreateASRepeater);
    const auto pProbe = MakeComponent<CProbe>();
    Link(pRepeater, pProbe);
    Send(pRepeater, TestCursor({0, 0}).cursor);
    // The cursor was sent with timestamp 88; the repeater puts the current time in its place.
    EXPECT_EQ(pProbe->cursorTimes, std::vector{NowMs()});

    const std::vector<ASRgn> changed{{0, 0, 2, 2}, {2, 2, 2, 2}};
    // The screen and its pixels are gone when this returns, so what the repeater delivers later
    // must be its own copy.
    const auto send = [&](uint32_t ulId, std::span<const ASRgn> regions) {
        TestScreen screen(atI420, MakeFrame({vtI420, 4, 4}));
        screen.frame.ulId = ulId;
        screen.frame.changed = regions;
        EXPECT_EQ(Send(pRepeater, screen.frame), kOk);
    };
    pProbe->gate.Reset();
    send(1, changed);
    // Waits until frame 1 is stuck at the gate. Sent any earlier, frame 2 might replace it and
    // shift the indexes.
    pProbe->Frame(0);
    send(2, changed);
    send(3, changed);
    send(3, {});
    pProbe->gate.Set();
    // Frame 2 was replaced while the gate was closed. Sending 3 again with no changes did not wipe
    // out the changes that were still waiting.
    EXPECT_EQ(pProbe->Frame(1).frame.ulId, 3U);
    EXPECT_EQ(pProbe->Frame(1).changed, changed);
    EXPECT_EQ(pProbe->Frame(1).frame.ulTimestamp, NowMs());

    pRepeater->SetFrameRate(100);
    EXPECT_EQ(pProbe->Frame(3).frame.ulId, 3U);
    // A repeat brings no new pixels, so its list of changes is empty.
    EXPECT_TRUE(pProbe->Frame(3).changed.empty());
}

TEST_F(SharingRouting, RepeaterRefusesWhatItCannotCopy)
{
    const auto pInput = Query<IASInput>(Create(&GContent::CreateASRepeater));
    const ASFormat format{atI420, 2, 2};
    const ASRgn region{0, 0, 2, 2};
    const ASSize size{2, 2};
    const uint8_t data[6]{};
    EXPECT_EQ(pInput->ReceiveASData(1, nullptr, 6, &format, &region, nullptr, 0, &size, 0), kInvalidArgument);
    EXPECT_EQ(pInput->ReceiveASData(1, data, 6, &format, &region, nullptr, 1, &size, 0), kInvalidArgument);
    // At 16 bytes a region this count makes 2^32 bytes, which is 0 in 32 bits. It has to be
    // refused before anything is read, as there is just one region.
    EXPECT_EQ(pInput->ReceiveASData(1, data, 6, &format, &region, &region, 0x10000000, &size, 0), kInvalidArgument);
}

} // namespace
} // namespace vantu
