#pragma once
// The reward record behind the events' view of it (what goals add to a reward).
#include "Game/Events/GameplaySeams.h"

namespace Game
{
class RewardPartsSeam final : public IRewardParts
{
public:
    void AddItem(Reward& reward, Player* player, const std::string& key) override;
    void AddAmount(Reward& reward, CurrencyKind kind, double amount) override;
};
} // namespace Game
