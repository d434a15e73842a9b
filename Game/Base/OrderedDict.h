#pragma once
// An insertion-ordered dictionary: a vector of entries, with a hash index once
// it holds more than a few. Enumeration, "first entry" and positions follow the
// order in which keys were added; Remove keeps the order of the others, and a
// key added after a removal goes to the end. Lookups are constant time (a short
// scan while small), removal linear.
#include <algorithm>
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

    bool ContainsKey(const K& key) const { return Position(key) != kNone; }
    V* TryGet(const K& key)
    {
        const size_t at = Position(key);
        return at == kNone ? nullptr : &m_Entries[at].second;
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
    void Add(const K& key, V value)
    {
        const Claimed c = Claim(key);
        if (!c.added)
            ThrowArgument("An item with the same key has already been added.");
        m_Entries.emplace_back(key, std::move(value));
        Commit(c);
    }
    // Overwrites in place (the key keeps its position) or appends.
    void Set(const K& key, V value)
    {
        const Claimed c = Claim(key);
        if (!c.added)
        {
            m_Entries[c.at].second = std::move(value);
            return;
        }
        m_Entries.emplace_back(key, std::move(value));
        Commit(c);
    }
    // The value under the key, a default one added first when absent.
    V& operator[](const K& key)
    {
        const Claimed c = Claim(key);
        if (!c.added)
            return m_Entries[c.at].second;
        m_Entries.emplace_back(key, V());
        Commit(c);
        return m_Entries.back().second;
    }
    // Room for n entries without growing (the index, once made, is sized for them).
    void Reserve(size_t n)
    {
        m_Entries.reserve(n);
        if (Indexed() && n * 2 > m_Slots.size())
            Rehash(SlotsFor(n));
    }
    bool Remove(const K& key)
    {
        if (!Indexed())
        {
            const size_t at = Position(key);
            if (at == kNone)
                return false;
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(at));
            return true;
        }
        const size_t slot = Probe(key, HashOf(key));
        const size_t at = m_Slots[slot].position;
        if (at == kNone)
            return false;
        Vacate(slot);
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(at));
        for (Slot& s : m_Slots)
            if (s.position != kNone && s.position > at)
                --s.position;
        return true;
    }
    void Clear()
    {
        m_Entries.clear();
        m_Slots.clear();
    }

    // Position access (the out-of-range error outside).
    value_type& EntryAt(int32_t index) { return At(m_Entries, index); }
    const value_type& EntryAt(int32_t index) const { return At(const_cast<std::vector<value_type>&>(m_Entries), index); }

    iterator find(const K& key)
    {
        const size_t at = Position(key);
        return at == kNone ? m_Entries.end() : m_Entries.begin() + static_cast<std::ptrdiff_t>(at);
    }
    const_iterator find(const K& key) const { return const_cast<OrderedDict*>(this)->find(key); }
    iterator begin() noexcept { return m_Entries.begin(); }
    iterator end() noexcept { return m_Entries.end(); }
    const_iterator begin() const noexcept { return m_Entries.begin(); }
    const_iterator end() const noexcept { return m_Entries.end(); }

    // Up to this many entries a key is found by a scan and no index is kept:
    // most dictionaries (a prototype's stats, a record's few counters) stay
    // that small.
    static constexpr size_t kIndexFrom = 16;

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // The index: open addressing with linear probing over a power-of-two
    // table at most half full, each slot an entry's position and its key's
    // hash. No node or key copy per entry; empty while the entries are few.
    struct Slot
    {
        size_t hash = 0;
        size_t position = kNone;
    };
    struct Claimed
    {
        size_t at;
        bool added;
        size_t slot;
        size_t hash;
    };

    bool Indexed() const noexcept { return !m_Slots.empty(); }
    static size_t HashOf(const K& key)
    {
        // Mixed: identity hashes of small or aligned numbers would crowd the low bits.
        uint64_t h = static_cast<uint64_t>(KeyHash<K>()(key));
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return static_cast<size_t>(h);
    }
    static size_t SlotsFor(size_t entries)
    {
        size_t n = 32;
        while (n < entries * 2)
            n *= 2;
        return n;
    }
    // The slot holding the key, or the empty slot where it would go.
    size_t Probe(const K& key, size_t hash) const
    {
        const size_t mask = m_Slots.size() - 1;
        const KeyEqual<K> equal;
        for (size_t i = hash & mask;; i = (i + 1) & mask)
        {
            const Slot& s = m_Slots[i];
            if (s.position == kNone || (s.hash == hash && equal(m_Entries[s.position].first, key)))
                return i;
        }
    }
    void Place(const Slot& slot)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t i = slot.hash & mask;
        while (m_Slots[i].position != kNone)
            i = (i + 1) & mask;
        m_Slots[i] = slot;
    }
    void Rehash(size_t slotCount)
    {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(slotCount, Slot{});
        for (const Slot& s : old)
            if (s.position != kNone)
                Place(s);
    }
    // Empties a slot, moving later ones of its run back so every key stays
    // reachable from its home slot.
    void Vacate(size_t hole)
    {
        const size_t mask = m_Slots.size() - 1;
        for (size_t j = (hole + 1) & mask; m_Slots[j].position != kNone; j = (j + 1) & mask)
        {
            const size_t home = m_Slots[j].hash & mask;
            const bool staysBehindHole = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!staysBehindHole)
            {
                m_Slots[hole] = m_Slots[j];
                hole = j;
            }
        }
        m_Slots[hole] = Slot{};
    }
    size_t Position(const K& key) const
    {
        if (Indexed())
            return m_Slots[Probe(key, HashOf(key))].position;
        const KeyEqual<K> equal;
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (equal(m_Entries[i].first, key))
                return i;
        return kNone;
    }
    // Where the key is, or that it is new and where its slot will be. Makes or
    // grows the index as needed but records the new key only in Commit, once
    // its entry exists. One hash of the key.
    Claimed Claim(const K& key)
    {
        if (!Indexed())
        {
            if (const size_t at = Position(key); at != kNone)
                return {at, false, 0, 0};
            if (m_Entries.size() < kIndexFrom)
                return {m_Entries.size(), true, 0, 0};
            m_Slots.assign(SlotsFor(std::max(m_Entries.capacity(), m_Entries.size() + 1)), Slot{});
            for (size_t i = 0; i < m_Entries.size(); ++i)
                Place({HashOf(m_Entries[i].first), i});
        }
        const size_t hash = HashOf(key);
        size_t slot = Probe(key, hash);
        if (m_Slots[slot].position != kNone)
            return {m_Slots[slot].position, false, slot, hash};
        if ((m_Entries.size() + 1) * 2 > m_Slots.size())
        {
            Rehash(m_Slots.size() * 2);
            slot = Probe(key, hash);
        }
        return {m_Entries.size(), true, slot, hash};
    }
    void Commit(const Claimed& c)
    {
        if (Indexed())
            m_Slots[c.slot] = {c.hash, c.at};
    }

    std::vector<value_type> m_Entries;
    std::vector<Slot> m_Slots;
};
} // namespace Game
