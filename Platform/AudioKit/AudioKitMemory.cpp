/*
 * Routes allocations either to three installed callbacks or to the C heap, and counts the live
 * blocks. That count decides whether the callbacks may be exchanged, so a new set has to be
 * installed before the first allocation or after the last free.
 */
#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdlib>

namespace audiokit
{
namespace
{
// Set only while no kit block exists, so a block is always freed by the heap it came from.
MemoryAllocCallback g_Alloc = nullptr;
MemoryReallocCallback g_Realloc = nullptr;
MemoryFreeCallback g_Free = nullptr;
std::atomic<int64_t> g_Live{0};
} // namespace

int Memory_Initialize(void* pool, int length, MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free)
{
    if (pool || length != 0)
        return kErrInvalidParam;
    // All three or none: a partial set would let one heap free another's block. Three nulls select
    // the C heap.
    const bool all = alloc && realloc && free;
    const bool none = !alloc && !realloc && !free;
    if (!all && !none)
        return kErrInvalidParam;
    // The same callbacks again (a restart) change nothing.
    if (alloc == g_Alloc && realloc == g_Realloc && free == g_Free)
        return kOk;
    if (g_Live.load(std::memory_order_acquire) != 0)
        return kErrInvalidParam;
    g_Alloc = alloc;
    g_Realloc = realloc;
    g_Free = free;
    return kOk;
}

void* MemoryAlloc(size_t size, unsigned type, const char* source)
{
    // The callbacks take an unsigned size, so a larger request would be cut short: 2^32 + 16 would
    // become 16.
    if (size > size_t(UINT32_MAX))
        return nullptr;
    // Zero bytes are requested as one, so the C heap returns null only on failure.
    void* p = g_Alloc ? g_Alloc(unsigned(size ? size : 1), type, source) : std::malloc(size ? size : 1);
    if (p)
        g_Live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void MemoryFree(void* pointer, unsigned type, const char* source)
{
    if (!pointer)
        return;
    g_Live.fetch_sub(1, std::memory_order_relaxed);
    if (g_Free)
        g_Free(pointer, type, source);
    else
        std::free(pointer);
}

int64_t MemoryBlocksLive()
{
    return g_Live.load(std::memory_order_acquire);
}
} // namespace audiokit

namespace audiokit
{
// The live count changes only when a null pointer makes this an allocation; resizing keeps one
// block as one. Size zero shrinks to one byte and doesn't free.
void* MemoryRealloc(void* pointer, size_t size, unsigned type, const char* source)
{
    if (!pointer)
        return MemoryAlloc(size, type, source);
    if (size > size_t(UINT32_MAX))
        return nullptr;
    return g_Realloc ? g_Realloc(pointer, unsigned(size ? size : 1), type, source) : std::realloc(pointer, size ? size : 1);
}
} // namespace audiokit
