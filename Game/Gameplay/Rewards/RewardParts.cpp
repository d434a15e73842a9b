/*
 * Passes the calls other subsystems make on a reward straight to the record, without checks or
 * state of its own.
 */
#include "Game/Gameplay/Rewards/RewardParts.h"

#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
void RewardPartsSeam::AddItem(Reward& reward, Player* player, const std::string& key) { reward.AddItem(player, key); }
void RewardPartsSeam::AddAmount(Reward& reward, CurrencyKind kind, double amount) { reward.AddAmount(kind, amount); }

int32_t RewardFrameFactsSeam::GetType(const Reward& reward) { return reward.type; }
// The source id is optional in the record; an absent one is returned as an empty string.
std::string RewardFrameFactsSeam::GetSourceId(const Reward& reward) { return reward.sourceId.value_or(std::string()); }
int32_t RewardFrameFactsSeam::GetFrameKind(const Reward& reward) { return reward.origin; }
} // namespace Game
