#pragma once
// One ability of the active hero in a slot: name, level, an equipped marker and a
// level-up button priced in souls. Event 31 (an ability levelled) redraws it; an
// equip alone does not. The hero's not-owned abilities show their unlock level,
// faded, without the button.
#include <cstdint>
#include <string>

#include "Game/Generic/ObjectPool.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Screens/Widgets/StateButton.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class SkillInstance;

class AbilitySlotCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/AbilitySlotCell";
    static constexpr int32_t kPriceCurrency = 6;
    // (101, 119, 156, 31)/255 and (71, 82, 105, 39)/255.
    static OrvanEngine::Color NormalBackground();
    static OrvanEngine::Color HighlightedBackground();

    OrvanEngine::Ref<StateButton> Button;
    OrvanEngine::Ref<OrvanEngine::Component> LevelUpBadge;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::Behaviour> EquippedMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;
    OrvanEngine::Ref<OrvanEngine::GameObject> OwnedOnly;
    OrvanEngine::Ref<OrvanEngine::Behaviour> LevelUpEnabled;
    // The cell's own touch target (the tap hands the ability to the callback).
    OrvanEngine::Ref<OrvanEngine::UI::Button> Target;

    void Awake();
    void OnEnable();
    void OnDisable();
    void Setup(int32_t ability, bool highlighted, OrvanEngine::ScriptAction<int32_t> callback);
    void Refresh();
    void OnLevelUpTapped();
    void OnTapped();
    // Before the cell goes back to its pool: no ability, no callback, not listening.
    void ResetForPool();

    // The price of the level after level (5 x (level + 1) + 15) and whether it may be paid now:
    // enough souls, and the level may still rise (below the hero's level and the highest level).
    static int32_t PriceAfter(int32_t level);
    static bool CanLevelUp(int32_t level, int32_t heroLevel, int32_t maxLevel, double souls);

    int32_t get_AbilityId() const { return m_AbilityId; }
    bool get_Highlighted() const { return m_Highlighted; }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_Rect; }
    // Refreshes seen since the last Setup (event 31 included).
    int32_t get_Refreshes() const { return m_Refreshes; }

private:
    void Listen(bool on);
    void OnAbilityLevelled(Character*, SkillInstance*) { Refresh(); }

    OrvanEngine::ScriptAction<int32_t> m_Callback;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    int32_t m_AbilityId = 0;
    int32_t m_Refreshes = 0;
    bool m_Highlighted = false;
    bool m_Listening = false;
};

// The slot cells' pool factory: cells of the prefab under the persistent root, made
// inactive; a recycled cell is reset and parked there.
class AbilitySlotCellFactory final : public IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    // A negative layer leaves the prefab's.
    AbilitySlotCellFactory(std::string path, int32_t layer) : m_Factory(std::move(path), nullptr, layer < 0 ? -1 : layer) {}
    // A prefab that does not load, or has no cell, is the null-reference error naming it (no object is left).
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    void ReleaseResources() override { m_Factory.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { Park(item); }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override;
    static void Park(const OrvanEngine::Ref<OrvanEngine::GameObject>& item);

private:
    Core::GameObjectFactory m_Factory;
};
} // namespace Game
