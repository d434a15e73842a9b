/*
 * Implements the parts of the engine string that allocate, release or shift characters. An edit
 * works out the new length, checks it against kMaxSize, and then either changes the text in place
 * or fills a complete new buffer, releases the old one and installs the new one with SetHeap.
 * Allocation comes before the old text is touched, so a throw from these functions leaves the
 * string unchanged.
 */
#include "Runtime/Core/Strings/String.h"

#include <new>
#include <stdexcept>

#include "Runtime/Core/Memory/Memory.h"

namespace core
{
void ThrowStringLengthError()
{
    throw std::length_error("string length exceeds the maximum of 2147483631 characters");
}

void ThrowStringAllocationError()
{
    throw std::bad_alloc();
}

template <MemoryLabel kLabel>
char* basic_string<kLabel>::AllocateHeap(size_t capacity, bool mayFail)
{
    // One byte more than the capacity is requested, for the NUL.
    void* p = AllocateMemory(capacity + 1, 16, kLabel, mayFail ? kAllocateOptionMayFail : kAllocateOptionNone, "", __LINE__);
    if (!p && !mayFail)
        ThrowStringAllocationError();
    return static_cast<char*>(p);
}

template <MemoryLabel kLabel>
void basic_string<kLabel>::FreeHeap(char* p) noexcept
{
    FreeMemoryNoThrow(p, kLabel);
}

template <MemoryLabel kLabel>
void basic_string<kLabel>::Construct(const char* s, size_t n)
{
    if (n <= kInlineCapacity)
    {
        // A null s sets only the length and the NUL; ConstructFill relies on this and writes the
        // characters itself.
        if (s && n)
            std::memcpy(m_Rep, s, n);
        SetInlineSize(n);
        return;
    }
    if (n > kMaxSize)
        ThrowStringLengthError();
    size_t cap = StringCapacityFor(n);
    char* p = AllocateHeap(cap, false);
    if (s)
        std::memcpy(p, s, n);
    SetHeap(p, n, cap);
}

template <MemoryLabel kLabel>
void basic_string<kLabel>::ConstructFill(size_t n, char c)
{
    Construct(nullptr, n);
    std::memset(data(), c, n);
}

template <MemoryLabel kLabel>
void basic_string<kLabel>::GrowTo(size_t newCapacity)
{
    size_t sz = size();
    char* p = AllocateHeap(newCapacity, false);
    std::memcpy(p, data(), sz);
    // The old pointer is stored in m_Rep, so it has to be released before SetHeap overwrites it.
    if (!IsInline())
        FreeHeap(HeapPtr());
    SetHeap(p, sz, newCapacity);
}

template <MemoryLabel kLabel>
void basic_string<kLabel>::reserve(size_t n)
{
    if (n > kMaxSize)
        ThrowStringLengthError();
    size_t sz = size();
    // With 25 characters in a capacity of 47, reserve(0) gives 31; with 10 characters it gives 22
    // and the text goes back inline.
    size_t cap = StringCapacityFor(n > sz ? n : sz);
    if (cap == capacity())
        return;
    if (cap == kInlineCapacity)
    {
        // The inline copy overwrites the stored pointer, so it is saved first.
        char* old = HeapPtr();
        std::memcpy(m_Rep, old, sz);
        SetInlineSize(sz);
        FreeHeap(old);
        return;
    }
    // A failed shrink leaves the string as it was.
    bool shrinking = cap < capacity();
    char* p = AllocateHeap(cap, shrinking);
    if (!p)
        return;
    std::memcpy(p, data(), sz);
    if (!IsInline())
        FreeHeap(HeapPtr());
    SetHeap(p, sz, cap);
}

template <MemoryLabel kLabel>
void basic_string<kLabel>::resize(size_t n, char c)
{
    size_t sz = size();
    if (n > sz)
        append(n - sz, c);
    else
        SetSize(n);
}

template <MemoryLabel kLabel>
basic_string<kLabel>& basic_string<kLabel>::append(size_t n, char c)
{
    size_t sz = size();
    // Comparing with the room left, instead of adding first, keeps the sum from overflowing.
    if (n > kMaxSize - sz)
        ThrowStringLengthError();
    if (sz + n > capacity())
        GrowTo(StringGrownCapacity(capacity(), sz + n));
    std::memset(data() + sz, c, n);
    SetSize(sz + n);
    return *this;
}

template <MemoryLabel kLabel>
basic_string<kLabel>& basic_string<kLabel>::replace(size_t pos, size_t n, const char* s, size_t count)
{
    size_t sz = size();
    if (pos > sz)
        pos = sz;
    if (n > sz - pos)
        n = sz - pos;
    if (count > kMaxSize - (sz - n))
        ThrowStringLengthError();
    size_t newSize = sz - n + count;
    char* d = data();
    size_t tail = sz - pos - n;
    size_t cap = capacity();
    if (newSize <= cap)
    {
        uintptr_t src = reinterpret_cast<uintptr_t>(s);
        uintptr_t lo = reinterpret_cast<uintptr_t>(d);
        if (count && src >= lo && src <= lo + sz)
        {
            // The source lies in this string and would move under the edit.
            basic_string copy(s, count);
            // The copy lies outside this string, so the second call does not take this branch
            // again.
            return replace(pos, n, copy.data(), count);
        }
        // The tail has to move before the new text lands on it. In "abcdef", replace(1, 2, "XYZ",
        // 3) moves "def" from 3 to 4 and gives "aXYZdef".
        if (count != n && tail)
            std::memmove(d + pos + count, d + pos + n, tail);
        if (count)
            std::memcpy(d + pos, s, count);
        SetSize(newSize);
        return *this;
    }
    size_t newCap = StringGrownCapacity(cap, newSize);
    char* p = AllocateHeap(newCap, false);
    std::memcpy(p, d, pos);
    // A source inside this string is still intact here, because the old buffer is released only
    // after all three copies.
    std::memcpy(p + pos, s, count);
    std::memcpy(p + pos + count, d + pos + n, tail);
    if (!IsInline())
        FreeHeap(d);
    SetHeap(p, newSize, newCap);
    return *this;
}

// The member definitions are visible only in this file, so a string with another label needs a
// line here or it fails to link.
template class basic_string<kMemNewDelete>;
template class basic_string<kMemString>;
template class basic_string<kMemTempAlloc>;
}  // namespace core
