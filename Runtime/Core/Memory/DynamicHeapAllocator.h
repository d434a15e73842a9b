#pragma once
// A heap of TLSF pools taken from the system, with large blocks taken from
// the system one by one. Serves the start-up phase ("ALLOC_FALLBACK"). A pool
// size of 0 sends every request to the system (sanitizer builds, so every
// block is checked).
#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"
#include "Runtime/Core/Memory/Tlsf.h"

template <class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint32_t poolSize, size_t sizeThreshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    bool CheckIntegrity() override;

    // Number of pools currently taken from the system.
    int GetPoolCount() const;

private:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* memory;
        size_t size;
        tlsf_t tlsf;
        uint32_t allocationCount;
        bool large;
    };
    struct PoolList
    {
        PoolElement* head = nullptr;
    };

    PoolList& ListFor(size_t roundedSize) { return roundedSize < m_SizeThreshold ? m_SmallPools : m_LargePools; }
    static void Unlink(PoolList& list, PoolElement* e);
    static void PushFront(PoolList& list, PoolElement* e);
    PoolElement* FindPool(const void* p) const;
    bool IndexPool(PoolElement* e);
    void UnindexPool(PoolElement* e);
    PoolElement* CreatePool(size_t minimumBlock, bool large);
    void DestroyPool(PoolList& list, PoolElement* e);
    void* AllocateLarge(size_t size, size_t alignment);
    bool DeallocateLocked(void* p);
    void Lock() const { if (m_UseLocking) m_Mutex.lock(); }
    void Unlock() const { if (m_UseLocking) m_Mutex.unlock(); }

    uint32_t m_PoolSize;
    size_t m_SizeThreshold;
    bool m_UseLocking;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    // Every pool by its start address, so a free finds its pool by a binary
    // search, not a walk over the lists (the walk made frees grow with the heap).
    PoolElement** m_PoolIndex = nullptr;
    uint32_t m_PoolIndexCount = 0;
    uint32_t m_PoolIndexCapacity = 0;
    // Large blocks carry the aligned header (size and gap); the bitmap records
    // which addresses are live large blocks, so finding one is constant time.
    AllocationBitmap m_LargeBlocks;
    mutable MemoryRecursiveMutex m_Mutex;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
