#include "Game/Gameplay/Player/PlayerRewards.h"

#include "Game/Gameplay/Player/Player.h"

namespace Game
{
RewardContext PlayerRewards::ContextOf(const Player& player) { return {player.GetRunKind(), player.GetRunId()}; }
Reward* PlayerRewards::GetPendingReward(const Player& player) { return RewardQueue::GetPendingReward(player.rewards); }
bool PlayerRewards::CanClaimPendingReward(const Player& player) { return HasPendingReward(player) && !player.modeState.get_IsRunActive(); }
Reward* PlayerRewards::FindLastContextReward(const Player& player) { return RewardQueue::FindLastContextReward(player.rewards, ContextOf(player)); }
int32_t PlayerRewards::CountIntervalRewards(const Player& player) { return RewardQueue::CountIntervalRewards(player.rewards, ContextOf(player)); }
int32_t PlayerRewards::CountListedRewards(const Player& player) { return RewardQueue::CountListedRewards(player.rewards, ContextOf(player)); }
int32_t PlayerRewards::CountSummaryRewards(const Player& player) { return RewardQueue::CountSummaryRewards(player.rewards); }
bool PlayerRewards::IsRewardForCurrentContext(const Player& player, const Reward& reward)
{
    return RewardQueue::IsForContext(reward, ContextOf(player));
}
} // namespace Game
