/*
 * Stores script array elements as contiguous raw bytes described by an element class, a size and a
 * reference flag, and builds a growable list and boxed values beside them. Array<T> hands those
 * facts to ArrayBase and then views Data() as T slots, so typed and untyped code work on the same
 * memory. List<T> keeps its state in ListBase and its elements in an Array<T>, which is first
 * allocated when an element is added. Inserting and removing go through the typed slots, so Ref
 * elements are assigned rather than copied as bytes.
 */
#pragma once
// Script arrays and the generic list.
//
// An array has an element class, a rank (1 or 2), lengths and contiguous elements
// of a fixed size. Reference elements (objects, strings, arrays) are one machine
// word each, holding a count: Ref<U> slots. Array<T> is the typed view game code
// uses; the engine makes arrays from a class alone (NewArray).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptTypes.h"

namespace OrvanEngine
{
[[noreturn]] void ThrowIndexOutOfRange();

class ArrayBase : public ScriptObject
{
public:
    ArrayBase(const ScriptClass* elementClass, size_t elementSize, bool referenceElements, int32_t length0, int32_t length1, int32_t rank);
    ~ArrayBase() override;
    ArrayBase(const ArrayBase&) = delete;
    ArrayBase& operator=(const ArrayBase&) = delete;

    int32_t Length() const noexcept { return m_Length; }
    // Any dimension other than 0 reads the second length.
    int32_t GetLength(int32_t dimension) const noexcept { return dimension == 0 ? m_Lengths[0] : m_Lengths[1]; }
    int32_t Rank() const noexcept { return m_Rank; }
    const ScriptClass* ElementClass() const noexcept { return m_ElementClass; }
    size_t ElementSize() const noexcept { return m_ElementSize; }
    bool HasReferenceElements() const noexcept { return m_ReferenceElements; }
    void* Data() noexcept { return m_Data; }
    const void* Data() const noexcept { return m_Data; }
    // The caller checks the index.
    void* ElementAddress(int32_t index) noexcept { return m_Data + static_cast<size_t>(index) * m_ElementSize; }

    // Reference elements (word-size): store and load with counts kept.
    void SetObject(int32_t index, ScriptObject* value);
    ScriptObject* GetObject(int32_t index) const;

    void CheckIndex(int32_t index) const
    {
        // The unsigned casts fold two tests into one: index -1 becomes 4294967295, which is at or
        // above every possible length, so negative indices fail here as well.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Length)) [[unlikely]]
            ThrowIndexOutOfRange();
    }

private:
    const ScriptClass* m_ElementClass;
    size_t m_ElementSize;
    bool m_ReferenceElements;
    int32_t m_Rank;
    int32_t m_Length;
    int32_t m_Lengths[2];
    unsigned char* m_Data;
};

// An array of the element class; a class of a value type gives value elements.
Ref<ArrayBase> NewArray(const ScriptClass* elementClass, int32_t length);
Ref<ArrayBase> NewArray2D(const ScriptClass* elementClass, int32_t length0, int32_t length1);

template <class T>
class Array final : public ArrayBase
{
    // The base knows its elements only as bytes plus the reference flag, so T has to be one of the
    // two kinds that this flag can describe.
    static_assert(IsRef<T>::value || std::is_trivially_copyable_v<T>, "elements are Ref<U> or plain values");

public:
    explicit Array(int32_t length) : ArrayBase(ScriptTypeOf<T>()->GetClass(), sizeof(T), IsRef<T>::value, length, 0, 1) {}

    T& operator[](int32_t index)
    {
        CheckIndex(index);
        return static_cast<T*>(Data())[index];
    }
    const T& operator[](int32_t index) const
    {
        CheckIndex(index);
        return static_cast<const T*>(Data())[index];
    }
    T* begin() noexcept { return static_cast<T*>(Data()); }
    T* end() noexcept { return begin() + Length(); }
    const T* begin() const noexcept { return static_cast<const T*>(Data()); }
    const T* end() const noexcept { return begin() + Length(); }

    static Ref<Array> From(std::initializer_list<T> items)
    {
        // Items go in through the checked operator[], in list order; an empty list gives an array
        // of length 0.
        Ref<Array> a = New<Array>(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const T& item : items)
            (*a)[i++] = item;
        return a;
    }
};

// List`1: field 0 "_size", field 1 "_items" (the backing array), field 2 "_version".
class ListBase : public ScriptObject
{
public:
    // Only the first _size slots of _items are elements; the slots after them are spare capacity.
    // _items stays null until the first growth, so code that reads it must allow for that.
    int32_t _size = 0;
    Ref<ArrayBase> _items;
    // Goes up by one on each Add, Insert, RemoveAt and Clear; writing an element through
    // operator[] leaves it unchanged.
    int32_t _version = 0;
};

template <class T>
class List final : public ListBase
{
public:
    List()
    {
        // Looked up once per element type.
        static const ScriptClass* const klass = GetListClassFor(ScriptTypeOf<T>());
        // Gives the object its inflated class, so a List<int32_t> reports List`1 of System.Int32
        // at run time although the C++ type is a template instance.
        SetScriptClassInternal(klass);
    }

    int32_t Count() const noexcept { return _size; }
    int32_t Capacity() const noexcept { return _items.IsNullReference() ? 0 : _items->Length(); }
    T& operator[](int32_t index)
    {
        // The bound is _size and not the capacity: with 3 elements in a backing array of 4, index
        // 3 exists in memory but is refused here.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            ThrowIndexOutOfRange();
        return Items()[index];
    }
    const T& operator[](int32_t index) const { return const_cast<List*>(this)->operator[](index); }
    void Add(const T& item)
    {
        // A list without a backing array has capacity 0, equal to its _size of 0, so the first Add
        // also lands in Grow.
        if (_size == Capacity())
            Grow(_size + 1);
        Items()[_size++] = item;
        ++_version;
    }
    void Insert(int32_t index, const T& item)
    {
        // An index equal to _size is allowed and appends, hence the > where operator[] uses >=.
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(_size))
            ThrowIndexOutOfRange();
        if (_size == Capacity())
            Grow(_size + 1);
        // Fetched after Grow, because Grow replaces the backing array and an earlier pointer would
        // refer to the old one.
        T* items = Items();
        // Moves from the end downwards so that no element is overwritten before it is copied. With
        // 3 elements and index 1, slot 3 takes slot 2, slot 2 takes slot 1, and slot 1 is then
        // free for the item.
        for (int32_t i = _size; i > index; --i)
            items[i] = items[i - 1];
        items[index] = item;
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            ThrowIndexOutOfRange();
        T* items = Items();
        for (int32_t i = index; i + 1 < _size; ++i)
            items[i] = items[i + 1];
        // The last slot still holds a copy of the element that moved down, so it is reset;
        // otherwise a Ref there would keep its object alive past the end of the list.
        items[--_size] = T();
        ++_version;
    }
    int32_t IndexOf(const T& item) const
    {
        // Returns the first match, so Remove takes out only the first of several equal elements.
        for (int32_t i = 0; i < _size; ++i)
            if (ItemsConst()[i] == item)
                return i;
        return -1;
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    bool Remove(const T& item)
    {
        const int32_t i = IndexOf(item);
        if (i < 0)
            return false;
        RemoveAt(i);
        return true;
    }
    void Clear()
    {
        // Items() dereferences _items, which may still be null when the list is empty, so it is
        // called only when there are elements.
        T* items = _size ? Items() : nullptr;
        for (int32_t i = 0; i < _size; ++i)
            items[i] = T();
        // The backing array is kept, so the capacity survives and refilling the list need not
        // allocate again.
        _size = 0;
        ++_version;
    }
    // The pointers lead into the current backing array, so an Add or Insert that grows the list
    // leaves them pointing at the old one. An empty list gives null for both ends, and a range
    // loop then does nothing.
    T* begin() noexcept { return _size ? Items() : nullptr; }
    T* end() noexcept { return begin() + _size; }
    const T* begin() const noexcept { return _size ? ItemsConst() : nullptr; }
    const T* end() const noexcept { return begin() + _size; }

private:
    T* Items() { return static_cast<T*>(_items->Data()); }
    const T* ItemsConst() const { return static_cast<const T*>(_items.Get()->Data()); }
    // Doubles the capacity, starting at 4, so repeated adds give 4, 8, 16 and so on; minimum wins
    // if it is larger. The old array stays in _items until the elements are copied.
    void Grow(int32_t minimum)
    {
        int32_t capacity = Capacity() == 0 ? 4 : Capacity() * 2;
        if (capacity < minimum)
            capacity = minimum;
        Ref<Array<T>> bigger = New<Array<T>>(capacity);
        for (int32_t i = 0; i < _size; ++i)
            (*bigger)[i] = Items()[i];
        _items = bigger;
    }
};

// A boxed value: the value's bytes follow the header (up to a 4x4 matrix inline).
class BoxedValue final : public ScriptObject
{
public:
    BoxedValue(const ScriptClass* valueClass, const void* data, size_t size);
    ~BoxedValue() override;
    void* Data() noexcept { return m_Data; }
    size_t Size() const noexcept { return m_Size; }

private:
    size_t m_Size;
    unsigned char* m_Data;
    alignas(16) unsigned char m_Inline[64];
};
// No size is passed, so the number of bytes to copy has to come from valueClass; data must point
// to a value of that class.
Ref<ScriptObject> Box(const ScriptClass* valueClass, const void* data);
template <class T>
Ref<ScriptObject> BoxValue(const T& value)
{
    return Box(ScriptTypeOf<T>()->GetClass(), &value);
}
// The value's address inside a boxed object (null for anything else).
void* Unbox(ScriptObject* boxed) noexcept;

// Defined here because Array<T> must be complete; the ArrayBase result lets callers work without
// naming T.
template <class T>
ArrayBase* detail::NewTypedArray(int32_t length) { return new Array<T>(length); }
template <class T>
ListBase* detail::NewTypedList() { return new List<T>(); }
} // namespace OrvanEngine
