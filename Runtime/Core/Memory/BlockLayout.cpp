/*
 * Lays out arrays one after another as AddEntry is called, then Allocate gets the single block and
 * writes each array's address into its pointer slot.
 */
#include "Runtime/Core/Memory/BlockLayout.h"

#include <cstring>

#include "Runtime/Core/Memory/Memory.h"

int BlockLayout::AddEntry(int64_t patchEntry, uintptr_t patchOffset, size_t count, size_t elementSize, size_t alignment)
{
    // Refused entries return before anything changes, so the layout stays usable.
    if (m_EntryCount >= (size_t)kMaxEntries || alignment == 0 || (alignment & (alignment - 1)) != 0)
        return -1;
    if (elementSize != 0 && count > SIZE_MAX / elementSize)
        return -1;
    // Rounds up to the alignment: 10 bytes used and alignment 8 put the entry at offset 16.
    m_TotalSize = (m_TotalSize + alignment - 1) & ~(alignment - 1);
    Entry& e = m_Entries[m_EntryCount];
    e.patchEntry = patchEntry;
    e.offset = m_TotalSize;
    e.patchOffset = patchOffset;
    e.size = count * elementSize;
    m_TotalSize += e.size;
    if (alignment > m_MaxAlignment)
        m_MaxAlignment = alignment;
    return (int)m_EntryCount++;
}

void* BlockLayout::Allocate(MemoryLabel label)
{
    char* block = static_cast<char*>(AllocateMemory(m_TotalSize, m_MaxAlignment, label, kAllocateOptionNone, "", __LINE__));
    if (!block)
        return nullptr;
    // Patching waits until all offsets are known, so an entry may refer to a later one. With
    // patchEntry 0 and patchOffset 8, block + 8 receives the address.
    for (size_t i = 0; i < m_EntryCount; ++i)
    {
        const Entry& e = m_Entries[i];
        void* address = block + e.offset;
        char* slot;
        if (e.patchEntry == kFixedAddress)
            slot = reinterpret_cast<char*>(e.patchOffset);
        else if (e.patchEntry >= 0 && (size_t)e.patchEntry < m_EntryCount)
            slot = block + m_Entries[e.patchEntry].offset + e.patchOffset;
        else
            continue;
        std::memcpy(slot, &address, sizeof(address));
    }
    return block;
}
