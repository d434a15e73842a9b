/*
 * Makes character views from prefabs cached by model key. Create gets the prefab through PrefabOf,
 * copies it or falls back to a bare object, then gives the object its parent, layer, view
 * component, shadow and feedback link in that order. Recycle parks a view for reuse, while Destroy
 * removes its object. Prefabs and load counts sit in separate maps, so dropping the prefabs leaves
 * the counts standing.
 */
#include "Game/Presentation/SceneViews/CharacterViewFactory.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/Base/TypeName.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Hud/CharacterViews/CharacterModel.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "ScriptApi/Object.h"

namespace Game
{
// A key whose load gave nothing is cached too, with a null object, so it isn't looked up again
// until the cache is cleared. The reference survives other keys being added, as unordered_map
// doesn't move its elements, but not that clear.
CharacterViewFactory::Prefab& CharacterViewFactory::PrefabOf(const std::string& modelKey)
{
    const auto found = m_Prefabs.find(modelKey);
    if (found != m_Prefabs.end())
        return found->second;
    Prefab& prefab = m_Prefabs[modelKey];
    if (!modelKey.empty())
    {
        prefab.object = SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(modelKey));
        // Failed loads count as well. A key loaded, released and asked for again reads 2.
        ++m_LoadCounts[modelKey];
    }
    return prefab;
}

std::vector<std::string> CharacterViewFactory::get_Keys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, count] : m_LoadCounts)
        keys.push_back(key);
    // The map has no fixed order, so the sort is what makes the result repeatable.
    std::sort(keys.begin(), keys.end());
    return keys;
}

int32_t CharacterViewFactory::get_Loads(const std::string& modelKey) const
{
    const auto found = m_LoadCounts.find(modelKey);
    return found == m_LoadCounts.end() ? 0 : found->second;
}

OrvanEngine::Ref<CharacterView> CharacterViewFactory::Create(const std::string& modelKey)
{
    const Prefab& prefab = PrefabOf(modelKey);
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    if (prefab.object)
    {
        go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab.object), "OrvanEngine.GameObject");
        // A character's model: its parts gathered and its name kept, as the model factory does.
        const std::string folder = Hud::CharacterModelFactory::kModelFolder;
        // With the folder "Characters/", the key "Characters/Knight" passes and gives the name
        // "Knight"; a key shorter than the folder simply doesn't match.
        if (go && modelKey.compare(0, folder.size(), folder) == 0)
        {
            OrvanEngine::Ref<Hud::CharacterModel> model = go->GetComponent<Hud::CharacterModel>();
            if (!model)
            {
                LogWarning("Character models: " + modelKey + " has no CharacterModel at its root; one is added");
                model = go->AddComponent<Hud::CharacterModel>();
            }
            model->Collect();
            model->set_ModelName(modelKey.substr(folder.size()));
        }
    }
    // A character without a model still has its view, an empty one.
    if (!go)
        go = OrvanEngine::New<OrvanEngine::GameObject>("View");
    if (m_Parent)
        go->get_transform()->SetParent(m_Parent, false);
    // This runs before the shared shadow is attached, so that shadow isn't covered by this pass.
    if (m_Layer >= 0)
        GameObjectUtil::SetLayerRecursively(go, m_Layer);
    const OrvanEngine::Ref<CharacterView> view = GameObjectUtil::GetOrAddComponent<CharacterView>(go);
    view->set_ModelKey(modelKey);
    // A model that brings no shadow of its own gets the shared one.
    if (!go->GetComponentInChildren<BlobShadow>(true))
        BlobShadow::Attach(go->get_transform());
    // The model's animators answer this view from the start; an initialised one keeps its first view.
    if (const OrvanEngine::Ref<Hud::CombatFeedbackView> feedback = go->GetComponent<Hud::CombatFeedbackView>())
        feedback->Initialize(view.Get());
    // Counts views ever made; Destroy doesn't lower it.
    ++m_Made;
    return view;
}

void CharacterViewFactory::Recycle(const OrvanEngine::Ref<CharacterView>& view)
{
    if (!view)
        return;
    view->Unbind();
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = view->get_gameObject();
    go->SetActive(false);
    // A view may have been moved elsewhere while in use; one still under the parent isn't parented
    // again.
    if (m_Parent && go->get_transform()->get_parent() != m_Parent)
        go->get_transform()->SetParent(m_Parent, false);
}

void CharacterViewFactory::Destroy(const OrvanEngine::Ref<CharacterView>& view)
{
    if (view)
        OrvanEngine::Object::Destroy(view->get_gameObject());
}
} // namespace Game
