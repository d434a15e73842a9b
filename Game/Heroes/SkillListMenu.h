#pragma once
// The skill list (content 25): the configured abilities in display order, two to
// a row, the two of a row being alternatives. A tap on an ability selects it: one
// the hero does not use is equipped in place of the other one of its row (event
// 33, saved), and a detail panel opens under its row with the ability's basic
// runestone and its runestones; a tap there makes an owned runestone of an
// unlocked ability the one in use (event 84), the basic one clears it. A second
// tap on the selected ability closes the panel. The HUD's ability bar takes the
// hero's abilities in their order on the next floor. The rows are made once and
// only refilled; the runestone cells are pooled; the list redraws on events 33 and 84.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Heroes/RunestoneCell.h"
#include "Game/Heroes/PointerAligner.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/SelectionMenu.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class ExpandablePanel;
class Player;
class Runestone;

// One row: two ability cells, each a button with the ability's name and a marker
// shown while the hero uses it.
class SkillRow : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Button> FirstButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FirstName;
    OrvanEngine::Ref<OrvanEngine::Behaviour> FirstMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SecondButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SecondName;
    OrvanEngine::Ref<OrvanEngine::Behaviour> SecondMarker;

    int32_t First = 0, Second = 0;

    // The taps go to the list the row sits in.
    void OnFirstClicked();
    void OnSecondClicked();
};

class SkillListMenu : public MenuBase, public ISelectionMenu
{
public:
    static constexpr int32_t kMenuId = 25;
    static constexpr const char* kRowPrefab = "Menus/Heroes/SkillRow";
    // A row's height in the list, in the canvas's reference units.
    static constexpr float kRowHeight = 160.0f;

    static constexpr const char* kTitleKey = "skills.list.title";
    static constexpr const char* kDetailsTitleKey = "skills.details.title";
    static constexpr const char* kBasicTitleKey = "skills.runestone.basic";
    static constexpr const char* kUnlockLevelKey = "skills.runestone.unlockLevel";
    static constexpr const char* kLockedKey = "skills.runestone.locked";
    static constexpr const char* kMoreKey = "skills.details.more";
    static constexpr int32_t kSelectSound = 38, kBasicSound = 26, kFirstSeenSound = 19;
    // The socket kind a player's own choice fills.
    static constexpr int32_t kOwnSocket = 1;

    OrvanEngine::Ref<OrvanEngine::RectTransform> RowContainer;
    // The first child of the row container: rows follow it, so the detail panel
    // under row r stands at sibling index r + 2.
    OrvanEngine::Ref<OrvanEngine::RectTransform> RowAnchor;
    OrvanEngine::Ref<OrvanEngine::RectTransform> DetailPanel;
    OrvanEngine::Ref<ExpandablePanel> PanelAnimator;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Pointer;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DetailsTitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Description;
    OrvanEngine::Ref<OrvanEngine::RectTransform> RunestoneList;
    // Opens the selected ability's own screen (content 56) over the list.
    OrvanEngine::Ref<OrvanEngine::UI::Button> MoreButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> MoreLabel;
    // Opens the ability slots window (window 1) over the hero screen.
    OrvanEngine::Ref<OrvanEngine::UI::Button> SlotsButton;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;

    // The configured abilities in display order taken in pairs; a last one
    // without a partner is left out.
    static std::vector<std::pair<int32_t, int32_t>> AbilityPairs();
    // What a tap on the ability equips in place of (0: nothing; -1: it is in use already).
    static int32_t ReplacedBy(const Character& hero, int32_t ability, int32_t partner);
    // The hero's abilities with the partner out of them, then the tapped one equipped.
    static void EquipInPlaceOf(Character& hero, int32_t ability, int32_t partner);
    void OnCellTapped(int32_t ability);
    void OnMoreClicked();
    void OnSlotsClicked();
    // Closes the details of the selected ability, if any.
    void CloseDetails();

    // The detail panel's cells of the ability: its basic runestone, then every
    // runestone of the catalogue that serves it, in catalogue order.
    static std::vector<RunestoneCellData> DetailCells(const Player& player, int32_t ability);
    // A locked ability's basic runestone: the level it opens at, or "LOCKED" when no level opens it
    // (an unlock a badge or a reward grants); a runestone not owned yet keeps its name.
    static std::string LockedBasicTitle(int32_t ability);
    static std::string RunestoneTitle(const std::string& key);
    // A tap on a runestone cell: an owned runestone of an unlocked ability is
    // marked seen on its first tap and becomes the one in use; the basic one
    // clears the choice. The sound to play.
    static int32_t TapRunestone(Player& player, const RunestoneCellData& data);
    // What the description shows for the highlighted cell: its text with the hero's
    // values of the ability (its stat description), as it is without a hero.
    static std::string DescriptionFor(const RunestoneCellData& data, Character* hero);
    // The player's active hero; none while it has no character at that index.
    static Character* HeroOf(const Player& player);

    int32_t get_SelectedAbilityId() const { return m_Selected; }
    // The selected ability; activating it opens its own screen, as the more button does.
    int32_t CurrentSelectionId() const override { return m_Selected; }
    void ActivateSelection() override { OnMoreClicked(); }
    const std::vector<OrvanEngine::Ref<SkillRow>>& get_Rows() const { return m_Rows; }
    const std::vector<OrvanEngine::Ref<RunestoneCell>>& get_RunestoneCells() const { return m_Cells; }

private:
    void Subscribe(bool on);
    void OnAbilitiesChanged(Character*) { Refresh(); }
    void OnRunestoneSlotted(Player*, Runestone*);
    void Select(int32_t ability);
    void Collapse();
    void BuildDetails();
    void HideDetails();
    void RefreshRunestoneCells();
    void OnRunestoneCellTapped(RunestoneCell& cell);
    void UpdateDescription();
    void PointAtSelection();
    void ReleaseRunestoneCells();
    int32_t RowOf(int32_t ability) const;
    void LogDetails() const;

    std::vector<OrvanEngine::Ref<SkillRow>> m_Rows;
    std::vector<OrvanEngine::Ref<RunestoneCell>> m_Cells;
    // The detail panel's pointer under the selected cell (made on the first selection).
    PointerAligner m_PointerAligner;
    int32_t m_Selected = 0;
    float m_OpenHeight = 0.0f;
    std::string m_LastLine;
    bool m_Subscribed = false;
};
} // namespace Game
