/*
 * Answers questions about a list of rewards without changing the list. Most queries pass a small
 * predicate to FindLast or Count, which share the backward walk and skip null entries; the two
 * GetRewards queries walk forward instead and build a new list. The context queries combine
 * IsForContext with a type-group test, and those groups live in process-wide vectors. Found
 * rewards come back as raw pointers that the caller does not own, so they must not outlive the
 * references that hold the reward.
 */
#include "Game/Gameplay/Player/RewardQueue.h"

#include <algorithm>

#include "Game/Gameplay/Player/RewardBadgeTypes.h"

namespace Game
{
namespace
{
bool Contains(const std::vector<int32_t>& list, int32_t value) { return std::find(list.begin(), list.end(), value) != list.end(); }
} // namespace

// The vector is made on first use and never freed, so the reference stays good until the process
// ends. It is writable: a change by one caller alters IsListedType and the context queries for
// everyone.
std::vector<int32_t>& RewardQueue::ListedTypes()
{
    static auto* types = new std::vector<int32_t>(RewardBadgeTypes::kListed.begin(), RewardBadgeTypes::kListed.end());
    return *types;
}
std::vector<int32_t>& RewardQueue::IntervalTypes()
{
    static auto* types = new std::vector<int32_t>(RewardBadgeTypes::kInterval.begin(), RewardBadgeTypes::kInterval.end());
    return *types;
}
std::vector<int32_t>& RewardQueue::SummaryTypes()
{
    // Type 7 starts in the listed group too, so one reward of that type can count in both
    // CountSummaryRewards and CountListedRewards.
    static auto* types = new std::vector<int32_t>{2, 7};
    return *types;
}
bool RewardQueue::IsListedType(int32_t type) { return Contains(ListedTypes(), type); }
bool RewardQueue::IsIntervalType(int32_t type) { return Contains(IntervalTypes(), type); }
bool RewardQueue::IsSummaryType(int32_t type) { return Contains(SummaryTypes(), type); }

bool RewardQueue::SameOrigin(const JsonValue& originRef, const NullableText& id)
{
    // A null reference matches only an absent id. A reference that is neither null nor a string
    // matches nothing, whatever the id.
    if (originRef.IsNull())
        return !id;
    return id && originRef.IsString() && originRef.AsString() == *id;
}

bool RewardQueue::IsForContext(const Reward& reward, const RewardContext& context)
{
    // Types outside both groups belong to every context. A type 2 reward passes anywhere, while a
    // type 6 reward of origin 2 passes only in a context of origin 2 with the same run id.
    if (!IsListedType(reward.type) && !IsIntervalType(reward.type))
        return true;
    return reward.origin == context.origin && SameOrigin(reward.originRef, context.runId);
}

Reward* RewardQueue::FindLast(const List& rewards, const Predicate& match)
{
    // The index is tested before it is lowered, so an empty list ends at once and the unsigned
    // value never wraps inside the body.
    for (size_t i = rewards.size(); i-- > 0;)
        if (rewards[i] && match(*rewards[i]))
            return rewards[i].get();
    return nullptr;
}

int32_t RewardQueue::Count(const List& rewards, const Predicate& match)
{
    int32_t n = 0;
    for (size_t i = rewards.size(); i-- > 0;)
        if (rewards[i] && match(*rewards[i]))
            ++n;
    return n;
}

Reward* RewardQueue::GetPendingReward(const List& rewards) { return FindRewardOfType(rewards, Reward::kPendingType); }
Reward* RewardQueue::FindRewardOfType(const List& rewards, int32_t type)
{
    return FindLast(rewards, [type](const Reward& r) { return r.type == type; });
}
Reward* RewardQueue::FindRewardOfTypeAndOrigin(const List& rewards, int32_t type, int32_t origin)
{
    return FindLast(rewards, [type, origin](const Reward& r) { return r.type == type && r.origin == origin; });
}
Reward* RewardQueue::FindReward(const List& rewards, int32_t type, int32_t origin, const NullableText& originRef)
{
    return FindLast(rewards, [&](const Reward& r) { return r.type == type && r.origin == origin && SameOrigin(r.originRef, originRef); });
}
// Complements FindSplitReward: both test for kSurvivalOrigin, so a reward matches at most one of
// them.
Reward* RewardQueue::FindRewardOfTypeOutsideSplit(const List& rewards, int32_t type)
{
    return FindLast(rewards, [type](const Reward& r) { return r.type == type && r.origin != Reward::kSurvivalOrigin; });
}
Reward* RewardQueue::FindSplitReward(const List& rewards)
{
    return FindLast(rewards, [](const Reward& r) { return r.origin == Reward::kSurvivalOrigin; });
}
Reward* RewardQueue::FindUntypedReward(const List& rewards)
{
    return FindLast(rewards, [](const Reward& r) { return r.type == 0; });
}
Reward* RewardQueue::FindFeaturedReward(const List& rewards)
{
    return FindLast(rewards, [](const Reward& r) { return r.get_IsFeatured(); });
}
Reward* RewardQueue::FindLastContextReward(const List& rewards, const RewardContext& context)
{
    // The type test is still needed after IsForContext, which lets every ungrouped type through.
    return FindLast(rewards, [&](const Reward& r) { return IsForContext(r, context) && IsListedType(r.type); });
}

int32_t RewardQueue::CountIntervalRewards(const List& rewards, const RewardContext& context)
{
    return Count(rewards, [&](const Reward& r) { return IsForContext(r, context) && IsIntervalType(r.type); });
}
int32_t RewardQueue::CountListedRewards(const List& rewards, const RewardContext& context)
{
    return Count(rewards, [&](const Reward& r) { return IsForContext(r, context) && IsListedType(r.type); });
}
// Takes no context, so rewards of all runs are counted together.
int32_t RewardQueue::CountSummaryRewards(const List& rewards)
{
    return Count(rewards, [](const Reward& r) { return IsSummaryType(r.type); });
}
int32_t RewardQueue::CountRewardsOfType(const List& rewards, int32_t type)
{
    return Count(rewards, [type](const Reward& r) { return r.type == type; });
}
int32_t RewardQueue::CountRewardsOfTypeAndOrigin(const List& rewards, int32_t type, int32_t origin)
{
    return Count(rewards, [type, origin](const Reward& r) { return r.type == type && r.origin == origin; });
}
int32_t RewardQueue::CountFeaturedRewards(const List& rewards)
{
    return Count(rewards, [](const Reward& r) { return r.get_IsFeatured(); });
}

// Copies the references, not the rewards, so a change made to a reward through the result also
// shows in the queue.
RewardQueue::List RewardQueue::GetRewardsOfOrigin(const List& rewards, int32_t origin)
{
    List out;
    for (const RewardRef& r : rewards)
        if (r && r->origin == origin)
            out.push_back(r);
    return out;
}

RewardQueue::List RewardQueue::GetRewardsOfType29(const List& rewards)
{
    // One predicate made on first use serves every call.
    static const Predicate* isType29 = new Predicate([](const Reward& r) { return r.type == 29; });
    List out;
    for (const RewardRef& r : rewards)
        if (r && (*isType29)(*r))
            out.push_back(r);
    return out;
}
} // namespace Game
