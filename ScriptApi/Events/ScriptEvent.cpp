/*
 * Raises script events and turns stored listener records into calls. A raise first builds the
 * persistent calls if they are marked dirty, then walks persistent and runtime calls in one list.
 * For a record, the mode picks the parameter types, a method is searched by name on the target's
 * classes, and a call object is made for it. Two flags keep this lazy: m_PersistentDirty on the
 * event covers the step from records to calls, m_NeedsRebuild on the call list covers merging both
 * lists. The last part registers the classes and their serialized fields.
 */
#include "ScriptApi/Events/ScriptEvent.h"

#include <algorithm>
#include <string>

#include "ScriptApi/Color.h"
#include "ScriptApi/EngineString.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
// ---- Argument checks --------------------------------------------------------------

namespace event_detail
{
std::string ValueClassName(const EventArgument& argument)
{
    // An object is reported by its runtime class, which says more than the declared type; a null
    // reference falls through to the declared type, and "null" is left for an argument with no
    // type.
    if (argument.isReference && argument.object)
    {
        if (const ScriptClass* k = argument.object->GetScriptClass())
            return ScriptClassFullName(k);
        return typeid(*argument.object).name();
    }
    return argument.type ? argument.type->name() : std::string("null");
}

void RaiseWrongArgumentType(const std::string& actual, const std::string& expected)
{
    const std::string message = EngineString::Format("The passed argument has the wrong type. Type: {0}, expected: {1}.", {actual, expected});
    RaiseArgumentException("%s", message.c_str());
}

void RaiseWrongArgumentCount()
{
    RaiseArgumentException("%s", "The argument array has the wrong number of arguments for this listener.");
}

void RaiseNullValueArgument()
{
    RaiseNullException("%s", "");
}

void RaiseValueCast(const std::string& actual, const std::string& expected)
{
    RaiseInvalidCastException("Specified cast is not valid: %s to %s.", actual.c_str(), expected.c_str());
}
} // namespace event_detail

// ---- Calls ------------------------------------------------------------------------

ListenerCall::ListenerCall(const Ref<ScriptObject>& target, const ScriptMethod* method)
{
    // Only checks and keeps nothing. A null target is refused here for every method, although
    // ScriptAction::Bind accepts one for a static method.
    if (target.IsNullReference())
        RaiseArgumentNullException("target");
    if (!method)
        RaiseArgumentNullException("method");
}

namespace
{
// Gives a single class the array form that Bind expects. The parameter is a reference so that the
// address is that of the caller's variable, which lives until the constructor ends; taken by
// value, the pointer would dangle on return.
const ScriptClass* const* OneClass(const ScriptClass* const& klass)
{
    return &klass;
}
} // namespace

ObjectArgumentCall::ObjectArgumentCall(const Ref<ScriptObject>& target, const ScriptMethod* method, const ScriptClass* argumentClass, Ref<Object> value)
    : CachedArgumentCall<Ref<Object>>(target, method, std::move(value), OneClass(argumentClass)), m_ArgumentClass(argumentClass)
{
}

void ObjectArgumentCall::Invoke(const EventArguments& arguments)
{
    // The stored value must still be of the argument class (it was made so).
    const Ref<Object>& value = GetValue();
    // A null value passes, and so does any value when no argument class is set. The check runs on
    // each raise, before the bound method is reached.
    if (!value.IsNullReference() && m_ArgumentClass && !ScriptClassIsSubclassOf(value->GetScriptClass(), m_ArgumentClass))
        event_detail::RaiseWrongArgumentType(ScriptClassFullName(value->GetScriptClass()), ScriptClassFullName(m_ArgumentClass));
    CachedArgumentCall<Ref<Object>>::Invoke(arguments);
}

void ListenerCallList::AddPersistentCall(Ref<ListenerCall> call)
{
    m_Persistent.push_back(std::move(call));
    m_NeedsRebuild = true;
}

void ListenerCallList::AddRuntimeCall(Ref<ListenerCall> call)
{
    m_Runtime.push_back(std::move(call));
    // A listener added from inside a raise is first called by the next raise, because the current
    // one walks its own snapshot.
    m_NeedsRebuild = true;
}

// Removes every runtime call that matches, not just the last, in two passes. For calls a, b, a, c
// and a removal of a, the marks are 1, 0, 1, 0; b and c move to positions 0 and 1, kept ends at 2
// and the order of the rest is unchanged.
void ListenerCallList::RemoveRuntimeCalls(const ScriptObject* target, const ActionMethodKey& method)
{
    // Find may raise (an empty callable): nothing is removed then. The matches are
    // marked by position, so removing many copies of one callback stays linear.
    std::vector<char> matched(m_Runtime.size(), 0);
    bool any = false;
    for (size_t i = 0; i < m_Runtime.size(); ++i)
        if (m_Runtime[i]->Find(target, method))
            matched[i] = any = true;
    if (any)
    {
        size_t kept = 0;
        for (size_t i = 0; i < m_Runtime.size(); ++i)
            if (!matched[i])
            {
                // Until the first match has been passed, kept equals i, and the entry would be
                // moved onto itself.
                if (kept != i)
                    m_Runtime[kept] = std::move(m_Runtime[i]);
                ++kept;
            }
        // Cuts off the tail, whose entries were either matched or already moved forward.
        m_Runtime.resize(kept);
    }
    m_NeedsRebuild = true;
}

void ListenerCallList::ClearRuntime()
{
    // Persistent calls stay, so listeners stored with the event survive the removal of all runtime
    // listeners.
    m_Runtime.clear();
    m_NeedsRebuild = true;
}

void ListenerCallList::ClearPersistent()
{
    m_Persistent.clear();
    m_NeedsRebuild = true;
}

void ListenerCallList::SetPersistentCalls(Calls&& calls)
{
    // Replaces the whole list instead of adding to it, so building twice gives the same calls as
    // building once.
    m_Persistent = std::move(calls);
    m_NeedsRebuild = true;
}

void ListenerCallList::Invoke(const EventArguments& arguments)
{
    if (m_NeedsRebuild)
    {
        // A raise in progress walks the old snapshot: it is never changed under it.
        if (!m_Executing || m_Executing.use_count() > 1)
            m_Executing = std::make_shared<Calls>();
        Calls& executing = *m_Executing;
        executing.clear();
        executing.reserve(m_Persistent.size() + m_Runtime.size());
        // Persistent calls go first, so stored listeners run before those added at run time, each
        // group in its own order.
        executing.insert(executing.end(), m_Persistent.begin(), m_Persistent.end());
        executing.insert(executing.end(), m_Runtime.begin(), m_Runtime.end());
        m_NeedsRebuild = false;
    }
    // This second owner lifts the use count above 1, which is how a rebuild from inside a listener
    // knows to make a new list. It also keeps the calls alive if a listener removes itself. An
    // error from one call ends the walk, and the calls after it are not made.
    const std::shared_ptr<Calls> snapshot = m_Executing;
    const Calls& calls = *snapshot;
    for (size_t i = 0; i < calls.size(); ++i)
        calls[i]->Invoke(arguments);
}

// ---- Events -----------------------------------------------------------------------

ScriptEventBase::ScriptEventBase() : m_ListenerGroup(New<PersistentListenerGroup>())
{
}

ScriptEventBase::~ScriptEventBase() = default;

void ScriptEventBase::RemoveAllListeners()
{
    m_Calls.ClearRuntime();
}

void ScriptEventBase::OnBeforeSerialize()
{
    // The class is known only once the object is made; the name is written with it.
    if (m_EventTypeName.IsNullReference())
        m_EventTypeName = String::New(GetEventTypeName());
}

void ScriptEventBase::OnAfterDeserialize()
{
    // Only marks the calls as out of date; methods are looked up at the next raise. The type name
    // is then written afresh, whereas OnBeforeSerialize fills it only when it is null.
    MarkPersistentDirty();
    m_EventTypeName = String::New(GetEventTypeName());
}

// Joins the full class name and the module without its file ending: a class Game.DoorEvent in the
// image Game.dll gives "Game.DoorEvent, Game". An object without a script class gives its C++ type
// name instead.
std::string ScriptEventBase::GetEventTypeName() const
{
    const ScriptClass* k = GetScriptClass();
    if (!k)
        return typeid(*this).name();
    std::string module = k->image ? k->image->name : std::string();
    // The size must exceed 4, so a name that is nothing but the ending is not cut down to an empty
    // one.
    if (module.size() > 4 && module.compare(module.size() - 4, 4, ".dll") == 0)
        module.resize(module.size() - 4);
    return ScriptClassFullName(k) + ", " + module;
}

Ref<String> ScriptEventBase::ToString() const
{
    const ScriptClass* k = GetScriptClass();
    const std::string plain = k ? ScriptClassFullName(k) : std::string(typeid(*this).name());
    return String::New(plain + " " + GetEventTypeName());
}

void ScriptEventBase::AddCall(Ref<ListenerCall> call)
{
    m_Calls.AddRuntimeCall(std::move(call));
}

void ScriptEventBase::RemoveListener(const ScriptObject* target, const ActionMethodKey& method)
{
    m_Calls.RemoveRuntimeCalls(target, method);
}

void ScriptEventBase::Invoke(const EventArguments& arguments)
{
    // Must come before the walk, or listeners loaded with the event would be missed. If the build
    // raises, no listener is called at all.
    RebuildPersistentIfDirty();
    m_Calls.Invoke(arguments);
}

void ScriptEventBase::RebuildPersistentIfDirty()
{
    if (!m_PersistentDirty)
        return;
    if (m_ListenerGroup)
        m_ListenerGroup->BuildCalls(&m_Calls, this);
    // Reached only when BuildCalls returned; after an error the flag stays set, which is what
    // makes the next raise try again.
    m_PersistentDirty = false;
}

void ScriptEventBase::MarkPersistentDirty()
{
    // The old calls are dropped here and not left to the next build, because with a null group
    // nothing would replace them.
    m_Calls.ClearPersistent();
    m_PersistentDirty = true;
}

namespace
{
bool IsPrimitive(ScriptType t)
{
    // A range test on the type code: it relies on the primitive codes lying together between these
    // two constants.
    return t && !t->byRef && t->code >= kScriptTypeBoolean && t->code <= kScriptTypeR8;
}

// Overload matching: the parameter count and every parameter taking its given type.
bool Accepts(const ScriptMethod& m, std::string_view name, std::span<const ScriptType> types)
{
    // Static methods and generic definitions never match a stored listener, and the name is
    // compared exactly, including case.
    if (m.isStatic || m.isGenericDefinition || m.name != name || m.params.size() != types.size())
        return false;
    for (size_t i = 0; i < types.size(); ++i)
        if (!action_detail::ParameterTakes(m.params[i], types[i], nullptr))
            return false;
    return true;
}

// The nearest class wins, so a method of a derived class hides a match in its base. Within one
// class the first accepted method in list order is taken, even if a later overload fits more
// closely.
const ScriptMethod* MatchInClassOrBases(const ScriptClass* klass, std::string_view name, std::span<const ScriptType> types)
{
    for (const ScriptClass* k = klass; k; k = k->parent)
        for (const ScriptMethod& m : k->methods)
            if (Accepts(m, name, types))
                return &m;
    return nullptr;
}
} // namespace

const ScriptMethod* ScriptEventBase::FindListenerMethod(const ScriptObject* target, std::string_view name, std::span<const ScriptType> types)
{
    if (!target)
        RaiseNullException("%s", "");
    const ScriptClass* root = GetCoreScriptClass(kCoreObject);
    // Each step searches from k up through all its bases. If the match found pairs a primitive
    // with something that is not one, the search starts again one class higher. The loop does not
    // start at the core object class, but searches begun below it still reach its methods.
    for (const ScriptClass* k = target->GetScriptClass(); k && k != root; k = k->parent)
    {
        const ScriptMethod* m = MatchInClassOrBases(k, name, types);
        if (!m)
            continue;
        bool agree = true;
        for (size_t i = 0; i < m->params.size() && agree; ++i)
            agree = IsPrimitive(types[i]) == IsPrimitive(m->params[i]);
        if (agree)
            return m;
    }
    return nullptr;
}

const ScriptMethod* ScriptEventBase::ResolveListenerMethod(const PersistentListener& listener)
{
    // The argument class is worked out for each mode, so a null arguments record raises even for a
    // listener that takes no argument.
    if (listener.m_ListenerArguments.IsNullReference())
        RaiseNullException("%s", "");
    const ScriptClass* argumentClass = PersistentListener::ArgumentClassOf(*listener.m_ListenerArguments);
    return ResolveListenerMethod(ToUTF8(listener.m_TargetMethodName), listener.m_TargetObject.Get(), listener.m_ListenerMode, argumentClass);
}

const ScriptMethod* ScriptEventBase::ResolveListenerMethod(std::string_view name, const ScriptObject* target, ListenerMode mode, const ScriptClass* argumentClass)
{
    // The span points at the lambda's own copy of the type. That is sound because the search uses
    // it only during the call and returns a pointer to the method.
    auto one = [&](ScriptType t) { return FindListenerMethod(target, name, std::span<const ScriptType>(&t, 1)); };
    switch (mode)
    {
    // The one mode whose parameter types come from the event itself, so the event does the search.
    case ListenerMode::EventArguments: return FindEventMethod(name, target);
    case ListenerMode::NoArguments: return FindListenerMethod(target, name, {});
    case ListenerMode::ObjectArgument:
    {
        // Searching with the stored class also finds methods that take one of its bases, since
        // ParameterTakes accepts a derived class for a base parameter.
        const ScriptClass* k = argumentClass ? argumentClass : ScriptClassOf<Object>();
        return k ? one(&k->selfType) : nullptr;
    }
    case ListenerMode::IntArgument: return one(ScriptTypeOf<int32_t>());
    case ListenerMode::FloatArgument: return one(ScriptTypeOf<float>());
    case ListenerMode::StringArgument: return one(ScriptTypeOf<Ref<String>>());
    case ListenerMode::BoolArgument: return one(ScriptTypeOf<bool>());
    }
    // The mode is a stored number and may be outside the enum; null here makes CreateCall skip the
    // listener.
    return nullptr;
}

// ---- Persistent listeners ---------------------------------------------------------

void ListenerArguments::TrimTypeName()
{
    if (m_ObjectValueTypeName.IsNullReference())
        return;
    const std::string name = m_ObjectValueTypeName->ToUTF8();
    if (name.empty())
        return;
    size_t cut = std::string::npos;
    for (const char* marker : {", Version=", ", Culture=", ", PublicKeyToken="})
        cut = std::min(cut, name.find(marker));
    if (cut != std::string::npos)
        m_ObjectValueTypeName = String::New(name.substr(0, cut));
}

PersistentListener::PersistentListener() : m_ListenerArguments(New<ListenerArguments>())
{
}

bool PersistentListener::IsValid() const
{
    return static_cast<bool>(m_TargetObject) && !m_TargetMethodName.IsNullReference() && m_TargetMethodName->Length() > 0;
}

const ScriptClass* PersistentListener::ArgumentClassOf(const ListenerArguments& arguments)
{
    const ScriptClass* objectClass = ScriptClassOf<Object>();
    const std::string name = ToUTF8(arguments.m_ObjectValueTypeName);
    if (name.empty())
        return objectClass;
    const ScriptClass* k = nullptr;
    // A name without a module is tried in the engine module first. If that fails, the plain name
    // goes to the second lookup, which reads it as a core library class. A name with a comma goes
    // straight to the second lookup.
    if (name.find(',') == std::string::npos)
        k = FindScriptClassByQualifiedName(name + ", OrvanEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    if (!k)
        k = FindScriptClassByQualifiedName(name);
    return k ? k : objectClass;
}

Ref<ListenerCall> PersistentListener::CreateObjectCall(const Ref<Object>& target, const ScriptMethod* method, const ListenerArguments& arguments)
{
    const ScriptClass* argumentClass = ArgumentClassOf(arguments);
    Ref<Object> value = arguments.m_ObjectValue;
    // A stored object of the wrong class becomes null instead of dropping the listener: the call
    // is still made, and the check in ObjectArgumentCall::Invoke lets null through.
    if (value && !ScriptClassIsSubclassOf(value->GetScriptClass(), argumentClass))
        value = nullptr;
    return New<ObjectArgumentCall>(target, method, argumentClass, std::move(value));
}

Ref<ListenerCall> PersistentListener::CreateCall(ScriptEventBase* event) const
{
    // Both enabled states are treated alike here. A null result is not an error: BuildCalls leaves
    // such a listener out.
    if (!event || m_ListenerState == ListenerState::Disabled)
        return nullptr;
    const ScriptMethod* method = event->ResolveListenerMethod(*this);
    if (!method)
        return nullptr;
    const Ref<ScriptObject> target(m_TargetObject.Get());
    auto args = [this]() -> const ListenerArguments& {
        if (m_ListenerArguments.IsNullReference())
            RaiseNullException("%s", "");
        return *m_ListenerArguments;
    };
    // This switch and the one in ResolveListenerMethod must keep the same pairs: IntArgument
    // searches for a method taking int32_t there and makes a call holding an int32_t here. A new
    // mode needs a case in both.
    switch (m_ListenerMode)
    {
    case ListenerMode::EventArguments: return event->MakeCall(target, method);
    case ListenerMode::NoArguments: return New<DelegateListenerCall<>>(target, method);
    case ListenerMode::ObjectArgument: return CreateObjectCall(m_TargetObject, method, args());
    case ListenerMode::IntArgument: return New<CachedArgumentCall<int32_t>>(target, method, args().m_IntValue);
    case ListenerMode::FloatArgument: return New<CachedArgumentCall<float>>(target, method, args().m_FloatValue);
    case ListenerMode::StringArgument: return New<CachedArgumentCall<Ref<String>>>(target, method, args().m_StringValue);
    case ListenerMode::BoolArgument: return New<CachedArgumentCall<bool>>(target, method, args().m_BoolValue);
    }
    return nullptr;
}

PersistentListenerGroup::PersistentListenerGroup() : m_Entries(New<List<Ref<PersistentListener>>>())
{
}

void PersistentListenerGroup::BuildCalls(ListenerCallList* calls, ScriptEventBase* event) const
{
    if (!calls)
        RaiseNullException("%s", "");
    // Built aside and committed whole: a build that raises is tried again at the next
    // raise, and the persistent calls never pile up with the attempts.
    ListenerCallList::Calls built;
    // A null list counts as empty, so the build still finishes and commits no calls.
    const int32_t count = m_Entries.IsNullReference() ? 0 : m_Entries->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<PersistentListener>& listener = (*m_Entries)[i];
        // A null entry stops the whole build with an error, while an entry that is merely
        // incomplete is skipped below and the rest go on.
        if (listener.IsNullReference())
            RaiseNullException("%s", "");
        if (!listener->IsValid())
            continue;
        if (Ref<ListenerCall> call = listener->CreateCall(event); !call.IsNullReference())
            built.push_back(std::move(call));
    }
    calls->SetPersistentCalls(std::move(built));
}

const ScriptClass* FindScriptClassByQualifiedName(std::string_view name)
{
    std::string_view typeName = name;
    std::string_view module;
    if (const size_t comma = name.find(','); comma != std::string_view::npos)
    {
        typeName = name.substr(0, comma);
        module = name.substr(comma + 1);
        // Whatever follows the second comma is dropped, so version, culture and key never affect
        // which class is found.
        if (const size_t next = module.find(','); next != std::string_view::npos)
            module = module.substr(0, next);
        while (!module.empty() && module.front() == ' ')
            module.remove_prefix(1);
        while (!module.empty() && module.back() == ' ')
            module.remove_suffix(1);
    }
    while (!typeName.empty() && typeName.back() == ' ')
        typeName.remove_suffix(1);
    // Covers an empty name as well as one that starts with a comma.
    if (typeName.empty())
        return nullptr;
    std::string_view nameSpace;
    std::string_view className = typeName;
    // The last dot separates the class from its namespace; without a dot the whole name is the
    // class and the namespace stays empty.
    if (const size_t dot = typeName.rfind('.'); dot != std::string_view::npos)
    {
        nameSpace = typeName.substr(0, dot);
        className = typeName.substr(dot + 1);
    }
    if (module.empty())
        return FindClassInImage(&GetCoreLibraryImage(), nameSpace, className);
    // Adds back the ending that GetEventTypeName takes off, so module names are written without
    // it.
    const ScriptImage* image = FindScriptImage(std::string(module) + ".dll");
    return image ? FindClassInImage(image, nameSpace, className) : nullptr;
}

// ---- Registration -----------------------------------------------------------------

namespace
{
template <class E>
void RegisterEvent(ScriptImageBuilder& img, const char* name)
{
    RegisterScriptEventClass<E>(img, "OrvanEngine", name);
}
} // namespace

void RegisterScriptEventClasses(ScriptImageBuilder& img)
{
    const uint32_t kPrivate = kScriptFieldPrivate;
    img.Class<Serialization::FormerlySerializedAsAttribute>("OrvanEngine.Serialization", "FormerlySerializedAsAttribute");
    img.ValueType<ListenerMode>("OrvanEngine", "ListenerMode");
    img.ValueType<ListenerState>("OrvanEngine", "ListenerState");
    // The field names from here on are the keys of the stored data. Changing one without giving
    // the old key as a FormerName would leave data saved under that key unmatched.
    img.Class<ListenerArguments>("OrvanEngine", "ListenerArguments", kScriptClassSerializable)
        .Interface<ISerializationCallbackReceiver>()
        .Field("m_ObjectValue", &ListenerArguments::m_ObjectValue, kPrivate, {Attr<SerializeField>(), FormerName("objectArgument")})
        .Field("m_ObjectValueTypeName", &ListenerArguments::m_ObjectValueTypeName, kPrivate,
               {Attr<SerializeField>(), FormerName("objectArgumentAssemblyTypeName")})
        .Field("m_IntValue", &ListenerArguments::m_IntValue, kPrivate, {Attr<SerializeField>(), FormerName("intArgument")})
        .Field("m_FloatValue", &ListenerArguments::m_FloatValue, kPrivate, {Attr<SerializeField>(), FormerName("floatArgument")})
        .Field("m_StringValue", &ListenerArguments::m_StringValue, kPrivate, {Attr<SerializeField>(), FormerName("stringArgument")})
        .Field("m_BoolValue", &ListenerArguments::m_BoolValue, kPrivate, {Attr<SerializeField>()})
        .Method("OnBeforeSerialize", &ListenerArguments::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &ListenerArguments::OnAfterDeserialize);
    img.Class<PersistentListener>("OrvanEngine", "PersistentListener", kScriptClassSerializable)
        .Field("m_TargetObject", &PersistentListener::m_TargetObject, kPrivate, {Attr<SerializeField>(), FormerName("instance")})
        .Field("m_TargetMethodName", &PersistentListener::m_TargetMethodName, kPrivate, {Attr<SerializeField>(), FormerName("methodName")})
        .Field("m_ListenerMode", &PersistentListener::m_ListenerMode, kPrivate, {Attr<SerializeField>(), FormerName("mode")})
        .Field("m_ListenerArguments", &PersistentListener::m_ListenerArguments, kPrivate, {Attr<SerializeField>(), FormerName("arguments")})
        .Field("m_ListenerState", &PersistentListener::m_ListenerState, kPrivate,
               {Attr<SerializeField>(), FormerName("m_Enabled"), FormerName("enabled")});
    img.Class<PersistentListenerGroup>("OrvanEngine", "PersistentListenerGroup", kScriptClassSerializable)
        .Field("m_Entries", &PersistentListenerGroup::m_Entries, kPrivate, {Attr<SerializeField>(), FormerName("m_Listeners")});
    // Registered as abstract: the two serialized fields are declared once here, on the base that
    // the concrete events below share.
    img.Class<ScriptEventBase>("OrvanEngine", "ScriptEventBase", kScriptClassAbstract | kScriptClassSerializable)
        .Interface<ISerializationCallbackReceiver>()
        .Field("m_ListenerGroup", &ScriptEventBase::m_ListenerGroup, kPrivate, {Attr<SerializeField>(), FormerName("m_PersistentListeners")})
        .Field("m_EventTypeName", &ScriptEventBase::m_EventTypeName, kPrivate, {Attr<SerializeField>()})
        .Method("OnBeforeSerialize", &ScriptEventBase::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &ScriptEventBase::OnAfterDeserialize);
    RegisterEvent<ScriptEvent<>>(img, "ScriptEvent");
    // The type in brackets must name the script type of the C++ argument, such as System.Single
    // for float, and the 1 after the backtick is the number of type arguments.
    RegisterEvent<ScriptEvent<bool>>(img, "ScriptEvent`1[System.Boolean]");
    RegisterEvent<ScriptEvent<int32_t>>(img, "ScriptEvent`1[System.Int32]");
    RegisterEvent<ScriptEvent<float>>(img, "ScriptEvent`1[System.Single]");
    RegisterEvent<ScriptEvent<Ref<String>>>(img, "ScriptEvent`1[System.String]");
    RegisterEvent<ScriptEvent<Ref<ScriptObject>>>(img, "ScriptEvent`1[System.Object]");
    RegisterEvent<ScriptEvent<Color>>(img, "ScriptEvent`1[OrvanEngine.Color]");
    RegisterEvent<ScriptEvent<Vector2>>(img, "ScriptEvent`1[OrvanEngine.Vector2]");
}
} // namespace OrvanEngine
