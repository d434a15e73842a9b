/*
 * Passes labelled requests on to the memory manager and sends the memory layer's messages to the
 * log or console, showing them first to an observer if one is set. It also holds the label names
 * and the per-thread stack pointer that the inline fast paths read.
 */
#include "Runtime/Core/Memory/Memory.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryDiagnostics.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// Built from the same list as the enum, so a label's value is its index here.
static const char* const kLabelNames[] = {
#define ORVAN_MEM_LABEL(name) #name,
#include "Runtime/Core/Memory/MemoryLabelList.inc"
#undef ORVAN_MEM_LABEL
};
static_assert(sizeof(kLabelNames) / sizeof(kLabelNames[0]) == kMemLabelCount);

const char* GetMemoryLabelName(MemoryLabel label)
{
    if (label >= 0 && label < kMemLabelCount)
        return kLabelNames[label];
    return "Custom";
}

// While this is null, the inline paths go straight to the manager.
__thread TempStackState* t_TempStack = nullptr;

void* AllocateMemoryWithManager(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* AllocateMemoryLabelFirst(size_t size, MemoryLabel label, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* AllocateZeroedMemory(size_t count, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    // Tested before multiplying, because a wrapped product would give a block far smaller than the
    // caller expects: 2^33 elements of 2^31 bytes would wrap to 0.
    if (size != 0 && count > SIZE_MAX / size)
    {
        MemoryLogMessage("Overflow in memory allocator.", (options & kAllocateOptionMayFail) ? kLogModeWarning : kLogModeFatal);
        return nullptr;
    }
    void* p = AllocateMemory(count * size, alignment, label, options, file, line);
    if (p)
        std::memset(p, 0, count * size);
    return p;
}

void* ReallocateMemory(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeMemoryWithManager(void* ptr, MemoryLabel label) noexcept
{
    GetMemoryManager().Deallocate(ptr, label);
}

// Diagnostics -----------------------------------------------------------------

static std::atomic<MemoryMessageObserver> s_Observer{nullptr};

void SetMemoryMessageObserver(MemoryMessageObserver observer)
{
    s_Observer.store(observer);
}

void MemoryLogMessage(const char* text, uint32_t logMode)
{
    // Loaded once, so a concurrent reset cannot turn the pointer null between the test and the
    // call.
    if (MemoryMessageObserver o = s_Observer.load())
        o(text, logMode, false);
    LogMessage(text, 0, "", __LINE__, logMode, 0, 0, 0);
}

void MemoryPrintConsole(const char* format, ...)
{
    // Has room for a whole out-of-memory report; longer text is cut by vsnprintf.
    char buffer[MemoryManager::kOutOfMemoryReportSize + 64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (MemoryMessageObserver o = s_Observer.load())
        o(buffer, 0, true);
    // Passed as an argument, so percent signs in the finished text are not read as formats again.
    PrintConsole("%s", buffer);
}
