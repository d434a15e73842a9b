/*
 * Forwards to the C library's heap functions and adds a logged overflow check in front of calloc.
 */
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryDiagnostics.h"

void* LowLevelAllocator::Malloc(size_t size) { return std::malloc(size); }
void* LowLevelAllocator::Realloc(void* p, size_t size, size_t) { return std::realloc(p, size); }
void LowLevelAllocator::Free(void* p, size_t) { std::free(p); }

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Division tests the product without computing it: with size 16, a count above SIZE_MAX / 16
    // is refused.
    if (size != 0 && count > SIZE_MAX / size)
    {
        MemoryLogMessage("Overflow in memory allocator.", kLogModeFatal);
        return nullptr;
    }
    return std::calloc(count, size);
}
