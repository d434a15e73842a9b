#pragma once
// A thin layer over the system heap for the global operator new
// ("IOS new_delete"). Small blocks come from its slabs, which know their live
// slots; the rest are recorded in an address bitmap. Either way it only ever
// claims memory it handed out itself. Sanitizer builds take every block from the
// (sanitizer's) system heap.
#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"
#include "Runtime/Core/Memory/SmallBlockHeap.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;

#if defined(ORVAN_SANITIZER_BUILD)
    static constexpr bool kSmallBlocks = false;
#else
    static constexpr bool kSmallBlocks = true;
#endif

private:
    bool Register(void* p);

    mutable MemorySpinLock m_Mutex;
    AllocationBitmap m_Bitmap;
    SmallBlockHeap<LowLevelAllocator> m_Small;
};
