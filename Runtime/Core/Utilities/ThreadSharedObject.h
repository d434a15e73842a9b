#pragma once
// Base of objects shared between threads: an atomic reference count that starts
// at 1 and the memory label the object was made under. The last Release runs the
// virtual destructor and frees the memory under that label.
//
//   Foo* foo = ORVAN_NEW(Foo, kMemFile)(kMemFile, ...);   // count 1
//   foo->AddRef();  ...  foo->Release();
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Memory/Memory.h"

class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemoryLabel label) : m_RefCount(1), m_Label(label) {}

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

    // Frees under the label given at construction.
    void Release() const { Release(m_Label); }
    void Release(MemoryLabel label) const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            ThreadSharedObject* self = const_cast<ThreadSharedObject*>(this);
            self->~ThreadSharedObject();
            FreeMemory(self, label);
        }
    }

    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemoryLabel GetMemoryLabel() const { return m_Label; }

protected:
    virtual ~ThreadSharedObject() = default;

private:
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    mutable std::atomic<int32_t> m_RefCount;
    MemoryLabel m_Label;
};
