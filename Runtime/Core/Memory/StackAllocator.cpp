#include "Runtime/Core/Memory/StackAllocator.h"

#include <cstring>

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    inline uintptr_t AlignUp(uintptr_t x, size_t a) { return (x + a - 1) & ~(uintptr_t)(a - 1); }
    inline int SpillAlignment(int alignment) { return ((alignment - 1) | 15) + 1; }
    constexpr size_t kOneMB = 1024 * 1024;
}

StackAllocator::StackAllocator(size_t blockSize, MemoryLabel spillLabel, const char* name)
    : BaseAllocator(name), m_SpillLabel(spillLabel)
{
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    m_BlockSize = m_Block ? blockSize : 0;
    Add(m_TotalReservedBytes, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block, m_BlockSize);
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
    size_t align = (size_t)alignment;
    size_t headerSize = AlignUp(sizeof(Header) > align ? sizeof(Header) : align, align);
    uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(FreeSpaceStart()), align);
    uintptr_t end = reinterpret_cast<uintptr_t>(m_Block + m_BlockSize);
    size_t need = headerSize + AlignUp(size, align);
    if (m_Block && size < 0x80000000u && candidate < end && need >= size && end - candidate >= need)
    {
        char* p = reinterpret_cast<char*>(candidate + headerSize);
        Header* h = HeaderOf(p);
        h->previousTop = m_Top;
        h->sizeAndFreed = (uint32_t)(size * 2);
        m_Top = p;
        RegisterAllocationStats(size, sizeof(Header), 0);
        return p;
    }
    return Spill(size, alignment);
}

void StackAllocator::ReleaseInStack(void* p)
{
    Header* h = HeaderOf(p);
    if (h->sizeAndFreed & 1)
        return;
    RegisterDeallocationStats(SizeOf(p), sizeof(Header), 0);
    h->sizeAndFreed |= 1;
    while (m_Top && IsFreed(m_Top))
        m_Top = HeaderOf(m_Top)->previousTop;
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (!p)
        return true;
    if (InStack(p))
    {
        ReleaseInStack(p);
        return true;
    }
    // Not in the stack: a spilled block, if the spill allocator knows it.
    BaseAllocator* spill = SpillAllocator();
    if (!spill || !spill->Contains(p))
        return false;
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
    size_t align = (size_t)alignment;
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

    size_t old = SizeOf(p);
    bool aligned = (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
    bool isTop = p == m_Top;
    size_t freeAfterTop = (size_t)(m_Block + m_BlockSize - FreeSpaceStart());
    if (aligned && (isTop || size <= old) && size < old + freeAfterTop && size < 0x80000000u)
    {
        Header* h = HeaderOf(p);
        h->sizeAndFreed = (uint32_t)(size * 2);
        Sub(m_TotalAllocatedBytes, old);
        Add(m_TotalAllocatedBytes, size);
        if (Load(m_TotalAllocatedBytes) > Load(m_PeakAllocatedBytes))
            m_PeakAllocatedBytes.store(Load(m_TotalAllocatedBytes), std::memory_order_relaxed);
        return p;
    }
    void* q = Allocate(size, alignment);
    if (!q)
        return nullptr;
    std::memcpy(q, p, old < size ? old : size);
    ReleaseInStack(p);
    return q;
}

bool StackAllocator::Contains(const void* p) const
{
    if (p && p == m_Top)
        return true;
    if (GetNumberOfAllocations() > 0 && InStack(p))
        return true;
    if (InStack(p))
        return false;
    BaseAllocator* spill = SpillAllocator();
    return spill && spill->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p) const
{
    if (InStack(p))
        return SizeOf(p);
    BaseAllocator* spill = SpillAllocator();
    return spill ? spill->GetPtrSize(p) : 0;
}

void StackAllocator::FrameMaintenance(bool)
{
    if (GetNumberOfAllocations() != 0 || m_SpilledBytes != 0 || m_PeakSpilledBytes == 0)
        return;
    size_t target = m_BlockSize + m_PeakSpilledBytes;
    size_t size = 1;
    while (size < target)
        size = size <= kOneMB ? size * 2 : size + kOneMB;
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (!block)
        return;
    LowLevelAllocator::Free(m_Block, m_BlockSize);
    Sub(m_TotalReservedBytes, m_BlockSize);
    m_Block = block;
    m_BlockSize = size;
    m_Top = nullptr;
    Add(m_TotalReservedBytes, size);
    m_SpilledBytes = 0;
    m_PeakSpilledBytes = 0;
}
