// Random item stacks and upgrade prices: a stack made for the player with its
// drawn bonus count and floor level, the roller's level weights, the upgrade
// cost calculator's fixed and geometric prices, and the modifier table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/UpgradeCostCalculator.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemRoller.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/ContentGrants.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// Checks item stack creation, level rolls, content grants, upgrade prices and the modifier table
// against values worked out by hand. The fixtures register a small catalogue, a config and one
// player, then place test doubles into process-wide slots that the tested code reads. Random
// results are pinned by queued draws or by giving a single level a non-zero weight. Because those
// slots outlive a test, TearDown restores or clears them, and the derived grant fixture clears its
// own slot before calling this one. The area key and modifier table tests need no fixture; the
// latter empties its shared table at both ends.
struct ItemRollTest : GameWorld
{
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    // Holds the process-wide modifier roll found at set-up, so that TearDown can put it back
    // instead of leaving the slot empty for whatever runs next.
    std::function<std::optional<IdValuePair>(ItemType, const ModifierSet&, Player*)> savedRoll;

    void SetUp() override
    {
        GameWorld::SetUp();
        ItemTables::Reset();
        ItemRollRanges::Reset();
        // Definition 5 spans item levels 3 to 10. The helm row loaded below points at it through
        // its last cell, so a helm made without a given level starts at 3.
        ItemTables::Definitions().Set(5, {3, 10});
        ServiceRegistry::set_Inventory(inventory);
        ConfigProvider::Current().SetConfig(config);
        // Stacks roll no modifiers here, whatever an earlier set-up installed.
        savedRoll = ItemStack::RollModifier();
        ItemStack::RollModifier() = nullptr;
        // Cells are split by tabs, so the empty ones count: they keep the 5 in cell 6. Dropping a
        // tab would shift the definition id into another column.
        inventory->LoadText("helm\titem.helm\tArmour\t\t\t\t5\n", "Config/Items1");
        player->characters.push_back(std::make_shared<Character>());
    }
    void TearDown() override
    {
        ItemStack::RollModifier() = savedRoll;
        // These slots may hold objects or lambdas that a test installed. They are emptied while
        // the base world is still up, and the base tear-down runs last.
        IItemRollFacts::Current() = nullptr;
        CostCalculator::Current() = nullptr;
        UpgradeCostCalculator::RunPriceFactor() = nullptr;
        ConfigProvider::Current().Reset();
        ServiceRegistry::ClearServices();
        ItemRollRanges::Reset();
        ItemTables::Reset();
        GameWorld::TearDown();
    }
    // Relies on SetUp having added one character; the index is not checked.
    Character& Hero() { return *player->characters[0]; }
};

TEST_F(ItemRollTest, ANegativeBonusIsDrawnAroundTheHerosBestStackAndClampedAtZero)
{
    const Game::Item& helm = *inventory->GetItem("helm");
    {
        // Best stack 0, draw 0: 0 + 0 - 1 is clamped to 0; floor index -1 + 1 + draw 1.
        ScopedRandomSource random;
        // Queue order matters: the bonus draw is taken first, the floor draw second. Swapped, the
        // bonus would still clamp to 0 (0 + 1 - 1), but the floor level would come out as 0
        // instead of 1.
        random.QueueInt(0);
        random.QueueInt(1);
        ItemStackRef stack = ItemStack::Create(helm, *player, std::nullopt, -1);
        EXPECT_EQ(stack->BonusCount, 0);
        EXPECT_EQ(stack->FloorLevel, 1);
        EXPECT_EQ(stack->Count, 1);
        EXPECT_EQ(stack->ItemLevel, 3);
        // Two draws in all: bonus and floor. The missing item level is filled from the low end of
        // the span without a draw, and the disabled modifier roll takes none either.
        EXPECT_EQ(random.Draws(), 2);
    }
    {
        // A best armour stack of 2 + 3 and the top draw 2: 6; a given count is kept without a draw.
        auto held = std::make_shared<ItemStack>("helm", 2, 3, 1, nullptr);
        Hero().Items.Stacks.push_back(held);
        // Floor index 4 with a floor draw of 0 gives floor level 4 + 1 + 0 = 5, the value checked
        // on the second stack.
        player->floorIndex = 4;
        ScopedRandomSource random;
        random.QueueInt(2);
        random.QueueInt(0);
        EXPECT_EQ(ItemStack::Create(helm, *player, 7, -1)->BonusCount, 6);
        // One value is enough here: the first stack used up both queued draws, and a given bonus
        // of 9 leaves just the floor to draw.
        random.QueueInt(0);
        ItemStackRef given = ItemStack::Create(helm, *player, 7, 9);
        EXPECT_EQ(given->BonusCount, 9);
        EXPECT_EQ(given->FloorLevel, 5);
        EXPECT_EQ(given->ItemLevel, 7);
    }
}

// Stands in for the game's level rules. Level 5 on floor 12 with the flag set passes; level 7,
// floor 11 or a cleared flag fails. It also keeps received stacks as "id@level" text, so that
// tests can compare the order and number of records.
struct AllowFourToSix final : IItemRollFacts
{
    std::vector<std::string> recorded;
    bool IsItemLevelAllowed(Player&, int32_t level, int32_t floorNumber, bool flag) override { return floorNumber == 12 && flag && level >= 4 && level <= 6; }
    void RecordReceivedItem(Player&, const ItemStack& stack) override { recorded.push_back(stack.ItemId + "@" + std::to_string(stack.ItemLevel)); }
};
// A constant bonus keeps the expected counts independent of the random source.
struct BonusOfTwo final : IItemBonusSource
{
    int32_t GetBonusCount(const Game::Item&) override { return 2; }
};

// The helm's span of 3 to 10 is cut by the facts to 4, 5 and 6, whose weights are 0, 4 and 0.
// Level 5 is therefore certain without queueing a draw.
TEST_F(ItemRollTest, TheRollerWeighsOnlyTheAllowedLevelsAndRecordsTheStackItPutsIntoTheReward)
{
    auto facts = std::make_shared<AllowFourToSix>();
    IItemRollFacts::Current() = facts;
    auto weights = std::make_shared<OrderedDict<int32_t, int32_t>>();
    // Weights cover the whole span, so a level absent from the roller's table was removed by the
    // facts and not by a gap here. Levels 4 and 6 remain in that table although their weight is 0.
    for (int32_t level = 3; level <= 10; ++level)
        weights->Set(level, level == 5 ? 4 : 0);
    Core::ServiceRegistry::get_AreaLayouts().WeightByDefinitionValue = weights;
    Reward reward;
    BonusOfTwo bonus;
    ItemStackRef stack = ItemRoller::get_Instance().RollIntoReward(reward, "helm", *player, 12, true, bonus);
    const OrderedDict<int32_t, int32_t>& used = ItemRoller::get_Instance().get_Weights();
    ASSERT_EQ(used.Count(), 3);
    EXPECT_TRUE(used.ContainsKey(4) && used.ContainsKey(5) && used.ContainsKey(6));
    EXPECT_EQ(stack->ItemLevel, 5) << "the only weighted level";
    EXPECT_EQ(stack->BonusCount, 2);
    ASSERT_EQ(reward.itemStacks.size(), 1u);
    // Compares pointers: the reward must hold the very stack that was returned, not an equal one.
    EXPECT_EQ(reward.itemStacks[0], stack);
    EXPECT_EQ(facts->recorded, (std::vector<std::string>{"helm@5"}));
    // A roll over an item the catalogue lacks stops before anything is put in.
    EXPECT_THROW(ItemRoller::get_Instance().RollIntoReward(reward, "nothing", *player, 12, true, bonus), OrvanEngine::NullReferenceException);
    EXPECT_EQ(reward.itemStacks.size(), 1u);
}

// ---- Content grants ------------------------------------------------------------------------

struct GrantRecord final : IContentGrantFacts
{
    std::vector<std::string> applied;
    bool MatchesDefinition(const std::string& id) override { return id == "perk_fury"; }
    void ApplyDefinition(Reward&, const std::string& id, int32_t floorNumber, bool, Player&) override
    {
        applied.push_back("definition " + id + " " + std::to_string(floorNumber));
    }
    // Claims perk_fury as well, on purpose. As both lookups match that id, the recorded text shows
    // which one is asked first.
    bool MatchesEntry(const std::string& id) override { return id == "chest" || id == "perk_fury"; }
    void ApplyEntry(Reward&, const std::string& id, int32_t floorNumber, bool, Player&) override
    {
        applied.push_back("entry " + id + " " + std::to_string(floorNumber));
    }
    // Charms only.
    bool IsItemTypeAllowed(Player&, ItemType type, bool forced) override { return forced && type == ItemType::Charm; }
    int32_t ItemLevelCap() override { return 9; }
};

// Adds two items so that the three spans meet the allowed levels 4 to 6 differently: the sword (1
// to 3) lies wholly below, the ring (4 to 8) starts inside, and the helm (3 to 10) starts below
// but reaches in.
struct ContentGrantTest : ItemRollTest
{
    std::shared_ptr<AllowFourToSix> rolls = std::make_shared<AllowFourToSix>();
    std::shared_ptr<GrantRecord> grants = std::make_shared<GrantRecord>();
    BonusOfTwo bonus;
    void SetUp() override
    {
        // Must come first: the base set-up resets the item tables and would wipe definitions 6 and
        // 7 if they were set before it.
        ItemRollTest::SetUp();
        ItemTables::Definitions().Set(6, {1, 3});
        ItemTables::Definitions().Set(7, {4, 8});
        inventory->LoadText("sword\titem.sword\tWeapon\t\t\t\t6\nring\titem.ring\tCharm\t\t\t\t7\n", "Config/Items2");
        IItemRollFacts::Current() = rolls;
        IContentGrantFacts::Current() = grants;
        auto weights = std::make_shared<OrderedDict<int32_t, int32_t>>();
        // A rolled catalogue item always comes at level 5.
        for (int32_t level = 1; level <= 10; ++level)
            weights->Set(level, level == 5 ? 1 : 0);
        Core::ServiceRegistry::get_AreaLayouts().WeightByDefinitionValue = weights;
    }
    void TearDown() override
    {
        IContentGrantFacts::Current() = nullptr;
        ItemRollTest::TearDown();
    }
    // Builds a table in which the ids have equal weight, in the order given. That order matters
    // where an unqueued draw picks the first candidate.
    static WeightedTable Entry(std::initializer_list<const char*> ids)
    {
        WeightedTable table;
        for (const char* id : ids)
            table.Entries.push_back(WeightedTable::Entry{id, 1, nullptr});
        return table;
    }
    // Renders stacks as "id@level+bonus", such as "helm@5+2", so one comparison covers item,
    // level, bonus and order.
    std::vector<std::string> Granted(const Reward& reward) const
    {
        std::vector<std::string> out;
        for (const ItemStackRef& s : reward.itemStacks)
            out.push_back(s->ItemId + "@" + std::to_string(s->ItemLevel) + "+" + std::to_string(s->BonusCount));
        return out;
    }
};

TEST_F(ContentGrantTest, AnIdIsADefinitionFirstThenATableEntryThenACatalogueItemAndAnythingElseIsOnlyLogged)
{
    Reward reward;
    ScriptLogCapture log;
    // All five ids share one reward and one log, so the checks below also show what did not
    // happen: the no-entry id leaves nothing applied and nothing granted, and perk_fury and chest
    // put no stack into the reward.
    for (const char* id : {ContentGrantHelper::kNoEntryId, "perk_fury", "chest", "helm", "dragon"})
        ContentGrantHelper::GrantById(reward, id, 12, true, *player, 3, bonus);
    EXPECT_EQ(grants->applied, (std::vector<std::string>{"definition perk_fury 12", "entry chest 12"})) << "the definition wins over the entry";
    EXPECT_EQ(Granted(reward), std::vector<std::string>{"helm@5+2"}) << "an item at an allowed level of its span, with the context's bonus";
    EXPECT_EQ(rolls->recorded, std::vector<std::string>{"helm@5"});
    EXPECT_EQ(MessagesWith(log, std::string(ContentGrantHelper::kUnknownIdMessage) + "dragon").size(), 1u);
}

TEST_F(ContentGrantTest, ARandomItemIsOneThePlayerMayHaveElseAnyOfTheEntryElseAGeneratedOne)
{
    ContentGrantHelper& helper = ContentGrantHelper::get_Instance();
    struct Case
    {
        WeightedTable entry;
        std::vector<std::string> granted;
        bool warned;
        const char* what;
    };
    // Levels 4 to 6 are allowed: the ring's span 4 to 8 gives 6; the helm (3 to 10)
    // fails its minimum and the sword (1 to 3) has no allowed level at all (0).
    // Unqueued draws give their minimum: the first candidate, the first generated item.
    const Case cases[] = {
        {Entry({"helm", "ring", "missing"}), {"ring@6+2"}, false, "the charm passes both rules"},
        {Entry({"sword"}), {"sword@1+2"}, false, "no id passes: any of them, at no allowed level (clamped into its span)"},
        {Entry({"missing", "dragon"}), {"helm@5+2"}, true, "no id names an item: a generated one at the level drawn, 5"},
    };
    for (const Case& c : cases)
    {
        Reward reward;
        ScriptLogCapture log;
        // A new source for each case keeps draws queued for one case from reaching the next.
        ScopedRandomSource random;
        if (c.warned)
            random.QueueInt(4);
        // The recorder belongs to the fixture and is shared by the cases; without clearing it, the
        // count of one below would fail from the second case on.
        rolls->recorded.clear();
        helper.GrantRandomItem(reward, 12, c.entry, true, *player, 7, bonus);
        ASSERT_EQ(reward.itemStacks.size(), 1u) << c.what;
        EXPECT_EQ(rolls->recorded.size(), 1u) << c.what;
        EXPECT_EQ(Granted(reward), c.granted) << c.what;
        // The warning ends with the number passed to the grant call, 7 here, and must be absent
        // when an item of the entry was used.
        EXPECT_EQ(MessagesWith(log, std::string(ContentGrantHelper::kGeneratedWarning) + "7").size(), c.warned ? 1u : 0u) << c.what;
    }
    // The upper bound is passed before the lower one. Between 10 and 1 the allowed levels are 6, 5
    // and 4, and the highest wins. A result of 0 means that no level in the range is allowed, as
    // with 3 down to 1.
    EXPECT_EQ(ContentGrantHelper::FindAllowedItemLevel(*player, 10, 1, 12, true), 6);
    EXPECT_EQ(ContentGrantHelper::FindAllowedItemLevel(*player, 3, 1, 12, true), 0);
    EXPECT_EQ(ContentGrantHelper::FindAllowedItemLevel(*player, 6, 4, 11, true), 0) << "another floor allows nothing";
}

TEST(AreaKeyTest, AKeyIsAnExactMemberNameOfTheAreaLayoutsKinds)
{
    EXPECT_EQ(AreaKey::Parse("Chest"), ContentKind::Chest);
    EXPECT_TRUE(AreaKey::IsValid("Chest"));
    // Empty text, a number, the wrong case and a near miss are all refused. IsValid and Parse must
    // agree: what the first rejects, the second throws on.
    for (const std::string& bad : {std::string(), std::string("5"), std::string("chest"), std::string("Chests")})
    {
        EXPECT_FALSE(AreaKey::IsValid(bad)) << "'" << bad << "'";
        EXPECT_THROW(AreaKey::Parse(bad), OrvanEngine::ArgumentException) << "'" << bad << "'";
    }
}

TEST_F(ItemRollTest, ASavedStackOfAnItemTheCatalogueLacksIsDroppedWithAWarningNamingIt)
{
    // Sets the id without consulting the catalogue, which is how a stack naming an unknown item
    // can exist at all.
    const auto stack = [](const std::string& id) {
        auto s = std::make_shared<ItemStack>();
        s->ItemId = id;
        s->Count = 1;
        return s;
    };
    // The unknown stack sits between two good ones, so removing it must neither skip nor lose a
    // neighbour.
    Hero().Items.Stacks = {stack("helm"), stack("ghost"), stack("helm")};
    Hero().EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon), std::make_shared<EquipmentSlot>(EquipmentSlotKind::Armour)};
    Hero().PrototypeName = "hero_knight";
    Hero().EquipmentSlots[0]->Stack = stack("spectre");
    Hero().EquipmentSlots[1]->Stack = stack("helm");
    OrvanEngine::scripttest::ScriptLogCapture log;
    // The load's step for each character (its prototype is not registered here: an error of its own).
    Hero().ResolvePrototype();
    std::vector<std::string> repairs;
    // The search from position 0 is a starts-with test. A repair logged at another severity gets a
    // suffix that makes the comparison below fail visibly, and any other message mentioning the
    // catalogue fails at once.
    for (const OrvanEngine::scripttest::ScriptLogRecord& r : log.Records())
        if (r.message.rfind("Player save: repaired on load: ", 0) == 0)
            repairs.push_back(r.message + (r.type == OrvanEngine::LogType::Warning ? "" : " (not a warning)"));
        else
            EXPECT_EQ(r.message.find("catalogue does not have"), std::string::npos) << r.message;
    EXPECT_EQ(repairs, (std::vector<std::string>{"Player save: repaired on load: the bag held ghost, an item the catalogue does not have; it is dropped",
                                                 "Player save: repaired on load: equipment slot 0 held spectre, an item the catalogue does not have; it is dropped"}));
    ASSERT_EQ(Hero().Items.Stacks.size(), 2u);
    for (const ItemStackRef& s : Hero().Items.Stacks)
        EXPECT_EQ(s->get_Item(), inventory->GetItem("helm"));
    // The slot itself stays; just its stack is cleared. Slot 1 shows that a known item is left in
    // place.
    EXPECT_EQ(Hero().EquipmentSlots[0]->Stack, nullptr);
    ASSERT_TRUE(Hero().EquipmentSlots[1]->Stack);
    EXPECT_EQ(Hero().EquipmentSlots[1]->Stack->get_Item(), inventory->GetItem("helm"));
}

TEST_F(ItemRollTest, UpgradePricesTakeTheFixedTableOnlyUpToLevelTwentyBeforeAnyCompletion)
{
    config->Balance.SeriesGrowth = 2;
    config->Balance.PriceFactor = 1.5;
    // Price factor to the power p, times series growth to the power p less one, with the two
    // config values set above. For p = 2 that is 2.25 * 3 = 6.75.
    auto geometric = [](int32_t p) { return std::pow(1.5, p) * (std::pow(2.0, p) - 1); };
    // The fixed table applies when the request asks for it, the level is at most 20 and nothing
    // has been completed; otherwise the geometric price is used. The first-price flag replaces the
    // level by 1 before that choice, so level 15 costs either the table's entry 1 or 1.5 * 1 =
    // 1.5.
    const struct
    {
        int32_t level;
        bool fixed;
        int32_t completed;
        bool firstPrice;
        double expected;
    } cases[] = {
        {3, true, 0, false, UpgradeCostCalculator::FixedPrices()[3]},
        {20, true, 0, false, UpgradeCostCalculator::FixedPrices()[20]},
        {21, true, 0, false, geometric(21)},
        {3, false, 0, false, geometric(3)},
        {3, true, 1, false, geometric(3)},
        {15, true, 0, true, UpgradeCostCalculator::FixedPrices()[1]},
        {15, false, 2, true, geometric(1)},
    };
    UpgradeCostCalculator calculator(player);
    for (const auto& c : cases)
    {
        player->levelRecord.CompletedCount = c.completed;
        // Flags stay on the shared player between cases, so a first-price flag must not carry over
        // into a case without one.
        player->flags.clear();
        if (c.firstPrice)
            player->flags.push_back(UpgradeCostCalculator::kFirstPriceFlag);
        EXPECT_DOUBLE_EQ(calculator.GetCost({c.level, c.fixed}), c.expected) << "level " << c.level << " fixed " << c.fixed << " completed " << c.completed;
    }
    // A mode run's floor prices with the run's factor.
    auto model = std::make_shared<GameModel>();
    model->currentFloor = std::make_shared<FloorState>();
    ServiceRegistry::set_Game(std::shared_ptr<IGameModel>(model));
    struct Run final : IFloorModeRun
    {
        double GetRewardFactor() const override { return 1; }
    };
    model->currentFloor->modeRun = std::make_shared<Run>();
    // The run's factor takes the place of the config's 1.5. The run's own reward factor of 1 plays
    // no part in the expected price.
    UpgradeCostCalculator::RunPriceFactor() = [](const FloorState&) { return std::optional<double>(3.0); };
    // The last case left the first-price flag set. With it, level 2 would be priced as level 1: 3
    // * 1 = 3 instead of 27.
    player->flags.clear();
    EXPECT_DOUBLE_EQ(calculator.GetCost({2, false}), 9.0 * 3.0);
    // Installed for the model's player once the game is ready.
    model->player = player;
    UpgradeCostCalculator::InstallForModelPlayer();
    ASSERT_TRUE(CostCalculator::Current());
    EXPECT_DOUBLE_EQ(CostCalculator::Current()->GetCost({2, false}), 27.0);
    // The player's floor index is still -1, so index + 1 gives 0, which is raised to 1.
    EXPECT_EQ(calculator.GetLevelNumber(), 1) << "at least floor 1";
}

// The level entry is the registry's floor of the player's number (at least
// floor 1), the last floor past the list, none without floors.
TEST_F(ItemRollTest, TheLevelEntryIsTheFloorOfThePlayersNumberHeldToTheList)
{
    // Created before any registry is set and kept throughout, so the calculator has to look up the
    // registry and the player's floor at each call.
    UpgradeCostCalculator calculator(player);
    EXPECT_EQ(calculator.GetLevelEntry(), nullptr) << "no registry";
    auto levels = std::make_shared<DungeonLevelRegistry>();
    ServiceRegistry::set_DungeonLevels(levels);
    EXPECT_EQ(calculator.GetLevelEntry(), nullptr) << "no floors";
    // Three separate objects with the same content: the pointer comparison below tells which
    // position was returned.
    std::vector<FloorDefinitionRef> floors = {std::make_shared<FloorDefinition>(), std::make_shared<FloorDefinition>(), std::make_shared<FloorDefinition>()};
    levels->set_Floors(floors);
    // The number is the index + 1, held between 1 and the floor count. Index -5 becomes floor 1,
    // position 0; index 3 would be floor 4 of 3 and falls back to the last, position 2.
    const struct
    {
        int32_t floorIndex;
        size_t expected;
    } cases[] = {{-1, 0}, {-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {40, 2}};
    for (const auto& c : cases)
    {
        player->SetFloorIndex(c.floorIndex, true);
        EXPECT_EQ(calculator.GetLevelEntry(), floors[c.expected]) << "floor index " << c.floorIndex;
    }
}

TEST(ModifierTable, LinesDefineModifiersByPerkNameOrNumberAndABadLineKeepsTheOldDefinitions)
{
    ModifierDefinitions::Clear();
    // The line starting with # is skipped, which leaves two definitions. Columns are found by
    // position: ten tabs after Attack put 0.01 in cell 11, the per-level value, and 0.15 in cell
    // 13, the maximum.
    ModifierDefinitions::LoadText("# id\tstat\n"
                                  "Damage\tAttack\t\t\t\t\t\t\t\t\t\t0.01\t0.05\t0.15\n"
                                  "129\t\t3\ttrue\tUndead\t\t\t\t7\t\t\t\t\t\tRunes\t2.5\tkey\n",
                                  "Config/Modifiers");
    ASSERT_EQ(ModifierDefinitions::All().Count(), 2);
    // Names are turned into numbers on loading: Damage becomes id 1 and Attack stat 4, while 129
    // is taken as the id directly.
    const ModifierDefinition& damage = ModifierDefinitions::Require(1);
    EXPECT_EQ(damage.TargetStat, 4);
    EXPECT_FLOAT_EQ(damage.PerLevel, 0.01f);
    EXPECT_FLOAT_EQ(damage.MaxValue, 0.15f);
    const ModifierDefinition& other = ModifierDefinitions::Require(129);
    EXPECT_EQ(other.CooldownKind, 3);
    EXPECT_TRUE(other.AllCooldowns);
    EXPECT_EQ(other.TargetCategory, 2);
    EXPECT_EQ(other.AbilityKind, 7);
    EXPECT_EQ(other.UnlockId, 14);
    EXPECT_FLOAT_EQ(other.Duration, 2.5f);
    EXPECT_EQ(other.ConfigKey, "key");
    // Lines count from 1 and cells from 0. The unknown stat is in cell 1 of the second line, the
    // repeated id in cell 0 of the second line, and the text where a number belongs in cell 11. In
    // the first two tables a good line comes before the bad one.
    const struct
    {
        const char* text;
        const char* where;
    } bad[] = {
        {"Health\tMaxHealth\nSpeed\tNoSuchStat\n", "line 2, cell 1"},
        {"Health\nHealth\n", "line 2, cell 0"},
        {"Health\t\t\t\t\t\t\t\t\t\t\tmuch\n", "line 1, cell 11"},
    };
    for (const auto& c : bad)
    {
        // A plain try block is used because the message is inspected as well as the throw;
        // reaching the line after the load is itself a failure.
        try
        {
            ModifierDefinitions::LoadText(c.text, "Config/Modifiers");
            ADD_FAILURE() << c.text << " must not load";
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            EXPECT_NE(std::string(e.what()).find(std::string("Config/Modifiers: ") + c.where), std::string::npos) << e.what();
        }
        // The count must be neither 3, with the good Health line added, nor 1, with the old rows
        // replaced by it. A table takes effect as a whole or not at all.
        EXPECT_EQ(ModifierDefinitions::All().Count(), 2) << "nothing of a bad table is kept";
    }
    ModifierDefinitions::Clear();
}
} // namespace
} // namespace Game::test
