#include "Game/Menus/TutorialMessages/RequirementMessages.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/RewardQueue.h"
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
    ThrowArgument("Tutorial: no comparison mode " + EnumText(mode));
}

namespace requirement_detail
{
bool HasIntroFlag(const Player& player)
{
    return std::find(player.flags.begin(), player.flags.end(), PlayerRules::kIntroFinishedFlag) != player.flags.end();
}

int32_t EntryCount(const Player& player) { return static_cast<int32_t>(std::min<size_t>(player.entryList.size(), INT32_MAX)); }
} // namespace requirement_detail

bool PlayerFlagRequirement::IsMet() { return requirement_detail::HasIntroFlag(Deref(TutorialPlayerRecord())) == Flag; }

void PlayerFlagRequirement::Fulfil(Player& player)
{
    std::vector<std::string>& flags = player.flags;
    if (Flag && !requirement_detail::HasIntroFlag(player))
        flags.push_back(PlayerRules::kIntroFinishedFlag);
    else if (!Flag)
        flags.erase(std::remove(flags.begin(), flags.end(), std::string(PlayerRules::kIntroFinishedFlag)), flags.end());
}

std::shared_ptr<MessagePayload> PlayerFlagRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kFlagKey, Flag).Build(); }
void PlayerFlagRequirement::FromPayload(const MessagePayload& payload) { Flag = payload.GetBool(kFlagKey); }

bool EntryCountRequirement::IsFailed() { return ComparisonFailed(Mode, requirement_detail::EntryCount(Deref(TutorialPlayerRecord())), Value); }
bool EntryCountRequirement::IsMet() { return ComparisonMet(Mode, requirement_detail::EntryCount(Deref(TutorialPlayerRecord())), Value); }

void EntryCountRequirement::Fulfil(Player& player)
{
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
    const MenuManager* menus = Ui::ServiceRegistry::get_MenuManager().Get();
    return menus && !menus->get_IsBusy() && menus->GetTopMenuId() == static_cast<int32_t>(Menu);
}

std::shared_ptr<MessagePayload> TopMenuRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kMenuKey, Menu).Build(); }
void TopMenuRequirement::FromPayload(const MessagePayload& payload) { Menu = GetPayloadEnum<TutorialMenuId>(payload, kMenuKey); }

namespace requirement_detail
{
ItemStackRef ItemInSlot(Player& player, TutorialEquipmentSlot slot)
{
    const int32_t n = static_cast<int32_t>(slot);
    Character* hero = player.get_ActiveCharacter();
    return hero && n >= 1 && n <= 3 ? hero->GetEquippedInSlot(static_cast<EquipmentSlotKind>(n - 1)) : nullptr;
}
} // namespace requirement_detail

bool EquippedItemRequirement::IsFailed()
{
    const ItemStackRef item = requirement_detail::ItemInSlot(Deref(TutorialPlayerRecord()), Slot);
    return !item || item->get_TotalCount() > Count;
}

bool EquippedItemRequirement::IsMet()
{
    const ItemStackRef item = requirement_detail::ItemInSlot(Deref(TutorialPlayerRecord()), Slot);
    return item && item->get_TotalCount() >= Count;
}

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
} // namespace Game
