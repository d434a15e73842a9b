#pragma once
// Gives every block its own mapping that ends in a guard page, and never
// reuses freed memory, so overruns and use after free fault at once.
#include "Runtime/Core/Memory/AllocationBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"

class DebugAllocator : public BaseAllocator
{
public:
    enum GuardMode
    {
        kGuardNone = 0,
        kGuardReadOnly = 1,
        kGuardNoAccess = 2,
    };

    explicit DebugAllocator(const char* name);

    void SetGuardMode(int mode) { m_GuardMode = mode; }
    int GetGuardMode() const { return m_GuardMode; }

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;

private:
    struct Header
    {
        uint64_t size;
        uint16_t offset;
        uint16_t slack;
        uint32_t magic;
    };
    static_assert(sizeof(Header) == 16);
    static constexpr uint32_t kMagic = 0xD09F00D;

    size_t m_PageSize;
    int m_GuardMode = kGuardNoAccess;
    std::atomic<uintptr_t> m_NextAddress;
    mutable MemoryMutex m_Mutex;
    // Live blocks, so Contains never reads memory before an unknown pointer.
    AllocationBitmap m_Live;
};
