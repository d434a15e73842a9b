#pragma once
// System-heap allocator that records every live block in an address bitmap,
// so it can answer ownership questions exactly.
#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"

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

private:
    static constexpr size_t kBookKeepingPerBlock = 23;
    bool Register(void* block, size_t size);
    void Unregister(void* block, size_t size);

    mutable MemorySpinLock m_Mutex;
    AllocationBitmap m_Bitmap;
};

extern template class OrvanDefaultAllocator<LowLevelAllocator>;
