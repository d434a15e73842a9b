/*
 * Tests the player record and the open menus to tell whether a tutorial routine is due, and can
 * change the record so that the test holds. IsMet and IsFailed fetch the record themselves through
 * TutorialPlayerRecord, while Fulfil works on the player it is given. The helpers in
 * requirement_detail do the lookups that a test and its Fulfil share, so both look at the same
 * slot, bag or price. ToPayload and FromPayload are a pair in each class: a field has to be
 * written and read under the same key and as the same kind of value.
 */
#include "Game/Menus/TutorialMessages/RequirementMessages.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Menus/MenuManager.h"

namespace Game
{
bool ComparisonMet(ComparisonMode mode, int32_t quantity, int32_t value)
{
    switch (mode)
    {
    case ComparisonMode::Equal:
        return quantity == value;
    case ComparisonMode::AtLeast:
        return quantity >= value;
    }
    // Reached by a mode outside the two cases, such as a number cast to the enum.
    ThrowArgument("Tutorial: no comparison mode " + EnumText(mode));
}

namespace requirement_detail
{
bool HasIntroFlag(const Player& player)
{
    return std::find(player.flags.begin(), player.flags.end(), PlayerRules::kIntroFinishedFlag) != player.flags.end();
}

// Clamped before the cast, so a huge list cannot turn into a negative count.
int32_t EntryCount(const Player& player) { return static_cast<int32_t>(std::min<size_t>(player.entryList.size(), INT32_MAX)); }
} // namespace requirement_detail

// Compares presence with the wish, so with Flag false the requirement is met while the flag is
// absent.
bool PlayerFlagRequirement::IsMet() { return requirement_detail::HasIntroFlag(Deref(TutorialPlayerRecord())) == Flag; }

void PlayerFlagRequirement::Fulfil(Player& player)
{
    std::vector<std::string>& flags = player.flags;
    // Setting adds the flag only when it is absent, which keeps it single. Clearing removes every
    // copy and does nothing when there is none.
    if (Flag && !requirement_detail::HasIntroFlag(player))
        flags.push_back(PlayerRules::kIntroFinishedFlag);
    else if (!Flag)
        flags.erase(std::remove(flags.begin(), flags.end(), std::string(PlayerRules::kIntroFinishedFlag)), flags.end());
}

std::shared_ptr<MessagePayload> PlayerFlagRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kFlagKey, Flag).Build(); }
void PlayerFlagRequirement::FromPayload(const MessagePayload& payload) { Flag = payload.GetBool(kFlagKey); }

// With Equal and Value 3, a count of 2 is neither met nor failed, 3 is met and 4 is failed for
// good unless entries go away. AtLeast has no failed state.
bool EntryCountRequirement::IsFailed() { return ComparisonFailed(Mode, requirement_detail::EntryCount(Deref(TutorialPlayerRecord())), Value); }
bool EntryCountRequirement::IsMet() { return ComparisonMet(Mode, requirement_detail::EntryCount(Deref(TutorialPlayerRecord())), Value); }

void EntryCountRequirement::Fulfil(Player& player)
{
    // The whole request is refused, not cut down: 1000 appends 1000 entries, 1001 appends none.
    if (Value > kMaxFulfilled)
    {
        LogWarning("Tutorial: " + std::to_string(Value) + " entries are more than an entry count adds (" + std::to_string(kMaxFulfilled) + "); none added");
        return;
    }
    for (int32_t i = 0; i < Value; ++i)
        player.entryList.push_back(PassedEntry{kEntryKey, false, 0});
}

std::shared_ptr<MessagePayload> EntryCountRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kValueKey, Value).WithEnum(kModeKey, Mode).Build(); }

void EntryCountRequirement::FromPayload(const MessagePayload& payload)
{
    Value = payload.GetInt(kValueKey);
    Mode = GetPayloadEnum<ComparisonMode>(payload, kModeKey);
}

bool PendingRewardRequirement::IsMet()
{
    const Reward* pending = RewardQueue::GetPendingReward(Deref(TutorialPlayerRecord()).rewards);
    return pending && !pending->IsEmpty();
}

// Appends its two rewards without looking at what is queued already, so each call adds two more.
void PendingRewardRequirement::Fulfil(Player& player)
{
    auto first = std::make_shared<Reward>();
    first->type = 3;
    player.rewards.push_back(first);
    auto pending = std::make_shared<Reward>();
    pending->type = Reward::kPendingType;
    pending->kind4Shares = {kFulfilAmount};
    player.rewards.push_back(pending);
}

std::shared_ptr<MessagePayload> PendingRewardRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

bool TopMenuRequirement::IsMet()
{
    // No menu manager, or one that is still busy, counts as not met. The ids are compared as
    // numbers, so the values of TutorialMenuId have to match the ids MenuManager reports.
    const MenuManager* menus = Ui::ServiceRegistry::get_MenuManager().Get();
    return menus && !menus->get_IsBusy() && menus->GetTopMenuId() == static_cast<int32_t>(Menu);
}

std::shared_ptr<MessagePayload> TopMenuRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kMenuKey, Menu).Build(); }
void TopMenuRequirement::FromPayload(const MessagePayload& payload) { Menu = GetPayloadEnum<TutorialMenuId>(payload, kMenuKey); }

namespace requirement_detail
{
ItemStackRef ItemInSlot(Player& player, TutorialEquipmentSlot slot)
{
    // Slots 1 to 3 become equipment kinds 0 to 2, so slot 1 asks for kind 0. Any other number, or
    // a player without an active hero, gives null.
    const int32_t n = static_cast<int32_t>(slot);
    Character* hero = player.get_ActiveCharacter();
    return hero && n >= 1 && n <= 3 ? hero->GetEquippedInSlot(static_cast<EquipmentSlotKind>(n - 1)) : nullptr;
}
} // namespace requirement_detail

bool EquippedItemRequirement::IsFailed()
{
    const ItemStackRef item = requirement_detail::ItemInSlot(Deref(TutorialPlayerRecord()), Slot);
    // With Count 3, a total of 2 is neither failed nor met, 3 is met, and 4 is both failed and
    // met. A caller that needs the exact total has to ask IsFailed as well.
    return !item || item->get_TotalCount() > Count;
}

bool EquippedItemRequirement::IsMet()
{
    const ItemStackRef item = requirement_detail::ItemInSlot(Deref(TutorialPlayerRecord()), Slot);
    return item && item->get_TotalCount() >= Count;
}

// Overwrites the bonus instead of adding to it. Asked for 5, an item with a count of 2 gets a
// bonus of 3; an item with a count of 7 gets 0 and stays at 7.
void EquippedItemRequirement::Fulfil(Player& player)
{
    // An empty slot has nothing to raise.
    if (const ItemStackRef item = requirement_detail::ItemInSlot(player, Slot))
        item->BonusCount = std::max(0, Count - item->Count);
}

std::shared_ptr<MessagePayload> EquippedItemRequirement::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithEnum(kSlotKey, Slot).WithInt(kCountKey, Count).Build();
}

void EquippedItemRequirement::FromPayload(const MessagePayload& payload)
{
    Slot = GetPayloadEnum<TutorialEquipmentSlot>(payload, kSlotKey);
    Count = payload.GetInt(kCountKey);
}

namespace requirement_detail
{
bool IsBagMatch(Character& hero, const ItemStack& stack, const NullableText& itemId, TutorialEquipmentSlot slot)
{
    // A worn stack is no bag item, even when the list that is searched holds it.
    if (hero.IsEquipped(stack))
        return false;
    // A given id decides alone and the slot is then ignored. Null and empty ids both fall through
    // to the slot.
    if (itemId && !itemId->empty())
        return stack.ItemId == *itemId;
    const Item* item = stack.get_Item().get();
    // The item type is compared with the slot's own number, without the shift by one that
    // ItemInSlot makes for equipment kinds.
    return slot != TutorialEquipmentSlot::None && item && static_cast<int32_t>(item->Type) == static_cast<int32_t>(slot);
}

bool HasBagMatch(Character& hero, const NullableText& itemId, TutorialEquipmentSlot slot)
{
    for (const ItemStackRef& s : hero.get_SecondaryList())
        if (s && IsBagMatch(hero, *s, itemId, slot))
            return true;
    return false;
}
} // namespace requirement_detail

bool BagItemRequirement::IsFailed()
{
    Character* hero = Deref(TutorialPlayerRecord()).get_ActiveCharacter();
    // Wearing an item can fail the requirement only when an id is given. When asked by slot, the
    // one failure is a missing hero.
    return !hero || (ItemId && !ItemId->empty() && hero->HasEquippedItemNamed(*ItemId));
}

bool BagItemRequirement::IsMet()
{
    Character* hero = Deref(TutorialPlayerRecord()).get_ActiveCharacter();
    return hero && requirement_detail::HasBagMatch(*hero, ItemId, Slot);
}

void BagItemRequirement::Fulfil(Player& player)
{
    Character* hero = player.get_ActiveCharacter();
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    // A match already in the bag ends it here, so repeated calls do not pile up copies.
    if (!hero || !inventory || requirement_detail::HasBagMatch(*hero, ItemId, Slot))
        return;
    std::string id = ItemId ? *ItemId : std::string();
    // Without an id, the first item of the slot's type in table order is taken. If there is none,
    // or the slot is None, the id stays empty and the check below returns.
    if (id.empty())
        for (const ItemRef& item : inventory->get_Items())
            if (item && Slot != TutorialEquipmentSlot::None && static_cast<int32_t>(item->Type) == static_cast<int32_t>(Slot))
            {
                id = item->Id;
                break;
            }
    // An id the item tables lack has nothing to put in the bag.
    if (id.empty() || !inventory->Contains(id))
        return;
    // Goes into the list that HasBagMatch searches, so the next IsMet can find it.
    hero->get_SecondaryList().push_back(std::make_shared<ItemStack>(id, 1, 0, 0, &player));
}

std::shared_ptr<MessagePayload> BagItemRequirement::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithString(kItemKey, ItemId).WithEnum(kSlotKey, Slot).Build();
}

void BagItemRequirement::FromPayload(const MessagePayload& payload)
{
    ItemId = payload.GetString(kItemKey);
    Slot = GetPayloadEnum<TutorialEquipmentSlot>(payload, kSlotKey);
}

namespace requirement_detail
{
// The price the worn item's row asks for its next level; none without a worn item.
std::optional<double> NextUpgradePrice(Player& player, TutorialEquipmentSlot slot)
{
    const ItemStackRef item = ItemInSlot(player, slot);
    Character* hero = player.get_ActiveCharacter();
    // The price needs the item's row and the hero's owner, so both are checked before
    // InventoryItemCell is asked.
    if (!item || !hero || !item->get_Item() || !hero->Owner)
        return std::nullopt;
    const double price = InventoryItemCell::NextUpgradePrice(*hero, *item);
    // An infinite or NaN price becomes no price. UpgradeReadyRequirement::Fulfil writes the price
    // into the player's coins, so such a number must not get that far.
    return std::isfinite(price) ? std::optional<double>(price) : std::nullopt;
}
} // namespace requirement_detail

bool UpgradeReadyRequirement::IsMet()
{
    Player& player = Deref(TutorialPlayerRecord());
    const std::optional<double> price = requirement_detail::NextUpgradePrice(player, Slot);
    // The exact price is enough: 50 coins meet a price of 50. Without a price the requirement is
    // not met.
    return price && *price <= player.GetCurrency(CurrencyKind::Coins);
}

void UpgradeReadyRequirement::Fulfil(Player& player)
{
    const std::optional<double> price = requirement_detail::NextUpgradePrice(player, Slot);
    // Only ever raises the coins: with a price of 50, a player with 20 gets 50 and one with 80
    // keeps 80.
    if (price && player.GetCurrency(CurrencyKind::Coins) < *price)
        player.SetCurrency(CurrencyKind::Coins, *price);
}

std::shared_ptr<MessagePayload> UpgradeReadyRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kSlotKey, Slot).Build(); }
void UpgradeReadyRequirement::FromPayload(const MessagePayload& payload) { Slot = GetPayloadEnum<TutorialEquipmentSlot>(payload, kSlotKey); }
} // namespace Game
