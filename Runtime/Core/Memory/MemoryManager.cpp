/*
 * Routes each request by its label to one of a small set of allocators that live in a static
 * arena. GetMemoryManager builds the manager on first use with the fallback heap alone;
 * ThreadInitialize on the main thread then runs SetUp, and ThreadCleanup there ends in ShutDown.
 * Between the two, the label map and the custom slots choose the allocator; outside that span the
 * fallback heap serves new requests. Frees try the label's allocator first and then search for the
 * real owner, so blocks survive a change of phase or label. A failed allocation is reported unless
 * the caller allows failure.
 */
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/DebugAllocator.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryDiagnostics.h"
#include "Runtime/Core/Memory/OrvanDefaultAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

namespace
{
    // Rounds up to a multiple of 16, so 40 becomes 48 and each carved object starts on a 16-byte
    // boundary.
    constexpr size_t ArenaSlot(size_t s) { return (s + 15) & ~size_t(15); }

    typedef OrvanDefaultAllocator<LowLevelAllocator> DefaultAllocator;
    typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;

    // The manager and every allocator the set-up creates live here; no heap
    // memory is used for them.
    constexpr size_t kArenaSize =
        ArenaSlot(sizeof(MemoryManager)) + ArenaSlot(sizeof(FallbackAllocator)) + 4 * ArenaSlot(sizeof(DefaultAllocator)) +
        ArenaSlot(sizeof(ThreadsafeLinearAllocator)) + ArenaSlot(sizeof(IphoneNewLabelAllocator)) +
        ArenaSlot(sizeof(TLSAllocator<StackAllocator>)) + ArenaSlot(sizeof(DebugAllocator));

    // kArenaSize lists a slot for each object that CarveArena is asked for; an allocator added to
    // the set-up needs its slot added to that sum.
    alignas(64) unsigned char s_Arena[kArenaSize];
    size_t s_ArenaUsed = 0;

    // Slots are handed out in order and never returned, and s_ArenaUsed has no lock, so carving
    // belongs to construction and set-up.
    void* CarveArena(size_t size)
    {
        size_t slot = ArenaSlot(size);
        if (s_ArenaUsed + slot > kArenaSize)
        {
            // Plain stderr and abort, because the logging path may itself need the manager that is
            // being built.
            std::fputs("Memory manager arena exhausted\n", stderr);
            std::abort();
        }
        void* p = s_Arena + s_ArenaUsed;
        s_ArenaUsed += slot;
        return p;
    }

    // Heap allocations of this thread by label (custom labels in the last slot).
    thread_local uint64_t t_HeapAllocations[kMemLabelCount + 1];
    // Only ever grows; frame counts are differences between two readings of it.
    thread_local uint64_t t_HeapAllocationTotal;
    // The main thread's counts at the start of the frame, for the per-label log.
    uint64_t s_LabelCountsAtFrameStart[kMemLabelCount + 1];

    inline void CountHeapAllocation(MemoryLabel label)
    {
        ++t_HeapAllocations[label >= 0 && label < kMemLabelCount ? label : kMemLabelCount];
        ++t_HeapAllocationTotal;
    }

    constexpr size_t kTempJobBlockSize = 256 * 1024;
    constexpr uint32_t kTempJobMaxBlocks = 64;
#if defined(ORVAN_SANITIZER_BUILD)
    // Every fallback block straight from the (sanitizer's) system heap, so
    // start-up and tool code that never sets the manager up stays checked.
    constexpr size_t kFallbackPoolSize = 0;
#else
    constexpr size_t kFallbackPoolSize = 1024 * 1024;
#endif
    // A custom slot holding a value up to this is free (the next free slot).
    constexpr uintptr_t kCustomSlotEnd = kMemCustomLabelCount;

    // A multiple of 16; every allocator below works with power-of-two
    // alignments, so an odd multiple goes up to the next power of two.
    inline size_t RoundAlignment(size_t alignment)
    {
        if (alignment <= 16)
            return 16;
        // Rounds up to a multiple of 16 first, then to a power of two if needed: 24 gives 32 at
        // once, while 40 gives 48 and then 64.
        size_t a = ((alignment - 1) | 15) + 1;
        if (a & (a - 1))
            a = size_t(1) << (64 - __builtin_clzll(a));
        return a;
    }

    bool CheckOverflow(size_t size, size_t alignment, uint32_t options)
    {
        // Ensures that size plus alignment plus 64 KiB still fits in size_t, which leaves headroom
        // for additions further down.
        if (size > SIZE_MAX - alignment - 65536)
        {
            MemoryLogMessage("Overflow in memory allocator.", (options & kAllocateOptionMayFail) ? kLogModeWarning : kLogModeFatal);
            return false;
        }
        return true;
    }

    thread_local bool t_Reporting = false;
    // s_ReportText is shared by all threads, so this is held from formatting until the text has
    // been printed and logged.
    MemoryMutex s_ReportMutex;
    char s_ReportText[MemoryManager::kOutOfMemoryReportSize];
}

template <class T, class... Args>
T* MemoryManager::CreateInArena(Args&&... args)
{
    // The storage is static, so these objects are ended by an explicit destructor call in ShutDown
    // and must not be deleted.
    return new (CarveArena(sizeof(T))) T(static_cast<Args&&>(args)...);
}

MemoryManager& GetMemoryManager()
{
    // A local static is built once even when threads race for it. Being a pointer, it gets no
    // destructor call at exit, so late frees still find a manager. Nothing the constructor calls
    // may come back here, since re-entering this initialisation is undefined.
    static MemoryManager* manager = new (CarveArena(sizeof(MemoryManager))) MemoryManager();
    return *manager;
}

void OrvanLinkGlobalOperators();

MemoryManager::MemoryManager()
{
    OrvanLinkGlobalOperators();
    // The thread that first asks for the manager counts as the main thread, and set-up and
    // shut-down happen only on it.
    m_MainThread = pthread_self();
    m_FallbackAllocator = CreateInArena<FallbackAllocator>((uint32_t)kFallbackPoolSize, (size_t)0, true, "ALLOC_FALLBACK");
    for (BaseAllocator*& a : m_LabelMap)
        a = m_FallbackAllocator;
    // Free slots form a linked list by index: slot 0 holds 1, slot 1 holds 2, and the last holds
    // kCustomSlots, which marks the end. An occupied slot holds an allocator address instead, told
    // apart by being above kCustomSlotEnd.
    for (int i = 0; i < kCustomSlots; ++i)
        m_CustomSlots[i] = (uintptr_t)(i + 1);
}

bool MemoryManager::IsMainThread() const
{
    return pthread_equal(pthread_self(), m_MainThread) != 0;
}

void MemoryManager::RequestDebugAllocator(const char* value)
{
    m_DebugRequested = true;
    // Only the first character counts: "1" and "10" both give 1, while null or "full" gives 2, the
    // no-access guard.
    m_DebugGuardMode = (value && value[0] >= '0' && value[0] <= '2') ? value[0] - '0' : 2;
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    // The order of registration is the order in which FindAllocatorForPointer asks, and ShutDown
    // walks it backwards.
    if (m_NumAllocators < kMaxAllocators)
        m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::InitializeAllocators()
{
    BaseAllocator* def = CreateInArena<DefaultAllocator>("ALLOC_DEFAULT");
    RegisterAllocator(def);
    // Fills the whole map first, so labels not redirected below have an allocator; done later, it
    // would undo the redirections.
    for (BaseAllocator*& a : m_LabelMap)
        a = def;

    BaseAllocator* job = CreateInArena<ThreadsafeLinearAllocator>((uint32_t)kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
    RegisterAllocator(job);
    m_LabelMap[kMemTempJobAlloc] = job;

    BaseAllocator* newDelete = CreateInArena<IphoneNewLabelAllocator>("IOS new_delete");
    RegisterAllocator(newDelete);
    m_LabelMap[kMemNewDelete] = newDelete;

    BaseAllocator* gameObject = CreateInArena<DefaultAllocator>("ALLOC_GAMEOBJECT");
    RegisterAllocator(gameObject);
    m_LabelMap[kMemBaseObject] = gameObject;

    BaseAllocator* gfx = CreateInArena<DefaultAllocator>("ALLOC_GFX");
    RegisterAllocator(gfx);
    for (MemoryLabel l : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        m_LabelMap[l] = gfx;

    BaseAllocator* profiler = CreateInArena<DefaultAllocator>("ALLOC_PROFILER");
    RegisterAllocator(profiler);
    for (MemoryLabel l : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelMap[l] = profiler;
}

void MemoryManager::SetUp()
{
    // An earlier call to RequestDebugAllocator wins over the command line.
    if (!m_DebugRequested && HasCommandLineOption("debugallocator"))
        RequestDebugAllocator(GetFirstCommandLineValue("debugallocator").c_str());
    if (m_DebugRequested)
    {
        DebugAllocator* debug = CreateInArena<DebugAllocator>("ALLOC_DEBUG");
        debug->SetGuardMode(m_DebugGuardMode);
        RegisterAllocator(debug);
        // In debug mode one allocator stands behind the labels, InitializeAllocators is skipped,
        // and ThreadInitialize creates no per-thread stacks.
        for (BaseAllocator*& a : m_LabelMap)
            a = debug;
        m_DebugActive = true;
    }
    if (!m_DebugActive)
        InitializeAllocators();
    // Needed in debug mode too, because AllocateFromLabel and Deallocate go through this pointer
    // for kMemTempAlloc once the manager is ready.
    m_TempThreadAllocator = CreateInArena<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    m_LabelMap[kMemTempAlloc] = m_TempThreadAllocator;
    RegisterAllocator(m_TempThreadAllocator);
    m_IsSetUp = true;
    // Stored last and with release order, so a thread that reads it with acquire order also sees
    // the finished label map and allocator list.
    m_Ready.store(true, std::memory_order_release);
}

void MemoryManager::ThreadInitialize(size_t tempAllocatorSize)
{
    bool mainThread = IsMainThread();
    // A manager that was shut down is not set up again; the arena has no way to take its slots
    // back, and the fallback heap serves from then on.
    if (mainThread && !m_IsSetUp && !m_WasShutDown)
        SetUp();
    if (!IsReady() || m_DebugActive || !m_TempThreadAllocator)
        return;
    // A repeated call on the same thread keeps the stack it already has.
    if (m_TempThreadAllocator->GetCurrentAllocator())
        return;
    void* mem = Allocate(sizeof(StackAllocator), alignof(StackAllocator), kMemManager, kAllocateOptionNone, "", __LINE__);
    if (!mem)
        return;
    StackAllocator* stack = new (mem) StackAllocator(tempAllocatorSize, mainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD");
    m_TempThreadAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    if (!IsReady())
        return;
    // Per-thread state is released while the allocators still exist; on the main thread ShutDown
    // then destroys or retires them.
    ReleaseThreadAllocators();
    if (IsMainThread())
        ShutDown();
}

void MemoryManager::ReleaseThreadAllocators()
{
    if (!IsReady())
        return;
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
}

void MemoryManager::ShutDown()
{
    // Readiness drops before the teardown, so new requests turn to the fallback heap and no longer
    // look at the label map.
    m_Ready.store(false, std::memory_order_release);
    m_TempThreadAllocator = nullptr;
    // Goes backwards, so the thread allocator, registered last in SetUp, goes before the heaps
    // registered ahead of it.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        BaseAllocator* a = m_Allocators[i];
        m_Allocators[i] = nullptr;
        bool live = a->GetNumberOfAllocations() != 0;
        // An allocator that still owns blocks keeps answering for them, so a
        // late free reaches its owner instead of being lost.
        if (live && m_NumRetired < kMaxAllocators)
            m_Retired[m_NumRetired++] = a;
        else
            a->~BaseAllocator();
    }
    m_NumAllocators = 0;
    // GetAllocator reads the map without asking whether the manager is ready, so no address of a
    // destroyed allocator may stay in it.
    for (BaseAllocator*& a : m_LabelMap)
        a = m_FallbackAllocator;
    m_IsSetUp = false;
    m_WasShutDown = true;
}

uint64_t MemoryManager::GetThreadHeapAllocationCount() { return t_HeapAllocationTotal; }

uint64_t MemoryManager::GetThreadHeapAllocationCount(MemoryLabel label)
{
    return t_HeapAllocations[label >= 0 && label < kMemLabelCount ? label : kMemLabelCount];
}

void MemoryManager::FrameMaintenance(bool final)
{
    if (!IsReady())
        return;
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(final);
    // The counters are per thread but the frame totals are single fields, so only the main thread
    // closes a frame.
    if (!final && IsMainThread())
        EndFrameHeapAllocationCount();
}

void MemoryManager::CountThreadHeapAllocation(MemoryLabel label) { CountHeapAllocation(label); }

void MemoryManager::EndFrameHeapAllocationCount()
{
    uint64_t now = t_HeapAllocationTotal;
    // With a total of 1200 now and 1150 at the start of the frame, the frame made 50 allocations.
    m_LastFrameHeapAllocations = now - m_HeapAllocationsAtFrameStart;
    m_HeapAllocationsAtFrameStart = now;
    // The option is looked up once, on the first call, and the increment happens whether or not
    // logging is on.
    if (m_FrameIndex++ == 0)
        m_LogFrameAllocations = HasCommandLineOption("logframeallocations");
    if (!m_LogFrameAllocations)
        return;
    // "logframeallocations": one line a frame, the busiest labels first.
    char text[512];
    // snprintf returns the length it wanted, not what it wrote. The loop below therefore stops
    // once length reaches the buffer size, which also keeps the remaining size from wrapping.
    int length = std::snprintf(text, sizeof(text), "Memory: frame %" PRIu64 ", %" PRIu64 " heap allocations on the main thread", m_FrameIndex, m_LastFrameHeapAllocations);
    uint64_t delta[kMemLabelCount + 1];
    for (int l = 0; l <= kMemLabelCount; ++l)
        delta[l] = t_HeapAllocations[l] - s_LabelCountsAtFrameStart[l];
    // Takes the largest remaining count up to six times and zeroes it, so no sort is needed:
    // counts of 5, 9 and 2 print as 9, 5, 2. On a tie the lower label comes first, because the
    // comparison is strict.
    for (int shown = 0; shown < 6 && length > 0 && (size_t)length < sizeof(text); ++shown)
    {
        int best = -1;
        for (int l = 0; l <= kMemLabelCount; ++l)
            if (delta[l] && (best < 0 || delta[l] > delta[best]))
                best = l;
        if (best < 0)
            break;
        const char* name = best < kMemLabelCount ? GetMemoryLabelName((MemoryLabel)best) : "custom";
        length += std::snprintf(text + length, sizeof(text) - (size_t)length, "%s %s %" PRIu64, shown ? "," : ":", name, delta[best]);
        delta[best] = 0;
    }
    MemoryPrintConsole("%s\n", text);
    // What printing the line allocated is not the next frame's.
    for (int l = 0; l <= kMemLabelCount; ++l)
        s_LabelCountsAtFrameStart[l] = t_HeapAllocations[l];
    m_HeapAllocationsAtFrameStart = t_HeapAllocationTotal;
}

void MemoryManager::ThreadFrameMaintenance()
{
    if (!IsReady() || !m_TempThreadAllocator)
        return;
    // Reaches only the calling thread's stack; the registered allocators are left to
    // FrameMaintenance.
    if (StackAllocator* stack = m_TempThreadAllocator->GetCurrentAllocator())
        stack->FrameMaintenance(false);
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label)
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelMap[label];
    if (label >= kMemFirstCustomLabel && label < kMemFirstCustomLabel + kCustomSlots)
    {
        // Custom slots change at run time, so they are read under the lock. It protects the slot,
        // not the returned allocator, which must outlive its use by the caller.
        MemoryMutexLock lock(m_Mutex);
        uintptr_t v = m_CustomSlots[label - kMemFirstCustomLabel];
        return v > kCustomSlotEnd ? reinterpret_cast<BaseAllocator*>(v) : nullptr;
    }
    return nullptr;
}

BaseAllocator* MemoryManager::AllocatorForLabelNoLock(MemoryLabel label) const
{
    // The label must be a named one, from 0 to kMemLabelCount - 1, since it indexes the map
    // directly.
    return m_LabelMap[label];
}

MemoryLabel MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    MemoryMutexLock lock(m_Mutex);
    // A null pointer would be stored as 0 and read back as a free-list link, so it is refused just
    // like a full table.
    if (!allocator || m_FirstFreeCustomSlot >= (uint32_t)kCustomSlots)
        return (MemoryLabel)-1;
    uint32_t slot = m_FirstFreeCustomSlot;
    // Takes the head off the free list: with head 0 and slot 0 holding 1, the caller gets label
    // 126 and the head becomes 1.
    m_FirstFreeCustomSlot = (uint32_t)m_CustomSlots[slot];
    m_CustomSlots[slot] = reinterpret_cast<uintptr_t>(allocator);
    return (MemoryLabel)(kMemFirstCustomLabel + slot);
}

void MemoryManager::RemoveCustomAllocator(MemoryLabel label)
{
    if (label < kMemFirstCustomLabel || label >= kMemFirstCustomLabel + kCustomSlots)
        return;
    MemoryMutexLock lock(m_Mutex);
    uint32_t slot = (uint32_t)(label - kMemFirstCustomLabel);
    // A free slot holds a link; pushing it a second time would tie the list into a loop, so a
    // repeated removal does nothing.
    if (m_CustomSlots[slot] <= kCustomSlotEnd)
        return;
    // The slot becomes the new head, so the next allocator added gets this same label. Code that
    // keeps a removed label would then reach that allocator.
    m_CustomSlots[slot] = m_FirstFreeCustomSlot;
    m_FirstFreeCustomSlot = slot;
}

// Asks one allocator after another, which is why the callers that free try the label's own
// allocator first.
BaseAllocator* MemoryManager::FindAllocatorForPointer(const void* p)
{
    if (!p)
        return nullptr;
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* a = m_Allocators[i];
        if (a->IsAssigned() && a->Contains(p))
            return a;
    }
    if (m_FallbackAllocator->Contains(p))
        return m_FallbackAllocator;
    {
        // Held across the Contains calls, so a custom allocator must not call back into anything
        // that takes this non-recursive mutex.
        MemoryMutexLock lock(m_Mutex);
        for (uintptr_t v : m_CustomSlots)
        {
            if (v > kCustomSlotEnd && reinterpret_cast<BaseAllocator*>(v)->Contains(p))
                return reinterpret_cast<BaseAllocator*>(v);
        }
    }
    // It is registered as well, but the first loop passes over an allocator whose IsAssigned is
    // false; here it is asked regardless.
    if (m_TempThreadAllocator && m_TempThreadAllocator->Contains(p))
        return m_TempThreadAllocator;
    for (int i = 0; i < m_NumRetired; ++i)
        if (m_Retired[i]->Contains(p))
            return m_Retired[i];
    return nullptr;
}

bool MemoryManager::FreeByOwner(void* p)
{
    if (BaseAllocator* owner = FindAllocatorForPointer(p))
    {
        owner->Deallocate(p);
        return true;
    }
    // Handing an unknown block to the C library would corrupt its heap.
    char text[128];
    std::snprintf(text, sizeof(text), "Freeing memory at %p that no allocator owns; the block is left alone.", p);
    MemoryLogMessage(text, kLogModeError);
    return false;
}

void* MemoryManager::AllocateFromLabel(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    // The temporary allocators' own blocks are no heap: what they spill is counted
    // where it reaches one (as TempOverflow).
    if ((label != kMemTempAlloc && label != kMemTempJobAlloc) || !IsReady())
        CountHeapAllocation(label);
    // Outside the ready span the label matters only for the count and the report.
    if (!IsReady())
    {
        void* p = m_FallbackAllocator->Allocate(size, (int)alignment);
        if (!p && !(options & kAllocateOptionMayFail))
            ReportOutOfMemory(size, alignment, label, line, file);
        return p;
    }
    if (label == kMemTempAlloc)
    {
        // Null here is not yet out of memory: the request goes on as kMemTempOverflow, and only a
        // failure there is reported.
        if (void* p = m_TempThreadAllocator->Allocate(size, (int)alignment))
            return p;
        label = kMemTempOverflow;
        CountHeapAllocation(label);
    }
    BaseAllocator* a = label >= 0 && label < kMemLabelCount ? m_LabelMap[label] : GetAllocator(label);
    // A free custom slot or a label out of range ends up at the default allocator.
    if (!a)
        a = m_LabelMap[kMemDefault];
    void* p = a->Allocate(size, (int)alignment);
    if (!p && !(options & kAllocateOptionMayFail))
        ReportOutOfMemory(size, alignment, label, line, file);
    return p;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    // A request for zero bytes still gets a block, so null means failure.
    if (size == 0)
        size = 1;
    alignment = RoundAlignment(alignment);
    if (!CheckOverflow(size, alignment, options))
        return nullptr;
    return AllocateFromLabel(size, alignment, label, options, file, line);
}

void MemoryManager::Deallocate(void* p, MemoryLabel label)
{
    if (!p)
        return;
    if (!IsReady())
    {
        // Before set-up (a tool's whole run) and after shut-down most blocks are the fallback
        // heap's: it frees its own in one look-up, the rest go to their owner.
        if (!m_FallbackAllocator->TryDeallocate(p))
            FreeByOwner(p);
        return;
    }
    if (label == kMemTempAlloc)
    {
        // Mirrors AllocateFromLabel: a temporary block may have spilled, so one that the thread
        // allocator refuses is tried as kMemTempOverflow.
        if (m_TempThreadAllocator->TryDeallocate(p))
            return;
        label = kMemTempOverflow;
    }
    if (label == kMemTempJobAlloc)
    {
        BaseAllocator* job = m_LabelMap[kMemTempJobAlloc];
        if (job->Contains(p))
            job->Deallocate(p);
        else
            FreeByOwner(p);
        return;
    }
    BaseAllocator* a = label >= 0 && label < kMemLabelCount ? m_LabelMap[label] : GetAllocator(label);
    // A false result means the block belongs elsewhere, for example to the fallback heap if it was
    // allocated before set-up; the search below then finds the owner.
    if (a && a->TryDeallocate(p))
        return;
    FreeByOwner(p);
}

void* MemoryManager::Reallocate(void* p, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    if (!p)
        return Allocate(size, alignment, label, options, file, line);
    // As with C realloc, null allocates above and size 0 frees here; this null result is no
    // failure.
    if (size == 0)
    {
        Deallocate(p, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);
    if (!CheckOverflow(size, alignment, options))
        return nullptr;

    // Moves the block to a new one under newLabel; the old block stays when
    // the new one cannot be had.
    auto move = [&](MemoryLabel newLabel) -> void* {
        // The owner is found by address, because the label need not match the allocator that made
        // the block.
        BaseAllocator* owner = FindAllocatorForPointer(p);
        if (!owner)
        {
            char text[128];
            std::snprintf(text, sizeof(text), "Reallocating memory at %p that no allocator owns.", p);
            MemoryLogMessage(text, kLogModeError);
            return nullptr;
        }
        size_t old = owner->GetPtrSize(p);
        void* q = AllocateFromLabel(size, alignment, newLabel, options, file, line);
        if (!q)
            return nullptr;
        // Copies the smaller of the two sizes: growing from 64 to 256 bytes copies 64, and so does
        // shrinking from 256 to 64.
        std::memcpy(q, p, old < size ? old : size);
        owner->Deallocate(p);
        return q;
    };

    // Each label with a value up to kMemTempOverflow takes this path, so the order of the label
    // list matters here.
    if (IsReady() && label >= 0 && label <= kMemTempOverflow)
    {
        BaseAllocator* a = nullptr;
        if (label == kMemTempAlloc)
        {
            // Only the calling thread's own stack is asked to resize the block; a block from
            // elsewhere goes to move.
            StackAllocator* stack = m_TempThreadAllocator->GetCurrentAllocator();
            a = stack && stack->Contains(p) ? stack : nullptr;
        }
        else
        {
            a = m_LabelMap[label]->Contains(p) ? m_LabelMap[label] : nullptr;
        }
        if (a)
        {
            if (void* q = a->Reallocate(p, size, (int)alignment))
                return q;
            // A temporary allocator that cannot resize the block is no error, as move tries the
            // overflow label next. For that label itself nothing further is left, so the failure
            // is reported.
            if (label == kMemTempOverflow)
            {
                if (!(options & kAllocateOptionMayFail))
                    ReportOutOfMemory(size, alignment, label, line, file);
                return nullptr;
            }
        }
        // The block now belongs to the overflow allocator although the caller keeps the old label;
        // Deallocate copes with that through its second attempt or the owner search.
        return move(kMemTempOverflow);
    }

    BaseAllocator* a;
    if (!IsReady())
        a = m_FallbackAllocator;
    else
    {
        a = label >= 0 && label < kMemLabelCount ? m_LabelMap[label] : GetAllocator(label);
        if (!a)
            a = m_LabelMap[kMemDefault];
    }
    // The owner resizes its own block. One from another allocator, such as the fallback heap's
    // from before set-up, is copied over to the label's allocator by move.
    if (a->Contains(p))
    {
        void* q = a->Reallocate(p, size, (int)alignment);
        if (!q && !(options & kAllocateOptionMayFail))
            ReportOutOfMemory(size, alignment, label, line, file);
        return q;
    }
    return move(label);
}

void MemoryManager::PrintMemoryOverview(char* text, size_t capacity, size_t& length) const
{
    auto append = [&](const char* format, auto... args) {
        if (length >= capacity)
            return;
        int n = std::snprintf(text + length, capacity - length, format, args...);
        // length leaves out the terminator and stops at capacity - 1 when text is cut: with
        // capacity 100 and length 90, a 20-character line leaves length at 99.
        if (n > 0)
            length += (size_t)n < capacity - length ? (size_t)n : capacity - length - 1;
    };
    append("%s", "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        const BaseAllocator* a = m_Allocators[i];
        append("[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(), a->GetAllocatedMemorySize(),
               a->GetPeakAllocatedMemorySize(), a->GetReservedMemorySize());
    }
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line, const char* file)
{
    // The report may itself allocate (the log); a failure there must not
    // report again on the same thread.
    if (t_Reporting)
        return;
    // Set before the mutex is taken, so a nested failure returns early and does not block on a
    // lock this thread already holds.
    t_Reporting = true;
    {
        MemoryMutexLock lock(s_ReportMutex);
        size_t length = 0;
        int n = std::snprintf(s_ReportText, sizeof(s_ReportText),
                              "Could not allocate memory: System out of memory!\n"
                              "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n"
                              "Allocation happend at: Line:%d in %s\n",
                              size, (int)alignment, GetMemoryLabelName(label), line, file ? file : "");
        // Brings the wanted length back to what the buffer really holds, so the overview is
        // appended inside it.
        length = n > 0 ? ((size_t)n < sizeof(s_ReportText) ? (size_t)n : sizeof(s_ReportText) - 1) : 0;
        PrintMemoryOverview(s_ReportText, sizeof(s_ReportText), length);
        MemoryPrintConsole("%s", s_ReportText);
        MemoryLogMessage(s_ReportText, kLogModeFatalMemory);
    }
    t_Reporting = false;
}
