#pragma once
// The persistent listeners of a script event: records stored with the event's owner
// (target object, method name, how to call it, a fixed argument, on or off), read
// only at run time and turned into calls at the first raise after loading.
//
// Serialized keys (all private fields marked SerializeField):
//   event: m_ListenerGroup, m_EventTypeName
//   group: m_Entries
//   listener: m_TargetObject, m_TargetMethodName, m_ListenerMode, m_ListenerArguments, m_ListenerState
//   arguments: m_ObjectValue, m_ObjectValueTypeName, m_IntValue, m_FloatValue, m_StringValue, m_BoolValue
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Serialization.h"

namespace OrvanEngine
{
class ListenerCall;
class ListenerCallList;
class ScriptEventBase;

enum class ListenerMode : int32_t
{
    EventArguments = 0,
    NoArguments = 1,
    ObjectArgument = 2,
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};

// Only Disabled (0) keeps a listener from being built.
enum class ListenerState : int32_t
{
    Disabled = 0,
    EnabledEverywhere = 1,
    EnabledAtRuntime = 2,
};

class ListenerArguments : public ScriptObject, public ISerializationCallbackReceiver
{
public:
    const Ref<Object>& get_objectArgument() const noexcept { return m_ObjectValue; }
    const Ref<String>& get_objectArgumentTypeName() const noexcept { return m_ObjectValueTypeName; }
    int32_t get_intArgument() const noexcept { return m_IntValue; }
    float get_floatArgument() const noexcept { return m_FloatValue; }
    const Ref<String>& get_stringArgument() const noexcept { return m_StringValue; }
    bool get_boolArgument() const noexcept { return m_BoolValue; }

    // Cuts a qualified type name before its version, culture or key part.
    void TrimTypeName();
    void OnBeforeSerialize() override { TrimTypeName(); }
    void OnAfterDeserialize() override { TrimTypeName(); }

    Ref<Object> m_ObjectValue;
    Ref<String> m_ObjectValueTypeName;
    int32_t m_IntValue = 0;
    float m_FloatValue = 0.0f;
    Ref<String> m_StringValue;
    bool m_BoolValue = false;
};

class PersistentListener : public ScriptObject
{
public:
    PersistentListener();

    const Ref<Object>& get_target() const noexcept { return m_TargetObject; }
    const Ref<String>& get_methodName() const noexcept { return m_TargetMethodName; }
    ListenerMode get_mode() const noexcept { return m_ListenerMode; }
    const Ref<ListenerArguments>& get_arguments() const noexcept { return m_ListenerArguments; }
    ListenerState get_callState() const noexcept { return m_ListenerState; }

    // A live target and a method name that is neither null nor empty.
    bool IsValid() const;
    // The call of this listener for the event, or null (disabled, no method, unknown mode).
    Ref<ListenerCall> CreateCall(ScriptEventBase* event) const;
    // A call passing the stored object as the argument class the record names.
    static Ref<ListenerCall> CreateObjectCall(const Ref<Object>& target, const ScriptMethod* method, const ListenerArguments& arguments);
    // The record's argument class: the class its type name names, else the engine object class.
    static const ScriptClass* ArgumentClassOf(const ListenerArguments& arguments);

    Ref<Object> m_TargetObject;
    Ref<String> m_TargetMethodName;
    ListenerMode m_ListenerMode = ListenerMode::EventArguments;
    Ref<ListenerArguments> m_ListenerArguments;
    ListenerState m_ListenerState = ListenerState::EnabledAtRuntime;
};

class PersistentListenerGroup : public ScriptObject
{
public:
    PersistentListenerGroup();

    // The calls of the valid listeners, in order, into the call list; a null entry or
    // list raises the null-reference error, and an error leaves the list as it was.
    void BuildCalls(ListenerCallList* calls, ScriptEventBase* event) const;
    int32_t get_Count() const { return m_Entries ? m_Entries->Count() : 0; }

    Ref<List<Ref<PersistentListener>>> m_Entries;
};

// A class by qualified name ("Ns.Class, Module" or "Ns.Class"), or null; never raises.
const ScriptClass* FindScriptClassByQualifiedName(std::string_view name);
} // namespace OrvanEngine
