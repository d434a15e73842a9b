#pragma once
// A typed view of an array of engine-object references that the engine made (its
// element class is the one the call asked for, which C++ code does not name): the
// elements read as Ref<T>. Null when the engine answered no array.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"

namespace OrvanEngine
{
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
