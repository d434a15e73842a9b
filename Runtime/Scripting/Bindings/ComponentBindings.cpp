// The internal calls of OrvanEngine.Component, and the helpers every
// component and game-object binding shares.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ComponentQuery.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

using namespace OrvanEngine;
using binding::NativeOf;

namespace binding
{
// Two failures are kept apart: a null, dead or foreign wrapper raises inside NativeOf, and a live
// component without a game object raises the error below. The reference returned is thus never
// null.
GameObject& OwnerOf(const ScriptObject* component)
{
    GameObject* go = NativeOf<Orvan::Component>(component).GetGameObjectPtr();
    if (!go)
        RaiseOrvanException("The component is not attached to any game object!");
    return *go;
}

uint32_t TagFromName(const String* tag)
{
    if (!tag)
        RaiseNullException("Tag: tag name is null.");
    const std::string name = tag->ToUTF8();
    const TagManager* tags = GetTagManager();
    // Without a tag manager the number becomes -1, so every name is then reported as not defined.
    const int32_t number = tags ? tags->TagNameToNumber(core::string(name.c_str())) : -1;
    if (number < 0)
        RaiseOrvanException("Tag: %s is not defined.", name.c_str());
    return static_cast<uint32_t>(number);
}
int64_t ComponentListSignature(const GameObject& go)
{
    // Each step mixes a value in by xor and then multiplies, so the result depends on the order of
    // the steps. An empty list still mixes in its count of 0.
    uint64_t h = 1469598103934665603ull;
    const int n = go.GetComponentCount();
    for (int i = 0; i < n; ++i)
    {
        // The cast to uint32_t keeps a negative ID from spreading its sign into the upper half: -2
        // enters as 4294967294.
        h = (h ^ uint64_t(uint32_t(go.GetComponentAtIndex(i).GetInstanceID()))) * 1099511628211ull;
        // The position is mixed in beside the ID, so a move counts as a change: IDs 10 and 20 are
        // mixed as 10, 0, 20, 1, and after a swap as 20, 0, 10, 1.
        h = (h ^ uint64_t(uint32_t(i))) * 1099511628211ull;
    }
    h = (h ^ uint64_t(uint32_t(n))) * 1099511628211ull;
    return int64_t(h);
}
} // namespace binding

namespace
{
Ref<ScriptObject> get_transform(const ScriptObject* self)
{
    GameObject& go = binding::OwnerOf(self);
    // A game object's transform is always its first component.
    return go.GetComponentCount() > 0 ? GetScriptingObjectFor(&go.GetComponentAtIndex(0)) : nullptr;
}

// Reads the game object directly and not through OwnerOf, so a component without one does not
// raise the "not attached" error here.
Ref<ScriptObject> get_gameObject(const ScriptObject* self)
{
    return GetScriptingObjectFor(NativeOf<Orvan::Component>(self).GetGameObjectPtr());
}

void GetComponentFastPathBinding(const ScriptObject* self, const ScriptObject* type, Ref<ScriptObject>* result)
{
    *result = nullptr;
    // A component that has lost its game object is reported as a dead object, unlike the OwnerOf
    // bindings. The result was cleared before this point, so it holds null if anything raises.
    GameObject* go = NativeOf<Orvan::Component>(self).GetGameObjectPtr();
    if (!go)
        RaiseNullExceptionForDeadObject(self);
    *result = GetComponentFastPath(*go, type);
}

// Looks the type up by its name; a null name is passed on as an empty string.
Ref<ScriptObject> GetComponentByName(const ScriptObject* self, const String* type)
{
    return GetScriptComponentByName(binding::OwnerOf(self), binding::UTF8(type));
}

// Results go into the caller's list and the query's return value is dropped. Recursion stays off,
// so only this game object is searched, and firstOnly stays off, so all matches are listed.
void GetComponentsForListInternal(const ScriptObject* self, const ScriptObject* type, ScriptObject* resultList)
{
    ComponentQuery q;
    q.gameObject = &binding::OwnerOf(self);
    q.type = type;
    q.resultList = resultList;
    q.includeInactive = true;
    RunComponentQuery(q);
}

// A caller that keeps what it learnt of the list asks this instead of listing it again.
int64_t GetComponentListSignature(const ScriptObject* self) { return binding::ComponentListSignature(binding::OwnerOf(self)); }

// Compares tag numbers, not strings. A null or undefined name raises instead of answering false,
// so a misspelt tag shows up at once.
bool CompareTag(const ScriptObject* self, const String* tag)
{
    GameObject& go = binding::OwnerOf(self);
    return binding::TagFromName(tag) == go.GetTag();
}

// The options are accepted and not consulted: a message nobody receives is ignored.
void SendMessage(const ScriptObject* self, const String* methodName, ScriptObject* value, int32_t)
{
    SendScriptMessage(binding::OwnerOf(self), binding::UTF8(methodName), value);
}

// Ignores its options argument like SendMessage. The value may be any script object and is handed
// on as it is.
void SendMessageUpwards(const ScriptObject* self, const String* methodName, ScriptObject* value, int32_t)
{
    SendScriptMessageUpwards(binding::OwnerOf(self), binding::UTF8(methodName), value);
}

// Starts from the owner as the other two do, so a component without a game object raises before
// any message is sent.
void BroadcastMessage(const ScriptObject* self, const String* methodName, ScriptObject* value, int32_t)
{
    BroadcastScriptMessage(binding::OwnerOf(self), binding::UTF8(methodName), value);
}
} // namespace

// SendMessage, SendMessageUpwards and BroadcastMessage have identical signatures, so the compiler
// would not notice if two of their functions were exchanged here.
void RegisterComponentBindings()
{
    RegisterInternalCall("OrvanEngine.Component::get_transform", &get_transform);
    RegisterInternalCall("OrvanEngine.Component::get_gameObject", &get_gameObject);
    RegisterInternalCall("OrvanEngine.Component::GetComponentFastPath", &GetComponentFastPathBinding);
    RegisterInternalCall("OrvanEngine.Component::GetComponent", &GetComponentByName);
    RegisterInternalCall("OrvanEngine.Component::GetComponentsForListInternal", &GetComponentsForListInternal);
    RegisterInternalCall("OrvanEngine.Component::GetComponentListSignature", &GetComponentListSignature);
    RegisterInternalCall("OrvanEngine.Component::CompareTag", &CompareTag);
    RegisterInternalCall("OrvanEngine.Component::SendMessageUpwards", &SendMessageUpwards);
    RegisterInternalCall("OrvanEngine.Component::SendMessage", &SendMessage);
    RegisterInternalCall("OrvanEngine.Component::BroadcastMessage", &BroadcastMessage);
}
