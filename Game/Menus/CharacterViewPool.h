#pragma once
// Makes and destroys the character views the menus show, by view kind (a
// prototype's number): a view's model is the first asset of the first prototype
// of that number ("Characters/<name>"). The models loaded are kept by kind, at
// most capacity of them (the oldest goes first), until ReleasePrefabs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class CharacterPrototype;

class CharacterViewPool
{
public:
    CharacterViewPool(int32_t capacity, OrvanEngine::Ref<OrvanEngine::Transform> parent);

    // A new inactive view of the kind under the parent: an empty one (with a
    // warning) for a kind no prototype has or whose model is missing. A model path
    // given names the model itself (two prototypes may share a number).
    OrvanEngine::Ref<CharacterView> Get(int32_t kind, const std::string& modelKey = std::string());
    // Unbinds the view from its character and its sounds.
    void Detach(const OrvanEngine::Ref<CharacterView>& view);
    void Destroy(const OrvanEngine::Ref<CharacterView>& view);
    void ReleasePrefabs();

    // "Characters/<name>" of the kind's prototype; empty when there is none.
    static std::string ModelKeyOf(int32_t kind);
    // A prototype's own model: its first asset, or, for one without (a companion), the model
    // named by its id; empty for a prototype without an id.
    static std::string ModelKeyOf(const CharacterPrototype& prototype);

    int32_t get_Capacity() const { return m_Capacity; }
    int32_t get_CachedPrefabCount() const { return static_cast<int32_t>(m_Prefabs.size()); }
    int32_t get_MadeCount() const { return m_Made; }
    int32_t get_DestroyedCount() const { return m_Destroyed; }

private:
    OrvanEngine::Ref<OrvanEngine::GameObject> PrefabOf(const std::string& key);

    int32_t m_Capacity;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    // Oldest first.
    std::vector<std::pair<std::string, OrvanEngine::Ref<OrvanEngine::GameObject>>> m_Prefabs;
    int32_t m_Made = 0;
    int32_t m_Destroyed = 0;
};
} // namespace Game
