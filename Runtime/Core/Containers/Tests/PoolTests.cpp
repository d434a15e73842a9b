#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Containers/FixedBlockPool.h"
#include "Runtime/Core/Containers/VersionedIndexPool.h"
#include "Runtime/Core/Containers/WeakPtr.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Testing/LogCapture.h"

TEST(FixedBlockPool, RoundsBlockAndBubbleSizes)
{
    struct Case { int block; int bubble; int blockSize; int bubbleSize; int perBubble; };
    const Case cases[] = {
        {3, 5000, 8, 8192, 1024},
        {24, 4096, 24, 4096, 170},
        {328, 32768, 328, 32768, 99},
        {1904, 4096, 1904, 4096, 2},
        {5000, 4096, 5000, 8192, 1},   // a bubble always holds a block
    };
    for (const Case& c : cases)
    {
        FixedBlockPool pool("Test", c.block, c.bubble, kMemPoolAlloc, 16);
        EXPECT_EQ(pool.GetBlockSize(), c.blockSize);
        EXPECT_EQ(pool.GetBubbleSize(), c.bubbleSize);
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.perBubble);
        EXPECT_EQ(pool.GetBubbleCount(), 0u);   // nothing allocated up front
    }
}

TEST(FixedBlockPool, CutsBubblesIntoAdjacentBlocksAndGrowsOneBubbleAtATime)
{
    FixedBlockPool pool("EventManager", 24, 4096, kMemPoolAlloc, 16);
    std::vector<uint8_t*> blocks;
    for (int i = 0; i < 170; ++i)
        blocks.push_back(static_cast<uint8_t*>(pool.Allocate()));
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);
    for (int i = 1; i < 170; ++i)
        EXPECT_EQ(blocks[i], blocks[i - 1] + 24);   // address order inside the bubble

    uint8_t* next = static_cast<uint8_t*>(pool.Allocate());
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_EQ(std::set<uint8_t*>(blocks.begin(), blocks.end()).count(next), 0u);
}

TEST(FixedBlockPool, GivesTheLastFreedBlockFirst)
{
    FixedBlockPool pool("Test", 24, 4096, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);   // ignored
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(FixedBlockPool, RefusesRequestsLargerThanTheBlock)
{
    FixedBlockPool pool("Test", 24, 4096, kMemPoolAlloc);
    LogCapture capture;
    EXPECT_EQ(pool.Allocate(25), nullptr);
    EXPECT_TRUE(capture.ExpectRecords({{"requested larger amount than block size! requested: 25, blocksize: 24", kLogTypeError}}));
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_NE(pool.Allocate(10), nullptr);   // smaller requests get a whole block
    EXPECT_NE(pool.Allocate(24), nullptr);
}

namespace
{
    // Refuses every request.
    class EmptyAllocator : public BaseAllocator
    {
    public:
        EmptyAllocator() : BaseAllocator("EMPTY") {}
        void* Allocate(size_t, int) override { return nullptr; }
        void* Reallocate(void*, size_t, int) override { return nullptr; }
        void Deallocate(void*) override {}
        bool Contains(const void*) const override { return false; }
        size_t GetPtrSize(const void*) const override { return 0; }
    };
}

TEST(FixedBlockPool, BubbleTheManagerRefusesIsLoggedAndAnswersNone)
{
    EmptyAllocator empty;
    MemoryLabel label = GetMemoryManager().AddCustomAllocator(&empty);
    {
        FixedBlockPool pool("Test", 24, 4096, label);
        LogCapture capture;
        EXPECT_EQ(pool.Allocate(), nullptr);
        EXPECT_TRUE(capture.ExpectRecords({{"out of memory!", kLogTypeError}}));
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
        EXPECT_EQ(pool.Allocate(8), nullptr);   // and again on the next request
    }
    GetMemoryManager().RemoveCustomAllocator(label);
}

TEST(FixedBlockPool, PoolListTakesOwnership)
{
    // The list destroys the pool at the static clean-up; the test only hands it over.
    FixedBlockPool* pool = ORVAN_NEW(FixedBlockPool, kMemPoolAlloc)("Owned", 32, 4096, kMemPoolAlloc, 16);
    EXPECT_NE(pool->Allocate(), nullptr);
    RegisterPoolForCleanup(pool);
}

TEST(QueueNodePool, RecyclesNodesAndMakesNewOnesWhenEmpty)
{
    QueueNodePool pool;
    pool.Create(2, kMemThread);
    LockFreeQueueNode* a = pool.GetNode();
    LockFreeQueueNode* b = pool.GetNode();
    LockFreeQueueNode* c = pool.GetNode();   // the stack is empty: a new node
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    pool.ReleaseNode(c);
    EXPECT_EQ(pool.GetNode(), c);
    pool.ReleaseNode(a);
    pool.ReleaseNode(b);
    pool.ReleaseNode(c);

    // Several threads drawing and returning nodes never share one.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool] {
            for (int i = 0; i < 2000; ++i)
            {
                LockFreeQueueNode* n = pool.GetNode();
                n->payload[0] = n;
                EXPECT_EQ(n->payload[0], n);
                pool.ReleaseNode(n);
            }
        });
    for (std::thread& t : threads)
        t.join();
    pool.Destroy();
}

TEST(VersionedIndexPool, HandsOutIndexAndGenerationHandles)
{
    VersionedIndexPool pool(kMemDefault);
    const uint32_t first = pool.Allocate();
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_TRUE(pool.IsValid(first));
    pool.Free(first);
    EXPECT_FALSE(pool.IsValid(first));
    const uint32_t again = pool.Allocate();
    EXPECT_EQ(again, 0x02000001u);
    EXPECT_FALSE(pool.IsValid(first));   // the slot was reused under a new generation
    EXPECT_TRUE(pool.IsValid(again));

    EXPECT_EQ(pool.Allocate(), 0x01000002u);
    EXPECT_EQ(pool.AllocateIndex(), 3u);
}

TEST(VersionedIndexPool, RejectsHandlesItNeverIssued)
{
    VersionedIndexPool pool(kMemDefault);
    pool.Allocate();
    EXPECT_FALSE(pool.IsValid(0));            // entry 0 is reserved
    EXPECT_FALSE(pool.IsValid(0x00FFFFFFu));
    EXPECT_FALSE(pool.IsValid(0x01000002u));  // index beyond the entries
    EXPECT_FALSE(pool.IsValid(0x01001000u));
}

TEST(VersionedIndexPool, FreeAllPutsTheHighestIndexFirst)
{
    VersionedIndexPool pool(kMemDefault);
    std::vector<uint32_t> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back(pool.Allocate());
    pool.Free(handles[1]);   // index 2 already free
    pool.FreeAll();
    for (uint32_t h : handles)
        EXPECT_FALSE(pool.IsValid(h));
    EXPECT_EQ(pool.AllocateIndex(), 4u);
    EXPECT_EQ(pool.AllocateIndex(), 3u);
    EXPECT_EQ(pool.AllocateIndex(), 1u);
    EXPECT_EQ(pool.AllocateIndex(), 2u);
    EXPECT_EQ(pool.AllocateIndex(), 5u);
}

TEST(VersionedIndexPool, GenerationWrapsAfter255)
{
    VersionedIndexPool pool(kMemDefault);
    uint32_t h = 0;
    for (int i = 0; i < 256; ++i)
    {
        h = pool.Allocate();
        pool.Free(h);
    }
    EXPECT_EQ(h, 0x00000001u);   // generation 0 after 255
    EXPECT_EQ(pool.Allocate(), 0x01000001u);
}

namespace
{
    struct SoundInstance
    {
        WeakPtr<SoundInstance>::SharedData* shared;
        SoundInstance() : shared(WeakPtr<SoundInstance>::CreateSharedData(this, kMemAudio)) {}
        ~SoundInstance() { WeakPtr<SoundInstance>::TargetDestroyed(shared); }
    };
}

TEST(WeakPtr, ReadsNullOnceTheTargetIsDestroyed)
{
    WeakPtr<SoundInstance> weak;
    EXPECT_EQ(weak.Get(), nullptr);
    WeakPtr<SoundInstance> copy;
    {
        SoundInstance instance;
        weak = WeakPtr<SoundInstance>(instance.shared);
        copy = weak;
        EXPECT_EQ(weak.Get(), &instance);
        EXPECT_EQ(instance.shared->GetRefCount(), 3);
    }
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(copy);
    EXPECT_EQ(weak.GetSharedData()->GetRefCount(), 2);
    weak.Reset();
    EXPECT_EQ(copy.GetSharedData()->GetRefCount(), 1);
    // The last pointer frees the record (leak checkers see it under sanitizers).
    copy.Reset();
    EXPECT_EQ(copy.GetSharedData(), nullptr);
}

TEST(WeakPtr, MayBeReleasedOnAnyThread)
{
    SoundInstance* instance = new SoundInstance;
    std::vector<WeakPtr<SoundInstance>> pointers(64, WeakPtr<SoundInstance>(instance->shared));
    delete instance;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pointers, t] {
            for (int i = t; i < 64; i += 4)
                pointers[static_cast<size_t>(i)].Reset();
        });
    for (std::thread& t : threads)
        t.join();
    for (const auto& p : pointers)
        EXPECT_EQ(p.GetSharedData(), nullptr);
}
