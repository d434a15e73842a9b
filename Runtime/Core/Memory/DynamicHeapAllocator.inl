#pragma once
// Template body of DynamicHeapAllocator; included where it is instantiated.
#include <cstring>
#include <ctime>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/AlignedBlock.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/MemoryDiagnostics.h"

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(uint32_t poolSize, size_t sizeThreshold, bool useLocking, const char* name)
    : BaseAllocator(name), m_PoolSize(poolSize), m_SizeThreshold(sizeThreshold), m_UseLocking(useLocking)
{
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (list->head)
            DestroyPool(*list, list->head);
    }
    m_LargeBlocks.ForEach([](void* block) { LLAlloc::Free(alignedblock::Raw(block), alignedblock::Size(block)); });
    if (m_PoolIndex)
        LLAlloc::Free(m_PoolIndex, m_PoolIndexCapacity * sizeof(PoolElement*));
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolList& list, PoolElement* e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        list.head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    e->prev = e->next = nullptr;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolList& list, PoolElement* e)
{
    e->prev = nullptr;
    e->next = list.head;
    if (list.head)
        list.head->prev = e;
    list.head = e;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::FindPool(const void* p) const
{
    // The last pool starting at or before p, if p lies inside it.
    const char* c = static_cast<const char*>(p);
    uint32_t lo = 0, hi = m_PoolIndexCount;
    while (lo < hi)
    {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (static_cast<const char*>(m_PoolIndex[mid]->memory) <= c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return nullptr;
    PoolElement* e = m_PoolIndex[lo - 1];
    const char* start = static_cast<const char*>(e->memory);
    return c < start + e->size ? e : nullptr;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::IndexPool(PoolElement* e)
{
    if (m_PoolIndexCount == m_PoolIndexCapacity)
    {
        const uint32_t capacity = m_PoolIndexCapacity ? m_PoolIndexCapacity * 2 : 16;
        PoolElement** grown = static_cast<PoolElement**>(LLAlloc::Malloc(capacity * sizeof(PoolElement*)));
        if (!grown)
            return false;
        if (m_PoolIndex)
        {
            std::memcpy(grown, m_PoolIndex, m_PoolIndexCount * sizeof(PoolElement*));
            LLAlloc::Free(m_PoolIndex, m_PoolIndexCapacity * sizeof(PoolElement*));
        }
        Sub(m_BookKeepingMemoryUsage, m_PoolIndexCapacity * sizeof(PoolElement*));
        Add(m_BookKeepingMemoryUsage, capacity * sizeof(PoolElement*));
        m_PoolIndex = grown;
        m_PoolIndexCapacity = capacity;
    }
    uint32_t at = m_PoolIndexCount;
    while (at > 0 && m_PoolIndex[at - 1]->memory > e->memory)
    {
        m_PoolIndex[at] = m_PoolIndex[at - 1];
        --at;
    }
    m_PoolIndex[at] = e;
    ++m_PoolIndexCount;
    return true;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::UnindexPool(PoolElement* e)
{
    for (uint32_t i = 0; i < m_PoolIndexCount; ++i)
    {
        if (m_PoolIndex[i] == e)
        {
            std::memmove(m_PoolIndex + i, m_PoolIndex + i + 1, (m_PoolIndexCount - i - 1) * sizeof(PoolElement*));
            --m_PoolIndexCount;
            return;
        }
    }
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolElement* DynamicHeapAllocator<LLAlloc>::CreatePool(size_t minimumBlock, bool large)
{
    size_t request = m_PoolSize;
    void* memory = LLAlloc::Malloc(request);
    while (!memory && request / 2 > 2 * minimumBlock)
    {
        request /= 2;
        memory = LLAlloc::Malloc(request);
    }
    if (!memory)
        return nullptr;
    PoolElement* e = static_cast<PoolElement*>(LLAlloc::Malloc(sizeof(PoolElement)));
    tlsf_t tlsf = e ? tlsf_create(memory, request) : nullptr;
    if (!tlsf)
    {
        if (e)
            LLAlloc::Free(e, sizeof(PoolElement));
        LLAlloc::Free(memory, request);
        return nullptr;
    }
    e->prev = e->next = nullptr;
    e->memory = memory;
    e->size = request;
    e->tlsf = tlsf;
    e->allocationCount = 0;
    e->large = large;
    if (!IndexPool(e))
    {
        tlsf_teardown(tlsf);
        LLAlloc::Free(e, sizeof(PoolElement));
        LLAlloc::Free(memory, request);
        return nullptr;
    }
    Add(m_TotalReservedBytes, request);
    Add(m_BookKeepingMemoryUsage, sizeof(PoolElement));
    return e;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::DestroyPool(PoolList& list, PoolElement* e)
{
    Unlink(list, e);
    UnindexPool(e);
    tlsf_teardown(e->tlsf);
    Sub(m_TotalReservedBytes, e->size);
    Sub(m_BookKeepingMemoryUsage, sizeof(PoolElement));
    LLAlloc::Free(e->memory, e->size);
    LLAlloc::Free(e, sizeof(PoolElement));
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, size_t alignment)
{
    size_t rawSize = alignedblock::RawSize(size, alignment);
    void* raw = nullptr;
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        raw = LLAlloc::Malloc(rawSize);
        if (raw)
            break;
        if (attempt < 5)
        {
            MemoryPrintConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n", attempt, (unsigned long long)size);
            timespec ts = {0, 50 * 1000 * 1000L * attempt};
            nanosleep(&ts, nullptr);
        }
        else
        {
            MemoryPrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n", (unsigned long long)size);
            return nullptr;
        }
    }
    void* block = alignedblock::Place(raw, size, alignment);
    Lock();
    bool recorded = m_LargeBlocks.Set(block);
    if (recorded)
        RegisterAllocationStats(size, alignedblock::Gap(block) + 8, size);
    Unlock();
    if (!recorded)
    {
        LLAlloc::Free(raw, rawSize);
        return nullptr;
    }
    return block;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    size_t align = (size_t)alignment;
    size_t c = (size + align - 1) & ~(align - 1);
    if (c < size)
    {
        MemoryLogMessage("Size overflow in allocator.", kLogModeError);
        return nullptr;
    }
    if (c > 32)
    {
        size_t step = size_t(1) << (63 - __builtin_clzll(c / 32));
        size_t r = (c + step - 1) & ~(step - 1);
        if (r < c)
        {
            MemoryLogMessage("Size overflow in allocator.", kLogModeError);
            return nullptr;
        }
        c = r;
    }

    // Blocks a pool cannot hold (every block when there are no pools) take the large path
    // without the lock here.
    if (size < m_PoolSize)
    {
        Lock();
        void* p = nullptr;
        PoolElement* owner = nullptr;
        PoolList& list = ListFor(c);
        if (list.head)
        {
            p = tlsf_alloc_aligned(list.head->tlsf, align, size);
            if (p)
                owner = list.head;
        }
        if (!p && size < m_PoolSize / 4)
        {
            for (PoolElement* e = list.head ? list.head->next : nullptr; e; e = e->next)
            {
                p = tlsf_alloc_aligned(e->tlsf, align, size);
                if (p)
                {
                    owner = e;
                    Unlink(list, e);
                    PushFront(list, e);
                    break;
                }
            }
            if (!p && 2 * size < m_PoolSize)
            {
                PoolElement* e = CreatePool(size + align, &list == &m_LargePools);
                if (e)
                {
                    PushFront(list, e);
                    p = tlsf_alloc_aligned(e->tlsf, align, size);
                    if (p)
                        owner = e;
                }
            }
        }
        if (p)
        {
            owner->allocationCount++;
            RegisterAllocationStats(tlsf_usable_size(p), 0, 0);
            Unlock();
            return p;
        }
        // The large path may sleep and print between its tries: not under the lock.
        Unlock();
    }
    return AllocateLarge(size, align);
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::DeallocateLocked(void* p)
{
    if (PoolElement* e = FindPool(p))
    {
        RegisterDeallocationStats(tlsf_usable_size(p), 0, 0);
        tlsf_release(e->tlsf, p);
        if (--e->allocationCount == 0)
        {
            DestroyPool(e->large ? m_LargePools : m_SmallPools, e);
        }
        return true;
    }
    if (m_LargeBlocks.Clear(p))
    {
        size_t size = alignedblock::Size(p);
        RegisterDeallocationStats(size, alignedblock::Gap(p) + 8, size);
        LLAlloc::Free(alignedblock::Raw(p), size);
        return true;
    }
    return false;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* p)
{
    if (!p)
        return true;
    Lock();
    bool ok = DeallocateLocked(p);
    Unlock();
    return ok;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* p)
{
    TryDeallocate(p);
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    size_t align = (size_t)alignment;
    Lock();
    size_t oldSize;
    if (PoolElement* e = FindPool(p))
    {
        oldSize = tlsf_usable_size(p);
        size_t rounded = (size + align - 1) & ~(align - 1);
        if (rounded >= size)
        {
            void* q = tlsf_realloc_aligned(e->tlsf, p, align, rounded);
            if (q)
            {
                RegisterDeallocationStats(oldSize, 0, 0);
                RegisterAllocationStats(tlsf_usable_size(q), 0, 0);
                Unlock();
                return q;
            }
        }
    }
    else if (m_LargeBlocks.Test(p))
    {
        oldSize = alignedblock::Size(p);
    }
    else
    {
        Unlock();
        return nullptr;
    }
    Unlock();
    void* q = Allocate(size, alignment);
    if (q)
    {
        std::memcpy(q, p, oldSize < size ? oldSize : size);
        TryDeallocate(p);
    }
    return q;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* p) const
{
    if (!p)
        return false;
    Lock();
    bool found = FindPool(p) != nullptr || m_LargeBlocks.Test(p);
    Unlock();
    return found;
}

template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* p) const
{
    Lock();
    size_t size = 0;
    if (FindPool(p))
        size = tlsf_usable_size(p);
    else if (m_LargeBlocks.Test(p))
        size = alignedblock::Size(p);
    Unlock();
    return size;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    Lock();
    bool ok = true;
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolElement* e = list->head; e; e = e->next)
        {
            if (tlsf_check_pool(e->tlsf) != 0)
                ok = false;
            tlsf_walk_pool(e->tlsf, [](void*, size_t, int, void*) {}, nullptr);
        }
    }
    Unlock();
    return ok;
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetPoolCount() const
{
    Lock();
    int n = 0;
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
        for (PoolElement* e = list->head; e; e = e->next)
            ++n;
    Unlock();
    return n;
}
