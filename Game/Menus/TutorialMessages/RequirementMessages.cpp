#include "Game/Menus/TutorialMessages/RequirementMessages.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/RewardQueue.h"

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
} // namespace Game
