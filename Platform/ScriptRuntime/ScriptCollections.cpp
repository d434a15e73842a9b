#include "Platform/ScriptRuntime/ScriptCollections.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
bool ScriptKeysEqual(const ScriptObject* a, const ScriptObject* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->GetScriptClass() != b->GetScriptClass())
        return false;
    if (const String* sa = dynamic_cast<const String*>(a))
        return sa->Units() == static_cast<const String*>(b)->Units();
    const BoxedValue* ba = dynamic_cast<const BoxedValue*>(a);
    const BoxedValue* bb = dynamic_cast<const BoxedValue*>(b);
    if (ba && bb)
        return ba->Size() == bb->Size() && std::memcmp(const_cast<BoxedValue*>(ba)->Data(), const_cast<BoxedValue*>(bb)->Data(), ba->Size()) == 0;
    return false;
}

std::vector<Hashtable::Entry>::const_iterator Hashtable::FindEntry(const ScriptObject* key) const
{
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
    return it == m_Entries.end() ? Ref<ScriptObject>() : it->second;
}

void Hashtable::set_Item(const Ref<ScriptObject>& key, const Ref<ScriptObject>& value)
{
    if (key.IsNullReference())
        RaiseArgumentNullException("key");
    auto it = FindEntry(key.Get());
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
    if (it != m_Entries.end())
        m_Entries.erase(it);
}

int32_t ArrayList::Add(const Ref<ScriptObject>& value)
{
    m_Items.push_back(value);
    return static_cast<int32_t>(m_Items.size()) - 1;
}

Ref<ScriptObject> ArrayList::get_Item(int32_t index) const
{
    if (index < 0 || index >= get_Count())
        ThrowIndexOutOfRange();
    return m_Items[static_cast<size_t>(index)];
}

void RegisterCoreCollectionClasses(ScriptImageBuilder& img)
{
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
    img.ValueType<DateTime>("System", "DateTime").Field("ticks", &DateTime::ticks, kScriptFieldPrivate);
}
} // namespace OrvanEngine
