#pragma once
// 32-bit handles made of a 24-bit index and an 8-bit generation, so a stale
// handle is recognised after its slot has been reused. Entry 0 is reserved.
// The pool takes no lock; its users serialise access.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class VersionedIndexPool
{
public:
    enum : uint32_t
    {
        kIndexMask = 0x00FFFFFF,
        kGenerationShift = 24,
    };

    explicit VersionedIndexPool(MemoryLabel label);
    ~VersionedIndexPool();
    VersionedIndexPool(const VersionedIndexPool&) = delete;
    VersionedIndexPool& operator=(const VersionedIndexPool&) = delete;

    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // False for a freed or reused slot, and for an index this pool never issued.
    bool IsValid(uint32_t handle) const;

    // A handle must be freed once, to the pool that issued it.
    void Free(uint32_t handle) { FreeIndex(handle & kIndexMask); }
    void FreeIndex(uint32_t index);
    void FreeAll();

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Entries.size()); }

private:
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
