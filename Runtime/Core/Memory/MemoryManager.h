#pragma once
// The process-wide memory manager. It exists from the first allocation of the
// process (served by a fallback heap) and is never destroyed, so it stays
// usable until the last static destructor. The main thread's first
// ThreadInitialize creates the real allocators and the label map; every engine
// thread then gets its own temporary stack allocator and releases it with
// ThreadCleanup.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/MemoryLock.h"

class BaseAllocator;
class StackAllocator;
template <class T> class TLSAllocator;
template <class L> class DynamicHeapAllocator;
struct LowLevelAllocator;

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kOutOfMemoryReportSize = 30720;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    void* Reallocate(void* p, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    void Deallocate(void* p, MemoryLabel label);

    void ThreadInitialize(size_t tempAllocatorSize);
    void ThreadCleanup();
    // The calling thread's part of ThreadCleanup alone: on the main thread the manager stays set up
    // (its arena holds one set-up), so a later engine start in this process allocates through it again.
    void ReleaseThreadAllocators();
    void FrameMaintenance(bool final);
    void ThreadFrameMaintenance();
    void InitializeAllocators();

    // Call before the main thread's first ThreadInitialize when the command
    // line carries "debugallocator"; value is the option's value text.
    void RequestDebugAllocator(const char* value);

    // The allocator a label routes to; null for a custom label with no allocator.
    BaseAllocator* GetAllocator(MemoryLabel label);
    BaseAllocator* FindAllocatorForPointer(const void* p);

    // Custom labels: the allocator stays owned by the caller. Returns the new
    // label, or -1 when all 512 slots are taken.
    MemoryLabel AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(MemoryLabel label);

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetRegisteredAllocator(int index) const { return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr; }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool IsDebugAllocatorActive() const { return m_DebugActive; }
    bool IsMainThread() const;

    // Heap allocations the calling thread has asked for since it started: every
    // request that its temporary stack does not serve, and every block a
    // temporary allocator spills to a heap (a reallocation that moves its block
    // counts as one). Per label; custom labels count together under
    // kMemLabelCount. Cheap: thread-local counters.
    static uint64_t GetThreadHeapAllocationCount();
    static uint64_t GetThreadHeapAllocationCount(MemoryLabel label);
    static void CountThreadHeapAllocation(MemoryLabel label);
    // Ends the main thread's frame count (frame maintenance does, once a frame):
    // what it allocated since the last call becomes the last frame's count.
    void EndFrameHeapAllocationCount();
    uint64_t GetLastFrameHeapAllocationCount() const { return m_LastFrameHeapAllocations; }

    // Appends the memory overview to text (bounded by capacity).
    void PrintMemoryOverview(char* text, size_t capacity, size_t& length) const;
    void ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line, const char* file);

private:
    static constexpr int kCustomSlots = kMemCustomLabelCount;

    void* AllocateFromLabel(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    BaseAllocator* AllocatorForLabelNoLock(MemoryLabel label) const;
    bool FreeByOwner(void* p);
    void RegisterAllocator(BaseAllocator* allocator);
    void ShutDown();
    template <class T, class... Args> T* CreateInArena(Args&&... args);
    void SetUp();

    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    int m_NumAllocators = 0;
    // Allocators shut down while blocks were still live: they keep answering
    // ownership questions so late frees reach them.
    BaseAllocator* m_Retired[kMaxAllocators] = {};
    int m_NumRetired = 0;

    bool m_IsSetUp = false;
    bool m_WasShutDown = false;
    std::atomic<bool> m_Ready{false};
    bool m_DebugActive = false;
    bool m_DebugRequested = false;
    int m_DebugGuardMode = 2;
    pthread_t m_MainThread;

    TLSAllocator<StackAllocator>* m_TempThreadAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    BaseAllocator* m_LabelMap[kMemLabelCount] = {};
    uint64_t m_HeapAllocationsAtFrameStart = 0;
    uint64_t m_LastFrameHeapAllocations = 0;
    uint64_t m_FrameIndex = 0;
    bool m_LogFrameAllocations = false;

    uintptr_t m_CustomSlots[kCustomSlots];
    uint32_t m_FirstFreeCustomSlot = 0;
    mutable MemoryMutex m_Mutex;
};

MemoryManager& GetMemoryManager();
