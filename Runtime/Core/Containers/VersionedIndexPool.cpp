#include "Runtime/Core/Containers/VersionedIndexPool.h"

VersionedIndexPool::VersionedIndexPool(MemoryLabel label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(0x00FFFFFFu);
}

VersionedIndexPool::~VersionedIndexPool()
{
    m_Entries.clear_dealloc();
    m_FreeHead = 0xFFFFFFFFu;
}

uint32_t VersionedIndexPool::Allocate()
{
    const uint32_t count = static_cast<uint32_t>(m_Entries.size());
    if (m_FreeHead == count)
        m_Entries.push_back(count + 1);   // links on to the next index not yet made
    const uint32_t index = m_FreeHead;
    uint32_t& entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    const uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFF;
    entry = index | (generation << kGenerationShift);
    return entry;
}

bool VersionedIndexPool::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index < m_Entries.size() && m_Entries[index] == handle;
}

void VersionedIndexPool::FreeIndex(uint32_t index)
{
    uint32_t& entry = m_Entries[index];
    entry = (entry & ~static_cast<uint32_t>(kIndexMask)) | m_FreeHead;
    m_FreeHead = index;
}

void VersionedIndexPool::FreeAll()
{
    const uint32_t count = static_cast<uint32_t>(m_Entries.size());
    for (uint32_t i = 1; i < count; ++i)
    {
        if ((m_Entries[i] & kIndexMask) == i)
            FreeIndex(i);
    }
}
