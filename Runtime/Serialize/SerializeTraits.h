#pragma once
// Serialize traits of the standard containers and dynamic_array.
#include <cstddef>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

// Arrays: the element type and how the container is resized when read.
template <class T, class A>
struct SerializeTraits<std::vector<T, A>>
{
    typedef T value_type;
    static constexpr SerializeKind kKind = SerializeKind::Array;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    static constexpr size_t kMinBinarySize = 4;

    // Size and capacity both become exactly n; the elements kept are overwritten by the read.
    static void ResizeForRead(std::vector<T, A>& v, size_t n, MemoryLabel) { ResizeTrimmed(v, n); }
    static void ResizeTrimmed(std::vector<T, A>& v, size_t n)
    {
        if (n == v.size())
            return;
        if (n > v.size() && v.capacity() == n)
        {
            v.resize(n);
            return;
        }
        std::vector<T, A> trimmed;
        trimmed.reserve(n);
        const size_t keep = n < v.size() ? n : v.size();
        trimmed.insert(trimmed.end(), v.begin(), v.begin() + static_cast<ptrdiff_t>(keep));
        trimmed.resize(n);
        trimmed.swap(v);
    }
};

template <class T>
struct SerializeTraits<dynamic_array<T>>
{
    typedef T value_type;
    static constexpr SerializeKind kKind = SerializeKind::Array;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    static constexpr size_t kMinBinarySize = 4;

    // An array without storage first takes the transfer's label; growing gives
    // exactly n elements of capacity, new ones zero.
    static void ResizeForRead(dynamic_array<T>& a, size_t n, MemoryLabel label)
    {
        if (a.capacity() == 0 && label != static_cast<MemoryLabel>(0))
            a.set_memory_label(label);
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            const size_t old = a.size();
            a.resize_uninitialized(n);
            if (n > old)
                std::memset(static_cast<void*>(a.data() + old), 0, (n - old) * sizeof(T));
        }
        else
            a.resize(n);
    }
};

template <class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>>
{
    typedef std::pair<K, V> value_type;
    static constexpr SerializeKind kKind = SerializeKind::Map;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<K>::kMightContainPPtr || SerializeTraits<V>::kMightContainPPtr;
    static constexpr size_t kMinBinarySize = 4;
};

// Equal keys keep their stored order: a read inserts each after its equals.
template <class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>> : SerializeTraits<std::map<K, V, C, A>>
{
};

