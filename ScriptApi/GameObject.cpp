/*
 * Carries the game object calls of script code across to the engine. A method either binds a
 * static InternalCall by its script signature on first use and calls through it, or forwards to an
 * overload that does. Nothing about the scene is cached here, so reading a layer or tag asks the
 * engine again each time. Single objects come back untyped and go through detail::WrapperAs,
 * component arrays through CastToComponentArray. A constructor has to connect the native object
 * before it adds components, because the adds act on that object.
 */
#include "ScriptApi/GameObject.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine
{
// The test is on the array's element class, not on its items, so an empty array of the wrong class
// raises as well. An array with element class GameObject, which derives from Object and not from
// Component, is refused.
ObjectArray<Component> CastToComponentArray(const Ref<ArrayBase>& array)
{
    // Comes first because ElementClass needs an array to ask.
    if (array.IsNullReference())
        return nullptr;
    const ScriptClass* element = array->ElementClass();
    if (!ScriptClassIsSubclassOf(element, ScriptClassOf<Component>()))
        RaiseInvalidCastException("Cannot cast from source type to destination type.");
    return ObjectArray<Component>(array);
}

// The class is stamped before the native object is connected, also when the
// wrapper is made with plain new rather than New<GameObject>.
GameObject::GameObject()
{
    SetScriptClassInternal(ScriptClassOf<GameObject>());
    Internal_CreateGameObject(this, nullptr);
}
GameObject::GameObject(const Ref<String>& name)
{
    SetScriptClassInternal(ScriptClassOf<GameObject>());
    // A null name takes the same path as the default constructor, which passes nullptr.
    Internal_CreateGameObject(this, name);
}
GameObject::GameObject(std::string_view name)
{
    SetScriptClassInternal(ScriptClassOf<GameObject>());
    // The temporary string lives until the end of this statement, so the raw pointer taken from it
    // stays valid for the whole engine call.
    Internal_CreateGameObject(this, String::New(name));
}

GameObject::GameObject(const Ref<String>& name, const Ref<Array<Ref<Type>>>& components)
{
    // Checked before the game object is made: a constructor that raised after
    // connecting would leave the native object holding a wrapper C++ has freed.
    if (components.IsNullReference())
        ThrowNullReferenceForRef();
    SetScriptClassInternal(ScriptClassOf<GameObject>());
    Internal_CreateGameObject(this, name);
    // Requests go out in array order and the returned wrappers are dropped. Nothing here filters
    // duplicates: a type listed twice is requested twice. An empty array leaves the game object as
    // it was created.
    for (const Ref<Type>& t : *components)
        Internal_AddComponentWithType(t);
}

// An initializer list cannot be null, so the check that the array form makes before creation has
// no counterpart here.
GameObject::GameObject(std::string_view name, std::initializer_list<Ref<Type>> components)
{
    SetScriptClassInternal(ScriptClassOf<GameObject>());
    Internal_CreateGameObject(this, String::New(name));
    for (const Ref<Type>& t : components)
        Internal_AddComponentWithType(t);
}

// Static, with the new wrapper as an explicit first argument, which is why the bound signature
// lists OrvanEngine.GameObject. Instance methods also pass this first, but their signatures leave
// the receiver out.
void GameObject::Internal_CreateGameObject(GameObject* mono, const Ref<String>& name)
{
    // The template argument is the C++ shape of the native function and the string is its lookup
    // name. Change them together, since the compiler cannot compare one with the other.
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.GameObject::Internal_CreateGameObject(OrvanEngine.GameObject,System.String)"};
    ic(mono, name.Get());
}

Ref<Component> GameObject::Internal_AddComponentWithType(const Ref<Type>& componentType)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.GameObject::Internal_AddComponentWithType(System.Type)"};
    return detail::WrapperAs<Component>(ic(this, componentType.Get()));
}

// Shares the private call with the component constructors, so both ways of adding a component send
// the same request.
Ref<Component> GameObject::AddComponent(const Ref<Type>& componentType) { return Internal_AddComponentWithType(componentType); }

Ref<Component> GameObject::GetComponent(const Ref<Type>& type) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.GameObject::GetComponent(System.Type)"};
    return detail::WrapperAs<Component>(ic(this, type.Get()));
}

// Uses an entry point of its own, apart from the System.Type look-up; both text overloads of
// GetComponent end here.
Ref<Component> GameObject::GetComponentByName(const Ref<String>& type) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const String*)> ic{"OrvanEngine.GameObject::GetComponentByName(System.String)"};
    return detail::WrapperAs<Component>(ic(this, type.Get()));
}

Ref<Component> GameObject::GetComponent(const Ref<String>& type) const { return GetComponentByName(type); }
Ref<Component> GameObject::GetComponent(std::string_view type) const { return GetComponentByName(String::New(type)); }

// The answer is written through a pointer instead of being returned, hence System.IntPtr in the
// signature. The engine fills a local Ref<ScriptObject>, since a Ref<Component>* is a different
// pointer type and the conversion has to follow the write.
void GameObject::GetComponentFastPath(const Ref<Type>& type, Ref<Component>* result) const
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, Ref<ScriptObject>*)> ic{"OrvanEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)"};
    Ref<ScriptObject> slot;
    try
    {
        ic(this, type.Get(), &slot);
    }
    catch (...)
    {
        *result = nullptr;
        // The caller's result is already null here, so an engine call that raises leaves no
        // earlier component in it; the same exception then travels on.
        throw;
    }
    *result = detail::WrapperAs<Component>(slot);
}

Ref<Component> GameObject::GetComponentInChildren(const Ref<Type>& type, bool includeInactive) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*, bool)> ic{"OrvanEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)"};
    return detail::WrapperAs<Component>(ic(this, type.Get(), includeInactive));
}

Ref<Component> GameObject::GetComponentInParent(const Ref<Type>& type) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.GameObject::GetComponentInParent(System.Type)"};
    return detail::WrapperAs<Component>(ic(this, type.Get()));
}

// The three array look-ups below share this call and differ only in their flags. The four booleans
// are positional, so a swapped pair still compiles and changes the search.
Ref<ArrayBase> GameObject::GetComponentsInternal(const Ref<Type>& type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive, bool reverse,
                                                 const Ref<ScriptObject>& resultList) const
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*, const ScriptObject*, bool, bool, bool, bool, ScriptObject*)> ic{
        "OrvanEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)"};
    return ic(this, type.Get(), useSearchTypeAsArrayReturnType, recursive, includeInactive, reverse, resultList.Get());
}

// Always asks for inactive components too and stays on this object (recursive false). The first
// flag is false, so the array is of Component whatever type was searched, which is what
// CastToComponentArray accepts.
ObjectArray<Component> GameObject::GetComponents(const Ref<Type>& type) const
{
    return CastToComponentArray(GetComponentsInternal(type, false, false, true, false, nullptr));
}

ObjectArray<Component> GameObject::GetComponentsInChildren(const Ref<Type>& type, bool includeInactive) const
{
    return CastToComponentArray(GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

// Only the reverse flag sets this apart from the child search. With includeInactive true, this
// sends false, true, true, true and a null list, where GetComponentsInChildren sends false, true,
// true, false.
ObjectArray<Component> GameObject::GetComponentsInParent(const Ref<Type>& type, bool includeInactive) const
{
    return CastToComponentArray(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

Ref<Transform> GameObject::get_transform() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.GameObject::get_transform()"};
    return detail::WrapperAs<Transform>(ic(this));
}

int32_t GameObject::get_layer() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.GameObject::get_layer()"};
    return ic(this);
}

void GameObject::set_layer(int32_t value)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.GameObject::set_layer(System.Int32)"};
    ic(this, value);
}

void GameObject::SetActive(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.GameObject::SetActive(System.Boolean)"};
    ic(this, value);
}

bool GameObject::get_activeSelf() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.GameObject::get_activeSelf()"};
    return ic(this);
}

bool GameObject::get_activeInHierarchy() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.GameObject::get_activeInHierarchy()"};
    return ic(this);
}

void GameObject::set_isStatic(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.GameObject::set_isStatic(System.Boolean)"};
    ic(this, value);
}

bool GameObject::get_isStaticBatchable() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.GameObject::get_isStaticBatchable()"};
    return ic(this);
}

Ref<String> GameObject::get_tag() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.GameObject::get_tag()"};
    return ic(this);
}

void GameObject::set_tag(const Ref<String>& value)
{
    static InternalCall<void(const ScriptObject*, const String*)> ic{"OrvanEngine.GameObject::set_tag(System.String)"};
    ic(this, value.Get());
}

// Makes a new script string on each call; code that sets the same tag often can keep a Ref<String>
// and use the other overload.
void GameObject::set_tag(std::string_view value) { set_tag(String::New(value)); }

bool GameObject::CompareTag(const Ref<String>& tag) const
{
    static InternalCall<bool(const ScriptObject*, const String*)> ic{"OrvanEngine.GameObject::CompareTag(System.String)"};
    return ic(this, tag.Get());
}

bool GameObject::CompareTag(std::string_view tag) const { return CompareTag(String::New(tag)); }

// The array goes straight into ObjectArray<GameObject>; CastToComponentArray would refuse it, as
// its elements are not components.
ObjectArray<GameObject> GameObject::FindGameObjectsWithTag(const Ref<String>& tag)
{
    static InternalCall<Ref<ArrayBase>(const String*)> ic{"OrvanEngine.GameObject::FindGameObjectsWithTag(System.String)"};
    return ObjectArray<GameObject>(ic(tag.Get()));
}

ObjectArray<GameObject> GameObject::FindGameObjectsWithTag(std::string_view tag) { return FindGameObjectsWithTag(String::New(tag)); }

Ref<GameObject> GameObject::Find(const Ref<String>& name)
{
    static InternalCall<Ref<ScriptObject>(const String*)> ic{"OrvanEngine.GameObject::Find(System.String)"};
    return detail::WrapperAs<GameObject>(ic(name.Get()));
}

Ref<GameObject> GameObject::Find(std::string_view name) { return Find(String::New(name)); }

void GameObject::SendMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    static InternalCall<void(const ScriptObject*, const String*, ScriptObject*, int32_t)> ic{
        "OrvanEngine.GameObject::SendMessage(System.String,System.Object,OrvanEngine.SendMessageOptions)"};
    // The enum crosses as its int32_t value although the signature names the enum type, and an
    // empty value crosses as a null pointer.
    ic(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void GameObject::SendMessage(std::string_view methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    SendMessage(String::New(methodName), value, options);
}

// Takes the same arguments as SendMessage but binds a separate entry point, so a change to one
// binding does not reach the other.
void GameObject::BroadcastMessage(const Ref<String>& methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    static InternalCall<void(const ScriptObject*, const String*, ScriptObject*, int32_t)> ic{
        "OrvanEngine.GameObject::BroadcastMessage(System.String,System.Object,OrvanEngine.SendMessageOptions)"};
    ic(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void GameObject::BroadcastMessage(std::string_view methodName, const Ref<ScriptObject>& value, SendMessageOptions options) const
{
    BroadcastMessage(String::New(methodName), value, options);
}
} // namespace OrvanEngine
