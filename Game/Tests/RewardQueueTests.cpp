// The player's reward queue: the newest match wins, and listed and interval
// rewards count only in their own context (main game or the running mode run).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Builds a reward from the three fields the queue searches compare. Leaving out ref stores a
// default JsonValue, which the searches treat as no reference.
RewardRef Typed(int32_t type, int32_t origin = 0, JsonValue ref = {})
{
    auto r = std::make_shared<Reward>();
    r->type = type;
    r->origin = origin;
    r->originRef = std::move(ref);
    return r;
}
struct PlayerRewardQueues : GameWorld
{
};
} // namespace

TEST(RewardQueues, SearchesFindTheNewestMatch)
{
    // older and newer carry equal fields, so only a pointer comparison can show which of the two a
    // search returned.
    const RewardRef older = Typed(2), newer = Typed(2), split = Typed(5, 6), main = Typed(5, 0);
    const RewardQueue::List queue{older, Typed(0), newer, main, split, Typed(5, 2, JsonValue("run-1")), Typed(4, 1)};
    // The type 5 and type 4 rewards stand later in the list but do not count as pending, so the
    // answer is index 2.
    EXPECT_EQ(RewardQueue::GetPendingReward(queue), newer.get());
    // Index 5 is the newest type 5 reward; its origin 2 tells it apart from the split one, whose
    // origin is 6.
    EXPECT_EQ(RewardQueue::FindRewardOfTypeOutsideSplit(queue, 5)->origin, 2);
    EXPECT_EQ(RewardQueue::FindSplitReward(queue), split.get());
    EXPECT_EQ(RewardQueue::FindReward(queue, 5, 0, std::nullopt), main.get()) << "absent equals absent";
    EXPECT_EQ(RewardQueue::FindReward(queue, 5, 2, std::string("run-1"))->originRef.AsString(), "run-1");
    // An absent reference is no wildcard: the one type 5 reward of origin 2 holds run-1, so
    // nothing matches and the result is null.
    EXPECT_EQ(RewardQueue::FindReward(queue, 5, 2, std::nullopt), nullptr);
    EXPECT_EQ(RewardQueue::FindUntypedReward(queue), queue[1].get());
    EXPECT_EQ(RewardQueue::FindFeaturedReward(queue), queue[6].get());
    EXPECT_EQ(RewardQueue::CountRewardsOfTypeAndOrigin(queue, 5, 6), 1);
    EXPECT_EQ(RewardQueue::CountFeaturedRewards(queue), 1);
    // Indexes 0 to 3 have origin 0, whatever their type.
    EXPECT_EQ(RewardQueue::GetRewardsOfOrigin(queue, 0).size(), 4u);
    EXPECT_TRUE(RewardQueue::GetRewardsOfOrigin({}, 0).empty());
    EXPECT_EQ(RewardQueue::GetRewardsOfType29({Typed(29), Typed(3), Typed(29)}).size(), 2u);
}

TEST(RewardQueues, ContextRewardsCountOnlyInTheirContext)
{
    // The first entry of each list stands for its kind. The two must differ, or the run's interval
    // reward would also be counted as listed.
    const int32_t listed = RewardQueue::ListedTypes().at(0);
    const int32_t interval = RewardQueue::IntervalTypes().at(0);
    const RewardQueue::List queue{Typed(listed), Typed(listed, 2, JsonValue("run-1")), Typed(interval, 2, JsonValue("run-1")), Typed(3)};
    const RewardContext mainGame{};
    const RewardContext inRun{2, std::string("run-1")};
    const RewardContext otherRun{2, std::string("run-2")};
    EXPECT_EQ(RewardQueue::CountListedRewards(queue, mainGame), 1);
    EXPECT_EQ(RewardQueue::CountListedRewards(queue, inRun), 1) << "the main game's reward waits for the run's end";
    EXPECT_EQ(RewardQueue::CountListedRewards(queue, otherRun), 0);
    EXPECT_EQ(RewardQueue::CountIntervalRewards(queue, inRun), 1);
    // Seen from the newest end, type 3 is neither listed nor interval and indexes 2 and 1 belong
    // to the run, which leaves index 0.
    EXPECT_EQ(RewardQueue::FindLastContextReward(queue, mainGame), queue[0].get());
    EXPECT_TRUE(RewardQueue::IsForContext(*queue[3], otherRun)) << "other types belong to every context";
}
TEST_F(PlayerRewardQueues, APendingRewardIsClaimedOnlyOutsideAModeRun)
{
    Player player;
    EXPECT_FALSE(PlayerRewards::HasPendingReward(player));
    const int32_t listed = RewardQueue::ListedTypes().at(0);
    player.rewards = {Typed(2), Typed(listed)};
    EXPECT_TRUE(PlayerRewards::CanClaimPendingReward(player));
    EXPECT_EQ(PlayerRewards::CountListedRewards(player), 1);

    auto run = std::make_shared<ModeRunRecord>();
    run->id = "run-1";
    // The key, the active run's id and the reference of the reward added below must be the same
    // text for that reward to count.
    player.modeState.runs.Set("run-1", run);
    player.modeState.SetActiveRun(std::string("run-1"));
    EXPECT_TRUE(PlayerRewards::HasPendingReward(player));
    EXPECT_FALSE(PlayerRewards::CanClaimPendingReward(player)) << "not during a run";
    EXPECT_EQ(PlayerRewards::CountListedRewards(player), 0) << "the main game's reward";
    player.rewards.push_back(Typed(listed, 2, JsonValue("run-1")));
    EXPECT_EQ(PlayerRewards::CountListedRewards(player), 1);

    // Both listed rewards are still queued. The count stays at 1 because the run's reward drops
    // out as the main game's comes back.
    player.modeState.SetActiveRun(std::nullopt);
    EXPECT_EQ(PlayerRewards::CountListedRewards(player), 1) << "counted again once the run has ended";
    EXPECT_TRUE(PlayerRewards::CanClaimPendingReward(player));
}
} // namespace Game::test
