#pragma once
// Labelled allocation entry points used by every engine file.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/TempStackFastPath.h"

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionMayFail = 1,   // null without the out-of-memory report
};

// Through the memory manager; AllocateMemory and FreeMemory first try the
// calling thread's temporary stack for label TempAlloc.
void* AllocateMemoryWithManager(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
void FreeMemoryWithManager(void* ptr, MemoryLabel label) noexcept;

inline void* AllocateMemory(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    if (label == kMemTempAlloc && alignment <= 16)
    {
        if (TempStackState* s = t_TempStack)
        {
            if (void* p = tempstack::TryAllocate(s, size ? size : 1, 16))
                return p;
        }
    }
    return AllocateMemoryWithManager(size, alignment, label, options, file, line);
}
void* AllocateMemoryLabelFirst(size_t size, MemoryLabel label, size_t alignment, const char* file, int line);
// count * size zeroed bytes; a product beyond 64 bits is refused.
void* AllocateZeroedMemory(size_t count, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
void* ReallocateMemory(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
// The label must be the one the block was allocated with; a block freed
// under another label is still found by its owner.
inline void FreeMemory(void* ptr, MemoryLabel label)
{
    if (label == kMemTempAlloc)
    {
        TempStackState* s = t_TempStack;
        if (s && tempstack::InStack(s, ptr))
            return tempstack::Release(s, ptr);
    }
    FreeMemoryWithManager(ptr, label);
}
inline void FreeMemoryNoThrow(void* ptr, MemoryLabel label) noexcept { FreeMemory(ptr, label); }

#define ORVAN_MALLOC(label, size) ::AllocateMemory((size), 16, (label), 0, "", __LINE__)
#define ORVAN_MALLOC_ALIGNED(label, size, align) ::AllocateMemory((size), (align), (label), 0, "", __LINE__)
#define ORVAN_REALLOC(label, ptr, size) ::ReallocateMemory((ptr), (size), 16, (label), 0, "", __LINE__)
#define ORVAN_FREE(label, ptr) ::FreeMemory((ptr), (label))

// Placement construction in labelled memory; destroy with ORVAN_DELETE and the same label.
#define ORVAN_NEW(T, label) new (::AllocateMemory(sizeof(T), alignof(T) > 16 ? alignof(T) : 16, (label), 0, "", __LINE__)) T
template <class T>
inline void OrvanDelete(T* p, MemoryLabel label)
{
    if (p)
    {
        p->~T();
        FreeMemory(p, label);
    }
}
#define ORVAN_DELETE(p, label) ::OrvanDelete((p), (label))
