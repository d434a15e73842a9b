#pragma once
// Generic look-ups and creations of the menu and UI classes, built on the
// smallest interfaces of the menu framework (MenuSeams.h): menus and cells made
// from prefabs, prefab components and menus by id, stored messages by type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/MenuSeams.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
// What the core asset loader offers menus: a new instance of a prefab.
class IPrefabInstantiator
{
public:
    virtual ~IPrefabInstantiator() = default;
    virtual GameObjectRef InstantiatePrefab(std::string_view path) = 0;
};

// The part of a canvas menu that creation touches.
class ICanvasMenu
{
public:
    virtual ~ICanvasMenu() = default;
    virtual void SetCanvasEnabled(bool enabled) = 0;
    virtual void Configure(const std::vector<int32_t>& values, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& argument) = 0;
};

struct MenuCreation
{
    static constexpr std::string_view kNameSeparator = "_";

    // The prefab's menu, child of the menu manager's transform, its canvas off.
    template <class T>
    static OrvanEngine::Ref<T> CreateMenu(IPrefabInstantiator& loader, const TransformRef& managerTransform, std::string_view path)
    {
        GameObjectRef instance = Place(loader, managerTransform, path);
        return Finish<T>(instance);
    }
    // As CreateMenu; the instance's name gains each value's text, and the menu
    // is configured with the values and the argument.
    template <class T, GameEnum E>
    static OrvanEngine::Ref<T> CreateMenuFor(IPrefabInstantiator& loader, const TransformRef& managerTransform, std::string_view path,
                                             const std::vector<E>* values, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& argument)
    {
        GameObjectRef instance = Place(loader, managerTransform, path);
        std::string name = OrvanEngine::ToUTF8(instance->get_name());
        std::vector<int32_t> raw;
        for (E v : Deref(values))
        {
            name += kNameSeparator;
            name += EnumText(v);
            raw.push_back(static_cast<int32_t>(v));
        }
        instance->set_name(name);
        OrvanEngine::Ref<T> menu = Finish<T>(instance);
        static_cast<ICanvasMenu&>(*menu).Configure(raw, argument);
        return menu;
    }

private:
    static GameObjectRef Place(IPrefabInstantiator& loader, const TransformRef& managerTransform, std::string_view path)
    {
        GameObjectRef instance = loader.InstantiatePrefab(path);
        Deref(instance).get_transform()->SetParent(managerTransform, false);
        return instance;
    }
    template <class T>
    static OrvanEngine::Ref<T> Finish(const GameObjectRef& instance)
    {
        OrvanEngine::Ref<T> menu = instance->template GetComponent<T>();
        static_cast<ICanvasMenu&>(Deref(menu)).SetCanvasEnabled(false);
        return menu;
    }
};

struct UiUtil
{
    // A copy of the prefab named `name` under the container; its T (or null).
    template <class T>
    static OrvanEngine::Ref<T> AddCell(const GameObjectRef& prefab, std::string_view name, const GameObjectRef& container)
    {
        GameObjectRef clone = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(Deref(prefab).get_gameObject()), "OrvanEngine.GameObject");
        clone->set_name(name);
        clone->get_transform()->SetParent(Deref(container).get_transform(), false);
        return SoftCast<T>(clone->GetComponent(OrvanEngine::TypeOf<T>()));
    }
    // The T on the prefab registered for the id; null when there is no prefab.
    template <class T>
    static OrvanEngine::Ref<T> GetPrefabComponent(int32_t id)
    {
        GameObjectRef prefab = Deref(MenuServices::Directory()).GetPrefab(id);
        if (!prefab)
            return nullptr;
        return SoftCast<T>(prefab->GetComponent(OrvanEngine::TypeOf<T>()));
    }
    // The menu with the id as a T; null when there is none or it is no T.
    template <class T>
    static OrvanEngine::Ref<T> GetMenu(int32_t id)
    {
        return SoftCast<T>(Deref(MenuServices::Manager()).GetMenu(id));
    }
    template <class T>
    static OrvanEngine::Ref<T> CreatePersistentChild(const TransformRef& parent)
    {
        return GameObjectUtil::CreatePersistentChild<T>(parent);
    }
    // A child named after T at the parent's origin, carrying a new T.
    template <class T>
    static OrvanEngine::Ref<T> CreateChild(const TransformRef& parent)
    {
        GameObjectRef go = OrvanEngine::New<OrvanEngine::GameObject>(TypeNameOf<T>());
        go->get_transform()->SetParent(parent, true);
        go->get_transform()->set_localPosition(OrvanEngine::Vector3::get_zero());
        return go->template AddComponent<T>();
    }
    // A held message (or any script object) as a T, or null.
    template <class T>
    static OrvanEngine::Ref<T> As(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& message) { return SoftCast<T>(message); }
    // The T beside a component (an animator handle's animator).
    template <class T>
    static OrvanEngine::Ref<T> ComponentBeside(const OrvanEngine::Ref<OrvanEngine::Component>& component)
    {
        return Deref(component).get_gameObject()->template GetComponent<T>();
    }
};
} // namespace Game
