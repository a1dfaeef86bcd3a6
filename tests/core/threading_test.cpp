/*
 * Checks the condition variable, the task worker and the timers at the moments where threads meet:
 * a wake without a waiter, a recall during a run, a timer removed while its callback is busy. One
 * callback class serves both worker and timers; it signals when it has been entered and stays
 * there until the test lets it go, so the tests can arrange an overlap instead of hoping for one.
 * Run counts then show what was finished or dropped.
 */
#include "core/os/event.h"
#include "core/task_worker.h"
#include "core/time/time_schedule.h"
#include "support/trace_log.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantu {
namespace {

// A callback that the test can hold in mid-run.
class CHeldCallback final : public ITaskSink, public ITimeScheduleSink
{
public:
    void OnTaskProcess() override
    {
        entered.Set();
        (void)mayLeave.Wait(); // It waits for ever, so it cannot time out.
        // Counted after the wait, so nRuns gives finished runs; one that is still held does not
        // show.
        ++nRuns;
    }
    void OnTaskCancel() override { ++nCancels; }
    KvResult OnTime() override
    {
        OnTaskProcess();
        return kOk;
    }

    CEvent entered;
    // Stays set once it is set, so later runs pass straight through. Tests that need no holding
    // set it at the start.
    CEvent mayLeave{CEvent::Kind::ManualReset};
    std::atomic<int> nRuns = 0;
    std::atomic<int> nCancels = 0;
};

class ConditionVariableTest : public testing::TestWithParam<CConditionVariable::Mode>
{
};

TEST_P(ConditionVariableTest, LosesAnEarlyWakeAndNoneThatHasAWaiter)
{
    constexpr int kTurns = 400;
    CCriticalSection cs;
    CConditionVariable cvEven(GetParam());
    CConditionVariable cvOdd(GetParam());
    int nTurn = 0;
    {
        const CAutoLock lock(cs);
        // Nobody waits yet, so this wake is not stored, and the sleep that follows has to run into
        // its 10 ms limit.
        cvEven.Wake();
        EXPECT_FALSE(cvEven.SleepCS(cs, 10));
    }

    const auto play = [&](int nFirst, CConditionVariable& cvMine, CConditionVariable& cvOther) {
        const CAutoLock lock(cs);
        for (int nMine = nFirst; nMine < kTurns; nMine += 2) {
            // Waiting has to release cs, or the other player could never take its turn. Turn 0 is
            // played by the even side, which makes nTurn 1 and wakes the odd side, and so on; one
            // lost wake would leave both asleep.
            cvMine.WaitUntil(cs, [&] { return nTurn == nMine; });
            ++nTurn;
            cvOther.Wake();
        }
    };
    std::thread odd([&] { play(1, cvOdd, cvEven); });
    play(0, cvEven, cvOdd);
    odd.join();
    EXPECT_EQ(nTurn, kTurns);
}

INSTANTIATE_TEST_SUITE_P(BothForms, ConditionVariableTest,
                         testing::Values(CConditionVariable::Mode::Best, CConditionVariable::Mode::Events));

TEST(TaskWorker, RecallDropsQueuedRunsAndWaitsForTheRunningOne)
{
    CTraceLog log;
    CHeldCallback task;
    CHeldCallback bystander;
    // Declared after the callbacks and thus destroyed before them, so it never outlives a callback
    // it may still call.
    const auto pWorker = MakeComponent<CTaskWorker>();
    for (ITaskSink* pTask : {&task, &task, &bystander, &task})
        ASSERT_EQ(pWorker->Assign(pTask), kOk);
    // Without this wait, Recall might find the first entry still queued and drop it, and there
    // would be no running one to wait for.
    ASSERT_TRUE(task.entered.Wait(kPatienceMs));

    std::thread recaller([&] {
        EXPECT_EQ(pWorker->Recall(&task), kOk);
        // The held run is counted when it ends, so 1 at this point proves that Recall waited for
        // it.
        EXPECT_EQ(task.nRuns, 1);
    });
    // Recall is now waiting for the held run. The entry assigned next is accepted but cancelled,
    // which makes three cancels with the two that were queued.
    EXPECT_TRUE(log.WaitFor("CTaskWorker::Recall() synchronous."));
    EXPECT_EQ(pWorker->Assign(&task), kOk); // A packet that arrives during the teardown.
    task.mayLeave.Set();
    recaller.join();

    EXPECT_TRUE(bystander.entered.Wait(kPatienceMs));
    bystander.mayLeave.Set();
    EXPECT_EQ(task.nRuns, 1);
    EXPECT_EQ(task.nCancels, 3);
    EXPECT_EQ(pWorker->Assign(nullptr), kInvalidArgument);
}

TEST(TaskWorker, EveryEntryIsEitherRunOrCancelledWhenTheWorkerGoes)
{
    constexpr int kEntries = 1000;
    CHeldCallback task;
    task.mayLeave.Set();
    auto pWorker = MakeComponent<CTaskWorker>();
    const auto assignAll = [&] {
        for (int i = 0; i < kEntries; ++i)
            EXPECT_EQ(pWorker->Assign(&task), kOk);
    };
    std::thread other(assignAll);
    assignAll();
    // The other thread uses pWorker by reference, so it has to finish before the worker is
    // released.
    other.join();
    pWorker.Reset();
    // How many entries run before the worker goes depends on timing, so just the sum is fixed: 2 *
    // 1000.
    EXPECT_EQ(task.nRuns + task.nCancels, 2 * kEntries);
}

class TimeScheduleTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CTimeSchedule::CreateInstance(m_pSchedule.Put()), kOk); }

    // Belongs to the fixture, so it outlives the timers and callbacks that a test body declares.
    RefPtr<ITimeSchedule> m_pSchedule;
};

TEST_F(TimeScheduleTest, AOneShotFiresOnceWhileAPeriodicTimerGoesOn)
{
    CHeldCallback once;
    CHeldCallback periodic;
    once.mayLeave.Set();
    periodic.mayLeave.Set();
    CTimerHolder timers[2];
    ASSERT_EQ(timers[0].Advise(m_pSchedule.Get(), 1, false, &once), kOk);
    ASSERT_EQ(timers[1].Advise(m_pSchedule.Get(), 5, true, &periodic), kOk);
    // Five periods of 5 ms leave a 1 ms timer ample time to fire again if it were to repeat.
    EXPECT_TRUE(Eventually([&] { return once.nRuns > 0 && periodic.nRuns >= 5; }));
    EXPECT_EQ(once.nRuns, 1);
}

TEST_F(TimeScheduleTest, UnadviseWaitsForTheRunningCallbackAndBlocksNoOtherTimer)
{
    CHeldCallback held;
    CTimerHolder timer;
    ASSERT_EQ(timer.Advise(m_pSchedule.Get(), 1, false, &held), kOk);
    ASSERT_TRUE(held.entered.Wait(kPatienceMs));

    // Only a later timer lets the first one's callback return.
    CTimeScheduleSink release = CTimeScheduleSink::For<&CEvent::Set>(&held.mayLeave);
    CTimerHolder releaser;
    ASSERT_EQ(releaser.Advise(m_pSchedule.Get(), 30, false, &release), kOk);
    // Blocks until the held callback returns, and that takes the 30 ms timer firing meanwhile. If
    // waiting here stopped other timers, the test would hang; for the same reason the releaser has
    // to be started first.
    timer.Unadvise();
    EXPECT_EQ(held.nRuns, 1);
}

TEST_F(TimeScheduleTest, BadArgumentsAreTracedAndHarmless)
{
    const CTraceLog log;
    uint32_t ulCookie = 77;
    EXPECT_EQ(m_pSchedule->AdviseTime(1, false, nullptr, &ulCookie), kInvalidArgument);
    // The failed call left the cookie at 77, as the trace shows. Removing an unknown timer is
    // traced, yet still returns kOk.
    EXPECT_EQ(m_pSchedule->UnadviseTime(ulCookie), kOk);
    EXPECT_TRUE(log.Has("DeleteTimerQueueTimer failed! ulCookie = 77,"));
}

} // namespace
} // namespace vantu
