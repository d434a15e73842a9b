/*
 * Runs one guided equip lesson as a coroutine: it grants the player's waiting rewards, leads the
 * player to an item and waits until the hero wears it. Execute drives the walk, and the helpers
 * above it find the menus, the item's row and the active input step. Each guided stage goes
 * through GuideUntil, which limits taps to one button until a condition on the game state holds.
 * The lesson therefore moves on by what the menus and the hero report, not by counting taps. The
 * payload methods store and restore the slot and the item id.
 */
#include "Game/Tutorials/EquipItemTask.h"

#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"

namespace Game
{
namespace equip_item_detail
{
using TransformRef = OrvanEngine::Ref<OrvanEngine::Transform>;

// Null when no auto player is running. The step is looked up at each use instead of being kept,
// since the player may move to another step while the routine is suspended.
InputOverrideStep* ActiveStep()
{
    TutorialAutoPlayer* player = TutorialAutoPlayer::Current();
    return player ? &player->GetActiveStep() : nullptr;
}

MenuManager& Menus() { return Deref(Ui::ServiceRegistry::get_MenuManager().Get()); }

// False while the manager is busy, so a window that is still opening does not yet count as being
// on top.
bool MenuOnTop(int32_t id) { return !Menus().get_IsBusy() && Menus().GetTopMenuId() == id; }

// Holds the gameplay input while it lives: the walk's every end, a stop from outside too, lets go.
struct GameplayInputHold
{
    GameplayInputHold()
    {
        if (GameplayInput* input = ServiceRegistry::get_Input().Get())
            input->set_Enabled(false);
    }
    ~GameplayInputHold()
    {
        if (GameplayInput* input = ServiceRegistry::get_Input().Get())
            input->set_Enabled(true);
    }
    // A second copy would switch the input back on when it is destroyed, while the first is still
    // meant to hold it.
    GameplayInputHold(const GameplayInputHold&) = delete;
    GameplayInputHold& operator=(const GameplayInputHold&) = delete;
};

// The step restricts where taps land and the finder draws the highlight; either may be missing
// without stopping the other.
void PointAt(const TransformRef& target)
{
    if (InputOverrideStep* step = ActiveStep())
        step->SetTarget(target);
    if (const std::shared_ptr<ITutorialFinder>& finder = TutorialFinder::Current())
        finder->Highlight(target);
}

// The target stays the only one a tap reaches until the wait is over; then the guidance goes.
template <class Wait>
OrvanEngine::Enumerator GuideUntil(TransformRef target, Wait done)
{
    // Both parameters are taken by value: they must live in the coroutine's frame, because the
    // caller's temporaries are not a sound place to refer to across frames.
    PointAt(target);
    while (!done())
    {
        // Checked on each frame, because a newly active step, or one whose target was changed
        // elsewhere, would otherwise let taps through to another place.
        if (InputOverrideStep* step = ActiveStep(); step && step->get_Target() != target)
            step->SetTarget(target);
        co_yield nullptr;
    }
    TutorialAutoPlayer::ClearGuidance(true);
}

TabbedOverviewMenu& Overview() { return Deref(Menus().GetMenu(EquipItemTask::kOverviewMenu).As<TabbedOverviewMenu>().Get()); }

// The last row of the overview that shows the item.
OrvanEngine::Ref<InventoryItemCell> RowOf(const std::string& itemId)
{
    TabbedOverviewMenu& menu = Overview();
    const auto& cells = menu.get_Cells();
    // Bounded by the shown count as well as the list size, so cells beyond the shown rows are not
    // matched. With 3 shown of 5 cells the loop looks at 2, 1, 0.
    for (int32_t i = std::min(menu.get_ShownCount(), static_cast<int32_t>(cells.size())); i-- > 0;)
        if (const auto& cell = cells[static_cast<size_t>(i)]; cell && cell->get_Stack() && cell->get_Stack()->ItemId == itemId)
            return cell;
    return nullptr;
}
// Read again after each wait: a listener may replace the player, or switch the hero, meanwhile.
Character* EquipLessonHero()
{
    Player* player = UiQueries::GetPlayer();
    return player ? player->get_ActiveCharacter() : nullptr;
}
} // namespace equip_item_detail

int32_t EquipItemTask::TabForSlot(TutorialEquipmentSlot slot)
{
    const int32_t n = static_cast<int32_t>(slot);
    if (n < 1 || n > 3)
        ThrowArgument("Tutorial: no equipment tab for the slot. Parameter name: " + EnumText(slot));
    return n - 1;
}

OrvanEngine::Enumerator EquipItemTask::Execute()
{
    using namespace equip_item_detail;
    // Keeps the task alive while its coroutine is suspended, even if the owner lets go of it.
    const OrvanEngine::Ref<EquipItemTask> self = OrvanEngine::RefTo(this);
    Player& player = Deref(UiQueries::GetPlayer());
    Character& hero = Deref(player.get_ActiveCharacter());
    const std::string itemId = self->ItemId.value_or("");
    const int32_t tab = TabForSlot(self->Slot);
    // The rewards listed for the player now, newest first, are theirs before the lesson.
    const std::vector<RewardRef> waiting = player.rewards;
    // The walk uses a copy of the list, so a grant that alters the player's rewards cannot upset
    // the iteration. Granting comes first because the item to be equipped may be among these
    // rewards.
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it)
        if (*it && RewardQueue::IsListedType((*it)->type))
            RewardOps::Grant(&player, it->get(), true, std::string(), nullptr);
    // The tab index doubles as the equipment slot kind. This exit comes before the input hold, so
    // nothing has to be released.
    if (const ItemStackRef worn = hero.GetEquippedInSlot(static_cast<EquipmentSlotKind>(tab)); worn && worn->ItemId == itemId)
    {
        Log("Tutorial: " + itemId + " is worn already");
        co_return;
    }
    const GameplayInputHold hold;
    if (InputOverrideStep* step = ActiveStep())
        step->SetForced(true);
    if (Hud::HudController* hud = dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get()))
    {
        hud->Show(true, false);
        while (hud->get_IsAnimating())
            co_yield nullptr;
    }
    // Window 23 opened by a guided tap on its HUD button, then the slot's tab.
    const OrvanEngine::Ref<SelectTabGuidedTask> toTab = OrvanEngine::New<SelectTabGuidedTask>(TutorialMenuId::TabbedOverview, HudElement::OverviewTab, tab);
    GAME_FORWARD_ROUTINE(toTab->Execute());
    const OrvanEngine::Ref<InventoryItemCell> row = RowOf(itemId);
    if (!row || !row->OpenButton)
    {
        LogError("Tutorial: the equipment window lists no " + itemId + " in slot " + EnumText(self->Slot));
        co_return;
    }
    // The stack itself is kept, since the row may show something else later and the equip check
    // needs this very stack.
    const ItemStackRef stack = row->get_Stack();
    Character* now = EquipLessonHero();
    if (!now)
        co_return;
    // When the hero already wears this stack, the item window is not opened and the walk goes
    // straight to closing the overview.
    if (!now->IsEquipped(*stack))
    {
        GAME_FORWARD_ROUTINE(GuideUntil(row->OpenButton->get_transform(), [] { return MenuOnTop(kItemWindow); }));
        const OrvanEngine::Ref<CanvasMenuBase> window = Menus().GetMenu(kItemWindow);
        const OrvanEngine::Ref<ItemMenu> item = window ? window->CurrentContent().As<ItemMenu>() : nullptr;
        if (item && item->EquipButton && !item->EquipButton->IsInteractable())
            // A locked item: no tap can wear it, so the lesson does not wait for one.
            LogWarning("Tutorial: " + itemId + " cannot be worn yet; the equip step is passed over");
        else if (item && item->EquipButton)
        {
            // No hero any more ends the wait rather than reading a freed one.
            GAME_FORWARD_ROUTINE(GuideUntil(item->EquipButton->get_transform(), [stack] {
                Character* wearer = EquipLessonHero();
                return !wearer || wearer->IsEquipped(*stack);
            }));
        }
    }
    GAME_FORWARD_ROUTINE(WaitSeconds::Create(kSettleSeconds));
    // Skipped unless the overview is on top. The wait ends as soon as the manager turns busy, so
    // the guidance goes when the closing starts.
    if (const OrvanEngine::Ref<OrvanEngine::UI::Button> close = Overview().CloseButton; close && MenuOnTop(kOverviewMenu))
        GAME_FORWARD_ROUTINE(GuideUntil(close->get_transform(), [] { return !MenuOnTop(kOverviewMenu); }));
    if (InputOverrideStep* step = ActiveStep())
        step->SetTarget(nullptr);
    Log("Tutorial: " + itemId + " is worn");
}

// Uses the same two keys that FromPayload reads; a change to one side has to be made on the other.
std::shared_ptr<MessagePayload> EquipItemTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kSlotKey, Slot).WithString(kItemKey, ItemId).Build(); }

void EquipItemTask::FromPayload(const MessagePayload& payload)
{
    Slot = GetPayloadEnum<TutorialEquipmentSlot>(payload, kSlotKey);
    ItemId = payload.GetString(kItemKey);
}
} // namespace Game
