#pragma once
// Base of objects shared between threads: a virtual destructor and an atomic
// reference count that is 1 when the object is made.
#include <atomic>

#include "Runtime/Core/Memory/Memory.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;
    virtual ~ThreadSharedObject() = default;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Lowers the count; at zero destroys the object and frees it under the label.
    void Release(MemoryLabel label)
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            this->~ThreadSharedObject();
            FreeMemory(this, label);
        }
    }

private:
    std::atomic<int> m_RefCount{1};
};
