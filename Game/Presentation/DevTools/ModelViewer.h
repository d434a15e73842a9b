#pragma once
// A developer's viewing scene: eight categories of model prefabs, one instance
// shown at a time, stepped through by the arrow keys (up and down the
// categories, left and right their items) while two small windows at the
// screen's right edge show the selection and the keys. Empty categories are
// passed over.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class ModelViewer : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kCategories = 8;
    static constexpr const char* kCategoryNames[kCategories] = {"Heroes", "Enemies", "Bosses", "Effects", "Props", "Scenery", "Pets", "Other"};

    using PrefabList = OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::GameObject>>>;
    // Set in the scene, one list a category (none reads as empty).
    PrefabList heroes, enemies, bosses, effects, props, scenery, pets, other;
    // The prefabs of category k (wrapped into 0..7); none for an empty one.
    int32_t CountOf(int32_t k) const;
    OrvanEngine::Ref<OrvanEngine::GameObject> PrefabOf(int32_t k, int32_t item) const;

    void Start();
    void Update();
    void OnGUI();
    // Steps the selection by whole categories or items (the arrows' work).
    void Step(int32_t categoryStep, int32_t itemStep);
    int32_t get_Category() const { return m_Category; }
    int32_t get_Item() const { return m_Item; }
    const std::string& get_ItemName() const { return m_ItemName; }
    // "<category> <item> / <count>"
    std::string SelectionText() const;

private:
    void ShowSelection(int32_t direction);
    int32_t m_Category = -1;
    int32_t m_Item = -1;
    std::string m_ItemName;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Instance;
};
} // namespace Game
