// The fixed tuning tables: pool sizes per kind, the notification templates and
// the content grants, which add each id once and the granted unlock once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Game/Config/StaticTables.h"
#include "Game/CoreServices/ContentUnlocks.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Starts with one id that GrantAll also hands out, so the very first grant already meets a
// duplicate.
struct ContentOwnerStandIn final : IContentOwner
{
    std::vector<std::string> owned{"pet.owl"};
    std::vector<int32_t> unlocks;
    std::vector<std::string>& OwnedContent(Player&) override { return owned; }
    bool HasUnlockId(Player&, int32_t unlock) override { return std::find(unlocks.begin(), unlocks.end(), unlock) != unlocks.end(); }
    void GrantUnlock(Player&, int32_t unlock, int32_t count) override
    {
        EXPECT_EQ(count, 1);
        // Stored without a check for repeats, so an unlock granted twice would appear twice.
        // Preventing that is left to GrantAll, which can ask HasUnlockId first.
        unlocks.push_back(unlock);
    }
};
} // namespace

TEST(StaticTables, PoolSizesListTheirKindsAndLeaveTheRestUnpooled)
{
    EXPECT_EQ(PoolSizes::ParticlePoolCounts().size(), 75u);
    EXPECT_EQ(PoolSizes::SoundPoolCounts().size(), 216u);
    EXPECT_EQ(PoolSizes::EffectPoolCounts().size(), 5u);
    // One sample kind for each pool size, and last a kind that is not in the table, for which
    // CountOf gives 0 rather than an exception.
    const std::pair<int32_t, int32_t> particles[] = {{38, 32}, {61, 24}, {59, 16}, {2, 12}, {105, 8}, {112, 6}, {35, 4}, {87, 3}, {53, 2}, {123, 1}, {1, 0}};
    for (const auto& [kind, count] : particles)
        EXPECT_EQ(PoolSizes::CountOf(PoolSizes::ParticlePoolCounts(), kind), count) << kind;
    EXPECT_EQ(PoolSizes::CountOf(PoolSizes::SoundPoolCounts(), 17), 0) << "a sound kind not listed is not prewarmed";
    EXPECT_EQ(PoolSizes::CountOf(PoolSizes::SoundPoolCounts(), 175), 5);
    EXPECT_EQ(PoolSizes::CountOf(PoolSizes::SoundPoolCounts(), 484), 2);
    // These counts are kept per scene index, and at() throws if the scene has no table of its own.
    EXPECT_EQ(PoolSizes::SceneSoundPoolCounts().at(0).size(), 13u);
    EXPECT_EQ(PoolSizes::CountOf(PoolSizes::SceneSoundPoolCounts().at(2), 9), 1);
}

TEST(StaticTables, NotificationTemplatesShareTheirTitleAndDelayTheWeekly)
{
    ASSERT_EQ(NotificationTemplates::All().size(), 6u);
    // Get takes the template's number. The weekly one waits 7 × 24 = 168 hours, number 3 waits one
    // day and number 1 has no delay.
    EXPECT_EQ(NotificationTemplates::Get(4).Delay, std::chrono::hours(24 * 7));
    EXPECT_EQ(NotificationTemplates::Get(3).Delay, std::chrono::hours(24));
    EXPECT_EQ(NotificationTemplates::Get(1).Delay, std::chrono::seconds(0));
    int sharing = 0;
    // Each match adds 1, and the first template matches itself, so 5 means four others share its
    // title and one of the six has its own.
    for (const NotificationTemplate& t : NotificationTemplates::All())
        sharing += t.TitleKey == NotificationTemplates::Get(1).TitleKey;
    EXPECT_EQ(sharing, 5);
    EXPECT_EQ(NotificationTemplates::Get(4).NotifyValue, 3);
    EXPECT_THROW(NotificationTemplates::Get(7), OrvanEngine::ArgumentOutOfRangeException);
}

TEST(StaticTables, GrantingAllTwiceLeavesEveryIdOnceAndTheUnlockGrantedOnce)
{
    auto owner = std::make_shared<ContentOwnerStandIn>();
    ContentUnlocks::Owner() = owner;
    int who = 0;
    Player& player = *reinterpret_cast<Player*>(&who);
    ContentUnlocks::GrantAll(player);
    // A copy, not a reference, so the second grant cannot change what it is compared with. The
    // comparison covers the order of the ids as well as their number.
    const std::vector<std::string> once = owner->owned;
    ContentUnlocks::GrantAll(player);
    EXPECT_EQ(owner->owned, once);
    EXPECT_EQ(owner->unlocks, std::vector<int32_t>{ContentUnlocks::kGrantedUnlock});
    // 28 base ids, 2 of completion, 10 extras; the owl was owned before.
    EXPECT_EQ(once.size(), 1u + 28 + 2 + 10 - 1);
    // The id owned beforehand keeps its place, and the granted ones follow it.
    EXPECT_EQ(once.front(), "pet.owl");
    // Empties the static owner for later tests, and at the same time sets up the last check:
    // granting without an owner raises an exception.
    ContentUnlocks::Owner() = nullptr;
    EXPECT_THROW(ContentUnlocks::GrantAll(player), OrvanEngine::NullReferenceException);
}
} // namespace Game::test
