#pragma once
// A growable array of trivially copyable values that keeps its first N in place: the
// few entries a frame's records usually hold (a renderer's material slots) cost no
// heap allocation, while a longer list still fits.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

template <class T, size_t N>
class InlineArray
{
    static_assert(std::is_trivially_copyable_v<T>, "InlineArray copies its values as bytes");
    static_assert(N > 0, "InlineArray needs room in place");

public:
    InlineArray() = default;
    InlineArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    InlineArray(const InlineArray& o) { assign(o.begin(), o.end()); }
    InlineArray(InlineArray&& o) noexcept { take(o); }
    ~InlineArray() { release(); }
    InlineArray& operator=(const InlineArray& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }
    InlineArray& operator=(InlineArray&& o) noexcept
    {
        if (this != &o)
        {
            release();
            take(o);
        }
        return *this;
    }
    InlineArray& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& back() { return m_Data[m_Size - 1]; }

    void clear() { m_Size = 0; }
    void reserve(size_t n)
    {
        if (n > m_Capacity)
            grow(n);
    }
    void push_back(const T& v)
    {
        if (m_Size == m_Capacity)
        {
            const T copy = v;   // v may live in the storage that grow() replaces
            grow(m_Capacity * 2);
            m_Data[m_Size++] = copy;
            return;
        }
        m_Data[m_Size++] = v;
    }
    void resize(size_t n, const T& fill = T())
    {
        reserve(n);
        for (size_t i = m_Size; i < n; ++i)
            m_Data[i] = fill;
        m_Size = n;
    }
    void assign(const T* first, const T* last)
    {
        const size_t n = static_cast<size_t>(last - first);
        if (n > m_Capacity)
        {
            // first..last may be this array's own storage.
            InlineArray copy;
            copy.grow(n);
            std::memcpy(copy.m_Data, first, n * sizeof(T));
            copy.m_Size = n;
            release();
            take(copy);
            return;
        }
        // An empty source may be a null pointer, which memmove must not see.
        if (n)
            std::memmove(m_Data, first, n * sizeof(T));
        m_Size = n;
    }

    friend bool operator==(const InlineArray& a, const InlineArray& b) { return Equal(a, b.data(), b.size()); }
    friend bool operator==(const InlineArray& a, const std::vector<T>& b) { return Equal(a, b.data(), b.size()); }

private:
    static bool Equal(const InlineArray& a, const T* b, size_t n)
    {
        if (a.size() != n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }
    bool onHeap() const { return m_Data != m_Inline; }
    void grow(size_t n)
    {
        T* p = static_cast<T*>(::operator new(n * sizeof(T)));
        if (m_Size)
            std::memcpy(p, m_Data, m_Size * sizeof(T));
        if (onHeap())
            ::operator delete(m_Data);
        m_Data = p;
        m_Capacity = n;
    }
    void release()
    {
        if (onHeap())
            ::operator delete(m_Data);
        m_Data = m_Inline;
        m_Capacity = N;
        m_Size = 0;
    }
    void take(InlineArray& o)
    {
        if (o.onHeap())
        {
            m_Data = o.m_Data;
            m_Capacity = o.m_Capacity;
            o.m_Data = o.m_Inline;
            o.m_Capacity = N;
        }
        else
        {
            m_Data = m_Inline;
            m_Capacity = N;
            if (o.m_Size)
                std::memcpy(m_Inline, o.m_Inline, o.m_Size * sizeof(T));
        }
        m_Size = o.m_Size;
        o.m_Size = 0;
    }

    T* m_Data = m_Inline;
    size_t m_Size = 0;
    size_t m_Capacity = N;
    T m_Inline[N];
};
