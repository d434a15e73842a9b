/*
 * Tests a pool allocator that keeps its bookkeeping inside a buffer the caller supplies. Each test
 * creates a pool in a PoolMemory, allocates, resizes and releases blocks, then inspects the result
 * in two ways: tlsf_check_pool returns 0 for a consistent pool, and WalkPool lists block sizes
 * with their used flags, which reveals splits and merges. The buffer must outlive the pool; no
 * test tears a pool down, the buffer is simply freed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Memory/Tlsf.h"

namespace
{
    // A live allocation of the randomised test: size is what was requested, not the usable size,
    // and the first size bytes all hold fill.
    struct Block
    {
        void* ptr;
        size_t size;
        size_t align;
        uint8_t fill;
    };

    // Lists the blocks in address order. The lambda captures nothing so that it converts to the C
    // callback; the vector travels through the user pointer.
    std::vector<std::pair<size_t, bool>> WalkPool(tlsf_t pool)
    {
        std::vector<std::pair<size_t, bool>> blocks;
        tlsf_walk_pool(pool, [](void*, size_t size, int used, void* user) {
            static_cast<std::vector<std::pair<size_t, bool>>*>(user)->push_back({size, used != 0});
        }, &blocks);
        return blocks;
    }

    // aligned_alloc wants a multiple of the alignment, so the buffer is rounded up to 16 while
    // bytes keeps the exact size. For 6575 the buffer has 6576 bytes, but the pool is told 6575.
    struct PoolMemory
    {
        explicit PoolMemory(size_t n) : bytes(n), mem(static_cast<char*>(std::aligned_alloc(16, (n + 15) & ~size_t(15)))) {}
        ~PoolMemory() { std::free(mem); }
        size_t bytes;
        char* mem;
    };
}

TEST(Tlsf, CreateNeedsRoomForTheSmallestBlock)
{
    PoolMemory small(6575);
    testing::internal::CaptureStdout();
    EXPECT_EQ(tlsf_create(small.mem, small.bytes), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");

    PoolMemory exact(6576);
    tlsf_t pool = tlsf_create(exact.mem, exact.bytes);
    ASSERT_NE(pool, nullptr);
    auto blocks = WalkPool(pool);
    ASSERT_EQ(blocks.size(), 1u);
    // At the minimum size, one free block of the smallest size, 24 bytes, is left.
    EXPECT_EQ(blocks[0], std::make_pair(size_t(24), false));
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST(Tlsf, RequestSizesRoundToEightWithTwentyFourMinimum)
{
    PoolMemory m(64 * 1024);
    tlsf_t pool = tlsf_create(m.mem, m.bytes);
    // 25 rounds to 32 and 250 to 256; 1000 is already a multiple of 8, and 1 is raised to the
    // minimum.
    const struct { size_t request, usable; } cases[] = {{1, 24}, {24, 24}, {25, 32}, {250, 256}, {1000, 1000}};
    for (const auto& c : cases)
    {
        void* p = tlsf_alloc_aligned(pool, 8, c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(tlsf_usable_size(p), c.usable) << c.request;
        tlsf_release(pool, p);
    }
    EXPECT_EQ(tlsf_alloc_aligned(pool, 8, 0), nullptr);
    // Zero bytes and 4 GB are both refused with null, and the check below shows the pool unharmed.
    EXPECT_EQ(tlsf_alloc_aligned(pool, 8, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_usable_size(nullptr), 0u);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST(Tlsf, ReleasingTheMiddleBlockMergesBothNeighbours)
{
    PoolMemory m(64 * 1024);
    tlsf_t pool = tlsf_create(m.mem, m.bytes);
    size_t whole = WalkPool(pool)[0].first;
    void* a = tlsf_alloc_aligned(pool, 8, 100);
    void* b = tlsf_alloc_aligned(pool, 8, 200);
    void* c = tlsf_alloc_aligned(pool, 8, 300);
    tlsf_release(pool, a);
    // c merges with the free rest of the pool behind it, so b is now the one used block, with a
    // free neighbour on either side.
    tlsf_release(pool, c);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
    tlsf_release(pool, b);
    auto blocks = WalkPool(pool);
    ASSERT_EQ(blocks.size(), 1u);
    // Getting the original size back shows that the size words between the blocks were absorbed
    // too.
    EXPECT_EQ(blocks[0], std::make_pair(whole, false));
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST(Tlsf, AlignedAllocationSplitsALargeGapIntoAFreeBlock)
{
    PoolMemory m(64 * 1024);
    tlsf_t pool = tlsf_create(m.mem, m.bytes);
    char* first = static_cast<char*>(tlsf_alloc_aligned(pool, 8, 24));
    char* natural = first + 24 + 8;  // payload of the block right after it
    for (size_t align : {64, 128, 4096})
    {
        char* p = static_cast<char*>(tlsf_alloc_aligned(pool, align, 100));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
        EXPECT_EQ(tlsf_check_pool(pool), 0);
        auto blocks = WalkPool(pool);
        if (p == natural)
        {
            EXPECT_TRUE(blocks[1].second);
        }
        else
        {
            // The gap in front became a free block of its own (never < 24).
            size_t gapBlock = (size_t)(p - natural) - 8;
            // Example: with p 64 bytes past natural, the free block has 56, and the other 8 hold
            // p's own size word.
            EXPECT_GE(gapBlock, 24u);
            EXPECT_EQ(blocks[1], std::make_pair(gapBlock, false)) << align;
            EXPECT_TRUE(blocks[2].second);
        }
        // Merges the gap back, so the next alignment starts from the same layout.
        tlsf_release(pool, p);
    }
    tlsf_release(pool, first);
    EXPECT_EQ(WalkPool(pool).size(), 1u);
}

TEST(Tlsf, ReallocShrinksInPlaceAndMovesWhenMisaligned)
{
    PoolMemory m(64 * 1024);
    tlsf_t pool = tlsf_create(m.mem, m.bytes);
    char* p = static_cast<char*>(tlsf_alloc_aligned(pool, 8, 1000));
    std::memset(p, 0x5A, 1000);
    EXPECT_EQ(tlsf_realloc_aligned(pool, p, 8, 500), p);
    EXPECT_EQ(tlsf_usable_size(p), 504u);
    // Growing into the free space behind it stays in place.
    EXPECT_EQ(tlsf_realloc_aligned(pool, p, 8, 2000), p);
    // Index 499 is the last byte kept by the shrink to 500; growing must not disturb it.
    EXPECT_EQ(p[499], 0x5A);

    // Find a block that is not 256-aligned; reallocating it to 256 moves it.
    char* q = static_cast<char*>(tlsf_alloc_aligned(pool, 8, 64));
    if (reinterpret_cast<uintptr_t>(q) % 256 == 0)
        q = static_cast<char*>(tlsf_alloc_aligned(pool, 8, 64));
    // Two neighbouring 64-byte blocks lie 72 bytes apart, so they cannot both be 256-aligned.
    ASSERT_NE(reinterpret_cast<uintptr_t>(q) % 256, 0u);
    std::memset(q, 0x33, 64);
    // 32 bytes would fit in place; only the alignment forces the move, and just those 32 bytes
    // need copying.
    char* r = static_cast<char*>(tlsf_realloc_aligned(pool, q, 256, 32));
    ASSERT_NE(r, q);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 256, 0u);
    EXPECT_EQ(r[31], 0x33);
    EXPECT_EQ(tlsf_check_pool(pool), 0);

    EXPECT_EQ(tlsf_realloc_aligned(pool, r, 8, 0), nullptr);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST(Tlsf, FailedAllocationLeavesThePoolUnchanged)
{
    PoolMemory m(16 * 1024);
    tlsf_t pool = tlsf_create(m.mem, m.bytes);
    // The bookkeeping takes 6576 - 24 = 6552 bytes, leaving 9832 of 16384. After this block fewer
    // than 1900 are free, so both requests below must fail.
    void* p = tlsf_alloc_aligned(pool, 8, 8000);
    ASSERT_NE(p, nullptr);
    auto before = WalkPool(pool);
    EXPECT_EQ(tlsf_alloc_aligned(pool, 8, 9000), nullptr);
    EXPECT_EQ(tlsf_realloc_aligned(pool, p, 8, 20000), nullptr);
    EXPECT_EQ(WalkPool(pool), before);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST(Tlsf, CheckPoolFindsACorruptSizeWord)
{
    PoolMemory m(16 * 1024);
    tlsf_t pool = tlsf_create(m.mem, m.bytes);
    char* a = static_cast<char*>(tlsf_alloc_aligned(pool, 8, 64));
    char* b = static_cast<char*>(tlsf_alloc_aligned(pool, 8, 64));
    // With a free, the word in front of b has to say that its predecessor is free.
    tlsf_release(pool, a);
    ASSERT_EQ(tlsf_check_pool(pool), 0);
    // Clear the previous-free bit of b's size word.
    size_t* sizeWord = reinterpret_cast<size_t*>(b - 8);
    *sizeWord &= ~size_t(2);
    EXPECT_LT(tlsf_check_pool(pool), 0);
    *sizeWord |= 2;
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}

TEST(Tlsf, RandomisedAllocReallocFreeKeepsThePoolConsistent)
{
    PoolMemory m(256 * 1024);
    tlsf_t pool = tlsf_create(m.mem, m.bytes);
    // A fixed seed repeats the same sequence, so a reported step can be reached again.
    std::mt19937 rng(12345);
    std::vector<Block> live;
    auto verify = [](const Block& b) {
        const uint8_t* c = static_cast<const uint8_t*>(b.ptr);
        for (size_t i = 0; i < b.size; ++i)
            if (c[i] != b.fill)
                return false;
        return true;
    };
    for (int step = 0; step < 4000; ++step)
    {
        int op = rng() % 3;
        // An empty list forces an allocation, since the other branches take a remainder by
        // live.size().
        if (op == 0 || live.empty())
        {
            // Seven draws in eight stay within 256 bytes, the rest go up to 8192, which mixes
            // small and large blocks.
            size_t size = 1 + rng() % ((rng() % 8) ? 256 : 8192);
            size_t align = size_t(8) << (rng() % 5);
            void* p = tlsf_alloc_aligned(pool, align, size);
            // Null is accepted: the pool may be full or too fragmented.
            if (p)
            {
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
                ASSERT_GE(tlsf_usable_size(p), size);
                uint8_t fill = (uint8_t)rng();
                std::memset(p, fill, size);
                live.push_back({p, size, align, fill});
            }
        }
        else if (op == 1)
        {
            size_t i = rng() % live.size();
            ASSERT_TRUE(verify(live[i])) << "step " << step;
            tlsf_release(pool, live[i].ptr);
            live.erase(live.begin() + i);
        }
        else
        {
            size_t i = rng() % live.size();
            Block& b = live[i];
            size_t size = 1 + rng() % 4096;
            void* p = tlsf_realloc_aligned(pool, b.ptr, b.align, size);
            if (p)
            {
                // Only the smaller of the old and new size must survive: 300 to 1000 and 1000 to
                // 300 both check 300 bytes.
                Block moved{p, size < b.size ? size : b.size, b.align, b.fill};
                ASSERT_TRUE(verify(moved)) << "step " << step;
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % b.align, 0u);
                // Refills the whole block, as the grown part does not hold the pattern yet.
                std::memset(p, b.fill, size);
                b.ptr = p;
                b.size = size;
            }
            else
            {
                // A failed resize must leave the old block valid and its contents untouched.
                ASSERT_TRUE(verify(b)) << "step " << step;
            }
        }
        ASSERT_EQ(tlsf_check_pool(pool), 0) << "step " << step;
    }
    for (auto& b : live)
    {
        ASSERT_TRUE(verify(b));
        tlsf_release(pool, b.ptr);
    }
    // Once everything is released, all blocks must have merged into one.
    EXPECT_EQ(WalkPool(pool).size(), 1u);
    EXPECT_EQ(tlsf_check_pool(pool), 0);
}
