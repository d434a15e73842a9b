#pragma once
// The game's insertion-ordered map: a key list, a value list at the same
// positions and a hash index of positions. Get rebuilds the index when its size
// differs from the key list's; Remove shifts the later keys one position
// forward. Add of a present key is refused with the argument error (Set is the
// form that replaces).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
template <class K, class V>
class OrderedMap
{
public:
    OrderedMap() = default;
    OrderedMap(const OrderedMap&) = default;
    OrderedMap& operator=(const OrderedMap&) = default;
    // Copy of a map that may be missing: the null-reference error.
    static OrderedMap CopyOf(const OrderedMap* other) { return Deref(other); }

    const V& operator[](const K& key) { return Get(key); }
    int32_t Count() const { return static_cast<int32_t>(m_Keys.size()); }
    const K& GetKeyAt(int32_t position) const { return At(const_cast<std::vector<K>&>(m_Keys), position); }
    const V& GetValueAt(int32_t position) const { return At(const_cast<std::vector<V>&>(m_Values), position); }
    bool ContainsKey(const K& key) const
    {
        for (const K& k : m_Keys)
            if (KeyEqual<K>()(k, key))
                return true;
        return false;
    }
    const V& Get(const K& key)
    {
        if (m_Index.size() != m_Keys.size())
            RebuildIndex();
        auto it = m_Index.find(key);
        if (it == m_Index.end())
            ThrowKeyNotFound("The given key was not present in the dictionary.");
        return m_Values[it->second];
    }
    void Add(const K& key, V value)
    {
        if (m_Index.find(key) != m_Index.end())
            ThrowArgument("An item with the same key has already been added.");
        m_Keys.push_back(key);
        m_Values.push_back(std::move(value));
        m_Index.emplace(key, static_cast<int32_t>(m_Keys.size() - 1));
    }
    void Set(const K& key, V value)
    {
        auto it = m_Index.find(key);
        if (it == m_Index.end())
            Add(key, std::move(value));
        else
            m_Values[static_cast<size_t>(it->second)] = std::move(value);
    }
    // An absent key: the out-of-range error, nothing changed.
    bool Remove(const K& key)
    {
        int32_t position = -1;
        for (size_t i = 0; i < m_Keys.size(); ++i)
            if (KeyEqual<K>()(m_Keys[i], key))
            {
                position = static_cast<int32_t>(i);
                break;
            }
        if (position < 0)
            ThrowArgumentOutOfRange("Index was out of range. Must be non-negative and less than the size of the collection.");
        m_Keys.erase(m_Keys.begin() + position);
        m_Values.erase(m_Values.begin() + position);
        const bool held = m_Index.erase(key) != 0;
        for (size_t i = static_cast<size_t>(position); i < m_Keys.size(); ++i)
            m_Index[m_Keys[i]] = static_cast<int32_t>(i);
        return held;
    }
    void Clear()
    {
        m_Keys.clear();
        m_Values.clear();
        m_Index.clear();
    }
    void RebuildIndex()
    {
        m_Index.clear();
        for (size_t i = 0; i < m_Keys.size(); ++i)
            m_Index[m_Keys[i]] = static_cast<int32_t>(i);
    }

protected:
    std::vector<K> m_Keys;
    std::vector<V> m_Values;
    std::unordered_map<K, int32_t, KeyHash<K>, KeyEqual<K>> m_Index;
};
} // namespace Game
