#pragma once
// Where the tutorial's steps find a screen element: a button or a rectangle by
// its element number, looked up in what the HUD and the open menus hold now.
// Nothing is made here; an element that is not there answers nothing, and a
// number the tables do not list is an argument error unless the ask is quiet.
#include <cstdint>
#include <memory>

#include "Game/Base/Enum.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class Player;
class ItemStack;

#define GAME_UI_ELEMENT_ID(X)                                                                                                                  \
    X(None, 0) X(ProgressPanel, 1) X(ShopTabFive, 2) X(SideButtonOne, 3) X(AbilityButtonZero, 4) X(AbilityButtonOne, 5) X(AbilityButtonThree, 6) \
        X(SideButtonFour, 7) X(ShopCostRow, 8) X(EntryThirteenAction, 9) X(SideButtonThreeArea, 10) X(BaseScreenMenu65, 11)                  \
        X(BaseScreenMenu23, 12) X(EntryTwentyThreeAction, 13) X(BaseScreenMenu29, 14) X(SideButtonTwo, 15) X(SkillCellFourteen, 16)         \
        X(MenuNineAction, 17) X(OverviewTabOne, 18) X(OverviewTabFour, 19) X(ShopTabSix, 20) X(MenuEightAction, 21) X(SideButtonThree, 22) \
        X(OfferSectionZero, 23) X(EntryFiftyOneFirst, 24) X(EntryFiftyOneSecond, 25) X(OverviewCellUnequipped, 26) X(ListEntryWeapon, 27)  \
        X(OverviewAction, 28) X(OverviewCellWeapon, 29) X(OverviewCellArmour, 30) X(OverviewCellTrinket, 31) X(PopupPanel, 32)            \
        X(RewardListFirst, 33) X(PendingRewardChest, 34) X(PendingRewardFirst, 35) X(ShopTabSeven, 36)
GAME_ENUM(UiElementId, "Game.UiElementId", false, GAME_UI_ELEMENT_ID)

class UiQueries
{
public:
    // The clickable button of an element; none when it is not on screen.
    OrvanEngine::Ref<OrvanEngine::UI::Button> FindButton(UiElementId element, bool quiet) const;
    // The rectangle of an element; none when it is not on screen.
    OrvanEngine::Ref<OrvanEngine::RectTransform> FindRect(UiElementId element, bool quiet) const;
    // Whether the buttons' and the rectangles' tables list the element at all.
    static bool ListsButton(UiElementId element);
    static bool ListsRect(UiElementId element);
    // The top menu is one of the popup windows (9, 10, 12, 27, 28, 32, 35).
    static bool IsPopupMenuOnTop();
    static Player* GetPlayer();
    // Among the active character's equipment slots 1 to 3, the stack of the lowest item level
    // (the earlier slot on ties); an empty slot is passed over, none when all three are.
    static std::shared_ptr<ItemStack> GetLowestEquippedItem();
    // The tutorial messages find their screen elements through these queries from now on.
    static void InstallFinder();
};
} // namespace Game
