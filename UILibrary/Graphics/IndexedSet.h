#pragma once
// A list without duplicates that answers membership and removal in constant
// time. Removing any element but the last moves the last one into the hole, so
// the order is the order of addition only until the first such removal.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine::UI
{
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
class IndexedSet
{
public:
    int32_t Count() const noexcept { return static_cast<int32_t>(m_List.size()); }
    bool IsReadOnly() const noexcept { return false; }

    // For an item not yet held (callers that cannot exclude it use AddUnique).
    void Add(const T& item)
    {
        m_List.push_back(item);
        if (m_SpareNodes.empty())
        {
            m_Dictionary[item] = Count() - 1;
            return;
        }
        // A node given up by an earlier removal carries the new entry: no allocation.
        auto node = std::move(m_SpareNodes.back());
        m_SpareNodes.pop_back();
        node.key() = item;
        node.mapped() = Count() - 1;
        m_Dictionary.insert(std::move(node));
    }
    bool AddUnique(const T& item)
    {
        if (m_Dictionary.count(item) != 0)
            return false;
        Add(item);
        return true;
    }
    bool Remove(const T& item)
    {
        auto it = m_Dictionary.find(item);
        if (it == m_Dictionary.end())
            return false;
        RemoveAt(it->second);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        Release(m_List[static_cast<size_t>(index)]);
        if (index == Count() - 1)
            m_List.pop_back();
        else
        {
            m_List[static_cast<size_t>(index)] = std::move(m_List.back());
            m_List.pop_back();
            m_Dictionary[m_List[static_cast<size_t>(index)]] = index;
        }
    }
    const T& operator[](int32_t index) const
    {
        CheckIndex(index);
        return m_List[static_cast<size_t>(index)];
    }
    void Set(int32_t index, const T& item)
    {
        CheckIndex(index);
        Release(m_List[static_cast<size_t>(index)]);
        m_List[static_cast<size_t>(index)] = item;
        m_Dictionary[item] = index;
    }
    bool Contains(const T& item) const { return m_Dictionary.count(item) != 0; }
    int32_t IndexOf(const T& item) const
    {
        auto it = m_Dictionary.find(item);
        return it == m_Dictionary.end() ? -1 : it->second;
    }
    void Clear()
    {
        m_List.clear();
        while (!m_Dictionary.empty() && m_SpareNodes.size() < kMostSpareNodes)
            Keep(m_Dictionary.extract(m_Dictionary.begin()));
        m_Dictionary.clear();
    }
    template <class Out>
    void CopyTo(Out& array, int32_t arrayIndex) const
    {
        for (const T& item : m_List)
            array[arrayIndex++] = item;
    }
    template <class Pred>
    void RemoveAll(Pred&& match)
    {
        int32_t i = 0;
        while (i < Count())
        {
            const T item = m_List[static_cast<size_t>(i)];
            if (match(item))
                Remove(item);
            else
                ++i;
        }
    }
    // comparison(a, b) < 0 puts a first.
    template <class Cmp>
    void Sort(Cmp&& comparison)
    {
        std::sort(m_List.begin(), m_List.end(), [&](const T& a, const T& b) { return comparison(a, b) < 0; });
        for (int32_t i = 0; i < Count(); ++i)
            m_Dictionary[m_List[static_cast<size_t>(i)]] = i;
    }
    // Positions mean nothing to a set that reorders on removal.
    [[noreturn]] void Insert(int32_t, const T&)
    {
        RaiseScriptException(nullptr, "System", "NotSupportedException",
                             "Random Insertion is semantically invalid, since this structure does not guarantee ordering.");
    }
    // Walked by index; enumeration is not offered.
    [[noreturn]] void GetEnumerator() const
    {
        RaiseScriptException(nullptr, "System", "NotImplementedException", "The set is walked by index.");
    }

private:
    using Dictionary = std::unordered_map<T, int32_t, Hash, Eq>;
    // Sets emptied and filled again every frame keep their nodes, up to this many.
    static constexpr size_t kMostSpareNodes = 4096;

    // A spare node holds no item: what the item refers to is let go at once.
    void Keep(typename Dictionary::node_type node)
    {
        node.key() = T();
        m_SpareNodes.push_back(std::move(node));
    }
    void Release(const T& item)
    {
        auto node = m_Dictionary.extract(item);
        if (!node.empty() && m_SpareNodes.size() < kMostSpareNodes)
            Keep(std::move(node));
    }
    void CheckIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Count()))
            RaiseOutOfRangeException("Index was out of range. Must be non-negative and less than the size of the collection.");
    }

    std::vector<T> m_List;
    Dictionary m_Dictionary;
    std::vector<typename Dictionary::node_type> m_SpareNodes;
};
} // namespace OrvanEngine::UI
