// The encounter rating and the size factor through stand-in character facts:
// the rating passes the boss flag on and reads the current balance.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Config/GameConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct EncounterFactsStandIn final : IEncounterFacts
{
    RatingInputs inputs;
    bool enemy = true, following = false;
    int32_t prototype = 5;
    int32_t askedLevel = -1;
    std::string askedPrototype;
    RatingInputs GatherRatingInputs(Player&, int32_t level, bool, const std::string& name) override
    {
        askedLevel = level;
        askedPrototype = name;
        return inputs;
    }
    bool HasEnemyFlag(const Character&) override { return enemy; }
    bool HasFlagAfterEnemy(const Character&) override { return following; }
    int32_t GetPrototypeNumber(const Character&) override { return prototype; }
};

struct EncounterRating : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        facts = std::make_shared<EncounterFactsStandIn>();
        GameplayConstants::EncounterFacts() = facts;
    }
    void TearDown() override
    {
        GameplayConstants::EncounterFacts() = nullptr;
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    std::shared_ptr<EncounterFactsStandIn> facts;
    int standIn = 0;
    Player& player = *reinterpret_cast<Player*>(&standIn);
    const Character& character = *reinterpret_cast<const Character*>(&standIn);
};
} // namespace

TEST_F(EncounterRating, TheRatingReadsTheCurrentBalanceAndTheBossFlag)
{
    EXPECT_THROW(GameplayConstants::RateEncounter(player, 3, false, "Goblin"), OrvanEngine::NullReferenceException) << "no configuration";
    auto config = std::make_shared<GameConfig>();
    config->Balance.EnemyHealthFactor = 3;
    config->Balance.KindMultiplier1 = 1;
    config->Balance.KindMultiplier2 = 1;
    config->Balance.EnemyAttackFactor = 1;
    config->Balance.RatingDivisor = 0;
    ConfigProvider::Current().SetConfig(config);
    facts->inputs.A = facts->inputs.B = facts->inputs.C = facts->inputs.E = facts->inputs.F = 1;
    facts->inputs.G = 1;
    EXPECT_STREQ(GameplayConstants::RateEncounter(player, 3, false, "Goblin"), GameplayConstants::RatingLabel3);
    EXPECT_EQ(facts->askedLevel, 3);
    EXPECT_EQ(facts->askedPrototype, "Goblin");
    EXPECT_STREQ(GameplayConstants::RateEncounter(player, 3, true, "Goblin"), GameplayConstants::RatingLabel2) << "1.4 on both sides: 1.96";
}

TEST_F(EncounterRating, TheSizeFactorGrowsEnemiesButNotTheExemptPrototypes)
{
    struct Case
    {
        bool enemy, following;
        int32_t prototype;
        float factor;
    };
    for (const Case& c : {Case{true, true, 5, 1.5f * 1.05f}, Case{true, false, 5, 1.5f}, Case{true, false, 7, 1.75f}, Case{true, true, 25, 1.0f},
                          Case{false, true, 5, 1.0f}})
    {
        facts->enemy = c.enemy;
        facts->following = c.following;
        facts->prototype = c.prototype;
        EXPECT_FLOAT_EQ(GameplayConstants::GetSizeFactor(character), c.factor) << c.enemy << c.following << c.prototype;
    }
    GameplayConstants::EncounterFacts() = nullptr;
    EXPECT_THROW(GameplayConstants::GetSizeFactor(character), OrvanEngine::NullReferenceException);
}
} // namespace Game::test
