// The internal calls of OrvanEngine.GameObject.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ComponentQuery.h"
#include "Runtime/Scripting/Bindings/ScriptClassMapping.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

using namespace OrvanEngine;
using binding::NativeOf;

namespace
{
// NativeOf raises when the wrapper's native object is gone, so the bindings below use the returned
// reference without a null check of their own.
GameObject& Self(const ScriptObject* self) { return NativeOf<GameObject>(self); }

// Shared by the bindings that look for a single component. The four flags are positional and
// easily swapped: recursive, reverse, includeInactive, firstOnly. No result list or array type is
// set here, which is why GetComponentsInternal fills in its own query.
Ref<ScriptObject> Query(const ScriptObject* self, const ScriptObject* type, bool recursive, bool reverse, bool includeInactive, bool firstOnly)
{
    ComponentQuery q;
    q.gameObject = &Self(self);
    q.type = type;
    q.recursive = recursive;
    q.reverse = reverse;
    q.includeInactive = includeInactive;
    q.firstOnly = firstOnly;
    return RunComponentQuery(q);
}

// Looks on this object only and stops at the first match. Inactive objects are included, so the
// call also works on a deactivated object.
Ref<ScriptObject> GetComponent(const ScriptObject* self, const ScriptObject* type) { return Query(self, type, false, false, true, true); }

// The result is cleared before the lookup, so if Self raises for a dead object the caller's slot
// holds null and not an earlier value.
void GetComponentFastPathBinding(const ScriptObject* self, const ScriptObject* type, Ref<ScriptObject>* result)
{
    *result = nullptr;
    *result = GetComponentFastPath(Self(self), type);
}

Ref<ScriptObject> GetComponentByName(const ScriptObject* self, const String* type) { return GetScriptComponentByName(Self(self), binding::UTF8(type)); }

Ref<ScriptObject> GetComponentInChildren(const ScriptObject* self, const ScriptObject* type, bool includeInactive)
{
    // Searches downwards, because reverse is false. Whether inactive objects count is left to the
    // script caller.
    return Query(self, type, true, false, includeInactive, true);
}

// Recursive together with reverse makes the search go up through the parents. Inactive objects are
// left out here, unlike in GetComponent.
Ref<ScriptObject> GetComponentInParent(const ScriptObject* self, const ScriptObject* type) { return Query(self, type, true, true, false, true); }

Ref<ArrayBase> GetComponentsInternal(const ScriptObject* self, const ScriptObject* type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive,
                                     bool reverse, ScriptObject* resultList)
{
    // Built by hand because this query can also carry a result list and the choice of array type.
    // firstOnly is not assigned and keeps the default of ComponentQuery.
    ComponentQuery q;
    q.gameObject = &Self(self);
    q.type = type;
    q.resultList = resultList;
    q.recursive = recursive;
    q.reverse = reverse;
    q.includeInactive = includeInactive;
    q.useSearchTypeAsArrayType = useSearchTypeAsArrayReturnType;
    Ref<ScriptObject> r = RunComponentQuery(q);
    // The cast is unchecked, so it relies on a query of this kind giving back an array or null and
    // never a single component.
    return Ref<ArrayBase>(static_cast<ArrayBase*>(r.Get()));
}

Ref<ScriptObject> get_transform(const ScriptObject* self)
{
    GameObject& go = Self(self);
    // Component 0 is taken to be the transform, with no type check, so this depends on the
    // transform staying first in the component list. An object with no components yet answers
    // null.
    return go.GetComponentCount() > 0 ? GetScriptingObjectFor(&go.GetComponentAtIndex(0)) : nullptr;
}

int32_t get_layer(const ScriptObject* self) { return static_cast<int32_t>(Self(self).GetLayer()); }

// Taken as unsigned, so a negative layer is refused (and logged) as well.
void set_layer(const ScriptObject* self, int32_t value) { Self(self).SetLayer(static_cast<uint32_t>(value)); }

void SetActive(const ScriptObject* self, bool value) { Self(self).SetActive(value); }
bool get_activeSelf(const ScriptObject* self) { return Self(self).IsSelfActive(); }
bool get_activeInHierarchy(const ScriptObject* self) { return Self(self).IsActiveInHierarchy(); }
void set_isStatic(const ScriptObject* self, bool value) { Self(self).SetIsStatic(value); }
bool get_isStaticBatchable(const ScriptObject* self) { return Self(self).IsStaticBatchable(); }

Ref<String> get_tag(const ScriptObject* self)
{
    GameObject& go = Self(self);
    const TagManager* tags = GetTagManager();
    // A missing tag manager and a tag number without a name both end as an empty string, so one
    // test covers both and raises the same error.
    const core::string name = tags ? tags->TagNumberToName(go.GetTag()) : core::string();
    if (name.empty())
        RaiseOrvanException("GameObject has undefined tag!");
    return String::New(std::string_view(name.c_str(), name.size()));
}

void set_tag(const ScriptObject* self, const String* value)
{
    // The object is resolved before the tag name, so a dead object is reported ahead of any
    // problem with the tag.
    GameObject& go = Self(self);
    go.SetTag(static_cast<uint16_t>(binding::TagFromName(value)));
}

bool CompareTag(const ScriptObject* self, const String* tag)
{
    GameObject& go = Self(self);
    // Compares tag numbers, not text: the given name is turned into its number once and set
    // against the number stored in the object.
    return binding::TagFromName(tag) == go.GetTag();
}

Ref<ArrayBase> FindGameObjectsWithTag(const String* tag)
{
    // The name is resolved once, before the walk, so the loop compares only integers.
    const uint32_t number = binding::TagFromName(tag);
    dynamic_array<::Object*> found(kMemTempAlloc);
    ActiveGameObjectLists lists = GetActiveGameObjectLists();
    // The list is circular and lists.tagged is its sentinel, not an entry. The walk starts after
    // it and ends on coming back to it, so a list whose sentinel points to itself gives no
    // iterations.
    for (GameObjectListNode* n = lists.tagged->next; n != lists.tagged; n = n->next)
        if (n->owner->GetTag() == number)
            found.push_back(n->owner);
    // The array gets GameObject as its element class whatever was found. A search without a match
    // asks for an array of size 0.
    return CreateScriptingObjectArray(found.data(), found.size(), GetScriptClassForExactClassID(ClassID(GameObject)));
}

// The options are accepted and not consulted.
void SendMessage(const ScriptObject* self, const String* methodName, ScriptObject* value, int32_t)
{
    SendScriptMessage(Self(self), binding::UTF8(methodName), value);
}

void BroadcastMessage(const ScriptObject* self, const String* methodName, ScriptObject* value, int32_t)
{
    BroadcastScriptMessage(Self(self), binding::UTF8(methodName), value);
}

// Adds the native component first and then makes sure it has a script side. Null goes back to
// script when the component could not be added.
Ref<ScriptObject> Internal_AddComponentWithType(const ScriptObject* self, const ScriptObject* componentType)
{
    GameObject& go = Self(self);
    const ScriptClass* klass = ClassFromTypeObject(componentType);
    Orvan::Component* added = AddComponentFromScript(go, const_cast<ScriptClass*>(klass));
    if (!added)
        return nullptr;
    // A MonoBehaviour needs an instance of the exact script class asked for, and it must exist
    // before GetScriptingObjectFor runs below. The cached-object test avoids a second instance
    // when adding the component already made one. The type test also makes the static_cast valid.
    if (added->IsDerivedFrom(ClassID(MonoBehaviour)) && !added->GetCachedScriptingObject())
        CreateScriptInstance(static_cast<MonoBehaviour&>(*added), klass);
    return GetScriptingObjectFor(added);
}

void Internal_CreateGameObject(ScriptObject* mono, const String* name)
{
    // Kept in a local because the pointer passed below refers to its storage. A null name is
    // passed on as null, while an empty name is passed as an empty string.
    const std::string text = binding::UTF8(name);
    GameObject* go = CreateGameObjectFromScript(name ? text.c_str() : nullptr);
    // Ties the script object under construction to the new native object. Until this is done, Self
    // has no native object to find for it.
    if (go && mono)
        AttachScriptingWrapper(mono, go);
}

Ref<ScriptObject> Find(const String* name)
{
    const std::string path = binding::UTF8(name);
    // An empty path finds nothing and is answered before the scene roots are searched.
    if (path.empty())
        return nullptr;
    ::Transform* t = FindTransformFromRoots(path.c_str());
    // The search works on transforms, but script is given the game object that owns the one found.
    return t ? GetScriptingObjectFor(t->GetGameObjectPtr()) : nullptr;
}
} // namespace

// Each string is the script method's full name, and the function bound to it must take the
// arguments that method passes. Instance methods pass the object first, while Find and
// FindGameObjectsWithTag are static and have no such argument.
void RegisterGameObjectBindings()
{
    RegisterInternalCall("OrvanEngine.GameObject::GetComponent", &GetComponent);
    RegisterInternalCall("OrvanEngine.GameObject::GetComponentFastPath", &GetComponentFastPathBinding);
    RegisterInternalCall("OrvanEngine.GameObject::GetComponentByName", &GetComponentByName);
    RegisterInternalCall("OrvanEngine.GameObject::GetComponentInChildren", &GetComponentInChildren);
    RegisterInternalCall("OrvanEngine.GameObject::GetComponentInParent", &GetComponentInParent);
    RegisterInternalCall("OrvanEngine.GameObject::GetComponentsInternal", &GetComponentsInternal);
    RegisterInternalCall("OrvanEngine.GameObject::get_transform", &get_transform);
    RegisterInternalCall("OrvanEngine.GameObject::get_layer", &get_layer);
    RegisterInternalCall("OrvanEngine.GameObject::set_layer", &set_layer);
    RegisterInternalCall("OrvanEngine.GameObject::SetActive", &SetActive);
    RegisterInternalCall("OrvanEngine.GameObject::get_activeSelf", &get_activeSelf);
    RegisterInternalCall("OrvanEngine.GameObject::get_activeInHierarchy", &get_activeInHierarchy);
    RegisterInternalCall("OrvanEngine.GameObject::set_isStatic", &set_isStatic);
    RegisterInternalCall("OrvanEngine.GameObject::get_isStaticBatchable", &get_isStaticBatchable);
    RegisterInternalCall("OrvanEngine.GameObject::get_tag", &get_tag);
    RegisterInternalCall("OrvanEngine.GameObject::set_tag", &set_tag);
    RegisterInternalCall("OrvanEngine.GameObject::CompareTag", &CompareTag);
    RegisterInternalCall("OrvanEngine.GameObject::FindGameObjectsWithTag", &FindGameObjectsWithTag);
    RegisterInternalCall("OrvanEngine.GameObject::SendMessage", &SendMessage);
    RegisterInternalCall("OrvanEngine.GameObject::BroadcastMessage", &BroadcastMessage);
    RegisterInternalCall("OrvanEngine.GameObject::Internal_AddComponentWithType", &Internal_AddComponentWithType);
    RegisterInternalCall("OrvanEngine.GameObject::Internal_CreateGameObject", &Internal_CreateGameObject);
    RegisterInternalCall("OrvanEngine.GameObject::Find", &Find);
}
