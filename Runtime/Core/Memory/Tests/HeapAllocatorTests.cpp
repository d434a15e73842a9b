#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <vector>

#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/DebugAllocator.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.inl"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/OrvanDefaultAllocator.inl"
#include "Runtime/Core/Memory/SmallBlockHeap.h"
#include "Runtime/Core/Memory/Tests/MemoryTestSupport.h"

namespace
{
    constexpr size_t KB = 1024;

    // A system heap that hands out each block in its own 4-GB region, as a
    // process with a spread-out address space would.
    struct RegionHeap
    {
        static inline int next = 0;
        static void* Malloc(size_t size)
        {
            // Bases that are ordinary application memory with and without
            // the sanitizers' shadow layouts.
            static const uintptr_t bases[] = {0x5000, 0x10, 0x600};
            for (int tries = 0; tries < 96; ++tries)
            {
                uintptr_t hint = (bases[tries / 32] + (uintptr_t)next++ % 32) << 32;
                void* p = mmap(reinterpret_cast<void*>(hint), size + 16, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
                if (p != MAP_FAILED)
                {
                    std::memcpy(p, &size, sizeof(size));
                    return static_cast<char*>(p) + 16;
                }
            }
            // Every hinted region taken (a sanitizer's layout keeps them): let the
            // kernel place the block, so the heap still gets its pools.
            void* p = mmap(nullptr, size + 16, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                return nullptr;
            std::memcpy(p, &size, sizeof(size));
            return static_cast<char*>(p) + 16;
        }
        static void Free(void* p, size_t)
        {
            char* base = static_cast<char*>(p) - 16;
            size_t size;
            std::memcpy(&size, base, sizeof(size));
            munmap(base, size + 16);
        }
        static void* Realloc(void* p, size_t size, size_t)
        {
            void* q = Malloc(size);
            size_t old;
            std::memcpy(&old, static_cast<char*>(p) - 16, sizeof(old));
            std::memcpy(q, p, old < size ? old : size);
            Free(p, old);
            return q;
        }
        static void* Calloc(size_t n, size_t s) { return std::calloc(n, s); }
    };

    // A system heap with a fixed budget.
    struct CappedHeap
    {
        static inline size_t budget = 0;
        static void* Malloc(size_t size)
        {
            if (size > budget)
                return nullptr;
            budget -= size;
            return std::malloc(size);
        }
        static void Free(void* p, size_t size)
        {
            if (p)
                budget += size;
            std::free(p);
        }
        static void* Realloc(void* p, size_t size, size_t) { return std::realloc(p, size); }
        static void* Calloc(size_t n, size_t s) { return std::calloc(n, s); }
    };
}

template class OrvanDefaultAllocator<RegionHeap>;
template class DynamicHeapAllocator<RegionHeap>;

TEST(OrvanDefaultAllocator, AlignsAndRecordsBlocks)
{
    OrvanDefaultAllocator<LowLevelAllocator> heap("TEST_DEFAULT");
    size_t bookkeeping = heap.GetBookKeepingMemorySize();
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(100, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(heap.GetPtrSize(p), 100u);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(p + 16));
    // The gap in front of the header reads 0xAA, the gap length sits before it.
    uint64_t word;
    std::memcpy(&word, p - 8, 8);
    EXPECT_EQ(word, 100u * 2 + 1);
    uint32_t gap;
    std::memcpy(&gap, p - 12, 4);
    for (uint32_t i = 0; i + 4 < gap; ++i)
        EXPECT_EQ(p[-8 - (int)gap + (int)i], 0xAA) << i;
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 123u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    heap.Deallocate(p);
    EXPECT_FALSE(heap.Contains(p));
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), bookkeeping);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 100u);
}

TEST(OrvanDefaultAllocator, ReallocateKeepsContentsAcrossAlignments)
{
    OrvanDefaultAllocator<LowLevelAllocator> heap("TEST_DEFAULT");
    char* p = static_cast<char*>(heap.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
        p[i] = (char)i;
    const struct { size_t size, align; } steps[] = {{1000, 64}, {100000, 256}, {40, 16}, {5000, 128}};
    size_t keep = 64;
    for (const auto& s : steps)
    {
        char* q = static_cast<char*>(heap.Reallocate(p, s.size, (int)s.align));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % s.align, 0u);
        EXPECT_EQ(heap.GetPtrSize(q), s.size);
        keep = keep < s.size ? keep : s.size;
        for (size_t i = 0; i < keep; ++i)
            ASSERT_EQ(q[i], (char)i) << s.size;
        if (q != p)
        {
            EXPECT_FALSE(heap.Contains(p));
        }
        EXPECT_TRUE(heap.Contains(q));
        p = q;
    }
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

TEST(OrvanDefaultAllocator, TracksBlocksInMoreThanFiveRegions)
{
    // The region table grows instead of losing blocks past its fifth entry
    // (blocks too large for the slabs, so each is the system's own).
    OrvanDefaultAllocator<RegionHeap> heap("TEST_REGIONS");
    std::vector<void*> blocks;
    for (int i = 0; i < 9; ++i)
    {
        void* p = heap.Allocate(SmallBlockHeap<RegionHeap>::kLargestBlock + 1, 16);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
    }
    for (size_t i = 1; i < blocks.size(); ++i)
        ASSERT_NE(reinterpret_cast<uintptr_t>(blocks[i]) >> 32, reinterpret_cast<uintptr_t>(blocks[0]) >> 32);
    for (void* p : blocks)
        EXPECT_TRUE(heap.Contains(p));
    for (void* p : blocks)
    {
        EXPECT_TRUE(heap.TryDeallocate(p));
        EXPECT_FALSE(heap.Contains(p));
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

namespace
{
    // The system heap with a count of the bytes it has out.
    struct CountingHeap
    {
        static inline size_t live = 0;
        static void* Malloc(size_t size)
        {
            live += size;
            return std::malloc(size);
        }
        static void Free(void* p, size_t size)
        {
            live -= size;
            std::free(p);
        }
        static void* Realloc(void* p, size_t size, size_t old)
        {
            live += size - old;
            return std::realloc(p, size);
        }
        static void* Calloc(size_t n, size_t s) { return std::calloc(n, s); }
    };
}

// Blocks of every size class, enough of each to span several slabs: aligned,
// apart, each knowing its requested size; freed blocks, addresses inside a block
// and foreign memory are no blocks; a second free is refused; emptied slabs are
// kept only up to the bound, and everything goes back with the heap.
TEST(SmallBlockHeap, BlocksOfEveryClassKnowTheirSizeAndFreedOnesAreNoBlocks)
{
    typedef SmallBlockHeap<CountingHeap> Heap;
    {
        Heap heap;
        const size_t sizes[] = {1, 15, 16, 17, 100, 255, 256, 257, 511, 512};
        for (size_t size : sizes)
        {
            SCOPED_TRACE(size);
            const size_t slot = Heap::SlotSizeFor(size);
            const int count = int(3 * Heap::kSlabBytes / slot);
            std::vector<unsigned char*> blocks;
            for (int i = 0; i < count; ++i)
            {
                unsigned char* p = static_cast<unsigned char*>(heap.Allocate(size));
                ASSERT_NE(p, nullptr);
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % Heap::kGranule, 0u);
                std::memset(p, (unsigned char)i, size);
                blocks.push_back(p);
            }
            std::vector<unsigned char*> sorted = blocks;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 1; i < sorted.size(); ++i)
                ASSERT_GE(size_t(sorted[i] - sorted[i - 1]), slot);
            for (int i = 0; i < count; ++i)
            {
                unsigned char* p = blocks[i];
                ASSERT_TRUE(heap.Contains(p));
                ASSERT_EQ(heap.Size(p), size);
                ASSERT_EQ(heap.SlotSize(p), slot);
                ASSERT_EQ(p[size - 1], (unsigned char)i);
                ASSERT_FALSE(heap.Contains(p + 1));
                if (slot > Heap::kGranule)
                {
                    ASSERT_FALSE(heap.Contains(p + Heap::kGranule));
                }
            }
            // Every other block freed: those are gone, the rest keep their contents.
            for (int i = 0; i < count; i += 2)
            {
                size_t freedSize = 0, freedSlot = 0;
                ASSERT_TRUE(heap.Free(blocks[i], freedSize, freedSlot));
                ASSERT_EQ(freedSize, size);
                ASSERT_EQ(freedSlot, slot);
            }
            for (int i = 0; i < count; ++i)
            {
                size_t a = 0, b = 0;
                if (i % 2 == 0)
                {
                    ASSERT_FALSE(heap.Contains(blocks[i]));
                    ASSERT_EQ(heap.Size(blocks[i]), 0u);
                    ASSERT_FALSE(heap.Free(blocks[i], a, b));
                }
                else
                {
                    ASSERT_EQ(blocks[i][0], (unsigned char)i);
                }
            }
            // The freed slots are taken again before any new slab.
            const int slabs = heap.GetSlabCount();
            for (int i = 0; i < count; i += 2)
                ASSERT_NE(blocks[i] = static_cast<unsigned char*>(heap.Allocate(size)), nullptr);
            EXPECT_EQ(heap.GetSlabCount(), slabs);
            for (unsigned char* p : blocks)
            {
                size_t a = 0, b = 0;
                ASSERT_TRUE(heap.Free(p, a, b));
            }
        }
        void* foreign = std::malloc(64);
        int onStack = 0;
        EXPECT_FALSE(heap.Contains(foreign));
        EXPECT_FALSE(heap.Contains(&onStack));
        EXPECT_FALSE(heap.Contains(nullptr));
        std::free(foreign);
        EXPECT_LE(heap.GetSpareSlabCount(), Heap::kMaxSpareSlabs);
        EXPECT_LE(heap.GetSlabCount(), Heap::kMaxSpareSlabs + Heap::kClassCount);
        EXPECT_EQ(heap.GetReservedBytes(), size_t(heap.GetSlabCount()) * Heap::kSlabBytes);

        // More slabs than the spares hold: those beyond go back to the system, and
        // their addresses are no blocks afterwards.
        std::vector<void*> many;
        while (heap.GetSlabCount() < Heap::kMaxSpareSlabs + 8)
            many.push_back(heap.Allocate(16));
        many.push_back(heap.Allocate(16));
        for (void* p : many)
        {
            size_t a = 0, b = 0;
            ASSERT_TRUE(heap.Free(p, a, b));
        }
        EXPECT_LE(heap.GetSlabCount(), Heap::kMaxSpareSlabs + Heap::kClassCount);
        for (void* p : many)
            ASSERT_FALSE(heap.Contains(p));
        void* again = heap.Allocate(16);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(heap.Contains(again));
    }
    EXPECT_EQ(CountingHeap::live, 0u);
}

// Small blocks keep the allocator's figures and its exact answers; a size that
// stays in its class keeps the block, one that leaves it moves the contents.
TEST(OrvanDefaultAllocator, SmallBlocksKeepTheFiguresAndMoveOnlyAcrossClasses)
{
    OrvanDefaultAllocator<LowLevelAllocator> heap("TEST_DEFAULT");
    char* p = static_cast<char*>(heap.Allocate(40, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(p + 16));
    EXPECT_EQ(heap.GetPtrSize(p), 40u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 40u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    for (int i = 0; i < 40; ++i)
        p[i] = char(i);
    char* q = static_cast<char*>(heap.Reallocate(p, 45, 16));
    ASSERT_NE(q, nullptr);
    if (OrvanDefaultAllocator<LowLevelAllocator>::kSmallBlocks)
    {
        EXPECT_EQ(q, p);
    }
    EXPECT_EQ(heap.GetPtrSize(q), 45u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 45u);
    char* r = static_cast<char*>(heap.Reallocate(q, 300, 16));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(heap.GetPtrSize(r), 300u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(r[i], char(i));
    if (r != q)
    {
        EXPECT_FALSE(heap.Contains(q));
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 300u);
    EXPECT_TRUE(heap.TryDeallocate(r));
    EXPECT_FALSE(heap.TryDeallocate(r));
    EXPECT_FALSE(heap.Contains(r));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(DynamicHeapAllocator, ChoosesPoolsOrLargeBlocksBySize)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(1024 * KB, 0, true, "TEST_DYNAMIC");
    void* large = heap.Allocate(2048 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_EQ(heap.GetPtrSize(large), 2048 * KB);
    void* pooled = heap.Allocate(200 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_GE(heap.GetPtrSize(pooled), 200 * KB);
    EXPECT_EQ(heap.GetReservedMemorySize(), 2048 * KB + 1024 * KB);
    heap.Deallocate(large);
    heap.Deallocate(pooled);
    // The pool's last block gave the pool back.
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

TEST(DynamicHeapAllocator, LargeRequestTriesOnlyTheFirstPool)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(1024 * KB, 0, true, "TEST_DYNAMIC");
    std::vector<void*> first, second;
    // Fill one pool, then a second one (which goes to the front of the list).
    while (heap.GetPoolCount() < 2)
        first.push_back(heap.Allocate(200 * KB, 16));
    second.push_back(first.back());
    first.pop_back();
    while (heap.GetPoolCount() < 3)
    {
        void* p = heap.Allocate(200 * KB, 16);
        if (heap.GetPoolCount() == 3)
        {
            heap.Deallocate(p);
            break;
        }
        second.push_back(p);
    }
    ASSERT_EQ(heap.GetPoolCount(), 2);
    // Room in the older pool again.
    for (size_t i = 1; i < first.size(); ++i)
        heap.Deallocate(first[i]);
    size_t reserved = heap.GetReservedMemorySize();
    void* big = heap.Allocate(600 * KB, 16);
    EXPECT_EQ(heap.GetReservedMemorySize(), reserved + 600 * KB);
    // A small request looks at every pool and finds the older one.
    void* small = heap.Allocate(200 * KB, 16);
    EXPECT_EQ(heap.GetReservedMemorySize(), reserved + 600 * KB);
    EXPECT_EQ(heap.GetPoolCount(), 2);
    EXPECT_TRUE(heap.CheckIntegrity());
    for (void* p : {big, small, first[0]})
        heap.Deallocate(p);
    for (void* p : second)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

// Frees and ownership tests find their pool by address among many pools, made
// and given back in an order unrelated to their addresses.
template <class Heap>
void CheckPoolLookupOverManyPools(const char* name)
{
    DynamicHeapAllocator<Heap> heap(64 * KB, 0, true, name);
    std::vector<char*> blocks;
    while (heap.GetPoolCount() < 40)
    {
        char* b = static_cast<char*>(heap.Allocate(10 * KB, 16));
        ASSERT_NE(b, nullptr) << "pool " << heap.GetPoolCount();
        blocks.push_back(b);
    }
    ASSERT_GE(blocks.size(), 150u);
    for (char* b : blocks)
    {
        ASSERT_TRUE(heap.Contains(b));
        EXPECT_TRUE(heap.Contains(b + 10 * KB - 1));
        EXPECT_GE(heap.GetPtrSize(b), 10 * KB);
    }
    int outside;
    EXPECT_FALSE(heap.Contains(&outside));
    EXPECT_FALSE(heap.Contains(reinterpret_cast<void*>(uintptr_t(16))));
    // Every third block, then the rest from the back: pools leave from the middle of the index.
    for (size_t i = 0; i < blocks.size(); i += 3)
        EXPECT_TRUE(heap.TryDeallocate(blocks[i]));
    EXPECT_TRUE(heap.CheckIntegrity());
    for (size_t i = blocks.size(); i-- > 0;)
        if (i % 3 != 0)
        {
            EXPECT_TRUE(heap.TryDeallocate(blocks[i])) << i;
        }
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_FALSE(heap.Contains(blocks[1]));
}

TEST(DynamicHeapAllocator, FindsEachBlocksPoolAmongManyPools)
{
    CheckPoolLookupOverManyPools<LowLevelAllocator>("TEST_DYNAMIC");
    CheckPoolLookupOverManyPools<RegionHeap>("TEST_REGIONS");
}

TEST(DynamicHeapAllocator, ReallocateKeepsContents)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(1024 * KB, 0, true, "TEST_DYNAMIC");
    char* p = static_cast<char*>(heap.Allocate(100, 16));
    std::memset(p, 'x', 100);
    p = static_cast<char*>(heap.Reallocate(p, 5000, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(p[99], 'x');
    p = static_cast<char*>(heap.Reallocate(p, 3000 * KB, 16));
    EXPECT_EQ(p[99], 'x');
    EXPECT_EQ(heap.GetPtrSize(p), 3000 * KB);
    EXPECT_EQ(heap.Reallocate(p, 0, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    int local;
    EXPECT_FALSE(heap.TryDeallocate(&local));
}

TEST(DynamicHeapAllocator, SizesThatOverflowWhenRoundedAreRefused)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(1024 * KB, 0, true, "TEST_DYNAMIC");
    MemoryMessageCapture capture;
    // Wraps when rounded to the alignment; wraps when rounded to its size class.
    for (size_t size : {SIZE_MAX - 4, SIZE_MAX - 100})
        EXPECT_EQ(heap.Allocate(size, 16), nullptr) << size;
    EXPECT_EQ(capture.CountLogged("Size overflow in allocator."), 2);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(DynamicHeapAllocator, ReportsLargeAllocationProbesWhenTheSystemRefuses)
{
    CappedHeap::budget = 512 * KB;
    DynamicHeapAllocator<CappedHeap> heap(256 * KB, 0, true, "TEST_CAPPED");
    MemoryMessageCapture capture;
    EXPECT_EQ(heap.Allocate(1024 * KB, 16), nullptr);
    auto printed = capture.Printed();
    ASSERT_EQ(printed.size(), 5u);
    EXPECT_EQ(printed[0].text, "DynamicHeapAllocator allocation probe 1 failed - Could not get memory for large allocation 1048576.\n");
    EXPECT_EQ(printed[3].text, "DynamicHeapAllocator allocation probe 4 failed - Could not get memory for large allocation 1048576.\n");
    EXPECT_EQ(printed[4].text, "DynamicHeapAllocator out of memory - Could not get memory for large allocation 1048576!\n");
    // A pool is halved until it fits what is left.
    CappedHeap::budget = 200 * KB;
    void* p = heap.Allocate(20 * KB, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetReservedMemorySize(), 128 * KB);
    heap.Deallocate(p);
}

TEST(IphoneNewLabelAllocator, ClaimsOnlyItsOwnBlocks)
{
    IphoneNewLabelAllocator heap("TEST_NEW");
    void* foreign = std::malloc(64);
    int onStack = 0;
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.Contains(&onStack));
    EXPECT_FALSE(heap.TryDeallocate(foreign));
    std::free(foreign);

    char* p = static_cast<char*>(heap.Allocate(100, 16));
    ASSERT_TRUE(heap.Contains(p));
    EXPECT_GE(heap.GetPtrSize(p), 100u);
    std::memset(p, 'n', 100);
    char* q = static_cast<char*>(heap.Reallocate(p, 5000, 256));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 256, 0u);
    EXPECT_EQ(q[99], 'n');
    EXPECT_TRUE(heap.Contains(q));
    EXPECT_FALSE(heap.Contains(p));
    EXPECT_FALSE(heap.TryDeallocate(p));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    EXPECT_TRUE(heap.TryDeallocate(q));
    EXPECT_FALSE(heap.Contains(q));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    // Small blocks in turn: each answers for itself only, and a second free is refused.
    std::vector<char*> small;
    for (int i = 0; i < 1000; ++i)
        small.push_back(static_cast<char*>(heap.Allocate(size_t(1 + i % 300), 16)));
    for (char* b : small)
    {
        ASSERT_TRUE(heap.Contains(b));
        ASSERT_FALSE(heap.Contains(b + 1));
    }
    for (char* b : small)
        ASSERT_TRUE(heap.TryDeallocate(b));
    for (char* b : small)
        ASSERT_FALSE(heap.TryDeallocate(b));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// Emptied nodes are kept for reuse. A reused node must answer as a new one (no
// address of its earlier life reads as set), the spares stay bounded however
// many ranges come and go, and everything held goes back with the bitmap.
TEST(AllocationBitmap, ReusedNodesStartEmptyAndSparesStayBounded)
{
    // Addresses 8 KB apart fall in different leaves; 2 MB apart in different third-level nodes.
    const uintptr_t base = uintptr_t(0x7a5500000000);
    auto at = [&](uintptr_t offset) { return reinterpret_cast<const void*>(base + offset); };
    AllocationBitmap bitmap;
    ASSERT_TRUE(bitmap.Set(at(0)));
    const size_t oneLeafPath = bitmap.GetBookKeepingBytes();

    for (int round = 0; round < 3; ++round)
    {
        // 100 leaves under 10 third-level nodes, each with a few granules set, then all cleared.
        std::vector<uintptr_t> set;
        for (uintptr_t n = 0; n < 10; ++n)
            for (uintptr_t l = 0; l < 10; ++l)
                for (uintptr_t g = 0; g < 3; ++g)
                    set.push_back((1 + n) * (2u << 20) + l * 8192 + g * 16 + uintptr_t(round) * 48);
        for (uintptr_t a : set)
            ASSERT_TRUE(bitmap.Set(at(a)));
        for (uintptr_t a : set)
            EXPECT_TRUE(bitmap.Test(at(a)));
        for (uintptr_t a : set)
            ASSERT_TRUE(bitmap.Clear(at(a)));
        EXPECT_LE(bitmap.GetSpareNodeCount(), 2 * AllocationBitmap::kMaxSpareNodes);
        // The same ranges made again on reused nodes: only the new granule is set.
        const uintptr_t fresh = set[1] + 128;   // a granule of that leaf not in the set
        ASSERT_TRUE(bitmap.Set(at(fresh)));
        for (uintptr_t a : set)
            EXPECT_FALSE(bitmap.Test(at(a))) << "granule " << a << " of a reused node reads as set";
        EXPECT_TRUE(bitmap.Test(at(fresh)));
        EXPECT_FALSE(bitmap.Clear(at(set[1])));
        EXPECT_TRUE(bitmap.Clear(at(fresh)));
    }
    // What is held beyond one live path is the bounded spares, not every node ever made.
    EXPECT_TRUE(bitmap.Test(at(0)));
    EXPECT_LE(bitmap.GetBookKeepingBytes(), oneLeafPath + AllocationBitmap::kMaxSpareNodes * (68 + 264));
    int seen = 0;
    bitmap.ForEach([&](void* p) {
        EXPECT_EQ(p, at(0));
        ++seen;
    });
    EXPECT_EQ(seen, 1);
    // The region emptied: nothing is held, spares included.
    ASSERT_TRUE(bitmap.Clear(at(0)));
    EXPECT_EQ(bitmap.GetSpareNodeCount(), 0);
    EXPECT_EQ(bitmap.GetBookKeepingBytes(), 0u);
}

// Region entries are found by their upper address bits through an index. Regions 64 GB apart
// (as AddressSanitizer lays out its size classes), one emptied and taken by other upper bits, an
// address in a region never seen, and more regions than the index holds, where entries are scanned.
TEST(AllocationBitmap, FindsEveryRegionThroughItsIndexAndPastIt)
{
    auto at = [](uint64_t upper, uint64_t low) { return reinterpret_cast<const void*>((upper << 32) | low); };
    for (int regions : {1, 6, 60, 700})
    {
        AllocationBitmap bitmap;
        for (int r = 0; r < regions; ++r)
        {
            const uint64_t upper = 0x6000 + 16 * uint64_t(r);
            ASSERT_TRUE(bitmap.Set(at(upper, 0x100)));
            ASSERT_TRUE(bitmap.Set(at(upper, 0x12340)));
        }
        EXPECT_EQ(bitmap.GetRegionCount(), regions);
        for (int r = 0; r < regions; ++r)
        {
            const uint64_t upper = 0x6000 + 16 * uint64_t(r);
            EXPECT_TRUE(bitmap.Test(at(upper, 0x100))) << regions << " regions, region " << r;
            EXPECT_TRUE(bitmap.Test(at(upper, 0x12340)));
            EXPECT_FALSE(bitmap.Test(at(upper, 0x110)));
            EXPECT_FALSE(bitmap.Test(at(upper + 1, 0x100)));   // next to it: never seen
        }
        EXPECT_FALSE(bitmap.Clear(at(0x5000, 0x100)));
        EXPECT_FALSE(bitmap.Test(at(0, 0x100)));

        // The first region empties; its entry serves upper bits never seen, and the old ones are gone.
        ASSERT_TRUE(bitmap.Clear(at(0x6000, 0x100)));
        ASSERT_TRUE(bitmap.Clear(at(0x6000, 0x12340)));
        EXPECT_FALSE(bitmap.Test(at(0x6000, 0x100)));
        EXPECT_FALSE(bitmap.Clear(at(0x6000, 0x12340)));
        ASSERT_TRUE(bitmap.Set(at(0x9, 0x200)));
        EXPECT_EQ(bitmap.GetRegionCount(), regions);
        EXPECT_TRUE(bitmap.Test(at(0x9, 0x200)));
        EXPECT_FALSE(bitmap.Test(at(0x6000, 0x100)));
        // The emptied upper bits come back in an entry of their own.
        ASSERT_TRUE(bitmap.Set(at(0x6000, 0x100)));
        EXPECT_EQ(bitmap.GetRegionCount(), regions + 1);
        EXPECT_TRUE(bitmap.Test(at(0x6000, 0x100)));
        EXPECT_TRUE(bitmap.Test(at(0x9, 0x200)));
        for (int r = 1; r < regions; ++r)
            EXPECT_TRUE(bitmap.Test(at(0x6000 + 16 * uint64_t(r), 0x100)));

        int seen = 0;
        bitmap.ForEach([&](void*) { ++seen; });
        EXPECT_EQ(seen, 2 * regions);
    }
}

TEST(DebugAllocator, PlacesBlocksAgainstAGuardPage)
{
    DebugAllocator heap("TEST_DEBUG");
    char* p = static_cast<char*>(heap.Allocate(100, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(p + 16));
    int onStack = 0;
    EXPECT_FALSE(heap.Contains(&onStack));
    EXPECT_EQ(heap.GetPtrSize(p), 100u);
    std::memset(p, 'd', 100);
    char* q = static_cast<char*>(heap.Reallocate(p, 5000, 64));
    EXPECT_NE(q, p);
    EXPECT_EQ(q[99], 'd');
    EXPECT_FALSE(heap.Contains(p));
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 5000u);
    heap.Deallocate(q);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
}

TEST(DebugAllocatorDeathTest, ReadingPastABlockFaults)
{
    DebugAllocator heap("TEST_DEBUG");
    volatile char* p = static_cast<char*>(heap.Allocate(64, 16));
    p[63] = 1;
    EXPECT_DEATH({ volatile char c = p[64]; (void)c; }, "");
}

TEST(DebugAllocatorDeathTest, WritingToAFreedBlockFaults)
{
    DebugAllocator heap("TEST_DEBUG");
    volatile char* p = static_cast<char*>(heap.Allocate(64, 16));
    heap.Deallocate(const_cast<char*>(p));
    EXPECT_DEATH({ p[0] = 1; }, "");
}

TEST(DebugAllocator, ReadOnlyGuardAllowsReadsPastTheBlock)
{
    DebugAllocator heap("TEST_DEBUG");
    heap.SetGuardMode(DebugAllocator::kGuardReadOnly);
    volatile char* p = static_cast<char*>(heap.Allocate(64, 16));
    volatile char c = p[64];
    EXPECT_EQ(c, 0);
    heap.Deallocate(const_cast<char*>(p));
}
