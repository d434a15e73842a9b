#pragma once
// Makes, recycles and destroys the scene's character views for the view pool, one prefab per
// model key: a key's prefab is loaded at its first view and kept until ReleaseResources. A key
// under Characters/ is a character model (its CharacterModel gathered and named); another key
// is a plain prefab; an empty key or one without a prefab makes an empty view. Every view gets
// the shared blob shadow when its model brings none, and the model's combat feedback view is
// given the view once.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class CharacterViewFactory final : public IKeyedObjectFactory<OrvanEngine::Ref<CharacterView>, std::string>
{
public:
    // Layer -1 keeps each prefab's own.
    CharacterViewFactory(int32_t layer, OrvanEngine::Ref<OrvanEngine::Transform> parent) : m_Layer(layer), m_Parent(std::move(parent)) {}
    OrvanEngine::Ref<CharacterView> Create(const std::string& modelKey) override;
    // Every key drops its prefab: the next view of it loads it again.
    void ReleaseResources() override { m_Prefabs.clear(); }
    // Unbound, inactive and back under the parent, ready for another character.
    void Recycle(const OrvanEngine::Ref<CharacterView>& view) override;
    void Destroy(const OrvanEngine::Ref<CharacterView>& view) override;

    // How many times the key's prefab was looked up (once per key until a release).
    int32_t get_Loads(const std::string& modelKey) const;
    int32_t get_Made() const { return m_Made; }
    // The keys looked up so far, in order.
    std::vector<std::string> get_Keys() const;

private:
    struct Prefab
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> object;
        int32_t loads = 0;
    };
    Prefab& PrefabOf(const std::string& modelKey);
    int32_t m_Layer;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    std::unordered_map<std::string, Prefab> m_Prefabs;
    std::unordered_map<std::string, int32_t> m_LoadCounts;
    int32_t m_Made = 0;
};
} // namespace Game
