/*
 * Serves temporary memory from m_State, the bump state GetState also hands to the inlined
 * TempAlloc path. Allocate tries the stack first and turns to Spill when the block does not fit;
 * frees, resizes and queries use InStack to tell the two kinds apart. FrameMaintenance uses the
 * peak of spilled bytes to size a bigger block once nothing is live.
 */
#include "Runtime/Core/Memory/StackAllocator.h"

#include <cstring>

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    // Raises small alignments to 16: 8 gives (7 | 15) + 1 = 16, while 64 stays 64.
    inline int SpillAlignment(int alignment) { return ((alignment - 1) | 15) + 1; }
    constexpr size_t kOneMB = 1024 * 1024;
}

StackAllocator::StackAllocator(size_t blockSize, MemoryLabel spillLabel, const char* name)
    : BaseAllocator(name), m_SpillLabel(spillLabel)
{
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    // A failed request leaves an empty range, so InStack is false for every pointer and Allocate
    // goes straight to Spill.
    m_BlockSize = block ? blockSize : 0;
    m_State.block = m_State.freeStart = block;
    m_State.end = block + m_BlockSize;
    Add(m_TotalReservedBytes, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_State.block, m_BlockSize);
}

BaseAllocator* StackAllocator::SpillAllocator() const
{
    return GetMemoryManager().GetAllocator(m_SpillLabel);
}

void* StackAllocator::Spill(size_t size, int alignment)
{
    BaseAllocator* spill = SpillAllocator();
    if (!spill)
        return nullptr;
    void* p = spill->Allocate(size, SpillAlignment(alignment));
    MemoryManager::CountThreadHeapAllocation(m_SpillLabel);
    if (p)
    {
        m_SpilledBytes += spill->GetPtrSize(p);
        if (m_SpilledBytes > m_PeakSpilledBytes)
            m_PeakSpilledBytes = m_SpilledBytes;
    }
    return p;
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    size_t align = alignment < 16 ? 16 : (size_t)alignment;
    if (m_State.block)
    {
        if (void* p = tempstack::TryAllocate(&m_State, size, align))
            return p;
    }
    return Spill(size, alignment);
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (!p)
        return true;
    if (InStack(p))
    {
        tempstack::Release(&m_State, p);
        return true;
    }
    // Not in the stack: a spilled block, if the spill allocator knows it.
    BaseAllocator* spill = SpillAllocator();
    if (!spill || !spill->Contains(p))
        return false;
    // Read before the block is freed; the subtraction stops at zero because an unsigned one would
    // wrap.
    size_t size = spill->GetPtrSize(p);
    m_SpilledBytes = m_SpilledBytes > size ? m_SpilledBytes - size : 0;
    spill->Deallocate(p);
    return true;
}

void StackAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

void* StackAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    size_t align = alignment < 16 ? 16 : (size_t)alignment;
    if (!InStack(p))
    {
        BaseAllocator* spill = SpillAllocator();
        if (!spill)
            return nullptr;
        size_t old = spill->GetPtrSize(p);
        void* q = spill->Reallocate(p, size, SpillAlignment(alignment));
        if (q)
        {
            m_SpilledBytes = m_SpilledBytes > old ? m_SpilledBytes - old : 0;
            m_SpilledBytes += spill->GetPtrSize(q);
            if (m_SpilledBytes > m_PeakSpilledBytes)
                m_PeakSpilledBytes = m_SpilledBytes;
        }
        return q;
    }

    size_t old = tempstack::SizeOf(p);
    bool aligned = (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
    bool isTop = p == m_State.top;
    size_t freeAfterTop = (size_t)(m_State.end - m_State.freeStart);
    // Stays in place only if p suits the alignment and the block is newest or not growing. For the
    // newest, old + freeAfterTop is the distance from p to the stack's end. The last bound keeps
    // size * 2 within the header's 32 bits.
    if (aligned && (isTop || size <= old) && size < old + freeAfterTop && size < 0x80000000u)
    {
        tempstack::HeaderOf(p)->sizeAndFreed = (uint32_t)(size * 2);
        if (isTop)
            m_State.freeStart = static_cast<char*>(p) + size;
        // Only the byte half changes: a lone 100-byte block resized to 150 takes the lower 32 bits
        // from 100 to 150, and the count stays 1.
        uint64_t packed = m_State.countAndBytes - old + size;
        tempstack::StoreRelaxed(m_State.countAndBytes, packed);
        if ((uint32_t)packed > m_State.peakAllocatedBytes)
            tempstack::StoreRelaxed(m_State.peakAllocatedBytes, (uint64_t)(uint32_t)packed);
        return p;
    }
    // The old block is released only after the copy, so a failed Allocate leaves it intact.
    void* q = Allocate(size, alignment);
    if (!q)
        return nullptr;
    std::memcpy(q, p, old < size ? old : size);
    tempstack::Release(&m_State, p);
    return q;
}

bool StackAllocator::Contains(const void* p) const
{
    if (p && p == m_State.top)
        return true;
    if (InStack(p))
        return GetNumberOfAllocations() > 0;
    BaseAllocator* spill = SpillAllocator();
    return spill && spill->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p) const
{
    if (InStack(p))
        return tempstack::SizeOf(p);
    BaseAllocator* spill = SpillAllocator();
    return spill ? spill->GetPtrSize(p) : 0;
}

void StackAllocator::FrameMaintenance(bool)
{
    // Replacing the block would invalidate live pointers, and without a spill there is no need to
    // grow.
    if (GetNumberOfAllocations() != 0 || m_SpilledBytes != 0 || m_PeakSpilledBytes == 0)
        return;
    size_t target = m_BlockSize + m_PeakSpilledBytes;
    size_t size = 1;
    // Doubles up to 2 MB, then adds 1 MB a step: a 1 MB block with a 1.5 MB peak has a 2.5 MB
    // target and gets 3 MB.
    while (size < target)
        size = size <= kOneMB ? size * 2 : size + kOneMB;
    // Taken before the old block is freed, so a failure keeps the old block and the peak for a
    // later try.
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (!block)
        return;
    LowLevelAllocator::Free(m_State.block, m_BlockSize);
    Sub(m_TotalReservedBytes, m_BlockSize);
    m_BlockSize = size;
    m_State.block = m_State.freeStart = block;
    m_State.end = block + size;
    m_State.top = nullptr;
    Add(m_TotalReservedBytes, size);
    m_SpilledBytes = 0;
    m_PeakSpilledBytes = 0;
}
