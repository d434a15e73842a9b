#pragma once
// Weak pointers: holders learn that their target is gone. The target makes one
// shared record pointing at itself and keeps its first reference; every weak
// pointer holds a further reference. When the target dies it clears the record's
// pointer and drops its reference; the last reference frees the record.
//
//   m_Shared = WeakPtr<Voice>::CreateSharedData(this, kMemAudio);   // in the target
//   WeakPtr<Voice> weak(m_Shared);                                  // in a holder
//   WeakPtr<Voice>::TargetDestroyed(m_Shared);                      // in ~Voice
//   if (Voice* v = weak.Get()) ...
#include <atomic>
#include <utility>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemoryLabel label) : ThreadSharedObject(label) {}

protected:
    ~WeakPtrSharedData() override = default;
};

template <class T>
class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(T* target, MemoryLabel label) : WeakPtrSharedData(label), m_Target(target) {}
        T* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
        void ClearTarget() { m_Target.store(nullptr, std::memory_order_release); }

    private:
        std::atomic<T*> m_Target;
    };

    static SharedData* CreateSharedData(T* target, MemoryLabel label)
    {
        return ORVAN_NEW(SharedData, label)(target, label);
    }

    // Called by the target as it is destroyed; forgets the target's reference.
    static void TargetDestroyed(SharedData*& data)
    {
        if (!data)
            return;
        data->ClearTarget();
        data->Release();
        data = nullptr;
    }

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& o) : WeakPtr(o.m_Data) {}
    WeakPtr(WeakPtr&& o) noexcept : m_Data(std::exchange(o.m_Data, nullptr)) {}
    ~WeakPtr() { Reset(); }

    WeakPtr& operator=(const WeakPtr& o)
    {
        if (m_Data != o.m_Data)
        {
            if (o.m_Data)
                o.m_Data->AddRef();
            Reset();
            m_Data = o.m_Data;
        }
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& o) noexcept
    {
        if (this != &o)
        {
            Reset();
            m_Data = std::exchange(o.m_Data, nullptr);
        }
        return *this;
    }

    void Reset()
    {
        if (m_Data)
            std::exchange(m_Data, nullptr)->Release();
    }

    // Null once the target is gone (or when the pointer was never set).
    T* Get() const { return m_Data ? m_Data->GetTarget() : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    const SharedData* GetSharedData() const { return m_Data; }

private:
    SharedData* m_Data = nullptr;
};
