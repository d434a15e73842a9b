/*
 * Tracks pooled objects in two lists: m_All holds those the pool made and still knows, m_Free
 * those waiting to be handed out. An object in m_All but not in m_Free is out with a caller. Get
 * takes from the back of m_Free and Release puts back there after the factory has reset the
 * object. Objects are matched by their handle id, and the pool takes no lock, so concurrent
 * callers must synchronise themselves.
 */
#pragma once
// The game's pool of reusable objects, made, reset and destroyed by a factory.
// Get hands out the object released (or made) last; an empty pool grows first:
// InitialSize objects when none was made yet, then by the growth policy.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Generic/PoolSupport.h"

namespace Game
{
// Create must return a live object with a non-null id, or growing fails. Recycle runs on each
// accepted release before the object becomes free. Clear calls Destroy for the objects in the
// pool's list, then ReleaseResources once.
template <class T>
class IPoolFactory
{
public:
    virtual ~IPoolFactory() = default;
    virtual T Create() = 0;
    virtual void ReleaseResources() = 0;
    virtual void Recycle(const T& item) = 0;
    virtual void Destroy(const T& item) = 0;
};

template <class T>
class ObjectPool
{
public:
    using Factory = std::shared_ptr<IPoolFactory<T>>;

    // Everything unset: Get raises the invalid-operation error of an empty stack.
    ObjectPool() = default;
    ObjectPool(Factory factory, int32_t initialSize, PoolGrowth growth, bool prewarm)
    {
        if (!factory)
            ThrowArgumentNull(pool_detail::MissingFactoryText(ToString()));
        if (initialSize <= 0)
            ThrowArgument("The initial size of " + ToString() + " must be above 0 (factory " + TextForm(factory) + ").");
        m_Factory = std::move(factory);
        m_InitialSize = initialSize;
        m_Growth = growth;
        if (prewarm)
            Prewarm();
    }

    T Get()
    {
        // Repeats until a live object turns up, since waiting ones may have been destroyed from
        // outside.
        for (;;)
        {
            if (m_Free.empty())
                Grow();
            // Still empty after growing means the count was 0: no initial size, or a growth policy
            // that adds nothing.
            if (m_Free.empty())
                ThrowInvalidOperation("Stack empty.");
            T item = m_Free.back();
            m_Free.pop_back();
            if (!pool_detail::Handle<T>::IsGone(item))
                return item;
            // Destroyed while it waited (a pool can outlive the objects its items were put under): it leaves the pool.
            const void* id = pool_detail::Handle<T>::Id(item);
            // Forgetting it here also corrects the count that growth uses; if all 4 objects made
            // turn out gone, the pool starts again at InitialSize.
            m_All.erase(std::remove_if(m_All.begin(), m_All.end(), [id](const T& e) { return pool_detail::Handle<T>::Id(e) == id; }), m_All.end());
        }
    }
    void Release(const T& item)
    {
        using H = pool_detail::Handle<T>;
        if (!H::Id(item))
            ThrowArgumentNull(pool_detail::MissingItemText(ToString()));
        if (!Holds(m_All, item))
        {
            LogError("Released an object that this pool did not make: " + ToString() + ", factory " + FactoryText());
            return;
        }
        // A second release is ignored; otherwise the object would be listed twice and handed to
        // two callers.
        if (Holds(m_Free, item))
            return;
        // Reset first: if this throws, the object still counts as out and is not handed out half
        // reset.
        m_Factory->Recycle(item);
        H::OnRecycled(item);
        m_Free.push_back(item);
    }
    void ReleaseAll()
    {
        // Works on a copy, because a Recycle that calls back into the pool could change m_All
        // during the loop.
        const std::vector<T> all = m_All;
        for (const T& item : all)
            if (!Holds(m_Free, item))
                Release(item);
    }
    // Makes InitialSize objects in an empty pool, but grows a filled one by its policy. Setting
    // the flag through set_Prewarmed makes nothing.
    void Prewarm()
    {
        Grow();
        m_Prewarmed = true;
    }
    // Destroys objects still out with callers too, so they must not be used afterwards. The next
    // Get starts again at InitialSize; the prewarmed flag is left as it was.
    void Clear()
    {
        if (m_All.size() != m_Free.size())
            LogWarning("Cleared while objects are still out: " + ToString() + ", factory " + FactoryText());
        const std::vector<T> all = m_All;
        if (m_Factory)
        {
            for (const T& item : all)
                m_Factory->Destroy(item);
            m_Factory->ReleaseResources();
        }
        m_All.clear();
        m_Free.clear();
    }

    int32_t get_InitialSize() const { return m_InitialSize; }
    void set_InitialSize(int32_t v) { m_InitialSize = v; }
    const Factory& get_Factory() const { return m_Factory; }
    void set_Factory(Factory f) { m_Factory = std::move(f); }
    PoolGrowth get_Growth() const { return m_Growth; }
    void set_Growth(PoolGrowth g) { m_Growth = g; }
    bool get_Prewarmed() const { return m_Prewarmed; }
    void set_Prewarmed(bool v) { m_Prewarmed = v; }
    int32_t CountAll() const { return static_cast<int32_t>(m_All.size()); }
    int32_t CountFree() const { return static_cast<int32_t>(m_Free.size()); }
    std::string ToString() const { return TypeNameOf<ObjectPool>(); }

private:
    static bool Holds(const std::vector<T>& list, const T& item)
    {
        const void* id = pool_detail::Handle<T>::Id(item);
        return std::any_of(list.begin(), list.end(), [id](const T& e) { return pool_detail::Handle<T>::Id(e) == id; });
    }
    std::string FactoryText() const { return m_Factory ? TextForm(m_Factory) : std::string(); }
    // The policy counts all objects made, not just free ones: from 4, AddTwiceCount adds 8 to
    // reach 12, then 24 to reach 36, while AddOne goes to 5 and 6.
    void Grow()
    {
        const size_t made = m_All.size();
        int64_t count = 0;
        if (made == 0)
            count = m_InitialSize;
        else if (m_Growth == PoolGrowth::AddTwiceCount)
            count = 2 * static_cast<int64_t>(made);
        else if (m_Growth == PoolGrowth::AddOne)
            count = 1;
        // A pool given a size through its setter but never a factory.
        if (count > 0 && !m_Factory)
            ThrowNullReference("No factory is set on " + ToString() + ".");
        for (int64_t i = 0; i < count; ++i)
        {
            T item = m_Factory->Create();
            // Objects made earlier in this loop stay in both lists when this throws; the failed
            // one enters neither.
            if (!pool_detail::Handle<T>::Id(item) || pool_detail::Handle<T>::IsGone(item))
                ThrowNullReference(pool_detail::FactoryMadeNothingText(FactoryText(), ToString()));
            m_All.push_back(item);
            m_Free.push_back(item);
        }
    }

    std::vector<T> m_All;
    std::vector<T> m_Free;
    int32_t m_InitialSize = 0;
    Factory m_Factory;
    PoolGrowth m_Growth = PoolGrowth::AddTwiceCount;
    bool m_Prewarmed = false;
};
} // namespace Game
