#pragma once
// A thin layer over the system heap for the global operator new
// ("IOS new_delete"). Its blocks are recorded in an address bitmap, so it only
// ever claims memory it handed out itself.
#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"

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

private:
    bool Register(void* p);

    mutable MemorySpinLock m_Mutex;
    AllocationBitmap m_Bitmap;
};
