/*
 * Lets standard-style containers draw their memory from AllocateMemory and FreeMemory, with the
 * label fixed in the type so that an allocator object holds no state.
 */
#pragma once
#include <cstddef>
#include <limits>
#include <new>
#include <utility>

#include "Runtime/Core/Memory/Memory.h"

// Standard allocator over the engine allocator under one fixed label.
template <class T, MemoryLabel kLabel>
struct LabelledAllocator
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // Containers allocate their own node or bucket types through this. It has to be spelled out
    // because the template has a non-type parameter, which the default rebind of allocator_traits
    // cannot handle.
    template <class U>
    struct rebind
    {
        typedef LabelledAllocator<U, kLabel> other;
    };

    LabelledAllocator() noexcept = default;
    template <class U>
    LabelledAllocator(const LabelledAllocator<U, kLabel>&) noexcept {}

    T* allocate(size_t n, const void* = nullptr)
    {
        // Alignment is at least 16: a T aligned to 8 gets 16, one aligned to 32 gets 32.
        return static_cast<T*>(AllocateMemory(n * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, kLabel, 0, "", __LINE__));
    }
    void deallocate(T* p, size_t) { FreeMemory(p, kLabel); }
    size_t max_size() const { return std::numeric_limits<size_t>::max() / sizeof(T); }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) { new (p) U(std::forward<Args>(args)...); }
    template <class U>
    void destroy(U* p) { p->~U(); }
    pointer address(reference r) const { return &r; }
    const_pointer address(const_reference r) const { return &r; }
    // Without state, memory from one instance can be freed by another with the same label.
    bool operator==(const LabelledAllocator&) const { return true; }
    bool operator!=(const LabelledAllocator&) const { return false; }
};

