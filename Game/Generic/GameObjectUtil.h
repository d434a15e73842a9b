#pragma once
// Helpers over scene objects: finding children and parents' components,
// get-or-add, layers and static flags of subtrees, switching only on change,
// maps of descendants by name, and the persistent objects that each carry one
// service component (named after the component's type).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/TypeName.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ObjectArray.h"
#include "Game/Presentation/Tweens/TransformExtensions.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using GameObjectRef = OrvanEngine::Ref<OrvanEngine::GameObject>;
using TransformRef = OrvanEngine::Ref<OrvanEngine::Transform>;
using NamedObjects = OrderedDict<std::string, GameObjectRef>;

struct GameObjectUtil
{
    // A direct child by name (inactive ones too); with recursive, each child's
    // active subtree is searched before the next child is compared. None: an
    // error logged and null.
    static GameObjectRef FindChild(const GameObjectRef& object, std::string_view name, bool recursive);
    // The first component of the type on the object's ancestors (not the object).
    static OrvanEngine::Ref<OrvanEngine::Component> FindComponentInParents(const GameObjectRef& object, const OrvanEngine::Ref<OrvanEngine::Type>& type);
    template <class T>
    static OrvanEngine::Ref<T> FindComponentInParents(const GameObjectRef& object)
    {
        for (TransformRef t = Deref(object).get_transform()->get_parent(); t; t = t->get_parent())
            if (OrvanEngine::Ref<T> c = t->get_gameObject()->template GetComponent<T>())
                return c;
        return nullptr;
    }
    template <class T>
    static OrvanEngine::Ref<T> GetOrAddComponent(const GameObjectRef& object)
    {
        OrvanEngine::Ref<T> c = Deref(object).template GetComponent<T>();
        return c ? c : object->template AddComponent<T>();
    }
    // The first T on the object or below it.
    template <class T>
    static OrvanEngine::Ref<T> FirstComponent(const GameObjectRef& object, bool includeInactive)
    {
        OrvanEngine::ObjectArray<T> all = Deref(object).template GetComponentsInChildren<T>(includeInactive);
        for (const OrvanEngine::Ref<T>& c : *all)
            return c;
        return nullptr;
    }
    static void SetLayerRecursively(const GameObjectRef& object, int32_t layer);
    static void SetStaticRecursively(const GameObjectRef& object, bool isStatic);
    static void SetActiveIfChanged(const GameObjectRef& object, bool active);
    // Every descendant whose name contains the filter, by name; a repeated name
    // keeps the first and logs an error. A missing map is made.
    static void CollectNamedDescendants(const GameObjectRef& object, std::string_view filter, std::optional<NamedObjects>& map);
    static constexpr std::string_view kNamedFilter = "_";
    static NamedObjects MapDescendantsByName(const GameObjectRef& object);

    // A new game object named by T's qualified name under the parent (none: the
    // scene root) at local position zero, carrying a new T.
    template <class T>
    static OrvanEngine::Ref<T> CreateChild(const TransformRef& parent)
    {
        GameObjectRef go = OrvanEngine::New<OrvanEngine::GameObject>(TypeNameOf<T>());
        go->get_transform()->SetParent(parent, false);
        go->get_transform()->set_localPosition(OrvanEngine::Vector3::get_zero());
        return go->template AddComponent<T>();
    }
    // A new game object named by T's qualified name, kept across scene loads,
    // under the parent, carrying a new T.
    template <class T>
    static OrvanEngine::Ref<T> CreatePersistentChild(const TransformRef& parent)
    {
        GameObjectRef go = OrvanEngine::New<OrvanEngine::GameObject>(TypeNameOf<T>());
        OrvanEngine::Object::DontDestroyOnLoad(go);
        go->get_transform()->SetParent(parent);
        return go->template AddComponent<T>();
    }
    template <class T>
    static OrvanEngine::Ref<T> AddPersistentComponent(const GameObjectRef& object, const TransformRef& parent)
    {
        OrvanEngine::Object::DontDestroyOnLoad(object);
        Deref(object).get_transform()->SetParent(parent);
        return object->template AddComponent<T>();
    }
    template <class T>
    static OrvanEngine::Ref<T> CreatePersistentObject()
    {
        GameObjectRef go = OrvanEngine::New<OrvanEngine::GameObject>(TypeNameOf<T>());
        OrvanEngine::Object::DontDestroyOnLoad(go);
        return go->template AddComponent<T>();
    }
    // A missing or destroyed component: nothing.
    template <class T>
    static void DestroyComponentAndObject(const OrvanEngine::Ref<T>& component)
    {
        if (!component)
            return;
        OrvanEngine::Object::Destroy(component);
        OrvanEngine::Object::Destroy(component->get_gameObject());
    }
};
} // namespace Game
