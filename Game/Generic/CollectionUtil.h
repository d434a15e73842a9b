#pragma once
// Generic helpers over lists, dictionaries, enums and texts: random and
// weighted picks, extremes, enum stepping, store-or-add, copies, shuffles,
// statistics and dictionary texts. Dictionaries are OrderedDicts (or anything
// iterable as (key, value) pairs in insertion order); every random number comes
// from the game's random source.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Base/TypeName.h"

namespace Game
{
namespace collection_detail
{
// Half-to-even rounding of x·100, then /100 (the probability check).
float RoundPercent(float total);
std::string EntryText(const std::string& key, const std::string& value);
} // namespace collection_detail

struct CollectionUtil
{
    // ---- Random picks -------------------------------------------------------
    // An empty list: the index-out-of-range error.
    template <class List>
    static const auto& PickRandom(const List& list)
    {
        const int32_t i = GameRandom::RangeInt(0, static_cast<int32_t>(list.size()));
        return ElementAt(const_cast<List&>(list), i);
    }
    template <GameEnum E>
    static E RandomEnumValue()
    {
        const std::vector<E> values = EnumValues<E>();
        return PickRandom(values);
    }
    // Integer weights. A roll wraps into [0, total] as an unsigned number;
    // without one the roll is drawn. The first entry whose running sum reaches
    // the roll wins, and an entry of weight 0 only ever wins when its running
    // sum equals the roll: an unweighted first entry is never picked by a drawn
    // roll (draws are over [1, total]). Empty: T's default.
    template <class T>
    static T PickWeighted(const OrderedDict<T, int32_t>& weights, std::optional<int32_t> roll = std::nullopt)
    {
        int64_t total = 0;
        for (const auto& e : weights)
            total += e.second;
        int64_t r;
        if (roll)
            r = total < 0 ? 0 : static_cast<int64_t>(static_cast<uint32_t>(*roll) % static_cast<uint64_t>(total + 1));
        else
            r = total <= 0 ? 0 : GameRandom::RangeInt(1, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX - 1)) + 1);
        int64_t sum = 0;
        for (const auto& [key, weight] : weights)
        {
            sum += weight;
            if (sum >= r)
                return key;
        }
        return T();
    }
    // Probabilities that must add up to 1 (to two places); otherwise an error
    // is logged and T's default comes back.
    template <class T>
    static T PickWeighted(const OrderedDict<T, float>& probabilities)
    {
        float total = 0;
        for (const auto& e : probabilities)
            total += e.second;
        if (collection_detail::RoundPercent(total) != 1.0f)
        {
            LogError("Weighted pick: the probabilities add up to " + ToText(total) + ", not 1.");
            return T();
        }
        const float r = GameRandom::Range(0.0f, 1.0f);
        float sum = 0;
        for (const auto& [key, p] : probabilities)
        {
            sum += p;
            if (r <= sum)
                return key;
        }
        return T();
    }
    // The key with the largest value; ties keep the earlier key.
    template <class T>
    static T KeyOfMax(const OrderedDict<T, double>& values)
    {
        double best = std::numeric_limits<double>::lowest();
        T key{};
        for (const auto& [k, v] : values)
            if (v > best)
            {
                best = v;
                key = k;
            }
        return key;
    }
    template <class T>
    static T KeyOfMax(const OrderedDict<T, int32_t>& values)
    {
        int32_t best = std::numeric_limits<int32_t>::min();
        T key{};
        for (const auto& [k, v] : values)
            if (v > best)
            {
                best = v;
                key = k;
            }
        return key;
    }

    // ---- Enums --------------------------------------------------------------
    template <GameEnum E>
    static E NextEnumValue(E value)
    {
        const std::vector<E> v = EnumValues<E>();
        const auto it = std::find(v.begin(), v.end(), value);
        const size_t i = it == v.end() ? 0 : static_cast<size_t>(it - v.begin()) + 1;
        return i >= v.size() ? v.front() : v[i];
    }
    template <GameEnum E>
    static E PreviousEnumValue(E value)
    {
        const std::vector<E> v = EnumValues<E>();
        const auto it = std::find(v.begin(), v.end(), value);
        const ptrdiff_t i = it == v.end() ? -1 : it - v.begin();
        return i < 1 ? v.back() : v[static_cast<size_t>(i - 1)];
    }
    // An exact member name, else (null, empty, unknown) the zero value.
    template <GameEnum E>
    static E ParseEnum(const NullableText& text)
    {
        E v{};
        if (text && TryParseEnumName(*text, v))
            return v;
        return E(0);
    }

    // ---- Order and comparison -------------------------------------------------
    // Fisher-Yates from the end; 0 or 1 element draws nothing.
    template <class List>
    static List& Shuffle(List& list)
    {
        for (int32_t n = static_cast<int32_t>(list.size()); n > 1;)
        {
            const int32_t k = GameRandom::RangeInt(0, n);
            --n;
            std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
        }
        return list;
    }
    template <class T>
    static void Swap(T& a, T& b) { std::swap(a, b); }
    // Same count, and every element of the first equals some element of the second.
    template <class T>
    static bool SameElements(const std::vector<T>& a, const std::vector<T>& b)
    {
        if (a.size() != b.size())
            return false;
        for (const T& x : a)
            if (std::find(b.begin(), b.end(), x) == b.end())
                return false;
        return true;
    }
    // Null stays null; the first UTF-16 unit upper-cased (invariant culture).
    static NullableText Capitalize(const NullableText& text)
    {
        if (!text)
            return std::nullopt;
        return UpperFirst(*text);
    }

    // ---- Dictionaries -------------------------------------------------------
    template <class K, class V>
    static std::optional<K> FirstKey(const OrderedDict<K, V>& d)
    {
        if (d.empty())
            return std::nullopt;
        return d.begin()->first;
    }
    template <class K, class V>
    static std::optional<V> FirstValue(const OrderedDict<K, V>& d)
    {
        if (d.empty())
            return std::nullopt;
        return d.begin()->second;
    }
    template <class K, class V>
    static std::optional<K> RandomKey(const OrderedDict<K, V>& d)
    {
        if (d.empty())
            return std::nullopt;
        return d.EntryAt(GameRandom::RangeInt(0, d.Count())).first;
    }
    template <class K, class V>
    static std::optional<V> RandomValue(const OrderedDict<K, V>& d)
    {
        if (d.empty())
            return std::nullopt;
        return d.EntryAt(GameRandom::RangeInt(0, d.Count())).second;
    }
    // 0 for an absent key (integer and float values).
    template <class K, class V>
        requires(std::is_arithmetic_v<V>)
    static V GetValueOrDefault(const OrderedDict<K, V>& d, const K& key)
    {
        const V* v = d.TryGet(key);
        return v ? *v : V(0);
    }
    template <class K, class V>
    static V GetValueOr(const OrderedDict<K, V>& d, const K& key, V fallback)
    {
        const V* v = d.TryGet(key);
        return v ? *v : fallback;
    }
    template <class K, class V>
    static void SetOrAdd(OrderedDict<K, V>& d, const K& key, V value) { d.Set(key, std::move(value)); }
    // A missing function on the path taken: the null-reference error, nothing changed.
    template <class K, class V>
    static void AddOrUpdate(OrderedDict<K, V>& d, const K& key, const std::function<V()>& create, const std::function<V(const V&)>& update)
    {
        // The function may change the dictionary: compute first, then store.
        if (const V* v = d.TryGet(key))
        {
            V updated = Deref(update ? &update : nullptr)(V(*v));
            d.Set(key, std::move(updated));
        }
        else
        {
            V created = Deref(create ? &create : nullptr)();
            d.Set(key, std::move(created));
        }
    }
    // With skip-existing set, keys the target holds keep their values; else the
    // source's values replace them.
    template <class K, class V>
    static void CopyEntries(OrderedDict<K, V>& target, const OrderedDict<K, V>& source, bool skipExisting)
    {
        const OrderedDict<K, V> snapshot = source; // the target may be the source
        for (const auto& [k, v] : snapshot)
            if (!skipExisting || !target.ContainsKey(k))
                target.Set(k, v);
    }
    // Untyped table to typed dictionary: keys and values must convert (the
    // invalid-cast error otherwise).
    template <class K, class V>
    static OrderedDict<K, V> ToDictionary(const JsonValue::Object& table)
    {
        OrderedDict<K, V> out;
        for (const auto& [k, v] : table)
        {
            V value{};
            const std::string text = JsonWrite(v);
            JsonPopulate(text, value);
            out.Set(JsonKey<K>::FromText(k), std::move(value));
        }
        return out;
    }

    // ---- Lists --------------------------------------------------------------
    template <class T>
    static bool IsValidIndex(const std::vector<T>* list, int32_t index)
    {
        if (index < 0)
            return false;
        return static_cast<size_t>(index) < Deref(list).size();
    }
    // Both missing: none; one: a copy of it; both: first's elements then second's.
    template <class T>
    static std::optional<std::vector<T>> Merge(const std::vector<T>* first, const std::vector<T>* second)
    {
        if (!first && !second)
            return std::nullopt;
        std::vector<T> out;
        if (first)
            out = *first;
        if (second)
            out.insert(out.end(), second->begin(), second->end());
        return out;
    }
    // The first element matching is replaced by the item; none: appended.
    template <class T, class P>
    static void ReplaceOrAdd(std::vector<T>& list, T item, P&& match)
    {
        auto it = std::find_if(list.begin(), list.end(), match);
        if (it == list.end())
            list.push_back(std::move(item));
        else
            *it = std::move(item);
    }
    // An empty list: the out-of-range error, nothing changed.
    template <class T>
    static T RemoveLast(std::vector<T>& list)
    {
        T last = At(list, static_cast<int32_t>(list.size()) - 1);
        list.pop_back();
        return last;
    }
    template <class C>
    static auto ToList(const C& source)
    {
        return std::vector<std::remove_cvref_t<decltype(*std::begin(source))>>(std::begin(source), std::end(source));
    }
    // Clears the destination and fills it from the source; a missing source
    // leaves the destination untouched.
    template <class Src, class Dst>
    static void CopyInto(const Src* source, Dst& destination)
    {
        if (!source)
            return;
        const Src copy = *source; // the destination may be the source
        destination.clear();
        for (const auto& e : copy)
            destination.push_back(e);
    }

    // ---- Texts of dictionaries ----------------------------------------------
    // "[k: v], [k: v]".
    template <class K, class V>
    static std::string ToEntryText(const OrderedDict<K, V>& d)
    {
        std::string out;
        bool first = true;
        for (const auto& [k, v] : d)
        {
            if (!first)
                out += ", ";
            first = false;
            out += collection_detail::EntryText(TextForm(k), TextForm(v));
        }
        return out;
    }
    // "k = v" per entry, each ending with a line break (one per line) or "; ".
    template <class K, class V>
    static std::string ToLinesText(const OrderedDict<K, V>& d, bool onePerLine)
    {
        std::string out;
        for (const auto& [k, v] : d)
            out += TextForm(k) + " = " + TextForm(v) + (onePerLine ? "\n" : "; ");
        return out;
    }
};

struct MathUtil
{
    template <class T>
    static bool IsBetween(const T& value, const T& min, const T& max) { return !(value < min) && !(max < value); }
    // Above the upper bound: the lower; below the lower: the upper.
    template <class T>
    static T Wrap(const T& value, const T& lower, const T& upper)
    {
        if (upper < value)
            return lower;
        if (value < lower)
            return upper;
        return value;
    }
    // Selection sampling from the end: `count` elements in descending index
    // order, or the list itself when it has no more than `count`.
    template <class T>
    static const std::vector<T>& PickRandomSubset(const std::vector<T>& list, int32_t count, std::vector<T>& result)
    {
        const int32_t total = static_cast<int32_t>(list.size());
        if (total <= count)
            return list;
        result.clear();
        int32_t needed = count;
        for (int32_t remaining = total; remaining > 0; --remaining)
        {
            const int32_t index = remaining - 1;
            if (needed > 0 && (needed == remaining || static_cast<float>(needed) / static_cast<float>(remaining) > GameRandom::Range(0.0f, 1.0f)))
            {
                result.push_back(list[static_cast<size_t>(index)]);
                --needed;
            }
        }
        return result;
    }
    // Integer selectors: 0 for a missing or empty sequence.
    template <class Seq, class F>
        requires std::is_same_v<std::invoke_result_t<F, decltype(*std::begin(std::declval<const Seq&>()))>, int32_t>
    static int32_t MaxOf(const Seq* seq, F&& selector)
    {
        if (!seq || std::begin(*seq) == std::end(*seq))
            return 0;
        int32_t best = std::numeric_limits<int32_t>::min();
        for (const auto& e : *seq)
            best = std::max(best, selector(e));
        return best;
    }
    template <class Seq, class F>
        requires std::is_same_v<std::invoke_result_t<F, decltype(*std::begin(std::declval<const Seq&>()))>, int32_t>
    static int32_t MinOf(const Seq* seq, F&& selector)
    {
        if (!seq || std::begin(*seq) == std::end(*seq))
            return 0;
        int32_t best = std::numeric_limits<int32_t>::max();
        for (const auto& e : *seq)
            best = std::min(best, selector(e));
        return best;
    }
    // Float selectors: NaN for a missing or empty sequence; NaN values never kept.
    template <class Seq, class F>
        requires std::is_same_v<std::invoke_result_t<F, decltype(*std::begin(std::declval<const Seq&>()))>, float>
    static float MaxOf(const Seq* seq, F&& selector)
    {
        if (!seq || std::begin(*seq) == std::end(*seq))
            return std::numeric_limits<float>::quiet_NaN();
        float best = std::numeric_limits<float>::lowest();
        for (const auto& e : *seq)
        {
            const float v = selector(e);
            if (v > best)
                best = v;
        }
        return best;
    }
    template <class Seq, class F>
        requires std::is_same_v<std::invoke_result_t<F, decltype(*std::begin(std::declval<const Seq&>()))>, float>
    static float MinOf(const Seq* seq, F&& selector)
    {
        if (!seq || std::begin(*seq) == std::end(*seq))
            return std::numeric_limits<float>::quiet_NaN();
        float best = std::numeric_limits<float>::max();
        for (const auto& e : *seq)
        {
            const float v = selector(e);
            if (v < best)
                best = v;
        }
        return best;
    }
    // 0 for a missing or empty sequence. Integer sums wrap at 32 bits.
    template <class Seq, class F>
    static float AverageOf(const Seq* seq, F&& selector)
    {
        if (!seq || std::begin(*seq) == std::end(*seq))
            return 0.0f;
        using R = std::invoke_result_t<F, decltype(*std::begin(*seq))>;
        int64_t count = 0;
        if constexpr (std::is_integral_v<R>)
        {
            uint32_t sum = 0;
            for (const auto& e : *seq)
            {
                sum += static_cast<uint32_t>(selector(e));
                ++count;
            }
            return static_cast<float>(static_cast<int32_t>(sum)) / static_cast<float>(count);
        }
        else
        {
            float sum = 0;
            for (const auto& e : *seq)
            {
                sum += static_cast<float>(selector(e));
                ++count;
            }
            return sum / static_cast<float>(count);
        }
    }
};
} // namespace Game
