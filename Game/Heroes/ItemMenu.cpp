/*
 * Shows one item stack with its figures and passes the player's choices on to the item and
 * character operations. OnOpened stores the stack in m_Stack, subscribes to the upgrade event and
 * fills in the name, type, icon and stars; OnRefresh works out the equip state, power, level and
 * prices, and runs again when an upgrade is reported. A preview has only m_Item, and without
 * m_Stack the click handlers do nothing. CatchUpSteps and RerollCost serve both the drawing and
 * the taps, so both follow the same rules. OnClosed ends the subscription.
 */
#include "Game/Heroes/ItemMenu.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Heroes/ItemInfoMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/ItemSaleConfirmContent.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Indexed by the item type minus one: type 1 reads the weapon key and type 3 the charm key. A new
// entry also needs the range test in OnOpened widened.
constexpr const char* kItemTypeKeys[] = {"item.type.weapon", "item.type.armour", "item.type.charm"};

void ItemScreenText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Asks the registry at each call, so no player reference is kept between taps.
Player& ItemScreenPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

// These words go into the log only; Hidden falls to the default.
const char* ItemScreenStateName(ItemMenu::EquipState state)
{
    switch (state)
    {
    case ItemMenu::EquipState::Equipped:
        return "worn";
    case ItemMenu::EquipState::Equip:
        return "in the bag";
    case ItemMenu::EquipState::Locked:
        return "locked";
    default:
        return "a preview";
    }
}
} // namespace

// The order of the tests matters: a worn stack reads Equipped even when unlocked is false, so
// (true, true, false) gives Equipped and (true, false, false) gives Locked.
ItemMenu::EquipState ItemMenu::EquipStateFor(bool hasStack, bool equipped, bool unlocked)
{
    if (!hasStack)
        return EquipState::Hidden;
    if (equipped)
        return EquipState::Equipped;
    return unlocked ? EquipState::Equip : EquipState::Locked;
}

// The missing stack is tested first, so a caller may use the stack in the other two cases.
ItemMenu::SalvageRefusal ItemMenu::SalvageRefusalFor(bool hasStack, bool equipped)
{
    if (!hasStack)
        return SalvageRefusal::NoStack;
    return equipped ? SalvageRefusal::Equipped : SalvageRefusal::None;
}

// The pricing function can be unset, and the value is then 0. A pair of 40 and 250 pays 40, while
// 0 and 250 pays 250. The stack must have an item, since its type is passed on.
double ItemMenu::SalvageValue(Character& hero, const ItemStack& stack)
{
    const auto& seam = ItemOps::SaleValue();
    if (!seam)
        return 0.0;
    const ItemSaleValue value = seam(&hero, Deref(stack.get_Item().get()).Type, stack);
    return value.first > 0 ? value.first : value.second;
}

int32_t ItemMenu::CatchUpSteps(Character& hero, const ItemStack& stack)
{
    bool tie = false;
    // A best count of 12 against this stack's 9 gives 3 steps, and the best stack itself gives 0.
    // The call needs a place for the tie answer, which is not used here.
    return std::max(hero.GetBestCountOfKind(Deref(stack.get_Item().get()).Type, tie) - stack.get_TotalCount(), 0);
}

// An empty result means no reroll is on offer, which is different from a cost of 0.
std::optional<double> ItemMenu::RerollCost(const ItemStack& stack)
{
    if (stack.RolledModifiers.Count() == 0)
        return std::nullopt;
    // Priced as the reroll operation charges it: by the stack's level and its rerolls so far.
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // Both tables must exist and hold the stack's level before the price is asked for; a level
    // found in only one of them counts as unpriced.
    if (!balance.RerollBaseCost || !balance.RerollStepCost || !balance.RerollBaseCost->ContainsKey(stack.ItemLevel) ||
        !balance.RerollStepCost->ContainsKey(stack.ItemLevel))
        return std::nullopt;
    return balance.GetRerollCost(stack.ItemLevel, stack.UpgradeLevel);
}

// A missing manager counts as busy, which lets the click handlers use the manager unchecked after
// a false answer.
bool ItemMenu::ManagerBusy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return !manager || manager->get_IsBusy();
}

void ItemMenu::OpenFor(const ItemStackRef& stack)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!stack || !manager || manager->get_IsBusy())
        return;
    auto parameters = OrvanEngine::New<InputParameters>();
    // Item stays empty here, because OnOpened takes the item from the stack whenever there is one.
    parameters->Stack = stack;
    manager->OpenMenu(kWindow, kMenuId, parameters);
}

void ItemMenu::OnAwake()
{
    using OrvanEngine::ScriptAction;
    const OrvanEngine::Ref<ItemMenu> self = OrvanEngine::RefTo(this);
    if (EquipButton)
        EquipButton->get_onClick()->AddListener(ScriptAction<>(self, &ItemMenu::OnEquipClicked));
    if (SalvageButton)
        SalvageButton->get_onClick()->AddListener(ScriptAction<>(self, &ItemMenu::OnSalvageClicked));
    if (InfoButton)
        InfoButton->get_onClick()->AddListener(ScriptAction<>(self, &ItemMenu::OnInfoClicked));
    if (CatchUpButton)
        CatchUpButton->get_onClick()->AddListener(ScriptAction<>(self, &ItemMenu::OnCatchUpClicked));
    if (RerollButton)
        RerollButton->get_onClick()->AddListener(ScriptAction<>(self, &ItemMenu::OnRerollClicked));
    // These captions do not depend on the stack, so they are set once here; the equip label
    // changes with the state and is left to OnRefresh.
    ItemScreenText(CatchUpLabel, TextUtils::ToUpper(LocalizedText::Get(kCatchUpKey)));
    ItemScreenText(RerollLabel, TextUtils::ToUpper(LocalizedText::Get(kRerollKey)));
    ItemScreenText(SalvageLabel, TextUtils::ToUpper(LocalizedText::Get(kSalvageKey)));
    ItemScreenText(InfoLabel, TextUtils::ToUpper(LocalizedText::Get(kInfoKey)));
}

void ItemMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    // No parameters at all is a valid opening; only a box of another type is refused.
    if (parameters && !boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    // Both fields are overwritten at each opening, so nothing of the stack or item shown before
    // remains.
    m_Item = boxed ? boxed->Item : nullptr;
    m_Stack = boxed ? boxed->Stack : nullptr;
    // Done ahead of the early return below, so an empty opening is paired with the unsubscribe in
    // OnClosed like any other.
    Subscribe(true);
    // Opened with nothing to show (the menu check does): placeholders, no actions.
    const Item* shown = m_Stack ? m_Stack->get_Item().get() : m_Item.get();
    // The three buttons follow the stack, not the item: a preview shows its name and icon but
    // offers none of these actions.
    if (SalvageButton)
        SalvageButton->get_gameObject()->SetActive(m_Stack != nullptr);
    if (EquipButton)
        EquipButton->get_gameObject()->SetActive(m_Stack != nullptr);
    if (InfoButton)
        InfoButton->get_gameObject()->SetActive(m_Stack != nullptr);
    if (Icon)
    {
        // Starts empty and stays so without an item, a cache or a sprite; the image is then
        // cleared and switched off rather than left with the previous icon.
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        if (shown)
            if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            {
                // The sheet has to be loaded first, as the sprite is fetched from the loaded
                // sheets.
                if (!cache->IsSheetLoaded(Item::kIconSheet))
                    cache->LoadSheet(Item::kIconSheet);
                sprite = cache->GetLoadedSprite(Item::kIconSheet, shown->get_SpriteName());
            }
        Icon->set_sprite(sprite);
        Icon->set_enabled(static_cast<bool>(sprite));
    }
    const int32_t stars = ShownStars(m_Stack.get());
    const OrvanEngine::Ref<OrvanEngine::GameObject> starImages[] = {Star1, Star2, Star3, Star4, Star5};
    // Three stars switch on Star1 to Star3 and switch off the other two, which matters when a
    // stack with more stars was shown before.
    for (int32_t i = 0; i < 5; ++i)
        if (starImages[i])
            starImages[i]->SetActive(i < stars);
    if (!shown)
    {
        ItemScreenText(TypeCaption, kPlaceholder);
        ItemScreenText(NameText, kPlaceholder);
        // Still needed without an item: OnRefresh puts the placeholders in the power, level and
        // reroll price, and hides the catch-up offer.
        Refresh();
        return;
    }
    const Item& item = *shown;
    const int32_t type = static_cast<int32_t>(item.Type);
    // A type outside the three shows the placeholder rather than indexing past the table.
    ItemScreenText(TypeCaption, type >= 1 && type <= 3 ? TextUtils::ToUpper(LocalizedText::Get(kItemTypeKeys[type - 1])) : std::string(kPlaceholder));
    ItemScreenText(NameText, TextUtils::ToUpper(LocalizedText::Get(item.Name)));
    // A stack with Flag2 already set is not marked again when the screen is reopened.
    if (m_Stack && !m_Stack->Flag2)
        ItemOps::MarkInspected(m_Stack.get());
    Refresh();
}

// Works everything out from the stack and the active hero each time, so it can run after any
// change. The parts before the early return also handle a missing stack or hero.
void ItemMenu::OnRefresh()
{
    Character* hero = m_Stack ? ItemScreenPlayer().get_ActiveCharacter() : nullptr;
    const bool equipped = m_Stack && hero && hero->IsEquipped(*m_Stack);
    // The stack's Equipped field is passed as the unlocked argument; whether the stack is worn is
    // the hero's answer, held in the local variable.
    m_EquipState = EquipStateFor(m_Stack != nullptr, equipped, m_Stack && m_Stack->Equipped);
    if (EquippedMarker)
        EquippedMarker->set_enabled(equipped);
    const std::optional<double> reroll = m_Stack ? RerollCost(*m_Stack) : std::nullopt;
    // Read once: gcc cannot tell a later read of the optional is guarded too.
    const std::string rerollText = reroll ? std::to_string(static_cast<long long>(*reroll)) : std::string();
    if (RerollButton)
        RerollButton->set_interactable(reroll.has_value());
    ItemScreenText(RerollPrice, reroll ? rerollText : std::string(kPlaceholder));
    // The button and the offer have different limits. With 5 steps the button can be tapped but
    // the offer is hidden; with 6 both are on.
    const int32_t steps = m_Stack && hero ? CatchUpSteps(*hero, *m_Stack) : 0;
    if (CatchUpOffer)
        CatchUpOffer->SetActive(ShowsCatchUpOffer(steps));
    if (CatchUpButton)
        CatchUpButton->set_interactable(steps > 0);
    // Everything below reads both the stack and the hero.
    if (!m_Stack || !hero)
    {
        ItemScreenText(PowerText, kPlaceholder);
        ItemScreenText(LevelText, kPlaceholder);
        return;
    }
    // The text names the level reached: a total count of 9 with 6 steps reads 15.
    if (ShowsCatchUpOffer(steps))
        ItemScreenText(CatchUpText, MenuHelper::ReplaceInt(LocalizedText::Get(kCatchUpOfferKey), "$level$", m_Stack->get_TotalCount() + steps));
    const double power = InventoryItemCell::ItemValue(*m_Stack);
    const double salvage = SalvageValue(*hero, *m_Stack);
    ItemScreenText(PowerText, MenuHelper::FormatNumber(power));
    // The level shown includes the bonus: item level 4 with a bonus of 3 reads 7.
    ItemScreenText(LevelText, MenuHelper::ReplaceInt(LocalizedText::Get(kLevelKey), "$level$", m_Stack->ItemLevel + m_Stack->BonusCount));
    ItemScreenText(SalvagePrice, MenuHelper::FormatNumber(salvage));
    // The stack is known to exist here, so the state cannot be Hidden and the last case means
    // Locked.
    const char* equipKey = m_EquipState == EquipState::Equipped ? kEquippedKey : m_EquipState == EquipState::Equip ? kEquipKey : kLockedKey;
    ItemScreenText(EquipLabel, TextUtils::ToUpper(LocalizedText::Get(equipKey)));
    if (EquipButton)
        EquipButton->set_interactable(m_EquipState == EquipState::Equip);
    Log("Item screen: " + m_Stack->ItemId + " level " + std::to_string(m_Stack->ItemLevel + m_Stack->BonusCount) + " power " + MenuHelper::FormatNumber(power) +
        ", " + ItemScreenStateName(m_EquipState) + ", salvage " + MenuHelper::FormatNumber(salvage));
    Log("Item offers: " + m_Stack->ItemId + " catch-up " + std::to_string(steps) + (ShowsCatchUpOffer(steps) ? " offered" : "") + ", reroll " +
        (reroll ? rerollText : std::string("none")));
}

void ItemMenu::OnClosed()
{
    Subscribe(false);
}

// Asking for the state already held does nothing, so a repeated opening does not add a second
// handler and redraw twice for one upgrade. Without an event service m_Subscribed stays as it was.
void ItemMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    // Built from the same object and method for adding and removing, so that the removal names the
    // handler that was added.
    const auto upgraded = GameEvent040Handler::Bind<&ItemMenu::OnItemUpgraded>(OrvanEngine::RefTo(this));
    if (on)
        events->add_ItemUpgraded(upgraded);
    else
        events->remove_ItemUpgraded(upgraded);
    m_Subscribed = on;
}

void ItemMenu::OnEquipClicked()
{
    if (ManagerBusy() || !m_Stack)
        return;
    // Works m_EquipState out again, so the test below judges the stack as it is now and not as it
    // was last drawn.
    Refresh();
    if (m_EquipState != EquipState::Equip)
        return;
    Log("Item screen: equip " + m_Stack->ItemId);
    // A reference of its own keeps the stack alive through the call, even if m_Stack should be
    // changed meanwhile.
    const ItemStackRef kept = m_Stack;
    CharacterOps::Equip(ItemScreenPlayer().get_ActiveCharacter(), kept);
    // Saved after the change and before the screen closes, so the save holds the new equipment.
    SaveOps::Save(&ItemScreenPlayer());
    Ui::ServiceRegistry::get_MenuManager()->CloseMenu(false);
}

void ItemMenu::OnSalvageClicked()
{
    if (ManagerBusy())
        return;
    Character* hero = ItemScreenPlayer().get_ActiveCharacter();
    // Without a hero the stack counts as not worn. The m_Stack test comes first because IsEquipped
    // needs the stack itself.
    switch (SalvageRefusalFor(m_Stack != nullptr, m_Stack && hero && hero->IsEquipped(*m_Stack)))
    {
    case SalvageRefusal::NoStack:
        return;
    case SalvageRefusal::Equipped:
        Log("Item screen: " + m_Stack->ItemId + " is worn and is not salvaged");
        return;
    case SalvageRefusal::None:
        break;
    }
    // Asked first, beside the button: window 20 on content 5 sells it.
    Log("Item screen: salvage " + m_Stack->ItemId + " asked");
    // Nothing is sold in this method. Without a salvage button the menu's own transform serves as
    // the anchor.
    ItemSaleConfirmContent::OpenFor(m_Stack, SalvageButton ? SalvageButton->get_transform() : get_transform());
}

void ItemMenu::OnInfoClicked()
{
    if (ManagerBusy() || !m_Stack)
        return;
    Log("Item screen: info for " + m_Stack->ItemId);
    // The popup gets the same stack reference, by which its open button recognises this screen
    // underneath and just closes the popup.
    ItemInfoMenu::OpenFor(m_Stack);
}

// Called only from handlers that have passed the ManagerBusy test, so the manager is used without
// a check.
void ItemMenu::OpenMissingCurrency(const std::string& what, double cost, double gems)
{
    Log("Item screen: " + what + " costs " + MenuHelper::FormatNumber(cost) + " gems, there are " + MenuHelper::FormatNumber(gems));
    Ui::ServiceRegistry::get_MenuManager()->OpenMenu(kMissingCurrencyWindow, kMissingCurrencyContent, nullptr, true);
}

void ItemMenu::OnCatchUpClicked()
{
    if (ManagerBusy() || !m_Stack)
        return;
    Player& player = ItemScreenPlayer();
    Character* hero = player.get_ActiveCharacter();
    // Counted again at the tap rather than trusted from the last drawing. One step is enough here;
    // the threshold governs only the offer.
    const int32_t steps = CatchUpSteps(Deref(hero), *m_Stack);
    if (steps <= 0)
        return;
    const double cost = Core::ServiceRegistry::get_Balance().CatchUpCost;
    const double gems = player.GetCurrency(CurrencyKind::Gems);
    // The exact amount is enough: a cost of 50 goes ahead with 50 gems, while 49 opens the
    // missing-currency content.
    if (!Affords(cost, gems))
    {
        OpenMissingCurrency("a catch-up", cost, gems);
        return;
    }
    Log("Item screen: catch up " + m_Stack->ItemId + " by " + std::to_string(steps) + " levels for " + MenuHelper::FormatNumber(cost) + " gems");
    // The upgrade it makes (event 40) redraws the screen.
    ItemOps::ApplyAvailableLevels(m_Stack.get(), hero);
    // Saved after the levels are applied, so that the save includes them.
    SaveOps::Save(&player);
}

void ItemMenu::OnRerollClicked()
{
    if (ManagerBusy() || !m_Stack)
        return;
    const std::optional<double> cost = RerollCost(*m_Stack);
    // The same test that greys out the button in OnRefresh: no rolled perk, or no price for the
    // level, means no reroll.
    if (!cost)
        return;
    Player& player = ItemScreenPlayer();
    const double gems = player.GetCurrency(CurrencyKind::Gems);
    if (!Affords(*cost, gems))
    {
        OpenMissingCurrency("a reroll", *cost, gems);
        return;
    }
    Log("Item screen: reroll " + m_Stack->ItemId + " for " + MenuHelper::FormatNumber(*cost) + " gems");
    // The reroll is carried out by the operation named Upgrade; the gems were compared with the
    // cost just before.
    ItemOps::Upgrade(player.get_ActiveCharacter(), m_Stack.get());
    SaveOps::Save(&player);
    // Redraws the screen so that the price of the next reroll is worked out from the stack's
    // current UpgradeLevel.
    Refresh();
}
} // namespace Game
