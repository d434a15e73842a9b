#pragma once
// The reward record behind the views other subsystems have of it: what goals
// add to a reward, and the parts the presentation chooses its frame by.
#include "Game/Config/PresentationSeams.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
class RewardPartsSeam final : public IRewardParts
{
public:
    void AddItem(Reward& reward, Player* player, const std::string& key) override;
    void AddAmount(Reward& reward, CurrencyKind kind, double amount) override;
};

// The frame kind is the reward's origin (6: earned in a survival run).
class RewardFrameFactsSeam final : public IRewardFrameFacts
{
public:
    int32_t GetType(const Reward& reward) override;
    std::string GetSourceId(const Reward& reward) override;
    int32_t GetFrameKind(const Reward& reward) override;
};
} // namespace Game
