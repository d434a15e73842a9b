#pragma once
// Content 65, shown in window 9 from the side menu: the player's goals as spawn slots.
// One cell per slot that is not counting down (from the UI registry's cell pool, one
// cell per configured slot), a line with the shortest countdown while any runs, and
// the list's used count against its capacity. Each refresh reads the player's list
// anew; a slot shown for the first time is marked seen (event 111). Refreshed when a
// slot of the player's own list is refilled (event 110) or started (event 112).
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AnimatedSlider;
class Goal;
class GoalList;
class Player;

class SpawnSlotCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/SpawnSlotCell";
    static constexpr const char* kCaptionKey = "spawnslots.cell.caption";
    static constexpr const char* kKindTwoKey = "spawnslots.cell.kind2";
    static constexpr const char* kCompleteKey = "spawnslots.cell.complete";
    // The main icon of a slot of a kind-2 list.
    static constexpr const char* kKindTwoSprite = "goal_group2";

    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DescriptionText;
    OrvanEngine::Ref<AnimatedSlider> ProgressBar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountText;
    OrvanEngine::Ref<OrvanEngine::GameObject> CompleteState;
    OrvanEngine::Ref<OrvanEngine::GameObject> Highlight;
    OrvanEngine::Ref<OrvanEngine::UI::Image> KindTwoRewardIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> RewardIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RewardText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> MainIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> SecondGraphic;
    OrvanEngine::Ref<OrvanEngine::GameObject> Collect;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionText;
    OrvanEngine::Ref<OrvanEngine::GameObject> NewMarker;
    OrvanEngine::Ref<OrvanEngine::GameObject> RunningState;
    OrvanEngine::Ref<OrvanEngine::UI::Text> KindTwoLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TimerText;

    void Awake();
    // A slot without a spawn entry (no key, or a key the table lacks) shows no name,
    // icon or description, and its amount as 0 of its target.
    void Setup(Player* player, Goal& slot, bool highlight, const std::string* nameOverride);
    // What the cell reads now (for the log and the tests).
    std::string get_Name() const;
    std::string get_Amount() const;
    // The reward's text as shown (empty when hidden).
    std::string get_RewardText() const;
    // The sprite name of the reward icon shown (empty when none is shown).
    std::string get_RewardIconName() const;
};

// Makes the pooled cells from the cell prefab; a prefab without a cell is the error
// and makes nothing.
class SpawnSlotCellFactory final : public IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    explicit SpawnSlotCellFactory(int32_t layer) : m_Objects(SpawnSlotCell::kPrefabPath, layer) {}
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    void ReleaseResources() override { m_Objects.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { m_Objects.Recycle(item); }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { m_Objects.Destroy(item); }

private:
    Ui::CellPoolFactory m_Objects;
};

class SpawnSlotPanel : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 65;
    static constexpr int32_t kWindowId = 9;
    static constexpr const char* kLogPrefix = "Spawn slots: ";
    static constexpr const char* kTitleKey = "spawnslots.title";
    static constexpr const char* kCaptionKey = "spawnslots.caption";
    static constexpr const char* kCapacityKey = "spawnslots.capacity";
    static constexpr const char* kSeparator = "/";

    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CaptionText;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellContainer;
    OrvanEngine::Ref<OrvanEngine::GameObject> RunningLine;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RunningTimerText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CapacityText;
    OrvanEngine::Ref<AnimatedSlider> UsedBar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> UsedText;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    // Events 110 and 112: the panel is refreshed for a slot of a kind-1 list.
    void OnSlotRefilled(Player* player, Goal* slot);
    void OnSlotStarted(Player* player, Goal* slot, bool counts);
    static std::string GetTitle();

    // The used count as shown (at most the capacity), and the bar's fill: shown over capacity,
    // an empty bar for a capacity of 0.
    struct Usage
    {
        int32_t capacity = 0;
        int32_t shown = 0;
        float fill = 0;
    };
    static Usage UsageOf(int32_t capacity, int32_t used);
    // The list's slots in the order they are shown.
    static std::vector<Goal*> Sorted(const GoalList& list);
    const std::vector<OrvanEngine::Ref<SpawnSlotCell>>& get_Cells() const { return m_Cells; }
    int32_t get_Refreshes() const { return m_Refreshes; }

private:
    void OnSlotEvent(const Goal* slot);
    std::vector<OrvanEngine::Ref<SpawnSlotCell>> m_Cells;
    int32_t m_Refreshes = 0;
};

// The texts the panel and its cells name, and those of every spawn entry.
std::vector<std::string> SpawnSlotTextKeys();
} // namespace Game
