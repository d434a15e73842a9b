#pragma once
// The reward queue of a player record: its rewards in the record's current
// context (the main game, or the mode run that is active).
#include <cstdint>

#include "Game/Gameplay/Player/RewardQueue.h"

namespace Game
{
class Player;

struct PlayerRewards
{
    static RewardContext ContextOf(const Player& player);
    static Reward* GetPendingReward(const Player& player);
    static bool HasPendingReward(const Player& player) { return GetPendingReward(player) != nullptr; }
    // Never during a mode run.
    static bool CanClaimPendingReward(const Player& player);
    static Reward* FindLastContextReward(const Player& player);
    static int32_t CountIntervalRewards(const Player& player);
    static int32_t CountListedRewards(const Player& player);
    static int32_t CountSummaryRewards(const Player& player);
    static bool IsRewardForCurrentContext(const Player& player, const Reward& reward);
};
} // namespace Game
