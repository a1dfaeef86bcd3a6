/*
 * Checks the object model (identity, queries, creation, aggregation) and the video connections
 * built on it. Two small components serve as subjects: one hands frames on and leaves a mark in
 * the timestamp, the other reports a fixed size and lets the test choose the outcome of its
 * creation. Frames flow from an output through connected inputs into a collector, where the tests
 * read what arrived.
 */
#include "core/component.h"
#include "core/frames/graph.h"
#include "core/frames/output.h"
#include "support/frames.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantu {
namespace {

class CPassThrough final : public CComponent<IVideoInput, CVideoInputGuard, CVideoOutputPort>
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override
    {
        // Each pass adds one, so a frame sent with timestamp 0 arrives with the number of these
        // filters on its way.
        m_output.DoDeliverVideo(pFrame, ulTimestamp + 1, pExtra);
        return kOk;
    }
};

class CLimit final : public CAggregatableComponent<IVideoInputQuery>
{
public:
    using CImplements::CImplements;
    // Hands back what the creator passed in, so a test can make creation fail at this step.
    KvResult Init(KvResult outcome) { return outcome; }

    KvResult QueryMaxSize(VideoSize* pSize) override
    {
        *pSize = {640, 360};
        return kOk;
    }

    // Takes and drops a reference while it is being torn down.
    void OnFinalRelease() override { RefPtr<IKvUnknown>(Unknown()).Reset(); }
};

TEST(ObjectModel, AnIdentifierHasTheBytesOfItsText)
{
    constexpr KvIid iid = IVideoOutput::kIid;
    EXPECT_EQ(iid.ulData1, 0xB207B970);
    EXPECT_EQ(iid.usData2, 0xC89F);
    EXPECT_EQ(iid.usData3, 0x4C0B);
    // The first three groups of the text are stored as numbers, the last eight bytes in the order
    // in which they are written.
    EXPECT_EQ(std::vector<uint8_t>(iid.data4, iid.data4 + 8),
              (std::vector<uint8_t>{0x8D, 0xE8, 0xCA, 0xCB, 0x8E, 0x94, 0x5D, 0xC1}));
}

TEST(ObjectModel, QueriesAnswerOnlyListedInterfacesAndShareOneIdentity)
{
    const auto pFilter = MakeComponent<CPassThrough>();
    EXPECT_TRUE(IsSameVideoComponent(Query<IVideoOutput>(pFilter).Get(), Query<IVideoInputGuard>(pFilter).Get()));

    // Starts out non-null, so the check below can tell that a failed query clears it.
    void* pOut = &pOut;
    EXPECT_EQ(pFilter->QueryInterface(IASInput::kIid, &pOut), kNoInterface);
    EXPECT_EQ(pOut, nullptr);
    // A null result pointer is reported as such whether the interface is listed, as in the next
    // line, or not, as here.
    EXPECT_EQ(pFilter->QueryInterface(IASInput::kIid, nullptr), kNullPointer);
    EXPECT_EQ(pFilter->QueryInterface(IVideoInput::kIid, nullptr), kNullPointer);
}

TEST(ObjectModel, AFailedCreationLeavesNothingAlive)
{
    // Compared with a starting value, since the counter covers the whole process and other objects
    // may be alive.
    const uint32_t ulBefore = CKvBaseObject::LiveObjects();
    RefPtr<IVideoInputQuery> pQuery;
    RefPtr<IVideoInput> pLacking;
    EXPECT_EQ(CreateComponent<CLimit>(pQuery.Put(), kOutOfMemory), kOutOfMemory);
    // Here Init succeeds and the query afterwards fails, because the class has no IVideoInput. The
    // finished object has to be destroyed all the same.
    EXPECT_EQ(CreateComponent<CLimit>(pLacking.Put(), kOk), kNoInterface);
    EXPECT_EQ(CreateComponent<CLimit>(static_cast<IKvUnknown**>(nullptr), kOk), kInvalidArgument);
    EXPECT_EQ(CKvBaseObject::LiveObjects(), ulBefore);

    ASSERT_EQ(CreateComponent<CLimit>(pQuery.Put(), kOk), kOk);
    EXPECT_EQ(CKvBaseObject::LiveObjects(), ulBefore + 1);
    // Detach hands the last reference to this line, so Release has to reach 0. During the teardown
    // OnFinalRelease takes and drops one more reference, which must not destroy the object a
    // second time; the counter below would show it.
    EXPECT_EQ(pQuery.Detach()->Release(), 0U);
    EXPECT_EQ(CKvBaseObject::LiveObjects(), ulBefore);
}

TEST(ObjectModel, AnAggregatedObjectStandsForItsOuterObject)
{
    const auto pOuter = MakeComponent<CPassThrough>();
    RefPtr<IKvUnknown> pInner;
    ASSERT_EQ(InitComponent(new CLimit(pOuter->Unknown()), pInner.Put(), kOk), kOk);

    const auto pQuery = Query<IVideoInputQuery>(pInner);
    EXPECT_TRUE(IsSameVideoComponent(pQuery.Get(), pOuter->Unknown()));
    // The three are pOuter, pQuery and this call. The query's reference counts on the outer
    // object, while pInner, which holds the inner object's own unknown, adds nothing to it.
    EXPECT_EQ(pOuter->AddRef(), 3U);
    pOuter->Release();
}

TEST(Ports, EachEndTakesOneConnection)
{
    const auto pInput = MakeComponent<CFrameCollector>();
    const auto pOtherInput = MakeComponent<CFrameCollector>();
    CVideoOutput output;
    CVideoOutput otherOutput;

    EXPECT_EQ(output.ConnectInput(nullptr), kInvalidArgument);
    EXPECT_EQ(output.ConnectInput(pInput.Get()), kOk);
    // Connecting the same pair again changes nothing and says so, unlike a second input or a
    // second output, which are refused as owned.
    EXPECT_EQ(output.ConnectInput(pInput.Get()), kNothingDone);
    EXPECT_EQ(output.ConnectInput(pOtherInput.Get()), kInputOwned);
    EXPECT_EQ(otherOutput.ConnectInput(pInput.Get()), kInputOwned);
    EXPECT_FALSE(otherOutput.IsConnected());
    EXPECT_EQ(output.QueryInputMaxSize(), (VideoSize{kNoSizeLimit, kNoSizeLimit}));

    EXPECT_EQ(output.DisconnectInput(), kOk);
    EXPECT_EQ(otherOutput.ConnectInput(pInput.Get()), kOk);
}

TEST(Ports, NoFrameArrivesOnceDisconnectHasReturned)
{
    const auto pInput = MakeComponent<CFrameCollector>();
    const auto pFrame = MakeFrame({vtI420, 2, 2});
    CVideoOutput output;
    std::atomic<bool> bStop = false;
    std::thread producer([&] {
        for (; !bStop; std::this_thread::yield())
            output.DoDeliverVideo(pFrame.Get(), 0, nullptr);
    });

    for (int i = 0; i < 50; ++i) {
        // From the second round on, this is where a frame that slipped in after the last
        // disconnect would show, as Take emptied the collector after it.
        EXPECT_EQ(pInput->Count(), 0U);
        EXPECT_EQ(output.ConnectInput(pInput.Get()), kOk);
        EXPECT_TRUE(pInput->WaitFor(1));
        EXPECT_EQ(output.DisconnectInput(), kOk);
        pInput->Take();
    }
    // The thread uses output, pFrame and bStop by reference, so it has to end before they go out
    // of scope.
    bStop = true;
    producer.join();
}

TEST(Graph, InsertingAndKickingKeepTheChainWhole)
{
    const CTraceLog log;
    const auto pHead = MakeComponent<CPassThrough>();
    const auto pMiddle = MakeComponent<CPassThrough>();
    const auto pEnd = MakeComponent<CFrameCollector>();
    // Sends an empty frame with timestamp 0 and returns the timestamp that reaches the end: 1 for
    // the head alone, 2 with the middle filter. 0 means that nothing arrived.
    const auto filtersPassed = [&] {
        pHead->ReceiveVideoFrame(nullptr, 0, nullptr);
        const auto frames = pEnd->Take();
        return frames.empty() ? 0 : frames[0].ulTimestamp;
    };

    ASSERT_TRUE(ConnectVideoComponent(pHead->Unknown(), pEnd->Unknown()));
    ASSERT_TRUE(InsertVideoComponent(pHead->Unknown(), pMiddle->Unknown()));
    EXPECT_EQ(filtersPassed(), 2U);
    ASSERT_TRUE(KickVideoComponent(pHead->Unknown(), pMiddle->Unknown()));
    EXPECT_EQ(filtersPassed(), 1U);
    // Checked before the failures provoked below, which leave their own messages in the log.
    EXPECT_EQ(log.Errors(), "");

    // pEnd is still fed by pHead, so it refuses a second source.
    EXPECT_FALSE(ConnectVideoComponent(pMiddle->Unknown(), pEnd->Unknown()));
    EXPECT_TRUE(log.Has("ConnectVideoComponent() FirstOut -> SecondIn failed.  sr=0x80000101"));
    // The search starts at pMiddle and follows the connections onward; pHead is not among them, so
    // it has no predecessor there.
    EXPECT_FALSE(KickVideoComponent(pMiddle->Unknown(), pHead->Unknown()));
    EXPECT_TRUE(log.Has("FindPrevVideoComponent() no found!"));
}

} // namespace
} // namespace vantu
