// The parts the player record holds: their stored JSON form, the runestone
// experience table, upgrade cards and their affordable levels, goal progress,
// the deal list and the product catalogue with the purchases built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/CollectionCatalogue.h"
#include "Game/Gameplay/Player/DealList.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/GoalProgress.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Stands in for the app's services so that a test sets the time itself. The fixture keeps the same
// object it hands out, so a write to now shows at the next time reading, with no new registration.
struct PartsClock final : IAppServices
{
    int64_t now = 1000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// Base of the fixtures here. A derived fixture calls this SetUp first and this TearDown last, so
// its own globals are set on a ready world and taken down before that world goes.
struct PlayerParts : GameWorld
{
    std::shared_ptr<PartsClock> clock = std::make_shared<PartsClock>();
    // Shared with the provider, not handed over: a fixture or test can fill in balance values
    // after SetUp and the code under test reads them from the same object.
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    void SetUp() override
    {
        GameWorld::SetUp();
        GameplaySeams::AppServices() = clock;
        ConfigProvider::Current().SetConfig(config);
    }
    // Undoes SetUp from the inside out. The provider, the seams and the services are process-wide,
    // so whatever stayed in them would reach the next test; the base world goes last.
    // ClearServices also removes the services that single tests register, which is why those tests
    // don't do it.
    void TearDown() override
    {
        ConfigProvider::Current().Reset();
        GameplaySeams::Clear();
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
};

// Writes the value and reads the text into a fresh object. A member that neither direction handles
// would be lost unnoticed here, so the test also compares the written text with a literal.
template <class T>
T PartsRoundTrip(const T& value)
{
    return JsonRead<T>(JsonWrite(value));
}

// The literals fix member names, their order and the values written for members left unset, such
// as seen as false. A renamed or reordered member fails here, and a renamed one would no longer be
// found in saves already stored.
TEST_F(PlayerParts, StoredFormsRoundTrip)
{
    RunestoneCollection stones;
    auto stone = std::make_shared<Runestone>();
    stone->id = "ember";
    stone->level = 3;
    stone->experience = 10;
    stone->enabled = true;
    stones.owned.push_back(stone);
    stones.extraIds = {"x"};
    stones.sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{std::string("ember"), SocketEntry::kOwn}));
    EXPECT_EQ(JsonWrite(stones), R"({"owned":[{"id":"ember","level":3,"experience":10,"enabled":true,"seen":false}],"extraIds":["x"],)"
                                 R"("sockets":[{"id":"ember","slotKind":1}]})");
    // The text comparison alone would pass if reading and writing shared a mistake, so a few
    // members are also checked directly on the object read back.
    const RunestoneCollection stonesBack = PartsRoundTrip(stones);
    ASSERT_EQ(stonesBack.owned.size(), 1u);
    EXPECT_EQ(stonesBack.owned[0]->experience, 10);
    EXPECT_EQ(stonesBack.sockets[0]->slotKind, SocketEntry::kOwn);
    EXPECT_EQ(JsonWrite(stonesBack), JsonWrite(stones));

    SelectionList cards;
    auto card = std::make_shared<UpgradeCard>();
    card->key = "wisp";
    card->level = 2;
    card->points = 7;
    cards.cards.push_back(card);
    cards.selectedIndex = 0;
    EXPECT_EQ(JsonWrite(cards), R"({"cards":[{"key":"wisp","level":2,"points":7,"seen":false}],"selectedIndex":0})");
    EXPECT_EQ(JsonWrite(PartsRoundTrip(cards)), JsonWrite(cards));
    // The default has to be -1: a plain 0 would be a valid index and would select the first card.
    EXPECT_EQ(JsonRead<SelectionList>("{}").selectedIndex, -1) << "nothing selected when the member is missing";

    PlayerDeals deals;
    deals.entries.push_back(std::make_shared<DealEntry>());
    deals.entries[0]->id = "deal";
    deals.entries[0]->amount = 4;
    deals.entries[0]->used = true;
    // Larger than 2147483647, the 32-bit maximum, so the round trip also shows that the time keeps
    // its 64-bit width.
    deals.lastRefresh = 1234567890123;
    deals.refreshCounter = 2;
    EXPECT_EQ(JsonWrite(deals), R"({"entries":[{"id":"deal","used":true,"amount":4,"bought":0}],"lastRefresh":1234567890123,"refreshCounter":2,"seen":false})");
    EXPECT_EQ(JsonWrite(PartsRoundTrip(deals)), JsonWrite(deals));

    PlayerPurchases purchases;
    purchases.owned.emplace_back();
    purchases.owned[0].id = "p1";
    EXPECT_EQ(JsonWrite(purchases), R"({"owned":[{"id":"p1"}]})") << "flags and totals are rebuilt, not stored";
    EXPECT_EQ(PartsRoundTrip(purchases).owned.at(0).id, "p1");

    GoalProgress goals;
    goals.claimed.Set("kills", 2);
    goals.seen.Set("kills", 1);
    EXPECT_EQ(JsonWrite(goals), R"({"claimed":{"kills":2},"seen":{"kills":1}})");
    EXPECT_EQ(PartsRoundTrip(goals).claimed.Get("kills"), 2);

    // The constructor takes the start first and then the duration, while the stored form writes
    // the duration first; the two different numbers would show a swap.
    const RealTimeTimer timer(50, 2.5f);
    EXPECT_EQ(JsonWrite(PartsRoundTrip(timer)), R"({"duration":2.5,"start":50})");
}

// ---- Runestones ----------------------------------------------------------------

TEST_F(PlayerParts, RunestoneExperienceByLevel)
{
    // MaxLevel hands out a reference to a process-wide setting. It is lowered to 5 so that the
    // last row of the table is at the highest level, and put back at the end; a failed EXPECT does
    // not stop the test, so that line is still reached.
    const int32_t savedMax = RunestoneRules::MaxLevel();
    RunestoneRules::MaxLevel() = 5;
    // into is the experience beyond what the level itself took, next is the need of the following
    // step. A step from level n needs 2n, so level 5 has used 0 + 2 + 4 + 6 + 8 = 20 and 999
    // leaves 979, with a next need of 10 although no further level can be taken.
    struct Case
    {
        int32_t level, experience, into, next;
        float progress;
        bool enabled, canLevelUp;
    };
    const Case cases[] = {
        {3, 10, 4, 6, 4.0f / 6.0f, true, false},    // 10 - (0 + 2 + 4)
        {1, 0, 0, 2, 0.0f, true, false},
        {3, 12, 6, 6, 1.0f, true, true},            // exactly the next level's need
        {3, 12, 6, 6, 1.0f, false, false},          // not enabled
        {2, 0, 0, 4, 0.0f, true, false},            // below its level's total: clamped to 0
        {0, 0, 0, 0, 1.0f, true, true},             // the next level needs nothing
        {5, 999, 979, 10, 1.0f, true, false},       // at the highest level
    };
    for (const Case& c : cases)
    {
        Runestone stone;
        stone.level = c.level;
        stone.experience = c.experience;
        stone.enabled = c.enabled;
        SCOPED_TRACE("level " + std::to_string(c.level) + ", experience " + std::to_string(c.experience));
        EXPECT_EQ(stone.get_ExperienceIntoLevel(), c.into);
        EXPECT_EQ(stone.get_ExperienceForNextLevel(), c.next);
        // Held between 0 and 1: 979 of 10 gives 1, and a need of 0 gives 1 instead of a division
        // by zero.
        EXPECT_FLOAT_EQ(stone.get_Progress(), c.progress);
        EXPECT_EQ(stone.get_CanLevelUp(), c.canLevelUp);
    }
    // With 2n a step, a million levels add up to 999,999,000,000, far above the 32-bit range. The
    // true difference is negative and is clamped to 0; a wrapped total could come out as a
    // positive amount. The lowered MaxLevel does not cap the total.
    Runestone huge;
    huge.level = 1000000;
    huge.experience = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(huge.get_ExperienceIntoLevel(), 0) << "the level's total is taken in 64 bits";
    RunestoneRules::MaxLevel() = savedMax;
}

// Installs a catalogue of three runestones for two abilities. Two of them share Blade and so
// compete for one socket, while frost alone uses Bow and shows that abilities are treated apart.
struct RunestoneSockets : PlayerParts
{
    void SetUp() override
    {
        PlayerParts::SetUp();
        // Made from empty text and filled through Set, so these tests don't depend on the column
        // layout of the runestone table.
        auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
        auto define = [&](const char* name, UnlockId unlock, int32_t kind, PerkType perk, float value) {
            RunestoneDefinition d;
            d.Name = name;
            d.Unlock = unlock;
            d.Kind = kind;
            d.Perk = IdValuePair{static_cast<int32_t>(perk), value};
            table->Set(name, d);
        };
        define("ember", UnlockId::Blade, 1, PerkType::Damage, 2);
        define("spark", UnlockId::Blade, 1, PerkType::Health, 3);
        define("frost", UnlockId::Bow, 2, PerkType::Damage, 5);
        RunestoneCatalog::SetDefinitions(table);
    }
    void TearDown() override
    {
        // The catalogue is process-wide; without this the three definitions would stay in force
        // for later tests.
        RunestoneCatalog::SetDefinitions(nullptr);
        PlayerParts::TearDown();
    }
    static SocketEntryRef Socket(const std::string& id, int32_t kind) { return std::make_shared<SocketEntry>(SocketEntry{id, kind}); }
};

TEST_F(RunestoneSockets, ValidateDropsAKeyWithoutDefinitionAndASocketOfNeitherKindWithWarningsNamingThem)
{
    RunestoneCollection stones;
    for (const char* id : {"ember", "nowhere"})
    {
        auto stone = std::make_shared<Runestone>();
        stone->id = id;
        stones.owned.push_back(stone);
    }
    // Kept in a variable because shared pointers compare by address: the last check then proves
    // that this very entry survived, not an equal copy.
    SocketEntryRef own = Socket("ember", SocketEntry::kOwn);
    stones.sockets = {Socket("ember", 5), own, Socket("frost", 0)};
    // Has to exist before Validate runs, or the warnings would not be captured.
    ScriptLogCapture log;
    stones.Validate();
    // The sockets are named with frost before ember, the reverse of their order in the list. This
    // fits a walk from the back, where the last socket of an ability is met first and wins.
    EXPECT_TRUE(log.ExpectRecords({{"Player save: repaired on load: the runestone nowhere has no definition; it is dropped", OrvanEngine::LogType::Warning},
                                   {"Player save: repaired on load: a runestone socket of kind 0 (frost) is dropped", OrvanEngine::LogType::Warning},
                                   {"Player save: repaired on load: a runestone socket of kind 5 (ember) is dropped", OrvanEngine::LogType::Warning}}));
    ASSERT_EQ(stones.owned.size(), 1u);
    EXPECT_EQ(stones.owned[0]->id, "ember");
    EXPECT_EQ(stones.sockets, (std::vector<SocketEntryRef>{own}));
}

TEST_F(RunestoneSockets, ValidateKeepsTheLastSocketPerAbilityAndKind)
{
    RunestoneCollection stones;
    for (const char* id : {"ember", "gone", "frost"})
    {
        auto stone = std::make_shared<Runestone>();
        stone->id = id;
        stones.owned.push_back(stone);
    }
    // Two further kinds of bad entry beside the unknown id: a null pointer, which must not be
    // dereferenced, and a runestone whose id is empty.
    stones.owned.push_back(nullptr);
    stones.owned.push_back(std::make_shared<Runestone>());
    // first and second are both own sockets of Blade, under different runestones. The rule goes by
    // ability and kind, not by runestone id, so only second remains; bow has another ability and
    // is not affected.
    SocketEntryRef first = Socket("ember", SocketEntry::kOwn), second = Socket("spark", SocketEntry::kOwn);
    SocketEntryRef card = Socket("ember", SocketEntry::kCard), bow = Socket("frost", SocketEntry::kOwn);
    stones.sockets = {first, card, second, bow};
    stones.Validate();
    ASSERT_EQ(stones.owned.size(), 2u) << "missing, empty and unknown runestones are dropped";
    EXPECT_EQ(stones.owned[0]->id, "ember");
    EXPECT_EQ(stones.owned[1]->id, "frost");
    // Without an owner there is no selected card: card sockets go, own ones stay.
    EXPECT_EQ(stones.sockets, (std::vector<SocketEntryRef>{second, bow}));
    // spark has a definition but is not among the owned runestones, and its socket is kept all the
    // same: Validate does not tie a socket to ownership.
    EXPECT_EQ(stones.GetSocketed(static_cast<int32_t>(UnlockId::Blade), SocketEntry::kOwn), "spark");
    EXPECT_TRUE(stones.HasNoOwnSocket(static_cast<int32_t>(UnlockId::Staff)));
    // Kind 0 does not filter: the own socket is returned although its kind is 1. As the kind of a
    // stored socket, 0 is invalid and gets the socket dropped.
    EXPECT_EQ(stones.GetSockets(static_cast<int32_t>(UnlockId::Bow), 0), (std::vector<SocketEntryRef>{bow}));
    EXPECT_EQ(stones.CountOwnedForAbility(static_cast<int32_t>(UnlockId::Blade)), 1);
    EXPECT_EQ(stones.CountUnseenForAbility(0), 0);
    // Two runestones left in the collection, out of three definitions in the catalogue.
    EXPECT_FLOAT_EQ(stones.get_CollectedFraction(), 2.0f / 3.0f);
}

// ---- Upgrade cards ------------------------------------------------------------------

struct UpgradeCardRules : PlayerParts
{
    void SetUp() override
    {
        PlayerParts::SetUp();
        // Reaching levels 1 to 5 costs 1, 2, 3, 10 and 20.
        config->Balance.LevelTableByKey.Set("wisp", BalanceLevelTable{{1, 2, 3, 10, 20}});
    }
    // Makes a card that belongs to no list; its key is the one the fixture has a level table for,
    // so the costs above apply.
    static UpgradeCardRef Card(int32_t level, int32_t points)
    {
        auto card = std::make_shared<UpgradeCard>();
        card->key = "wisp";
        card->level = level;
        card->points = points;
        return card;
    }
};

TEST_F(UpgradeCardRules, AffordableLevelsPayOneAfterAnother)
{
    // maxedCounting is the answer of IsMaxed(true), which also counts levels the points could
    // already pay for. From level 3, 30 points cover 10 + 20 and reach level 5, so it is true
    // while IsMaxed(false) still says no. progress is points against the next cost alone, capped
    // at 1: 9 of 10 is 0.9, 25 of 10 is 1.
    struct Case
    {
        int32_t level, points, affordable;
        bool maxedCounting, canUpgrade;
        float progress;
    };
    const Case cases[] = {
        {3, 25, 1, false, true, 1.0f},   // 10 buys level 4, 15 left for level 5's 20
        {3, 30, 2, true, true, 1.0f},
        {3, 9, 0, false, false, 0.9f},
        {0, 0, 0, false, false, 0.0f},
        {0, 6, 3, false, true, 1.0f},    // 1 + 2 + 3
        {5, 40, 0, true, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", points " + std::to_string(c.points));
        const UpgradeCardRef card = Card(c.level, c.points);
        EXPECT_EQ(card->AffordableLevels(), c.affordable);
        EXPECT_EQ(card->IsMaxed(true), c.maxedCounting);
        EXPECT_EQ(card->IsMaxed(false), c.level >= 5);
        EXPECT_EQ(card->CanUpgrade(), c.canUpgrade);
        EXPECT_FLOAT_EQ(card->GetProgress(), c.progress);
        // Counting affordable levels subtracts one cost after another, and this must happen on a
        // working value, not on the card's own points.
        EXPECT_EQ(card->points, c.points) << "nothing is spent";
    }
}

TEST_F(UpgradeCardRules, SelectionFollowsTheList)
{
    ServiceRegistry::set_CharacterPrototypes(std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{}));
    SelectionList list;
    EXPECT_EQ(list.get_Current(), nullptr);
    EXPECT_FALSE(list.IsSelectedKey("wisp"));
    const UpgradeCardRef maxed = Card(5, 12);
    // One card for each state: 25 points pay the 10 for level 4, a card at level 5 has nothing
    // left to buy, and 9 points fall one short.
    list.cards = {Card(3, 25), maxed, Card(3, 9)};
    // Past the three cards, as a stored index can be when the list has become shorter. RefreshAll
    // both corrects the index and returns it.
    list.selectedIndex = 7;
    EXPECT_EQ(list.RefreshAll(), 2) << "clamped to the last card";
    EXPECT_EQ(maxed->points, 0) << "a maxed card loses its leftover points";
    EXPECT_EQ(list.CountUpgradable(), 1);
    EXPECT_EQ(list.TotalAffordableLevels(), 1);
    EXPECT_EQ(list.FirstUpgradable(), list.cards[0].get());
    EXPECT_EQ(list.IndexOf(maxed.get()), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    list.cards.clear();
    // An empty list has no last card to clamp to, so the index falls back to -1, the same value as
    // for nothing selected.
    EXPECT_EQ(list.RefreshAll(), -1);
}

TEST_F(PlayerParts, RealTimeTimerAgainstTheServerClock)
{
    // Ten seconds after the start of 100: 10 / 40 = 0.25 done and 40 - 10 = 30 left.
    clock->now = 110;
    EXPECT_FLOAT_EQ(RealTimeTimer(100, 0).GetProgress(), 1.0f) << "zero duration, time elapsed";
    EXPECT_FLOAT_EQ(RealTimeTimer(100, 40).GetProgress(), 0.25f);
    EXPECT_FLOAT_EQ(RealTimeTimer(100, 40).GetRemaining(), 30.0f);
    // Starts 40 seconds after the clock's time. Elapsed time is not clamped and turns negative, so
    // the remaining time grows to 40 + 40 = 80; only the progress is held at 0.
    const RealTimeTimer future(150, 40);
    EXPECT_FLOAT_EQ(future.GetElapsed(), -40.0f);
    EXPECT_FLOAT_EQ(future.GetRemaining(), 80.0f) << "the duration plus the gap";
    EXPECT_FLOAT_EQ(future.GetProgress(), 0.0f);
}

// ---- Goal progress --------------------------------------------------------------------

struct GoalLevels : PlayerParts
{
    OrvanEngine::Ref<OrvanEngine::GameObject> app;
    GoalConfig saved;
    // Read by the goals' value function at each call, so a test can change it after Configure and
    // the next query sees the new value.
    double current = 30;
    void SetUp() override
    {
        PlayerParts::SetUp();
        // Copied before Configure overwrites the process-wide configuration, so that TearDown can
        // put it back whole.
        saved = GoalConfig::Current();
        app = OrvanEngine::New<OrvanEngine::GameObject>("App");
        Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
    }
    void TearDown() override
    {
        // Restoring also drops the definitions made by Configure, whose functions hold this
        // fixture's address and must not outlive it. The bootstrap is unregistered before its
        // object is destroyed, so the registry is not left pointing at a destroyed component.
        GoalConfig::Current() = saved;
        Core::ServiceRegistry::ClearAppBootstrap();
        OrvanEngine::Object::DestroyImmediate(app);
        PlayerParts::TearDown();
    }
    // Starts from a default configuration, so nothing of an earlier call remains. The goals share
    // the targets 10 to 50, where level n uses the entry at n - 1, and they share one current
    // value.
    void Configure(int32_t levels, std::vector<std::string> goals)
    {
        GoalConfig& config = GoalConfig::Current();
        config = GoalConfig();
        config.maxLevel = levels;
        config.goals = goals;
        for (const std::string& goal : goals)
            config.definitions.Set(goal, {{10, 20, 30, 40, 50}, [this](Player*, const std::string&, int32_t) { return current; }});
    }
};

TEST_F(GoalLevels, LevelsClampAndClaimableLevelsAreCounted)
{
    // The level is the one being worked on, one above the claimed count: nothing claimed gives 1,
    // and 7 claimed would give 8 but stops at 5.
    Configure(5, {"kills"});
    GoalProgress progress;
    EXPECT_EQ(progress.GetLevel("kills"), 1) << "never claimed";
    progress.claimed.Set("kills", 7);
    EXPECT_EQ(progress.GetLevel("kills"), 5) << "clamped to the level count";
    EXPECT_TRUE(progress.IsMaxed("kills"));

    // At level 2 with levels 2 and 3 complete (30 of 30) and level 4 not: 2.
    progress.claimed.Set("kills", 1);
    EXPECT_EQ(progress.CountClaimable(), 2);
    EXPECT_FALSE(progress.IsComplete("kills", 1)) << "a claimed level is never complete again";
    EXPECT_FALSE(progress.IsComplete("kills", 6)) << "past the level count";
    int32_t level = -1;
    // The key is returned and the level comes back through the argument: level 2, the first one
    // not yet claimed.
    EXPECT_EQ(progress.FindNewlyCompleted(level), "kills");
    EXPECT_EQ(level, 2);
    // Level 3 is complete as well, yet nothing new is reported once level 2 is seen: the search
    // looks only at a goal's next level to claim. Without a result the level argument is set to 0.
    // FindCompleted ignores seen and still gives level 2.
    progress.seen.Set("kills", 2);
    EXPECT_EQ(progress.FindNewlyCompleted(level), std::nullopt);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(progress.FindCompleted(level), "kills");
    EXPECT_EQ(level, 2);

    current = 0;
    // Index 1 holds the target of level 2. The ratio is then 0 / 0, for which comparisons are
    // false, and with a current value of 1 it becomes infinity, which passes.
    GoalConfig::Current().definitions.Get("kills").targets[1] = 0;
    EXPECT_FALSE(progress.IsComplete("kills", 2)) << "0 of 0 is not a number, which is not complete";
    current = 1;
    EXPECT_TRUE(progress.IsComplete("kills", 2)) << "a target of 0 is reached by any positive value";
}

TEST_F(GoalLevels, OverallProgressSharesTheClaimedLevels)
{
    // Four goals of three levels make 12 in all, and 3 + 2 + 1 = 6 are claimed, hence 0.5. The key
    // unlisted is not among the configured goals, so its 9 stays out of the sum.
    Configure(3, {"a", "b", "c", "d"});
    GoalProgress progress;
    progress.claimed.Set("a", 3);
    progress.claimed.Set("b", 2);
    progress.claimed.Set("c", 1);
    progress.claimed.Set("unlisted", 9);
    EXPECT_EQ(progress.SumClaimed(), 6);
    EXPECT_FLOAT_EQ(progress.GetOverallProgress(), 0.5f);

    const GoalProgress copy(progress);
    EXPECT_EQ(copy.claimed.Get("a"), 3);
    progress.claimed.Set("a", 0);
    EXPECT_EQ(copy.claimed.Get("a"), 3) << "a copy has dictionaries of its own";
}

// ---- Deals ------------------------------------------------------------------------------

TEST_F(PlayerParts, DealsPruneAndRefreshTime)
{
    DealSettings& settings = DealSettings::Current();
    const DealSettings savedSettings = settings;
    int regenerations = 0;
    // Replaces the real refresh with a counter. The function captures a local by reference, so it
    // has to be cleared before the test returns.
    PlayerDeals::RefreshOperation() = [&](Player*, bool flag) {
        EXPECT_FALSE(flag);
        ++regenerations;
    };
    // Declared before deals, and so destroyed after it: the entries are given the addresses of
    // these locals.
    ContentDefinition kind6, kind13, other;
    kind6.Type = 6;
    kind13.Type = 13;
    other.Type = 2;
    PlayerDeals deals;
    auto add = [&](const ContentDefinition* definition, int32_t amount) {
        auto entry = std::make_shared<DealEntry>();
        entry->amount = amount;
        entry->SetDefinition(definition);
        deals.entries.push_back(entry);
        return entry;
    };
    // Five entries, two of which stay. An amount of 0 removes the entry of type 6 but not the one
    // of type 2; the entry without a definition and the one of type 13 go although their amount is
    // 3.
    const DealEntryRef keep6 = add(&kind6, 1);
    add(&kind6, 0);
    add(nullptr, 3);
    add(&kind13, 3);
    const DealEntryRef keepOther = add(&other, 0);
    // Equal to the number of survivors, so the first Prune has no reason to ask for new deals.
    // Raised to 3 below, the same two entries are one short and the refresh runs once.
    settings.dealCount = 2;
    deals.Prune();
    EXPECT_EQ(deals.entries, (std::vector<DealEntryRef>{keep6, keepOther}));
    EXPECT_EQ(regenerations, 0) << "the right length is kept";
    // Positions here count from 1, so the second of two entries gives 2, unlike the card list's
    // IndexOf, which counts from 0. Absent is -1 in both.
    EXPECT_EQ(deals.IndexOf(keepOther.get()), 2);
    EXPECT_EQ(deals.IndexOf(nullptr), -1);
    settings.dealCount = 3;
    deals.Prune();
    EXPECT_EQ(regenerations, 1);

    settings.refreshInterval = 600;
    clock->now = 1000;
    // 1000 - 900 = 100 seconds have passed, which leaves 500 of the 600.
    deals.lastRefresh = 900;
    EXPECT_EQ(deals.GetSecondsToRefresh(), 500);
    deals.lastRefresh = 5000;
    EXPECT_EQ(deals.GetSecondsToRefresh(), 600) << "a refresh time in the future counts as none elapsed";
    // Subtracting this from the clock's time does not fit in 64 bits. The result must still read
    // as long overdue, not wrap round to a time in the future.
    deals.lastRefresh = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(deals.GetSecondsToRefresh(), 0);
    settings = savedSettings;
    PlayerDeals::RefreshOperation() = nullptr;
}

// ---- Products ------------------------------------------------------------------------------

struct ProductCatalogue : PlayerParts
{
    std::shared_ptr<Products> products;
    std::vector<int32_t> savedKinds;
    void SetUp() override
    {
        PlayerParts::SetUp();
        savedKinds = BonusAggregate::ConfiguredKinds();
        // One column per product: id, price, bonus kind, bonus value; an empty id is skipped.
        products = std::make_shared<Products>(TextTable::FromText("p0\t\tp1\tp2\tp3\n"
                                                                  "5\t9\t\t2.5\t7\n"
                                                                  "Damage\t\tHealth\t0\tDamage\n"
                                                                  "0.5\t\t\t4\t1.5\n",
                                                                  "Products"));
        // Stored under the base type ProductRegistry; Products::Current() then finds this same
        // object, which the first test below checks by address.
        ServiceRegistry::SetObject(GameService::Products, std::static_pointer_cast<ProductRegistry>(products));
    }
    void TearDown() override
    {
        BonusAggregate::ConfiguredKinds() = savedKinds;
        PlayerParts::TearDown();
    }
    // As a save holds it: the id alone, nothing resolved yet.
    static OwnedProduct Stored(const std::string& id)
    {
        OwnedProduct product;
        product.id = id;
        return product;
    }
    static constexpr int32_t kDamage = static_cast<int32_t>(PerkType::Damage), kHealth = static_cast<int32_t>(PerkType::Health);
};

TEST_F(ProductCatalogue, TableColumnsBecomeProducts)
{
    ASSERT_EQ(products->get_All().size(), 4u);
    EXPECT_EQ(Products::Current(), products.get());
    const ProductEntry& p1 = *products->Get("p1");
    EXPECT_EQ(p1.price, 0) << "an empty price reads as 0";
    ASSERT_TRUE(p1.bonus);
    EXPECT_EQ(*p1.bonus, (IdValuePair{kHealth, 0.0f})) << "an empty value reads as 0";
    EXPECT_FALSE(products->Get("p2")->bonus) << "bonus kind 0 is no bonus";
    EXPECT_EQ(products->Get("p2")->price, 2.5);
    EXPECT_EQ(products->get_BonusKinds(), (std::vector<int32_t>{kDamage, kHealth})) << "each kind once, in order of first appearance";
    // An unknown kind name stops the load with an exception, unlike an empty price or value, which
    // reads as 0.
    EXPECT_THROW(Products(TextTable::FromText("p\n1\nNoSuchKind\n1\n", "Products")), OrvanEngine::ArgumentException);
}

// The bundle catalogue reads its table as the products do, into entries of its own;
// the set-up's product catalogue carries the one it read beside it.
TEST_F(ProductCatalogue, TheBundleCatalogueReadsItsOwnTableAsTheProductsDo)
{
    const BundleRegistry bundles(TextTable::FromText("b1\t\tb2\tb1\n"
                                                     "300\t1\t\t900\n"
                                                     "Damage\tHealth\t0\tHealth\n"
                                                     "0.15\t1\t\t0.25\n",
                                                     "Bundles"));
    // Of the four columns only the one without an id is missing, so both columns of b1 are still
    // in this list; the later one wins only in the lookup by id.
    ASSERT_EQ(bundles.get_All().size(), 3u) << "the column without an id is skipped";
    EXPECT_EQ(bundles.Get("b1")->price, 900) << "a later column of the same id replaces the earlier";
    EXPECT_EQ(*bundles.Get("b1")->bonus, (IdValuePair{kHealth, 0.25f}));
    EXPECT_EQ(bundles.Get("b2")->price, 0) << "an empty price reads as 0";
    EXPECT_FALSE(bundles.Get("b2")->bonus);
    // Damage comes from the first b1 column alone, which the lookup no longer returns, and is
    // still counted among the kinds.
    EXPECT_EQ(bundles.get_BonusKinds(), (std::vector<int32_t>{kDamage, kHealth}));
    EXPECT_FALSE(bundles.ContainsKey("p1")) << "the products' ids are not bundles";
    EXPECT_THROW(BundleRegistry(TextTable::FromText("b\n1\nNoSuchKind\n1\n", "Bundles")), OrvanEngine::ArgumentException);
    EXPECT_FALSE(products->get_Bundles()) << "a catalogue made from a table has none";

    // Opened before Create, so that the error about the absent bundle table is captured. The
    // catalogue still gets a bundle registry, an empty one and not null, and the error appears
    // exactly once.
    ScriptLogCapture log;
    const std::shared_ptr<ProductRegistry> made = Products::Create();
    // The cast relies on Create making a Products. made owns the object, so the reference stays
    // valid after the temporary pointer of the cast is gone.
    const std::shared_ptr<BundleRegistry>& read = std::static_pointer_cast<Products>(made)->get_Bundles();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->get_All().empty()) << "no table in the tests' resources";
    EXPECT_EQ(MessagesWith(log, std::string(BundleRegistry::kMissingCatalogueError) + BundleRegistry::kResourcePath).size(), 1u);
}

// A product shows its bonus kind's own display, else one made from the kind;
// a product without a bonus shows none.
TEST_F(ProductCatalogue, AProductShowsItsBonusKindsDisplay)
{
    EXPECT_FALSE(products->Get("p2")->GetBonusDisplay());
    // A full copy, since the definitions are process-wide and this test changes the one for
    // Health. They are cleared and set again one by one at the end.
    const OrderedDict<int32_t, ModifierDefinition> savedModifiers = ModifierDefinitions::All();
    ModifierDefinitions::Set(kHealth, ModifierDefinition{.ShowPercent = true});
    const std::optional<BonusDisplay> made = products->Get("p1")->GetBonusDisplay();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->nameKey, "bonus." + std::to_string(kHealth));
    EXPECT_TRUE(made->percent) << "the modifier shows a percentage";
    // An entry in the table wins as a whole: percent becomes false although the modifier
    // definition still asks for a percentage.
    BonusDisplays::Table().Set(kHealth, BonusDisplay{"bonus.health", false});
    EXPECT_EQ(products->Get("p1")->GetBonusDisplay()->nameKey, "bonus.health");
    EXPECT_FALSE(products->Get("p1")->GetBonusDisplay()->percent);
    BonusDisplays::Table().Clear();
    ModifierDefinitions::Clear();
    for (const auto& [id, definition] : savedModifiers)
        ModifierDefinitions::Set(id, definition);
}

TEST_F(ProductCatalogue, PurchasesOwnOnceAndTotalTheirBonuses)
{
    // Speed is the bonus of no product in the table, which shows that totals are made from the
    // configured kinds and not from what is owned.
    BonusAggregate::ConfiguredKinds() = {kDamage, kHealth, static_cast<int32_t>(PerkType::Speed)};
    PlayerPurchases purchases;
    // Both copies of p0 stay in the owned list, so the count is 2, while the unknown id and the
    // empty one go. The bonus lines are made per distinct product, so Damage totals 0.5 and not 1.
    purchases.owned = {Stored("p0"), Stored("p0"), Stored("gone"), Stored("")};
    purchases.Refresh();
    ASSERT_EQ(purchases.get_OwnedCount(), 2) << "ids the catalogue lacks are dropped on load";
    EXPECT_TRUE(purchases.IsOwned("p0"));
    EXPECT_FALSE(purchases.IsOwned("p3"));
    EXPECT_EQ(purchases.get_Lines().size(), 1u) << "a product owned twice adds its bonus once";
    EXPECT_EQ(purchases.CountOf(kDamage, nullptr), 1);
    EXPECT_FLOAT_EQ(purchases.SumOfId(kDamage, nullptr), 0.5f);
    const auto& totals = purchases.get_KindTotals();
    ASSERT_TRUE(totals.ContainsKey(static_cast<int32_t>(PerkType::Speed))) << "every configured kind has an entry";
    EXPECT_EQ(totals.Get(kHealth).count, 0);
    // Looked up by bonus kind and value together: p0 gives Damage too, but 0.5, so only p3
    // matches.
    EXPECT_EQ(purchases.GetProductByKey(IdValuePair{kDamage, 1.5f}), products->Get("p3").get());

    // Assigned directly with no Refresh after it. GrantRange adds the two catalogue entries that
    // follow, p2 and p3, and brings the totals up to date itself: Damage becomes 0.5 + 1.5 = 2.
    purchases.owned = {Stored("p0"), Stored("p1")};
    purchases.GrantRange(false, 2);
    ASSERT_EQ(purchases.get_OwnedCount(), 4);
    EXPECT_EQ(purchases.owned[2].id, "p2");
    EXPECT_EQ(purchases.owned[3].id, "p3");
    EXPECT_FLOAT_EQ(purchases.SumOfId(kDamage, nullptr), 2.0f);
    // A start plus this count could exceed the 32-bit range, so the end has to be limited to the
    // catalogue's size. The four products are already owned and are not added again.
    purchases.GrantRange(true, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(purchases.get_OwnedCount(), 4) << "the whole catalogue, without wrapping the end";
}

// The collection's new entries are the catalogue indices the player owns and
// has not seen; an owned index past the catalogue does not count, and marking
// all seen twice leaves each index once.
TEST_F(PlayerParts, TheCatalogueCountsOwnedEntriesNotSeenAndMarksEachIndexSeenOnce)
{
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    // The catalogue's static methods take the player from the registered game, so the state filled
    // in below has to belong to this model.
    ServiceRegistry::set_Game(model);
    const OrvanEngine::Ref<CollectionCatalogue> saved = CollectionCatalogue::Current();
    CollectionCatalogue::Current() = OrvanEngine::ScriptableObject::CreateInstance<CollectionCatalogue>();
    CollectionCatalogue::Current()->Entries = OrvanEngine::New<OrvanEngine::List<OrvanEngine::Ref<CollectionCatalogueEntry>>>();
    // The entries stay blank because only their number matters: it makes 0 to 3 the valid indices.
    for (int32_t i = 0; i < 4; ++i)
        CollectionCatalogue::Current()->Entries->Add(OrvanEngine::New<CollectionCatalogueEntry>());
    CollectionState& state = model->player->collectionState;
    state.unlocked = {0, 2, 3, 7};
    state.seen = {2};
    EXPECT_EQ(CollectionCatalogue::CountUnseen(), 2) << "0 and 3; 7 is past the catalogue";
    CollectionCatalogue::MarkAllSeen();
    CollectionCatalogue::MarkAllSeen();
    // The index already seen keeps its place and the others follow in catalogue order. Index 1 is
    // marked although the player does not own it, and 7 is not added, since the marking runs over
    // the catalogue and not over the unlocked list.
    EXPECT_EQ(state.seen, (std::vector<int32_t>{2, 0, 1, 3}));
    EXPECT_EQ(CollectionCatalogue::CountUnseen(), 0);
    CollectionCatalogue::Current() = saved;
}
} // namespace
} // namespace Game::test
