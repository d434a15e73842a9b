// Loot rolls: weighted picks from [1, sum] that never draw a weight of 0,
// repeat under a seed and follow the weights; the passes that fit a table to
// the player for one roll and the configured weights back after it; the
// fallback grant of a table left without weight; drops booked by their kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/DropTableRoll.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Items/ItemRoller.h"
#include "Game/Gameplay/Operations/PlayerLootFacts.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Gameplay/Rewards/ContentGrants.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Gives the Player pointer of LootTest an address to point at. The fake facts accept it without
// looking inside, so it may be passed along but not read as a real record; cases that need one use
// PlayerLootFactsTest.
struct LootPlayerStandIn
{
    int32_t id = 0;
};
// Holds the few reward values that the loot code sets and asks for through ILootFacts. The fake
// facts write them and the cases read them back through RewardOf.
struct LootRewardStandIn
{
    int32_t kind = 0, level = 0;
    bool items = false;
};
// Valid only for a reward whose storage really is a LootRewardStandIn, such as those from
// FakeLootFacts::NewReward. A Reward made as its own type has a different layout and must not be
// passed here.
LootRewardStandIn& RewardOf(Reward& r) { return *reinterpret_cast<LootRewardStandIn*>(&r); }

// Builds a table in the order given, keeping zero weights and repeated names as they are. A case
// that needs a sub-table attaches it to an entry afterwards.
TableRef MakeTable(std::vector<std::pair<std::string, int32_t>> entries)
{
    auto t = std::make_shared<WeightedTable>();
    for (auto& [name, weight] : entries)
    {
        WeightedTable::Entry e;
        e.Name = name;
        e.Weight = weight;
        t->Entries.push_back(std::move(e));
    }
    return t;
}

// Lists the weights by position, so a comparison also checks that no entry was moved or removed.
// Sub-tables are not entered; their weights have to be read separately.
std::vector<int32_t> WeightsOf(const WeightedTable& t)
{
    std::vector<int32_t> w;
    for (const WeightedTable::Entry& e : t.Entries)
        w.push_back(e.Weight);
    return w;
}

// The loot code asks about the player through ILootFacts::Current() and grants through it too.
// Here the answers are fields that a case sets beforehand, and the grants are recorded for it to
// check afterwards. The defaults restrict little: nothing forced, no boost, and no kind
// undroppable or owned.
class FakeLootFacts final : public ILootFacts
{
public:
    std::optional<ForcedDrop> forced;
    double modifier66 = 0;
    // The hero-kind and special tables' answers, set per case.
    double modifier67 = 0;
    int32_t bonus67 = 0;
    std::vector<int32_t> undroppableKinds, ownedKinds;
    bool specialDue = false, specialHeld = false;
    std::vector<std::string> disabledHeroes, unavailableHeroes;
    std::string boostable = "sword";
    std::vector<std::string> granted;
    std::vector<std::vector<int32_t>> grantedFrom;   // the weights the table had at each grant
    // Counts the grants made when a table had no weight left to draw from; grantedFrom gets one
    // list for each.
    int32_t fallbacks = 0;
    // A reward goes to the first list when it is to wait for the player and to the second when it
    // is given at once.
    std::vector<std::shared_ptr<Reward>> queued, grantedNow;
    std::vector<std::string> grantSources;
    // Shares ownership of each reward that NewReward handed out, so a case can check their kinds
    // after the drops are over.
    std::vector<std::shared_ptr<LootRewardStandIn>> made;

    std::optional<ForcedDrop> GetForcedDrop(Player&) override { return forced; }
    // Answers for the two modifiers that the cases set and gives 0, no effect, for any other id.
    double GetActiveModifier(Player&, int32_t id) override { return id == 66 ? modifier66 : id == 67 ? modifier67 : 0; }
    int32_t GetActiveBonus(Player&, int32_t id) override { return id == 67 ? bonus67 : 0; }
    int32_t GetFloorNumber(Player&) override { return 3; }
    bool CanReceiveItemKind(Player&, const Game::Item&) override { return true; }
    bool IsItemLevelAllowed(Player&, const Game::Item&, int32_t, bool) override { return true; }
    int32_t GetLockedItemKind(Player&) override { return 0; }
    bool IsInLoadout(Player&, const std::string& id) override { return id == "worn"; }
    // Type 11 is the one that fails, so of the ids below only capped is held back by this check.
    bool PassesFeatureCheck(Player&, int32_t type) override { return type != 11; }
    bool CanDropItemKind(Player&, int32_t kind, bool) override { return !Holds(undroppableKinds, kind); }
    bool OwnsItemKind(Player&, int32_t kind) override { return Holds(ownedKinds, kind); }
    bool IsSpecialDropDue(Player&) override { return specialDue; }
    bool IsSpecialDropHeld(Player&) override { return specialHeld; }
    bool IsHeroAvailable(Player&, const std::string& key) override { return !Holds(unavailableHeroes, key); }
    // Gives two ids a definition type and leaves the rest without one. Type 11 leads to the failed
    // feature check above, and type 4 is what the exclusion cases filter on.
    std::optional<int32_t> GetDefinitionType(const std::string& id) override
    {
        if (id == "capped")
            return 11;
        if (id == "excluded")
            return 4;
        return std::nullopt;
    }
    std::string get_BoostableItemId() override { return boostable; }
    std::string get_SpecialId() override { return "special"; }
    bool IsEnabledHero(const std::string& key) override { return !Holds(disabledHeroes, key); }
    std::string get_DefaultHeroKey() override { return "hero"; }
    bool IsSpecialKind(int32_t) override { return false; }
    bool lastStrict = false;
    // Notes the id and the strict flag and leaves the reward as it is. Cases therefore check what
    // was picked, not what the reward holds.
    void GrantById(Reward&, const std::string& id, int32_t, bool strict, Player&, int32_t, const PopulateContext&) override
    {
        granted.push_back(id);
        lastStrict = strict;
    }
    void GrantFallback(Reward&, int32_t, WeightedTable& table, bool strict, Player&, int32_t, const PopulateContext&) override
    {
        ++fallbacks;
        lastStrict = strict;
        // The weights are copied at the moment of the grant, because Populate puts the configured
        // ones back before it returns and the zeroes would no longer show.
        grantedFrom.push_back(WeightsOf(table));
    }
    std::shared_ptr<Reward> NewReward(Player&) override
    {
        made.push_back(std::make_shared<LootRewardStandIn>());
        // The returned pointer shares ownership with the LootRewardStandIn and merely shows its
        // address as a Reward. The object is thus destroyed as the type it was made as, after both
        // the caller and the made list have let go.
        return std::shared_ptr<Reward>(made.back(), reinterpret_cast<Reward*>(made.back().get()));
    }
    int32_t GetKind(const Reward& r) override { return RewardOf(const_cast<Reward&>(r)).kind; }
    void SetKindAndLevel(Reward& r, int32_t kind, int32_t level) override
    {
        RewardOf(r).kind = kind;
        RewardOf(r).level = level;
    }
    bool HasItems(const Reward& r) override { return RewardOf(const_cast<Reward&>(r)).items; }
    double GetKind2Total(const Reward&) override { return 0; }
    void AddToRunningTotal(Player&, double) override {}
    void StampSpecialDrop(Player&) override {}
    void QueuePending(Player&, const std::shared_ptr<Reward>& r) override { queued.push_back(r); }
    void GrantNow(Player&, const std::shared_ptr<Reward>& r, const std::string& source) override
    {
        // The reward and its source are added together, so the same index in both lists describes
        // one grant.
        grantedNow.push_back(r);
        grantSources.push_back(source);
    }

private:
    template <class T>
    static bool Holds(const std::vector<T>& list, const T& value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
};

// Installs the fake facts and replaces the process-wide values that the loot code reads:
// configuration, listed kinds, tables by kind, inventory and events. A case sets its tables and
// the facts' answers, calls the loot code, then compares grants and weights.
struct LootTest : GameWorld
{
    LootPlayerStandIn playerStandIn;
    Player* player = reinterpret_cast<Player*>(&playerStandIn);
    LootRewardStandIn rewardStandIn;
    Reward* reward = reinterpret_cast<Reward*>(&rewardStandIn);
    std::shared_ptr<FakeLootFacts> facts = std::make_shared<FakeLootFacts>();
    // Keeps the list of listed kinds as it was before the case, so TearDown can put the same
    // object back.
    std::shared_ptr<std::vector<int32_t>> savedListed;
    // Tome is the kind that the cases give a table to through SetKindTable.
    static constexpr int32_t kKind = static_cast<int32_t>(ContentKind::Tome);

    void SetUp() override
    {
        GameWorld::SetUp();
        ILootFacts::Current() = facts;
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        savedListed = BalanceConfig::ListedKinds();
        // An empty list means that no kind is drawn from an inventory group, so kinds use their
        // own tables unless a case lists some.
        BalanceConfig::ListedKinds() = std::make_shared<std::vector<int32_t>>();
        // A new, empty dictionary for each case keeps one case's kind tables from being found by
        // the next.
        Core::ServiceRegistry::get_AreaLayouts().TablesByKind = std::make_shared<OrderedDict<ContentKind, TableRef>>();
        // A single known item, sword, gives the passes one id that resolves to an item.
        auto inventory = std::make_shared<Inventory>();
        auto sword = std::make_shared<Game::Item>();
        sword->Id = sword->Name = "sword";
        sword->Type = ItemType::Weapon;
        inventory->Set("sword", sword);
        ServiceRegistry::set_Inventory(inventory);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    }
    void TearDown() override
    {
        ConfigProvider::Current().Reset();
        BalanceConfig::ListedKinds() = savedListed;
        ServiceRegistry::Clear(GameService::Inventory);
        ServiceRegistry::ClearEvents();
        ILootFacts::Current().reset();
        GameWorld::TearDown();
    }
    // Shares the table with the registry and does not copy it, so a case that keeps its own
    // reference can see whether the weights came back.
    void SetKindTable(TableRef t) { Core::ServiceRegistry::get_AreaLayouts().TablesByKind->Set(ContentKind::Tome, std::move(t)); }
};

// These cases use DropTableRoll alone and need no player, facts or tables in the registry.
struct DropTableRollTest : GameWorld
{
};

TEST_F(DropTableRollTest, PicksFollowTheWeightsNeverDrawAZeroWeightAndRepeatUnderASeed)
{
    // The weights add up to 10, so the expected shares are 0.1, 0.3 and 0.6. The zero entry stands
    // between two others, where a wrong comparison at a boundary would show up as a pick.
    TableRef table = MakeTable({{"a", 1}, {"never", 0}, {"b", 3}, {"c", 6}});
    std::map<std::string, int> counts;
    GameRandom::Seed(1234);
    std::vector<std::string> first;
    constexpr int kRolls = 100000;
    for (int i = 0; i < kRolls; ++i)
    {
        const std::string& name = DropTableRoll::Pick(*table)->Name;
        ++counts[name];
        // The first 200 names are enough to compare with the second run under the same seed.
        if (i < 200)
            first.push_back(name);
    }
    EXPECT_EQ(counts.count("never"), 0u);
    // Each share within five standard deviations of its weight's.
    for (auto [name, weight] : std::vector<std::pair<std::string, double>>{{"a", 1}, {"b", 3}, {"c", 6}})
    {
        const double p = weight / 10.0;
        // The standard deviation of a count over independent rolls. For b it is the root of 100000
        // x 0.3 x 0.7, about 145, so its count may be some 725 away from 30000.
        const double sigma = std::sqrt(kRolls * p * (1 - p));
        EXPECT_NEAR(counts[name], kRolls * p, 5 * sigma) << name;
    }
    // Seeding again restarts the sequence, so the same table must give the same names in the same
    // order.
    GameRandom::Seed(1234);
    std::vector<std::string> again;
    for (int i = 0; i < 200; ++i)
        again.push_back(DropTableRoll::Pick(*table)->Name);
    EXPECT_EQ(first, again);
}

TEST_F(DropTableRollTest, APickOnceTableZeroesItsPicksAndNestedTablesPickInsideAndScopedWeightsComeBack)
{
    TableRef inner = MakeTable({{"deep", 5}});
    TableRef table = MakeTable({{"x", 2}, {"nest", 1}});
    table->Entries[1].Table = inner;
    {
        // Remembers the weights of the table and of the tables nested in it, and puts them back at
        // the end of this block. The pick-once rolls below change the weights in place, so without
        // it they would stay zeroed.
        ScopedTableWeights configured(table);
        std::vector<std::string> picks;
        // The name comes from the entry finally reached, so a pick through nest reports deep. The
        // loop ends when Pick returns null, although nest itself still weighs 1, because its
        // sub-table has nothing left to give.
        while (const WeightedTable::Entry* e = DropTableRoll::Pick(*table, DropTableRoll::kPickOnce))
            picks.push_back(e->Name);
        // "x" is zeroed once picked; "nest" stays while its sub-table gives "deep", which is zeroed in turn.
        ASSERT_EQ(picks.size(), 2u);
        EXPECT_TRUE((picks == std::vector<std::string>{"x", "deep"}) || (picks == std::vector<std::string>{"deep", "x"}));
        EXPECT_EQ(DropTableRoll::Pick(*table), nullptr) << "the sub-table has nothing left";
        // Read while the scope is still open: the zero is really written into the sub-table and is
        // undone only when the block ends.
        EXPECT_EQ(WeightsOf(*inner), std::vector<int32_t>{0});
    }
    EXPECT_EQ(WeightsOf(*table), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(WeightsOf(*inner), std::vector<int32_t>{5});
    // A table whose weights are all 0 and one with no entries give null in the same way, so
    // callers have a single result to check for.
    EXPECT_EQ(DropTableRoll::Pick(*MakeTable({{"a", 0}, {"b", 0}})), nullptr);
    EXPECT_EQ(DropTableRoll::Pick(*MakeTable({})), nullptr);
}

TEST_F(LootTest, ABoostOfAHalfOnTheBoostableWeightOfSevenMakesTenForOneRollOnly)
{
    facts->modifier66 = 0.5;
    TableRef table = MakeTable({{"sword", 7}, {"shield", 7}});
    // Called directly, the pass leaves its changes in the table; putting weights back is up to the
    // caller. The shield has the same weight as the sword and must stay at 7.
    FloorOps::AdjustForPopulate(*table, kKind, *player, false, nullptr);
    EXPECT_EQ(WeightsOf(*table), (std::vector<int32_t>{10, 7})) << "7 + trunc(3.5); only the boostable item";

    TableRef configured = MakeTable({{"sword", 7}});
    SetKindTable(configured);
    // Populate finds the table by kind, fits it to the player, picks, grants and then restores.
    // The sword weighs 10 during this roll and 7 again afterwards.
    FloorOps::Populate(kKind, player, false, reward, nullptr);
    EXPECT_EQ(facts->granted, std::vector<std::string>{"sword"});
    EXPECT_EQ(WeightsOf(*configured), std::vector<int32_t>{7}) << "the configured weight is back";
}

TEST_F(LootTest, ATableLeftWithoutWeightUsesTheFallbackGrant)
{
    // Loadout, a failed feature check and an excluded type zero their entries.
    TableRef table = MakeTable({{"worn", 4}, {"capped", 2}, {"excluded", 3}});
    SetKindTable(table);
    // The list holds definition types. Its 4 matches the entry named excluded, which has type 4,
    // and has nothing to do with the weight of 4 on worn, which goes because it is in the loadout.
    const std::vector<int32_t> excluded{4};
    FloorOps::Populate(kKind, player, true, reward, &excluded);
    EXPECT_TRUE(facts->granted.empty());
    ASSERT_EQ(facts->fallbacks, 1);
    // The fallback was handed the table while its weights were still zeroed, so it cannot rely on
    // them for its own choice. The next check shows them restored.
    EXPECT_EQ(facts->grantedFrom[0], (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(WeightsOf(*table), (std::vector<int32_t>{4, 2, 3}));
}

TEST_F(LootTest, AForcedDropTakesItsEntryAloneOrIsLoggedAndIgnoredAndKindZeroGrantsNothing)
{
    // The gem outweighs the sword a thousand to one, so twenty swords in a row cannot reasonably
    // come from ordinary rolls.
    TableRef table = MakeTable({{"sword", 1}, {"gem", 1000}});
    SetKindTable(table);
    facts->forced = ForcedDrop{3, "sword", 9, kKind};
    for (int i = 0; i < 20; ++i)
        FloorOps::Populate(kKind, player, false, reward, nullptr);
    EXPECT_EQ(facts->granted, std::vector<std::string>(20, "sword"));

    facts->granted.clear();
    facts->forced = ForcedDrop{3, "nothing here", 9, kKind};
    ScriptLogCapture log;
    // A forced name that the table lacks must not zero the rest, which would leave nothing to
    // draw. The gem keeps its 5.
    TableRef forced = MakeTable({{"gem", 5}});
    FloorOps::AdjustForPopulate(*forced, kKind, *player, false, nullptr);
    EXPECT_EQ(WeightsOf(*forced), std::vector<int32_t>{5}) << "the roll goes on without the forced rule";
    EXPECT_EQ(MessagesWith(log, "nothing here").size(), 1u);

    // Kind 0 is not loot: the call is logged and returns before anything is granted, so the list
    // cleared above stays empty.
    FloorOps::Populate(0, player, false, reward, nullptr);
    EXPECT_EQ(MessagesWith(log, "loot kind 0").size(), 1u);
    EXPECT_TRUE(facts->granted.empty());
}

TEST_F(LootTest, ADropUsesAForcedIdOverThePickQueuesKindsAboveZeroAndAnnouncesTheDrop)
{
    int32_t announced = 0;
    OrvanEngine::Vector3 where;
    IGameEvents& events = *ServiceRegistry::get_Events();
    // The handler writes to locals of this case, so no drop may be announced once the case has
    // returned. TearDown clears the events.
    events.add_RewardDropped(GameEvent046Handler::Lambda([&](WeightedTable*, OrvanEngine::Vector3 at, Reward*) {
        ++announced;
        where = at;
    }));
    // The table offers only Coins, so a reward of kind Tome can come from nothing but the forced
    // id.
    TableRef drops = MakeTable({{"Coins", 1}});
    SetKindTable(MakeTable({{"gem", 1}}));

    // Takes the table, the player, a forced id, the level and the position. The kind is settled
    // first, then the reward is filled from that kind's own table, which here gives the gem.
    std::shared_ptr<Reward> forced = LootOps::DropAt(drops, player, std::string("Tome"), 2, 1, 2, 3);
    EXPECT_EQ(RewardOf(*forced).kind, kKind) << "the forced id, though the table lacks it";
    EXPECT_EQ(RewardOf(*forced).level, 2);
    EXPECT_EQ(facts->granted, std::vector<std::string>{"gem"});
    EXPECT_EQ(facts->queued.size(), 1u);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(where, OrvanEngine::Vector3(1, 2, 3));

    ScriptLogCapture log;
    // A name that is no kind is logged and becomes kind 0. Such a reward skips the queue and is
    // granted at once, but its drop is announced like any other.
    std::shared_ptr<Reward> odd = LootOps::DropAt(MakeTable({{"no such kind", 1}}), player, std::nullopt, 0, 0, 0, 0);
    EXPECT_EQ(MessagesWith(log, "no such kind").size(), 1u);
    EXPECT_EQ(facts->grantedNow.size(), 1u) << "kind 0 is granted at once";
    EXPECT_EQ(announced, 2) << "and still announced";

    // A floor's clear content (the first special table) grants as the clear; any other table as loot.
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    // The contents equal those of the table before. The source differs because this is the very
    // object that the layouts hold as the first special table.
    layouts.SpecialTable1 = MakeTable({{"no such kind", 1}});
    LootOps::DropAt(layouts.SpecialTable1, player, std::nullopt, 0, 0, 0, 0);
    // The layouts live in the registry beyond this case, so what was set on them is taken off
    // again.
    layouts.SpecialTable1.reset();
    EXPECT_EQ(facts->grantSources, (std::vector<std::string>{LootOps::kLootSource, FloorClearRewards::kSource}));
}

TEST_F(LootTest, TheSpawnStepDropsTheNamedContentOrAPickOfItsLayoutSetAndNothingWithoutEither)
{
    std::vector<OrvanEngine::Vector3> at;
    ServiceRegistry::get_Events()->add_RewardDropped(
        GameEvent046Handler::Lambda([&at](WeightedTable*, OrvanEngine::Vector3 p, Reward*) { at.push_back(p); }));
    SetKindTable(MakeTable({{"gem", 1}}));
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    // Layout set 2 gets a table and set 4 none, so the steps below can show which calls need one.
    layouts.IndexedTable2 = MakeTable({{"Tome", 1}});

    std::shared_ptr<Reward> named = FloorOps::SpawnStep(4, player, std::string("Tome"), 1, {1, 0, 2});
    ASSERT_TRUE(named) << "a named content needs no table";
    EXPECT_EQ(RewardOf(*named).kind, kKind);
    // With no name given, the kind is picked from the set's table, and the reward is then filled
    // from the Tome table as before.
    std::shared_ptr<Reward> picked = FloorOps::SpawnStep(2, player, std::nullopt, 0, {3, 0, 4});
    ASSERT_TRUE(picked);
    EXPECT_EQ(RewardOf(*picked).kind, kKind) << "the layout set's pick";
    EXPECT_EQ(facts->granted, (std::vector<std::string>{"gem", "gem"}));
    EXPECT_EQ(at, (std::vector<OrvanEngine::Vector3>{{1, 0, 2}, {3, 0, 4}}));

    ScriptLogCapture log;
    // With neither a name nor a table the step logs the set, returns null and announces nothing,
    // so the list of positions stays at two.
    EXPECT_FALSE(FloorOps::SpawnStep(4, player, std::nullopt, 0, {}));
    EXPECT_EQ(MessagesWith(log, "layout set 4").size(), 1u);
    EXPECT_EQ(at.size(), 2u) << "nothing dropped";
    layouts.IndexedTable2 = nullptr;
}

// The drop check follows the floor clear's table too: its kinds need tables whose
// entries something grants.
TEST_F(LootTest, TheDropCheckHoldsTheFloorClearsTableToKindsWhoseEntriesAreGranted)
{
    // A local set of layouts passed to the check, so the registry's own are not touched.
    AreaLayouts layouts;
    layouts.SpecialTable1 = MakeTable({{"Chest", 1}, {"Bogus", 1}});
    layouts.TablesByKind = std::make_shared<OrderedDict<ContentKind, TableRef>>();
    // The Chest kind is named by the first special table, so its entries are checked. The sword
    // passes as an item of the inventory and chest.silver is granted too, which leaves chest.iron
    // as the one to report.
    layouts.TablesByKind->Set(ContentKind::Chest, MakeTable({{"chest.iron", 1}, {"chest.silver", 1}, {"sword", 1}}));
    layouts.TablesByKind->Set(ContentKind::Energy, MakeTable({{"shards.1", 1}}));
    layouts.TablesByKind->Set(ContentKind::Ticket, MakeTable({{"shards.4", 1}}));
    EXPECT_EQ(LootOps::CheckDropTables(layouts, ServiceRegistry::get_Inventory(), nullptr),
              (std::vector<std::string>{"Drops: the first special table names Bogus, which is no content kind",
                                        "Drops: the Chest table names chest.iron, which nothing grants"}));

    // A listed kind is drawn from the inventory's group of its number, not from a table of its own.
    Inventory items;
    items.LoadText("sword\titem.sword\tWeapon\t\t\t\t\t\tWeapons\n", "Config/Items1");
    // Entries may name a kind by number or by name. The messages follow this table's order, so
    // Equipment is reported before 2, which shows as Gems.
    layouts.SpecialTable1 = MakeTable({{"1", 1}, {"Equipment", 1}, {"2", 1}});
    // A table of its own does not help Equipment: as a listed kind it draws from an item group,
    // and it has none.
    layouts.TablesByKind->Set(ContentKind::Equipment, MakeTable({{"Sword", 1}}));
    BalanceConfig::ListedKinds() = std::make_shared<std::vector<int32_t>>(
        std::vector<int32_t>{static_cast<int32_t>(ItemGroupKind::Weapons), static_cast<int32_t>(ItemGroupKind::Armour), static_cast<int32_t>(ContentKind::Equipment)});
    EXPECT_EQ(LootOps::CheckDropTables(layouts, &items, nullptr),
              (std::vector<std::string>{"Drops: the listed kind Equipment has no item group to draw from",
                                        "Drops: the listed kind Gems has no item group to draw from"}))
        << "Weapons (1) has the sword; Equipment (6) has no group and Armour (2) an empty one";
}

// The published facts on a real record: a drop of the Tome kind through the
// player's own reading of the record, its item granted and the reward queued.
// An area key populates its area into the reward: strictly when the layout entry
// is one of the first two special tables, the second also without kind 4; the
// reward then shows the area and carries the value.
TEST_F(LootTest, AnAreaKeyPopulatesItsAreaStrictlyForTheSpecialTablesAndTheSecondWithoutKindFour)
{
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    layouts.SpecialTable1 = MakeTable({{"first", 1}});
    layouts.SpecialTable2 = MakeTable({{"second", 1}});
    const TableRef other = MakeTable({{"other", 1}});
    // "excluded" is of definition type 4.
    SetKindTable(MakeTable({{"excluded", 3}}));
    // The entry is told apart by its address, not its contents, so each case passes a pointer to
    // the layouts' own table or to another.
    struct AreaCase
    {
        const char* what;
        const WeightedTable* entry;
        bool strict;
        bool drawn;   // false: the filter left no weight and the fallback grants
    };
    // The second special table also filters out type 4. The Tome table's one entry has that type,
    // so its weight drops to 0 and the fallback grants in its place. The other cases draw the
    // entry normally.
    const AreaCase cases[] = {
        {"the first special table", layouts.SpecialTable1.get(), true, true},
        {"the second special table", layouts.SpecialTable2.get(), true, false},
        {"another table", other.get(), false, true},
        {"no table", nullptr, false, true},
    };
    for (const AreaCase& c : cases)
    {
        facts->granted.clear();
        facts->fallbacks = 0;
        // A real Reward, since the shown kind and value are written to its own fields.
        Reward filled;
        AreaKey::Populate(filled, "Tome", *player, c.entry, 7, nullptr);
        // Both ways of granting record the flag, so this covers the fallback case as well.
        EXPECT_EQ(facts->lastStrict, c.strict) << c.what;
        EXPECT_EQ(facts->granted, c.drawn ? std::vector<std::string>{"excluded"} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(facts->fallbacks, c.drawn ? 0 : 1) << c.what;
        EXPECT_EQ(filled.presentedKind, kKind) << c.what;
        EXPECT_EQ(filled.presentedValue, 7) << c.what;
    }
    facts->granted.clear();
    Reward untouched;
    // The name must match in case too. The call throws before it changes the reward or grants
    // anything, as the next two checks confirm.
    EXPECT_THROW(AreaKey::Populate(untouched, "tome", *player, nullptr, 7, nullptr), OrvanEngine::ArgumentException) << "member names are exact";
    EXPECT_TRUE(facts->granted.empty());
    EXPECT_EQ(untouched.presentedValue, 0);
    layouts.SpecialTable1.reset();
    layouts.SpecialTable2.reset();
}

// Runs the same drops with the facts that the game itself publishes, reading a real Player in
// place of the fake answers. A whole drop can then be followed from the table to the item in the
// reward and the entries in the player's record.
struct PlayerLootFactsTest : LootTest
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    void SetUp() override
    {
        LootTest::SetUp();
        // Replaces the fake that the base set-up has just installed, so the base must run first.
        // The inherited facts field still exists but is no longer asked, and setting it has no
        // effect here.
        ILootFacts::Current() = std::make_shared<PlayerLootFacts>();
        IFloorRollFacts::Current() = std::make_shared<PlayerFloorRollFacts>();
        IItemRollFacts::Current() = std::make_shared<PlayerItemRollFacts>();
        IContentGrantFacts::Current() = std::make_shared<PlayerContentGrantFacts>();
        // The sword read as the item tables read it, so the item list the picks walk holds it too.
        auto inventory = std::make_shared<Inventory>();
        inventory->LoadText("sword\titem.sword\tWeapon\n", "Config/Items1");
        ServiceRegistry::set_Inventory(inventory);
        // The item's one level weighs 1.
        Core::ServiceRegistry::get_AreaLayouts().WeightByDefinitionValue = std::make_shared<OrderedDict<int32_t, int32_t>>();
        // Only definition value 1 has a weight, so the roll for an item's level has a single
        // possible result.
        Core::ServiceRegistry::get_AreaLayouts().WeightByDefinitionValue->Set(1, 1);
        model->player = std::make_shared<Player>();
        // No owner: the hero's modifiers are its own.
        model->player->characters.push_back(std::make_shared<Character>());
        ServiceRegistry::set_Game(model);
    }
    // Clears what this fixture published before the base takes down its own. The roll ranges and
    // the inventory seam are reset here as well because some cases set them.
    void TearDown() override
    {
        IFloorRollFacts::Current().reset();
        IItemRollFacts::Current().reset();
        IContentGrantFacts::Current().reset();
        Core::ServiceRegistry::get_AreaLayouts().WeightByDefinitionValue.reset();
        ItemRollRanges::Reset();
        GameplaySeams::Inventory().reset();
        ServiceRegistry::ClearServices();
        LootTest::TearDown();
    }
    // The player record behind the published model. Its single character is the hero that the
    // facts read.
    Player& record() { return *model->player; }
};

TEST_F(PlayerLootFactsTest, ADropGrantsTheItemItNamesQueuesTheRewardOfItsKindAndAnUnknownIdIsLogged)
{
    SetKindTable(MakeTable({{"sword", 1}}));
    // The floor's roll: the hero's best count (none) + an offset of 3 - 1.
    ItemRollRanges::Bonus() = IntRange(3, 3);
    // No drop table is needed when the kind is named; the item still comes from that kind's table.
    std::shared_ptr<Reward> drop = LootOps::DropAt(nullptr, &record(), std::string("Tome"), 0, 0, 0, 0);
    ASSERT_EQ(drop->itemStacks.size(), 1u);
    EXPECT_EQ(drop->itemStacks[0]->ItemId, "sword");
    EXPECT_EQ(drop->itemStacks[0]->BonusCount, 2);
    EXPECT_EQ(drop->itemStacks[0]->ItemLevel, 1) << "the one level its weights allow";
    EXPECT_EQ(record().lastKindName, "sword") << "the record remembers the item received";
    EXPECT_EQ(record().recentKinds, std::vector<int32_t>{static_cast<int32_t>(ItemType::Weapon)});
    EXPECT_EQ(drop->type, kKind);
    EXPECT_EQ(record().rewards, std::vector<RewardRef>{drop}) << "a kind above 0 waits in the queue";

    ScriptLogCapture log;
    SetKindTable(MakeTable({{"no.such.thing", 1}}));
    // An unknown id costs only the item: a reward is still returned, with no stacks in it.
    std::shared_ptr<Reward> unknown = LootOps::DropAt(nullptr, &record(), std::string("Tome"), 0, 0, 0, 0);
    EXPECT_EQ(MessagesWith(log, std::string(ContentGrantHelper::kUnknownIdMessage) + "no.such.thing").size(), 1u);
    EXPECT_TRUE(unknown->itemStacks.empty());

    // A table without weight falls back on one of its items, here one whose
    // type repeats the last received (the forced pick allows it)...
    SetKindTable(MakeTable({{"sword", 0}}));
    Reward fallback;
    // The sword's weight is 0, so nothing can be drawn and the fallback picks among the table's
    // ids without regard to weight.
    FloorOps::Populate(kKind, &record(), false, &fallback, nullptr);
    ASSERT_EQ(fallback.itemStacks.size(), 1u);
    EXPECT_EQ(fallback.itemStacks[0]->ItemId, "sword");
    // ...and on a generated item when none of its ids is an item, with a warning.
    SetKindTable(MakeTable({{"gem", 0}}));
    Reward generated;
    FloorOps::Populate(kKind, &record(), false, &generated, nullptr);
    ASSERT_EQ(generated.itemStacks.size(), 1u);
    // The generated item has to be the sword, since the inventory holds no other.
    EXPECT_EQ(generated.itemStacks[0]->ItemId, "sword");
    EXPECT_EQ(MessagesWith(log, ContentGrantHelper::kGeneratedWarning).size(), 1u);

    PlayerLootFacts facts;
    EXPECT_EQ(facts.PassesFeatureCheck(record(), 5), PlayerRules::HasLevelProgress(record()));
    EXPECT_FALSE(facts.IsInLoadout(record(), "Ember"));
}

// A listed kind is drawn from the item catalogue's group of its number through the tables the
// game publishes: the group's items weighed by their definition, the same table on each draw.
// A listed kind the catalogue has no group of is refused by the console word before it runs.
TEST_F(PlayerLootFactsTest, AListedKindDrawsFromTheCataloguesGroupAndOneWithoutAGroupIsRefused)
{
    auto inventory = std::make_shared<Inventory>();
    // The last column puts the sword in the Weapons group. The inventory from SetUp has no such
    // column, so this case loads its own.
    inventory->LoadText("sword\titem.sword\tWeapon\t\t\t\t\t\tWeapons\n", "Config/Items1");
    ServiceRegistry::set_Inventory(inventory);
    auto tables = std::make_shared<GameplayInventoryTables>();
    GameplaySeams::Inventory() = tables;
    const int32_t weapons = static_cast<int32_t>(ItemGroupKind::Weapons), noGroup = static_cast<int32_t>(ContentKind::Equipment);
    // Both kinds are listed, but only Weapons has items behind it. That makes the second the one
    // to be refused.
    BalanceConfig::ListedKinds() = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{weapons, noGroup});

    // The kind is given as its number in text. No Tome table or other kind table is set in this
    // case, so the sword can come only from the group.
    std::shared_ptr<Reward> drop = LootOps::DropAt(nullptr, &record(), std::to_string(weapons), 0, 0, 0, 0);
    ASSERT_EQ(drop->itemStacks.size(), 1u);
    EXPECT_EQ(drop->itemStacks[0]->ItemId, "sword");
    const TableRef table = tables->GetTypeGroup(weapons);
    EXPECT_EQ(tables->GetTypeGroup(weapons), table) << "one table per group";
    ASSERT_EQ(table->Entries.size(), 1u);
    EXPECT_EQ(table->Entries[0].Name, "sword");
    EXPECT_EQ(tables->GetDefinitionValue("sword"), 1);
    // Asking for a group that does not exist throws and does not return an empty table.
    EXPECT_THROW(tables->GetTypeGroup(noGroup), OrvanEngine::KeyNotFoundException);

    // The check is made in the constructor, so a refused kind never gets as far as a running
    // operation.
    EXPECT_NO_THROW(SpawnContentOp(std::vector<std::string>{std::to_string(weapons)}));
    EXPECT_NO_THROW(SpawnContentOp(std::vector<std::string>{"gem"})) << "not a listed kind";
    // The lower-case name is still recognised as the listed kind. An unrecognised word such as gem
    // passes the constructor, so this exception is about the missing group. The area key, by
    // contrast, needs the exact name.
    EXPECT_THROW(SpawnContentOp(std::vector<std::string>{"equipment"}), OrvanEngine::ArgumentException);
    GameplaySeams::Inventory().reset();
    EXPECT_THROW(SpawnContentOp(std::vector<std::string>{"equipment"}), OrvanEngine::ArgumentException) << "no tables published";
}

// Loot whose type fills something already full is not drawn: the daily limit for
// type 11, the character's counter limits for types 9, 8 and 13, the level cap for 12.
TEST_F(PlayerLootFactsTest, EachFeatureCheckRefusesLootOfItsTypeOnceWhatItFillsIsFull)
{
    ProgressBalance& balance = ProgressBalance::Current();
    // The balance is process-wide. This copy is written back at the end of the case, so the small
    // limits below do not reach other cases.
    const ProgressBalance kept = balance;
    balance.dailyLimit = 100;
    // The first three limits apply to counters 1, 2 and 3, which loot of types 9, 8 and 13 fills.
    balance.characterLimits = {3, 5, 2, 1};
    balance.levelRecordFeature = true;
    balance.levelCap = 20;
    Character& hero = *record().characters[0];
    // The fill functions refer to the record and the hero and run later, after the loop has put
    // both just below their limits. Each then raises a single value to its limit.
    const struct
    {
        int32_t type;
        std::function<void()> fill;
        const char* what;
    } cases[] = {
        {11, [&] { record().dailyTotal = 100; }, "the day's total at its limit"},
        {9, [&] { hero.Items.Values[1] = 3; }, "counter 1 at its limit"},
        {8, [&] { hero.Items.Values[2] = 5; }, "counter 2 at its limit"},
        {13, [&] { hero.Items.Values[3] = 2; }, "counter 3 at its limit"},
        {12, [&] { record().level = 20; }, "the level cap"},
    };
    PlayerLootFacts facts;
    for (const auto& c : cases)
    {
        // One below the limits of 100 and 20, so the check passes here and fails after fill. The
        // change in the answer can then be due only to the value that fill raised.
        record().dailyTotal = 99;
        record().level = 19;
        // Type 9 also needs some level progress. Without this its first check would fail for a
        // reason other than the counter.
        record().levelRecord.CompletedCount = 1;
        std::fill(std::begin(hero.Items.Values), std::end(hero.Items.Values), 0);
        EXPECT_TRUE(facts.PassesFeatureCheck(record(), c.type)) << c.what;
        c.fill();
        EXPECT_FALSE(facts.PassesFeatureCheck(record(), c.type)) << c.what;
        EXPECT_TRUE(facts.PassesFeatureCheck(record(), 4)) << "a type without a check: " << c.what;
    }
    // Counter 1 also waits for the first level progress, as the rules say.
    std::fill(std::begin(hero.Items.Values), std::end(hero.Items.Values), 0);
    record().levelRecord.CompletedCount = 0;
    // The counter is at 0, far from its limit, and the check still fails because nothing has been
    // completed.
    EXPECT_FALSE(facts.PassesFeatureCheck(record(), 9));

    // In a table fitted to the player: past the day's limit the gems entry weighs 0, the chest keeps its weight.
    record().levelRecord.CompletedCount = 1;
    record().dailyTotal = 100;
    // The gems entry goes from 1000 to 0 because the day's total is at its limit, while the chest
    // fills nothing that is full and stays at 1.
    TableRef table = MakeTable({{"gems.offer1", 1000}, {"chest.wood", 1}});
    FloorOps::AdjustForPopulate(*table, kKind, record(), false, nullptr);
    EXPECT_EQ(table->Entries[0].Weight, 0);
    EXPECT_EQ(table->Entries[1].Weight, 1);
    balance = kept;
}

// Passes on the time of the game's own clock and reports a configuration, which gives the special
// drop check a time source in a world without the full services.
struct PlayerLootFactsTestClock final : IAppServices
{
    int64_t GetUnixTime() override { return App::ServiceRegistry::Clock().GetUnixTime(); }
    bool HasConfig() override { return true; }
};

TEST_F(PlayerLootFactsTest, TheSpecialDropIsDueOnceTheIntervalHasPassedSinceTheLastOneItStamped)
{
    const std::shared_ptr<IAppServices> keptClock = GameplaySeams::AppServices();
    GameplaySeams::AppServices() = std::make_shared<PlayerLootFactsTestClock>();
    ProgressBalance& balance = ProgressBalance::Current();
    const ProgressBalance keptBalance = balance;
    // An interval of 3600 s and a first floor of 0 leave the time since the last drop as the one
    // thing that decides, until the floor is raised at the end.
    balance.offerInterval = 3600;
    balance.offerMinimumFloor = 0;
    PlayerLootFacts facts;
    record().rewards.clear();
    // A start of 0 means that no special drop has been stamped yet, so the drop is due whatever
    // the interval.
    record().cooldownStart = 0;
    EXPECT_TRUE(facts.IsSpecialDropDue(record())) << "never dropped";
    facts.StampSpecialDrop(record());
    EXPECT_FALSE(facts.IsSpecialDropDue(record())) << "just dropped";
    // Moves the stamp back by one interval and leaves the clock alone. Exactly the whole interval
    // already counts as passed.
    record().cooldownStart -= 3600;
    EXPECT_TRUE(facts.IsSpecialDropDue(record())) << "an interval later";
    // The interval has still passed here, so the floor condition alone turns the answer to false.
    balance.offerMinimumFloor = 1000;
    EXPECT_FALSE(facts.IsSpecialDropDue(record())) << "below the first floor";
    balance = keptBalance;
    GameplaySeams::AppServices() = keptClock;
}
TEST_F(LootTest, TheHeroKindTableKeepsOnlyTheLastUnownedKindOrRaisesKindElevenWhenAllAreOwned)
{
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    using Rows = std::vector<std::pair<std::string, int32_t>>;
    // Potion appears twice, with weights 4 and 1, so that keeping a kind is seen to keep each of
    // its entries and not just one.
    const Rows full = {{"Relic", 2}, {"Scroll", 3}, {"Potion", 4}, {"Rune", 6}, {"Potion", 1}, {"Shard", 5}};
    const struct
    {
        const char* what;
        Rows rows;
        std::vector<int32_t> undroppable, owned;
        int32_t bonus;
        std::vector<int32_t> expected;
    } cases[] = {
        // Relic 8, Scroll 9, Potion 10, Rune 11, Shard 12.
        {"the last unowned kind keeps its entries; Shard cannot drop", full, {12}, {8, 11}, 1, {0, 0, 4, 0, 1, 0}},
        {"one unowned kind", full, {}, {8, 10, 11, 12}, 1, {0, 3, 0, 0, 0, 0}},
        {"an unowned kind of weight 0 is not missing", {{"Scroll", 0}, {"Rune", 6}}, {}, {11}, 1, {0, 9}},
        {"all owned and bonus 67: Rune 6 + trunc(0.5 x 6)", full, {12}, {8, 9, 10, 11}, 1, {2, 3, 4, 9, 1, 0}},
        {"all owned without the bonus", full, {}, {8, 9, 10, 11, 12}, 0, {2, 3, 4, 6, 1, 5}},
    };
    // In the first case Scroll and Potion are unowned and can drop; Potion comes last, so its 4
    // and 1 stay and the rest become 0. When every kind that counts is owned, Rune is raised from
    // 6 to 6 + 3, but only with bonus 67. The last case has the modifier of 0.5 without the bonus,
    // and its weights do not change.
    for (const auto& c : cases)
    {
        facts->undroppableKinds = c.undroppable;
        facts->ownedKinds = c.owned;
        facts->bonus67 = c.bonus;
        facts->modifier67 = 0.5;
        // The pass changes the table in place, so each case needs a new one. It is set as the
        // third special table first because the pass applies its rules to that object.
        layouts.SpecialTable3 = MakeTable(c.rows);
        LootOps::AdjustForDrop(layouts.SpecialTable3, *player);
        EXPECT_EQ(WeightsOf(*layouts.SpecialTable3), c.expected) << c.what;
    }

    // A drop from the table picks only what the passes left and restores the weights.
    facts->undroppableKinds = {};
    facts->ownedKinds = {8, 9, 11, 12};
    // Relic and Rune together outweigh Potion 100 to 1, but both are owned and are zeroed for the
    // drop. Five drops in a row of kind 10 are therefore down to the pass.
    layouts.SpecialTable3 = MakeTable({{"Relic", 50}, {"Potion", 1}, {"Rune", 50}});
    // The kind that is drawn needs a table of its own to fill its reward from.
    layouts.TablesByKind->Set(ContentKind::Potion, MakeTable({{"sword", 1}}));
    for (int i = 0; i < 5; ++i)
        LootOps::DropAt(layouts.SpecialTable3, player, std::nullopt, 2, 0, 0, 0);
    for (const std::shared_ptr<LootRewardStandIn>& made : facts->made)
        EXPECT_EQ(made->kind, 10) << "only the unowned Potion is drawn";
    // DropAt restores the weights itself, unlike the direct calls to AdjustForDrop above.
    EXPECT_EQ(WeightsOf(*layouts.SpecialTable3), (std::vector<int32_t>{50, 1, 50}));
    layouts.SpecialTable3 = nullptr;
}

TEST_F(LootTest, TheSpecialEntryIsZeroedUntilItsDropIsDueAndThenItsTreasureUntilItIsHeld)
{
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    // While the drop is not due, the special entry weighs 0 and its sub-table is left alone, since
    // it cannot be reached. Once due, the entry keeps its 2 and the sub-table's Treasure is 0
    // until the special drop is held.
    const struct
    {
        bool due, held;
        std::vector<int32_t> outer, inner;
    } cases[] = {
        {false, false, {0, 3}, {5, 5}},
        {false, true, {0, 3}, {5, 5}},
        {true, false, {2, 3}, {0, 5}},
        {true, true, {2, 3}, {5, 5}},
    };
    for (const auto& c : cases)
    {
        facts->specialDue = c.due;
        facts->specialHeld = c.held;
        TableRef inner = MakeTable({{"Treasure", 5}, {"Coins", 5}});
        layouts.SpecialTable1 = MakeTable({{"special", 2}, {"Coins", 3}});
        // The sub-table hangs on the special entry, and the case keeps its own reference to it to
        // read the inner weights afterwards.
        layouts.SpecialTable1->Entries[0].Table = inner;
        LootOps::AdjustForDrop(layouts.SpecialTable1, *player);
        EXPECT_EQ(WeightsOf(*layouts.SpecialTable1), c.outer) << "due " << c.due << ", held " << c.held;
        EXPECT_EQ(WeightsOf(*inner), c.inner) << "due " << c.due << ", held " << c.held;
    }
    // Any other table keeps its weights.
    TableRef other = MakeTable({{"special", 2}, {"Rune", 3}});
    LootOps::AdjustForDrop(other, *player);
    EXPECT_EQ(WeightsOf(*other), (std::vector<int32_t>{2, 3}));
    layouts.SpecialTable1 = nullptr;
}

TEST_F(LootTest, AHeroRollDrawsOnlyEnabledAvailableHeroesWithAPrototypeAndElseTheDefault)
{
    // Starts from an empty registry, so the two heroes loaded below are the only ones with a
    // prototype.
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    prototypes->LoadJson(R"({"Id":"knight","DisplayName":"knight","Kind":"Hero","Category":"Hero","Index":1})");
    prototypes->LoadJson(R"({"Id":"mage","DisplayName":"mage","Kind":"Hero","Category":"Hero","Index":2})");
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    // Mage has a prototype but is disabled, and rogue is enabled but unavailable. Both weights of
    // 50 are zeroed for the roll, so knight is drawn each time with its weight of 1.
    facts->disabledHeroes = {"mage"};
    facts->unavailableHeroes = {"rogue"};
    TableRef table = MakeTable({{"mage", 50}, {"rogue", 50}, {"knight", 1}});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LootOps::RollHero(table, player), "knight");
    EXPECT_EQ(WeightsOf(*table), (std::vector<int32_t>{50, 50, 1})) << "the weights are restored";

    ScriptLogCapture log;
    // Nothing zeroes the ghost entry beforehand: it is picked, found to have no prototype and
    // logged, and the default key is returned.
    EXPECT_EQ(LootOps::RollHero(MakeTable({{"ghost", 1}}), player), "hero") << "a key without a prototype gives the default";
    EXPECT_EQ(MessagesWith(log, "ghost has no prototype").size(), 1u);
    // Both entries are zeroed here, so there is no pick at all. The result is again the default
    // key, so the caller gets a usable hero either way.
    EXPECT_EQ(LootOps::RollHero(MakeTable({{"mage", 5}, {"rogue", 5}}), player), "hero") << "nothing to pick gives the default";
    ServiceRegistry::Clear(GameService::CharacterPrototypes);
}

} // namespace
} // namespace Game::test
