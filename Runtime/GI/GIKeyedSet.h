#pragma once
// Sorted, de-duplicated vectors of records led by a 128-bit key, with a content
// key (the chained 128-bit hash of the sorted keys) that makes "nothing changed"
// one comparison, and a one-pass diff into added and removed records. Keys order
// as two unsigned 64-bit halves, first half first. Main thread only.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/SpookyHash.h"

struct GIKey
{
    uint64_t first = 0, second = 0;
    GIKey() = default;
    GIKey(uint64_t a, uint64_t b) : first(a), second(b) {}
    explicit GIKey(const Hash128& h) : first(h.hashData.u64[0]), second(h.hashData.u64[1]) {}
    Hash128 ToHash() const { return Hash128(first, second); }
    bool IsZero() const { return first == 0 && second == 0; }
    friend bool operator==(const GIKey& a, const GIKey& b) { return a.first == b.first && a.second == b.second; }
    friend bool operator!=(const GIKey& a, const GIKey& b) { return !(a == b); }
    friend bool operator<(const GIKey& a, const GIKey& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; }
};
static_assert(sizeof(GIKey) == 16);

struct GIHashRecord
{
    GIKey key;
};
struct GILightEntry
{
    GIKey key;   // the light key
    int32_t instanceID = 0;
};
struct GISystemEntry
{
    GIKey key;   // the data hash
    GIKey guid;  // the system's or probe set's GUID
};

// One step of the module's hash chain: the bytes hashed with h as the seeds.
inline GIKey ChainHash(const GIKey& h, const void* bytes, size_t length)
{
    uint64_t a = h.first, b = h.second;
    SpookyHash128(bytes, length, a, b);
    return GIKey(a, b);
}

// A value's bytes chained onto h.
template <class T>
GIKey ChainValue(const GIKey& h, const T& value)
{
    return ChainHash(h, &value, sizeof(T));
}

// A light or environment input in thousandths (v x 1000 + 0.5, toward zero), held inside int32, so that
// changes below the quantisation do not change the key.
inline int32_t QuantiseInput(float v)
{
    const double q = double(v) * 1000.0 + 0.5;
    if (!(q > double(INT32_MIN)) || !(q < double(INT32_MAX)))
        return q > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(q);
}

template <class Record>
class GIKeyedSet
{
public:
    const std::vector<Record>& Elements() const { return m_Elements; }
    size_t Size() const { return m_Elements.size(); }
    bool Empty() const { return m_Elements.empty(); }

    void Append(const Record& r)
    {
        m_Elements.push_back(r);
        m_NeedsSort = m_KeyStale = true;
    }
    void EnsureSorted()
    {
        if (m_NeedsSort && m_Elements.size() >= 2)
        {
            std::sort(m_Elements.begin(), m_Elements.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
            m_Elements.erase(std::unique(m_Elements.begin(), m_Elements.end(), [](const Record& a, const Record& b) { return a.key == b.key; }),
                             m_Elements.end());
        }
        m_NeedsSort = false;
    }
    const Record* Find(const GIKey& key)
    {
        EnsureSorted();
        auto it = std::lower_bound(m_Elements.begin(), m_Elements.end(), key, [](const Record& r, const GIKey& k) { return r.key < k; });
        return it != m_Elements.end() && it->key == key ? &*it : nullptr;
    }
    void EraseKey(const GIKey& key)
    {
        const Record* r = Find(key);
        if (!r)
            return;
        const size_t i = size_t(r - m_Elements.data());
        m_Elements[i] = m_Elements.back();
        m_Elements.pop_back();
        m_NeedsSort = m_KeyStale = true;
    }
    void EraseKeys(const std::vector<GIKey>& keys)
    {
        std::vector<size_t> positions;
        for (const GIKey& k : keys)
            if (const Record* r = Find(k))
                positions.push_back(size_t(r - m_Elements.data()));
        if (positions.empty())
            return;
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (size_t i = positions.size(); i-- > 0;)
        {
            m_Elements[positions[i]] = m_Elements.back();
            m_Elements.pop_back();
        }
        m_NeedsSort = m_KeyStale = true;
    }
    void Clear()
    {
        std::vector<Record>().swap(m_Elements);
        m_NeedsSort = m_KeyStale = true;
    }
    GIKey ContentKey()
    {
        if (!m_KeyStale)
            return m_ContentKey;
        EnsureSorted();
        GIKey h;
        for (const Record& r : m_Elements)
            h = ChainHash(h, &r.key, sizeof(GIKey));
        m_ContentKey = h;
        m_KeyStale = false;
        return h;
    }

private:
    std::vector<Record> m_Elements;
    bool m_NeedsSort = false;
    GIKey m_ContentKey;
    bool m_KeyStale = false;
};

using GIHashSet = GIKeyedSet<GIHashRecord>;
using GILightSet = GIKeyedSet<GILightEntry>;
using GISystemEntrySet = GIKeyedSet<GISystemEntry>;

// Current against wanted: wanted records missing from current go to added (the
// whole wanted record when AddedRecord is the wanted type, else its key as a hash
// record), current records missing from wanted go to removed. Equal content keys:
// 0 and both lists untouched. Returns the size of added plus removed.
template <class Current, class Wanted, class Added>
size_t GIDiff(GIKeyedSet<Current>& current, GIKeyedSet<Wanted>& wanted, std::vector<Added>& added, std::vector<Current>& removed)
{
    if (current.ContentKey() == wanted.ContentKey())
        return 0;
    current.EnsureSorted();
    wanted.EnsureSorted();
    const auto& c = current.Elements();
    const auto& w = wanted.Elements();
    const size_t before = added.size() + removed.size();
    size_t i = 0, j = 0;
    auto add = [&](const Wanted& r) {
        if constexpr (std::is_same_v<Added, Wanted>)
            added.push_back(r);
        else
            added.push_back(Added{r.key});
    };
    while (i < c.size() || j < w.size())
    {
        if (j == w.size() || (i < c.size() && c[i].key < w[j].key))
            removed.push_back(c[i++]);
        else if (i == c.size() || w[j].key < c[i].key)
            add(w[j++]);
        else
            ++i, ++j;
    }
    return added.size() + removed.size() - before;
}

// A sorted vector of GUIDs without duplicates (the albedo queues).
class GISortedGuids
{
public:
    void Insert(const GIKey& k)
    {
        auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), k);
        if (it == m_Keys.end() || *it != k)
            m_Keys.insert(it, k);
    }
    void Clear() { m_Keys.clear(); }
    bool Empty() const { return m_Keys.empty(); }
    size_t Size() const { return m_Keys.size(); }
    const std::vector<GIKey>& Keys() const { return m_Keys; }

private:
    std::vector<GIKey> m_Keys;
};
