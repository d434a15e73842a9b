// Boss hunt tiers, the tier bar, augment grants and augment offers.
#include <gtest/gtest.h>

#include <set>

#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct BossHuntRules : GameWorld
{
    void TearDown() override
    {
        ModeTierRow::Table().clear();
        AugmentConfig::Current() = AugmentConfig();
        GameWorld::TearDown();
    }
};

TEST_F(BossHuntRules, PointsMapToTiersAndTheBarIsFullAtTheLastThreshold)
{
    EXPECT_EQ(ModeTierRow::GetTier(0), 1);
    EXPECT_EQ(ModeTierRow::GetNextTier(0), 0) << "an empty table";
    EXPECT_EQ(ModeTierRow::GetNextThreshold(0), -1);
    ModeTierRow::Table() = {{2, 100, "coins", 5}, {3, 300, "coins", 10}, {4, 600, "content", 1}};
    struct Case
    {
        int32_t points, tier, next, threshold;
        float progress;
    };
    for (const Case& c : {Case{0, 1, 2, 100, 0.0f}, Case{50, 1, 2, 100, 0.5f}, Case{100, 2, 3, 300, 0.0f}, Case{200, 2, 3, 300, 0.5f},
                          Case{600, 4, 0, -1, 1.0f}, Case{900, 4, 0, -1, 1.0f}})
    {
        EXPECT_EQ(ModeTierRow::GetTier(c.points), c.tier) << c.points;
        EXPECT_EQ(ModeTierRow::GetNextTier(c.points), c.next) << c.points;
        EXPECT_EQ(ModeTierRow::GetNextThreshold(c.points), c.threshold) << c.points;
        EXPECT_FLOAT_EQ(ModeTierRow::GetTierProgress(c.points), c.progress) << c.points;
    }
}

TEST_F(BossHuntRules, AKeyGrantedTwiceHasCountTwoAndOneModifierCarryingTheSum)
{
    AugmentConfig::Current().Definitions.Set("fury", AugmentDefinition{.ModifierKind = 4, .BaseValue0 = 0.1f, .BaseValue1 = 1.0f, .Growth = 0.5f});
    AugmentConfig::Current().Definitions.Set("blank", AugmentDefinition{});
    RunAugmentGrants grants;
    grants.Grant("fury", 0, 0);
    grants.Grant("fury", 0, 2);
    EXPECT_EQ(grants.GetCount("fury", 0), 2);
    EXPECT_FLOAT_EQ(grants.GetValue("fury", 0), 0.1f + 0.2f);
    ASSERT_EQ(grants.Modifiers.size(), 1u);
    EXPECT_FLOAT_EQ(grants.Modifiers[0]->value, 0.3f);
    EXPECT_EQ(grants.GetCount("fury", 1), 0) << "the other kind is its own table";
    grants.Grant("blank", 1, 0);
    EXPECT_EQ(grants.Modifiers.size(), 1u) << "kind 0 adds no modifier";
    EXPECT_EQ(grants.AppliedKeys, (std::vector<std::string>{"fury", "blank"}));
}

} // namespace
} // namespace Game::test
