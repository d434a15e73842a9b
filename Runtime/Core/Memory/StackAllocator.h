#pragma once
// A thread's temporary stack: blocks are bumped off one system block and come
// back in any order (space returns once every newer block is freed). Requests
// that do not fit spill to the allocator of the spill label; the stack grows
// to what it needed at the next frame boundary. Used by its own thread only.
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/TempStackFastPath.h"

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

    size_t GetAllocatedMemorySize() const override { return tempstack::BytesOf(&m_State); }
    size_t GetPeakAllocatedMemorySize() const override { return tempstack::LoadRelaxed(m_State.peakAllocatedBytes); }
    size_t GetBookKeepingMemorySize() const override { return (size_t)GetNumberOfAllocations() * sizeof(TempStackBlockHeader); }
    uint32_t GetNumberOfAllocations() const override { return tempstack::CountOf(&m_State); }

    size_t GetBlockSize() const { return m_BlockSize; }
    MemoryLabel GetSpillLabel() const { return m_SpillLabel; }
    size_t GetSpilledBytes() const { return m_SpilledBytes; }
    size_t GetPeakSpilledBytes() const { return m_PeakSpilledBytes; }
    bool InStack(const void* p) const { return tempstack::InStack(&m_State, p); }
    // The bump state the inlined TempAlloc path works on.
    TempStackState* GetState() { return &m_State; }

private:
    BaseAllocator* SpillAllocator() const;
    void* Spill(size_t size, int alignment);

    TempStackState m_State = {};
    size_t m_BlockSize = 0;
    MemoryLabel m_SpillLabel;
    size_t m_SpilledBytes = 0;
    size_t m_PeakSpilledBytes = 0;
};
