/*
 * Gives a component its lookups, tag and messages by two routes. Some methods first fetch the game
 * object through RequireGameObject and let it do the work, which raises when there is none; the
 * others call the engine directly with the component itself. Engine calls return untyped
 * ScriptObject references, which detail::WrapperAs turns into the class asked for. Overloads
 * taking a string_view make a script String and pass it to the Ref<String> overload.
 */
#include "ScriptApi/Component.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine
{
// Turns a missing game object into a null reference exception, so callers can use the result
// without a test of their own.
Ref<GameObject> RequireGameObject(const Component& component)
{
    Ref<GameObject> go = component.get_gameObject();
    if (go.IsNullReference())
        ThrowNullReferenceForRef();
    return go;
}

// The engine's answer is returned without a null test, unlike the game object in
// RequireGameObject.
Ref<Transform> Component::get_transform() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Component::get_transform()"};
    return detail::WrapperAs<Transform>(ic(this));
}

Ref<GameObject> Component::get_gameObject() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Component::get_gameObject()"};
    return detail::WrapperAs<GameObject>(ic(this));
}

void Component::GetComponentFastPath(const Ref<Type>& type, Ref<Component>* result) const
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, Ref<ScriptObject>*)> ic{"OrvanEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)"};
    // The engine writes an untyped reference, so it gets a local slot of that type; the caller's
    // typed result is filled after the conversion.
    Ref<ScriptObject> slot;
    try
    {
        // If the call raises, the caller's reference is cleared first, so an older component left
        // in it cannot be taken for the answer. The bare throw then passes on the original
        // exception.
        ic(this, type.Get(), &slot);
    }
    catch (...)
    {
        *result = nullptr;
        throw;
    }
    *result = detail::WrapperAs<Component>(slot);
}

Ref<Component> Component::GetComponent(const Ref<Type>& type) const { return RequireGameObject(*this)->GetComponent(type); }

// Lookup by type name goes straight to the engine, while lookup by Type goes through the game
// object.
Ref<Component> Component::GetComponent(const Ref<String>& type) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const String*)> ic{"OrvanEngine.Component::GetComponent(System.String)"};
    return detail::WrapperAs<Component>(ic(this, type.Get()));
}

// String::New gives a Ref<String>, which selects the overload above and not this one again. The
// temporary lives until the call has returned.
Ref<Component> Component::GetComponent(std::string_view type) const { return GetComponent(String::New(type)); }

Ref<Component> Component::GetComponentInChildren(const Ref<Type>& type, bool includeInactive) const
{
    return RequireGameObject(*this)->GetComponentInChildren(type, includeInactive);
}

ObjectArray<Component> Component::GetComponentsInChildren(const Ref<Type>& type, bool includeInactive) const
{
    return RequireGameObject(*this)->GetComponentsInChildren(type, includeInactive);
}

Ref<Component> Component::GetComponentInParent(const Ref<Type>& type) const { return RequireGameObject(*this)->GetComponentInParent(type); }

ObjectArray<Component> Component::GetComponentsInParent(const Ref<Type>& type, bool includeInactive) const
{
    return RequireGameObject(*this)->GetComponentsInParent(type, includeInactive);
}

ObjectArray<Component> Component::GetComponents(const Ref<Type>& type) const { return RequireGameObject(*this)->GetComponents(type); }

// Fills the caller's list instead of returning a new array, and calls the engine without going
// through the game object.
void Component::GetComponents(const Ref<Type>& type, const Ref<List<Ref<Component>>>& results) const
{
    GetComponentsForListInternal(type, Ref<ScriptObject>(results.Get()));
}

// The list crosses as a plain object because the engine's signature takes System.Object. The
// compiler therefore cannot check the element type here; the public overload fixes it to
// Ref<Component>.
void Component::GetComponentsForListInternal(const Ref<Type>& searchType, const Ref<ScriptObject>& resultList) const
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, ScriptObject*)> ic{"OrvanEngine.Component::GetComponentsForListInternal(System.Type,System.Object)"};
    ic(this, searchType.Get(), resultList.Get());
}

int64_t Component::GetComponentListSignature() const
{
    static InternalCall<int64_t(const ScriptObject*)> ic{"OrvanEngine.Component::GetComponentListSignature()"};
    return ic(this);
}

// Reading and writing the tag both need the game object and raise without one.
Ref<String> Component::get_tag() const { return RequireGameObject(*this)->get_tag(); }
void Component::set_tag(const Ref<String>& value) { RequireGameObject(*this)->set_tag(value); }
void Component::set_tag(std::string_view value) { set_tag(String::New(value)); }

// The comparison is made by the engine on the component itself, so the tag does not have to be
// fetched as a string first, as it would be with get_tag.
bool Component::CompareTag(const Ref<String>& tag) const
{
    static InternalCall<bool(const ScriptObject*, const String*)> ic{"OrvanEngine.Component::CompareTag(System.String)"};
    return ic(this, tag.Get());
}

bool Component::CompareTag(std::string_view tag) const { return CompareTag(String::New(tag)); }

// The three message methods differ in the engine call they name; arguments and order are the same.
// Being const covers this wrapper alone, not what the receiving methods change.
void Component::SendMessageUpwards(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    static InternalCall<void(const ScriptObject*, const String*, ScriptObject*, int32_t)> ic{
        "OrvanEngine.Component::SendMessageUpwards(System.String,System.Object,OrvanEngine.SendMessageOptions)"};
    // The options enum crosses as a 32-bit number, matching the int32_t in the call's type.
    ic(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::SendMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    static InternalCall<void(const ScriptObject*, const String*, ScriptObject*, int32_t)> ic{
        "OrvanEngine.Component::SendMessage(System.String,System.Object,OrvanEngine.SendMessageOptions)"};
    ic(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::BroadcastMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    static InternalCall<void(const ScriptObject*, const String*, ScriptObject*, int32_t)> ic{
        "OrvanEngine.Component::BroadcastMessage(System.String,System.Object,OrvanEngine.SendMessageOptions)"};
    ic(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::SendMessageUpwards(std::string_view methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    SendMessageUpwards(String::New(methodName), value, options);
}
// Without a value the message carries a null object. The options take second place here, so a
// caller can give them without writing the null.
void Component::SendMessageUpwards(std::string_view methodName, SendMessageOptions options) const { SendMessageUpwards(String::New(methodName), nullptr, options); }
void Component::SendMessage(std::string_view methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    SendMessage(String::New(methodName), value, options);
}
void Component::SendMessage(std::string_view methodName, SendMessageOptions options) const { SendMessage(String::New(methodName), nullptr, options); }
void Component::BroadcastMessage(std::string_view methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    BroadcastMessage(String::New(methodName), value, options);
}
// As with the other two, the new String selects the Ref<String> overload, which makes the engine
// call.
void Component::BroadcastMessage(std::string_view methodName, SendMessageOptions options) const { BroadcastMessage(String::New(methodName), nullptr, options); }
} // namespace OrvanEngine
