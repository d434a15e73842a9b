/*
 * Forwards memory calls to the StackAllocator that the calling thread installed through
 * ThreadInitialize; a thread without one gets null, false or zero. The thread-local pointer makes
 * that lookup lock-free, while the registry, guarded by its mutex, lets the statistics reach other
 * threads' allocators. ThreadCleanup undoes the setup and destroys the allocator, so it has to run
 * on the thread that owns it.
 */
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryDiagnostics.h"
#include "Runtime/Core/Memory/StackAllocator.h"

namespace
{
    // Constant-initialised, so reading it never allocates, even while a thread
    // is being torn down.
    thread_local StackAllocator* t_StackAllocator = nullptr;
    std::atomic<int> s_InstanceCount{0};
    std::atomic<int> s_ExtraInstances{0};
}

template <class U>
TLSAllocator<U>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    // fetch_add returns the previous count, so even with concurrent constructors only the one that
    // sees 0 becomes primary. Extras are counted too, since the destructor subtracts for every
    // instance.
    if (s_InstanceCount.fetch_add(1) != 0)
    {
        s_ExtraInstances.fetch_add(1);
        MemoryLogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", kLogModeError);
    }
    else
    {
        m_IsPrimary = true;
    }
}

template <class U>
TLSAllocator<U>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1);
}

template <class U>
int TLSAllocator<U>::GetExtraInstanceCount()
{
    return s_ExtraInstances.load();
}

template <class U>
U* TLSAllocator<U>::GetCurrentAllocator() const
{
    // The thread-local pointer is shared by all instances, so an extra one reports no allocator
    // rather than using the primary's.
    return m_IsPrimary ? t_StackAllocator : nullptr;
}

template <class U>
void* TLSAllocator<U>::Allocate(size_t size, int alignment)
{
    U* a = GetCurrentAllocator();
    return a ? a->Allocate(size, alignment) : nullptr;
}

template <class U>
void* TLSAllocator<U>::Reallocate(void* p, size_t size, int alignment)
{
    U* a = GetCurrentAllocator();
    return a ? a->Reallocate(p, size, alignment) : nullptr;
}

template <class U>
void TLSAllocator<U>::Deallocate(void* p)
{
    if (U* a = GetCurrentAllocator())
        a->TryDeallocate(p);
}

template <class U>
bool TLSAllocator<U>::TryDeallocate(void* p)
{
    U* a = GetCurrentAllocator();
    return a ? a->TryDeallocate(p) : false;
}

template <class U>
bool TLSAllocator<U>::Contains(const void* p) const
{
    U* a = GetCurrentAllocator();
    return a ? a->Contains(p) : false;
}

template <class U>
size_t TLSAllocator<U>::GetPtrSize(const void* p) const
{
    U* a = GetCurrentAllocator();
    return a ? a->GetPtrSize(p) : 0;
}

template <class U>
template <class F>
size_t TLSAllocator<U>::SumOverThreads(F f) const
{
    // Held during the whole walk: ThreadCleanup clears its slot under the same mutex before
    // destroying the allocator, so f never sees a destroyed one. Owners keep allocating meanwhile,
    // so the sum is not an exact snapshot.
    MemoryMutexLock lock(m_RegistryMutex);
    size_t sum = 0;
    for (U* a : m_ThreadAllocators)
        if (a)
            sum += f(a);
    return sum;
}

template <class U>
size_t TLSAllocator<U>::GetAllocatedMemorySize() const
{
    return SumOverThreads([](U* a) { return a->GetAllocatedMemorySize(); });
}

template <class U>
size_t TLSAllocator<U>::GetReservedMemorySize() const
{
    return SumOverThreads([](U* a) { return a->GetReservedMemorySize(); });
}

template <class U>
size_t TLSAllocator<U>::GetBookKeepingMemorySize() const
{
    return SumOverThreads([](U* a) { return a->GetBookKeepingMemorySize(); });
}

template <class U>
uint32_t TLSAllocator<U>::GetNumberOfAllocations() const
{
    return (uint32_t)SumOverThreads([](U* a) { return (size_t)a->GetNumberOfAllocations(); });
}

template <class U>
int TLSAllocator<U>::GetRegisteredThreadCount() const
{
    return (int)SumOverThreads([](U*) { return (size_t)1; });
}

template <class U>
void TLSAllocator<U>::ThreadInitialize(StackAllocator* allocator)
{
    if (!m_IsPrimary)
        return;
    t_StackAllocator = allocator;
    // The inlined path reads this pointer directly, so it must change together with
    // t_StackAllocator.
    t_TempStack = allocator ? allocator->GetState() : nullptr;
    MemoryMutexLock lock(m_RegistryMutex);
    for (U*& slot : m_ThreadAllocators)
    {
        if (!slot)
        {
            slot = allocator;
            break;
        }
    }
}

template <class U>
void TLSAllocator<U>::ThreadCleanup()
{
    U* a = GetCurrentAllocator();
    if (!a)
        return;
    // Both pointers are cleared first, so nothing this thread does during the teardown reaches the
    // dying stack.
    t_StackAllocator = nullptr;
    t_TempStack = nullptr;
    {
        MemoryMutexLock lock(m_RegistryMutex);
        for (U*& slot : m_ThreadAllocators)
            if (slot == a)
                slot = nullptr;
    }
    // Destructor and memory are handled separately, so the object must have been constructed in
    // memory allocated under kMemManager.
    a->~U();
    FreeMemory(a, kMemManager);
}

template <class U>
void TLSAllocator<U>::FrameMaintenance(bool final)
{
    if (U* a = GetCurrentAllocator())
        a->FrameMaintenance(final);
}

// The member definitions live in this source file, so the header's extern template relies on this
// instantiation to link.
template class TLSAllocator<StackAllocator>;
