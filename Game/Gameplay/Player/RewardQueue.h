#pragma once
// The player's queue of rewards earned and not yet received, oldest first.
// Every search walks it from the newest entry back, so the newest match wins.
// Some queries count only the rewards of the current context: outside a mode
// run (origin 0, no identifier) or inside one (origin 2, the run's identifier).
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
struct RewardContext
{
    int32_t origin = 0;
    NullableText runId;
};

struct RewardQueue
{
    using List = std::vector<RewardRef>;
    using Predicate = std::function<bool(const Reward&)>;

    // The reward-type groups of the configuration.
    static std::vector<int32_t>& ListedTypes();
    static std::vector<int32_t>& IntervalTypes();
    static std::vector<int32_t>& SummaryTypes();
    static bool IsListedType(int32_t type);
    static bool IsIntervalType(int32_t type);
    static bool IsSummaryType(int32_t type);

    // Text equality; an absent reference equals an absent identifier.
    static bool SameOrigin(const JsonValue& originRef, const NullableText& id);
    static bool IsForContext(const Reward& reward, const RewardContext& context);

    // The newest match, or none.
    static Reward* FindLast(const List& rewards, const Predicate& match);
    static int32_t Count(const List& rewards, const Predicate& match);

    static Reward* GetPendingReward(const List& rewards);
    static Reward* FindRewardOfType(const List& rewards, int32_t type);
    static Reward* FindRewardOfTypeAndOrigin(const List& rewards, int32_t type, int32_t origin);
    static Reward* FindReward(const List& rewards, int32_t type, int32_t origin, const NullableText& originRef);
    static Reward* FindRewardOfTypeOutsideSplit(const List& rewards, int32_t type);
    static Reward* FindSplitReward(const List& rewards);
    static Reward* FindUntypedReward(const List& rewards);
    static Reward* FindFeaturedReward(const List& rewards);
    static Reward* FindLastContextReward(const List& rewards, const RewardContext& context);

    static int32_t CountIntervalRewards(const List& rewards, const RewardContext& context);
    static int32_t CountListedRewards(const List& rewards, const RewardContext& context);
    static int32_t CountSummaryRewards(const List& rewards);
    static int32_t CountRewardsOfType(const List& rewards, int32_t type);
    static int32_t CountRewardsOfTypeAndOrigin(const List& rewards, int32_t type, int32_t origin);
    static int32_t CountFeaturedRewards(const List& rewards);

    // New lists in queue order; empty, never none.
    static List GetRewardsOfOrigin(const List& rewards, int32_t origin);
    static List GetRewardsOfType29(const List& rewards);
};
} // namespace Game
