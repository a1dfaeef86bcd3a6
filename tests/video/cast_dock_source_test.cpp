/*
 * Checks how the cast dock source queues blocks, has a plug-in turn them into frames and delivers
 * each when it is due. The fixture's CPlugin is both plug-in and play time observer, and it writes
 * every call into one string, so the tests can compare the order of calls. The manual clock fixes
 * the time that due times are reckoned from, but the waits themselves take real time. Tests
 * therefore use time stamps hours ahead to show that a wait was skipped or broken off, and watch
 * the log to know that one has begun.
 */
#include "support/manual_clock.h"
#include "video/element_fixture.h"

namespace vantu {
namespace {

// Makes one frame of each block: its first byte fills the picture, and its first value is the time stamp.
class CPlugin final : public ICastDockVideoPlugin, public ICastDockPlayTimeObserver
{
public:
    KvResult Init() override { return initResult; }
    KvResult Uninit() override { return Note("uninit"); }
    KvResult DropData(const uint8_t* pData, uint32_t) override { return Note("drop" + std::to_string(*pData)); }
    void OnPlayTime(uint32_t ulPlayTimeMs) override { Note("at" + std::to_string(ulPlayTimeMs)); }

    KvResult InputData(const uint8_t* pData, uint32_t, uint32_t ulParam1, uint32_t,
                       IVideoFrameAllocator* pAllocator) override
    {
        EXPECT_NE(pAllocator, nullptr);
        // Noted before the failure below, so a refused block still appears in the list.
        Note("in" + std::to_string(*pData));
        // A block of 0 stands for one that can't be decoded.
        if (*pData == 0)
            return kFailed;
        m_pFrame = MakeFrame({vtI420, 2, 2}, *pData);
        m_ulTimestampMs = ulParam1;
        return kOk;
    }

    KvResult OutputFrame(IVideoFrame** ppFrame, uint32_t* pulTimestampMs) override
    {
        *ppFrame = m_pFrame.Detach();
        *pulTimestampMs = m_ulTimestampMs;
        // The frame has been handed over with its reference, so the plug-in no longer holds it.
        return kOk;
    }

    KvResult initResult = kOk;
    std::string strCalls;

private:
    KvResult Note(const std::string& strCall)
    {
        strCalls += strCall + ' ';
        return kOk;
    }

    RefPtr<IVideoFrame> m_pFrame;
    uint32_t m_ulTimestampMs = 0;
};

constexpr uint32_t kAnHour = 3'600'000;

class CastDockSource : public ElementTest
{
protected:
    CastDockSource()
    {
        // The same object is passed in both roles, which puts the plug-in's and the observer's
        // calls into one sequence.
        EXPECT_EQ(m_content.CreateCastDockVideoSource(&m_plugin, &m_plugin, nullptr, m_pSource.Put()), kOk);
        Query<IVideoTeeOutput>(m_pSource)->ConnectInput(m_pSink.Get());
    }

    void FeedBlock(uint8_t ucContent, uint32_t ulTimestampMs)
    {
        EXPECT_EQ(m_pSource->FeedData(&ucContent, 1, ulTimestampMs, 0), kOk);
    }

    RefPtr<IVideoFrame> AwaitBlock(uint8_t ucContent)
    {
        return Await([=](const Received& received) { return *ViewOf(received.pFrame).pData == ucContent; }).pFrame;
    }

    // The source is declared last and so destroyed first, while the plug-in and the clock it uses
    // still exist.
    CManualClock m_clock;
    CPlugin m_plugin;
    RefPtr<ICastDockVideoSource> m_pSource;
};

TEST_F(CastDockSource, PlaysInOrderAndGivesALateOutputTheLastFrame)
{
    // No reference time is set, so even stamps hours apart must play at once. The failing block
    // between them must not stop the one after it.
    FeedBlock(1, kAnHour);
    FeedBlock(0, 0);
    FeedBlock(2, 2 * kAnHour);
    m_pSource->Run();
    const auto pLast = AwaitBlock(2);
    m_pSource->Stop();
    EXPECT_EQ(m_plugin.strCalls, "in1 in0 in2 ");
    EXPECT_TRUE(m_log.Has("m_pPlugin->InputData failed. sr = 0x80000001."));

    const auto pLate = MakeComponent<CFrameCollector>();
    // The source has already stopped, yet a new output gets the last frame on connecting.
    // Connecting it again must not send that frame twice, hence the count of 1.
    EXPECT_EQ(m_pSource->ConnectInput(pLate.Get()), kOk);
    EXPECT_EQ(m_pSource->ConnectInput(pLate.Get()), kNothingDone);
    ASSERT_EQ(pLate->Count(), 1U);
    EXPECT_EQ(pLate->Frames()[0].pFrame, pLast);
}

TEST_F(CastDockSource, HoldsAFrameUntilItIsDueAcrossTheWrap)
{
    // This is 60 ms before the 32-bit clock wraps. With 20 ms gone, 40 remain, so a stamp of 160
    // is due in 40 + 160 = 200 ms and must not count as long past.
    m_pSource->UpdateRefTimestamp(UINT32_MAX - 59);
    m_clock.Advance(20);
    m_pSource->Run();
    const uint32_t ulStart = SystemNowMs();
    FeedBlock(1, 160);
    AwaitBlock(1);
    // Allows some slack below the 200 ms, since this measures real time.
    EXPECT_GE(SystemNowMs() - ulStart, 150U);
    EXPECT_TRUE(m_log.Has("delayMs =200."));
}

TEST_F(CastDockSource, AChangeOfTheClockBreaksTheWait)
{
    m_pSource->UpdateRefTimestamp(0);
    m_pSource->Run();
    FeedBlock(1, 2 * kAnHour);
    ASSERT_TRUE(m_log.WaitFor("delayMs =7200000."));
    // Moving the reference by an hour must wake the waiting thread and make it reckon again: two
    // hours less one leaves 3600000 ms.
    m_pSource->UpdateRefTimestamp(kAnHour);
    ASSERT_TRUE(m_log.WaitFor("delayMs =3600000."));
    EXPECT_EQ(m_pSink->Count(), 0U);
    // One millisecond past the due time, so the block plays now and the observer is told 7200001.
    m_pSource->UpdateRefTimestamp(2 * kAnHour + 1);
    AwaitBlock(1);

    FeedBlock(2, 4 * kAnHour);
    // The first two waits in the log were for block 1, so the third shows that block 2 is being
    // waited for.
    ASSERT_TRUE(m_log.WaitFor("advise time.now", 3));
    m_pSource->ClearRefTimestamp();
    AwaitBlock(2);
    // Block 2 played without a reference time, so no second play time was reported.
    EXPECT_EQ(m_plugin.strCalls, "in1 at7200001 in2 ");
}

TEST_F(CastDockSource, StopsInMidWaitAndDropsTheLeftovers)
{
    m_pSource->UpdateRefTimestamp(0);
    for (const uint8_t ucContent : {1, 2, 3})
        FeedBlock(ucContent, kAnHour);
    m_pSource->Run();
    ASSERT_TRUE(m_log.WaitFor("advise time.now"));
    // Has to break off a wait of an hour.
    m_pSource->Stop();
    m_pSource.Reset();
    // Block 1 was already with the plug-in and its frame is simply discarded; the two still queued
    // are dropped in order, and only then is the plug-in closed.
    EXPECT_EQ(m_plugin.strCalls, "in1 drop2 drop3 uninit ");
    EXPECT_EQ(m_pSink->Count(), 0U);
}

TEST_F(CastDockSource, StopsSafelyJustAsItsTimerFires)
{
    m_pSource->UpdateRefTimestamp(0);
    for (uint32_t i = 0; i < 60; ++i) {
        FeedBlock(1, 1);
        m_pSource->Run();
        // The block is due after 1 ms, so sleeping 0, 1 or 2 ms puts Stop before, near or after
        // the moment the wait ends.
        SleepMs(i % 3);
        m_pSource->Stop();
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(CastDockSource, RefusesBadArguments)
{
    const uint8_t ucByte = 1;
    EXPECT_EQ(m_pSource->FeedData(nullptr, 1, 0, 0), kInvalidArgument);
    EXPECT_EQ(m_pSource->FeedData(&ucByte, 0, 0, 0), kInvalidArgument);

    CPlugin broken;
    // Not an outright error code, yet creation must treat any result of this kind as a failure.
    broken.initResult = kNothingDone;
    RefPtr<ICastDockVideoSource> pNone;
    EXPECT_EQ(m_content.CreateCastDockVideoSource(nullptr, nullptr, nullptr, pNone.Put()), kFailed);
    EXPECT_EQ(m_content.CreateCastDockVideoSource(&broken, nullptr, nullptr, pNone.Put()), kFailed);
    // A plug-in whose Init did not succeed must not get an Uninit call either.
    EXPECT_EQ(broken.strCalls, "");
}

} // namespace
} // namespace vantu
