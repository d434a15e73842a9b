#include "Runtime/Core/Memory/Memory.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Minimal form over the C library; the memory manager with its allocators replaces it.
static const char* const kLabelNames[] = {
#define ORVAN_MEM_LABEL(name) #name,
#include "Runtime/Core/Memory/MemoryLabelList.inc"
#undef ORVAN_MEM_LABEL
};

const char* GetMemoryLabelName(MemoryLabel label)
{
    if (label >= 0 && label < kMemLabelCount)
        return kLabelNames[label];
    return "Custom";
}

void* AllocateMemory(size_t size, size_t alignment, MemoryLabel, uint32_t, const char*, int)
{
    alignment = ((alignment - 1) | 15) + 1;
    void* p = nullptr;
    if (posix_memalign(&p, alignment, size ? size : 1) != 0)
        return nullptr;
    return p;
}

void* AllocateZeroedMemory(size_t count, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* p = AllocateMemory(count * size, alignment, label, options, file, line);
    if (p)
        std::memset(p, 0, count * size);
    return p;
}

void* ReallocateMemory(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    if (!ptr)
        return AllocateMemory(size, alignment, label, options, file, line);
    void* p = AllocateMemory(size, alignment, label, options, file, line);
    if (!p)
        return nullptr;
    size_t old = malloc_usable_size(ptr);
    std::memcpy(p, ptr, old < size ? old : size);
    std::free(ptr);
    return p;
}

void FreeMemory(void* ptr, MemoryLabel) { std::free(ptr); }
void FreeMemoryNoThrow(void* ptr, MemoryLabel) noexcept { std::free(ptr); }

#include "Runtime/Core/Memory/MemoryManager.h"

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}
void MemoryManager::ThreadInitialize(size_t) {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::FrameMaintenance(bool) {}
void MemoryManager::ThreadFrameMaintenance() {}
