#pragma once
// An insertion-ordered dictionary: a hash index over a vector of entries.
// Enumeration, "first entry" and positions follow the order in which keys were
// added; Remove keeps the order of the others, and a key added after a removal
// goes to the end. Lookups are constant time, removal linear.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Base/Errors.h"

namespace Game
{
// Keys: enums compare by value, texts by content, Refs by identity.
template <class K, class = void>
struct KeyHash : std::hash<K>
{
};
template <class T>
struct KeyHash<OrvanEngine::Ref<T>>
{
    size_t operator()(const OrvanEngine::Ref<T>& r) const noexcept { return std::hash<const void*>()(r.Get()); }
};
template <class K>
struct KeyEqual : std::equal_to<K>
{
};
template <class T>
struct KeyEqual<OrvanEngine::Ref<T>>
{
    bool operator()(const OrvanEngine::Ref<T>& a, const OrvanEngine::Ref<T>& b) const noexcept { return a.Get() == b.Get(); }
};

template <class K, class V>
class OrderedDict
{
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedDict() = default;
    OrderedDict(std::initializer_list<value_type> entries)
    {
        for (const value_type& e : entries)
            Add(e.first, e.second);
    }

    int32_t Count() const noexcept { return static_cast<int32_t>(m_Entries.size()); }
    size_t size() const noexcept { return m_Entries.size(); }
    bool empty() const noexcept { return m_Entries.empty(); }

    bool ContainsKey(const K& key) const { return m_Index.find(key) != m_Index.end(); }
    V* TryGet(const K& key)
    {
        auto it = m_Index.find(key);
        return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
    }
    const V* TryGet(const K& key) const { return const_cast<OrderedDict*>(this)->TryGet(key); }
    bool TryGetValue(const K& key, V& out) const
    {
        const V* v = TryGet(key);
        if (v)
            out = *v;
        return v != nullptr;
    }
    // The value, or the missing-key error.
    V& Get(const K& key)
    {
        V* v = TryGet(key);
        if (!v)
            ThrowKeyNotFound("The given key was not present in the dictionary.");
        return *v;
    }
    const V& Get(const K& key) const { return const_cast<OrderedDict*>(this)->Get(key); }
    // Adds a new key; a present key is the argument error.
    // One hash of the key per call: the index is asked once whether it has it.
    void Add(const K& key, V value)
    {
        if (!m_Index.try_emplace(key, m_Entries.size()).second)
            ThrowArgument("An item with the same key has already been added.");
        m_Entries.emplace_back(key, std::move(value));
    }
    // Overwrites in place (the key keeps its position) or appends.
    void Set(const K& key, V value)
    {
        auto [it, added] = m_Index.try_emplace(key, m_Entries.size());
        if (added)
            m_Entries.emplace_back(key, std::move(value));
        else
            m_Entries[it->second].second = std::move(value);
    }
    // The value under the key, a default one added first when absent.
    V& operator[](const K& key)
    {
        auto [it, added] = m_Index.try_emplace(key, m_Entries.size());
        if (!added)
            return m_Entries[it->second].second;
        m_Entries.emplace_back(key, V());
        return m_Entries.back().second;
    }
    // Room for n entries without growing.
    void Reserve(size_t n)
    {
        m_Entries.reserve(n);
        m_Index.reserve(n);
    }
    bool Remove(const K& key)
    {
        auto it = m_Index.find(key);
        if (it == m_Index.end())
            return false;
        const size_t at = it->second;
        m_Index.erase(it);
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(at));
        for (size_t i = at; i < m_Entries.size(); ++i)
            m_Index[m_Entries[i].first] = i;
        return true;
    }
    void Clear()
    {
        m_Entries.clear();
        m_Index.clear();
    }

    // Position access (the out-of-range error outside).
    value_type& EntryAt(int32_t index) { return At(m_Entries, index); }
    const value_type& EntryAt(int32_t index) const { return At(const_cast<std::vector<value_type>&>(m_Entries), index); }

    iterator find(const K& key)
    {
        auto it = m_Index.find(key);
        return it == m_Index.end() ? m_Entries.end() : m_Entries.begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    const_iterator find(const K& key) const { return const_cast<OrderedDict*>(this)->find(key); }
    iterator begin() noexcept { return m_Entries.begin(); }
    iterator end() noexcept { return m_Entries.end(); }
    const_iterator begin() const noexcept { return m_Entries.begin(); }
    const_iterator end() const noexcept { return m_Entries.end(); }

private:
    std::vector<value_type> m_Entries;
    std::unordered_map<K, size_t, KeyHash<K>, KeyEqual<K>> m_Index;
};
} // namespace Game
