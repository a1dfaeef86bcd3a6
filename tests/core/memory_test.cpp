/*
 * Checks who owns a block of memory and when it is reused, regrown or freed, from the aligned heap
 * block through the retired list and the buffer pool to the frame allocator. Most cases hand
 * blocks back in a chosen order, ask again, and compare addresses or counters to see which one
 * came out. A manual clock stands in for time where idle frames expire.
 */
#include "core/frames/video_frame_allocator.h"
#include "core/memory/retired_blocks.h"
#include "support/frames.h"
#include "support/manual_clock.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <thread>
#include <vector>

namespace vantu {
namespace {

TEST(HeapMem, IsAlignedKeepsALargeEnoughBlockAndRefusesSizesThatWrap)
{
    CHeapMem mem(64);
    ASSERT_TRUE(mem.Allocate(100));
    const uint8_t* pFirst = mem.Data();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pFirst) % 64, 0U);
    // The request for 100 was rounded up to 2 * 64 = 128 bytes, so 128 still fits and the address
    // stays.
    ASSERT_TRUE(mem.Reallocate(128));
    EXPECT_EQ(mem.Data(), pFirst);
    std::fill_n(mem.Data(), mem.Length(), 0);

    uint32_t ulDifference = 0;
    // 129 rounds up to 192, which is 64 more than the 128 at hand.
    EXPECT_EQ(mem.CompareCapacity(129, &ulDifference), -1);
    EXPECT_EQ(ulDifference, 64U);
    // Rounding this size up to a multiple of 64 would pass 32 bits and wrap to a tiny block. The
    // refusal also gives up the old block, hence the null pointer below.
    EXPECT_FALSE(mem.Reallocate(UINT32_MAX - 10));
    EXPECT_EQ(mem.Data(), nullptr);
}

// The blocks that went back to the heap, each as its owner was told of it.
std::vector<const void*> g_forgotten;

TEST(RetiredBlocks, FreesABlockOnlyOnceTheLastHeldHaveComeAfterItAndEachAfterItsAddressIsForgotten)
{
    CRetiredBlocks& blocks = CRetiredBlocks::Instance();
    // The instance is shared by the whole process. Blocks that others retired have to go before
    // the callback is set, or they would appear in the record and shift the count.
    blocks.FreeAll();
    g_forgotten.clear();
    blocks.SetForget([](const void* pBlock, size_t /*cbBlock*/) { g_forgotten.push_back(pBlock); });

    constexpr size_t kBlock = 40;
    // Two blocks more than the list holds, so retiring the last two pushes out the first two,
    // oldest first.
    std::vector<void*> retired(CRetiredBlocks::kHeld + 2);
    for (void*& pBlock : retired) {
        pBlock = ::operator new(kBlock);
        blocks.Retire(pBlock, kBlock);
    }
    EXPECT_EQ(g_forgotten, (std::vector<const void*>{retired[0], retired[1]}));

    // The rest go with the last engine; under ASan, one freed twice or never fails the run.
    blocks.FreeAll();
    // Later users of the shared instance should not write into this test's record.
    blocks.SetForget(nullptr);
    // Sorted because the order within FreeAll is not part of the check. The heap may also hand out
    // a freed address again inside the loop; it then stands twice in both lists, and they still
    // match.
    std::ranges::sort(g_forgotten);
    std::ranges::sort(retired);
    EXPECT_EQ(g_forgotten, (std::vector<const void*>(retired.begin(), retired.end())));
}

TEST(BufferPool, TakesTheBestFitAndElseRegrowsTheSmallest)
{
    const std::vector<uint32_t> idleSizes{110, 104, 104, 50, 20}; // The first is returned last.
    // Each pair is a requested size and the index expected from idleSizes. For 100 both blocks of
    // 104 fit best, and the one returned later, index 1, wins. For 200 nothing fits, so the
    // smallest, 20 at index 4, is regrown.
    const std::pair<uint32_t, size_t> sizeAndChoice[] = {{110, 0}, {100, 1}, {104, 1}, {30, 3}, {200, 4}};
    for (const auto& [ulSize, nChoice] : sizeAndChoice) {
        CSimpleBufferPool pool;
        std::vector<BufferPtr> held;
        for (const uint32_t ulIdle : idleSizes)
            held.push_back(pool.Alloc(ulIdle));
        const CSimpleBuffer* pExpected = held[nChoice].Get();
        // Popped one by one from the back because the order in which clear() destroys elements is
        // unspecified, and the tie between equal sizes depends on it.
        while (!held.empty())
            held.pop_back();

        const BufferPtr pBuffer = pool.Alloc(ulSize);
        EXPECT_EQ(pBuffer.Get(), pExpected) << ulSize;
        EXPECT_TRUE(pBuffer->SetDataLength(ulSize));
        // The limit is the size asked for, not the capacity: a request for 100 served by a block
        // of 104 still refuses 101.
        EXPECT_FALSE(pBuffer->SetDataLength(ulSize + 1));
        EXPECT_EQ(pool.CreatedCount(), idleSizes.size());
        EXPECT_EQ(pool.OutstandingCount(), 1U);
    }
}

TEST(BufferPool, NeverHandsOneBufferToTwoThreads)
{
    constexpr uint8_t kThreads = 4;
    CSimpleBufferPool pool(16);
    std::vector<std::thread> threads;
    for (uint8_t ucMark = 0; ucMark < kThreads; ++ucMark) {
        threads.emplace_back([&pool, ucMark] {
            for (uint32_t i = 1; i < 2000; ++i) {
                const std::vector<uint8_t> bytes(i % 300 + 1, ucMark);
                // The temporary buffer lives until the comparison is done. A thread thus holds one
                // buffer at a time, which is why four threads need at most four, and a shared
                // buffer would show another thread's mark.
                ASSERT_TRUE(std::ranges::equal(pool.AllocCopy(bytes)->Bytes(), bytes));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(pool.CreatedCount(), kThreads);
    EXPECT_EQ(pool.OutstandingCount(), 0U);
}

RefPtr<IVideoFrame> FrameFrom(IVideoFrameAllocator& allocator, uint32_t ulSize)
{
    RefPtr<IVideoFrame> pFrame;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(allocator.GetFrame(ulSize, pFrame.Put()), kOk);
    return pFrame;
}

TEST(FrameAllocator, AReusedFrameKeepsItsDescriptionButNotItsUserValueOrLength)
{
    const auto pAllocator = MakeComponent<CVideoFrameAllocator>(64);
    auto pFrame = FrameFrom(*pAllocator, 100);
    uint8_t* pBuffer = nullptr;
    pFrame->GetBufferPointer(&pBuffer);
    EXPECT_EQ(pFrame->SetDataPointer(pBuffer + 101), kInvalidArgument);
    // One past the last byte is still accepted as a data pointer; the step beyond it, tried above,
    // is not.
    EXPECT_EQ(pFrame->SetDataPointer(pBuffer + 100), kOk);
    EXPECT_EQ(pFrame->SetDataLength(101), kInvalidArgument);
    pFrame->SetDataLength(100);
    pFrame->SetRotation(90);
    pFrame->SetUserData(7);
    // Has to come before the next request: in a plain assignment the new frame is fetched before
    // the old one is released, and the pool would have nothing to reuse.
    pFrame.Reset();

    pFrame = FrameFrom(*pAllocator, 100);
    uint32_t values[3] = {};
    uint8_t* pData = nullptr;
    pFrame->GetRotation(&values[0]);
    pFrame->GetUserData(&values[1]);
    pFrame->GetDataLength(&values[2]);
    pFrame->GetDataPointer(&pData);
    EXPECT_EQ(std::vector(values, values + 3), (std::vector<uint32_t>{90, 0, 0}));
    EXPECT_EQ(pData, pBuffer);
}

TEST(FrameAllocator, FreesFramesIdleForMoreThanTenSecondsAlsoAcrossTheClocksWrap)
{
    for (const uint32_t ulIdleMs : {10000U, 10001U}) {
        // Starts 5000 ms before the 32-bit clock wraps, so advancing by 10001 ms lands on 5000 and
        // an idle time taken by plain comparison would fail.
        CManualClock clock(UINT32_MAX - 5000);
        const auto pAllocator = MakeComponent<CVideoFrameAllocator>(16);
        auto pBusy = FrameFrom(*pAllocator, 10);
        FrameFrom(*pAllocator, 10).Reset();
        clock.Advance(ulIdleMs);
        pBusy.Reset();

        const auto pFirst = FrameFrom(*pAllocator, 10);
        // pFirst is still held, so this needs a second frame. After 10000 ms the idle one serves;
        // after 10001 ms it is gone and a third is created.
        const auto pSecond = FrameFrom(*pAllocator, 10);
        EXPECT_EQ(pAllocator->CreatedCount(), ulIdleMs > 10000 ? 3U : 2U);
    }
}

TEST(FrameAllocator, AFrameThatOutlivesItsAllocatorIsReportedAndStaysUsable)
{
    const CTraceLog log;
    // The allocator is a temporary that dies at the end of this statement, while the frame lives
    // on.
    const auto pFrame = FrameFrom(*MakeComponent<CVideoFrameAllocator>(16), 10);
    EXPECT_TRUE(log.Has("CVideoFrameAllocator::~CVideoFrameAllocator() leak 1 frames!"));
    EXPECT_EQ(pFrame->SetDataLength(10), kOk);
}

} // namespace
} // namespace vantu
