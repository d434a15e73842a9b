// The game's data tables as the gameplay side reads them: cell values, the item
// catalogue and item stacks, the statistics record, and the character
// prototypes from their tables and texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Generic/TextValueParser.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"

namespace Game::test
{
namespace
{
using Pairs = std::vector<std::pair<std::string, int32_t>>;

TEST(TextValueParser, PairListsTakeTheDefaultOnlyWithoutSeparatorAndBadNumbersAsZero)
{
    // The default 5 goes to "b", which has no separator. "c" has one, so its unreadable value
    // becomes 0 and not the default.
    EXPECT_EQ(TextValueParser::ParseIntPairs("a=1;b;c=x", 5), (Pairs{{"a", 1}, {"b", 5}, {"c", 0}}));
    EXPECT_TRUE(TextValueParser::ParseIntPairs("", 5).empty());
    // A missing text is read like an empty one and gives no pairs.
    EXPECT_TRUE(TextValueParser::ParseIntPairs(std::nullopt, 5).empty());
    // The strip text goes before the split: a cell keeps its line's carriage return.
    EXPECT_EQ(TextValueParser::ParseIntPairs("a=1;b=2\r", 0), (Pairs{{"a", 1}, {"b", 2}}));
    // Without a separator the whole text is the key and the value is 0.
    const auto pair = TextValueParser::ParseIntPair("key");
    EXPECT_EQ(pair.first, NullableText("key"));
    EXPECT_EQ(pair.second, 0);
    EXPECT_EQ(TextValueParser::ParseIntPair(std::nullopt).first, std::nullopt);
    EXPECT_FLOAT_EQ(TextValueParser::ParseFloatPair("Damage=0.25").second, 0.25f);
    // Pairs are lenient: an unreadable number becomes 0 here, while the plain number readers throw
    // for it.
    EXPECT_FLOAT_EQ(TextValueParser::ParseFloatPair("Damage=much").second, 0.0f);
}

TEST(TextValueParser, ARepeatedMapKeyIsTheDuplicateKeyError)
{
    const OrderedDict<std::string, int32_t> map = TextValueParser::ParseIntMap("a=1;b=2", 0);
    EXPECT_EQ(map.Get("b"), 2);
    // A pair list keeps repeats, but a map refuses them with an error instead of letting the later
    // value win.
    EXPECT_THROW(TextValueParser::ParseIntMap("a=1;a=2", 0), OrvanEngine::ArgumentException);
}

TEST(TextValueParser, ListsKeepEmptyPiecesAndColoursDefaultToWhite)
{
    // An empty piece between two separators keeps its place, so later pieces do not shift. An
    // empty text is different: it gives no pieces, not one empty piece.
    EXPECT_EQ(TextValueParser::ParseList("sword;;shield"), (std::vector<std::string>{"sword", "", "shield"}));
    EXPECT_TRUE(TextValueParser::ParseList("").empty());
    const OrvanEngine::Color white = TextValueParser::ParseColor("");
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    // Six hex digits carry no alpha, so the colour comes out opaque.
    const OrvanEngine::Color red = TextValueParser::ParseColor("#FF0000");
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g + red.b, 0.0f);
    EXPECT_EQ(red.a, 1.0f);
}

// Numbers are read the same on every device: a point for the decimals and no
// thousands separators, so a comma-decimal language never changes a table.
TEST(TextValueParser, NumbersParseInTheInvariantFormAndFailLoudly)
{
    EXPECT_EQ(TextValueParser::ParseDouble(" 1.5 "), 1.5);
    EXPECT_EQ(TextValueParser::ParseDouble("-2e3"), -2000.0);
    // Empty and missing texts stand for 0 or false. A text that has content but is no number or
    // boolean throws.
    EXPECT_EQ(TextValueParser::ParseInt(""), 0);
    EXPECT_EQ(TextValueParser::ParseFloat(std::nullopt), 0.0f);
    EXPECT_FALSE(TextValueParser::ParseBool(""));
    EXPECT_TRUE(TextValueParser::ParseBool("True"));
    EXPECT_THROW(TextValueParser::ParseDouble("1,5"), OrvanEngine::FormatException);
    EXPECT_THROW(TextValueParser::ParseDouble("1,000.5"), OrvanEngine::FormatException);
    EXPECT_THROW(TextValueParser::ParseInt("seven"), OrvanEngine::FormatException);
    // The number is well formed but above the float maximum of about 3.4e38, so it is an overflow
    // and not a format error, and it does not turn into infinity.
    EXPECT_THROW(TextValueParser::ParseFloat("1e39"), OrvanEngine::OverflowException);
    EXPECT_THROW(TextValueParser::ParseBool("yes"), OrvanEngine::FormatException);
}

// Gives the item tests an empty inventory, known to the registry, and item tables holding a few
// made-up values. The tables are static, so they are reset both before and after each test.
struct ItemTablesTest : GameWorld
{
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    void SetUp() override
    {
        GameWorld::SetUp();
        ItemTables::Reset();
        // Definition 5 spans the item levels 3 to 10. The stack tests rely on both ends: a level
        // of 12 becomes 10, and a stack without a level starts at 3.
        ItemTables::Definitions().Set(5, {3, 10});
        // The setting is half its id, so a value read from it shows which id was asked for: id 3
        // gives 1.5.
        ItemTables::FloatSetting() = [](int32_t id) { return 0.5f * static_cast<float>(id); };
        ServiceRegistry::set_Inventory(inventory);
    }
    void TearDown() override
    {
        ServiceRegistry::ClearServices();
        ItemTables::Reset();
        GameWorld::TearDown();
    }
};

// The stars an item shows are its rarity record's id: none for the placeholder's 0,
// five at most (the special record's 9 and a hostile -4 stay on the row).
TEST(ItemStars, TheStarCountIsTheDefinitionIdKeptToTheFiveStarImages)
{
    // Clamped on both sides: 9 shows 5 stars and -4 shows none, while ids from 0 to 5 pass
    // through.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {9, 5}, {-4, 0}};
    for (const auto& [definition, stars] : cases)
    {
        Game::Item item;
        item.DefinitionId = definition;
        EXPECT_EQ(item.get_StarCount(), stars) << "definition " << definition;
    }
}

TEST_F(ItemTablesTest, ACatalogueKeepsTheLaterOfTwoEqualIdsAndListsBoth)
{
    ScriptLogCapture log;
    // The rows put two items with the id sword into different groups, and the blank line between
    // rows is skipped. Several rows stop before the last column, which is allowed.
    inventory->LoadText("sword\titem.sword\tWeapon\tRarity=rare;Set\tspr_sword\tsword;sword_glow\t2\tDamage;CritChance\tWeapons\titem.sword.text\n"
                        "\n"
                        "axe\titem.axe\tWeapon\t\t\t\t1\t\tWeapons\n"
                        "sword\titem.sword2\tWeapon\t\t\t\t2\t\tMaterials\n"
                        "ring\titem.ring\tCharm\t\t\t\t1\t\tArmour\n",
                        "Config/Items1");
    // Puts the item list in definition order. The list of ids keeps its load order, as the next
    // check shows.
    inventory->SortItems();
    EXPECT_EQ(inventory->get_ItemIds(), (std::vector<std::string>{"sword", "axe", "sword", "ring"}));
    ASSERT_EQ(inventory->get_Items().size(), 4u);
    // Counts distinct ids, so the two swords count once although both lists hold four entries.
    EXPECT_EQ(inventory->Count(), 3);
    // Lookup by id finds the later sword, the one filed under Materials.
    EXPECT_EQ(inventory->GetItem("sword")->GroupKind, ItemGroupKind::Materials);
    EXPECT_EQ(inventory->GetItem("nothing"), nullptr);
    // Definition 1 before 2; equal ids keep their load order.
    EXPECT_EQ(inventory->get_Items()[0]->Id, "axe");
    EXPECT_EQ(inventory->get_Items()[1]->Id, "ring");
    // The sorted list still holds the replaced sword, ahead of the later one because it was loaded
    // first.
    EXPECT_EQ(inventory->get_Items()[2]->GroupKind, ItemGroupKind::Weapons);
    const Game::Item& first = *inventory->get_Items()[2];
    EXPECT_EQ(first.Attributes->Get(ItemAttribute::Rarity), "rare");
    // "Set" has no separator, so the attribute exists with an empty value instead of being left
    // out.
    EXPECT_EQ(first.Attributes->Get(ItemAttribute::Set), "");
    EXPECT_EQ(*first.ResourceNames, (std::vector<std::string>{"sword", "sword_glow"}));
    ASSERT_EQ(first.Modifiers.Count(), 2);
    EXPECT_EQ(first.Modifiers.Entries[1].id, 3);
    // The row gives modifier names without values, so the value comes from the setting for the
    // modifier's id: 0.5 x 3 = 1.5.
    EXPECT_FLOAT_EQ(first.Modifiers.Entries[1].value, 1.5f);
    // The first sword and the axe. The later sword went to Materials, yet the replaced one stays
    // in this group.
    EXPECT_EQ(inventory->GetTypeGroup(ItemGroupKind::Weapons).Entries.size(), 2u);
    EXPECT_EQ(inventory->GetLevelRange(ItemGroupKind::Weapons), IntRange(1, 10));
    // Materials (26) have no group and say nothing; the armour group is not configured.
    EXPECT_EQ(MessagesWith(log, "group kind has no group").size(), 0u);
    EXPECT_EQ(inventory->GetTypeGroup(ItemGroupKind::Armour).Entries.size(), 1u);
}

TEST_F(ItemTablesTest, AnUnknownGroupOtherThanMaterialsWarnsOnceAndABadCellNamesItsLine)
{
    ItemTables::GroupKinds() = {1};
    ScriptLogCapture log;
    inventory->LoadText("ring\titem.ring\tCharm\t\t\t\t1\t\tCharms\nstone\titem.stone\tMaterial\t\t\t\t1\t\tMaterials\n", "Config/Items2");
    EXPECT_EQ(MessagesWith(log, "group kind has no group: Charms").size(), 1u);
    // The check above finds one message about Charms, and this one finds one message in total, so
    // the stone in Materials added none.
    EXPECT_EQ(MessagesWith(log, "group kind has no group").size(), 1u);
    try
    {
        // The first row ends after three cells and loads, so missing cells are no error. Lines are
        // counted from 1 and cells from 0: in the second row "seven" follows bad, name, Weapon and
        // three empty cells, which makes it cell 6.
        inventory->LoadText("ok\tname\tWeapon\nbad\tname\tWeapon\t\t\t\tseven\n", "Config/Items3");
        FAIL() << "a bad cell must not load";
    }
    catch (const OrvanEngine::FormatException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Config/Items3: line 2, cell 6"), std::string::npos) << e.what();
    }
}

TEST_F(ItemTablesTest, AStackLevelOutsideItsSpanIsClampedWithOneError)
{
    inventory->LoadText("helm\titem.helm\tArmour\t\t\t\t5\n", "Config/Items1");
    ScriptLogCapture log;
    // The last argument asks for item level 12, but definition 5 ends at 10. The stack takes the
    // nearest allowed level, logs one message and remains usable.
    ItemStack stack("helm", 1, 0, 1, nullptr, 12);
    EXPECT_EQ(stack.ItemLevel, 10);
    EXPECT_EQ(MessagesWith(log, "clamped").size(), 1u);
    ASSERT_TRUE(stack.get_Item());
    EXPECT_EQ(stack.get_Item()->Id, "helm");
    // Without a requested level the stack takes the lower end of its definition's span.
    ItemStack low("helm", 1, 0, 1, nullptr);
    EXPECT_EQ(low.ItemLevel, 3);
    // The placeholder resolves to its built-in item without a catalogue entry.
    ItemStack placeholder;
    // The id is assigned after construction, so the item has to be resolved by hand. The stacks
    // above were given their id in the constructor and needed no such call.
    placeholder.ItemId = ItemStack::kPlaceholderId;
    placeholder.ResolveItem();
    EXPECT_EQ(placeholder.get_Item()->Id, ItemStack::kPlaceholderId);
    EXPECT_EQ(placeholder.Tag, ItemTables::DefaultTag());
}

TEST_F(ItemTablesTest, RestoringACollectionDropsStacksWithoutIdAndKeepsTheOrder)
{
    inventory->LoadText("a\tn\tWeapon\t\t\t\t1\nb\tn\tCharm\t\t\t\t1\n", "Config/Items1");
    ItemCollection items;
    // Sets nothing but the id and does not resolve the item, so the items checked below must have
    // been looked up by Restore.
    auto make = [](std::string id) {
        auto s = std::make_shared<ItemStack>();
        s->ItemId = std::move(id);
        return s;
    };
    // A null stack and a stack with an empty id stand between two good ones. Both are removed, and
    // the rest close up in order.
    items.Stacks = {make("a"), nullptr, make(""), make("b")};
    items.Restore();
    ASSERT_EQ(items.Stacks.size(), 2u);
    EXPECT_EQ(items.Stacks[0]->get_Item()->Id, "a");
    EXPECT_EQ(items.Stacks[1]->get_Item()->Id, "b");
}

TEST_F(ItemTablesTest, ValidatingKeepsTheFirstModifiersAndUpgradesCountTheirCosts)
{
    inventory->LoadText("helm\titem.helm\tArmour\t\t\t\t5\naxe\titem.axe\tWeapon\t\t\t\t5\n", "Config/Items1");
    // Both modifiers are known and range from 0 to 0.5, so neither is dropped for lack of a
    // definition.
    ModifierDefinitions::Set(1, ModifierDefinition{.MinValue = 0.0f, .MaxValue = 0.5f});
    ModifierDefinitions::Set(2, ModifierDefinition{.MinValue = 0.0f, .MaxValue = 0.5f});
    ItemStack stack("helm", 1, 0, 1, nullptr, 3);
    // A premise of the check that follows: the score table gives 1 for level 3, in agreement with
    // the one modifier that validation leaves.
    ASSERT_EQ(At(ItemTables::ScoreTable(), 3), 1);
    // Three rolled entries come down to the first. Its 0.9 is brought down to the upper bound 0.5,
    // and neither the other modifier nor the repeat of id 1 takes its place.
    stack.RolledModifiers.Entries = {{1, 0.9f}, {2, 0.1f}, {1, 0.2f}};
    stack.ValidateModifiers(nullptr);
    ASSERT_EQ(stack.RolledModifiers.Count(), 1);
    EXPECT_EQ(stack.RolledModifiers.Entries[0].id, 1);
    EXPECT_EQ(stack.RolledModifiers.Entries[0].value, 0.5f) << "clamped into its range";
    // The definitions are static and no longer needed once the modifiers are validated.
    ModifierDefinitions::Clear();

    // Costs 1, 2, 3...: 4 bonus copies pay levels 1 and 2 (3) and hold 1 of the next 3.
    stack.BonusCount = 4;
    stack.UpgradeLevel = 2;
    EXPECT_EQ(stack.GetUpgradeProgress(), 1);
    EXPECT_FLOAT_EQ(stack.GetUpgradeFraction(), 1.0f / 3.0f);
    // With a cost of 0 there is nothing to divide by. The fraction then reads as full instead of
    // NaN or infinity.
    ItemTables::UpgradeCost() = [](int32_t) { return 0.0; };
    EXPECT_EQ(stack.GetUpgradeFraction(), 1.0f);

    // Equal definitions compare by load order; counts first.
    ItemStack axe("axe", 1, 0, 1, nullptr);
    // Both items have definition 5, and helm was loaded before axe, so helm sorts first.
    EXPECT_LT(stack.get_Item()->CompareTo(*axe.get_Item()), 0);
    axe.Count = 0;
    // The counts are 1 against 0, which decides the comparison even though load order alone would
    // put helm first.
    EXPECT_GT(stack.CompareTo(axe), 0);
}

TEST(LevelRecord, PlayTimeShowsWholeHoursAndMinutes)
{
    EnsureGameTestWorld();
    // The unit texts through a table of this case's own: the built-in defaults are added
    // once per process, so an earlier case's language change may have dropped them.
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(LevelRecord::kHoursKey, "h");
    texts->Add(LevelRecord::kMinutesKey, "min");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    LevelRecord r;
    // 7385 s is 2 x 3600 + 3 x 60 + 5. The 5 spare seconds are dropped and not rounded, just as 59
    // s shows 0 minutes.
    r.PlaySeconds = 7385;
    EXPECT_EQ(r.GetPlayTimeText(), "2 h 3 min");
    r.PlaySeconds = 59;
    EXPECT_EQ(r.GetPlayTimeText(), "0 h 0 min");
}

TEST(LevelRecord, TheFirstOfEqualTopCountsWinsAndAnEmptyTallyGivesThePlaceholder)
{
    EnsureGameTestWorld();
    LevelRecord r;
    r.CompletedCount = 4;
    std::vector<std::string> values = r.GetStatisticValues(false);
    // The checks below index into the list up to 16, so a wrong size must end the test here.
    ASSERT_EQ(values.size(), 19u);
    EXPECT_EQ(values[9], LevelRecord::kPlaceholder);
    EXPECT_EQ(values[16], LevelRecord::kPlaceholder);
    // Entry 16 shows the completed count just when the argument is true; with false it stays a
    // placeholder even though the count is 4.
    EXPECT_EQ(r.GetStatisticValues(true)[16], "4");
    // Fire and Melee tie at 3. Fire was entered first and wins, so a later equal count does not
    // replace the leader.
    r.ActionCountsByKind.Set("Fire", 3);
    r.ActionCountsByKind.Set("Melee", 3);
    r.ActionCountsByKind.Set("Ranged", 1);
    EXPECT_EQ(r.GetTopActionKind(), ActionKind::Fire);
    // The tallies are keyed by text, so a name that is no defeat category can get in. It is logged
    // once and gives None instead of an error.
    r.DefeatsByCategory.Set("Dragon", 2);
    ScriptLogCapture log;
    EXPECT_EQ(r.GetTopCategory(), DefeatCategory::None);
    EXPECT_EQ(MessagesWith(log, "no member").size(), 1u);
}

TEST(LevelRecord, MergeSumsKeepsMaximaAndUnitesButNotTheStart)
{
    EnsureGameTestWorld();
    LevelRecord a, b;
    a.StartedAt = 100;
    b.StartedAt = 900;
    a.DefeatCount = 2;
    b.DefeatCount = 3;
    a.HighestFloor = 7;
    b.HighestFloor = 4;
    a.ItemIds = {"x"};
    b.ItemIds = {"y", "x"};
    a.DefeatsByKind.Set("Beast", 1);
    b.DefeatsByKind.Set("Beast", 2);
    b.DefeatsByKind.Set("Demon", 5);
    // Counts add up (2 + 3 = 5), the highest floor keeps the larger 7, and item ids gain just
    // those not yet there, so x stays single. Tallies add up by key, and Demon, new to the target,
    // is taken over with its 5.
    a.Merge(b);
    EXPECT_EQ(a.StartedAt, 100);
    EXPECT_EQ(a.DefeatCount, 5.0);
    EXPECT_EQ(a.HighestFloor, 7);
    EXPECT_EQ(a.ItemIds, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(a.DefeatsByKind.Get("Beast"), 3);
    EXPECT_EQ(a.DefeatsByKind.Get("Demon"), 5);
    // Copying does take over the start time, unlike Merge, which leaves the target's own.
    const LevelRecord copy(b);
    EXPECT_EQ(copy.StartedAt, 900);
}

// Starts from an empty registry, so a test sees just the prototypes it loads itself.
struct PrototypeTablesTest : GameWorld
{
    CharacterPrototypeRegistry registry{CharacterPrototypeRegistry::Empty{}};
};

TEST_F(PrototypeTablesTest, InitializeSortsStatsAndSkipsNone)
{
    CharacterPrototype p;
    // Stats are entered by name and turned into typed stats by Initialize. The name None is
    // accepted and left out.
    p.StatValues.Set("None", 5);
    p.StatValues.Set("Attack", 12);
    p.StatValues.Set("MoveSpeed", 1.25);
    p.Initialize();
    EXPECT_FALSE(p.IntStats.ContainsKey(StatKind::None));
    EXPECT_EQ(p.GetStat(StatKind::Attack), 12.0);
    EXPECT_EQ(p.GetFloatStat(StatKind::MoveSpeed), 1.25f);
    EXPECT_FALSE(p.get_AssetRef());
    // A stat that was never given is an error, not 0. A prototype read from the character table
    // differs: there an empty stat cell is stored as 0.
    EXPECT_THROW(p.GetStat(StatKind::MaxHealth), OrvanEngine::KeyNotFoundException);
    CharacterPrototype bad;
    // A name that is no stat kind stops Initialize, so a misspelt stat cannot vanish unnoticed.
    bad.StatValues.Set("Speed", 1);
    EXPECT_THROW(bad.Initialize(), OrvanEngine::ArgumentException);
}

TEST_F(PrototypeTablesTest, CharacterTableLinesFillPrototypesCategoriesAndWeights)
{
    // The rat's row is filled to the end: column 14 is its health of 40, column 24 its spawn
    // weight of 7 and column 25 its radius of 0.4. The two rows also differ in column 12, None
    // against Alternate, which decides the side they are listed on.
    registry.LoadCharacterTable("rat\tname.rat\t\tBeast\tFighter\t3\tMelee\tSwarm\tswarm\t\t\tDamage\tNone\t1.5\t"
                                "40\t1.2\t1.5\t8\t0.1\t1.5\t0\t0\t1\t1\t7\t0.4\n"
                                "bat\tname.bat\t\tBeast\tFighter\t4\tMelee\tMelee\t\t\t\t\tAlternate\n",
                                "Config/Characters");
    ASSERT_TRUE(registry.Has("rat"));
    const CharacterPrototype& rat = *registry.Get("rat");
    EXPECT_EQ(rat.Category, CharacterCategory::Beast);
    EXPECT_EQ(rat.SecondTag, CharacterTag::Swarm);
    EXPECT_EQ(rat.AssetNames[0], NullableText("swarm"));
    EXPECT_EQ(rat.GetStat(StatKind::MaxHealth), 40.0);
    EXPECT_EQ(rat.GetFloatStat(StatKind::Threat), 1.0f);
    EXPECT_EQ(rat.GetStat(StatKind::SkillPower), 0.0);
    EXPECT_FLOAT_EQ(rat.Radius, 0.4f);
    // A line with cells only up to column 12: factor, stats, weight and radius 0.
    const CharacterPrototype& bat = *registry.Get("bat");
    EXPECT_EQ(bat.Factor, 0.0f);
    EXPECT_EQ(bat.GetStat(StatKind::Attack), 0.0);
    EXPECT_EQ(bat.Radius, 0.0f);
    EXPECT_EQ(CharacterSpawnWeights::PerCategory().Get(CharacterCategory::Beast).Get("rat"), 7);
    // A weight of 0 is still entered, so the bat can be found in the table.
    EXPECT_EQ(CharacterSpawnWeights::PerCategory().Get(CharacterCategory::Beast).Get("bat"), 0);
    // Side 1 lists option 0; it falls back to the other table, HasCategory does not.
    EXPECT_EQ(*registry.GetCategoryIds(1, CharacterCategory::Beast), (std::vector<std::string>{"rat"}));
    EXPECT_EQ(*registry.GetCategoryIds(2, CharacterCategory::Beast), (std::vector<std::string>{"bat"}));
    EXPECT_FALSE(registry.HasCategory(CharacterCategory::Undead, 1));
    // No prototype has this category on either side, so the result is null and not an empty list.
    // Callers have to test it before use.
    EXPECT_EQ(registry.GetCategoryIds(1, CharacterCategory::Undead), nullptr);
}

TEST_F(PrototypeTablesTest, ABadCellRaisesItsErrorNamingTheLineAndAnIdTwiceInACategoryIsTheDuplicateError)
{
    try
    {
        // Cells are counted from 0, so "three" in the sixth place is reported as cell 5. Lines are
        // counted from 1.
        registry.LoadCharacterTable("rat\tn\t\tBeast\tFighter\tthree\n", "Config/Characters");
        FAIL();
    }
    catch (const OrvanEngine::FormatException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Config/Characters: line 1, cell 5"), std::string::npos) << e.what();
    }
    CharacterPrototypeRegistry other{CharacterPrototypeRegistry::Empty{}};
    // The same id twice in one category throws when the two rows come from one table.
    EXPECT_THROW(other.LoadCharacterTable("rat\tn\t\tBeast\nrat\tn\t\tBeast\n", "Config/Characters"), OrvanEngine::ArgumentException);
    CharacterPrototypeRegistry empty{CharacterPrototypeRegistry::Empty{}};
    // An empty table is no error; it leaves no prototypes and no spawn weights.
    empty.LoadCharacterTable("", "Config/Characters");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(CharacterSpawnWeights::PerCategory().Count(), 0);
}

TEST_F(PrototypeTablesTest, CompanionLinesTakeFixedValuesAndStopLevelModifiersAtTheFirstEmptyKey)
{
    // A level modifier without a value takes the perk's setting (its maximum, 0.25).
    PerkCatalog::SetDefinitions(std::make_shared<PerkTable>(TextTable::FromText(
        "Health\t0.1\t0.25\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\ttrue\n", "Config/Perks")));
    // The wisp lists Damage=0.5 and Health, then an empty key that ends the list. The imp's first
    // key is empty, so its Health=1 and Damage=1 after it are never taken.
    registry.LoadCompanionTable("wisp\tname.wisp\t\tdesc.wisp\tFollower\t1\twisp_icon\tNone\tDamage=0.5\tHealth\t\t\t\t0.75\t2\t1.5\t4\t0.1\t1.5\t0\t0\t1\t1\n"
                                "imp\tname.imp\t\tdesc.imp\tFighter\t2\t\tNone\t\tHealth=1\tDamage=1\n",
                                "Config/Companions");
    const CharacterPrototype& wisp = *registry.Get("wisp");
    EXPECT_EQ(wisp.Category, CharacterCategory::Companion);
    EXPECT_FLOAT_EQ(wisp.Radius, 0.3f);
    // No column holds 999 or the radius of 0.3; companions get both as fixed values.
    EXPECT_EQ(wisp.GetStat(StatKind::MaxHealth), 999.0);
    EXPECT_EQ(wisp.GetFloatStat(StatKind::AttackRate), 1.5f);
    EXPECT_FLOAT_EQ(wisp.HeroFactor, 0.75f);
    ASSERT_EQ(wisp.LevelModifiers.get_Count(), 2);
    // Unlock levels follow the position in the list: the first modifier opens at level 2 and the
    // second at level 3.
    EXPECT_EQ(wisp.LevelModifiers.Entries[0].UnlockLevel, 2);
    EXPECT_FLOAT_EQ(wisp.LevelModifiers.GetPerk(0).value, 0.5f);
    EXPECT_EQ(wisp.LevelModifiers.Entries[1].UnlockLevel, 3);
    EXPECT_FLOAT_EQ(wisp.LevelModifiers.GetPerk(1).value, 0.25f);
    // The perk catalogue is static, so the test's table is taken out again once the values have
    // been checked.
    PerkCatalog::SetDefinitions(nullptr);
    EXPECT_TRUE(wisp.get_AssetRef());
    EXPECT_EQ(registry.Get("imp")->LevelModifiers.get_Count(), 0);
    // The first prototype of a kind gives its icon (none), even when a later one has one.
    EXPECT_TRUE(registry.FindIconOfKind(CharacterKind::Follower));
    EXPECT_FALSE(registry.FindIconOfKind(CharacterKind::Fighter));
    EXPECT_TRUE(wisp.LevelModifiers.IsUnlocked(2, 0));
    // At level 2 the first modifier is open. The one with the id 2 is in the list, as the next
    // check shows, but is still locked.
    EXPECT_FALSE(wisp.LevelModifiers.IsUnlockedById(2, 2));
    EXPECT_TRUE(wisp.LevelModifiers.ContainsId(2));
}

TEST_F(PrototypeTablesTest, AJsonPrototypeAlwaysHasRadiusPointThree)
{
    registry.LoadCharacterTable("golem\tn\t\tConstruct\tBrute\n", "Config/Characters");
    // Loads a second prototype under an id that the table already holds. Get then returns this
    // later one, whose health is 300, and the radius of 4 in the text is ignored.
    registry.LoadJson(R"({"Id":"golem","Kind":"Brute","Category":"Construct","Radius":4,"StatValues":{"MaxHealth":300,"AttackRate":0.5}})");
    EXPECT_FLOAT_EQ(registry.Get("golem")->Radius, 0.3f);
    EXPECT_EQ(registry.Get("golem")->GetStat(StatKind::MaxHealth), 300.0);
    // Both prototypes of the id are indexed.
    EXPECT_EQ(registry.GetKind(CharacterKind::Brute)->size(), 2u);
    EXPECT_EQ(registry.GetCategoryIds(1, CharacterCategory::Construct)->size(), 2u);
}

// The floor and stage tables against a hero, an enemy, a companion and a boss:
// each broken line gives its one problem, naming the table and the line.
struct FloorStageChecksTest : PrototypeTablesTest
{
    // Runs in the constructor, which comes before SetUp. The registry is a member of the base
    // fixture and already exists then.
    FloorStageChecksTest()
    {
        registry.LoadCharacterTable("hero\tn\t\tHero\tHero\n"
                                    "rat\tn\t\tBeast\tFighter\n"
                                    "golem\tn\t\tBoss\tBrute\n",
                                    "Config/Characters");
        registry.LoadJson(R"({"Id":"pet","Kind":"Follower","Category":"Companion"})");
    }
    // Builds one floor row and leaves open the four cells the check is about. The other cells are
    // filled alike for all cases, so a problem can come just from the cells given.
    static std::string Line(const std::string& categoryA, const std::string& categoryB, const std::string& entries, const std::string& preset)
    {
        return "f\tn\t1\t0\t0\t0\t\t" + categoryA + "\t" + categoryB + "\t" + entries + "\t\tNumbered\tCrypt\t" + preset + "\n";
    }
};

TEST_F(FloorStageChecksTest, AFloorNamesEnemyCategoriesPrototypeEntriesAndAPreset)
{
    const std::set<std::string> presets{"Crypt"};
    auto check = [&](const std::string& text) {
        return ConfigValidation::CheckFloors(TextTable::FromText("# header\n" + text, "Config/Floors"), registry, presets);
    };
    // An entry may leave out its weight, a trailing separator is harmless, and Boss counts as an
    // enemy category.
    EXPECT_EQ(check(Line("Beast", "", "rat=60;golem", "Crypt") + Line("Beast", "Boss", "rat=1;", "Crypt")), std::vector<std::string>{});
    // Each row breaks one thing and must give exactly one message. "Undead" is a category without
    // a prototype here, while "Beasts" is no category at all. "rat" alone is fine, but a weight
    // that is written must be a number above 0. The last case has no row, so its message names no
    // line.
    const struct
    {
        std::string line, problem;
    } cases[] = {
        {Line("Undead", "", "rat", "Crypt"), "Config/Floors: line 2: no enemy prototype has the category Undead"},
        {Line("Hero", "", "rat", "Crypt"), "Config/Floors: line 2: no enemy prototype has the category Hero"},
        {Line("Beast", "Companion", "rat", "Crypt"), "Config/Floors: line 2: no enemy prototype has the category Companion"},
        {Line("", "", "rat", "Crypt"), "Config/Floors: line 2: no category"},
        {Line("Beasts", "", "rat", "Crypt"), "Config/Floors: line 2: 'Beasts' is not a character category"},
        {Line("Beast", "", "", "Crypt"), "Config/Floors: line 2: the floor has no entries"},
        {Line("Beast", "", "bat=5", "Crypt"), "Config/Floors: line 2: the entry bat is no prototype"},
        {Line("Beast", "", "rat=x", "Crypt"), "Config/Floors: line 2: the entry rat has no weight"},
        {Line("Beast", "", "rat=0", "Crypt"), "Config/Floors: line 2: the entry rat has no weight"},
        {Line("Beast", "", "rat", "Cave"), "Config/Floors: line 2: the environment preset 'Cave' does not exist"},
        {"", "Config/Floors: no floor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.line), std::vector<std::string>{c.problem}) << c.line;
}

TEST_F(FloorStageChecksTest, AStageHasAnEnemyToDrawOrABoss)
{
    auto check = [&](const std::string& text) {
        return ConfigValidation::CheckStages(TextTable::FromText(text, "Config/ModeStages"), registry);
    };
    EXPECT_EQ(check("0\t0\t2\t3\tBeast;\t\t\t0\t0\ta\tb\tc\t\tCrypt\n"
                    "0\t1\t\t\t\tgolem\t\t0.5\t0\ta\tb\tc\tboss\tCrypt\n"),
              std::vector<std::string>{})
        << "an empty count range with a boss is a boss fight";
    // A range starting at 0 counts as no enemy even when it ends at 3, since a draw of 0 would
    // leave the stage empty. These rows stop after the boss cell, and the cells missing after it
    // are not reported.
    const struct
    {
        std::string line, problem;
    } cases[] = {
        {"0\t0\t2\t3\t\t\n", "Config/ModeStages: line 1: the stage has neither an enemy nor a boss"},
        {"0\t0\t0\t0\tBeast\t\n", "Config/ModeStages: line 1: the stage has neither an enemy nor a boss"},
        {"0\t0\t0\t3\tBeast\t\n", "Config/ModeStages: line 1: the stage has neither an enemy nor a boss"},
        {"0\t0\t2\t3\tUndead\t\n", "Config/ModeStages: line 1: no enemy prototype has the category Undead"},
        {"0\t0\t2\t3\tHero\t\n", "Config/ModeStages: line 1: no enemy prototype has the category Hero"},
        {"0\t0\t0\t0\t\tdragon\n", "Config/ModeStages: line 1: the boss dragon is no prototype"},
        {"0\t0\t4\t2\tBeast\t\n", "Config/ModeStages: line 1: the enemy count range '4' to '2' is not an ordered range"},
        {"0\t0\ttwo\t3\tBeast\t\n", "Config/ModeStages: line 1: the enemy count range 'two' to '3' is not an ordered range"},
        {"# only a header\n", "Config/ModeStages: no stage"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.line), std::vector<std::string>{c.problem}) << c.line;
}

// A stage's reward key has a definition, and what the mode's definitions draw
// is something its reward builder pays: a kill or a completed stage must not
// end in a missing key.
TEST_F(FloorStageChecksTest, AStagesRewardHasADefinitionAndEveryModeRewardLinePays)
{
    auto table = [](std::vector<WeightedTable::Entry> entries) {
        auto t = std::make_shared<WeightedTable>();
        t->Entries = std::move(entries);
        return t;
    };
    // Something drawn can be paid in three ways, and each gets one example: an item amount for
    // coins.small, an entry in Setting131 for chest.wood and a named definition for emote.1.
    BalanceConfig balance;
    balance.ItemFactorByName = std::make_shared<TextDoubleMap>();
    balance.ItemFactorByName->Add("coins.small", 1.0);
    balance.Setting131 = std::make_shared<TextDoubleMap>();
    balance.Setting131->Add("chest.wood", 1.0);
    AreaLayouts layouts;
    layouts.NamedSet = std::make_shared<OrderedDict<std::string, JsonValue>>();
    layouts.NamedSet->Add("emote.1", JsonValue("wisp"));
    // The second line has no name but a table of its own, so emote.1 is reached just by following
    // nested tables.
    layouts.ModeTable1 = table({{"coins.small", 3, nullptr}, {"", 1, table({{"emote.1", 1, nullptr}})}});
    layouts.ModeTable2 = table({{"chest.wood", 1, nullptr}});
    layouts.ModeTablesByName = std::make_shared<OrderedDict<std::string, TableRef>>();
    // The key must match the reward cell of the second stage row below. The first row leaves that
    // cell empty, which is allowed.
    layouts.ModeTablesByName->Add("boss", table({{"coins.small", 1, nullptr}}));
    const TextTable stages = TextTable::FromText("0\t0\t2\t3\tBeast\t\t\t0\t0\ta\tb\tc\t\tCrypt\n"
                                                 "0\t1\t\t\t\tgolem\t\t0.5\t0\ta\tb\tc\tboss\tCrypt\n",
                                                 "Config/ModeStages");
    EXPECT_EQ(ConfigValidation::CheckModeRewards(stages, layouts, balance), std::vector<std::string>{}) << "a nested table's line is drawn too";

    const TextTable unknown = TextTable::FromText("0\t1\t\t\t\tgolem\t\t0.5\t0\ta\tb\tc\tstage_boss\tCrypt\n", "Config/ModeStages");
    EXPECT_EQ(ConfigValidation::CheckModeRewards(unknown, layouts, balance),
              std::vector<std::string>{"Config/ModeStages: line 1: the reward stage_boss has no definition"});

    // Each table replaces the kill reward alone, and the rest stays valid, so one message is
    // expected. A table whose weights are all 0 counts as having nothing to draw, and a name
    // inside a nested table is checked like one at the top.
    const struct
    {
        TableRef killReward;
        std::string problem;
    } cases[] = {
        {nullptr, "Mode rewards: the kill reward is missing"},
        {table({{"coins.small", 0, nullptr}}), "Mode rewards: the kill reward has nothing to draw"},
        {table({{"coins.large", 1, nullptr}}), "Mode rewards: the kill reward draws coins.large, which has no amount in the balance"},
        {table({{"shards.4", 1, nullptr}}), "Mode rewards: the kill reward draws shards.4, which has no amount in the balance"},
        {table({{"", 1, table({{"gold", 1, nullptr}})}}),
         "Mode rewards: the kill reward draws gold, which is neither a content definition nor an item line"},
    };
    for (const auto& c : cases)
    {
        layouts.ModeTable1 = c.killReward;
        EXPECT_EQ(ConfigValidation::CheckModeRewards(stages, layouts, balance), std::vector<std::string>{c.problem}) << c.problem;
    }
}

TEST_F(PrototypeTablesTest, APrototypeTextSetsItsAiType)
{
    // The AI type comes from the prototype's text. The table row for the rat stops before that
    // column and leaves it at 0.
    registry.LoadJson(R"({"Id":"warden","Kind":"Hero","Category":"Hero","AiType":8})");
    registry.LoadCharacterTable("rat\tn\t\tBeast\tFighter\n", "Config/Characters");
    EXPECT_EQ(registry.Get("warden")->AiType, 8);
    EXPECT_EQ(registry.Get("rat")->AiType, 0) << "the table has no AI type: no behaviour";
}
// The special kind and texts come from the character table's last two columns;
// the check refuses a special fighter whose ability would never fire.
TEST_F(PrototypeTablesTest, ASpecialFighterMustBeAbleToUseItsAbility)
{
    // Builds a full row whose last three cells are the AI type, the special kind and its texts.
    // The cells before them are the same for all fighters here.
    auto line = [](const std::string& id, int32_t ai, int32_t kind, const std::string& texts) {
        return id + "\tn\t\tUndead\tFighter\t10\tMelee\tNone\t\t\t\tNone\tNone\t1\t90\t0.9\t1.5\t8\t0.02\t1.5\t0\t0\t0.9\t1.2\t0\t0.45\t" +
               std::to_string(ai) + "\t" + std::to_string(kind) + "\t" + texts + "\n";
    };
    // There are skill rows for Whirl and Totem alone. Dash and Cleave below are known names
    // without a row, while Spin is no ability name at all.
    const SkillTable skills(TextTable::FromText("Whirl\t0\t8\t2\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt\tt\tt\tt\t\n"
                                                "Totem\t0\t12\t6\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt\tt\tt\tt\t\n",
                                                "Config/Skills"));
    const OrvanEngine::Ref<SkillsSection29> triggers = OrvanEngine::New<SkillsSection29>();
    // Empties the section first, so ability 2 is the one with a trigger entry whatever a new
    // section starts with.
    triggers->value4->Clear();
    triggers->value4->Add({2, {1, 0.5f, false, 1, 1, 1.0f, 0.0f}});
    const std::vector<int32_t> order{2, 14};

    // Three fighters without a problem. Kind 19 needs a trigger entry for its ability, which Whirl
    // has. Kind 20 passes with Totem, which has none, and a fighter of kind 0 needs nothing.
    registry.LoadCharacterTable(line("warden", 14, 19, "Whirl") + line("caller", 14, 20, " Totem ; ") + line("plain", 1, 0, ""), "Config/Characters");
    EXPECT_EQ(registry.Get("warden")->SpecialKind, 19);
    EXPECT_EQ(registry.Get("caller")->SpecialParameters, (std::vector<std::string>{"Totem", ""})) << "texts are trimmed, empty ones kept";
    EXPECT_EQ(registry.Get("plain")->SpecialKind, 0);
    EXPECT_EQ(ConfigValidation::CheckSpecialFighters(registry, skills, order, *triggers), std::vector<std::string>{});

    const struct
    {
        std::string line, problem;
    } cases[] = {
        {line("w", 8, 19, "Whirl"), "character w: a special ability with AI type 8, which never uses it"},
        {line("w", 14, 19, ""), "character w: its special ability names no ability kind"},
        {line("w", 14, 19, "Spin"), "character w: its special ability names no ability kind"},
        {line("w", 14, 19, "Totem"), "character w: the ability 14 has no trigger entry, so it never fires"},
        {line("w", 14, 19, "Dash"), "character w: the ability 3 has no skill row"},
        {line("c", 14, 20, "Whirl;Nonsense"), "character c: the perk Nonsense is no perk with a modifier definition"},
        {line("c", 14, 20, "Cleave"), "character c: the ability 1 has no skill row"},
    };
    for (const auto& c : cases)
    {
        // The ids w and c come back in several cases, so each case loads its row into a registry
        // of its own.
        CharacterPrototypeRegistry one{CharacterPrototypeRegistry::Empty{}};
        one.LoadCharacterTable(c.line, "Config/Characters");
        std::vector<std::string> problems = ConfigValidation::CheckSpecialFighters(one, skills, order, *triggers);
        EXPECT_FALSE(problems.empty()) << c.line;
        // Guards front(), which must not be called on an empty vector. The failure is noted above,
        // and the remaining cases still run.
        if (!problems.empty())
        {
            EXPECT_EQ(problems.front(), c.problem) << c.line;
        }
    }
    // A summoner's ability outside the skill order has no cooldown.
    CharacterPrototypeRegistry early{CharacterPrototypeRegistry::Empty{}};
    early.LoadCharacterTable(line("c", 14, 20, "Totem"), "Config/Characters");
    // The same caller row passed with the order 2, 14. With 14 taken out, that missing place is
    // the one problem left.
    EXPECT_EQ(ConfigValidation::CheckSpecialFighters(early, skills, {2}, *triggers),
              std::vector<std::string>{"character c: the summoner's ability 14 is not in the skill order, so it has no cooldown"});
}
} // namespace
} // namespace Game::test
