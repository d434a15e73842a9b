/*
 * Makes character views for the menus by copying a model prefab, or from an empty object when none
 * loads. Get settles the model key, fetches the prefab through a small cache and returns a new
 * inactive copy marked with its key and kind. Only prefabs are cached; a view is not reused, and
 * it lives until Destroy is called for it.
 */
#include "Game/Menus/CharacterViewPool.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/Object.h"

namespace Game
{
// At least 1, because PrefabOf erases the first entry of a full cache, and a capacity of 0 would
// make it erase from an empty one.
CharacterViewPool::CharacterViewPool(int32_t capacity, OrvanEngine::Ref<OrvanEngine::Transform> parent)
    : m_Capacity(std::max<int32_t>(1, capacity)), m_Parent(std::move(parent))
{
}

std::string CharacterViewPool::ModelKeyOf(int32_t kind)
{
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    if (!prototypes)
        return std::string();
    // The first prototype with this number decides: if it has no asset name the result is empty,
    // and the search does not go on.
    for (const auto& [id, prototype] : *prototypes)
        if (prototype && prototype->Index == kind)
            return IsNullOrEmpty(prototype->AssetNames[0]) ? std::string() : SceneViewManager::kModelFolder + *prototype->AssetNames[0];
    return std::string();
}

std::string CharacterViewPool::ModelKeyOf(const CharacterPrototype& prototype)
{
    if (!IsNullOrEmpty(prototype.AssetNames[0]))
        return SceneViewManager::kModelFolder + *prototype.AssetNames[0];
    // Never another prototype's by the number: a companion shares its number with a hero.
    return prototype.Id.empty() ? std::string() : SceneViewManager::kModelFolder + prototype.Id;
}

OrvanEngine::Ref<OrvanEngine::GameObject> CharacterViewPool::PrefabOf(const std::string& key)
{
    // An entry whose prefab is gone is passed over and the prefab loaded again.
    for (const auto& [cachedKey, prefab] : m_Prefabs)
        if (cachedKey == key && prefab)
            return prefab;
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = key.empty() ? nullptr : SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(key));
    if (!prefab)
        return nullptr;
    // Drops the prefab loaded longest ago; a hit does not renew an entry. With room for two,
    // asking for A, B, A, C drops A.
    if (static_cast<int32_t>(m_Prefabs.size()) >= m_Capacity)
        m_Prefabs.erase(m_Prefabs.begin());
    m_Prefabs.emplace_back(key, prefab);
    return prefab;
}

OrvanEngine::Ref<CharacterView> CharacterViewPool::Get(int32_t kind, const std::string& modelKey)
{
    const std::string key = modelKey.empty() ? ModelKeyOf(kind) : modelKey;
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = PrefabOf(key))
        go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab), "OrvanEngine.GameObject");
    else
        LogWarning("Menus: no character model of view kind " + std::to_string(kind) + (key.empty() ? std::string() : " at " + key) + "; an empty view");
    if (!go)
        go = OrvanEngine::New<OrvanEngine::GameObject>("View");
    // Handed out inactive, so the caller has to activate the view to show it.
    go->SetActive(false);
    if (m_Parent)
        go->get_transform()->SetParent(m_Parent, false);
    const OrvanEngine::Ref<CharacterView> view = GameObjectUtil::GetOrAddComponent<CharacterView>(go);
    view->set_ModelKey(key);
    view->set_Kind(kind);
    ++m_Made;
    return view;
}

void CharacterViewPool::Detach(const OrvanEngine::Ref<CharacterView>& view)
{
    if (view)
        view->Unbind();
}

void CharacterViewPool::Destroy(const OrvanEngine::Ref<CharacterView>& view)
{
    if (!view)
        return;
    OrvanEngine::Object::Destroy(view->get_gameObject());
    ++m_Destroyed;
}

void CharacterViewPool::ReleasePrefabs() { m_Prefabs.clear(); }
} // namespace Game
