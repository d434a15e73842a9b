/*
 * Keeps elements in one contiguous block and builds and destroys them by hand with placement new
 * and explicit destructor calls. Appending goes through emplace_back, which asks grow_for for
 * room; inserting goes through open_gap, which shifts the tail, and then constructs into the hole.
 * Both reach reallocate when the block is full, so pointers, references and iterators taken
 * earlier stop being valid after such a call. Trivially copyable types are moved as bytes, others
 * one element at a time.
 */
#pragma once
// The engine's growable array: {data, memory label, size, capacity}. The top
// bit of the capacity marks storage the array does not own (assign_external):
// the array never frees it, and growing out of it copies the elements into new
// storage under the array's label, leaving the old storage to its owner.
// push_back and friends double the capacity (1 when empty); resize and reserve
// grow to exactly the size asked for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
// The iterator basics without the stream iterators of <iterator>: this header
// is included nearly everywhere.
#if __has_include(<bits/stl_iterator.h>) && __has_include(<bits/stl_iterator_base_funcs.h>)
#include <bits/stl_iterator_base_types.h>
#include <bits/stl_iterator_base_funcs.h>
#include <bits/stl_iterator.h>
#else
#include <iterator>
#endif
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Memory/Memory.h"

// Between calls, slots 0 to m_Size - 1 hold live objects and the slots from there to capacity()
// are raw memory. Code that writes past m_Size must therefore construct with placement new, not
// assign. An empty array may have a null m_Data.
template <class T>
class dynamic_array
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<T*>;
    using const_reverse_iterator = std::reverse_iterator<const T*>;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;

    // With a 64-bit size_t this is bit 63. reallocate refuses counts above SIZE_MAX / 2 /
    // sizeof(T), so a real capacity never reaches this bit and the flag can share the field with
    // the count.
    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    dynamic_array() noexcept = default;
    explicit dynamic_array(MemoryLabel label) noexcept : m_Label(label) {}
    explicit dynamic_array(size_t n, MemoryLabel label = kMemDynamicArray) : m_Label(label) { resize(n); }
    dynamic_array(size_t n, const T& value, MemoryLabel label = kMemDynamicArray) : m_Label(label) { resize(n, value); }
    // Brace initialisation prefers this constructor: dynamic_array<int>{3, 5} holds the two values
    // 3 and 5, while dynamic_array<int>(3, 5) holds three fives.
    dynamic_array(std::initializer_list<T> init, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        assign(init.begin(), init.end());
    }
    // The unnamed second parameter removes this overload for types that are not iterators. Without
    // it, dynamic_array<int>(3, 5) would match It = int exactly and beat the count-and-value
    // constructor.
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    dynamic_array(It first, It last, MemoryLabel label = kMemDynamicArray) : m_Label(label)
    {
        assign(first, last);
    }
    // A copy owns its storage and keeps the source's label.
    dynamic_array(const dynamic_array& o) : m_Label(o.m_Label) { assign(o.begin(), o.end()); }
    dynamic_array(const dynamic_array& o, MemoryLabel label) : m_Label(label) { assign(o.begin(), o.end()); }
    dynamic_array(dynamic_array&& o) noexcept
        : m_Data(o.m_Data), m_Label(o.m_Label), m_Size(o.m_Size), m_Capacity(o.m_Capacity)
    {
        // The source ends up null with capacity 0, which counts as owned but empty, so its
        // destructor frees nothing and it can be filled again. The not-owned bit travels with the
        // capacity: moving from an array on external storage gives another array on that same
        // storage.
        o.m_Data = nullptr;
        o.m_Size = 0;
        o.m_Capacity = 0;
    }
    ~dynamic_array() { release(); }

    dynamic_array& operator=(const dynamic_array& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& o) noexcept
    {
        // Self-assignment has to be skipped, because release would free the very block that is
        // then taken over.
        if (this != &o)
        {
            release();
            m_Data = o.m_Data;
            m_Label = o.m_Label;
            m_Size = o.m_Size;
            m_Capacity = o.m_Capacity;
            o.m_Data = nullptr;
            o.m_Size = 0;
            o.m_Capacity = 0;
        }
        return *this;
    }
    dynamic_array& operator=(std::initializer_list<T> init)
    {
        assign(init.begin(), init.end());
        return *this;
    }

    // Access.
    T* data() noexcept { return m_Data; }
    const T* data() const noexcept { return m_Data; }
    size_t size() const noexcept { return m_Size; }
    bool empty() const noexcept { return m_Size == 0; }
    // Masks the ownership bit. Size checks must use this and not m_Capacity, which looks enormous
    // while the storage is external.
    size_t capacity() const noexcept { return m_Capacity & ~kNotOwnedBit; }
    bool owns_data() const noexcept { return (m_Capacity & kNotOwnedBit) == 0; }
    MemoryLabel get_memory_label() const noexcept { return m_Label; }
    // Only meaningful before the array has storage of its own.
    void set_memory_label(MemoryLabel label) noexcept { m_Label = label; }

    T& operator[](size_t i) noexcept { return m_Data[i]; }
    const T& operator[](size_t i) const noexcept { return m_Data[i]; }
    T& front() noexcept { return m_Data[0]; }
    const T& front() const noexcept { return m_Data[0]; }
    T& back() noexcept { return m_Data[m_Size - 1]; }
    const T& back() const noexcept { return m_Data[m_Size - 1]; }

    iterator begin() noexcept { return m_Data; }
    iterator end() noexcept { return m_Data + m_Size; }
    const_iterator begin() const noexcept { return m_Data; }
    const_iterator end() const noexcept { return m_Data + m_Size; }
    const_iterator cbegin() const noexcept { return m_Data; }
    const_iterator cend() const noexcept { return m_Data + m_Size; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // Capacity.
    void reserve(size_t n)
    {
        // Grows to n exactly, without doubling. Calling reserve(size() + 1) before each append
        // would thus reallocate nearly every time.
        if (n > capacity())
            reallocate(n);
    }
    void shrink_to_fit()
    {
        // External storage is left alone, since shrinking it would mean copying out of it. With no
        // elements left this reaches reallocate(0), which frees the block.
        if (owns_data() && capacity() > m_Size)
            reallocate(m_Size);
    }
    void clear() noexcept
    {
        // Keeps the block and its capacity, so refilling up to the old size needs no allocation.
        destroy_range(m_Data, m_Data + m_Size);
        m_Size = 0;
    }
    // Frees the storage too (drops non-owned storage).
    void clear_dealloc() noexcept
    {
        release();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }
    void resize(size_t n)
    {
        if (n > capacity())
            reallocate(n);
        if (n > m_Size)
        {
            // T() value-initialises, so new ints are 0 here; resize_uninitialized is the variant
            // that skips this.
            for (T* p = m_Data + m_Size; p != m_Data + n; ++p)
                new (p) T();
        }
        else
            destroy_range(m_Data + n, m_Data + m_Size);
        m_Size = n;
    }
    void resize(size_t n, const T& value)
    {
        if (n > capacity())
        {
            // The value may be one of this array's own elements, and reallocate would move it away
            // before it is copied. The local copy lies outside the array, so the second call
            // passes this test and goes on to reallocate.
            if (is_inside(&value))
            {
                T copy(value);
                return resize(n, copy);
            }
            reallocate(n);
        }
        if (n > m_Size)
        {
            for (T* p = m_Data + m_Size; p != m_Data + n; ++p)
                new (p) T(value);
        }
        else
            destroy_range(m_Data + n, m_Data + m_Size);
        m_Size = n;
    }
    // New elements of trivial types are left unset.
    void resize_uninitialized(size_t n)
    {
        // The trivial types are what allow the size to be changed alone: growing skips
        // construction and shrinking skips destruction.
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        if (n > capacity())
            reallocate(n);
        m_Size = n;
    }

    // Adding.
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        // v.push_back(v[0]) on a full array is the case to protect: growing first would leave the
        // argument pointing into the old block. With spare room nothing moves, so the element is
        // built directly in its slot.
        if (m_Size == capacity())
        {
            // Build first: the arguments may refer to elements that move.
            T tmp(std::forward<Args>(args)...);
            grow_for(m_Size + 1);
            new (m_Data + m_Size) T(std::move(tmp));
        }
        else
            new (m_Data + m_Size) T(std::forward<Args>(args)...);
        return m_Data[m_Size++];
    }
    // Room for one more element, left unset for trivial types.
    T& push_back()
    {
        grow_for(m_Size + 1);
        // T() value-initialises, so an int added this way reads 0.
        new (m_Data + m_Size) T();
        return m_Data[m_Size++];
    }
    void pop_back() noexcept
    {
        // The array must not be empty: m_Size is unsigned and would wrap from 0 to SIZE_MAX.
        --m_Size;
        m_Data[m_Size].~T();
    }

    iterator insert(const_iterator pos, const T& value) { return insert(pos, size_t(1), value); }
    iterator insert(const_iterator pos, T&& value)
    {
        // The position is kept as an index because open_gap may replace the block that pos points
        // into. The value is moved out first for the same reason, as it may be an element of this
        // array.
        size_t at = static_cast<size_t>(pos - m_Data);
        T tmp(std::move(value));
        open_gap(at, 1);
        new (m_Data + at) T(std::move(tmp));
        return m_Data + at;
    }
    iterator insert(const_iterator pos, size_t count, const T& value)
    {
        size_t at = static_cast<size_t>(pos - m_Data);
        T tmp(value);
        open_gap(at, count);
        for (size_t i = 0; i < count; ++i)
            new (m_Data + at + i) T(tmp);
        return m_Data + at;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator pos, It first, It last)
    {
        size_t at = static_cast<size_t>(pos - m_Data);
        // The direct path needs a raw pointer to T, with or without const, and a trivially
        // copyable T; other ranges take the temporary array below.
        if constexpr (std::is_pointer_v<It> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<It>>, T> &&
                      std::is_trivially_copyable_v<T>)
        {
            // Plain bytes from outside the array's storage go straight in, without a copy between.
            const uintptr_t from = reinterpret_cast<uintptr_t>(first);
            // The addresses are compared as integers because ordering pointers from unrelated
            // blocks is not defined by the language. The test runs up to capacity(), so spare
            // slots count as inside too.
            if (first == last || from < reinterpret_cast<uintptr_t>(m_Data) || from >= reinterpret_cast<uintptr_t>(m_Data + capacity()))
            {
                const size_t count = static_cast<size_t>(last - first);
                open_gap(at, count);
                if (count)
                    std::memcpy(static_cast<void*>(m_Data + at), static_cast<const void*>(first), count * sizeof(T));
                return m_Data + at;
            }
        }
        // Copying first also gives the count for iterators that can be read only once, before the
        // gap is opened.
        dynamic_array tmp(first, last, m_Label);  // the range may lie in this array
        open_gap(at, tmp.size());
        for (size_t i = 0; i < tmp.size(); ++i)
            new (m_Data + at + i) T(std::move(tmp[i]));
        return m_Data + at;
    }
    iterator insert(const_iterator pos, std::initializer_list<T> init) { return insert(pos, init.begin(), init.end()); }
    template <class... Args>
    iterator emplace(const_iterator pos, Args&&... args)
    {
        size_t at = static_cast<size_t>(pos - m_Data);
        T tmp(std::forward<Args>(args)...);
        open_gap(at, 1);
        new (m_Data + at) T(std::move(tmp));
        return m_Data + at;
    }

    // Removing; order kept.
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        size_t at = static_cast<size_t>(first - m_Data);
        size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return m_Data + at;
        // Moves the tail down by assignment, then destroys the leftover slots at the end. Erasing
        // [1, 3) of five elements assigns 3 to slot 1 and 4 to slot 2, destroys slots 3 and 4, and
        // leaves size 3. The block is never reallocated.
        T* dst = m_Data + at;
        for (T* src = dst + count; src != m_Data + m_Size; ++src, ++dst)
            *dst = std::move(*src);
        destroy_range(dst, m_Data + m_Size);
        m_Size -= count;
        return m_Data + at;
    }
    // Removing by moving the last element into the gap; order not kept.
    iterator erase_swap_back(const_iterator pos)
    {
        size_t at = static_cast<size_t>(pos - m_Data);
        // The check avoids moving the last element onto itself. When the last one is removed, the
        // returned iterator equals end(); otherwise it points at the element moved in, which a
        // loop still has to visit.
        if (at != m_Size - 1)
            m_Data[at] = std::move(m_Data[m_Size - 1]);
        pop_back();
        return m_Data + at;
    }

    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last)
    {
        // Forward iterators can be walked twice, once to count and once to copy. Single-pass input
        // iterators would be used up by counting, so they are appended one by one.
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>)
        {
            size_t n = static_cast<size_t>(std::distance(first, last));
            // External storage is never overwritten here, even when it is large enough. The new
            // contents are built in a temporary first, so the old elements stay readable during
            // the copy; after the swap the temporary's destructor releases the old block if it was
            // owned.
            if (n > capacity() || !owns_data())
            {
                dynamic_array tmp(m_Label);
                tmp.reallocate(n);
                for (; first != last; ++first)
                    new (tmp.m_Data + tmp.m_Size++) T(*first);
                swap(tmp);
                return;
            }
            clear();
            for (; first != last; ++first)
                new (m_Data + m_Size++) T(*first);
        }
        else
        {
            clear();
            for (; first != last; ++first)
                emplace_back(*first);
        }
    }
    void assign(size_t n, const T& value)
    {
        // The value may be an element of this array, which clear is about to destroy.
        T tmp(value);
        clear();
        resize(n, tmp);
    }

    // Points the array at memory it does not own; the caller keeps it alive.
    void assign_external(T* first, T* last)
    {
        // Frees any owned block first. The capacity equals the size, so the next append finds the
        // array full and moves to storage of its own.
        release();
        m_Data = first;
        m_Size = static_cast<size_t>(last - first);
        m_Capacity = m_Size | kNotOwnedBit;
    }
    void assign_external(T* first, T* last, T* capacityEnd)
    {
        // Leaves room between last and capacityEnd: appends are built in the external memory until
        // it is full, and only then does the array copy out.
        assign_external(first, last);
        m_Capacity = static_cast<size_t>(capacityEnd - first) | kNotOwnedBit;
    }

    void swap(dynamic_array& o) noexcept
    {
        std::swap(m_Data, o.m_Data);
        std::swap(m_Label, o.m_Label);
        std::swap(m_Size, o.m_Size);
        std::swap(m_Capacity, o.m_Capacity);
    }

    friend bool operator==(const dynamic_array& a, const dynamic_array& b)
    {
        // Compares sizes and elements only; label, capacity and ownership play no part. The
        // elements need just operator==.
        if (a.m_Size != b.m_Size)
            return false;
        for (size_t i = 0; i < a.m_Size; ++i)
            if (!(a.m_Data[i] == b.m_Data[i]))
                return false;
        return true;
    }

private:
    static constexpr size_t kAlign = alignof(T);
    // Decides between byte moves (ReallocateMemory, memmove) and element-wise move and destroy. A
    // type that holds a pointer into itself, for example, needs a copy constructor of its own and
    // so takes the slow path.
    static constexpr bool kRelocatable = std::is_trivially_copyable_v<T>;

    bool is_inside(const T* p) const noexcept
    {
        uintptr_t v = reinterpret_cast<uintptr_t>(p);
        return v >= reinterpret_cast<uintptr_t>(m_Data) && v < reinterpret_cast<uintptr_t>(m_Data + m_Size);
    }
    static void destroy_range(T* first, T* last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (; first != last; ++first)
                first->~T();
    }
    void release() noexcept
    {
        // Elements in external storage are not destroyed either, since they belong to its owner.
        // The fields keep their old values, so callers other than the destructor must reset them
        // afterwards.
        if (owns_data() && m_Data)
        {
            destroy_range(m_Data, m_Data + m_Size);
            FreeMemoryNoThrow(m_Data, m_Label);
        }
    }
    void grow_for(size_t needed)
    {
        size_t cap = capacity();
        if (needed <= cap)
            return;
        // Doubling keeps repeated appends cheap, with capacities 1, 2, 4, 8. A large insert may
        // need more: 10 elements added to 3 with capacity 4 need 13, which beats 8, so 13 is
        // taken.
        size_t next = cap == 0 ? 1 : cap * 2;
        reallocate(next > needed ? next : needed);
    }
    // Moves the contents into storage for exactly n elements (n >= size).
    void reallocate(size_t n)
    {
        // Prevents n * sizeof(T) from overflowing into a small allocation, and keeps the top bit
        // of the capacity free.
        if (n > SIZE_MAX / 2 / sizeof(T))
            throw std::bad_alloc();
        if (n == 0)
        {
            // Only reached with no elements left: give the storage back outright
            // (a zero-size reallocation would free it and answer null).
            if (owns_data())
                FreeMemoryNoThrow(m_Data, m_Label);
            m_Data = nullptr;
            m_Capacity = 0;
            return;
        }
        T* p;
        if (owns_data() && kRelocatable && m_Data)
        {
            p = static_cast<T*>(ReallocateMemory(m_Data, n * sizeof(T), kAlign, m_Label, 0, "", __LINE__));
            if (!p)
                throw std::bad_alloc();
        }
        else
        {
            // Failure throws before any element is touched or a field changed, so the array keeps
            // its contents.
            p = n ? static_cast<T*>(AllocateMemory(n * sizeof(T), kAlign, m_Label, 0, "", __LINE__)) : nullptr;
            if (n && !p)
                throw std::bad_alloc();
            if (owns_data())
            {
                for (size_t i = 0; i < m_Size; ++i)
                {
                    new (p + i) T(std::move(m_Data[i]));
                    m_Data[i].~T();
                }
                FreeMemoryNoThrow(m_Data, m_Label);
            }
            else
            {
                // The old storage stays with its owner.
                for (size_t i = 0; i < m_Size; ++i)
                    new (p + i) T(m_Data[i]);
            }
        }
        m_Data = p;
        // Storing n without the top bit is what turns an array on external storage into an owning
        // one.
        m_Capacity = n;
    }
    // Makes room for count elements at index at; the gap is raw storage.
    void open_gap(size_t at, size_t count)
    {
        if (count == 0)
            return;
        grow_for(m_Size + count);
        T* base = m_Data;
        if constexpr (kRelocatable)
            std::memmove(static_cast<void*>(base + at + count), static_cast<const void*>(base + at), (m_Size - at) * sizeof(T));
        else
        {
            // Runs from the back so that each target slot is either raw or already vacated. With
            // size 3, at 1 and count 1, element 2 goes to slot 3, then element 1 to slot 2,
            // leaving slot 1 raw.
            for (size_t i = m_Size; i > at; --i)
            {
                new (base + i - 1 + count) T(std::move(base[i - 1]));
                base[i - 1].~T();
            }
        }
        // The size already includes the gap, so the caller must construct all count slots before
        // anything reads or destroys them.
        m_Size += count;
    }

    T* m_Data = nullptr;
    MemoryLabel m_Label = kMemDynamicArray;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

// Three 8-byte fields leave 8 bytes for the label with its padding. The element type does not
// matter, since only a pointer to it is stored.
static_assert(sizeof(dynamic_array<int>) == 32, "{data, label, size, capacity}");
