#pragma once
// Inspector attributes on script fields. A field's registration carries one as a
// record (`On`): the list as its text, one item a line; the three classes as its types.
// `Of` makes the attribute again from a registered field, so the data builder can refuse
// a value the attribute rules out, naming the file and the field, before the game reads it.
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/System.h"
#include "ScriptApi/TypeOf.h"

namespace Game
{
// The names an int field's values stand for (the value is an index into them) or the
// texts a text field may hold.
class ListInspectorAttribute : public OrvanEngine::PropertyAttribute
{
public:
    ListInspectorAttribute() = default;
    explicit ListInspectorAttribute(const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>>& items);
    const std::vector<std::string>& get_List() const { return m_List; }
    void set_List(std::vector<std::string> value) { m_List = std::move(value); }

    // The record for a field's registration; `items` lives as long as the program.
    static OrvanEngine::ScriptAttribute On(const char* itemsByLine);
    // The field's attribute, or null when it carries none.
    static OrvanEngine::Ref<ListInspectorAttribute> Of(const OrvanEngine::ScriptField& field);
    // Empty when the value is one the list allows, else why not.
    std::string Refusal(int64_t index) const;
    std::string Refusal(const std::string& text) const;

private:
    std::vector<std::string> m_List;
};

// The classes an object field takes: an object of one of them (or of a class below one).
class TripleInspectorAttribute : public OrvanEngine::PropertyAttribute
{
public:
    TripleInspectorAttribute() = default;
    TripleInspectorAttribute(OrvanEngine::Ref<OrvanEngine::Type> first, OrvanEngine::Ref<OrvanEngine::Type> second, OrvanEngine::Ref<OrvanEngine::Type> third)
        : m_First(std::move(first)), m_Second(std::move(second)), m_Third(std::move(third))
    {
    }
    const OrvanEngine::Ref<OrvanEngine::Type>& get_First() const { return m_First; }
    void set_First(OrvanEngine::Ref<OrvanEngine::Type> value) { m_First = std::move(value); }
    const OrvanEngine::Ref<OrvanEngine::Type>& get_Second() const { return m_Second; }
    void set_Second(OrvanEngine::Ref<OrvanEngine::Type> value) { m_Second = std::move(value); }
    const OrvanEngine::Ref<OrvanEngine::Type>& get_Third() const { return m_Third; }
    void set_Third(OrvanEngine::Ref<OrvanEngine::Type> value) { m_Third = std::move(value); }

    template <class A, class B, class C>
    static OrvanEngine::ScriptAttribute On()
    {
        OrvanEngine::ScriptAttribute a{&OrvanEngine::detail::ClassFn<TripleInspectorAttribute>, 0};
        a.types[0] = &OrvanEngine::detail::ClassFn<A>;
        a.types[1] = &OrvanEngine::detail::ClassFn<B>;
        a.types[2] = &OrvanEngine::detail::ClassFn<C>;
        return a;
    }
    static OrvanEngine::Ref<TripleInspectorAttribute> Of(const OrvanEngine::ScriptField& field);
    // Empty when an object of that class may stand in the field, else why not.
    std::string Refusal(const OrvanEngine::ScriptClass* klass) const;

private:
    OrvanEngine::Ref<OrvanEngine::Type> m_First, m_Second, m_Third;
};

// The two attributes and the slider base.
void RegisterGenericBaseClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
