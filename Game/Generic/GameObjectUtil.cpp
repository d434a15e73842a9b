/*
 * Walks the transform tree to find, collect or change game objects. Lookups go down through the
 * children or up through the parents, while the subtree setters change the object itself before
 * the list of transforms below it. The name map is filled by recursion, one map passed through all
 * levels.
 */
#include "Game/Generic/GameObjectUtil.h"

#include "ScriptApi/System.h"

namespace Game
{
namespace
{
std::string NameOf(const OrvanEngine::Ref<OrvanEngine::Object>& o) { return OrvanEngine::ToUTF8(o->get_name()); }
} // namespace

GameObjectRef GameObjectUtil::FindChild(const GameObjectRef& object, std::string_view name, bool recursive)
{
    TransformRef t = Deref(object).get_transform();
    for (int32_t i = 0, n = t->get_childCount(); i < n; ++i)
    {
        TransformRef c = t->GetChild(i);
        if (NameOf(c->get_gameObject()) == name)
            return c->get_gameObject();
        // With active children A (holding X) and then X, a recursive search for X returns the one
        // under A.
        if (recursive)
            if (TransformRef d = TransformExtensions::FindDescendant(c, name))
                return d->get_gameObject();
    }
    LogError("No child named '" + std::string(name) + "' was found.");
    return nullptr;
}

OrvanEngine::Ref<OrvanEngine::Component> GameObjectUtil::FindComponentInParents(const GameObjectRef& object, const OrvanEngine::Ref<OrvanEngine::Type>& type)
{
    // Ends after the root, whose parent is null.
    for (TransformRef t = Deref(object).get_transform()->get_parent(); t; t = t->get_parent())
        if (OrvanEngine::Ref<OrvanEngine::Component> c = t->GetComponent(type))
            return c;
    return nullptr;
}

void GameObjectUtil::SetLayerRecursively(const GameObjectRef& object, int32_t layer)
{
    Deref(object).set_layer(layer);
    const std::vector<TransformRef> all = TransformExtensions::GetChildren(object->get_transform(), true);
    // The test comes before the decrement: three entries give i = 2, 1, 0, and an empty list never
    // enters the body.
    for (size_t i = all.size(); i-- > 0;)
        all[i]->get_gameObject()->set_layer(layer);
}

void GameObjectUtil::SetStaticRecursively(const GameObjectRef& object, bool isStatic)
{
    Deref(object).set_isStatic(isStatic);
    const std::vector<TransformRef> all = TransformExtensions::GetChildren(object->get_transform(), true);
    for (size_t i = all.size(); i-- > 0;)
        all[i]->get_gameObject()->set_isStatic(isStatic);
}

void GameObjectUtil::SetActiveIfChanged(const GameObjectRef& object, bool active)
{
    // Compares the object's own flag, so one switched on under an inactive parent counts as active
    // already.
    if (Deref(object).get_activeSelf() != active)
        object->SetActive(active);
}

void GameObjectUtil::CollectNamedDescendants(const GameObjectRef& object, std::string_view filter, std::optional<NamedObjects>& map)
{
    if (!map)
        map.emplace();
    TransformRef t = Deref(object).get_transform();
    for (int32_t i = 0, n = t->get_childCount(); i < n; ++i)
    {
        GameObjectRef child = t->GetChild(i)->get_gameObject();
        const std::string name = NameOf(child);
        if (name.find(filter) != std::string::npos)
        {
            // The map spans the whole walk, so names clash across branches too. A parent is added
            // before its children.
            if (map->ContainsKey(name))
                LogError("Two objects under " + NameOf(object) + " are named " + name + "; the first is kept.");
            else
                map->Add(name, child);
        }
        // Runs for children that did not match as well: with filter "_", "Panel" is left out but
        // "btn_ok" below it is found.
        CollectNamedDescendants(child, filter, map);
    }
}

NamedObjects GameObjectUtil::MapDescendantsByName(const GameObjectRef& object)
{
    std::optional<NamedObjects> map = NamedObjects();
    CollectNamedDescendants(object, kNamedFilter, map);
    // *map is an lvalue, so without the move the dictionary would be copied.
    return std::move(*map);
}
} // namespace Game
