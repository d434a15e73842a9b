/*
 * Answers questions about a player's reward queue by handing the list to RewardQueue, together
 * with the player's run kind and id where the answer depends on the current context. The pending
 * reward and the summary count are looked up without that context. The closure at the end keeps a
 * player and an optional target so that a reward can be granted later.
 */
#include "Game/Gameplay/Player/PlayerRewards.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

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

QueuedKind4Value PlayerRewards::GetQueuedKind4Value(const Player& player)
{
    QueuedKind4Value v;
    // A null entry throws at the first Deref, before its type is read.
    for (const RewardRef& reward : player.rewards)
        if (Deref(reward.get()).type == Reward::kPendingType && RewardQueue::IsSummaryType(reward->type))
            v.queued += reward->GetKind4Total();
    v.characterValue = Core::ServiceRegistry::get_Balance().GetScaledStat(Deref(player.get_ActiveCharacter()));
    v.factor = PlayerRules::GetFloorFactor(player);
    // Rounded down once, after scaling: queued 65, character value 10 and factor 1.5 give 112.5,
    // so the total is 112.
    v.total = std::floor(v.factor * (v.queued + v.characterValue));
    return v;
}

void RewardGrantClosure::operator()(Reward& reward) const
{
    // The shared pointers keep the player and any target alive until the closure runs, and each
    // call grants again.
    RewardOps::Grant(&Deref(m_Player.get()), &reward, m_RemoveFromList, m_Source, m_Target.get());
}
} // namespace Game
