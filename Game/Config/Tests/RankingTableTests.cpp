// The ranking defaults and tiers, and the floor-modifier numbers that need a rule.
#include <gtest/gtest.h>

#include "Game/Config/RankingTables.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::test
{
namespace
{
// A loaded table with the keys (the built-in defaults register once per run, so
// this test leaves them alone).
struct Rankings : GameWorld
{
    // The text table is static state. Setting the two keys here gives the tests known words
    // whatever table was in place before.
    void SetUp() override
    {
        GameWorld::SetUp();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        texts->Add(RankingDefaults::kDefaultNameKey, "Wanderer");
        texts->Add("Ranking.Rival1", "Orsolya the Bold");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
    }
    void TearDown() override
    {
        // The earlier table goes back before the base world is torn down, so the two test names do
        // not reach later tests.
        saved.Restore();
        GameWorld::TearDown();
    }
    // Built with the fixture, which is before SetUp installs the test table.
    SavedTextTable saved;
};
} // namespace

TEST_F(Rankings, ACustomNameIsNeitherBlankNorTheDefaultNameInAnyCase)
{
    const std::string standard = LocalizedText::Get(RankingDefaults::kDefaultNameKey);
    // The cases below are all measured against this word, so the test stops here if the key does
    // not resolve to it.
    ASSERT_EQ(standard, "Wanderer");
    // The comparison ignores case and surrounding spaces, so "WANDERER" and "Wanderer " still
    // count as the default. It covers the whole name, so "Wanderers" is custom, and a null or
    // blank name is not.
    const std::pair<NullableText, bool> cases[] = {
        {std::nullopt, false}, {std::string("   "), false}, {std::string("WANDERER"), false}, {std::string("Wanderer "), false},
        {std::string("Ada"), true}, {std::string("Wanderers"), true}};
    for (const auto& [name, custom] : cases)
        EXPECT_EQ(RankingDefaults::IsCustomName(name), custom) << (name ? *name : "null");
}

TEST_F(Rankings, RivalsShowTheirLocalisedNamesAndTiersTheirKinds)
{
    const auto& rivals = RankingDefaults::RivalEntries();
    EXPECT_EQ(rivals[0].Level, 590);
    EXPECT_EQ(rivals[8].Level, 10);
    EXPECT_EQ(rivals[0].Rank, -1);
    EXPECT_EQ(rivals[0].DisplayName(), "Orsolya the Bold") << "the text of the key, not the key";
    RankingEntry own;
    // A rival's name is looked up by key, while this literal name is shown as it is but cut from
    // 40 characters to 32.
    own.Name = std::string(40, 'x');
    EXPECT_EQ(own.DisplayName().size(), 32u);
    EXPECT_EQ(RankingDefaults::MaxEntries, 100);

    // A threshold counts as reached when met exactly: 0 reaches the first tier, 99.99 misses the
    // second and 100 reaches it. The kinds are returned in tier order, so 100 gives 11 and then 1.
    EXPECT_TRUE(RankingTiers::IsReached(&RankingTiers::Tiers()[0], 0));
    EXPECT_FALSE(RankingTiers::IsReached(&RankingTiers::Tiers()[1], 99.99));
    EXPECT_EQ(RankingTiers::GetReachedKinds(100), (std::vector<int32_t>{11, 1}));
    EXPECT_EQ(RankingTiers::GetReachedKinds(50), std::vector<int32_t>{11});
    EXPECT_THROW(RankingTiers::IsReached(nullptr, 1), OrvanEngine::NullReferenceException);
}

TEST_F(Rankings, FloorModifierBonusesRoundHalvesToEvenAndStopAtZero)
{
    EXPECT_EQ(FloorModifier22Constants::BonusAmount(true, 10), 3);
    EXPECT_EQ(FloorModifier22Constants::BonusAmount(false, 10), 0) << "the modifier is off";
    EXPECT_EQ(FloorModifier23Constants::BonusAmount(true, -10), 0) << "not below 0";
    // Factor is a mutable static that other tests also see. The checks before the restore are
    // EXPECTs, which carry on after a failure; an ASSERT among them could leave 0.5 behind.
    const float saved = FloorModifier23Constants::Factor;
    FloorModifier23Constants::Factor = 0.5f;
    // One half is exact in binary, so 5 × 0.5 and 7 × 0.5 are true ties. Rounding halves up would
    // give 3 for the first, which is what tells the two rules apart.
    EXPECT_EQ(FloorModifier23Constants::BonusAmount(true, 5), 2) << "2.5 to the even 2";
    EXPECT_EQ(FloorModifier23Constants::BonusAmount(true, 7), 4) << "3.5 to the even 4";
    FloorModifier23Constants::Factor = saved;
    EXPECT_DOUBLE_EQ(FloorModifier18Constants::Factor * FloorModifier1Constants::Factor, 1.875);
}
} // namespace Game::test
