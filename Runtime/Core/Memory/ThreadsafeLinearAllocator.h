#pragma once
// Linear allocator for memory that jobs hand between threads and give back
// within a few frames ("ALLOC_TEMP_JOB"). Allocation and free are lock free;
// only switching to another block takes the mutex. Requests that do not fit,
// or arrive while every block is in use, spill to label TempOverflow.
#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    void FrameMaintenance(bool final) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    uint32_t GetNumberOfAllocations() const override;

    uint32_t GetBlockCount() const { return m_NumBlocks.load(); }
    uint32_t GetSpilledAllocationCount() const { return m_NumSpilled.load(); }
    bool HasLiveAllocations() const;

    // Test seam: called when a request did not fit its block, before the switch.
    void SetBeforeSwitchHookForTest(void (*hook)(void* user, int32_t block), void* user)
    {
        m_BeforeSwitchForTest = hook;
        m_BeforeSwitchForTestUser = user;
    }

    static constexpr uint64_t kMagic = 0xD06F00D;
    static constexpr uint64_t kFreedMagic = 0xDCDCDCD;

private:
    // A block's live count (upper half) and used offset (lower half) share one
    // word, so that taking a range and counting it is a single atomic add.
    struct Block
    {
        char* memory;
        std::atomic<uint64_t> state;
    };
    static constexpr uint64_t kOneLive = 1ull << 32;
    static uint32_t UsedOffsetOf(uint64_t state) { return (uint32_t)state; }
    static uint32_t LiveCountOf(uint64_t state) { return (uint32_t)(state >> 32); }
    // Resets an empty block's offset; false when a range was taken meanwhile.
    static bool TryReset(Block& b);

    bool InBlocks(const void* p) const;
    void SwitchBlock(int32_t full);
    void* AllocateSpill(size_t size, size_t alignment, size_t need);

    uint32_t m_BlockSize;
    uint32_t m_MaxBlocks;
    Block* m_Blocks = nullptr;
    std::atomic<uint32_t> m_NumBlocks{0};
    std::atomic<int32_t> m_CurrentBlock{-1};
    std::atomic<uint32_t> m_NumSpilled{0};
    MemoryMutex m_SwitchMutex;
    std::atomic<uint32_t> m_FrameIndex{0};
    // Spilled blocks, so ownership of a spilled pointer is known exactly.
    mutable MemoryMutex m_SpillMutex;
    AllocationBitmap m_Spilled;
    void (*m_BeforeSwitchForTest)(void* user, int32_t block) = nullptr;
    void* m_BeforeSwitchForTestUser = nullptr;
};
