/*
 * Converts dates between local time and UTC, decides when two keys are equal, and implements small
 * collections that are then registered for scripts by name. Hashtable and StringDictionary keep
 * their entries in vectors in insertion order and search them linearly, so every look-up costs
 * time in proportion to the count. Hashtable compares keys through ScriptKeysEqual,
 * StringDictionary through its own IndexOf with optional case folding. Both search before they
 * append, which keeps keys unique.
 */
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptText.h"

#include <cstring>
#include <ctime>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
namespace
{
// One tick is 100 nanoseconds.
constexpr int64_t kDateTicksPerSecond = 10000000;
constexpr int64_t kDateTicksAt1970 = 621355968000000000;

// Whole seconds since 1970 (rounded down) and the ticks left over.
void SplitDateTicks(int64_t ticks, time_t& seconds, int64_t& rest)
{
    const int64_t since = ticks - kDateTicksAt1970;
    int64_t whole = since / kDateTicksPerSecond;
    // C++ division rounds towards zero, so times before 1970 need a step down. For -15000000
    // ticks, whole is first -1 with -5000000 left, then becomes -2, and rest is 5000000; rest is
    // thus always from 0 to 9999999.
    if (since % kDateTicksPerSecond < 0)
        --whole;
    seconds = static_cast<time_t>(whole);
    rest = since - whole * kDateTicksPerSecond;
}

DateTime ClampedDate(int64_t ticks, DateTimeKind kind)
{
    // A zone offset can push a date near either end of the range past it, so the result is held
    // between 0 and kMaxTicks.
    return DateTime{ticks < 0 ? 0 : ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks, kind};
}
} // namespace

DateTime DateTime::ToUniversalTime() const
{
    // Any kind other than Local is taken to be UTC already, so only the label changes.
    if (kind != DateTimeKind::Local)
        return DateTime{ticks, DateTimeKind::Utc};
    time_t wall = 0;
    int64_t rest = 0;
    SplitDateTicks(ticks, wall, rest);
    // The wall time's fields, then the zone's instant for them (DST as the zone says).
    std::tm fields{};
    // gmtime_r is used purely to split the wall time into fields without a zone shift; mktime then
    // reads those fields as local time. In a zone two hours ahead of UTC, 12:00 stays 12:00 in the
    // fields and comes out as the instant 10:00 UTC. If the split fails, the ticks are kept and
    // only relabelled.
    if (!gmtime_r(&wall, &fields))
        return DateTime{ticks, DateTimeKind::Utc};
    // A negative value makes mktime work out daylight saving for that date; the zero from
    // initialisation would claim standard time.
    fields.tm_isdst = -1;
    const time_t instant = mktime(&fields);
    // The time fields carry whole seconds only, so the fraction split off earlier is added back.
    return ClampedDate(kDateTicksAt1970 + static_cast<int64_t>(instant) * kDateTicksPerSecond + rest, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    if (kind == DateTimeKind::Local)
        return *this;
    time_t instant = 0;
    int64_t rest = 0;
    SplitDateTicks(ticks, instant, rest);
    std::tm fields{};
    if (!localtime_r(&instant, &fields))
        return DateTime{ticks, DateTimeKind::Local};
    // tm_gmtoff is the offset east of UTC in seconds at that instant, daylight saving included:
    // two hours is 7200, or 72000000000 ticks. It is added to the original ticks, so the fraction
    // of a second survives.
    return ClampedDate(ticks + static_cast<int64_t>(fields.tm_gmtoff) * kDateTicksPerSecond, DateTimeKind::Local);
}

bool ScriptKeysEqual(const ScriptObject* a, const ScriptObject* b)
{
    // Also makes two nulls equal, so the next test only has to reject a single null.
    if (a == b)
        return true;
    // Values of different classes never match, so a boxed Int32 1 and a boxed Int64 1 are separate
    // keys. The static_cast of b below depends on this test.
    if (!a || !b || a->GetScriptClass() != b->GetScriptClass())
        return false;
    if (const String* sa = dynamic_cast<const String*>(a))
        return sa->Units() == static_cast<const String*>(b)->Units();
    const BoxedValue* ba = dynamic_cast<const BoxedValue*>(a);
    const BoxedValue* bb = dynamic_cast<const BoxedValue*>(b);
    // Boxed values are compared byte by byte and not with their own operators, so float keys 0.0
    // and -0.0 are different.
    if (ba && bb)
        return ba->Size() == bb->Size() && std::memcmp(const_cast<BoxedValue*>(ba)->Data(), const_cast<BoxedValue*>(bb)->Data(), ba->Size()) == 0;
    // All other objects are equal only to themselves, which the pointer test at the top has
    // already settled.
    return false;
}

std::vector<Hashtable::Entry>::const_iterator Hashtable::FindEntry(const ScriptObject* key) const
{
    // Stored keys are never null, as Add and set_Item refuse them, so a null key would simply
    // reach the end.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (ScriptKeysEqual(it->first.Get(), key))
            return it;
    return m_Entries.end();
}

void Hashtable::Add(const Ref<ScriptObject>& key, const Ref<ScriptObject>& value)
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    if (FindEntry(key.Get()) != m_Entries.end())
        RaiseArgumentException("Item has already been added.");
    m_Entries.emplace_back(key, value);
}

Ref<ScriptObject> Hashtable::get_Item(const Ref<ScriptObject>& key) const
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    auto it = FindEntry(key.Get());
    // An absent key gives a null reference and no exception. A stored null value looks the same,
    // so ContainsKey is needed to tell them apart.
    return it == m_Entries.end() ? Ref<ScriptObject>() : it->second;
}

void Hashtable::set_Item(const Ref<ScriptObject>& key, const Ref<ScriptObject>& value)
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    auto it = FindEntry(key.Get());
    // An existing entry keeps its position and its original key object; only the value is
    // replaced. FindEntry returns a const iterator, so the entry is reached again by its index.
    if (it == m_Entries.end())
        m_Entries.emplace_back(key, value);
    else
        m_Entries[static_cast<size_t>(it - m_Entries.begin())].second = value;
}

bool Hashtable::ContainsKey(const Ref<ScriptObject>& key) const
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    return FindEntry(key.Get()) != m_Entries.end();
}

void Hashtable::Remove(const Ref<ScriptObject>& key)
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    auto it = FindEntry(key.Get());
    // Removing an absent key does nothing, and erasing keeps the order of the remaining entries.
    if (it != m_Entries.end())
        m_Entries.erase(it);
}

int32_t ArrayList::Add(const Ref<ScriptObject>& value)
{
    m_Items.push_back(value);
    // Returns the index of the new element, so the first Add gives 0.
    return static_cast<int32_t>(m_Items.size()) - 1;
}

Ref<ScriptObject> ArrayList::get_Item(int32_t index) const
{
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= get_Count())
        ThrowIndexOutOfRange();
    return m_Items[static_cast<size_t>(index)];
}

namespace
{
char16_t FoldCase(char16_t c)
{
    // Folds the ASCII letters a to z only; accented and other letters stay as they are, so é and É
    // remain different even when case is ignored.
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}
} // namespace

int32_t StringDictionary::IndexOf(const String* key) const
{
    // The key is dereferenced at once, so callers must rule out null first.
    const std::u16string& k = key->Units();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const std::u16string& e = m_Entries[i].first->Units();
        // Equal lengths are required first, which lets the loop below index both strings with the
        // same j.
        if (e.size() != k.size())
            continue;
        bool same = true;
        for (size_t j = 0; same && j < e.size(); ++j)
            same = m_IgnoreCase ? FoldCase(e[j]) == FoldCase(k[j]) : e[j] == k[j];
        if (same)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void StringDictionary::Add(const Ref<String>& key, const Ref<String>& value)
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    // With case ignored, Name and name count as the same key, and the second Add raises.
    if (IndexOf(key.Get()) >= 0)
        RaiseArgumentException("An element with the same key already exists in the dictionary.");
    m_Entries.emplace_back(key, value);
}

Ref<String> StringDictionary::get_Item(const Ref<String>& key) const
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    const int32_t i = IndexOf(key.Get());
    // Unlike Hashtable, a missing key raises here. The return below relies on that call not coming
    // back, since i would still be -1.
    if (i < 0)
        RaiseScriptException("OrvanCorlib.dll", "System.Collections.Generic", "KeyNotFoundException", "The given key was not present in the dictionary.");
    return m_Entries[size_t(i)].second;
}

void StringDictionary::set_Item(const Ref<String>& key, const Ref<String>& value)
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    const int32_t i = IndexOf(key.Get());
    // Overwriting keeps the stored key's spelling: setting NAME over name, with case ignored,
    // changes the value and leaves name as the key.
    if (i < 0)
        m_Entries.emplace_back(key, value);
    else
        m_Entries[size_t(i)].second = value;
}

bool StringDictionary::ContainsKey(const Ref<String>& key) const
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    return IndexOf(key.Get()) >= 0;
}

Ref<String> StringDictionary::Find(const Ref<String>& key) const
{
    // The lenient look-up: a null or missing key gives null, where get_Item raises for both.
    const int32_t i = key.IsNullReference() ? -1 : IndexOf(key.Get());
    return i < 0 ? nullptr : m_Entries[size_t(i)].second;
}

bool StringDictionary::Remove(const Ref<String>& key)
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    const int32_t i = IndexOf(key.Get());
    if (i < 0)
        return false;
    m_Entries.erase(m_Entries.begin() + i);
    return true;
}

void RegisterCoreCollectionClasses(ScriptImageBuilder& img)
{
    // The strings are the names under which FindScriptMethod can find these members, so renaming a
    // C++ method must leave them alone. Find is not in the list.
    img.Class<StringDictionary>("System.Collections.Specialized", "StringDictionary")
        .Method("Add", &StringDictionary::Add)
        .Method("get_Item", &StringDictionary::get_Item)
        .Method("set_Item", &StringDictionary::set_Item)
        .Method("ContainsKey", &StringDictionary::ContainsKey)
        .Method("Remove", &StringDictionary::Remove)
        .Method("get_Count", &StringDictionary::get_Count);
    RegisterCoreTextClasses(img);
    img.Class<Hashtable>("System.Collections", "Hashtable")
        .Interface<IDictionary>()
        .Method("Add", &Hashtable::Add)
        .Method("get_Item", &Hashtable::get_Item)
        .Method("set_Item", &Hashtable::set_Item)
        .Method("ContainsKey", &Hashtable::ContainsKey)
        .Method("Remove", &Hashtable::Remove)
        .Method("get_Count", &Hashtable::get_Count);
    img.Class<ArrayList>("System.Collections", "ArrayList")
        .Interface<IList>()
        .Method("Add", &ArrayList::Add)
        .Method("get_Item", &ArrayList::get_Item)
        .Method("get_Count", &ArrayList::get_Count);
    img.ValueType<DateTimeKind>("System", "DateTimeKind");
    // Both fields are registered as private but remain reachable through FindScriptField, which
    // does not look at access flags.
    img.ValueType<DateTime>("System", "DateTime").Field("ticks", &DateTime::ticks, kScriptFieldPrivate).Field("kind", &DateTime::kind, kScriptFieldPrivate);
}
} // namespace OrvanEngine
