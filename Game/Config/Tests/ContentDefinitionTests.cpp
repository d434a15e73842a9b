// The content definitions: both tables' shape, the lookups' order and misses,
// the currency packs, the typed draw and the data checks over the tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
using ContentDefinitions = GameWorld;

// Rows are addressed by position here, so inserting or reordering a row in either table shifts the
// expected indices even when the content stays the same.
TEST_F(ContentDefinitions, TheTablesHoldSevenProductsAndFiftyTwoDefinitionsWithTheirSharedSprites)
{
    const auto& products = RewardBuilder::Products();
    const auto& defs = RewardBuilder::Definitions();
    // Wrong sizes end the test at these two asserts, which keeps the fixed indices below, up to
    // products[6] and defs[51], inside the tables.
    ASSERT_EQ(products.size(), 7u);
    ASSERT_EQ(defs.size(), 52u);
    EXPECT_EQ(products[0].Id, RewardBuilder::SpecialId);
    // Both arrays start at product 1, since product 0 is the special one and no pack: i = 3
    // compares products[3] with gems[2] = 600 and counts[2] = 6.
    const double gems[] = {100, 275, 600, 1250, 3250, 6900};
    const int32_t counts[] = {2, 4, 6, 8, 12, 16};
    for (int i = 1; i < 7; ++i)
    {
        EXPECT_EQ(products[i].Contents.at(static_cast<CurrencyKind>(2)), gems[i - 1]);
        EXPECT_EQ(products[i].Count, counts[i - 1]);
        EXPECT_TRUE(products[i].IsPack);
    }
    EXPECT_FALSE(products[0].IsPack);
    EXPECT_EQ(products[6].Price, 79.99);
    // The rows that share a sprite, and two that must not.
    EXPECT_EQ(defs[12].Display, defs[11].Display);
    EXPECT_EQ(defs[13].Display, defs[9].Display);
    EXPECT_EQ(defs[14].Display, defs[8].Display);
    // Rows 13 and 14 borrow the sprites of rows 9 and 8, so this keeps the two pairs apart.
    EXPECT_NE(defs[8].Display, defs[9].Display);
    EXPECT_EQ(defs[36].Display, products[2].Display);
    EXPECT_EQ(defs[49].Display, defs[47].Display);
    EXPECT_NE(defs[48].Display, defs[47].Display);
    EXPECT_EQ(defs[41].Display->Sheet(), SpriteRef::kSecondSheet);
    // A row may have no sprite at all, so Display has to be tested before it is dereferenced.
    EXPECT_FALSE(defs[3].Display.has_value());
    EXPECT_EQ(defs[45].Param, 15);
    EXPECT_EQ(defs[50].Param, 18);
    EXPECT_EQ(defs[24].Tier, 3);
    EXPECT_EQ(defs[29].Level, 5);
    EXPECT_EQ(defs[51].Type, 19);
    EXPECT_EQ(defs[0].Count2, 1);
}

TEST_F(ContentDefinitions, LookupsSearchTheDefinitionsFirstAndMissesGiveNone)
{
    EXPECT_EQ(RewardBuilder::FindDefinition(""), nullptr);
    EXPECT_EQ(RewardBuilder::FindDefinition("no.such"), nullptr);
    EXPECT_EQ(RewardBuilder::FindDefinition("Chest.wood"), nullptr) << "ids are case-sensitive";
    // Addresses are compared, not contents: the lookup has to hand out the table's own row, and
    // the table has to stay in the same place between calls.
    EXPECT_EQ(RewardBuilder::FindDefinition("chest.wood"), &RewardBuilder::Definitions()[0]);
    // An id missing from the definitions falls through to the products, while the general lookup
    // stops after the definitions and gives null for the same id.
    EXPECT_EQ(RewardBuilder::FindDefinition("product.gems3"), &RewardBuilder::Products()[3]);
    EXPECT_EQ(RewardBuilder::FindGeneralDefinition("product.gems3"), nullptr);
    EXPECT_EQ(RewardBuilder::FindProduct("chest.wood"), nullptr);
    EXPECT_TRUE(RewardBuilder::IsDefinitionId("pet.4"));
    EXPECT_FALSE(RewardBuilder::IsDefinitionId(RewardBuilder::SpecialId));
    // The special product counts here too, although its IsPack is false, so the two are not
    // interchangeable.
    for (const ContentDefinition& p : RewardBuilder::Products())
        EXPECT_TRUE(RewardBuilder::IsCurrencyPack(p)) << p.Id;
    for (const ContentDefinition& d : RewardBuilder::Definitions())
        EXPECT_FALSE(RewardBuilder::IsCurrencyPack(d)) << d.Id;
    const std::vector<std::string> ids = RewardBuilder::GetProductIds();
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_EQ(ids.front(), RewardBuilder::SpecialId);
    EXPECT_EQ(ids.back(), "product.gems6");
}

TEST_F(ContentDefinitions, ATypedDrawTakesOneOfThatTypesRowsAndAnAbsentTypeIsOutOfRange)
{
    // The queued values stand in for chance and are used in order: 0 yields special.icon3 and 3
    // yields special.icon16, so the number in an id is not its draw position.
    ScopedRandomSource draws;
    for (int32_t pick : {0, 3})
        draws.QueueInt(pick);
    EXPECT_EQ(RewardBuilder::PickRandomOfType(7).Id, "special.icon3");
    EXPECT_EQ(RewardBuilder::PickRandomOfType(7).Id, "special.icon16");
    EXPECT_EQ(draws.Draws(), 2);
    // Row 51 has type 19, so the type numbers have a gap at 18: a number below the highest type
    // can still have no rows.
    EXPECT_THROW(RewardBuilder::PickRandomOfType(18), OrvanEngine::IndexOutOfRangeException);
}

TEST_F(ContentDefinitions, TheBuiltInTablesPassTheContentCheck)
{
    // An empty list means no complaints; comparing whole lists makes a failure print the messages
    // themselves.
    EXPECT_EQ(ConfigValidation::CheckContent(), std::vector<std::string>{});
}
} // namespace Game::test
