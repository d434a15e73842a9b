/*
 * Gives the untyped searches of Object, ScriptableObject, GameObject and Component a typed form.
 * Each template turns T into its type object, calls the untyped version, and then casts a single
 * result with StrictCast or wraps an array as ObjectArray. Most plural look-ups of Component go on
 * to its game object, so the search flags are chosen in the GameObject versions. The bodies sit in
 * a header because templates must be visible where they are used.
 */
#pragma once
// The typed component look-ups of Component and GameObject.
#include <string>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine
{
namespace detail
{
// Separates "nothing found" from "wrong type": a null reference passes through as null, while an
// object that is not a T raises an invalid cast error.
template <class T, class U>
Ref<T> StrictCast(const Ref<U>& r)
{
    if (r.IsNullReference())
        return nullptr;
    // As answers null on a mismatch. Since r was not null, a null t can only mean the wrong type.
    Ref<T> t = r.template As<T>();
    if (t.IsNullReference())
        RaiseElementCast(r.Get(), ScriptClassOf<T>());
    return t;
}
} // namespace detail

template <class T>
Ref<T> Object::FindObjectOfType()
{
    // The inner call passes a type object and so picks the untyped overload, not this template
    // again.
    return detail::StrictCast<T>(FindObjectOfType(TypeOf<T>()));
}
template <class T>
ObjectArray<T> Object::FindObjectsOfType()
{
    // Here the array is taken out of the untyped result and goes through Convert, while the
    // component look-ups wrap theirs directly.
    return ObjectArray<T>::Convert(FindObjectsOfType(TypeOf<T>()).GetArray());
}
// type_identity_t keeps T from being deduced from the argument, so the caller has to name it, as
// in Instantiate<GameObject>(prefab).
template <class T>
Ref<T> Object::Instantiate(const std::type_identity_t<Ref<T>>& original)
{
    // Checked before cloning, so a null original is reported with this message and never reaches
    // Internal_CloneSingle.
    CheckNullArgument(original.Get(), "The Object you want to instantiate is null.");
    return detail::StrictCast<T>(Internal_CloneSingle(original.Get()));
}

template <class T>
Ref<T> ScriptableObject::CreateInstance()
{
    return detail::StrictCast<T>(CreateInstance(TypeOf<T>()));
}

template <class T>
Ref<T> GameObject::GetComponent() const
{
    // The fast path writes its result through the pointer. r starts as null, and if it stays so
    // StrictCast returns null.
    Ref<Component> r;
    GetComponentFastPath(TypeOf<T>(), &r);
    return detail::StrictCast<T>(r);
}
template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const
{
    return detail::StrictCast<T>(GetComponentInChildren(TypeOf<T>(), includeInactive));
}
template <class T>
Ref<T> GameObject::GetComponentInParent() const
{
    return detail::StrictCast<T>(GetComponentInParent(TypeOf<T>()));
}
template <class T>
ObjectArray<T> GameObject::GetComponents() const
{
    // The second flag is false here and true for the children and parent searches; the third is
    // includeInactive, fixed to true here; the fourth is true only for the parent searches.
    // Swapping two of these bools would still compile.
    return ObjectArray<T>(GetComponentsInternal(TypeOf<T>(), true, false, true, false, nullptr));
}
template <class T>
ObjectArray<T> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    return ObjectArray<T>(GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, nullptr));
}
template <class T>
ObjectArray<T> GameObject::GetComponentsInParent(bool includeInactive) const
{
    return ObjectArray<T>(GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, nullptr));
}
template <class T>
Ref<T> GameObject::AddComponent()
{
    // Soft: a component that is not a T (or none) answers null, never an error.
    return AddComponent(TypeOf<T>()).template As<T>();
}

// The list forms return nothing: the caller's list is passed as a plain ScriptObject and carries
// the results. The array returned by the inner call is ignored.
template <class T>
void GameObject::GetComponents(const Ref<List<Ref<T>>>& results) const
{
    GetComponentsInternal(TypeOf<T>(), false, false, true, false, Ref<ScriptObject>(results.Get()));
}
template <class T>
void GameObject::GetComponentsInChildren(bool includeInactive, const Ref<List<Ref<T>>>& results) const
{
    GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, Ref<ScriptObject>(results.Get()));
}
template <class T>
void GameObject::GetComponentsInParent(bool includeInactive, const Ref<List<Ref<T>>>& results) const
{
    GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, Ref<ScriptObject>(results.Get()));
}

template <class T>
void Component::GetComponents(const Ref<List<Ref<T>>>& results) const
{
    // Calls the component's own list look-up, unlike the children and parent forms, which go
    // through the game object.
    GetComponentsForListInternal(TypeOf<T>(), Ref<ScriptObject>(results.Get()));
}
template <class T>
void Component::GetComponentsInChildren(const Ref<List<Ref<T>>>& results) const
{
    // Leaves inactive objects out by passing false for includeInactive.
    GetComponentsInChildren<T>(false, results);
}
template <class T>
void Component::GetComponentsInChildren(bool includeInactive, const Ref<List<Ref<T>>>& results) const
{
    // The word template is needed because the call names T explicitly inside a template. The game
    // object is fetched anew on each call.
    get_gameObject()->template GetComponentsInChildren<T>(includeInactive, results);
}
template <class T>
void Component::GetComponentsInParent(bool includeInactive, const Ref<List<Ref<T>>>& results) const
{
    get_gameObject()->template GetComponentsInParent<T>(includeInactive, results);
}

// Same steps as GameObject::GetComponent, but through the component's own fast path, without
// fetching the game object first.
template <class T>
Ref<T> Component::GetComponent() const
{
    Ref<Component> r;
    GetComponentFastPath(TypeOf<T>(), &r);
    return detail::StrictCast<T>(r);
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const
{
    return detail::StrictCast<T>(GetComponentInChildren(TypeOf<T>(), includeInactive));
}
template <class T>
Ref<T> Component::GetComponentInParent() const
{
    return detail::StrictCast<T>(GetComponentInParent(TypeOf<T>()));
}
template <class T>
ObjectArray<T> Component::GetComponents() const
{
    return get_gameObject()->template GetComponents<T>();
}
template <class T>
ObjectArray<T> Component::GetComponentsInChildren(bool includeInactive) const
{
    return get_gameObject()->template GetComponentsInChildren<T>(includeInactive);
}
template <class T>
ObjectArray<T> Component::GetComponentsInParent(bool includeInactive) const
{
    return get_gameObject()->template GetComponentsInParent<T>(includeInactive);
}
} // namespace OrvanEngine
