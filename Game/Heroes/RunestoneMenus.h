#pragma once
// The runestones: the collection (content 44, pushed by the hero screen's
// upgrades button) shows one row per ability group, a section cell with the
// group's name and then its runestones as pooled icon cells, the ones the player
// does not have in the locked look; a tap opens one runestone's screen (content
// 18 in window 27), which shows its level and the experience towards the next,
// and one button that switches it on or raises its level. Neither screen changes
// the record itself: they call the runestone operations and redraw on events.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;
class Runestone;
struct RunestoneDefinition;

// A tappable icon with a title and a number, shown plain or in the locked look.
class IconCell : public OrvanEngine::MonoBehaviour
{
public:
    struct Data
    {
        std::string Key;
        std::string Title;
        int32_t Number = 0;
        bool Tappable = true;
        bool LockedLook = false;
    };
    using Callback = std::function<void(IconCell&)>;

    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Number;

    void Awake();
    void Setup(const Data& data, Callback callback);
    void OnClicked();
    const Data& get_Data() const { return m_Data; }

private:
    Data m_Data;
    Callback m_Callback;
};

class RunestoneGridRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellContainer;
};

class RunestoneSectionCell : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
};

class UpgradeListMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 44;
    static constexpr int32_t kStoneWindow = 27, kStoneContent = 18;
    static constexpr const char* kRowPrefab = "Menus/Heroes/RunestoneRow";
    static constexpr const char* kSectionPrefab = "Menus/Heroes/RunestoneSection";
    static constexpr const char* kCellPrefab = "Menus/Heroes/IconCell";
    static constexpr const char* kTitleKey = "runestones.title";
    // Three runestones after each row's section cell.
    static constexpr int32_t kStonesPerRow = 3;
    static constexpr float kRowHeight = 300.0f;
    static constexpr float kLightRow[4] = {53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 51 / 255.0f};

    OrvanEngine::Ref<OrvanEngine::RectTransform> GridContent;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnClosed() override;
    void Rebuild();

    // The rows: each ability group in the catalogue's order of first appearance
    // with its runestones (at most three) in catalogue order.
    struct Row
    {
        int32_t Group = 0;
        std::vector<std::string> Stones;
    };
    static std::vector<Row> Rows();
    static std::string StoneTitle(const std::string& key);
    static std::string GroupTitle(int32_t group);
    static void OnCellClicked(IconCell& cell);

    const std::vector<OrvanEngine::Ref<IconCell>>& get_Cells() const { return m_Cells; }

private:
    void ReleaseCells();
    void Subscribe(bool on);
    void OnAcquired(Player*, Runestone*, bool) { Rebuild(); }
    void OnPieceAdded(Player*, Runestone*) { Rebuild(); }
    void OnLevelledUp(OrvanEngine::ScriptObject*, Runestone*) { Rebuild(); }

    std::vector<OrvanEngine::Ref<RunestoneGridRow>> m_Rows;
    std::vector<OrvanEngine::Ref<RunestoneSectionCell>> m_Sections;
    std::vector<OrvanEngine::Ref<IconCell>> m_Cells;
    bool m_Subscribed = false;
};

class UpgradeMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 18;
    static constexpr const char* kLevelKey = "runestone.level";
    static constexpr const char* kUnlockKey = "runestone.unlock";
    static constexpr const char* kLevelUpKey = "runestone.levelup";
    static constexpr const char* kUnknownKey = "runestone.unknown";
    static constexpr const char* kSeparator = " / ";

    // The parameters: the runestone's key.
    struct InputParameters : public OrvanEngine::ScriptObject
    {
        std::string Key;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ActionButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ActionGraphic;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ActionLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> ProgressGroup;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ProgressFill;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EffectText;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnEnable();
    void OnDisable();
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnActionClicked();

    // What the screen shows of a runestone and what its button does.
    enum class Action
    {
        // Not known to the player: no level, no progress, no button.
        Hidden,
        Unlock,
        LevelUp,
        LevelUpUnaffordable,
        Max,
    };
    static Action ActionFor(const Player& player, const std::string& key);
    const std::string& get_ShownKey() const { return m_ShownKey; }

private:
    void Subscribe(bool on);
    void OnChanged(OrvanEngine::ScriptObject*, Runestone*) { Refresh(); }
    void OnPieceAdded(Player*, Runestone* stone);

    std::string m_ShownKey;
    bool m_Subscribed = false;
};
} // namespace Game
