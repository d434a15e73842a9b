#pragma once
// Script events: a multicast callback that an object owns and raises with Invoke.
// An event holds persistent listeners, stored with its owner in scene and prefab
// data and turned into calls at the first raise after loading, and runtime
// listeners that code adds and removes. A raise runs the persistent calls first,
// in the stored order, then the runtime ones in the order added.
//
//   Ref<ScriptEvent<int32_t>> onHit = New<ScriptEvent<int32_t>>();   // a serialized field
//   onHit->AddListener(ScriptAction<int32_t>(RefTo(this), &Hud::ShowDamage));
//   onHit->Invoke(12);
//
// A raise walks a snapshot of the calls: a listener added during a raise runs from
// the next raise on, one removed during a raise still runs in it. Each raise keeps
// its own snapshot and its own arguments, so a listener that raises the same event
// again leaves the outer raise undisturbed. A listener whose target is a destroyed
// engine object is skipped; an error a listener raises ends the raise and goes to
// the caller. Main thread only.
//
// An event class used as a serialized field is registered as a script class
// (RegisterScriptEventClass); the engine registers the common ones.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Events/DelegateUtility.h"
#include "ScriptApi/Events/PersistentListener.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Serialization.h"

namespace OrvanEngine
{
// ---- Arguments of a raise ---------------------------------------------------------

// The C++ type of one argument, with its name for messages.
struct EventArgumentType
{
    std::string (*name)();
};
struct EventArgument;
namespace event_detail
{
template <class T>
std::string TypeNameOf()
{
    if constexpr (action_detail::ScriptMappable<T>)
        return ScriptTypeName(ScriptTypeOf<T>());
    else
        return typeid(T).name();
}
std::string ValueClassName(const EventArgument& argument);
[[noreturn]] void RaiseWrongArgumentType(const std::string& actual, const std::string& expected);
[[noreturn]] void RaiseWrongArgumentCount();
[[noreturn]] void RaiseNullValueArgument();
[[noreturn]] void RaiseValueCast(const std::string& actual, const std::string& expected);
} // namespace event_detail
template <class T>
inline const EventArgumentType kEventArgumentTypeOf{&event_detail::TypeNameOf<T>};

// One script value of a raise: the value's type, its address, and for a reference
// its object (null: a null reference). A value without an address is null.
struct EventArgument
{
    const EventArgumentType* type = nullptr;
    void* value = nullptr;
    ScriptObject* object = nullptr;
    bool isReference = false;

    bool IsNull() const noexcept { return value == nullptr || (isReference && object == nullptr); }
};
struct EventArguments
{
    const EventArgument* items = nullptr;
    int32_t count = 0;
};

template <class T>
EventArgument MakeEventArgument(T& value) noexcept
{
    if constexpr (IsRef<std::remove_cv_t<T>>::value)
        return EventArgument{&kEventArgumentTypeOf<std::remove_cv_t<T>>, &value, static_cast<ScriptObject*>(value.Get()), true};
    else
        return EventArgument{&kEventArgumentTypeOf<std::remove_cv_t<T>>, &value, nullptr, false};
}

// A null value passes; so does a value of T, or of a class derived from T's; any
// other raises the argument error naming both types.
template <class T>
void CheckListenerArgument(const EventArgument& argument)
{
    if (argument.type == &kEventArgumentTypeOf<T> || argument.IsNull())
        return;
    if constexpr (IsRef<T>::value)
        if (argument.isReference && dynamic_cast<typename T::element_type*>(argument.object))
            return;
    event_detail::RaiseWrongArgumentType(event_detail::ValueClassName(argument), event_detail::TypeNameOf<T>());
}

// The argument as T (after CheckListenerArgument): a reference as that type, null
// staying null; a value as its copy, where null raises the null-reference error.
template <class T>
T ConvertListenerArgument(const EventArgument& argument)
{
    if (argument.type == &kEventArgumentTypeOf<T> && argument.value)
        return *static_cast<T*>(argument.value);
    if constexpr (IsRef<T>::value)
        return T(argument.object ? dynamic_cast<typename T::element_type*>(argument.object) : nullptr);
    else
    {
        if (argument.IsNull())
            event_detail::RaiseNullValueArgument();
        event_detail::RaiseValueCast(event_detail::ValueClassName(argument), event_detail::TypeNameOf<T>());
    }
}

// ---- Calls ------------------------------------------------------------------------

// What a list of an event holds: one listener made callable.
class ListenerCall : public ScriptObject
{
public:
    ListenerCall() = default;
    // Raises the argument-null error for a null target, then for a null method.
    ListenerCall(const Ref<ScriptObject>& target, const ScriptMethod* method);
    ListenerCall(const ListenerCall&) = delete;
    ListenerCall& operator=(const ListenerCall&) = delete;

    virtual void Invoke(const EventArguments& arguments) = 0;
    // The call's callable has that very target and that method.
    virtual bool Find(const ScriptObject* target, const ActionMethodKey& method) const = 0;

    // No target, a plain object, or an engine object still alive (the empty
    // callable raises the null-reference error).
    template <class... A>
    static bool TargetAlive(const ScriptAction<A...>& action)
    {
        return action.TargetAlive();
    }
};

template <class... A>
class DelegateListenerCall : public ListenerCall
{
public:
    explicit DelegateListenerCall(const ScriptAction<A...>& action)
    {
        m_Delegate = ScriptAction<A...>::Combine(m_Delegate, action);
        Refresh();
    }
    // A method found by name (argumentClasses: see ScriptAction::Bind).
    DelegateListenerCall(const Ref<ScriptObject>& target, const ScriptMethod* method, const ScriptClass* const* argumentClasses = nullptr)
        : ListenerCall(target, method)
    {
        m_Delegate = ScriptAction<A...>::Combine(m_Delegate, DelegateUtility::CreateDelegate<ScriptAction<A...>>(method, target, argumentClasses));
        Refresh();
    }

    void Invoke(const EventArguments& arguments) override
    {
        if constexpr (sizeof...(A) == 0)
        {
            (void)arguments;
            Run();
        }
        else
        {
            if (arguments.count != static_cast<int32_t>(sizeof...(A)))
                event_detail::RaiseWrongArgumentCount();
            Check(arguments, std::index_sequence_for<A...>{});
            Call(arguments, std::index_sequence_for<A...>{});
        }
    }
    bool Find(const ScriptObject* target, const ActionMethodKey& method) const override { return m_Delegate.Matches(target, method); }
    const ScriptAction<A...>& GetDelegate() const noexcept { return m_Delegate; }

private:
    template <size_t... I>
    static void Check(const EventArguments& arguments, std::index_sequence<I...>)
    {
        (CheckListenerArgument<A>(arguments.items[I]), ...);
    }
    template <size_t... I>
    void Call(const EventArguments& arguments, std::index_sequence<I...>)
    {
        Run(ConvertListenerArgument<A>(arguments.items[I])...);
    }
    // The target check, then the call. A callable of one member (nearly every
    // listener) is called straight from the copies kept here, without walking the chain.
    template <class... V>
    void Run(V&&... values)
    {
        if (m_Body && !m_WeakTarget) [[likely]]
        {
            (*m_Body)(m_Target, std::forward<V>(values)...);
            return;
        }
        if (!TargetAlive(m_Delegate))
            return;
        m_Delegate.Invoke(std::forward<V>(values)...);
    }
    void Refresh()
    {
        const auto* members = m_Delegate.GetInvocationList();
        if (members && members->size() == 1)
        {
            m_Body = &members->front().body;
            m_Target = members->front().target.Raw();
            m_WeakTarget = members->front().target.IsWeak();
        }
    }

    ScriptAction<A...> m_Delegate;
    // The one member's body and target (the chain is immutable and kept by m_Delegate).
    const typename ScriptAction<A...>::Body* m_Body = nullptr;
    ScriptObject* m_Target = nullptr;
    bool m_WeakTarget = false;
};

// A call with one stored argument (a persistent listener's fixed value): the raise's
// own arguments are ignored.
template <class T>
class CachedArgumentCall : public DelegateListenerCall<T>
{
public:
    CachedArgumentCall(const Ref<ScriptObject>& target, const ScriptMethod* method, T value)
        : DelegateListenerCall<T>(target, method), m_Value(std::move(value)), m_Argument(MakeEventArgument(m_Value))
    {
    }
    void Invoke(const EventArguments&) override { DelegateListenerCall<T>::Invoke(EventArguments{&m_Argument, 1}); }
    const T& GetValue() const noexcept { return m_Value; }

protected:
    // A call whose method takes a class known only at run time.
    CachedArgumentCall(const Ref<ScriptObject>& target, const ScriptMethod* method, T value, const ScriptClass* const* argumentClasses)
        : DelegateListenerCall<T>(target, method, argumentClasses), m_Value(std::move(value)), m_Argument(MakeEventArgument(m_Value))
    {
    }

private:
    T m_Value;
    EventArgument m_Argument;
};

// The object-argument call: an engine object of a class named in the data; a stored
// object of another class is passed as null.
class ObjectArgumentCall : public CachedArgumentCall<Ref<Object>>
{
public:
    ObjectArgumentCall(const Ref<ScriptObject>& target, const ScriptMethod* method, const ScriptClass* argumentClass, Ref<Object> value);
    void Invoke(const EventArguments& arguments) override;
    const ScriptClass* GetArgumentClass() const noexcept { return m_ArgumentClass; }

private:
    const ScriptClass* m_ArgumentClass;
};

// The calls of one event: persistent, runtime, and the snapshot a raise walks.
class ListenerCallList
{
public:
    using Calls = std::vector<Ref<ListenerCall>>;

    void AddPersistentCall(Ref<ListenerCall> call);
    void AddRuntimeCall(Ref<ListenerCall> call);
    // Every runtime call whose Find holds; the snapshot is rebuilt even when none did.
    void RemoveRuntimeCalls(const ScriptObject* target, const ActionMethodKey& method);
    void ClearRuntime();
    void ClearPersistent();
    // Replaces the persistent calls whole (a build that succeeded).
    void SetPersistentCalls(Calls&& calls);
    void Invoke(const EventArguments& arguments);

    const Calls& GetPersistentCalls() const noexcept { return m_Persistent; }
    const Calls& GetRuntimeCalls() const noexcept { return m_Runtime; }

private:
    Calls m_Persistent;
    Calls m_Runtime;
    // Shared with the raises walking it; rebuilt in place only when none is.
    std::shared_ptr<Calls> m_Executing;
    bool m_NeedsRebuild = true;
};

// ---- Events -----------------------------------------------------------------------

class ScriptEventBase : public ScriptObject, public ISerializationCallbackReceiver
{
public:
    ScriptEventBase();
    ~ScriptEventBase() override;
    ScriptEventBase(const ScriptEventBase&) = delete;
    ScriptEventBase& operator=(const ScriptEventBase&) = delete;

    // Removes the runtime listeners; persistent ones stay.
    void RemoveAllListeners();

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
    Ref<String> ToString() const;

    // An instance method of the target's class or a base (static ones never), by
    // name, whose parameters take the given types by overload matching, where at
    // every position both are primitive or both are not; a class whose method
    // fails that rule passes the search on to its base. A null target raises the
    // null-reference error; none found gives null.
    static const ScriptMethod* FindListenerMethod(const ScriptObject* target, std::string_view name, std::span<const ScriptType> types);

    // The event-defined mode: a method taking the event's own argument types, and a
    // call of the event's own signature.
    virtual const ScriptMethod* FindEventMethod(std::string_view name, const ScriptObject* target) = 0;
    virtual Ref<ListenerCall> MakeCall(const Ref<ScriptObject>& target, const ScriptMethod* method) = 0;

    // The method a persistent listener names, for its mode and argument class.
    const ScriptMethod* ResolveListenerMethod(const PersistentListener& listener);
    const ScriptMethod* ResolveListenerMethod(std::string_view name, const ScriptObject* target, ListenerMode mode, const ScriptClass* argumentClass);

    // The class name stored with the event ("Ns.Class, Module").
    std::string GetEventTypeName() const;
    const ListenerCallList& GetCallList() const noexcept { return m_Calls; }
    const Ref<PersistentListenerGroup>& GetPersistentListenerGroup() const noexcept { return m_ListenerGroup; }

    // Serialized: the persistent listeners and the event's class name.
    Ref<PersistentListenerGroup> m_ListenerGroup;
    Ref<String> m_EventTypeName;

protected:
    void AddCall(Ref<ListenerCall> call);
    void RemoveListener(const ScriptObject* target, const ActionMethodKey& method);
    void Invoke(const EventArguments& arguments);
    // Builds the persistent calls when the data changed since the last build; a build
    // that raises commits nothing and is tried again at the next raise.
    void RebuildPersistentIfDirty();
    void MarkPersistentDirty();

private:
    ListenerCallList m_Calls;
    bool m_PersistentDirty = true;
};

template <class... A>
class ScriptEvent : public ScriptEventBase
{
public:
    void AddListener(const ScriptAction<A...>& callback) { AddCall(MakeCallFromCallback(callback)); }
    // Removes every runtime call of the callback's target and method; an empty
    // callback raises the null-reference error.
    void RemoveListener(const ScriptAction<A...>& callback)
    {
        const ActionMethodKey& method = DelegateUtility::GetMethodInfo(callback);   // an empty callback raises
        ScriptEventBase::RemoveListener(callback.GetTarget(), method);
    }
    void Invoke(A... args)
    {
        if constexpr (sizeof...(A) == 0)
            ScriptEventBase::Invoke(EventArguments{});
        else
        {
            const EventArgument items[] = {MakeEventArgument(args)...};
            ScriptEventBase::Invoke(EventArguments{items, static_cast<int32_t>(sizeof...(A))});
        }
    }

    static Ref<ListenerCall> MakeCallFromCallback(const ScriptAction<A...>& callback) { return New<DelegateListenerCall<A...>>(callback); }

    const ScriptMethod* FindEventMethod(std::string_view name, const ScriptObject* target) override
    {
        if constexpr ((action_detail::ScriptMappable<A> && ...))
        {
            const ScriptType types[] = {ScriptTypeOf<A>()..., nullptr};
            return FindListenerMethod(target, name, std::span<const ScriptType>(types, sizeof...(A)));
        }
        else
        {
            (void)name;
            (void)target;
            return nullptr;
        }
    }
    Ref<ListenerCall> MakeCall(const Ref<ScriptObject>& target, const ScriptMethod* method) override
    {
        return New<DelegateListenerCall<A...>>(target, method);
    }
};

// Registers an event class (a ScriptEvent<...> or a class derived from one) so that
// fields of it are serialized: its parent is the registered parent class (ScriptEventBase
// for the engine's own instantiations).
template <class E, class Parent = ScriptEventBase>
ScriptClassBuilder<E> RegisterScriptEventClass(ScriptImageBuilder& img, std::string_view nameSpace, std::string_view name)
{
    static_assert(std::is_base_of_v<ScriptEventBase, E>);
    ScriptClassBuilder<E> builder = img.Class<E>(nameSpace, name, kScriptClassSerializable);
    builder.template Base<Parent>();
    return builder;
}

// The engine's event classes, listener records and their enums, in "OrvanEngine.dll".
void RegisterScriptEventClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
