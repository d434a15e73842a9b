#pragma once
// Builds one allocation that holds several arrays, and patches the pointers
// to them (inside the block or at fixed addresses) once it is allocated.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

class BlockLayout
{
public:
    static constexpr int kMaxEntries = 32;
    static constexpr int64_t kFixedAddress = -1;

    // patchEntry: the entry whose memory holds the pointer to set, or -1 when
    // patchOffset is the pointer's own address. Returns the entry index.
    int AddEntry(int64_t patchEntry, uintptr_t patchOffset, size_t count, size_t elementSize, size_t alignment);
    void* Allocate(MemoryLabel label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetEntryCount() const { return m_EntryCount; }
    size_t GetMaxAlignment() const { return m_MaxAlignment; }

private:
    struct Entry
    {
        int64_t patchEntry;
        size_t offset;
        uintptr_t patchOffset;
        size_t size;
    };

    size_t m_TotalSize = 0;
    size_t m_EntryCount = 0;
    size_t m_MaxAlignment = 4;
    Entry m_Entries[kMaxEntries];
};
