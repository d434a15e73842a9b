// The encounter rating, the size factor and the cast pose through stand-in
// character facts: the rating passes the boss flag on and reads the current balance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/ConfigTables.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Answers the questions GameplayConstants asks about characters with values a test can set, and
// records the level and prototype name it was asked for. It ignores the boss flag, so a rating
// that changes with that flag changes because of the code under test and not because of different
// inputs.
struct EncounterFactsStandIn final : IEncounterFacts
{
    RatingInputs inputs;
    bool enemy = true, following = false;
    int32_t prototype = 5;
    // Stays at -1 until inputs are gathered, which lets a test show that no rating was attempted.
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
        // The accessor returns the shared slot itself, so assigning to it publishes the facts. The
        // fixture keeps its own pointer to the same object, and tests can change the answers after
        // publishing.
        GameplayConstants::EncounterFacts() = facts;
    }
    // The slots and the configuration outlive a single test. Clearing them here, including those
    // that just some tests fill, lets the next test begin with nothing published, which the
    // NullReferenceException checks depend on.
    void TearDown() override
    {
        GameplayConstants::EncounterFacts() = nullptr;
        GameplayConstants::CastPoseFacts() = nullptr;
        GameplayConstants::CurrentFloorFacts() = nullptr;
        GameplayConstants::KindDescribers() = nullptr;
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
    // SetUp has already published the facts, so the missing configuration is what throws; this has
    // to run before SetConfig.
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
    // The rating comes back as a C string, so the text is compared and not the pointer.
    EXPECT_STREQ(GameplayConstants::RateEncounter(player, 3, false, "Goblin"), GameplayConstants::RatingLabel3);
    EXPECT_EQ(facts->askedLevel, 3);
    EXPECT_EQ(facts->askedPrototype, "Goblin");
    EXPECT_STREQ(GameplayConstants::RateEncounter(player, 3, true, "Goblin"), GameplayConstants::RatingLabel2) << "1.4 on both sides: 1.96";
}

TEST_F(EncounterRating, TheCharacterKeyIsTheCharactersRatingOnTheFloorAndNamesItsChanceIncrement)
{
    auto config = std::make_shared<GameConfig>();
    config->Balance.EnemyHealthFactor = 3;
    config->Balance.KindMultiplier1 = 1;
    config->Balance.KindMultiplier2 = 1;
    config->Balance.EnemyAttackFactor = 1;
    config->Balance.RatingDivisor = 0;
    ConfigProvider::Current().SetConfig(config);
    facts->inputs.A = facts->inputs.B = facts->inputs.C = facts->inputs.E = facts->inputs.F = facts->inputs.G = 1;
    const std::string plain = Game::ConfigTables::GetCharacterKey(player, 7, false, "Ogre");
    EXPECT_EQ(facts->askedLevel, 7) << "the floor number is the rated level";
    EXPECT_EQ(facts->askedPrototype, "Ogre");
    EXPECT_EQ(plain, GameplayConstants::RatingLabel3);
    const std::string content = Game::ConfigTables::GetCharacterKey(player, 7, true, "Ogre");
    EXPECT_EQ(content, GameplayConstants::RatingLabel2) << "the floor's content flag rates as a boss";
    // The labels double as keys of this table. Changing a label without its row would make at()
    // throw. The increments grow with the label number: 0.005 for label 0, 0.015 for label 2 and
    // 0.025 for label 3.
    const std::map<std::string, float>& increments = FeatureSettings::RateByRating();
    EXPECT_FLOAT_EQ(increments.at(plain), 0.025f);
    EXPECT_FLOAT_EQ(increments.at(content), 0.015f);
    EXPECT_FLOAT_EQ(increments.at(GameplayConstants::RatingLabel0), 0.005f);
}

TEST_F(EncounterRating, TheSizeFactorGrowsEnemiesButNotTheExemptPrototypes)
{
    struct Case
    {
        bool enemy, following;
        int32_t prototype;
        float factor;
    };
    // An enemy starts at 1.5, and the following flag multiplies that by 1.05 to 1.575. Prototype 7
    // has 1.75 instead, and prototype 25 stays at 1 even with both flags set. The last case shows
    // that the following flag does nothing for a character that is not an enemy.
    for (const Case& c : {Case{true, true, 5, 1.5f * 1.05f}, Case{true, false, 5, 1.5f}, Case{true, false, 7, 1.75f}, Case{true, true, 25, 1.0f},
                          Case{false, true, 5, 1.0f}})
    {
        facts->enemy = c.enemy;
        facts->following = c.following;
        facts->prototype = c.prototype;
        EXPECT_FLOAT_EQ(GameplayConstants::GetSizeFactor(character), c.factor) << c.enemy << c.following << c.prototype;
    }
    // Comes last because it empties the slot the loop reads; the fixture's own pointer still holds
    // the object, so it is the unpublished slot that throws.
    GameplayConstants::EncounterFacts() = nullptr;
    EXPECT_THROW(GameplayConstants::GetSizeFactor(character), OrvanEngine::NullReferenceException);
}
} // namespace Game::test

namespace Game::test
{
namespace
{
// A character at (1, 0, 2) whose transform turns a quarter about y and doubles:
// (x, y, z) -> (2z, 2y, -2x); its view's anchors as set.
struct CastPoseStandIn final : ICastPoseFacts
{
    bool hasAnchor = false, hasSecond = false;
    OrvanEngine::Vector3 anchor;
    float second = 0;
    OrvanEngine::Vector3 GetPosition(const Character&) override { return OrvanEngine::Vector3(1, 0, 2); }
    OrvanEngine::Vector3 TransformVector(const Character&, const OrvanEngine::Vector3& v) override
    {
        // Turns and scales without adding the position, as suits offsets and directions; the
        // character's (1, 0, 2) has to be added separately.
        return OrvanEngine::Vector3(2 * v.z, 2 * v.y, -2 * v.x);
    }
    bool TryGetCastAnchorOffset(const Character&, OrvanEngine::Vector3& offset) override
    {
        // Without an anchor the output is left as it was, so the caller must go by the returned
        // flag and supply its own default.
        if (hasAnchor)
            offset = anchor;
        return hasAnchor;
    }
    bool TryGetSecondAnchorValue(const Character&, float& value) override
    {
        if (hasSecond)
            value = second;
        return hasSecond;
    }
};
} // namespace

// Hand-derived: the flat direction to (4, 7, 6) is (0.6, 0, 0.8); the transformed
// (0, 0, -1) is (-2, 0, 0); the default offset (0, 1.5, 1.5) transforms to (3, 3, 0).
TEST_F(EncounterRating, ACastStartsAtTheAnchorScaledByTheSizeFactorAndAimsFlat)
{
    auto pose = std::make_shared<CastPoseStandIn>();
    OrvanEngine::Vector3 origin, flat;
    // Starts at -1 so that the first case, which has no second anchor, shows that GetCastPose
    // writes 0 itself instead of leaving the caller's value.
    float value = -1;
    EXPECT_THROW(GameplayConstants::GetCastPose(character, 4, 7, 6, origin, flat, value), OrvanEngine::NullReferenceException)
        << "no character views published";
    GameplayConstants::CastPoseFacts() = pose;
    struct Case
    {
        bool enemy, anchor, second;
        float x, y, z;
        OrvanEngine::Vector3 origin;
        float value;
    };
    // The origin is the sum of the position, the transformed offset, the transformed (0, 0, -1)
    // and the flat direction. For the first case that is (1, 0, 2) + (3, 3, 0) + (-2, 0, 0) +
    // (0.6, 0, 0.8) = (2.6, 3, 2.8). The third case has the target's x and z equal to the
    // character's, so the last term is zero and the sum is (2, 3, 2).
    const Case cases[] = {
        // Not an enemy: size 1, no anchor: the default offset.
        {false, false, false, 4, 7, 6, OrvanEngine::Vector3(2.6f, 3, 2.8f), 0},
        // An enemy of prototype 5 with the following flag: 1.575; the anchor (0, 2, 0) -> (0, 6.3, 0).
        {true, true, true, 4, 7, 6, OrvanEngine::Vector3(-0.4f, 6.3f, 2.8f), 0.25f},
        // A target straight above: no flat direction.
        {false, false, false, 1, 9, 2, OrvanEngine::Vector3(2, 3, 2), 0},
    };
    for (const Case& c : cases)
    {
        facts->enemy = c.enemy;
        // Set for the non-enemies as well, whose size still has to come out as 1.
        facts->following = true;
        facts->prototype = 5;
        pose->hasAnchor = c.anchor;
        // The anchor is filled in even when hasAnchor is false, so using it regardless of the flag
        // would show up as a wrong origin.
        pose->anchor = OrvanEngine::Vector3(0, 2, 0);
        pose->hasSecond = c.second;
        pose->second = 0.25f;
        GameplayConstants::GetCastPose(character, c.x, c.y, c.z, origin, flat, value);
        // The origin adds up rounded products such as 2 * 2 * 1.575, so it gets a small tolerance,
        // while the two outputs below are compared exactly.
        EXPECT_NEAR(origin.x, c.origin.x, 1e-5f) << c.enemy << c.anchor;
        EXPECT_NEAR(origin.y, c.origin.y, 1e-5f) << c.enemy << c.anchor;
        EXPECT_NEAR(origin.z, c.origin.z, 1e-5f) << c.enemy << c.anchor;
        // The second output is the target point with its height replaced by 1.5, whether the
        // target stood at 7 or at 9; it is not the unit direction used for the origin.
        EXPECT_EQ(flat, OrvanEngine::Vector3(c.x, 1.5f, c.z));
        EXPECT_EQ(value, c.value);
    }
    GameplayConstants::CastPoseFacts() = nullptr;
}
} // namespace Game::test

namespace Game::test
{
namespace
{
struct CurrentFloorStandIn final : ICurrentFloorFacts
{
    bool named = true, content = false;
    // Has to be set before the floor is rated, because GetPlayer dereferences it.
    Player* player = nullptr;
    bool HasName() override { return named; }
    int32_t GetLevel() override { return 7; }
    bool HasContent() override { return content; }
    std::string GetEnemyPrototype() override { return "Bat"; }
    Player& GetPlayer() override { return *player; }
};
// Records each kind that reaches it, so a test can tell a kind that was filtered out beforehand
// from one that was described.
struct KindDescribersStandIn final : IKindDescribers
{
    std::vector<int32_t> asked;
    NullableText Describe(int32_t kind, AnyObject) override
    {
        asked.push_back(kind);
        return "kind " + std::to_string(kind);
    }
};
} // namespace

TEST_F(EncounterRating, TheCurrentFloorIsRatedByItsLevelContentAndEnemyAndOnlyTwoKindsAreDescribed)
{
    EXPECT_THROW(GameplayConstants::RateCurrentFloor(), OrvanEngine::NullReferenceException) << "no gameplay model published";
    auto floor = std::make_shared<CurrentFloorStandIn>();
    floor->player = &player;
    GameplayConstants::CurrentFloorFacts() = floor;
    auto config = std::make_shared<GameConfig>();
    config->Balance.EnemyHealthFactor = 3;
    config->Balance.KindMultiplier1 = config->Balance.KindMultiplier2 = config->Balance.EnemyAttackFactor = 1;
    ConfigProvider::Current().SetConfig(config);
    facts->inputs.A = facts->inputs.B = facts->inputs.C = facts->inputs.E = facts->inputs.F = facts->inputs.G = 1;
    // The name is checked before anything is gathered: the result is null and askedLevel keeps its
    // -1.
    floor->named = false;
    EXPECT_EQ(GameplayConstants::RateCurrentFloor(), nullptr) << "a floor without a name has no rating";
    EXPECT_EQ(facts->askedLevel, -1);
    floor->named = true;
    floor->content = true;
    EXPECT_STREQ(GameplayConstants::RateCurrentFloor(), GameplayConstants::RatingLabel2) << "content rates as a boss: 1.96";
    EXPECT_EQ(facts->askedLevel, 7);
    EXPECT_EQ(facts->askedPrototype, "Bat");
    GameplayConstants::CurrentFloorFacts() = nullptr;

    // No describer is published yet, which separates the two paths: kind 18 returns nothing
    // without looking for one, while kind 19 needs one and throws.
    EXPECT_EQ(GameplayConstants::DescribeKind(18, nullptr), std::nullopt) << "not asked, so no describer is needed";
    EXPECT_THROW(GameplayConstants::DescribeKind(19, nullptr), OrvanEngine::NullReferenceException);
    auto describers = std::make_shared<KindDescribersStandIn>();
    GameplayConstants::KindDescribers() = describers;
    EXPECT_EQ(GameplayConstants::DescribeKind(20, nullptr), NullableText("kind 20"));
    EXPECT_EQ(GameplayConstants::DescribeKind(21, nullptr), std::nullopt);
    // Kind 21 came back empty without being passed on; kinds 18 and 19 were tried before this
    // describer existed, so 20 is the sole entry.
    EXPECT_EQ(describers->asked, (std::vector<int32_t>{20}));
    GameplayConstants::KindDescribers() = nullptr;

    const OrderedDict<int32_t, KindPresentation>& kinds = GameplayConstants::PresentationByKind();
    // The count is asserted first because EntryAt(19) below needs twenty entries.
    ASSERT_EQ(kinds.Count(), 20);
    // EntryAt goes by position and Get by kind, and the two differ: position 0 holds kind 2,
    // although kind 1 is in the table as well.
    EXPECT_EQ(kinds.EntryAt(0).first, 2);
    EXPECT_EQ(kinds.EntryAt(19).first, 22) << "in table order";
    EXPECT_EQ(kinds.Get(1).Layer, 3);
    EXPECT_TRUE(kinds.Get(17).Emphasised);
    EXPECT_FALSE(kinds.Get(16).Emphasised);
    EXPECT_EQ(kinds.Get(16).Size, 20.0f);
    EXPECT_EQ(kinds.Get(9).Share, 0.6f);
}
} // namespace Game::test
