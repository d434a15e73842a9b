// What a reward takes from the rest of the game by default: the balance formula
// for coins (its minimum for the definition's base amount), a new item of the
// definition's tier, an item line from the item-line table counted by the
// balance's range, and the kind-4 value of the queued pending rewards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemRoller.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardSourceRules.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using SourceShares = std::vector<double>;

// The step sum the formula is given, and what it was asked with.
struct StepFacts final : IBalanceFacts
{
    // Returned by SumStepValues whatever its arguments, so a test sets the formula's step sum
    // directly.
    double steps = 0;
    // Starts at a value no test expects, so a formula that never asked for the sum cannot pass the
    // check for factor 1.
    double askedFactor = -1;
    double statModifier = 0;
    int32_t GetProgressCounterSum(Player&) override { return 0; }
    int32_t GetFloorNumber(Player&) override { return 0; }
    int32_t GetPurchaseCounter(Player&) override { return 0; }
    int32_t GetPurchaseLevel(Player&) override { return 0; }
    double GetAmountMultiplier(Player*) override { return 1; }
    double GetCurrency(Player&, CurrencyKind) override { return 0; }
    double SumStepValues(Player&, int32_t, double factor) override
    {
        askedFactor = factor;
        return steps;
    }
    int32_t CountAffordableSteps(Player&, double) override { return 0; }
    double GetStatModifier(Character&) override { return statModifier; }
    bool TryGetProductPrice(const std::string&, double&) override { return false; }
    double GetProgressQuantity(Player&, int32_t) override { return 0; }
};

// Knows one key, but GetItemFor answers for any key without checking it. Its item for emote.1 has
// the same id as the configured entry, so HasEntry on another key is what tells the two tables
// apart.
struct ItemLines final : IItemLineTable
{
    bool HasEntry(const std::string& key) override { return key == "emote.1"; }
    std::string GetItemFor(const std::string& key, Player&) override { return "card." + key; }
};

// Holds the objects published to the game's global state and copies of the globals that tests
// overwrite. SetUp and TearDown must stay paired: a global changed in a test and not restored here
// would carry over into later tests.
struct RewardSourceWorld : GameWorld
{
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::shared_ptr<StepFacts> facts = std::make_shared<StepFacts>();
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    PlayerRef player = std::make_shared<Player>();
    ProgressBalance savedProgress;
    std::vector<int32_t> savedSummaryTypes;
    std::function<std::optional<IdValuePair>(ItemType, const ModifierSet&, Player*)> savedRoll;

    void SetUp() override
    {
        GameWorld::SetUp();
        RewardSources::Reset();
        // The provider gets the shared object before the test fills it in. Test bodies then change
        // config, and likewise facts, through the same pointer.
        ConfigProvider::Current().SetConfig(config);
        GameplaySeams::BalanceFacts() = facts;
        // The copies have to be taken before the test body runs, since tests write straight into
        // these globals.
        savedProgress = ProgressBalance::Current();
        savedSummaryTypes = RewardQueue::SummaryTypes();
        ItemTables::Reset();
        ItemRollRanges::Reset();
        savedRoll = ItemStack::RollModifier();
        // An empty function takes the modifier roll out of item creation, so the tests need to
        // queue no draws for it.
        ItemStack::RollModifier() = nullptr;
        ServiceRegistry::set_Inventory(inventory);
        // The queued kind-4 value has a character's share, so the player needs a character.
        player->characters.push_back(std::make_shared<Character>());
    }
    void TearDown() override
    {
        // Undoes a table published by a test body; SetUp has no matching step. GoogleTest runs
        // TearDown after a failed ASSERT too, so the globals are restored even when a test stops
        // early.
        ItemLineRules::Reset();
        ItemStack::RollModifier() = savedRoll;
        ItemRollRanges::Reset();
        ItemTables::Reset();
        RewardQueue::SummaryTypes() = savedSummaryTypes;
        ProgressBalance::Current() = savedProgress;
        GameplaySeams::Clear();
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        RewardSources::Reset();
        GameWorld::TearDown();
    }
};

// The type alone decides whether the queue sees the reward as pending: type 2 counts in the test
// below, type 5 does not.
RewardRef Pending(int32_t type, SourceShares kind4)
{
    auto r = std::make_shared<Reward>();
    r->type = type;
    r->kind4Shares = std::move(kind4);
    return r;
}
} // namespace

TEST_F(RewardSourceWorld, TheCoinFormulaHasTheBalanceMinimumForTheBaseAmount)
{
    // coins.medium splits into two shares; its base amount 2 less two steps of 0.5.
    ProgressBalance::Current().baseValues.Set("coins.medium", 2.0);
    ProgressBalance::Current().valueStep = 0.5;
    player->amountSteps = 2;
    config->Balance.ItemAmountMinimumScale = 150;
    struct Case
    {
        double steps;
        SourceShares shares;
    };
    // A step sum of 100 is under the minimum of 150, which splits into 75 and 75. The sum 1001.5
    // is over it, loses its fraction, and 1001 splits into 500 and 501, the odd coin going to the
    // last share.
    for (const Case& c : {Case{100, {75, 75}}, Case{1001.5, {500, 501}}})
    {
        facts->steps = c.steps;
        Reward r;
        r.AddItem(player.get(), "coins.medium", true);
        EXPECT_EQ(r.kind1Shares, c.shares) << "step sum " << c.steps;
        EXPECT_EQ(facts->askedFactor, 1) << "the base amount is the formula's factor";
    }
}

TEST_F(RewardSourceWorld, AnItemOfTheDefinitionsTierAtADrawnLevel)
{
    // Each pair is the span of item levels a definition covers: level 1 only, then levels 2 to 5.
    // The last column of the catalogue text below names the definition.
    ItemTables::Definitions().Set(1, {1, 1});
    ItemTables::Definitions().Set(2, {2, 5});
    // The sword shares definition 2 with helm_high, so its span also holds level 2 and only its
    // category keeps it out of the armour draw.
    inventory->LoadText("helm_low\titem.helm\tArmour\t\t\t\t1\n"
                        "helm_high\titem.helm\tArmour\t\t\t\t2\n"
                        "sword\titem.sword\tWeapon\t\t\t\t2\n",
                        "Config/Items1");
    player->floorIndex = 3;
    ScopedRandomSource random;
    // The values are used in the order they are queued. A draw added, dropped or moved in the item
    // roll shifts every later value to the wrong step.
    random.QueueInt(1);   // level 1 + 1: below the top definition index 3
    random.QueueInt(0);   // the only armour whose span holds level 2
    random.QueueInt(0);   // bonus draw
    random.QueueInt(1);   // floor level draw
    Reward r;
    r.AddItem(player.get(), "tier.2");   // tier 2: armour
    // ASSERT stops the test here if the list is empty, before the first element is read.
    ASSERT_EQ(r.itemStacks.size(), 1u);
    const ItemStack& stack = *r.itemStacks[0];
    EXPECT_EQ(stack.ItemId, "helm_high");
    EXPECT_EQ(stack.ItemLevel, 2);
    EXPECT_EQ(stack.FloorLevel, 5) << "floor index 3 + 1 + the draw";
    EXPECT_EQ(stack.Count, 1);

    Reward none;
    EXPECT_THROW(none.AddItem(player.get(), "tier.3"), OrvanEngine::NullReferenceException) << "the catalogue has no charm";
}

// A type-14 definition takes its item from the floor layouts' item-line table,
// which is published from the start: an id the table lacks is its missing-key
// error (never the missing table's null reference), an entry that names no item
// a format error, and a table published in its place answers instead.
TEST_F(RewardSourceWorld, AnItemLineComesFromTheLayoutsTableCountedByTheBalanceRange)
{
    Reward noEntry;
    EXPECT_FALSE(ItemLineRules::HasEntry("emote.1")) << "the configuration has no item lines";
    EXPECT_THROW(noEntry.AddItem(player.get(), "emote.1"), OrvanEngine::KeyNotFoundException);

    // All three keys exist, but only emote.1 names an item; emote.2, for one, holds a number.
    auto lines = std::make_shared<OrderedDict<std::string, JsonValue>>();
    lines->Set("emote.1", JsonValue("card.emote.1"));
    lines->Set("emote.2", JsonValue(3));
    lines->Set("emote.3", JsonValue(""));
    // Set after the lookups above have already failed, so the table has to read the configuration
    // at each call and not keep its earlier answer.
    config->Layouts.NamedSet = lines;
    auto ranges = std::make_shared<OrderedDict<std::string, IntRange>>();
    // Every key gets a range, so the failures below come from the entry itself and not from a
    // missing count.
    for (const char* key : {"emote.1", "emote.2", "emote.3"})
        ranges->Set(key, IntRange{2, 4});
    config->Balance.Setting072 = ranges;
    {
        ScopedRandomSource random;
        // The draw is added to the lower bound of the range: 2 + 1 gives a count of 3.
        random.QueueInt(1);
        Reward r;
        r.AddItem(player.get(), "emote.1");
        ASSERT_EQ(r.itemLines.size(), 1u);
        EXPECT_EQ(r.itemLines[0]->id, "card.emote.1");
        EXPECT_EQ(r.itemLines[0]->count, 3);
    }
    // HasEntry reports only that the key is present, not that its value names an item.
    EXPECT_TRUE(ItemLineRules::HasEntry("emote.2"));
    EXPECT_FALSE(ItemLineRules::HasEntry("emote.4"));
    for (const char* unnamed : {"emote.2", "emote.3"})
    {
        Reward r;
        EXPECT_THROW(r.AddItem(player.get(), unnamed), OrvanEngine::FormatException) << unnamed;
        // The exception comes before anything is stored, so a failed AddItem leaves no partial
        // line in the reward.
        EXPECT_TRUE(r.itemLines.empty()) << unnamed;
    }

    ItemLineRules::Table() = std::make_shared<ItemLines>();
    ScopedRandomSource random;
    // The published table supplies only the item; the count still comes from the configured range,
    // here 2 + 0.
    random.QueueInt(0);
    Reward r;
    r.AddItem(player.get(), "emote.1");
    ASSERT_EQ(r.itemLines.size(), 1u);
    EXPECT_EQ(r.itemLines[0]->id, "card.emote.1");
    EXPECT_EQ(r.itemLines[0]->count, 2);
    EXPECT_FALSE(ItemLineRules::HasEntry("emote.2")) << "the published table, not the layouts'";
}

TEST_F(RewardSourceWorld, TheQueuedKind4ValueCountsPendingSummaryRewardsAndTheCharactersShare)
{
    RewardQueue::SummaryTypes() = {2, 5};
    // The two type 2 rewards give 10 + 5.5 and nothing for the empty share list. The 100 of type 5
    // stays out although type 5 is a summary type here, because that reward is not pending.
    player->rewards = {Pending(2, {10, 5.5}), Pending(5, {100}), Pending(2, {})};
    config->Balance.Setting101 = 10;
    config->Balance.StatScale = 1;
    facts->statModifier = 0.5;
    ProgressBalance::Current().factorRows = {{1, 1.5}, {4, 3}};
    // Floor index 0 selects the first factor row, 1.5, and not the 3 of the second row.
    player->floorIndex = 0;
    const QueuedKind4Value v = PlayerRewards::GetQueuedKind4Value(*player);
    EXPECT_EQ(v.queued, 15.5) << "only pending rewards";
    EXPECT_EQ(v.characterValue, 15);
    EXPECT_EQ(v.factor, 1.5);
    // The queued 15.5 and the character's 15 are added before the factor is applied; 45.75 is then
    // rounded down once, at the end.
    EXPECT_EQ(v.total, 45) << "floor(1.5 x 30.5)";

    // A reward must be both pending and of a summary type. Now the type 2 rewards fail the second
    // condition and the type 5 reward still fails the first, so nothing is left to add.
    RewardQueue::SummaryTypes() = {5};
    EXPECT_EQ(PlayerRewards::GetQueuedKind4Value(*player).queued, 0) << "pending but not a summary type";
}
} // namespace Game::test
