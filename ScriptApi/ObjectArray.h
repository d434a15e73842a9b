#pragma once
// A typed view of an array of engine-object references that the engine made (its
// element class is the one the call asked for, which C++ code does not name): the
// elements read as Ref<T>. Null when the engine answered no array.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptTypes.h"

namespace OrvanEngine
{
namespace detail
{
// "Specified cast is not valid: <from> to <to>." (InvalidCastException).
[[noreturn]] void RaiseElementCast(const ScriptObject* object, const ScriptClass* to);
} // namespace detail

template <class T>
class ObjectArray
{
public:
    ObjectArray() = default;
    ObjectArray(std::nullptr_t) {}
    explicit ObjectArray(Ref<ArrayBase> array) : m_Array(std::move(array)) {}

    bool IsNullReference() const noexcept { return m_Array.IsNullReference(); }
    explicit operator bool() const noexcept { return !IsNullReference(); }
    friend bool operator==(const ObjectArray& a, std::nullptr_t) noexcept { return a.IsNullReference(); }

    int32_t Length() const { return Array()->Length(); }
    const ScriptClass* ElementClass() const { return Array()->ElementClass(); }
    Ref<T> operator[](int32_t index) const
    {
        Array()->CheckIndex(index);
        return Ref<T>(static_cast<T*>(m_Array->GetObject(index)));
    }
    ScriptObject* GetObject(int32_t index) const { return Array()->GetObject(index); }
    const Ref<ArrayBase>& GetArray() const noexcept { return m_Array; }

    // Array-reference style access: view->Length(), (*view)[i], for (r : *view).
    const ObjectArray* operator->() const { return this; }
    const ObjectArray& operator*() const { return *this; }

    class Iterator
    {
    public:
        Iterator(const ObjectArray* a, int32_t i) : m_A(a), m_I(i) {}
        Ref<T> operator*() const { return (*m_A)[m_I]; }
        Iterator& operator++()
        {
            ++m_I;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_I != o.m_I; }

    private:
        const ObjectArray* m_A;
        int32_t m_I;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, IsNullReference() ? 0 : Length()); }

    // The typed conversion of a found array: null stays null, and every element
    // must be null or a T, else the invalid-cast error (no array is answered).
    static ObjectArray Convert(Ref<ArrayBase> array)
    {
        if (!array.IsNullReference())
            for (int32_t i = 0, n = array->Length(); i < n; ++i)
                if (ScriptObject* o = array->GetObject(i); o && !dynamic_cast<T*>(o))
                    detail::RaiseElementCast(o, ScriptClassOf<T>());
        return ObjectArray(std::move(array));
    }

private:
    ArrayBase* Array() const
    {
        if (m_Array.IsNullReference()) [[unlikely]]
            ThrowNullReferenceForRef();
        return m_Array.Get();
    }
    Ref<ArrayBase> m_Array;
};
} // namespace OrvanEngine
