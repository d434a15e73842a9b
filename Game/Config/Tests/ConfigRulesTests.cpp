// The configuration's rules over the dungeon levels and the inventory: level
// keys and the next populated level (and the milestones that follow them), the
// difficulty rating, the area layouts' table choice, and the catalogue
// overrides of the balance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/AreaLayouts.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/TextTable.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
// The order of keys is the order of the levels. The other two lists name the keys that count as
// populated or marked, and a key in neither is simply an empty level.
struct FloorLevelsStandIn final : IFloorLevels
{
    std::vector<std::string> keys;
    std::vector<std::string> populated, marked;
    bool modeRun = false;
    // Counts the HasEntries calls, so that a test can show an answer was given without a lookup.
    int asked = 0;
    const std::vector<std::string>& LevelKeys() override { return keys; }
    bool HasEntries(const std::string& key) override
    {
        ++asked;
        for (const std::string& k : populated)
            if (k == key)
                return true;
        return false;
    }
    bool IsMarked(const std::string& key) override
    {
        for (const std::string& k : marked)
            if (k == key)
                return true;
        return false;
    }
    bool CurrentFloorIsModeRun() override { return modeRun; }
};

struct InventoryStandIn final : IInventoryTables
{
    // One table is returned for whatever group is asked, so a test can compare pointers and see
    // the weights written into it.
    std::shared_ptr<WeightedTable> gear = std::make_shared<WeightedTable>();
    std::shared_ptr<WeightedTable> GetTypeGroup(int32_t) override { return gear; }
    // The results 2 and 7 are the keys the area layout test gives weights to.
    int32_t GetDefinitionValue(const std::string& itemName) override { return itemName == "Sword" ? 2 : 7; }
};

// Makes a new table at each call, so tables with similar content are still told apart by their
// pointers.
TableRef TableOf(std::vector<std::pair<std::string, int32_t>> entries)
{
    auto t = std::make_shared<WeightedTable>();
    for (auto& [name, weight] : entries)
        t->Entries.push_back({name, weight, nullptr});
    return t;
}

struct ConfigRules : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        floors = std::make_shared<FloorLevelsStandIn>();
        // With ten keys, level n has the key at index (n - 1) mod 10: level 11 gives index 0,
        // "floor1".
        for (int i = 1; i <= 10; ++i)
            floors->keys.push_back("floor" + std::to_string(i));
        GameplaySeams::FloorLevels() = floors;
        inventory = std::make_shared<InventoryStandIn>();
        GameplaySeams::Inventory() = inventory;
        // The order matters: the listed kinds are derived from the catalogue, so they are rebuilt
        // after it is filled. Of these rows Equipment and Rune end up listed and Coins does not.
        BalanceConfig::Catalog() = std::make_shared<KindCatalog>(KindCatalog::Empty{});
        BalanceConfig::Catalog()->Fill(TextTable::FromText("Coins\tCurrency\nEquipment\tItem\nRune\tGear\n", "Config/Kinds"));
        BalanceConfig::RebuildListedKinds();
    }
    void TearDown() override
    {
        // The seams and the catalogue are static, so anything left in them would reach the next
        // test.
        GameplaySeams::Clear();
        BalanceConfig::Catalog() = nullptr;
        BalanceConfig::ListedKinds() = nullptr;
        GameWorld::TearDown();
    }
    std::shared_ptr<FloorLevelsStandIn> floors;
    std::shared_ptr<InventoryStandIn> inventory;
};
} // namespace

TEST_F(ConfigRules, LevelKeysWrapAndTheNextPopulatedLevelLeadsTheMilestones)
{
    EXPECT_EQ(LevelTables::GetLevelKey(11), "floor1");
    EXPECT_EQ(LevelTables::GetLevelKey(0), "floor10") << "level 0 is the last key";
    // The populated list is still empty here, so the true answer cannot come from it.
    EXPECT_TRUE(LevelTables::IsPopulatedLevel(0));
    EXPECT_EQ(floors->asked, 0) << "level 0 without consulting the registry";
    EXPECT_FALSE(LevelTables::GetBandName(4));
    EXPECT_TRUE(LevelTables::IsBandNameEmpty(4));
    EXPECT_FALSE(LevelTables::IsBandNameEmpty(0));

    floors->populated = {"floor3", "floor8"};
    EXPECT_EQ(LevelTables::FirstPopulatedLevelFrom(1), 3);
    // Levels 9 to 12 have the keys floor9, floor10, floor1 and floor2, none of them populated.
    // Level 13 has index 12 mod 10 = 2, which is floor3.
    EXPECT_EQ(LevelTables::FirstPopulatedLevelFrom(9), 13) << "wraps to floor3 of the next round";
    // Milestones from level 1 every 5 levels: 3, then the first populated from 8 is 8, then 13.
    BalanceConfig b;
    // A level at or below the start level is answered with the start level itself, so 0 keeps that
    // shortcut out of the levels asked below.
    b.MilestoneStartLevel = 0;
    b.MilestoneAStart = 1;
    b.MilestoneAStep = 5;
    EXPECT_EQ(b.NextMilestoneLevelA(2), 3);
    EXPECT_EQ(b.NextMilestoneLevelA(4), 8);
    EXPECT_EQ(b.NextMilestoneLevelA(9), 13);
    EXPECT_TRUE(b.IsMilestoneLevelA(8));
    EXPECT_FALSE(b.IsMilestoneLevelA(9));
    floors->populated.clear();
    // With nothing populated, a search that only moved to the next level would wrap round the ten
    // keys for good, so it has to stop and raise.
    EXPECT_THROW(LevelTables::FirstPopulatedLevelFrom(1), OrvanEngine::InvalidOperationException) << "no endless search";
}

TEST_F(ConfigRules, TheDifficultyRatingLabelsTheRatioAtItsBounds)
{
    BalanceConfig b;
    // These factors and inputs make the ratio of a fight without a boss equal to G, so each case
    // can state its ratio directly.
    b.EnemyHealthFactor = 3;
    b.KindMultiplier1 = 1;
    b.KindMultiplier2 = 1;
    b.EnemyAttackFactor = 1;
    RatingInputs in;
    in.A = in.B = in.C = in.E = in.F = 1;
    struct Case
    {
        double G;
        bool boss;
        const char* label;
    };
    // A ratio that lies exactly on a bound belongs to the higher band: 2 gets label 1 and 1.33
    // gets label 2, while 1.3299 drops to label 3. The boss case stays just below 2, as 1.4 x 1.4
    // = 1.96.
    const Case cases[] = {{2, false, GameplayConstants::RatingLabel1},    // exactly 2
                          {1.33, false, GameplayConstants::RatingLabel2}, // exactly 1.33
                          {1.3299, false, GameplayConstants::RatingLabel3},
                          {4.5, false, GameplayConstants::RatingLabel0},
                          {1, true, GameplayConstants::RatingLabel2}};   // 1.4 on both sides: 1.96
    for (const Case& c : cases)
    {
        in.G = c.G;
        in.boss = c.boss;
        EXPECT_STREQ(GameplayConstants::LabelForRatio(GameplayConstants::RatingRatio(in, b)), c.label) << c.G << (c.boss ? " boss" : "");
    }
    in.G = 2;
    in.boss = false;
    // G = 2 alone gives the ratio 2, so the difference of 0.6 comes from D and n.
    in.D = 0.1;
    in.n = 2;   // minus the divisor 3 x 0.1 x 2
    EXPECT_NEAR(GameplayConstants::RatingRatio(in, b), 2 - 0.6, 1e-12);
    // D and n keep their values, so the sum starts from 1.4. P is 1.25 and divides twice: 1.4 /
    // 1.5625 = 0.896.
    in.t = 10;
    in.u = 2;   // P = 1 + 0.5 x 0.5, on both sides
    EXPECT_NEAR(GameplayConstants::RatingRatio(in, b), 1.4 / 1.25 / 1.25, 1e-6);
    // The index runs against the label numbers: label 3 has index 0 and label 0 has index 3.
    EXPECT_EQ(GameplayConstants::GetRatingIndex(std::string(GameplayConstants::RatingLabel3)), 0);
    EXPECT_EQ(GameplayConstants::GetRatingIndex(std::string(GameplayConstants::RatingLabel0)), 3);
    // A missing label and an unknown one raise the same exception; neither falls back to an index.
    EXPECT_THROW(GameplayConstants::GetRatingIndex(std::nullopt), OrvanEngine::ArgumentException);
    EXPECT_THROW(GameplayConstants::GetRatingIndex(std::string("rating.other")), OrvanEngine::ArgumentException);
}

TEST_F(ConfigRules, AreaLayoutsChooseTheTableByKindIndexModeAndInventory)
{
    AreaLayouts layouts;
    layouts.TablesByKind = std::make_shared<OrderedDict<ContentKind, TableRef>>();
    const TableRef treasure = TableOf({{"chest", 1}});
    const TableRef modeTreasure = TableOf({{"mode chest", 1}});
    layouts.TablesByKind->Set(ContentKind::Treasure, treasure);
    layouts.TablesByKind->Set(ContentKind::ModeTreasure, modeTreasure);
    layouts.Kind16Table1 = TableOf({{"a", 1}});
    layouts.Kind16Table2 = TableOf({{"b", 1}});
    layouts.Kind16Table3 = TableOf({{"c", 1}});
    EXPECT_EQ(layouts.GetTable(7, 0), treasure);
    // The arguments of the next call are unchanged, so the different table shows that the floor is
    // asked at each call.
    floors->modeRun = true;
    EXPECT_EQ(layouts.GetTable(7, 0), modeTreasure) << "a mode run draws kind 19's table";
    EXPECT_EQ(layouts.GetTable(16, 0), layouts.Kind16Table1);
    EXPECT_EQ(layouts.GetTable(16, 1), layouts.Kind16Table2);
    EXPECT_EQ(layouts.GetTable(16, 2), layouts.Kind16Table3);
    // The count matches the indices 0 to 2 accepted above.
    EXPECT_EQ(AreaLayouts::GetCount(16), 3);
    EXPECT_EQ(AreaLayouts::GetCount(5), 1);

    // A listed kind (an item) is the inventory's table, weighted by definition value.
    layouts.WeightByDefinitionValue = std::make_shared<OrderedDict<int32_t, int32_t>>();
    layouts.WeightByDefinitionValue->Set(2, 40);
    layouts.WeightByDefinitionValue->Set(7, 5);
    // Both weights start at 0, so those read below must have been written by GetTable: Sword has
    // value 2 and gets 40, Shield has value 7 and gets 5.
    inventory->gear->Entries = {{"Sword", 0, nullptr}, {"Shield", 0, nullptr}};
    const TableRef items = layouts.GetTable(static_cast<int32_t>(ContentKind::Equipment), 0);
    // The weights are written into the inventory's own table, not into a copy, so whoever else
    // holds that table sees them too.
    ASSERT_EQ(items, inventory->gear);
    EXPECT_EQ(items->Entries[0].Weight, 40);
    EXPECT_EQ(items->Entries[1].Weight, 5);
    EXPECT_EQ(items->TotalWeight(), 45);

    ScriptLogCapture log;
    // Relic is neither a listed kind in this catalogue nor a key of TablesByKind. The failure is
    // both logged and raised.
    EXPECT_THROW(layouts.GetTable(static_cast<int32_t>(ContentKind::Relic), 0), OrvanEngine::KeyNotFoundException);
    EXPECT_EQ(MessagesWith(log, "no table for content kind 8").size(), 1u);
}

TEST_F(ConfigRules, CatalogueOverridesGoOnAFreshlyReadKindTable)
{
    // The kind table the fresh catalogue reads: Rune is listed gear, Coins a currency.
    OrvanEngine::scripttest::TestResourceFile file{"kinds.assets"};
    file.AddText(1, "Kinds", "Coins\tCurrency\nRune\tGear\n");
    file.AddPath("config/kinds", 1); // resource paths are stored lower-case
    ASSERT_TRUE(file.Open("kinds"));
    // Whatever an earlier override run left in the catalogue is gone after the next one.
    BalanceConfig::Catalog()->Set(ContentKind::Gems, KindEntry{KindCategory::Collectible, {}});
    EXPECT_TRUE(BalanceConfig::IsListedType(static_cast<int32_t>(ContentKind::Rune)));
    EXPECT_FALSE(BalanceConfig::IsListedType(static_cast<int32_t>(ContentKind::Coins)));
    BalanceConfig b;
    KindEntry relic;
    relic.Category = KindCategory::Collectible;
    relic.Info.Name = "Relic";
    b.OverrideValues.Set("Relic", relic);
    KindEntry gems;
    gems.Category = KindCategory::Currency;
    b.OverrideValues.Set("Gems", gems);
    // The names are separated by commas, and the space after a comma is not part of the name. A
    // name without a value is logged and skipped, and the others still apply.
    b.OverrideNames = "Relic, Gems, Nothing";
    ScriptLogCapture log;
    b.ApplyCatalogOverrides();
    EXPECT_EQ(MessagesWith(log, "'Nothing' has no value").size(), 1u);
    // The four are Coins, Rune, Relic and Gems. Equipment, which SetUp had put in, is gone, so the
    // table was read again and not merely added to.
    ASSERT_EQ(BalanceConfig::Catalog()->Count(), 4) << "the table's two kinds and the two overrides";
    EXPECT_EQ(BalanceConfig::Catalog()->Get(ContentKind::Relic).Info.Name, "Relic");
    EXPECT_TRUE(BalanceConfig::IsListedType(static_cast<int32_t>(ContentKind::Relic)));
    EXPECT_TRUE(BalanceConfig::IsListedType(static_cast<int32_t>(ContentKind::Rune))) << "the table's kinds stay";
    EXPECT_EQ(BalanceConfig::KindIdsOf(KindCategory::Currency),
              (std::vector<int32_t>{static_cast<int32_t>(ContentKind::Coins), static_cast<int32_t>(ContentKind::Gems)}));
    EXPECT_EQ(BalanceConfig::Catalog()->Get(ContentKind::Gems).Category, KindCategory::Currency) << "an override replaces";

    b.ApplyCatalogOverrides();
    EXPECT_EQ(BalanceConfig::Catalog()->Count(), 4) << "a second run does not accumulate";

    BalanceConfig none;
    none.ApplyCatalogOverrides();
    // Reading the table again without overrides would leave 2 kinds, so 4 shows that the catalogue
    // was not rebuilt.
    EXPECT_EQ(BalanceConfig::Catalog()->Count(), 4) << "no names: the catalogue stays";
    file.Close();
}
} // namespace Game::test
