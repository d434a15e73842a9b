#pragma once
// Content 22 of the floor map (window 19): a vertical scroll view of level cells
// and gate cells. A level cell opens its level's entry; a gate cell opens the gate
// reward (content 7 in window 10), whose claim records the gate as passed. A level
// cell is available when it is the first cell or the gate just before it was passed.
// The first gate not passed is the list's target: when it differs from the player's
// stored selection, the view scrolls to it over a second, and a gate opens its reward
// 1.2 s later; then the target is stored as the selection, so the reveal plays once.
// The window's opening and resumption run the list; a reveal it interrupts by closing
// leaves the selection alone and plays again at the next opening.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class DungeonLevelCellList;
class Player;

class DungeonLevelCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kVisualPath = "Menus/DungeonLevelCellVisual";
    static constexpr const char* kSheet = "MainSheet";
    static constexpr const char* kAvailableSprite = "cell_level";
    static constexpr const char* kUnavailableSprite = "cell_level_locked";
    static constexpr const char* kGateSprite = "cell_gate";
    static constexpr const char* kIconName = "Icon";
    static constexpr const char* kHiddenName = "Hidden";
    static constexpr const char* kLabelName = "Label";
    static constexpr const char* kIdleName = "Idle";
    static constexpr const char* kBurstName = "Burst";
    static constexpr const char* kStartLabel = "...";
    // A gate not passed stands out at this size of the built visual.
    static constexpr float kGateScale = 1.25f;

    // Set by the prefab (or by the list's collection); empty level key: a gate cell.
    OrvanEngine::Ref<OrvanEngine::String> LevelKey;
    OrvanEngine::Ref<OrvanEngine::String> GateId;

    void Awake();
    void SetKeys(const std::string& levelKey, const std::string& gateId);
    void Setup(DungeonLevelCellList* list, bool available);
    bool HasLevelKey() const { return !Key().empty(); }
    std::string Key() const;
    std::string Gate() const;
    // The click the last set-up gave the cell: its level's entry or its gate's reward.
    void OnClicked();

    // What the cell shows, for the log and the tests.
    bool get_Available() const { return m_Available; }
    bool get_Interactable() const;
    // The icon's sprite, none while the icon is off.
    OrvanEngine::Ref<OrvanEngine::Sprite> get_IconSprite() const;
    std::string get_Label() const;
    OrvanEngine::Vector2 get_VisualSize() const;
    OrvanEngine::Vector2 get_BuiltSize() const { return {m_Width, m_Height}; }
    const OrvanEngine::Ref<OrvanEngine::UI::Button>& get_Button() const { return m_Button; }
    const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& get_Burst() const { return m_Burst; }
    int32_t get_ClickListeners() const { return m_Listeners; }
    void SetInteractable(bool on);

private:
    void BuildVisual();
    float m_Width = 0, m_Height = 0;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_AvailableSprite, m_UnavailableSprite, m_GateSprite;
    OrvanEngine::Ref<OrvanEngine::UI::Image> m_Placeholder;
    OrvanEngine::Ref<OrvanEngine::UI::Button> m_Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> m_Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> m_Hidden;
    OrvanEngine::Ref<OrvanEngine::UI::Text> m_Label;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> m_Idle, m_Burst;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTransform;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Visual;
    bool m_Available = false;
    bool m_OpensLevel = false;
    int32_t m_Listeners = 0;
    bool m_Built = false;
};

class DungeonLevelCellList : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 22;
    static constexpr int32_t kGateWindow = 10;
    static constexpr int32_t kGateContent = 7;
    static constexpr const char* kLogPrefix = "Level cells: ";
    // The container whose children are the cells.
    static constexpr const char* kContainerName = "Cells";
    // The player's stored selection (a named stored int; none: -1, a new player).
    static constexpr const char* kSelectedKey = "levelcells.selected";
    static constexpr float kRevealSeconds = 1.0f;
    static constexpr float kGateDelay = 1.2f;

    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> ScrollView;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    // Engine messages: the cells set up once; the pending scroll applied each frame.
    void Start();
    void Update() { ApplyPendingScroll(); }
    void OnRefresh() override;

    // The cells under the container, in order; a cell the prefab gave no keys is a level cell keyed by its name.
    void CollectCells();
    void RefreshCells();
    int32_t FindTargetIndex() const;
    bool IsPendingReveal(const DungeonLevelCell* cell) const;
    void ScrollToCurrent();
    float GetScrollPositionFor(const DungeonLevelCell* cell) const;
    void SetScrollPosition(float value);
    void ApplyPendingScroll();
    // The window's opening: the selection's cell in view, or the target's reveal.
    void Show();
    // The window closed: a reveal under way stops and plays again next time.
    void StopReveal();
    bool get_IsRevealing() const { return static_cast<bool>(m_Reveal); }

    static void OpenLevel(const std::string& levelKey);
    static void OpenGateContent(const std::string& gateId);
    // The player's stored selection, -1 without one; a stored index past the list counts as none (one warning).
    int32_t SelectedIndex() const;
    static void SetSelectedIndex(Player& player, int32_t index);
    const std::vector<OrvanEngine::Ref<DungeonLevelCell>>& get_Cells() const { return m_Cells; }
    static float ScrollPositionFor(float contentHeight, float y);

private:
    void StartReveal(int32_t index);
    OrvanEngine::Enumerator RevealRoutine(int32_t index);
    std::vector<OrvanEngine::Ref<DungeonLevelCell>> m_Cells;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Reveal;
    float m_PendingScroll = -1;
    mutable bool m_WarnedSelection = false;
    // A refresh ran before Start (the map window loaded at its first open shows its cells at once).
    bool m_Refreshed = false;
};
} // namespace Game
