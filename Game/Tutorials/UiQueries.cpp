/*
 * Turns tutorial element ids into the live buttons and rectangles on screen, and puts the
 * highlight and its popup on them. A lookup starts from the service registries and walks down
 * through the HUD, a menu window or its content to the control, giving null as soon as a link is
 * absent, so callers must expect null and ask again later. Side buttons alone are kept between
 * calls, for one frame. InstallFinder makes these queries the finder of the tutorial messages,
 * whose elements are mapped to query ids and whose highlights go through PointAt and ClearPointer.
 * The remaining queries read the player model for worn items and upgrade prices.
 */
#include "Game/Tutorials/UiQueries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudProgressPanel.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TabbedMenu.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"
#include "Game/Tutorials/Highlight.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Shop/RestartRunMenu.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Hud/MainScreen/SideMenuScreen.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Screens/Social/PlayerNameMenu.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace ui_queries_detail
{
using ButtonRef = OrvanEngine::Ref<OrvanEngine::UI::Button>;
using RectRef = OrvanEngine::Ref<OrvanEngine::RectTransform>;

// Null both when no HUD is registered and when the registered object is of another class, since
// dynamic_cast gives null in either case. The pointer does not own the HUD, so callers use it
// within the call and do not store it.
Hud::HudController* QueriedHud() { return dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get()); }

// The side records as one frame found them: a guided step and its requirements ask for several every
// frame, and a scan asks each child for its button. Held weakly, for the HUD, parent and child count
// they were read under.
struct KeptSideRecords
{
    // Starts at -1, as does the child count, so the first query cannot match the record and has to
    // scan.
    int32_t frame = -1;
    // Part of the key: a child added or removed within the same frame changes the count and forces
    // a new scan.
    int32_t children = -1;
    OrvanEngine::WeakRef<Hud::HudController> hud;
    OrvanEngine::WeakRef<OrvanEngine::RectTransform> parent;
    // Holds the children that have a button, not all children, so it can be shorter than the child
    // count.
    std::vector<OrvanEngine::WeakRef<OrvanEngine::UI::Button>> buttons;
};

// One record shared by all side button queries, created on the first call and kept for the life of
// the program.
KeptSideRecords& SideRecords()
{
    static KeptSideRecords kept;
    return kept;
}

// The HUD's side button records in their order under the side buttons' rectangle.
ButtonRef SideButton(int32_t record)
{
    Hud::HudController* hud = QueriedHud();
    // Negative records are turned away here, before the casts to size_t below would make them huge
    // indexes.
    if (!hud || record < 0)
        return nullptr;
    // A HUD without the records' parent still has its two side buttons, in the parent's order.
    if (!hud->SideButtons)
        return record == 0 ? hud->ShopButton : record == 1 ? hud->MenuButton : nullptr;
    KeptSideRecords& kept = SideRecords();
    const int32_t frame = OrvanEngine::Time::get_frameCount();
    const int32_t children = hud->SideButtons->get_childCount();
    // All four parts must match. A HUD or parent destroyed since the scan locks to null and cannot
    // equal the live one, so a rebuilt HUD is scanned again even within the same frame.
    if (kept.frame == frame && kept.children == children && kept.hud.Lock().Get() == hud && kept.parent.Lock() == hud->SideButtons)
    {
        // With a matching key the missing index is a final answer and no scan follows: five
        // children of which three have buttons give null for record 3 at once.
        if (static_cast<size_t>(record) >= kept.buttons.size())
            return nullptr;
        // A button destroyed since the scan locks to null; control then falls through to a fresh
        // scan instead of reporting none.
        if (ButtonRef button = kept.buttons[static_cast<size_t>(record)].Lock())
            return button;
    }
    // The whole key is written together with the list, so that the list is not read later under
    // another HUD, parent or frame.
    kept.frame = frame;
    kept.children = children;
    kept.hud = OrvanEngine::WeakRef<Hud::HudController>(hud);
    kept.parent = OrvanEngine::WeakRef<OrvanEngine::RectTransform>(hud->SideButtons);
    kept.buttons.clear();
    // Children without a button are skipped, so a record counts buttons and not children: with
    // button, spacer, button, record 1 is the third child. Objects deeper than the direct children
    // are not looked at.
    for (int32_t i = 0; i < children; ++i)
        if (const ButtonRef button = hud->SideButtons->GetChild(i)->get_gameObject()->GetComponent<OrvanEngine::UI::Button>())
            kept.buttons.emplace_back(button);
    return static_cast<size_t>(record) < kept.buttons.size() ? kept.buttons[static_cast<size_t>(record)].Lock() : nullptr;
}

// The index is checked against the HUD's list and the slot itself may be empty; both give null.
// What comes back is the slot's Touch button.
ButtonRef AbilityButton(size_t index)
{
    Hud::HudController* hud = QueriedHud();
    if (!hud || index >= hud->get_Buttons().size() || !hud->get_Buttons()[index])
        return nullptr;
    return hud->get_Buttons()[index]->Touch;
}

ButtonRef PopupPanelButton()
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return nullptr;
    const OrvanEngine::Ref<ContentPopupMenu> popup = manager->GetMenu(10).As<ContentPopupMenu>();
    return popup ? popup->ActionButton : nullptr;
}

// The button of a tab of the tabbed overview (menu 23) while it is open.
ButtonRef OverviewTabButton(int32_t tab)
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return nullptr;
    const OrvanEngine::Ref<CanvasMenuBase> menu = manager->GetMenu(23);
    // Asks for the tab interface rather than one menu class, so whatever menu sits under id 23
    // answers as long as it has tabs. The tab comes back as a transform, and the button is then
    // read from that same object.
    const ITabbedMenu* tabs = dynamic_cast<const ITabbedMenu*>(menu.Get());
    const OrvanEngine::Ref<OrvanEngine::Transform> rect = tabs ? tabs->GetTabButton(tab) : nullptr;
    return rect ? rect->get_gameObject()->GetComponent<OrvanEngine::UI::Button>() : nullptr;
}

// The button of the first offer slot's cell while the offers screen is open.
ButtonRef FirstOfferSlotButton()
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<CanvasMenuBase> window = manager ? manager->GetMenu(BundleOfferMenu::kWindow) : nullptr;
    // The window is a frame whose content changes, so the offers are reached through its current
    // content: when that is another screen, the cast gives null and so does the query.
    const OrvanEngine::Ref<BundleOfferMenu> offers = window ? window->CurrentContent().As<BundleOfferMenu>() : nullptr;
    const OrvanEngine::Ref<ShopCell> cell = offers ? offers->GetOfferCell(0) : nullptr;
    return cell ? cell->Button : nullptr;
}

// The skill list's cell of an ability while window 9 shows the list.
ButtonRef SkillCellButton(int32_t ability)
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<CanvasMenuBase> window = manager ? manager->GetMenu(9) : nullptr;
    const OrvanEngine::Ref<SkillListMenu> list = window ? window->CurrentContent().As<SkillListMenu>() : nullptr;
    if (list)
        for (const OrvanEngine::Ref<SkillRow>& row : list->get_Rows())
            if (row && (row->First == ability || row->Second == ability))
                return row->First == ability ? row->FirstButton : row->SecondButton;
    return nullptr;
}

// The free restart's button while window 27 shows the restart screen (content 13).
ButtonRef RestartFreeButton()
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<CanvasMenuBase> window = manager ? manager->GetMenu(RestartRunMenu::kWindow) : nullptr;
    const OrvanEngine::Ref<RestartRunMenu> restart = window ? window->CurrentContent().As<RestartRunMenu>() : nullptr;
    // The restart screen can be up without a free row, so the row is tested apart from the screen.
    return restart && restart->FreeRow ? restart->FreeRow->Button : nullptr;
}

// Null passes straight through, which lets FindRect and the finder wrap a button lookup without
// testing it first.
RectRef RectOf(const ButtonRef& button) { return button ? button->get_transform().As<OrvanEngine::RectTransform>() : nullptr; }

// A window of the manager as its class; none when it is not made or is of another class.
template <class TWindow>
OrvanEngine::Ref<TWindow> QueriedWindow(int32_t id)
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    return manager ? manager->GetMenu(id).As<TWindow>() : nullptr;
}

// The content the menu directory keeps under an id, as its class.
template <class TContent>
OrvanEngine::Ref<TContent> QueriedContent(int32_t id)
{
    const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory();
    // The directory is asked whether it has the id before the object is fetched, so an unknown id
    // ends here as null.
    if (!directory || !directory->HasContent(id))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> content = directory->GetPrefab(id);
    // The component is looked for on the content's root object, not on its children.
    return content ? content->GetComponent<TContent>() : nullptr;
}

// The first shown button below an object (its own children first, in their order).
ButtonRef FirstButtonBelow(const OrvanEngine::Ref<OrvanEngine::GameObject>& object)
{
    return object ? object->GetComponentInChildren<OrvanEngine::UI::Button>(false) : nullptr;
}

// The action button of the overview's row at an index while it shows a stack of the item kind,
// worn by the active hero or not as asked. Rows past the ones shown keep a stack they no longer show.
ButtonRef OverviewCellButton(size_t index, ItemType kind, bool worn)
{
    const OrvanEngine::Ref<TabbedOverviewMenu> overview = QueriedWindow<TabbedOverviewMenu>(TabbedOverviewMenu::kMenuId);
    // A negative shown count is raised to 0 before the cast; otherwise it would become a huge
    // size_t and let stale rows through. With six cells and a shown count of 2, index 2 gives null
    // although the cell exists.
    if (!overview || index >= overview->get_Cells().size() || index >= static_cast<size_t>(std::max(overview->get_ShownCount(), 0)))
        return nullptr;
    const OrvanEngine::Ref<InventoryItemCell>& cell = overview->get_Cells()[index];
    const ItemStackRef stack = cell ? cell->get_Stack() : nullptr;
    if (!stack || !stack->get_Item() || stack->get_Item()->Type != kind)
        return nullptr;
    Player* player = UiQueries::GetPlayer();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    // One comparison serves both questions: a worn stack fails when worn is false, an unworn one
    // fails when it is true. Without an active hero there is nobody to compare with, so even the
    // unworn question gives null.
    if (!hero || hero->IsEquipped(*stack) != worn)
        return nullptr;
    return cell->ActionButton;
}

// Window 27's item screen while it shows a stack of item kind 1: its equip button.
ButtonRef ItemScreenEquipButton()
{
    const OrvanEngine::Ref<CanvasMenuBase> window = QueriedWindow<CanvasMenuBase>(ItemMenu::kWindow);
    // Window 27 also shows the restart screen, so the class of the current content decides which
    // of the two is up. The window is therefore fetched as the base class.
    const OrvanEngine::Ref<ItemMenu> screen = window ? window->CurrentContent().As<ItemMenu>() : nullptr;
    const ItemStackRef stack = screen ? screen->get_Stack() : nullptr;
    if (!stack || !stack->get_Item() || stack->get_Item()->Type != ItemType::Weapon)
        return nullptr;
    return screen->EquipButton;
}

ButtonRef AugmentButton(int32_t kind)
{
    const OrvanEngine::Ref<AugmentTabMenu> shop = QueriedWindow<AugmentTabMenu>(AugmentTabMenu::kMenuId);
    return shop ? shop->GetButton(kind) : nullptr;
}

// The side menu's button that opens a menu (window 33 must be the side menu).
ButtonRef SideMenuButtonFor(int32_t menu)
{
    const OrvanEngine::Ref<SideMenuScreen> side = QueriedWindow<SideMenuScreen>(SideMenuScreen::kMenuId);
    return side ? side->GetActionButton(menu) : nullptr;
}

// Window 24's first shown button below its content object (the object its fader fades).
ButtonRef RewardPopupFirstButton()
{
    const OrvanEngine::Ref<RewardPopup> popup = QueriedWindow<RewardPopup>(RewardPopup::kMenuId);
    return popup && popup->Fader ? FirstButtonBelow(popup->Fader->get_gameObject()) : nullptr;
}

// The names screen is taken from the menu directory by content id, not through a window of the
// manager. The flag picks ConfirmButton when true and ConnectButton when false.
ButtonRef PlayerNameButton(bool first)
{
    const OrvanEngine::Ref<PlayerNameMenu> names = QueriedContent<PlayerNameMenu>(PlayerNameMenu::kMenuId);
    return names ? (first ? names->ConfirmButton : names->ConnectButton) : nullptr;
}

// The HUD board's badge of a kind (or its first badge) and the first shown button below it.
ButtonRef BoardBadgeButton(std::optional<int32_t> kind)
{
    const PendingRewardPresenter* board = PendingRewardPresenter::Current();
    if (!board)
        return nullptr;
    // Without a kind the front badge is taken, and the empty test has to come before front(),
    // which is undefined on an empty list.
    const OrvanEngine::Ref<HudBadge> badge = kind ? board->FindBadge(*kind) : board->get_Badges().empty() ? nullptr : board->get_Badges().front();
    return badge ? FirstButtonBelow(badge->get_gameObject()) : nullptr;
}

// Needs a button on the panel's own object. FindRect reads the panel's transform directly instead,
// so the panel can have a rectangle even when this gives null.
ButtonRef ProgressPanelButton()
{
    Hud::HudController* hud = QueriedHud();
    return hud && hud->Progress ? hud->Progress->get_gameObject()->GetComponent<OrvanEngine::UI::Button>() : nullptr;
}

// Puts the element's number in the message, because the value may lie outside the named
// enumerators. Being noreturn, it lets FindButton and FindRect continue with listed elements
// alone.
[[noreturn]] void ThrowUnlisted(UiElementId element)
{
    ThrowArgumentOutOfRange("Specified argument was out of the range of valid values. Parameter name: element, actual value " +
                            std::to_string(static_cast<int32_t>(element)));
}
} // namespace ui_queries_detail

// Membership goes by the enum's numeric value: 10, 11, 12 and 15 are out, as are 0 and anything
// above 36. Renumbering the enum or adding a case to FindButton means changing these ranges too,
// or the new case is refused before the switch is reached.
bool UiQueries::ListsButton(UiElementId element)
{
    const int32_t n = static_cast<int32_t>(element);
    return (n >= 1 && n <= 9) || (n >= 13 && n <= 36 && n != 15);
}

// The same kind of list for FindRect, and a different set: 10, 11, 12 and 15 have a rectangle but
// no button, while 4 and 5 have a button but no rectangle. It must be kept in step with the switch
// in FindRect.
bool UiQueries::ListsRect(UiElementId element)
{
    const int32_t n = static_cast<int32_t>(element);
    return n == 1 || n == 2 || n == 3 || (n >= 6 && n <= 7) || (n >= 10 && n <= 15) || n == 22;
}

// Two kinds of failure are kept apart. An id that is not listed is a caller's error and throws
// unless quiet is set; a listed id whose control is not up at the moment gives null whatever quiet
// says.
OrvanEngine::Ref<OrvanEngine::UI::Button> UiQueries::FindButton(UiElementId element, bool quiet) const
{
    using namespace ui_queries_detail;
    if (!ListsButton(element))
    {
        if (quiet)
            return nullptr;
        ThrowUnlisted(element);
    }
    switch (element)
    {
    // These names count from one and the records from zero, so SideButtonThree is record 2.
    // SideButtonTwo is missing because it is listed for rectangles and not for buttons.
    case UiElementId::SideButtonOne:
        return SideButton(0);
    case UiElementId::SideButtonThree:
        return SideButton(2);
    case UiElementId::SideButtonFour:
        return SideButton(3);
    // The ability names count from zero, unlike the side buttons, and match the HUD's index
    // directly.
    case UiElementId::AbilityButtonZero:
        return AbilityButton(0);
    case UiElementId::AbilityButtonOne:
        return AbilityButton(1);
    case UiElementId::AbilityButtonThree:
        return AbilityButton(3);
    case UiElementId::PopupPanel:
        return PopupPanelButton();
    case UiElementId::OverviewTabOne:
        return OverviewTabButton(1);
    case UiElementId::OverviewTabFour:
        return OverviewTabButton(4);
    case UiElementId::OfferSectionZero:
        return FirstOfferSlotButton();
    case UiElementId::SkillCellFourteen:
        return SkillCellButton(14);
    case UiElementId::EntryThirteenAction:
        return RestartFreeButton();
    case UiElementId::ProgressPanel:
        return ProgressPanelButton();
    case UiElementId::ShopCostRow:
        return AugmentButton(4);
    case UiElementId::ShopTabFive:
        return AugmentButton(5);
    case UiElementId::ShopTabSix:
        return AugmentButton(6);
    case UiElementId::ShopTabSeven:
        return AugmentButton(7);
    case UiElementId::BaseScreenMenu29:
        return SideMenuButtonFor(29);
    case UiElementId::MenuEightAction:
    {
        // Window 8's one control: the tap that goes on from the preview.
        const OrvanEngine::Ref<CharacterPreviewMenu> preview = QueriedWindow<CharacterPreviewMenu>(CharacterPreviewMenu::kMenuId);
        return preview ? preview->CloseControl : nullptr;
    }
    case UiElementId::EntryFiftyOneFirst:
        return PlayerNameButton(true);
    case UiElementId::EntryFiftyOneSecond:
        return PlayerNameButton(false);
    // Looks at the second row, index 1, for a weapon the active hero does not wear. If that row
    // holds the worn weapon or another kind of item, the result is null; further rows are not
    // tried.
    case UiElementId::OverviewCellUnequipped:
        return OverviewCellButton(1, ItemType::Weapon, false);
    case UiElementId::ListEntryWeapon:
        return ItemScreenEquipButton();
    case UiElementId::OverviewAction:
    {
        // The overview's leave button: the one control of the window besides its tabs and rows.
        const OrvanEngine::Ref<TabbedOverviewMenu> overview = QueriedWindow<TabbedOverviewMenu>(TabbedOverviewMenu::kMenuId);
        return overview ? overview->CloseButton : nullptr;
    }
    // The three worn lookups each read row 0, so they succeed just while the overview's first row
    // shows that kind: with a worn weapon there, the armour and trinket elements give null.
    case UiElementId::OverviewCellWeapon:
        return OverviewCellButton(0, ItemType::Weapon, true);
    case UiElementId::OverviewCellArmour:
        return OverviewCellButton(0, ItemType::Armour, true);
    case UiElementId::OverviewCellTrinket:
        return OverviewCellButton(0, ItemType::Charm, true);
    case UiElementId::RewardListFirst:
        return RewardPopupFirstButton();
    case UiElementId::PendingRewardChest:
        return BoardBadgeButton(5);
    case UiElementId::PendingRewardFirst:
        return BoardBadgeButton(std::nullopt);
    case UiElementId::EntryTwentyThreeAction:
        // Content 23 (the hero details) has no action button of its own: each of its buttons opens
        // another content over it.
        return nullptr;
    case UiElementId::MenuNineAction:
        // Window 9 is a frame with close and back controls only; the action is its content's.
        return nullptr;
    default:
        return nullptr;
    }
}

// Follows the same quiet rule as FindButton. Apart from the progress panel, a rectangle is that of
// the element's button, so it is null whenever the button is.
OrvanEngine::Ref<OrvanEngine::RectTransform> UiQueries::FindRect(UiElementId element, bool quiet) const
{
    using namespace ui_queries_detail;
    if (!ListsRect(element))
    {
        if (quiet)
            return nullptr;
        ThrowUnlisted(element);
    }
    switch (element)
    {
    case UiElementId::ProgressPanel:
    {
        Hud::HudController* hud = QueriedHud();
        return hud && hud->Progress ? hud->Progress->get_transform().As<OrvanEngine::RectTransform>() : nullptr;
    }
    case UiElementId::SideButtonOne:
        return RectOf(SideButton(0));
    case UiElementId::SideButtonTwo:
        return RectOf(SideButton(1));
    // Two ids share one rectangle, but the area id is listed for rectangles alone and FindButton
    // refuses it.
    case UiElementId::SideButtonThreeArea:
    case UiElementId::SideButtonThree:
        return RectOf(SideButton(2));
    case UiElementId::SideButtonFour:
        return RectOf(SideButton(3));
    case UiElementId::AbilityButtonThree:
        return RectOf(AbilityButton(3));
    case UiElementId::ShopTabFive:
    case UiElementId::EntryTwentyThreeAction:
        // Both ids are listed for buttons too, so the inner call would not throw either way.
        // EntryTwentyThreeAction has no button, which makes its rectangle null as well.
        return RectOf(FindButton(element, true));
    case UiElementId::BaseScreenMenu65:
        return RectOf(SideMenuButtonFor(65));
    case UiElementId::BaseScreenMenu23:
        return RectOf(SideMenuButtonFor(23));
    case UiElementId::BaseScreenMenu29:
        return RectOf(SideMenuButtonFor(29));
    default:
        return nullptr;
    }
}

// A running sequence takes precedence; the on-demand name is used when the sequence name is empty.
// With no auto player the result is an empty string. PointAt passes the name on when it looks up
// the popup's configuration.
std::string UiQueries::RunningRoutineName()
{
    const TutorialAutoPlayer* player = TutorialAutoPlayer::Current();
    if (!player)
        return {};
    return !player->get_SequenceRoutineName().empty() ? player->get_SequenceRoutineName() : player->get_OnDemandRoutineName();
}

// Does nothing without a highlighter or a target; in particular a null target does not clear an
// earlier pointer, which is the task of ClearPointer.
void UiQueries::PointAt(const OrvanEngine::Ref<OrvanEngine::Transform>& target) const
{
    Highlighter* highlighter = TutorialHighlight::Current();
    if (!highlighter || !target)
        return;
    // With a popup menu on top the highlight is hidden rather than faded in, yet the rest still
    // runs: for a skill cell in window 9 the position is logged and the highlighter's own popup is
    // shown without the highlight.
    if (IsPopupMenuOnTop())
        highlighter->Hide();
    else
        highlighter->FadeIn(target);
    // The world position is rounded to whole numbers for the log, halves away from zero: 120.5 is
    // written as 121 and -0.5 as -1.
    const OrvanEngine::Vector3 at = target->get_position();
    Log("Tutorial: pointer at " + std::to_string(static_cast<int32_t>(std::lround(at.x))) + " " + std::to_string(static_cast<int32_t>(std::lround(at.y))) +
        " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    // The configuration is chosen by target and running routine together, so the same target can
    // be given different settings in different routines.
    if (highlighter->Popup)
        highlighter->Popup->Show(target, TutorialHighlight::Configurations().Find(target, RunningRoutineName()));
}

void UiQueries::ClearPointer(bool fade) const
{
    Highlighter* highlighter = TutorialHighlight::Current();
    if (!highlighter)
        return;
    // A popup menu on top overrides the wish to fade and hides at once. Otherwise the fade is
    // requested while the highlighter's object is active, and an inactive one is left as it is.
    if (!fade || IsPopupMenuOnTop())
        highlighter->Hide();
    else if (highlighter->get_gameObject()->get_activeSelf())
        highlighter->FadeOut();
    // Hidden in every case, since PointAt shows it even when the highlight itself is hidden.
    if (highlighter->Popup)
        highlighter->Popup->Hide();
    Log("Tutorial: pointer cleared at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Passes mode and position straight on and has no effect without a highlighter. Unlike PointAt, it
// does not look at which menu is on top.
void UiQueries::SetSpotlight(int32_t mode, float x, float y, float z)
{
    if (Highlighter* highlighter = TutorialHighlight::Current())
        highlighter->SetSpotlight(mode, OrvanEngine::Vector3(x, y, z));
}

bool UiQueries::IsPopupMenuOnTop()
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return false;
    // Ids of the menus that PointAt and ClearPointer treat as popups. Just the topmost menu is
    // compared, so a popup lying under another menu does not count.
    static constexpr std::array<int32_t, 7> kPopups{9, 10, 12, 27, 28, 32, 35};
    const int32_t top = manager->GetTopMenuId();
    for (const int32_t id : kPopups)
        if (id == top)
            return true;
    return false;
}

// Null while no game model is registered, and whatever the model gives otherwise, so callers test
// the result before use.
Player* UiQueries::GetPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

std::shared_ptr<ItemStack> UiQueries::GetLowestEquippedItem()
{
    const Player* player = GetPlayer();
    // The index is checked against the character list before the active character is asked for; a
    // negative or too large index gives null here.
    if (!player || player->activeCharacterIndex < 0 || player->activeCharacterIndex >= static_cast<int32_t>(player->characters.size()))
        return nullptr;
    const Character* hero = player->get_ActiveCharacter();
    if (!hero)
        return nullptr;
    // By kind, not by list index: the weapon's slot comes first, and a save may list the slots in
    // another order.
    std::shared_ptr<ItemStack> lowest;
    // Kinds are the outer loop, so their order settles ties: with weapon level 5, armour 3 and
    // charm 3 the armour is returned, because the later charm is not strictly lower.
    for (const EquipmentSlotKind kind : {EquipmentSlotKind::Weapon, EquipmentSlotKind::Armour, EquipmentSlotKind::Charm})
        for (const EquipmentSlotRef& held : hero->EquipmentSlots)
        {
            if (!held || held->Slot != kind)
                continue;
            if (held->Stack && (!lowest || held->Stack->ItemLevel < lowest->ItemLevel))
                lowest = held->Stack;
            // The first slot of a kind settles that kind, even when it is empty; a further slot of
            // the same kind is not considered.
            break;
        }
    return lowest;
}

bool UiQueries::CanAffordUpgrade(const std::shared_ptr<ItemStack>& item)
{
    Player* player = GetPlayer();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    // A hero implies a player, which is why the player is used below without a test of its own.
    // The hero must also have an owner and the stack an item before a price is asked for.
    if (!item || !hero || !hero->Owner || !item->get_Item())
        return false;
    const double price = InventoryItemCell::NextUpgradePrice(*hero, *item);
    // A price that is infinite or not a number counts as out of reach. Equality is enough: a price
    // of 100 with 100 coins is affordable.
    return std::isfinite(price) && price <= player->GetCurrency(CurrencyKind::Coins);
}
} // namespace Game

namespace Game
{
namespace ui_queries_detail
{
// The tutorial messages' finder over the queries: their HUD elements are the queries' elements.
class QueriesFinder final : public ITutorialFinder
{
public:
    Player* GetPlayer() override { return UiQueries::GetPlayer(); }

    // The queries are asked quietly, so the decision to throw is made in one place at the end. It
    // covers both an element without a mapping and one that is not on screen now; optional turns
    // both into null.
    OrvanEngine::Ref<OrvanEngine::Transform> FindElement(HudElement element, bool optional) override
    {
        const UiQueries queries;
        OrvanEngine::Ref<OrvanEngine::Transform> found;
        switch (element)
        {
        // The order is crossed: SideButtonC is the second side button, record 1, and SideButtonE
        // the first, record 0.
        case HudElement::SideButtonC:
            found = queries.FindRect(UiElementId::SideButtonTwo, true);
            break;
        case HudElement::SideButtonE:
            found = queries.FindRect(UiElementId::SideButtonOne, true);
            break;
        case HudElement::AbilityButton0:
            // Ability buttons 0 and 1 have no case in FindRect, so their rectangle is taken from
            // the button; the special button below does have one.
            found = RectOf(queries.FindButton(UiElementId::AbilityButtonZero, true));
            break;
        case HudElement::AbilityButton1:
            found = RectOf(queries.FindButton(UiElementId::AbilityButtonOne, true));
            break;
        case HudElement::SpecialButton:
            found = queries.FindRect(UiElementId::AbilityButtonThree, true);
            break;
        case HudElement::OverviewTab:
            // The HUD's way into the tabbed overview: its special button.
            found = queries.FindRect(UiElementId::AbilityButtonThree, true);
            break;
        default:
            break;
        }
        if (!found && !optional)
            ThrowArgument("Tutorial: no screen element " + EnumText(element));
        return found;
    }

    // Keeps the target first, so that a later ClearHighlight knows there is something to clear,
    // then hands the drawing to UiQueries::PointAt.
    void Highlight(const OrvanEngine::Ref<OrvanEngine::Transform>& target) override
    {
        m_Highlighted = target;
        UiQueries().PointAt(target);
        Log("Tutorial: highlight " + (target ? target->get_gameObject()->get_name()->ToUTF8() : std::string("nothing")) +
            (UiQueries::IsPopupMenuOnTop() ? " (no spotlight under a popup)" : ""));
    }

    // Writes to the log and leaves the highlighter alone; that is driven by Highlight and
    // ClearHighlight.
    void PointAt(bool show, OrvanEngine::Vector3 position) override
    {
        Log(std::string("Tutorial: pointer ") + (show ? "at " + std::to_string(position.x) + " " + std::to_string(position.y) : std::string("hidden")));
    }

    // Acts once per highlighted target: the reference is dropped at the end, so a repeated call
    // neither logs nor clears again. It asks for a fade, which ClearPointer turns into an
    // immediate hide when a popup menu is on top.
    void ClearHighlight() override
    {
        if (m_Highlighted)
        {
            Log("Tutorial: highlight cleared");
            UiQueries().ClearPointer(true);
        }
        m_Highlighted = nullptr;
    }

private:
    // The target of the latest Highlight call, or null when nothing is highlighted. It is tested
    // for presence and not used to reach the object again.
    OrvanEngine::Ref<OrvanEngine::Transform> m_Highlighted;
};
} // namespace ui_queries_detail

// Replaces whatever finder was current. A second call installs a new one with no remembered
// target, so its ClearHighlight does nothing until Highlight has been called on it.
void UiQueries::InstallFinder() { TutorialFinder::Current() = std::make_shared<ui_queries_detail::QueriesFinder>(); }
} // namespace Game
