#pragma once
// The interface every allocator behind the memory labels implements.
#include <atomic>
#include <cstddef>
#include <cstdint>

class StackAllocator;

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;
    virtual ~BaseAllocator();

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, int alignment) = 0;
    virtual void Deallocate(void* p) = 0;
    // Frees the block and returns true when this allocator owns it.
    virtual bool TryDeallocate(void* p);
    virtual bool Contains(const void* p) const = 0;
    // The requested size of a live block.
    virtual size_t GetPtrSize(const void* p) const = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return Load(m_TotalAllocatedBytes); }
    virtual size_t GetReservedMemorySize() const { return Load(m_TotalReservedBytes); }
    virtual size_t GetPeakAllocatedMemorySize() const { return Load(m_PeakAllocatedBytes); }
    virtual size_t GetBookKeepingMemorySize() const { return Load(m_BookKeepingMemoryUsage); }
    virtual uint32_t GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }

    virtual void ThreadInitialize(StackAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*final*/) {}

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Statistics are written by one thread at a time (the owner or under the
    // allocator's lock) but read by the memory overview from any thread.
    static uint64_t Load(const std::atomic<uint64_t>& v) { return v.load(std::memory_order_relaxed); }
    static void Add(std::atomic<uint64_t>& v, uint64_t d) { v.store(v.load(std::memory_order_relaxed) + d, std::memory_order_relaxed); }
    static void Sub(std::atomic<uint64_t>& v, uint64_t d) { v.store(v.load(std::memory_order_relaxed) - d, std::memory_order_relaxed); }
    void RegisterAllocationStats(size_t allocated, size_t bookkeeping, size_t reserved);
    void RegisterDeallocationStats(size_t allocated, size_t bookkeeping, size_t reserved);

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    std::atomic<uint32_t> m_NumAllocations{0};
    std::atomic<uint64_t> m_TotalAllocatedBytes{0};
    std::atomic<uint64_t> m_TotalReservedBytes{0};
    std::atomic<uint64_t> m_PeakAllocatedBytes{0};
    std::atomic<uint64_t> m_BookKeepingMemoryUsage{0};
};
