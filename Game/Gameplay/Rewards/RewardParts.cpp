#include "Game/Gameplay/Rewards/RewardParts.h"

#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
void RewardPartsSeam::AddItem(Reward& reward, Player* player, const std::string& key) { reward.AddItem(player, key); }
void RewardPartsSeam::AddAmount(Reward& reward, CurrencyKind kind, double amount) { reward.AddAmount(kind, amount); }
} // namespace Game
