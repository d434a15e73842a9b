#pragma once
// Routes to the calling thread's own allocator, kept in thread-local storage,
// and keeps a registry of every thread's allocator for the statistics.
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLock.h"

template <class UnderlyingAllocator>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    bool IsAssigned() const override { return GetCurrentAllocator() != nullptr; }

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    uint32_t GetNumberOfAllocations() const override;

    void ThreadInitialize(StackAllocator* allocator) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool final) override;

    UnderlyingAllocator* GetCurrentAllocator() const;
    int GetRegisteredThreadCount() const;
    // How many instances were made beyond the one allowed.
    static int GetExtraInstanceCount();

private:
    template <class F> size_t SumOverThreads(F f) const;

    UnderlyingAllocator* m_ThreadAllocators[kMaxThreads] = {};
    mutable MemoryMutex m_RegistryMutex;
    bool m_IsPrimary = false;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
