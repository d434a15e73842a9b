#pragma once
// A thread's temporary stack: blocks are bumped off one system block and come
// back in any order (space returns once every newer block is freed). Requests
// that do not fit spill to the allocator of the spill label; the stack grows
// to what it needed at the next frame boundary. Used by its own thread only.
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemoryLabel spillLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    void FrameMaintenance(bool final) override;

    size_t GetBlockSize() const { return m_BlockSize; }
    MemoryLabel GetSpillLabel() const { return m_SpillLabel; }
    size_t GetSpilledBytes() const { return m_SpilledBytes; }
    size_t GetPeakSpilledBytes() const { return m_PeakSpilledBytes; }
    bool InStack(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }

private:
    struct Header
    {
        char* previousTop;
        uint32_t sizeAndFreed;  // size * 2, bit 0 set once freed
        uint32_t unused;
    };
    static_assert(sizeof(Header) == 16);
    static Header* HeaderOf(const void* p) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header)); }
    static size_t SizeOf(const void* p) { return HeaderOf(p)->sizeAndFreed >> 1; }
    static bool IsFreed(const void* p) { return HeaderOf(p)->sizeAndFreed & 1; }
    char* FreeSpaceStart() const { return m_Top ? m_Top + SizeOf(m_Top) : m_Block; }
    BaseAllocator* SpillAllocator() const;
    void* Spill(size_t size, int alignment);
    void ReleaseInStack(void* p);

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    MemoryLabel m_SpillLabel;
    char* m_Top = nullptr;
    size_t m_SpilledBytes = 0;
    size_t m_PeakSpilledBytes = 0;
};
