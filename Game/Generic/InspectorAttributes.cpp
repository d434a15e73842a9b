/*
 * Turns the attribute records of a registered script field back into live attribute objects and
 * checks values against them. Each Of scans the field's records for its own class and builds an
 * object from the first match. The caller then hands an index, a text or a class to Refusal, where
 * an empty string means accepted and other text gives the reason. RegisterGenericBaseClasses
 * declares the two attribute classes and the abstract slider base to the script image.
 */
#include "Game/Generic/InspectorAttributes.h"

#include "Game/Generic/SliderBase.h"

namespace Game
{
ListInspectorAttribute::ListInspectorAttribute(const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>>& items)
{
    if (!items)
        return;
    m_List.reserve(static_cast<size_t>(items->Length()));
    // A null element becomes an empty string instead of being skipped, so the items after it keep
    // their indices.
    for (int32_t i = 0; i < items->Length(); ++i)
        m_List.push_back((*items)[i] ? (*items)[i]->ToUTF8() : std::string());
}

OrvanEngine::ScriptAttribute ListInspectorAttribute::On(const char* itemsByLine)
{
    OrvanEngine::ScriptAttribute a{&OrvanEngine::detail::ClassFn<ListInspectorAttribute>, 0};
    // Only the pointer goes into the record; the text is split into items later, in Of.
    a.text = itemsByLine;
    return a;
}

OrvanEngine::Ref<ListInspectorAttribute> ListInspectorAttribute::Of(const OrvanEngine::ScriptField& field)
{
    const OrvanEngine::ScriptClass* own = OrvanEngine::ScriptClassOf<ListInspectorAttribute>();
    for (const OrvanEngine::ScriptAttribute& a : field.attributes)
    {
        // Without the test on own, a record whose class is also null would count as a match.
        if (!own || a.GetClass() != own)
            continue;
        OrvanEngine::Ref<ListInspectorAttribute> made = OrvanEngine::New<ListInspectorAttribute>();
        std::vector<std::string> items;
        // A newline ends an item: Low, newline, High gives two items with or without a newline at
        // the end, while two newlines in a row give an empty item between them. Null or empty text
        // gives an empty list.
        for (const char* p = a.text ? a.text : ""; *p;)
        {
            const char* end = p;
            while (*end && *end != '\n')
                ++end;
            items.emplace_back(p, end);
            p = *end ? end + 1 : end;
        }
        made->set_List(std::move(items));
        return made;
    }
    return nullptr;
}

std::string ListInspectorAttribute::Refusal(int64_t index) const
{
    if (index >= 0 && static_cast<uint64_t>(index) < m_List.size())
        return std::string();
    // With the items Low, Mid and High, index 3 gives "3 names none of the 3 choices (0 Low to 2
    // High)". The range is left out for an empty list, which has no front or back to read.
    return std::to_string(index) + " names none of the " + std::to_string(m_List.size()) + " choices" +
           (m_List.empty() ? std::string() : " (0 " + m_List.front() + " to " + std::to_string(m_List.size() - 1) + " " + m_List.back() + ")");
}

std::string ListInspectorAttribute::Refusal(const std::string& text) const
{
    // The match is exact, letter case and white space included.
    for (const std::string& item : m_List)
        if (item == text)
            return std::string();
    std::string all;
    for (const std::string& item : m_List)
        all += (all.empty() ? "" : ", ") + item;
    return "'" + text + "' is none of " + all;
}

OrvanEngine::Ref<TripleInspectorAttribute> TripleInspectorAttribute::Of(const OrvanEngine::ScriptField& field)
{
    const OrvanEngine::ScriptClass* own = OrvanEngine::ScriptClassOf<TripleInspectorAttribute>();
    for (const OrvanEngine::ScriptAttribute& a : field.attributes)
    {
        if (!own || a.GetClass() != own)
            continue;
        // A type slot without a class becomes an empty reference, which Refusal passes over.
        const auto type = [&a](int i) {
            const OrvanEngine::ScriptClass* k = a.GetType(i);
            return k ? OrvanEngine::TypeOfClass(k) : OrvanEngine::Ref<OrvanEngine::Type>();
        };
        return OrvanEngine::New<TripleInspectorAttribute>(type(0), type(1), type(2));
    }
    return nullptr;
}

std::string TripleInspectorAttribute::Refusal(const OrvanEngine::ScriptClass* klass) const
{
    std::string names;
    for (const OrvanEngine::Ref<OrvanEngine::Type>& t : {m_First, m_Second, m_Third})
    {
        const OrvanEngine::ScriptClass* allowed = t ? OrvanEngine::ClassFromTypeObject(t.Get()) : nullptr;
        if (!allowed)
            continue;
        // A null class matches nothing, so the loop runs to the end and the message lists every
        // class that could be resolved.
        if (klass && (klass == allowed || OrvanEngine::ScriptClassHasParent(klass, allowed)))
            return std::string();
        names += (names.empty() ? "" : ", ") + OrvanEngine::ScriptClassFullName(allowed);
    }
    return (klass ? "an object of " + OrvanEngine::ScriptClassFullName(klass) : std::string("an object of no script class")) + " is none of " + names;
}

void RegisterGenericBaseClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<SliderBase>("Game", "SliderBase", OrvanEngine::kScriptClassAbstract).Base<OrvanEngine::MonoBehaviour>();
    img.Class<ListInspectorAttribute>("Game", "ListInspectorAttribute").Base<OrvanEngine::PropertyAttribute>();
    img.Class<TripleInspectorAttribute>("Game", "TripleInspectorAttribute").Base<OrvanEngine::PropertyAttribute>();
}
} // namespace Game
