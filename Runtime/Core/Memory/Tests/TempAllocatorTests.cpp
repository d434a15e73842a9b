/*
 * Checks the temporary allocators, the page allocator and BlockLayout, mostly on small local
 * instances whose limits are quickly reached. A few tests instead use allocators owned by the
 * global memory manager, so the manager must already be set up on the main thread, and their
 * counters are compared with a value read beforehand. Expected log messages are read through
 * MemoryMessageCapture. The threaded tests fill each range with the owner's number and look for
 * foreign bytes before freeing it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/BlockLayout.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/PageAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Memory/Tests/MemoryTestSupport.h"

namespace
{
    constexpr size_t kTempKB = 1024;
    // Marks the one thread the switch hook may hold; being thread_local, it stays false in all
    // others.
    thread_local bool t_HeldByTheTest = false;
}

// A block freed below the top is counted as gone at once, but its space comes back only when
// everything above it has been freed too.
TEST(StackAllocator, FreeInAnyOrderReturnsTheStackToEmpty)
{
    StackAllocator stack(64 * kTempKB, kMemTempOverflow, "TEST_STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 64);
    ASSERT_TRUE(stack.InStack(a) && stack.InStack(b) && stack.InStack(c));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 64, 0u);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Counts requested bytes, 100 + 200 + 300, without headers or alignment padding.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);

    stack.Deallocate(b);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2u);
    // b's space is not reusable yet: c is above it.
    void* d = stack.Allocate(16, 16);
    EXPECT_GT(d, c);
    stack.Deallocate(d);
    stack.Deallocate(c);
    // c and the already freed b are both gone now: the next block takes b's place.
    void* e = stack.Allocate(16, 16);
    EXPECT_EQ(e, b);
    stack.Deallocate(e);
    stack.Deallocate(a);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    // With the stack empty, the same request starts at the bottom again and gets a's address.
    EXPECT_EQ(stack.Allocate(100, 16), a);
}

TEST(StackAllocator, SpillsWhatDoesNotFitAndGrowsAtTheFrameBoundary)
{
    StackAllocator stack(64 * kTempKB, kMemTempOverflow, "TEST_STACK");
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    // 100 KB can never fit the 64 KB block, so the request is passed on to the overflow label.
    void* big = stack.Allocate(100 * kTempKB, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InStack(big));
    EXPECT_TRUE(overflow->Contains(big));
    // Contains also answers for spilled blocks, while InStack covers just the stack's own memory;
    // callers can therefore free either kind through the stack.
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_EQ(stack.GetSpilledBytes(), 100 * kTempKB);

    // No growth while the spilled block is live.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 64 * kTempKB);

    stack.Deallocate(big);
    EXPECT_FALSE(overflow->Contains(big));
    EXPECT_EQ(stack.GetSpilledBytes(), 0u);
    stack.FrameMaintenance(false);
    // 64 KB + 100 KB, doubling from 1: 256 KB.
    EXPECT_EQ(stack.GetBlockSize(), 256 * kTempKB);
    // Reserved size equals the new block size, so the old 64 KB block is not kept beside it.
    EXPECT_EQ(stack.GetReservedMemorySize(), 256 * kTempKB);
    void* fits = stack.Allocate(100 * kTempKB, 16);
    EXPECT_TRUE(stack.InStack(fits));
    stack.Deallocate(fits);
    // Nothing spilled since: no further growth.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 256 * kTempKB);
}

TEST(StackAllocator, GrowthStepsByOneMegabyteBeyondOneMegabyte)
{
    // The sums of block and spill are 164, 1112 and 3524 KB, which lead to 256 KB, 2 MB and 4 MB.
    const struct { size_t block, spill, grown; } cases[] = {
        {64 * kTempKB, 100 * kTempKB, 256 * kTempKB},
        {512 * kTempKB, 600 * kTempKB, 2048 * kTempKB},
        {1024 * kTempKB, 2500 * kTempKB, 4096 * kTempKB},
    };
    for (const auto& c : cases)
    {
        StackAllocator stack(c.block, kMemTempOverflow, "TEST_STACK");
        void* p = stack.Allocate(c.spill, 16);
        // The spilled block has to be freed before maintenance, because a live one holds the
        // growth back.
        stack.Deallocate(p);
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetBlockSize(), c.grown) << c.block << " + " << c.spill;
    }
}

TEST(StackAllocator, ReallocateResizesTheTopInPlace)
{
    StackAllocator stack(64 * kTempKB, kMemTempOverflow, "TEST_STACK");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 'a', 100);
    std::memset(b, 'b', 100);
    // b is the top block, so it can grow from 100 to 1000 bytes without moving.
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    EXPECT_EQ(stack.GetPtrSize(b), 1000u);
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a);  // shrinking below the top
    // a now has 50 bytes and b lies above it, so growing to 500 needs a new place.
    char* moved = static_cast<char*>(stack.Reallocate(a, 500, 16));
    ASSERT_NE(moved, a);
    // Index 49 is the last byte that survived the shrink to 50.
    EXPECT_EQ(moved[49], 'a');
    // 200 KB exceeds the whole 64 KB block, so this reallocation has to leave the stack and carry
    // b's contents along.
    char* spilled = static_cast<char*>(stack.Reallocate(b, 200 * kTempKB, 16));
    ASSERT_NE(spilled, nullptr);
    EXPECT_FALSE(stack.InStack(spilled));
    EXPECT_EQ(spilled[99], 'b');
    stack.Deallocate(spilled);
    stack.Deallocate(moved);
    // The old a and b were never freed here; a count of zero shows that Reallocate released them
    // when it moved their contents.
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
}

TEST(StackAllocator, ThreadsSpillWhereTheirRoleSays)
{
    // The cast holds because the manager serves kMemTempAlloc through the thread-local allocator,
    // which finds a separate StackAllocator for each initialised thread.
    auto* tls = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
    ASSERT_NE(tls->GetCurrentAllocator(), nullptr);
    EXPECT_EQ(tls->GetCurrentAllocator()->GetSpillLabel(), kMemTempJobAlloc);
    // This is the 1024 * 1024 passed to ThreadInitialize when the test environment was set up.
    EXPECT_EQ(tls->GetCurrentAllocator()->GetBlockSize(), 1024 * kTempKB);
    // Starts as a label that neither role spills to, so a worker that never wrote it would fail
    // the check.
    MemoryLabel workerSpill = kMemTempAlloc;
    std::thread t([&] {
        // The worker needs its own stack before GetCurrentAllocator can be dereferenced, and gives
        // it up again before the thread ends.
        GetMemoryManager().ThreadInitialize(32 * kTempKB);
        workerSpill = tls->GetCurrentAllocator()->GetSpillLabel();
        GetMemoryManager().ThreadCleanup();
    });
    t.join();
    EXPECT_EQ(workerSpill, kMemTempOverflow);
}

TEST(TLSAllocator, OnlyOneInstanceIsAllowed)
{
    MemoryMessageCapture capture;
    // The counter is static and outlives the instances, so the test looks at the difference and
    // not at an absolute number.
    int before = TLSAllocator<StackAllocator>::GetExtraInstanceCount();
    {
        TLSAllocator<StackAllocator> second("SECOND");
        // The instance that comes second is left unassigned and answers requests with null instead
        // of touching the first one's thread-local state.
        EXPECT_FALSE(second.IsAssigned());
        EXPECT_EQ(second.Allocate(16, 16), nullptr);
    }
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetExtraInstanceCount(), before + 1);
    EXPECT_EQ(capture.CountLogged("Only one instance of the TLS allocator is allowed because of TLS implementation"), 1);
}

TEST(ThreadsafeLinearAllocator, SpillsWhenAllBlocksAreInUse)
{
    ThreadsafeLinearAllocator job(4096, 3, "TEST_JOB");
    std::vector<void*> blocks;
    // Stops at the first spill; the limit of 100 keeps the loop finite should no spill ever be
    // counted.
    while (job.GetSpilledAllocationCount() == 0 && blocks.size() < 100)
        blocks.push_back(job.Allocate(1000, 16));
    // Three blocks of 4096 bytes hold three 1031-byte requests each.
    EXPECT_EQ(job.GetBlockCount(), 3u);
    // A request takes 1000 + 16 + 15 = 1031 bytes. Three take 3093 of 4096 and a fourth would need
    // 4124, so nine fit in the blocks and the tenth spills.
    EXPECT_EQ(blocks.size(), 10u);
    EXPECT_TRUE(job.Contains(blocks.back()));
    for (void* p : blocks)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(job.GetPtrSize(p), 1000u);
        job.Deallocate(p);
    }
    EXPECT_EQ(job.GetSpilledAllocationCount(), 0u);
    EXPECT_FALSE(job.HasLiveAllocations());
    // Once blocks are empty again they are reused; no new block is made.
    for (int i = 0; i < 6; ++i)
        blocks[i] = job.Allocate(1000, 16);
    // Six requests need just two of the three blocks.
    EXPECT_EQ(job.GetSpilledAllocationCount(), 0u);
    EXPECT_EQ(job.GetBlockCount(), 3u);
    for (int i = 0; i < 6; ++i)
        job.Deallocate(blocks[i]);
}

TEST(ThreadsafeLinearAllocator, RequestsOfABlockOrMoreGoStraightToOverflow)
{
    BaseAllocator* job = GetMemoryManager().GetAllocator(kMemTempJobAlloc);
    // Guards the downcast on the next line, which is not checked at run time.
    ASSERT_STREQ(job->GetName(), "ALLOC_TEMP_JOB");
    auto* tla = static_cast<ThreadsafeLinearAllocator*>(job);
    // Other code in the process shares this allocator, so the spill count need not start at zero.
    uint32_t before = tla->GetSpilledAllocationCount();
    void* big = AllocateMemory(262144, 16, kMemTempJobAlloc, 0, "", __LINE__);
    // The largest size that still fits a block: 262112 + 16 + 15 = 262143, one byte below 262144.
    // Only the big request may therefore raise the spill count.
    void* small = AllocateMemory(262144 - 16 - 15 - 1, 16, kMemTempJobAlloc, 0, "", __LINE__);
    EXPECT_EQ(tla->GetSpilledAllocationCount(), before + 1);
    EXPECT_TRUE(job->Contains(big));
    // A spilled pointer is attributed to the job allocator and not to the overflow allocator that
    // holds the memory, so a free by pointer reaches the code that counts spills.
    EXPECT_EQ(GetMemoryManager().FindAllocatorForPointer(big), job);
    FreeMemory(big, kMemTempJobAlloc);
    FreeMemory(small, kMemTempJobAlloc);
    EXPECT_EQ(tla->GetSpilledAllocationCount(), before);
}

TEST(ThreadsafeLinearAllocator, SecondFreeIsReported)
{
    ThreadsafeLinearAllocator job(64 * kTempKB, 4, "TEST_JOB");
    MemoryMessageCapture capture;
    void* p = job.Allocate(100, 16);
    // As large as a whole block, so it spills; the test thus covers a second free on both paths.
    void* spilled = job.Allocate(64 * kTempKB, 16);
    job.Deallocate(p);
    job.Deallocate(spilled);
    EXPECT_TRUE(capture.Logged().empty());
    job.Deallocate(p);
    job.Deallocate(spilled);
    // Memory it never handed out is refused without reading in front of it.
    static char unrelated[64];
    // The offset keeps up to 32 bytes in front of the pointer inside the array.
    job.Deallocate(unrelated + 32);
    auto logged = capture.Logged();
    // One message each for the block range, the spilled range and the foreign pointer; the two
    // valid frees logged nothing.
    ASSERT_EQ(logged.size(), 3u);
    for (const auto& m : logged)
    {
        EXPECT_EQ(m.text, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        EXPECT_EQ(m.mode, (uint32_t)kLogModeError);
    }
}

// Live allocations are normal between frames, so only the call with true reports them.
TEST(ThreadsafeLinearAllocator, FinalMaintenanceWarnsAboutLeaks)
{
    ThreadsafeLinearAllocator job(64 * kTempKB, 4, "TEST_JOB");
    const char* leak = "There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";
    MemoryMessageCapture capture;
    void* p = job.Allocate(100, 16);
    job.FrameMaintenance(false);
    EXPECT_EQ(capture.CountLogged(leak), 0);
    job.FrameMaintenance(true);
    EXPECT_EQ(capture.CountLogged(leak), 1);
    job.Deallocate(p);
    job.FrameMaintenance(true);
    // Still 1, because the capture keeps the earlier warning; a second one would make it 2.
    EXPECT_EQ(capture.CountLogged(leak), 1);
}

TEST(ThreadsafeLinearAllocator, ThreadsShareBlocksWithoutOverlap)
{
    ThreadsafeLinearAllocator job(64 * kTempKB, 8, "TEST_JOB");
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::thread> threads;
    std::atomic<int> corrupt{0};
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it while earlier threads run. The rest
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> live;
            for (int i = 0; i < kRounds; ++i)
            {
                // Sizes run from 16 to 715 bytes and differ between threads in the same round.
                size_t size = 16 + (i * 37 + t * 11) % 700;
                auto* p = static_cast<unsigned char*>(job.Allocate(size, 16));
                // Thread numbers are shifted by one so that no pattern is zero, which fresh memory
                // might hold.
                std::memset(p, t + 1, size);
                live.push_back(p);
                // Frees the oldest range once 21 are live, so frees trail allocations and blocks
                // hold ranges of several ages.
                if (live.size() > 20)
                {
                    unsigned char* q = live.front();
                    // GetPtrSize returns the requested size, so exactly the bytes filled above are
                    // compared.
                    size_t qs = job.GetPtrSize(q);
                    for (size_t k = 0; k < qs; ++k)
                        if (q[k] != t + 1)
                        {
                            corrupt++;
                            break;
                        }
                    job.Deallocate(q);
                    live.erase(live.begin());
                }
            }
            for (auto* p : live)
                job.Deallocate(p);
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_FALSE(job.HasLiveAllocations());
}

// Small blocks under four threads: blocks fill, switch, empty and are reset all
// the time while others take ranges from them (and requests spill when every
// block is in use). No range may be handed out twice, and when all is freed
// nothing is counted live and the blocks are all reused.
TEST(ThreadsafeLinearAllocator, BlocksResetUnderContentionNeverHandARangeOutTwice)
{
    ThreadsafeLinearAllocator job(1024, 4, "TEST_JOB");
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    std::atomic<int> corrupt{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> live;
            for (int i = 0; i < kRounds; ++i)
            {
                // At most 215 bytes, or 246 with the overhead, so a 1024-byte block holds four or
                // more ranges and is used up quickly.
                size_t size = 16 + (i * 13 + t * 7) % 200;
                auto* p = static_cast<unsigned char*>(job.Allocate(size, 16));
                if (!p)
                {
                    corrupt++;
                    continue;
                }
                std::memset(p, t + 1, size);
                live.push_back(p);
                // Besides the limit of three live ranges, every eighth round frees one early,
                // which varies how long blocks stay occupied. live is never empty here, since a
                // range was just added.
                if (live.size() > 3 || (i & 7) == 0)
                {
                    unsigned char* q = live.front();
                    size_t qs = job.GetPtrSize(q);
                    for (size_t k = 0; k < qs; ++k)
                        if (q[k] != t + 1)
                        {
                            corrupt++;
                            break;
                        }
                    job.Deallocate(q);
                    live.erase(live.begin());
                }
            }
            for (auto* p : live)
                job.Deallocate(p);
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(corrupt.load(), 0);
    // Read after the joins, when no thread can change the counters. A lost or doubled decrement
    // during a reset would show up in one of them.
    EXPECT_FALSE(job.HasLiveAllocations());
    EXPECT_EQ(job.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(job.GetSpilledAllocationCount(), 0u);
    EXPECT_EQ(job.GetAllocatedMemorySize(), 0u);
    EXPECT_LE(job.GetBlockCount(), 4u);
    // The blocks are empty again: twelve 247-byte ranges fit in the three beside the current one.
    std::vector<void*> again;
    // 216 + 16 + 15 = 247 bytes each; four take 988 of 1024, so three blocks hold twelve.
    for (int i = 0; i < 12; ++i)
        again.push_back(job.Allocate(216, 16));
    EXPECT_EQ(job.GetSpilledAllocationCount(), 0u);
    for (void* p : again)
        job.Deallocate(p);
    EXPECT_FALSE(job.HasLiveAllocations());
}

// A thread whose request did not fit block 0 is held before it switches blocks.
// Meanwhile block 0 is reset and made current again, and holds a live range. The
// held thread must not switch away from it: a block left behind that is neither
// current nor full could be reset under a range another thread takes from it.
TEST(ThreadsafeLinearAllocator, AStaleFullBlockDoesNotSwitchAwayFromItsReuse)
{
    // Two blocks are the limit. second stays live in block 1 until the end, so a wrong switch away
    // from block 0 would find no room there.
    ThreadsafeLinearAllocator job(512, 2, "TEST_JOB");
    // heldIsWaiting tells the main thread that the hook was reached; go lets the held thread
    // continue.
    struct Choreography
    {
        std::atomic<bool> heldIsWaiting{false}, go{false};
    } c;
    // The hook runs on whichever thread is about to switch blocks, including the main thread's own
    // switches, which must pass straight through.
    job.SetBeforeSwitchHookForTest([](void* user, int32_t) {
        if (!t_HeldByTheTest)
            return;
        auto& c = *static_cast<Choreography*>(user);
        // Waits just the first time: if the held thread tries again and comes back here, it must
        // not wait a second time.
        if (c.heldIsWaiting.exchange(true))
            return;
        while (!c.go)
            std::this_thread::yield();
    }, &c);

    void* first = job.Allocate(400, 16);   // block 0: 431 of 512 bytes
    void* heldRange = nullptr;
    std::thread held([&] {
        t_HeldByTheTest = true;
        // 431 + 131 = 562 bytes, more than the 512 of block 0.
        heldRange = job.Allocate(100, 16);   // does not fit block 0
    });
    while (!c.heldIsWaiting)
        std::this_thread::yield();
    // Takes 481 bytes, so block 1 has 31 left and cannot serve the third request, which needs 131.
    void* second = job.Allocate(450, 16);   // block 1 becomes current
    job.Deallocate(first);
    void* third = job.Allocate(100, 16);    // block 1 is full: block 0 is reset and current again
    c.go = true;
    held.join();
    // Removed while c still exists: c is declared after job and is destroyed before it.
    job.SetBeforeSwitchHookForTest(nullptr, nullptr);

    // The held request lands right after the third one, in block 0: nothing spilled.
    // (Each request takes size + alignment + 15 bytes: 131 here, the pointer aligned within.)
    auto follows = [](void* later, void* earlier) {
        // More than 100 means no overlap with the earlier 100-byte range; the upper bound allows
        // the 131-byte step plus a shift from aligning.
        const ptrdiff_t d = static_cast<char*>(later) - static_cast<char*>(earlier);
        return d > 100 && d < 131 + 16;
    };
    EXPECT_EQ(job.GetSpilledAllocationCount(), 0u);
    EXPECT_TRUE(follows(heldRange, third));
    void* fourth = job.Allocate(40, 16);
    EXPECT_TRUE(follows(fourth, heldRange));
    for (void* p : {second, third, heldRange, fourth})
        job.Deallocate(p);
    EXPECT_FALSE(job.HasLiveAllocations());
}

TEST(PageAllocator, RefusesPagesBeyondTheLimit)
{
    auto* pages = new PageAllocator("Test", kMemDefault);
    // The limit counts pages, so even 16-byte requests use it up.
    for (uint32_t i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(pages->AllocatePage(16), nullptr);
    // Starts after the filling loop so that the refusal is the only message expected.
    MemoryMessageCapture capture;
    EXPECT_EQ(pages->AllocatePage(16), nullptr);
    auto logged = capture.Logged();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].text, "Test Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
    pages->Release();
    EXPECT_EQ(pages->GetPageCount(), 0u);
    // Release leaves the allocator usable: the page count restarts and requests succeed again.
    void* p = pages->AllocatePage(100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    PerThreadPageAllocator perThread;
    perThread.Init(*pages);
    EXPECT_EQ(perThread.currentPageCapacity, 32768u);
    // One page from the request above and one that Init took from the shared allocator.
    EXPECT_EQ(pages->GetPageCount(), 2u);
    delete pages;
}

TEST(BlockLayout, OneBlockWithPatchedPointers)
{
    struct Header
    {
        float* values;
        int* indices;
    };
    Header* fixed = nullptr;
    BlockLayout layout;
    // The first entry has no parent, so its offset is the absolute address of the pointer to
    // patch. Later entries name their parent's index and the offset of the pointer within it.
    int header = layout.AddEntry(BlockLayout::kFixedAddress, reinterpret_cast<uintptr_t>(&fixed), 1, sizeof(Header), alignof(Header));
    layout.AddEntry(header, offsetof(Header, values), 10, sizeof(float), 64);
    layout.AddEntry(header, offsetof(Header, indices), 3, sizeof(int), 4);
    // The header is padded to 64 for the alignment of values, whose 40 bytes end at 104. That is
    // already a multiple of 4, so indices follow directly and end at 116.
    EXPECT_EQ(layout.GetTotalSize(), 64u + 40u + 12u);
    EXPECT_EQ(layout.GetMaxAlignment(), 64u);
    void* block = layout.Allocate(kMemDefault);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(fixed, block);
    EXPECT_EQ(reinterpret_cast<char*>(fixed->values), static_cast<char*>(block) + 64);
    EXPECT_EQ(reinterpret_cast<char*>(fixed->indices), static_cast<char*>(block) + 104);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fixed->values) % 64, 0u);
    // The arrays live inside the block, so a single free releases everything.
    FreeMemory(block, kMemDefault);
}
