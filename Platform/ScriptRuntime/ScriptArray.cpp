/*
 * Holds the storage of script arrays and boxed values. An array of rank 1 or 2 keeps its elements
 * in one zero-filled block, so new reference elements start as null. Each non-null reference slot
 * owns one count on its object, taken in SetObject and given back when the slot is overwritten or
 * the array dies. A box copies the value's bytes, and Unbox points into that copy.
 */
#include "Platform/ScriptRuntime/ScriptArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
void ThrowIndexOutOfRange()
{
    RaiseOutOfRangeException("Index was outside the bounds of the array.");
}

ArrayBase::ArrayBase(const ScriptClass* elementClass, size_t elementSize, bool referenceElements, int32_t length0, int32_t length1, int32_t rank)
    : m_ElementClass(elementClass), m_ElementSize(elementSize), m_ReferenceElements(referenceElements), m_Rank(rank), m_Length(0), m_Lengths{0, 0}, m_Data(nullptr)
{
    if (length0 < 0 || length1 < 0)
        RaiseScriptException(nullptr, "System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    // Widened before multiplying: 65536 by 65536 gives 4294967296, which the next test refuses,
    // where a 32-bit product could wrap to 0.
    const int64_t count = rank == 2 ? static_cast<int64_t>(length0) * length1 : length0;
    // Dividing the limit keeps the byte count from overflowing, and a zero element size skips the
    // division.
    if (count > 0x7FFFFFC7 || (elementSize && static_cast<uint64_t>(count) > (~0ull >> 1) / elementSize))
        RaiseScriptException(nullptr, "System", "OutOfMemoryException", "Out of memory.");
    m_Length = static_cast<int32_t>(count);
    m_Lengths[0] = length0;
    m_Lengths[1] = rank == 2 ? length1 : 0;
    const size_t bytes = static_cast<size_t>(count) * elementSize;
    // An empty array keeps a null m_Data, which the destructor's free accepts.
    if (bytes)
    {
        m_Data = static_cast<unsigned char*>(std::calloc(1, bytes));
        if (!m_Data)
            throw std::bad_alloc();
    }
    SetScriptClassInternal(GetArrayClass(elementClass, rank));
}

ArrayBase::~ArrayBase()
{
    if (m_ReferenceElements)
        for (int32_t i = 0; i < m_Length; ++i)
            if (ScriptObject* o = static_cast<ScriptObject**>(static_cast<void*>(m_Data))[i])
                o->Release();
    std::free(m_Data);
}

// The caller must pass an index in range and an array of references; neither is checked here.
void ArrayBase::SetObject(int32_t index, ScriptObject* value)
{
    ScriptObject*& slot = static_cast<ScriptObject**>(static_cast<void*>(m_Data))[index];
    // Retained before the old value is released, so storing the object a slot already holds cannot
    // destroy it.
    if (value)
        value->Retain();
    ScriptObject* old = slot;
    slot = value;
    if (old)
        old->Release();
}

ScriptObject* ArrayBase::GetObject(int32_t index) const
{
    // No count is added: the pointer lasts only while the slot or another holder keeps the object.
    return static_cast<ScriptObject* const*>(static_cast<const void*>(m_Data))[index];
}

namespace
{
bool IsReferenceClass(const ScriptClass* k)
{
    // A null class counts as a reference, so the array makers never read valueSize through it.
    return !k || !k->IsValueType();
}
} // namespace

Ref<ArrayBase> NewArray(const ScriptClass* elementClass, int32_t length)
{
    const bool ref = IsReferenceClass(elementClass);
    return Ref<ArrayBase>(new ArrayBase(elementClass, ref ? sizeof(void*) : elementClass->valueSize, ref, length, 0, 1));
}

Ref<ArrayBase> NewArray2D(const ScriptClass* elementClass, int32_t length0, int32_t length1)
{
    const bool ref = IsReferenceClass(elementClass);
    return Ref<ArrayBase>(new ArrayBase(elementClass, ref ? sizeof(void*) : elementClass->valueSize, ref, length0, length1, 2));
}

BoxedValue::BoxedValue(const ScriptClass* valueClass, const void* data, size_t size) : m_Size(size), m_Data(m_Inline)
{
    if (size > sizeof(m_Inline))
    {
        m_Data = static_cast<unsigned char*>(std::malloc(size));
        if (!m_Data)
            throw std::bad_alloc();
    }
    if (data)
        std::memcpy(m_Data, data, size);
    else
        std::memset(m_Data, 0, size);
    SetScriptClassInternal(valueClass);
}

BoxedValue::~BoxedValue()
{
    if (m_Data != m_Inline)
        std::free(m_Data);
}

Ref<ScriptObject> Box(const ScriptClass* valueClass, const void* data)
{
    if (!valueClass)
        return nullptr;
    return Ref<ScriptObject>(new BoxedValue(valueClass, data, valueClass->valueSize));
}

// Null for a null reference or a non-box. The value's class is not checked, and the pointer dies
// with the box.
void* Unbox(ScriptObject* boxed) noexcept
{
    BoxedValue* b = dynamic_cast<BoxedValue*>(boxed);
    return b ? b->Data() : nullptr;
}
} // namespace OrvanEngine
