/*
 * Serves a request from the slabs when its size and alignment allow, otherwise from the C library,
 * and keeps a record of ownership for both. Contains, GetPtrSize and the frees ask the slabs first
 * and the bitmap second. The spin lock covers slabs, bitmap and allocation count, while the direct
 * C library calls here run outside it.
 */
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

bool IphoneNewLabelAllocator::Register(void* p)
{
    MemorySpinLockGuard lock(m_Mutex);
    if (!m_Bitmap.Set(p))
        return false;
    // The writers in this class hold the lock, so a separate load and store loses no update.
    m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    if (kSmallBlocks && SmallBlockHeap<LowLevelAllocator>::Serves(size, (size_t)alignment))
    {
        MemorySpinLockGuard lock(m_Mutex);
        if (void* p = m_Small.Allocate(size))
        {
            m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return p;
        }
        // No slab to be had: the block may still fit in the system heap.
    }
    void* p = nullptr;
    // The C library's own alignment needs no aligned allocation.
    if ((size_t)alignment > alignof(std::max_align_t))
    {
        if (posix_memalign(&p, (size_t)alignment, size) != 0)
            p = nullptr;
    }
    else
    {
        p = std::malloc(size);
    }
    // A block that cannot be recorded would never be recognised by a later free, so it goes back
    // and the caller sees a failed allocation.
    if (p && !Register(p))
    {
        std::free(p);
        p = nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int alignment)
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
                if (SmallBlockHeap<LowLevelAllocator>::Serves(size, (size_t)alignment) && SmallBlockHeap<LowLevelAllocator>::SlotSizeFor(size) == slot)
                {
                    m_Small.Resize(p, size);
                    return p;
                }
            }
        }
        // Non-zero only for a slab block that has to leave its slot.
        if (oldSize != 0)
        {
            if (size == 0)
            {
                TryDeallocate(p);
                return nullptr;
            }
            void* q = Allocate(size, alignment);
            if (!q)
                return nullptr;
            std::memcpy(q, p, oldSize < size ? oldSize : size);
            TryDeallocate(p);
            return q;
        }
    }
    if (!Contains(p))
        return nullptr;
    // realloc keeps no more than the C library's default alignment, so a stricter request needs a
    // new block and a copy.
    if (size != 0 && (size_t)alignment > alignof(std::max_align_t))
    {
        void* q = Allocate(size, alignment);
        if (!q)
            return nullptr;
        size_t old = malloc_usable_size(p);
        std::memcpy(q, p, old < size ? old : size);
        Deallocate(p);
        return q;
    }
    {
        MemorySpinLockGuard lock(m_Mutex);
        // The record goes before realloc runs: once the old address is released, another thread
        // may get it from malloc, and its Register would fail on a stale bit.
        m_Bitmap.Clear(p);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    void* q = std::realloc(p, size);
    if (!q)
    {
        // A failed realloc leaves p valid, so it is recorded again. With size 0 a null result can
        // mean that p was freed.
        if (size != 0)
            Register(p);
        return nullptr;
    }
    if (!Register(q))
    {
        std::free(q);
        return nullptr;
    }
    return q;
}

bool IphoneNewLabelAllocator::TryDeallocate(void* p)
{
    if (!p)
        return true;
    {
        MemorySpinLockGuard lock(m_Mutex);
        size_t size, slot;
        if (kSmallBlocks && m_Small.Free(p, size, slot))
        {
            m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            return true;
        }
        // Cleared before the free for the same reason as in Reallocate; a pointer without a bit is
        // refused and never reaches the C library.
        if (!m_Bitmap.Clear(p))
            return false;
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    std::free(p);
    return true;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

bool IphoneNewLabelAllocator::Contains(const void* p) const
{
    if (!p)
        return false;
    MemorySpinLockGuard lock(m_Mutex);
    return (kSmallBlocks && m_Small.Contains(p)) || m_Bitmap.Test(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) const
{
    if (kSmallBlocks && p)
    {
        MemorySpinLockGuard lock(m_Mutex);
        if (size_t size = m_Small.Size(p))
            return size;
    }
    // The usable size of a system block may exceed what was asked for.
    return Contains(p) ? malloc_usable_size(const_cast<void*>(p)) : 0;
}
