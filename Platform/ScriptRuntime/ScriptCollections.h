#pragma once
// The untyped collections and the date of the core library: System.Collections
// Hashtable and ArrayList (entries and items kept in insertion order) and
// System.DateTime (100-nanosecond ticks counted from 0001-01-01, with a kind).
#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
class ScriptImageBuilder;

// What a date's ticks count: a wall-clock time of no stated zone, UTC, or the
// local time of the C library's zone. A full word, so a date has no padding bytes
// (boxed keys compare by their bytes).
enum class DateTimeKind : int64_t
{
    NoZone = 0,
    Utc = 1,
    Local = 2,
};

struct DateTime
{
    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::NoZone;
    // 2001-01-01 00:00 UTC, the platform's reference date.
    static constexpr int64_t kTicksAt2001 = 631139040000000000;
    // 9999-12-31, the last tick a date holds.
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    // The platform's dates: seconds since the reference date. The offset is rounded
    // to the nearest tick and added as an integer (a double sum near 6e17 would keep
    // only every 128th tick); outside the range, the first or last tick.
    static DateTime FromSecondsSince2001(double seconds)
    {
        const double offset = seconds * 10000000.0;
        if (!(offset > -static_cast<double>(kTicksAt2001)))
            return DateTime{0};
        if (offset >= static_cast<double>(kMaxTicks - kTicksAt2001))
            return DateTime{kMaxTicks};
        const double whole = offset < 0 ? -static_cast<double>(static_cast<int64_t>(0.5 - offset)) : static_cast<double>(static_cast<int64_t>(offset + 0.5));
        return DateTime{kTicksAt2001 + static_cast<int64_t>(whole)};
    }
    double SecondsSince2001() const { return static_cast<double>(ticks - kTicksAt2001) / 10000000.0; }

    // Through the C library's zone (TZ, as tzset read it). A date of no stated zone
    // is read as UTC, as this runtime has always read dates.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
};

// Keys match as the core library's Equals does for the kinds kept here:
// strings by their text, boxed values by class and bytes, everything else by identity.
bool ScriptKeysEqual(const ScriptObject* a, const ScriptObject* b);

class Hashtable final : public ScriptObject, public IDictionary
{
public:
    using Entry = std::pair<Ref<ScriptObject>, Ref<ScriptObject>>;

    // A null key raises ArgumentNullException, a key already there ArgumentException.
    void Add(const Ref<ScriptObject>& key, const Ref<ScriptObject>& value);
    // Null when the key is not there.
    Ref<ScriptObject> get_Item(const Ref<ScriptObject>& key) const;
    void set_Item(const Ref<ScriptObject>& key, const Ref<ScriptObject>& value);
    bool ContainsKey(const Ref<ScriptObject>& key) const;
    void Remove(const Ref<ScriptObject>& key);
    int32_t get_Count() const { return static_cast<int32_t>(m_Entries.size()); }
    void Clear() { m_Entries.clear(); }
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    std::vector<Entry>::const_iterator FindEntry(const ScriptObject* key) const;
    std::vector<Entry> m_Entries;
};

class ArrayList final : public ScriptObject, public IList
{
public:
    int32_t Add(const Ref<ScriptObject>& value);
    Ref<ScriptObject> get_Item(int32_t index) const;   // IndexOutOfRange outside
    int32_t get_Count() const { return static_cast<int32_t>(m_Items.size()); }
    void Clear() { m_Items.clear(); }
    const std::vector<Ref<ScriptObject>>& Items() const { return m_Items; }

private:
    std::vector<Ref<ScriptObject>> m_Items;
};

// A dictionary of strings (System.Collections.Specialized.StringDictionary in
// script terms): entries in insertion order, keys compared by their UTF-16
// units, optionally ignoring the case of A-Z and a-z.
class StringDictionary final : public ScriptObject
{
public:
    using Entry = std::pair<Ref<String>, Ref<String>>;

    explicit StringDictionary(bool ignoreCase = false) : m_IgnoreCase(ignoreCase) {}

    // A null key raises ArgumentNullException, a key already there ArgumentException.
    void Add(const Ref<String>& key, const Ref<String>& value);
    // A missing key raises KeyNotFoundException.
    Ref<String> get_Item(const Ref<String>& key) const;
    void set_Item(const Ref<String>& key, const Ref<String>& value);
    bool ContainsKey(const Ref<String>& key) const;
    // Null when the key is not there.
    Ref<String> Find(const Ref<String>& key) const;
    bool Remove(const Ref<String>& key);
    int32_t get_Count() const { return static_cast<int32_t>(m_Entries.size()); }
    void Clear() { m_Entries.clear(); }
    bool IgnoresCase() const { return m_IgnoreCase; }
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    int32_t IndexOf(const String* key) const;
    std::vector<Entry> m_Entries;
    bool m_IgnoreCase;
};

// Registered with the core library.
void RegisterCoreCollectionClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
