#pragma once
// The building blocks of every constant and per-instance record: an offset
// pointer (a signed 64-bit distance from the field to its target, 0 for null),
// the blob array (a count member and an offset pointer to the elements) and the
// fixed-capacity array stored in place. A blob reaches its parts only through
// offsets, so it can be copied as bytes and read without fixing anything up.
//
// In the walks: an OffsetPtr is a field of type "OffsetPtr" with one child
// "data"; a blob array goes through BlobArrayRef, a "vector"; a fixed-capacity
// array through StaticVectorRef, a "staticvector". Both proxies bound the counts
// they are given by the readers' rules, and pass over the stored elements when
// no block can be had.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "Runtime/Animation/Rozezaz/Memory.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

namespace rozezaz
{
template <class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    // A lone copy would point elsewhere: blobs are copied whole, as bytes.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;
    OffsetPtr& operator=(T* p)
    {
        reset(p);
        return *this;
    }

    void reset(T* p)
    {
        m_Offset = p ? static_cast<int64_t>(reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(this)) : 0;
    }
    T* Get() const
    {
        return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    bool IsNull() const { return m_Offset == 0; }
    explicit operator bool() const { return m_Offset != 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }
    int64_t GetOffset() const { return m_Offset; }

    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kMightContainPPtr = false;
    // The image writers place the target themselves (BlobWriteTransfer.h).
    static constexpr bool kIsBlobOffsetPtr = true;

    // A null target is given a default instance from the transfer's allocator
    // first; without one (or when it is exhausted) a scratch instance takes the
    // stored fields, so the stream stays in step. The type tree is always built
    // on a default instance.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsTypeTreeBuilding)
        {
            T instance{};
            transfer.Transfer(instance, "data");
        }
        else
        {
            if (IsNull())
                if (memory::Allocator* allocator = transfer.GetBlobAllocator())
                    reset(allocator->template Construct<T>(alignof(T) < 8 ? 8 : alignof(T)));
            if (T* target = Get())
                transfer.Transfer(*target, "data");
            else
            {
                T scratch{};
                transfer.Transfer(scratch, "data");
            }
        }
    }

private:
    int64_t m_Offset = 0;
};
static_assert(sizeof(OffsetPtr<int>) == 8);

// Default initialisation of a new blob array block, by element type.
template <class T>
inline void InitializeBlobElements(T* items, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
}

// A blob array as the walks see it: the owner's count member and pointer.
template <class T, class Count = uint32_t>
class BlobArrayRef
{
public:
    typedef T value_type;

    BlobArrayRef(Count& count, OffsetPtr<T>& data, memory::Allocator* allocator) : m_Count(count), m_Data(data), m_Allocator(allocator), m_Size(data.IsNull() ? 0 : static_cast<size_t>(count)) {}

    // The image writers lay the owner's two members out themselves.
    static constexpr bool kIsBlobArray = true;
    Count& CountField() { return m_Count; }
    OffsetPtr<T>& DataField() { return m_Data; }

    size_t size() const { return m_Size; }
    T& operator[](size_t i) { return m_Data.IsNull() ? m_Scratch : m_Data.Get()[i]; }
    // The elements as one run (the bulk reads of one-byte values); without a block
    // a spill run takes what is read, and it is dropped.
    T* data()
    {
        if (!m_Data.IsNull())
            return m_Data.Get();
        if (!m_Spill && m_Size)
            m_Spill.reset(new T[m_Size]());
        return m_Spill ? m_Spill.get() : &m_Scratch;
    }

    // Sized by a reader: a fresh block, the previous one left to the allocator's
    // owner. No block (no allocator, or exhausted): count 0, and the stored
    // elements are read into one scratch element and dropped.
    void ResizeForRead(size_t n)
    {
        m_Size = n;
        m_Data.reset(nullptr);
        m_Count = 0;
        if (n == 0 || !m_Allocator)
            return;
        if (n > SIZE_MAX / sizeof(T) || n > static_cast<size_t>(static_cast<Count>(~Count(0))))
            return;
        void* p = m_Allocator->Allocate(sizeof(T) * n, alignof(T));
        if (!p)
            return;
        InitializeBlobElements(static_cast<T*>(p), n);
        m_Data.reset(static_cast<T*>(p));
        m_Count = static_cast<Count>(n);
    }

    class iterator
    {
    public:
        iterator(BlobArrayRef* owner, size_t i) : m_Owner(owner), m_Index(i) {}
        T& operator*() const { return (*m_Owner)[m_Index]; }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const iterator& o) const { return m_Index != o.m_Index; }

    private:
        BlobArrayRef* m_Owner;
        size_t m_Index;
    };
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_Size); }

private:
    Count& m_Count;
    OffsetPtr<T>& m_Data;
    memory::Allocator* m_Allocator;
    size_t m_Size;
    T m_Scratch{};
    std::unique_ptr<T[]> m_Spill;
};

// N elements in place; only the stored form has a count (N on write). A read
// keeps the first min(n, N) and passes over the rest.
template <class T, size_t N>
class StaticVectorRef
{
public:
    typedef T value_type;

    explicit StaticVectorRef(T (&data)[N]) : m_Data(data) {}
    size_t size() const { return m_Size; }
    T& operator[](size_t i) { return i < N ? m_Data[i] : m_Scratch; }
    void ResizeForRead(size_t n) { m_Size = n; }

    class iterator
    {
    public:
        iterator(StaticVectorRef* owner, size_t i) : m_Owner(owner), m_Index(i) {}
        T& operator*() const { return (*m_Owner)[m_Index]; }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const iterator& o) const { return m_Index != o.m_Index; }

    private:
        StaticVectorRef* m_Owner;
        size_t m_Index;
    };
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_Size); }

private:
    T (&m_Data)[N];
    size_t m_Size = N;
    T m_Scratch{};
};

template <class TransferFunction, class T, class Count>
inline void TransferBlobArray(TransferFunction& transfer, Count& count, OffsetPtr<T>& data, const char* name, uint32_t metaFlags = 0)
{
    BlobArrayRef<T, Count> ref(count, data, transfer.GetBlobAllocator());
    transfer.Transfer(ref, name, metaFlags);
}

template <class TransferFunction, class T, size_t N>
inline void TransferStaticVector(TransferFunction& transfer, T (&data)[N], const char* name)
{
    StaticVectorRef<T, N> ref(data);
    transfer.Transfer(ref, name);
}
} // namespace rozezaz

template <class T, class Count>
struct SerializeTraits<rozezaz::BlobArrayRef<T, Count>>
{
    typedef T value_type;
    static constexpr SerializeKind kKind = SerializeKind::Array;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 4;
    static void ResizeForRead(rozezaz::BlobArrayRef<T, Count>& a, size_t n, MemoryLabel) { a.ResizeForRead(n); }
};

template <class T, size_t N>
struct SerializeTraits<rozezaz::StaticVectorRef<T, N>>
{
    typedef T value_type;
    static constexpr SerializeKind kKind = SerializeKind::Array;
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 4;
    static void ResizeForRead(rozezaz::StaticVectorRef<T, N>& a, size_t n, MemoryLabel) { a.ResizeForRead(n); }
};
