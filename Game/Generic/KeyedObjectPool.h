/*
 * Lends out items by key and takes them back for reuse, leaving creation, reset and destruction to
 * a factory. Get takes from the key's free stack and grows it when empty; Release checks that the
 * item belongs to the key, has the factory recycle it and pushes it back. Factory calls may
 * re-enter the pool and move its slots, so slots are looked up again by key after such calls.
 * Dispose destroys the created items, including those still lent out.
 */
#pragma once
// Reusable items grouped by a key (an enum value, or the prefab they copy).
// Per key the pool keeps every item it created and a stack of the free ones;
// Get hands out the newest free item and grows the key by a batch when none is
// free (the first batch: the key's size, else InitialSize; later ones by the
// growth policy).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Generic/PoolSupport.h"

namespace Game
{
// Create runs once for each new item and must return one with a non-null id. Recycle runs on
// release, before the item is free again. On disposal Destroy runs for each created item, and
// ReleaseResources follows after the last.
template <class TItem, class TKey>
class IKeyedObjectFactory
{
public:
    virtual ~IKeyedObjectFactory() = default;
    virtual TItem Create(const TKey& key) = 0;
    virtual void ReleaseResources() = 0;
    virtual void Recycle(const TItem& item) = 0;
    virtual void Destroy(const TItem& item) = 0;
};

template <class TItem, class TKey>
class IKeyedObjectPool
{
public:
    using Factory = std::shared_ptr<IKeyedObjectFactory<TItem, TKey>>;
    virtual ~IKeyedObjectPool() = default;
    virtual const Factory& get_Factory() const = 0;
    virtual TItem Get(const TKey& key) = 0;
    // The key must be the one the item was got with, since the pool searches only that key's
    // items.
    virtual void Release(const TItem& item, const TKey& key) = 0;
    virtual void Dispose() = 0;
    virtual PoolGrowth get_Growth() const = 0;
    virtual int32_t get_InitialSize() const = 0;
    virtual void Prewarm(const TKey& key) = 0;
    virtual void ReleaseAll() = 0;
};

template <class TItem, class TKey>
class KeyedObjectPool final : public IKeyedObjectPool<TItem, TKey>
{
public:
    using Factory = typename IKeyedObjectPool<TItem, TKey>::Factory;
    using KeySizes = std::shared_ptr<const OrderedDict<TKey, int32_t>>;

    KeyedObjectPool(Factory factory, int32_t initialSize, KeySizes keySizes, PoolGrowth growth, bool prewarm)
    {
        // The factory is tested first because the later messages include its text.
        if (!factory)
            ThrowArgumentNull(pool_detail::MissingFactoryText(ToString()));
        if (initialSize <= 0)
            ThrowArgument("The initial size of " + ToString() + " must be above 0 (factory " + TextForm(factory) + ").");
        m_Factory = std::move(factory);
        m_InitialSize = initialSize;
        m_Growth = growth;
        m_KeySizes = std::move(keySizes);
        if (m_KeySizes)
        {
            // All sizes are checked before the first Prewarm, so a bad size throws before the
            // factory has made anything.
            for (const auto& [key, size] : *m_KeySizes)
                if (size <= 0)
                    ThrowArgument("The first batch of key " + TextForm(key) + " in " + ToString() + " must be above 0 (factory " + FactoryText() + ").");
            // Prewarming covers only the keys listed in the sizes; without a size table the flag
            // has no effect.
            if (prewarm)
                for (const auto& entry : *m_KeySizes)
                    Prewarm(entry.first);
        }
    }

    const Factory& get_Factory() const override { return m_Factory; }
    PoolGrowth get_Growth() const override { return m_Growth; }
    int32_t get_InitialSize() const override { return m_InitialSize; }
    const KeySizes& get_KeySizes() const { return m_KeySizes; }

    TItem Get(const TKey& key) override
    {
        Slot& slot = EnsureKey(key);
        if (slot.free.empty())
            Grow(key);
        // Grow runs factory code that may add keys, so the earlier reference could dangle by now.
        Slot& s = m_Slots.Get(key);
        // Reached with no free item when the growth policy adds none, or when re-entrant factory
        // code took the new ones.
        if (s.free.empty())
            ThrowInvalidOperation("Stack empty.");
        TItem item = s.free.back();
        s.free.pop_back();
        return item;
    }
    void Release(const TItem& item, const TKey& key) override
    {
        using H = pool_detail::Handle<TItem>;
        if (!H::Id(item))
            ThrowArgumentNull(pool_detail::MissingItemText(ToString()));
        Slot* slot = m_Slots.TryGet(key);
        if (!slot)
            ThrowArgument("Cannot release " + TextForm(item) + " under key " + TextForm(key) + ": " + ToString() + " holds no such key.");
        // An item from another key or pool is logged and left alone, while a null item or an
        // unknown key throws.
        if (!Holds(slot->created, item))
        {
            LogError("Released an item not created for the key " + TextForm(key) + " by " + ToString() + ", " + FactoryText());
            return;
        }
        // A second release does nothing; pushing the item twice would let two callers get it at
        // once.
        if (Holds(slot->free, item))
            return;
        // The item is reset before it goes on the free stack, so nobody can get it half recycled.
        // The slot pointer from above is not used after this call.
        m_Factory->Recycle(item);
        H::OnRecycled(item);
        m_Slots.Get(key).free.push_back(item);
    }
    void ReleaseAll() override
    {
        // The items that are out are collected first, because Release changes the free lists and
        // its factory call may change m_Slots during the loop.
        std::vector<std::pair<TKey, TItem>> out;
        for (const auto& [key, slot] : m_Slots)
            for (const TItem& item : slot.created)
                if (!Holds(slot.free, item))
                    out.emplace_back(key, item);
        for (const auto& [key, item] : out)
            Release(item, key);
    }
    void Prewarm(const TKey& key) override
    {
        // Grows even when free items exist: with an initial size of 4 and AddTwiceCount, a first
        // call makes 4 items and a second adds 8.
        EnsureKey(key);
        Grow(key);
    }
    void Dispose() override
    {
        // A copy: a factory's Destroy may reach back into the pool.
        const OrderedDict<TKey, Slot> slots = m_Slots;
        for (const auto& [key, slot] : slots)
        {
            // Free items are a subset of the created ones without repeats, so differing sizes mean
            // that some are still lent out.
            if (slot.created.size() != slot.free.size())
                LogWarning("Disposed while items are still out: " + ToString() + ", " + FactoryText() + ", " + TextForm(key));
            for (const TItem& item : slot.created)
                m_Factory->Destroy(item);
        }
        m_Factory->ReleaseResources();
        // After this an old item can no longer be released: its key is unknown and Release throws.
        m_Slots.Clear();
    }

    // Inspection: items created and free under a key (0 for a key never used).
    int32_t CountCreated(const TKey& key) const
    {
        const Slot* s = m_Slots.TryGet(key);
        return s ? static_cast<int32_t>(s->created.size()) : 0;
    }
    int32_t CountFree(const TKey& key) const
    {
        const Slot* s = m_Slots.TryGet(key);
        return s ? static_cast<int32_t>(s->free.size()) : 0;
    }
    std::string ToString() const { return TypeNameOf<KeyedObjectPool>(); }

private:
    // An item stays in created until Dispose, whether it is free or lent out; free holds only
    // those ready for Get, newest at the back.
    struct Slot
    {
        std::vector<TItem> created;
        std::vector<TItem> free;
    };
    static bool Holds(const std::vector<TItem>& list, const TItem& item)
    {
        // Items are compared by handle id, not by value. The search is linear, so the cost of a
        // release rises with the number of items under the key.
        const void* id = pool_detail::Handle<TItem>::Id(item);
        return std::any_of(list.begin(), list.end(), [id](const TItem& e) { return pool_detail::Handle<TItem>::Id(e) == id; });
    }
    std::string FactoryText() const { return TextForm(m_Factory); }
    int32_t FirstBatch(const TKey& key) const
    {
        // A key missing from the size table falls back to the initial size.
        if (m_KeySizes)
            if (const int32_t* n = m_KeySizes->TryGet(key))
                return *n;
        return m_InitialSize;
    }
    // The returned reference holds only until m_Slots next changes.
    Slot& EnsureKey(const TKey& key)
    {
        if (Slot* s = m_Slots.TryGet(key))
            return *s;
        Slot s;
        s.created.reserve(static_cast<size_t>(FirstBatch(key)));
        s.free.reserve(static_cast<size_t>(FirstBatch(key)));
        m_Slots.Add(key, std::move(s));
        return m_Slots.Get(key);
    }
    void Grow(const TKey& key)
    {
        const size_t created = m_Slots.Get(key).created.size();
        int64_t count = 0;
        // The first batch ignores the growth policy. With a first batch of 4, AddTwiceCount then
        // adds 8 for a total of 12, then 24 for 36; AddOne goes from 4 to 5. The 64-bit count
        // keeps the doubling from overflowing.
        if (created == 0)
            count = FirstBatch(key);
        else if (m_Growth == PoolGrowth::AddTwiceCount)
            count = 2 * static_cast<int64_t>(created);
        else if (m_Growth == PoolGrowth::AddOne)
            count = 1;
        for (int64_t i = 0; i < count; ++i)
        {
            // The factory may reach the pool: look the slot up again after it.
            TItem item = m_Factory->Create(key);
            // If this throws partway through a batch, the items already made stay in the pool and
            // remain usable.
            if (!pool_detail::Handle<TItem>::Id(item))
                ThrowNullReference(pool_detail::FactoryMadeNothingText(FactoryText(), ToString()));
            Slot& s = m_Slots.Get(key);
            s.created.push_back(item);
            s.free.push_back(item);
        }
    }

    Factory m_Factory;
    int32_t m_InitialSize = 0;
    KeySizes m_KeySizes;
    PoolGrowth m_Growth = PoolGrowth::AddOne;
    OrderedDict<TKey, Slot> m_Slots;
};
} // namespace Game
