#pragma once
// Where the tutorial's steps find a screen element: a button or a rectangle by
// its element number, looked up in what the HUD and the open menus hold now.
// Nothing is made here; an element that is not there answers nothing, and a
// number the tables do not list is an argument error unless the ask is quiet.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/Enum.h"
#include "Game/Menus/TutorialMessages/MessageTypeTable.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
class Player;
class ItemStack;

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
    // The pointer on a target: the spotlight round it (none while a popup window is on top) and,
    // where the highlight configurations name the target in the running routine, the learning popup.
    void PointAt(const OrvanEngine::Ref<OrvanEngine::Transform>& target) const;
    // The spotlight faded out (at once without fade or under a popup), the learning popup hidden.
    void ClearPointer(bool fade) const;
    // A second spotlight hole at a world position while the mode is 1 (the highlighter's own).
    static void SetSpotlight(int32_t mode, float x, float y, float z);
    // The running routine's name: the intro's, else the on-demand one's; empty without either.
    static std::string RunningRoutineName();
    // The top menu is one of the popup windows (9, 10, 12, 27, 28, 32, 35).
    static bool IsPopupMenuOnTop();
    static Player* GetPlayer();
    // Among the active character's weapon, armour and charm slots (in that order), the stack of the
    // lowest item level (the earlier slot on ties); an empty slot is passed over, none when all are.
    static std::shared_ptr<ItemStack> GetLowestEquippedItem();
    // Whether the player's coins pay the item's next upgrade, for the active character (none: false).
    static bool CanAffordUpgrade(const std::shared_ptr<ItemStack>& item);
    // The tutorial messages find their screen elements through these queries from now on.
    static void InstallFinder();
};
} // namespace Game
