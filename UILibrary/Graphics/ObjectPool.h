#pragma once
// Pools of reusable objects: UiObjectPool, a stack with optional actions on
// handing out and taking back, and ListPool, one class-wide pool of script lists
// per element type so that per-frame work reuses its temporary lists.
#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine::UI
{
template <class T>
class UiObjectPool
{
public:
    using Action = std::function<void(const Ref<T>&)>;
    explicit UiObjectPool(Action actionOnGet = nullptr, Action actionOnRelease = nullptr)
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease))
    {
    }

    int32_t countAll() const noexcept { return m_CountAll; }
    int32_t countInactive() const noexcept { return static_cast<int32_t>(m_Stack.size()); }
    int32_t countActive() const noexcept { return countAll() - countInactive(); }

    Ref<T> Get()
    {
        Ref<T> element;
        if (m_Stack.empty())
        {
            element = New<T>();
            ++m_CountAll;
        }
        else
        {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        }
        if (m_ActionOnGet)
            m_ActionOnGet(element);
        return element;
    }
    void Release(const Ref<T>& element)
    {
        // Only the top is compared: a cheap guard against the common double release.
        if (!m_Stack.empty() && m_Stack.back().Get() == element.Get())
            Debug::LogError("Internal error. Trying to destroy object that is already released to pool.");
        if (m_ActionOnRelease)
            m_ActionOnRelease(element);
        m_Stack.push_back(element);
    }

private:
    std::vector<Ref<T>> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int32_t m_CountAll = 0;
};

template <class T>
class ListPool
{
public:
    static Ref<List<T>> Get() { return Pool().Get(); }
    static void Release(const Ref<List<T>>& list) { Pool().Release(list); }

private:
    static UiObjectPool<List<T>>& Pool()
    {
        // Lives for the run, as the lists it hands out may.
        static UiObjectPool<List<T>>* const s_ListPool = new UiObjectPool<List<T>>(nullptr, [](const Ref<List<T>>& l) { l->Clear(); });
        return *s_ListPool;
    }
};

// A pooled list for the length of a scope.
template <class T>
class PooledList
{
public:
    PooledList() : m_List(ListPool<T>::Get()) {}
    ~PooledList() { ListPool<T>::Release(m_List); }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;
    const Ref<List<T>>& get() const noexcept { return m_List; }
    List<T>* operator->() const noexcept { return m_List.Get(); }
    List<T>& operator*() const noexcept { return *m_List.Get(); }

private:
    Ref<List<T>> m_List;
};

// Raises the list's capacity so that appends up to it do not reallocate.
template <class T>
void EnsureListCapacity(List<T>& list, int32_t capacity)
{
    if (list.Capacity() >= capacity)
        return;
    Ref<Array<T>> bigger = New<Array<T>>(capacity);
    for (int32_t i = 0; i < list.Count(); ++i)
        (*bigger)[i] = list[i];
    list._items = bigger;
}
} // namespace OrvanEngine::UI
