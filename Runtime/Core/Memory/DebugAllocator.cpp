/*
 * Gives each allocation its own memory mapping, with the block pushed up against a guard page at
 * the end and a header right in front of it. Allocate sets the block's bit in m_Live, which the
 * other calls test before they trust the header. Freeing unmaps everything, so later access to the
 * block can fault.
 */
#include "Runtime/Core/Memory/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

DebugAllocator::DebugAllocator(const char* name)
    : BaseAllocator(name)
{
    m_PageSize = (size_t)sysconf(_SC_PAGESIZE);
    // The probe only finds out where the system places mappings. If it fails the start is 0, and
    // any address is then accepted.
    void* probe = mmap(nullptr, m_PageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uintptr_t start = 0;
    if (probe != MAP_FAILED)
    {
        start = reinterpret_cast<uintptr_t>(probe) + m_PageSize;
        munmap(probe, m_PageSize);
    }
    m_NextAddress.store(start, std::memory_order_relaxed);
}

void* DebugAllocator::Allocate(size_t size, int alignment)
{
    size_t align = (size_t)alignment;
    size_t page = m_PageSize;
    size_t mapSize = (size + align + 2 * page + 15 + page - 1) & ~(page - 1);
    // Offset and slack are stored in 16 bits, so a larger overhead, such as from a 65536-byte
    // alignment, is refused.
    if (mapSize < size || mapSize - size > 0xFFFF)
        return nullptr;

    char* map = nullptr;
    size_t gap = page;
    for (int attempt = 0; attempt < 33; ++attempt)
    {
        // The address is only a hint. A mapping placed below it is dropped and the search moves on
        // with a doubled gap, so addresses tend to rise instead of being reused.
        uintptr_t want = m_NextAddress.fetch_add(mapSize + gap, std::memory_order_relaxed);
        void* m = mmap(reinterpret_cast<void*>(want), mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return nullptr;
        if (reinterpret_cast<uintptr_t>(m) >= want)
        {
            map = static_cast<char*>(m);
            break;
        }
        munmap(m, mapSize);
        gap *= 2;
    }
    if (!map)
        return nullptr;

    char* guard = map + mapSize - page;
    if (m_GuardMode == kGuardNoAccess)
    {
        mprotect(guard, page, PROT_NONE);
        madvise(guard, page, MADV_DONTNEED);
    }
    else if (m_GuardMode == kGuardReadOnly)
    {
        mprotect(guard, page, PROT_READ);
    }

    // With 4096-byte pages, size 100 and alignment 16, the map is 12288 bytes, the guard starts at
    // 8192 and the block at 8080. The 12 bytes between block and guard are not protected.
    uintptr_t block = (reinterpret_cast<uintptr_t>(guard) - size) & ~(uintptr_t)(align - 1);
    Header h;
    h.size = size;
    h.offset = (uint16_t)(block - reinterpret_cast<uintptr_t>(map));
    h.slack = (uint16_t)(mapSize - size);
    h.magic = kMagic;
    std::memcpy(reinterpret_cast<void*>(block - sizeof(Header)), &h, sizeof(Header));

    MemoryMutexLock lock(m_Mutex);
    // Set also refuses a block off a 16-byte boundary. Nothing is registered yet, so unmapping is
    // enough.
    if (!m_Live.Set(reinterpret_cast<void*>(block)))
    {
        munmap(map, mapSize);
        return nullptr;
    }
    RegisterAllocationStats(size, mapSize - size, mapSize);
    return reinterpret_cast<void*>(block);
}

bool DebugAllocator::TryDeallocate(void* p)
{
    if (!p)
        return true;
    Header h;
    {
        MemoryMutexLock lock(m_Mutex);
        if (!m_Live.Test(p))
            return false;
        // The bit is cleared before the unmapping; otherwise another thread could get the same
        // address and lose its new bit here. The header is copied out because it disappears with
        // the mapping.
        m_Live.Clear(p);
        std::memcpy(&h, static_cast<char*>(p) - sizeof(Header), sizeof(Header));
        size_t mapSize = (size_t)h.size + h.slack;
        RegisterDeallocationStats(h.size, mapSize - h.size, mapSize);
    }
    char* map = static_cast<char*>(p) - h.offset;
    munmap(map, (size_t)h.size + h.slack);
    return true;
}

void DebugAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

// Always moves the block. When the new allocation fails, the old block stays valid.
void* DebugAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (!Contains(p))
        return nullptr;
    void* q = Allocate(size, alignment);
    if (!q)
        return nullptr;
    size_t old = GetPtrSize(p);
    std::memcpy(q, p, old < size ? old : size);
    Deallocate(p);
    return q;
}

bool DebugAllocator::Contains(const void* p) const
{
    if (!p)
        return false;
    MemoryMutexLock lock(m_Mutex);
    if (!m_Live.Test(p))
        return false;
    uint32_t magic;
    std::memcpy(&magic, static_cast<const char*>(p) - 4, 4);
    return magic == kMagic;
}

// Reads the header without checking ownership, so p must be a live block of this allocator.
size_t DebugAllocator::GetPtrSize(const void* p) const
{
    uint64_t size;
    std::memcpy(&size, static_cast<const char*>(p) - sizeof(Header), 8);
    return (size_t)size;
}
