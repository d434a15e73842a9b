/*
 * Draws one item row and turns presses on its button into an equip or an upgrade. Refresh works
 * out the action from whether the active hero wears the stack, the price and the player's coins,
 * and keeps it in m_Action. Clicks and held repeats both refresh first and then act on that stored
 * value, so they follow the current state and not the last drawing. A stack has to be bound before
 * any of this has an effect.
 */
#include "Game/Heroes/InventoryItemCell.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Heroes/HoldRepeatButton.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void CellSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

Player& CellPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }
} // namespace

void InventoryItemCell::Awake()
{
    if (ActionButton)
    {
        ActionButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &InventoryItemCell::OnActionClicked));
        // The hold component is optional: without it the button still answers single clicks.
        if (const OrvanEngine::Ref<HoldRepeatButton> hold = ActionButton->get_gameObject()->GetComponent<HoldRepeatButton>())
            hold->add_OnRepeat(HoldRepeatButton::RepeatHandler(OrvanEngine::RefTo(this), &InventoryItemCell::OnActionRepeated));
    }
    if (OpenButton)
        OpenButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &InventoryItemCell::OnOpenClicked));
}

double InventoryItemCell::NextUpgradePrice(Character& hero, const ItemStack& stack)
{
    Player& player = Deref(hero.Owner);
    const int32_t type = static_cast<int32_t>(Deref(stack.get_Item().get()).Type);
    // The price is asked for one bonus level above the present one, so a stack with a BonusCount
    // of 3 is priced at 4.
    return hero.ApplyModifier(type, PlayerRules::GetItemCostLevel(player, stack), stack.BonusCount + 1);
}

double InventoryItemCell::ItemValue(const ItemStack& stack)
{
    const int32_t type = static_cast<int32_t>(Deref(stack.get_Item().get()).Type);
    return Deref(CharacterSeams::Balance().get()).GetItemStatValue(type, stack.ItemLevel, stack.BonusCount);
}

InventoryItemCell::Action InventoryItemCell::ActionFor(bool equipped, double price, double coins)
{
    if (!equipped)
        return Action::Equip;
    // An exact match is enough: a price of 500 with 500 coins gives Upgrade, with 499
    // UpgradeUnaffordable.
    return price <= coins ? Action::Upgrade : Action::UpgradeUnaffordable;
}

// Keeps one entry, keyed by the source text, so a changed translation is cased again on the next
// call. The returned reference points into this object, and a later call with other text
// overwrites what it refers to.
const std::string& InventoryItemCell::UpperCased::Of(const std::string& text)
{
    if (text != source)
    {
        source = text;
        upper = TextUtils::ToUpper(text);
    }
    return upper;
}

void InventoryItemCell::Set(const ItemStackRef& stack, bool isOddRow)
{
    Bind(stack, isOddRow);
    Refresh();
}

// The texts and m_Action still belong to the previous stack until Refresh runs.
void InventoryItemCell::Bind(const ItemStackRef& stack, bool isOddRow)
{
    m_Stack = stack;
    m_IsOddRow = isOddRow;
    if (Background)
    {
        const float* c = isOddRow ? kOddRow : kEvenRow;
        Background->set_color(OrvanEngine::Color(c[0], c[1], c[2], c[3]));
    }
}

void InventoryItemCell::Refresh()
{
    // With no stack bound, the row keeps its old texts, marker and action.
    if (!m_Stack)
        return;
    const ItemStack& stack = *m_Stack;
    const Item& item = Deref(stack.get_Item().get());
    Player& player = CellPlayer();
    Character& hero = Deref(player.get_ActiveCharacter());
    const bool equipped = hero.IsEquipped(stack);
    CellSetText(NameText, m_Name.Of(LocalizedText::Get(item.Name)));
    // The row shows both level parts as one number: ItemLevel 10 with BonusCount 3 reads as 13.
    CellSetText(LevelText, MenuHelper::ReplaceInt(LocalizedText::Get(kLevelKey), "$level$", stack.ItemLevel + stack.BonusCount));
    CellSetText(PowerText, MenuHelper::FormatNumber(ItemValue(stack)));
    if (EquippedMarker)
        EquippedMarker->set_enabled(equipped);
    // An unworn stack needs no price, since ActionFor returns Equip before looking at it.
    const double price = equipped ? NextUpgradePrice(hero, stack) : 0.0;
    m_Action = ActionFor(equipped, price, player.GetCurrency(CurrencyKind::Coins));
    if (m_Action == Action::Equip)
        CellSetText(ActionLabel, m_EquipLabel.Of(LocalizedText::Get(kEquipKey)));
    else
        CellSetText(ActionLabel, MenuHelper::Replace(LocalizedText::Get(kUpgradeKey), "$price$", MenuHelper::FormatNumber(price)));
    // This also stops a held upgrade: once the coins run short the button goes non-interactable,
    // and OnActionRepeated returns early until a later Refresh enables it again.
    if (ActionButton)
        ActionButton->set_interactable(m_Action != Action::UpgradeUnaffordable);
}

void InventoryItemCell::OnActionClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A busy menu manager swallows the click, while a missing one does not block it.
    if (!m_Stack || (manager && manager->get_IsBusy()))
        return;
    Player& player = CellPlayer();
    Character* hero = player.get_ActiveCharacter();
    // Coins or equipment may have changed since the row was last drawn, so the action is worked
    // out again before the switch reads it.
    Refresh();
    switch (m_Action)
    {
    case Action::Equip:
        Log("Item row: equip " + m_Stack->ItemId);
        CharacterOps::Equip(hero, m_Stack);
        break;
    case Action::Upgrade:
        // The price is logged before AddLevels runs, because afterwards the same call would work
        // from the raised stack.
        Log("Item row: upgrade " + m_Stack->ItemId + " for " + std::to_string(static_cast<long long>(NextUpgradePrice(Deref(hero), *m_Stack))) + " coins");
        ItemOps::AddLevels(hero, m_Stack.get(), 1, false);
        break;
    default:
        break;
    }
}

void InventoryItemCell::OnActionRepeated()
{
    if (!m_Stack || !ActionButton || !ActionButton->IsInteractable())
        return;
    // Refreshing before the test keeps a repeat from acting on an outdated Upgrade, for example
    // after the stack was taken off. OnActionClicked then applies its own busy check, so repeats
    // also pause while the menu manager is busy.
    Refresh();
    if (Repeats(m_Action))
        OnActionClicked();
}

void InventoryItemCell::OnOpenClicked()
{
    if (m_Stack)
        ItemMenu::OpenFor(m_Stack);
}
} // namespace Game
