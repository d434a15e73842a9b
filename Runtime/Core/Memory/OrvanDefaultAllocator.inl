#pragma once
#include <cstring>

#include "Runtime/Core/Memory/AlignedBlock.h"
#include "Runtime/Core/Memory/OrvanDefaultAllocator.h"

template <class LLAlloc>
bool OrvanDefaultAllocator<LLAlloc>::Register(void* block, size_t size)
{
    MemorySpinLockGuard lock(m_Mutex);
    if (!m_Bitmap.Set(block))
        return false;
    RegisterAllocationStats(size, kBookKeepingPerBlock, size + kBookKeepingPerBlock);
    return true;
}

template <class LLAlloc>
void OrvanDefaultAllocator<LLAlloc>::Unregister(void* block, size_t size)
{
    m_Bitmap.Clear(block);
    RegisterDeallocationStats(size, kBookKeepingPerBlock, size + kBookKeepingPerBlock);
}

template <class LLAlloc>
void* OrvanDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    if (kSmallBlocks && SmallBlockHeap<LLAlloc>::Serves(size, (size_t)alignment))
    {
        MemorySpinLockGuard lock(m_Mutex);
        if (void* p = m_Small.Allocate(size))
        {
            RegisterAllocationStats(size, 0, SmallBlockHeap<LLAlloc>::SlotSizeFor(size));
            return p;
        }
        // No slab to be had: the block may still fit in the system heap.
    }
    size_t rawSize = alignedblock::RawSize(size, (size_t)alignment);
    if (rawSize < size)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (!raw)
        return nullptr;
    void* block = alignedblock::Place(raw, size, (size_t)alignment);
    if (!Register(block, size))
    {
        // A block the bitmap cannot record would later be unknown to every
        // allocator, so it is refused.
        LLAlloc::Free(raw, rawSize);
        return nullptr;
    }
    return block;
}

template <class LLAlloc>
bool OrvanDefaultAllocator<LLAlloc>::TryDeallocate(void* p)
{
    if (!p)
        return true;
    size_t size;
    {
        MemorySpinLockGuard lock(m_Mutex);
        size_t slot;
        if (kSmallBlocks && m_Small.Free(p, size, slot))
        {
            RegisterDeallocationStats(size, 0, slot);
            return true;
        }
        if (!m_Bitmap.Test(p))
            return false;
        size = alignedblock::Size(p);
        Unregister(p, size);
    }
    LLAlloc::Free(alignedblock::Raw(p), size);
    return true;
}

template <class LLAlloc>
void OrvanDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    TryDeallocate(p);
}

template <class LLAlloc>
void* OrvanDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (kSmallBlocks)
    {
        size_t oldSize = 0;
        {
            MemorySpinLockGuard lock(m_Mutex);
            size_t slot = m_Small.SlotSize(p);
            if (slot != 0)
            {
                oldSize = m_Small.Size(p);
                // Staying in its size class, the block stays where it is.
                if (SmallBlockHeap<LLAlloc>::Serves(size, (size_t)alignment) && SmallBlockHeap<LLAlloc>::SlotSizeFor(size) == slot)
                {
                    m_Small.Resize(p, size);
                    RegisterDeallocationStats(oldSize, 0, slot);
                    RegisterAllocationStats(size, 0, slot);
                    return p;
                }
            }
        }
        if (oldSize != 0)
        {
            void* q = Allocate(size, alignment);
            if (!q)
                return nullptr;
            std::memcpy(q, p, oldSize < size ? oldSize : size);
            TryDeallocate(p);
            return q;
        }
    }
    size_t align = (size_t)alignment;
    size_t oldSize = alignedblock::Size(p);
    size_t oldGap = alignedblock::Gap(p);
    void* oldRaw = alignedblock::Raw(p);
    size_t rawSize = alignedblock::RawSize(size, align);
    if (rawSize < size)
        return nullptr;
    size_t keep = oldSize < size ? oldSize : size;
    size_t dataOffset = oldGap + 8;
    {
        MemorySpinLockGuard lock(m_Mutex);
        Unregister(p, oldSize);
    }
    // Shrinking may cut off data that sits behind a wide gap: move it to the
    // front first so the system reallocation keeps it.
    char savedHeader[12];
    size_t headerBytes = oldGap > 0 ? 12 : 8;
    if (dataOffset + keep > rawSize)
    {
        std::memcpy(savedHeader, static_cast<char*>(p) - headerBytes, headerBytes);
        std::memmove(static_cast<char*>(oldRaw) + 8, p, keep);
        dataOffset = 8;
    }
    char* raw = static_cast<char*>(LLAlloc::Realloc(oldRaw, rawSize, alignedblock::RawSize(oldSize, align)));
    if (!raw)
    {
        if (dataOffset != oldGap + 8)
        {
            std::memmove(p, static_cast<char*>(oldRaw) + 8, keep);
            std::memcpy(static_cast<char*>(p) - headerBytes, savedHeader, headerBytes);
        }
        Register(p, oldSize);
        return nullptr;
    }
    // The data sits where the old gap put it; the new gap may differ.
    char* data = raw + dataOffset;
    uintptr_t target = (reinterpret_cast<uintptr_t>(raw) + 8 + align - 1) & ~(uintptr_t)(align - 1);
    if (reinterpret_cast<char*>(target) != data)
        std::memmove(reinterpret_cast<void*>(target), data, keep);
    void* block = alignedblock::Place(raw, size, align);
    if (!Register(block, size))
    {
        LLAlloc::Free(raw, rawSize);
        return nullptr;
    }
    return block;
}

template <class LLAlloc>
bool OrvanDefaultAllocator<LLAlloc>::Contains(const void* p) const
{
    MemorySpinLockGuard lock(m_Mutex);
    return (kSmallBlocks && m_Small.Contains(p)) || m_Bitmap.Test(p);
}

template <class LLAlloc>
size_t OrvanDefaultAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    if (kSmallBlocks)
    {
        MemorySpinLockGuard lock(m_Mutex);
        if (size_t size = m_Small.Size(p))
            return size;
    }
    return alignedblock::Size(p);
}

template <class LLAlloc>
size_t OrvanDefaultAllocator<LLAlloc>::GetBookKeepingMemorySize() const
{
    MemorySpinLockGuard lock(m_Mutex);
    return Load(m_BookKeepingMemoryUsage) + m_Bitmap.GetBookKeepingBytes() + m_Small.GetBookKeepingBytes();
}
