/*
 * Gives allocators their identifiers, a default ownership-checked free, and the running totals
 * behind the statistics getters.
 */
#include "Runtime/Core/Memory/BaseAllocator.h"

static std::atomic<uint32_t> s_NextAllocatorIdentifier{16};

// The first allocator gets identifier 17. Only the name pointer is kept, so the string must
// outlive the allocator.
BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

// The separate loads and stores are enough only because there is one writer at a time; concurrent
// callers would lose updates.
void BaseAllocator::RegisterAllocationStats(size_t allocated, size_t bookkeeping, size_t reserved)
{
    Add(m_TotalAllocatedBytes, allocated);
    Add(m_BookKeepingMemoryUsage, bookkeeping);
    Add(m_TotalReservedBytes, reserved);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    uint64_t now = Load(m_TotalAllocatedBytes);
    if (now > Load(m_PeakAllocatedBytes))
        m_PeakAllocatedBytes.store(now, std::memory_order_relaxed);
}

// Pass the same amounts as at registration, or the unsigned totals drift or wrap. The peak stays.
void BaseAllocator::RegisterDeallocationStats(size_t allocated, size_t bookkeeping, size_t reserved)
{
    Sub(m_TotalAllocatedBytes, allocated);
    Sub(m_BookKeepingMemoryUsage, bookkeeping);
    Sub(m_TotalReservedBytes, reserved);
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
