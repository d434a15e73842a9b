#pragma once
// System-heap allocator that answers ownership questions exactly. Small blocks
// come from its slabs, which know their live slots; every other block is
// recorded in an address bitmap. Sanitizer builds take every block from the
// (sanitizer's) system heap, so use after free and leaks stay visible.
#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"
#include "Runtime/Core/Memory/SmallBlockHeap.h"

template <class LLAlloc>
class OrvanDefaultAllocator : public BaseAllocator
{
public:
    explicit OrvanDefaultAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    size_t GetBookKeepingMemorySize() const override;

#if defined(ORVAN_SANITIZER_BUILD)
    static constexpr bool kSmallBlocks = false;
#else
    static constexpr bool kSmallBlocks = true;
#endif

private:
    static constexpr size_t kBookKeepingPerBlock = 23;
    bool Register(void* block, size_t size);
    void Unregister(void* block, size_t size);

    mutable MemorySpinLock m_Mutex;
    AllocationBitmap m_Bitmap;
    SmallBlockHeap<LLAlloc> m_Small;
};

extern template class OrvanDefaultAllocator<LowLevelAllocator>;
