#pragma once
// Script classes the event tests call: a script component with one method per
// listener kind, plain script objects, and an owner with serialized events.
#include <string>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine::scripttest
{
// Records "<game object>.<method>[ <argument>]".
class EventProbe : public MonoBehaviour
{
public:
    static std::vector<std::string>& Calls();
    void OnPing();
    void OnValue(int32_t v);
    void OnFloat(float v);
    void OnText(Ref<String> s);
    void OnFlag(bool b);
    void OnObject(Ref<Object> o);
    void OnTransform(Ref<Transform> t);
    void OnColor(Color c);
};
// A method of a base class whose name a subclass reuses with a reference parameter.
class AmountBase : public MonoBehaviour
{
public:
    void OnAmount(int32_t v);
};
class AmountDerived : public AmountBase
{
public:
    void OnAmount(Ref<String> s);
};

class PlainTarget : public ScriptObject
{
public:
    explicit PlainTarget(const char* n = "") : name(n) {}
    void Ping();
    void Pong();
    std::string name;
};
class DerivedTarget : public PlainTarget
{
public:
    using PlainTarget::PlainTarget;
};

// Events as serialized fields.
class EventOwner : public ScriptObject
{
public:
    Ref<ScriptEvent<int32_t>> onHit = New<ScriptEvent<int32_t>>();
    Ref<ScriptEvent<>> onClick = New<ScriptEvent<>>();
};

// A script component with an event field, saved and cloned with its game object.
class EventHolder : public MonoBehaviour
{
public:
    Ref<ScriptEvent<int32_t>> onHit = New<ScriptEvent<int32_t>>();
};

void RegisterEventTestClasses();
// What the probes and test listeners recorded.
inline std::vector<std::string>& EventCalls() { return EventProbe::Calls(); }
} // namespace OrvanEngine::scripttest
