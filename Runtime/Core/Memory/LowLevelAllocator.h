#pragma once
// The system heap as the allocator templates use it. The sizes passed to
// Realloc and Free are informational.
#include <cstddef>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size, size_t oldSize);
    static void Free(void* p, size_t size);
    // Zeroed memory; refuses a product that does not fit in 64 bits.
    static void* Calloc(size_t count, size_t size);
};
