// Boss hunt tiers, the tier bar, augment grants and augment offers.
#include <gtest/gtest.h>

#include <set>

#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Random.h"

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

TEST_F(BossHuntRules, AnOfferHasThreeChoicesDistinctWhileKeysLastAndPremiumOnlyByItsChance)
{
    OrvanEngine::Random::InitState(11);
    AugmentConfig& config = AugmentConfig::Current();
    for (const char* key : {"fury", "guard", "haste"})
        config.Definitions.Set(key, AugmentDefinition{.ModifierKind = 4});
    for (int32_t round = 0; round < 20; ++round)
    {
        std::shared_ptr<AugmentOffer> offer = AugmentOffer::Create(7, 2);
        ASSERT_EQ(offer->Choices.size(), 3u);
        std::set<std::string> keys;
        for (const AugmentChoice& c : offer->Choices)
        {
            keys.insert(c.Key);
            EXPECT_EQ(c.Premium, 0) << "a chance of 0 never offers premium";
        }
        EXPECT_EQ(keys.size(), 3u) << "round " << round;
        EXPECT_EQ(offer->Value, 7);
        EXPECT_EQ(offer->Level, 2);
    }

    config.PremiumChance = 1.0f;
    config.Definitions = {};
    config.Definitions.Set("fury", AugmentDefinition{.ModifierKind = 4});
    std::shared_ptr<AugmentOffer> one = AugmentOffer::Create(0, 0);
    ASSERT_EQ(one->Choices.size(), 3u) << "one key still makes three choices";
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(one->GetChoiceKey(i), std::string("fury") + AugmentOffer::kPremiumSuffix);
        EXPECT_DOUBLE_EQ(one->GetChoiceAmount(i), config.PremiumChoiceAmount);
    }
}

} // namespace
} // namespace Game::test
