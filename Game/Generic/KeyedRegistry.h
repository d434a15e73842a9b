#pragma once
// The game's registry of records by key. Keys are enums (by value), integers or
// texts (by content); entries enumerate in the order their keys were stored.
// Set under a present key replaces the value in place.
#include <cstdint>

#include "Game/Base/Errors.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
template <class TKey, class TValue>
class KeyedRegistry
{
public:
    using Map = OrderedDict<TKey, TValue>;
    virtual ~KeyedRegistry() = default;

    // The missing-key error for an absent key.
    const TValue& Get(const TKey& key) const { return m_Items.Get(key); }
    bool ContainsKey(const TKey& key) const { return m_Items.ContainsKey(key); }
    int32_t Count() const { return m_Items.Count(); }
    // Position in the storing order (the out-of-range error outside 0..Count-1).
    const TValue& GetAt(int32_t index) const { return m_Items.EntryAt(index).second; }
    void Set(const TKey& key, TValue value) { m_Items.Set(key, std::move(value)); }
    // The map itself: try-get lookups and enumeration.
    Map& Items() { return m_Items; }
    const Map& Items() const { return m_Items; }
    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    Map m_Items;
};
} // namespace Game
