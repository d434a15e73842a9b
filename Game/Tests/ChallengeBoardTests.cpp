// The challenge board: a full refresh fills the special slot with a plain
// challenge and the others from their own pools; a player with level progress
// never gets plain challenges in both slots 2 and 3; a finished-only refresh
// redraws only finished slots and changes nothing without one; a pool that
// yields nothing is tried 1000 times; kind-6 values; locked kinds stay off;
// marking the board seen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/ChallengeBoardOps.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Entries keep the order given here, which the scripted draws depend on: with weights 50 and 1, an
// offset of 0 picks the first entry and an offset of 50 the second. An empty list makes a pool
// that yields nothing.
TableRef Pool(std::vector<std::pair<std::string, int32_t>> entries)
{
    auto table = std::make_shared<WeightedTable>();
    for (auto& [name, weight] : entries)
        table->Entries.push_back({name, weight, nullptr});
    return table;
}

// Each test gets three slots with pools of their own and a fresh player. The two counters record
// how often the board's refreshed and seen events were raised, so a test can tell a refresh that
// did nothing from one that drew the same challenges again.
struct ChallengeBoardWorld : GameWorld
{
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    Player player;
    int32_t refreshed = 0, flagged = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(config);
        // The hub must be in the registry before the two handlers are added to it, because the
        // next lines fetch it from there.
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::get_Events()->add_RotatingSlotsRefreshed(GameEvent074Handler::Lambda([this](Player*) { ++refreshed; }));
        ServiceRegistry::get_Events()->add_RotatingSlotsFlagged(GameEvent075Handler::Lambda([this](Player*) { ++flagged; }));
        // Kind 0 is the plain challenge. Of the two kind-6 entries, "hero" gets its value when the
        // entry is made, while "any" is marked as fixed.
        ChallengeDefinitions::LoadText("# key\tkind\tfixed\nplainA\t0\nplainB\t0\nplainC\t0\ncoins\t1\nchests\t5\nhero\t6\nany\t6\ttrue\nboss\t9\n", "challenges");
        config->Balance.ChallengeSlotCount = 3;
        // The special slot is off by default, so its draw does not shift the scripted random
        // numbers; the first test turns it on for itself.
        config->Balance.ChallengeSpecialSlot = false;
        auto pools = std::make_shared<OrderedDict<int32_t, TableRef>>();
        pools->Add(1, Pool({{"coins", 1}, {"chests", 1}}));
        pools->Add(2, Pool({{"plainA", 1}, {"hero", 1}, {"boss", 1}}));
        pools->Add(3, Pool({{"plainB", 1}, {"plainC", 1}, {"any", 1}}));
        config->Layouts.ChallengePools = pools;
    }
    // The two hooks outlive a test, so they are reset here. One test installs a hook that refers
    // to a local vector, which must not be called once that test has ended. The base class is torn
    // down last, after everything built on it.
    void TearDown() override
    {
        ChallengeBoardOps::FeatureOpen() = nullptr;
        ChallengeBoardOps::EligibleIds() = nullptr;
        ChallengeDefinitions::Clear();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    // Lists the definition keys in slot order with "-" for an empty slot, so that one comparison
    // checks the whole board.
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const ChallengeEntryRef& e : player.challengeBoard.slots)
            keys.push_back(e ? e->definitionKey : "-");
        return keys;
    }
    // Slot numbers start at 1 while the slots vector starts at 0: At(3) is slots[2]. The slot must
    // be filled, since the entry is used without a check.
    int32_t KindIn(int32_t slot) const { return player.challengeBoard.At(slot)->get_Definition()->Kind; }
};

TEST_F(ChallengeBoardWorld, AFullRefreshFillsTheSpecialSlotWithAPlainChallengeAndTheOthersFromTheirPools)
{
    config->Balance.ChallengeSpecialSlot = true;
    // The draws here are random, so the rules are checked over many rounds instead of against one
    // expected board.
    for (int round = 0; round < 40; ++round)
    {
        // Set before each refresh, so that the zero expected below must come from the refresh
        // itself.
        player.challengeBoard.seen = 1;
        ChallengeBoardOps::Refresh(&player, false);
        ASSERT_EQ(player.challengeBoard.slots.size(), 3u);
        for (int32_t n = 1; n <= 3; ++n)
            ASSERT_TRUE(player.challengeBoard.At(n)) << n;
        const std::string one = player.challengeBoard.At(1)->definitionKey;
        EXPECT_TRUE(one == "coins" || one == "chests") << one;
        // Slot 2's only plain challenge is plainA, slot 3's are plainB and plainC: the
        // special slot is one of them and holds a plain challenge.
        EXPECT_TRUE(KindIn(2) == 0 || KindIn(3) == 0);
        EXPECT_EQ(player.challengeBoard.seen, 0);
    }
    EXPECT_EQ(refreshed, 40);
    EXPECT_GT(player.challengeBoard.refreshTime, 0);

    // The special slot is not drawn a second time: an empty pool for the other slots
    // leaves them empty, the special slot still filled.
    (*config->Layouts.ChallengePools)[1] = Pool({});
    {
        // From here on, draws come from the queue. The one queued number decides the special slot,
        // and draws after it take the first entry of their pool, as nothing else is queued.
        ScopedRandomSource random;
        random.QueueInt(1);   // the special slot: 2 + 1 = 3
        ScriptLogCapture log;
        ChallengeBoardOps::Refresh(&player, false);
        // Slot 1 gives up after its attempts and stays empty, but this does not stop the refresh:
        // slots 2 and 3 are still filled.
        EXPECT_EQ(player.challengeBoard.At(1), nullptr);
        ASSERT_TRUE(player.challengeBoard.At(3));
        EXPECT_EQ(KindIn(3), 0);
        ASSERT_TRUE(player.challengeBoard.At(2));
        EXPECT_EQ(MessagesWith(log, "pool of slot 1 gave nothing").size(), 1000u) << "a pool that yields nothing is drawn from 1000 times";
    }
}

// The rule concerns slots 2 and 3 together: with at least one completed level, a plain draw for
// one of them is refused while the other holds a plain challenge. Refused draws are repeated, and
// a slot whose pool has nothing else ends up empty.
TEST_F(ChallengeBoardWorld, APlayerWithLevelProgressNeverGetsPlainChallengesInBothSlotsTwoAndThree)
{
    (*config->Layouts.ChallengePools)[2] = Pool({{"plainA", 50}, {"hero", 1}});
    (*config->Layouts.ChallengePools)[3] = Pool({{"plainB", 50}, {"any", 1}});
    {
        // Every draw the first entry: both slots plain while the player has no level progress.
        ScopedRandomSource random;
        ChallengeBoardOps::Refresh(&player, false);
        EXPECT_EQ(Keys(), (std::vector<std::string>{"coins", "plainA", "plainB"}));
    }
    player.levelRecord.CompletedCount = 1;
    {
        // Slot 3 refuses plainB twice (slot 2 holds plainA), then draws "any".
        ScopedRandomSource random;
        // The offsets in order: slot 1 draws coins, slot 2 draws plainA, slot 3 draws plainB twice
        // and is refused, and 50 then lands on "any", past the 50 that plainB takes up.
        for (int32_t offset : {0, 0, 0, 0, 50})
            random.QueueInt(offset);
        ChallengeBoardOps::Refresh(&player, false);
        EXPECT_EQ(Keys(), (std::vector<std::string>{"coins", "plainA", "any"}));
        // The exact number of draws shows that both refusals really happened and that nothing else
        // used up a random number.
        EXPECT_EQ(random.Draws(), 5);
    }
    {
        // Slot 2 redrawn while slot 3 holds a plain challenge: plainA is refused.
        player.challengeBoard.slots[2] = std::make_shared<ChallengeEntry>("plainB", 0);
        // Index 1 is slot 2. It is the one finished slot, so the refresh below leaves coins and
        // plainB where they are.
        player.challengeBoard.slots[1]->finished = 1;
        ScopedRandomSource random;
        // Offset 0 gives plainA, refused because of the plainB in slot 3; offset 50 then gives
        // "hero".
        for (int32_t offset : {0, 50})
            random.QueueInt(offset);
        ChallengeBoardOps::Refresh(&player, true);
        EXPECT_EQ(Keys(), (std::vector<std::string>{"coins", "hero", "plainB"}));
    }
    {
        // Only plain challenges left: slot 3 stays empty after every attempt.
        (*config->Layouts.ChallengePools)[3] = Pool({{"plainB", 1}});
        ScopedRandomSource random;
        // The plainB left in slot 3 does not keep plainA out of slot 2 here: a full refresh judges
        // by what it has drawn so far, not by the old board.
        ChallengeBoardOps::Refresh(&player, false);
        EXPECT_EQ(Keys(), (std::vector<std::string>{"coins", "plainA", "-"}));
    }
}

// A run started by a fresh player, whose board was never drawn, refreshes only finished slots: there are none.
TEST_F(ChallengeBoardWorld, AFinishedOnlyRefreshOfANeverDrawnBoardChangesNothing)
{
    player.challengeBoard.slots.clear();
    // With true the refresh is limited to finished slots. It must cope with a board that has no
    // slots at all, and it neither creates them nor raises the event.
    EXPECT_NO_THROW(ChallengeBoardOps::Refresh(&player, true));
    EXPECT_TRUE(player.challengeBoard.slots.empty());
    EXPECT_EQ(refreshed, 0);
}

// A finished-only refresh without a finished slot must leave no trace: keys, seen mark and event
// count all stay. With one finished slot, that slot gets a new entry, the seen mark is cleared and
// the event is raised, but the time of the last full refresh is kept.
TEST_F(ChallengeBoardWorld, AFinishedOnlyRefreshRedrawsFinishedSlotsAndWithoutOneChangesNothing)
{
    ChallengeBoardOps::Refresh(&player, false);
    const int64_t refreshedAt = player.challengeBoard.refreshTime;
    const std::vector<std::string> before = Keys();
    player.challengeBoard.seen = 1;
    ChallengeBoardOps::Refresh(&player, true);
    EXPECT_EQ(Keys(), before);
    EXPECT_EQ(player.challengeBoard.seen, 1);
    EXPECT_EQ(refreshed, 1) << "no event without a finished challenge";
    // Marking the board seen raises its event every time, seen or not.
    for (int i = 0; i < 2; ++i)
        MarkChallengesSeenOperation(&player).Run()->MoveNext();
    EXPECT_EQ(player.challengeBoard.seen, 1);
    EXPECT_EQ(flagged, 2);

    ChallengeEntry* first = player.challengeBoard.At(1);
    first->finished = 1;
    // Kept as a pointer, so the check below proves that the unfinished entry is the same object,
    // and not one drawn again with the same key.
    ChallengeEntry* third = player.challengeBoard.At(3);
    ChallengeBoardOps::Refresh(&player, true);
    EXPECT_NE(player.challengeBoard.At(1), first) << "a new entry in the finished slot";
    EXPECT_EQ(player.challengeBoard.At(1)->finished, 0);
    EXPECT_EQ(player.challengeBoard.At(3), third);
    EXPECT_EQ(player.challengeBoard.seen, 0);
    EXPECT_EQ(player.challengeBoard.refreshTime, refreshedAt) << "the refresh time is a full refresh's";
    EXPECT_EQ(refreshed, 2);

    // An empty slot met by a finished-only refresh is the null-reference error.
    player.challengeBoard.slots[1] = nullptr;
    EXPECT_THROW(ChallengeBoardOps::Refresh(&player, true), OrvanEngine::NullReferenceException);
}

// Covers how an entry gets its value and how a draw deals with locked kinds, a slot without a pool
// and a key without a definition.
TEST_F(ChallengeBoardWorld, KindSixValuesLockedKindsAndMissingPoolsOrDefinitions)
{
    const ChallengeDefinition& hero = *ChallengeDefinitions::Find("hero");
    // A kind-6 entry that is not fixed takes its value from the eligible ids and falls back to 1
    // when no hook supplies any.
    EXPECT_EQ(ChallengeBoardOps::MakeEntry(&player, hero)->value, 1) << "no eligible ids";
    EXPECT_EQ(ChallengeBoardOps::MakeEntry(&player, *ChallengeDefinitions::Find("any"))->value, 0) << "a fixed value";
    EXPECT_EQ(ChallengeBoardOps::MakeEntry(&player, *ChallengeDefinitions::Find("coins"))->value, 0);
    ChallengeBoardOps::EligibleIds() = [](const Player&) { return std::vector<int32_t>{7, 8, 9}; };
    {
        ScopedRandomSource random;
        // The offset is an index into the eligible ids: 2 picks the third of 7, 8 and 9, so the
        // value is 9.
        random.QueueInt(2);
        EXPECT_EQ(ChallengeBoardOps::MakeEntry(&player, hero)->value, 9);
    }

    // Kinds 5 and 9 locked: slot 1 only gives coins, slot 2 never the boss.
    std::vector<int32_t> asked;
    ChallengeBoardOps::FeatureOpen() = [&asked](const Player&, int32_t kind) {
        // The hook notes every kind it is asked about, which lets the test check the order of the
        // questions as well as the result.
        asked.push_back(kind);
        return kind != 5 && kind != 9;
    };
    {
        ScopedRandomSource random;
        // With chests still in the pool of slot 1, an offset of 1 would pick them, since coins
        // take up just offset 0.
        for (int32_t offset : {1, 1, 1, 1})
            random.QueueInt(offset);
        EXPECT_EQ(ChallengeBoardOps::DrawEntry(&player, 1, nullptr)->definitionKey, "coins") << "chests are off the pool";
        EXPECT_EQ(ChallengeBoardOps::DrawEntry(&player, 2, nullptr)->definitionKey, "hero") << "the boss is off the pool";
    }
    // Later draws ask again, so the list may be longer and its first eight entries are compared.
    // The range needs at least eight to be there. Kind 9 is asked about twice.
    EXPECT_EQ(std::vector<int32_t>(asked.begin(), asked.begin() + 8), (std::vector<int32_t>{5, 9, 12, 6, 13, 9, 19, 8}));

    ScriptLogCapture log;
    EXPECT_EQ(ChallengeBoardOps::DrawEntry(&player, 4, nullptr), nullptr);
    EXPECT_EQ(MessagesWith(log, "slot 4 has no pool").size(), 1u);
    (*config->Layouts.ChallengePools)[1] = Pool({{"gone", 1}, {"coins", 1}});
    ChallengeBoardOps::FeatureOpen() = nullptr;
    {
        ScopedRandomSource random;
        // Offset 0 draws the key without a definition, which is logged once and drawn again;
        // offset 1 then gives coins.
        random.QueueInt(0);
        random.QueueInt(1);
        EXPECT_EQ(ChallengeBoardOps::DrawEntry(&player, 1, nullptr)->definitionKey, "coins") << "an undefined key is drawn again";
        EXPECT_EQ(MessagesWith(log, "no challenge is defined for gone").size(), 1u);
    }
    ChallengePool pool(Pool({{"gone", 1}}));
    // Leaving out a kind needs the definition of each key in the pool, so an undefined key raises
    // here, whereas DrawEntry reports it and tries again.
    EXPECT_THROW(ChallengeBoardOps::ExcludeKind(pool, 0), OrvanEngine::NullReferenceException);
}

TEST_F(ChallengeBoardWorld, TheBoardRoundTripsThroughTheSaveAndFindsItsDefinitionsAgain)
{
    ChallengeBoardOps::Refresh(&player, false);
    player.challengeBoard.slots[2]->finished = 1;
    // An empty slot in the middle must come back as an empty slot; if it were dropped, slot 3
    // would move to number 2.
    player.challengeBoard.slots[1] = nullptr;
    Player read;
    PlayerJson::Read(PlayerJson::Write(player), read);
    ASSERT_EQ(read.challengeBoard.slots.size(), 3u);
    EXPECT_EQ(read.challengeBoard.At(2), nullptr);
    EXPECT_EQ(read.challengeBoard.At(1)->definitionKey, player.challengeBoard.At(1)->definitionKey);
    EXPECT_EQ(read.challengeBoard.At(3)->finished, 1);
    // Both sides point to the same definition object, so the loaded entry has looked its
    // definition up by key and not made a copy.
    EXPECT_EQ(read.challengeBoard.At(3)->get_Definition(), player.challengeBoard.At(3)->get_Definition());
    EXPECT_EQ(read.challengeBoard.refreshTime, player.challengeBoard.refreshTime);

    // A bad cell names its line and keeps the definitions.
    EXPECT_THROW(ChallengeDefinitions::LoadText("x\t1\ny\tmany\n", "challenges"), OrvanEngine::ScriptException);
    EXPECT_TRUE(ChallengeDefinitions::Find("hero"));
    // The row for x is valid by itself, but the row after it fails. That x is unknown afterwards
    // shows that the text is taken over as a whole or not at all.
    EXPECT_FALSE(ChallengeDefinitions::Find("x"));
}

// Adding a run does several things in one step: it builds the equipment from the starting items,
// notes the tier, clears the ranking place, stamps the change time and redraws finished
// challenges. Adding the same run id twice must do none of this the second time.
TEST_F(ChallengeBoardWorld, AModeRunIsAddedOnceWithItsStartingItemsItsTierAndAFreshRankingAndRedrawsOnlyFinishedChallenges)
{
    auto inventory = std::make_shared<Inventory>();
    for (const char* id : {"blade", "plate"})
    {
        auto item = std::make_shared<Game::Item>();
        item->Id = item->Name = id;
        inventory->Set(id, item);
    }
    // Starting items refer to items by id, so the inventory has to be registered before the run is
    // added.
    ServiceRegistry::set_Inventory(inventory);
    // Kind 36 lies outside 30 to 35 and 99 has no entry: neither gives anything.
    StartingItems::LoadText("# kind\titem\tslot\tcount\n30\tblade\tWeapon\t3\n31\tplate\tArmour\t1\n36\tblade\tCharm\t1\n",
                            "# run\tkinds\nhunt.one\t30;31;36;99\n", "starting items");
    ChallengeBoardOps::Refresh(&player, false);
    player.challengeBoard.At(1)->finished = 1;
    const ChallengeEntry* unfinished = player.challengeBoard.At(2);
    player.modeState.tier = 4;
    player.modeState.rankingPlace = 2;
    // The full refresh above already counted once; starting again from zero lets the check below
    // see just the refresh made by AddRun.
    refreshed = 0;

    const std::shared_ptr<ModeRunRecord> run = ModeOps::AddRun(&player, ContentInfo{"hunt.one", "r1"});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->id, "r1");
    EXPECT_EQ(player.modeState.TryGetEntry("r1"), run.get());
    EXPECT_EQ(run->get_Owner(), &player);
    EXPECT_FALSE(player.modeState.get_IsRunActive()) << "added, not started";
    EXPECT_EQ(player.modeState.tierAtRunStart, 4);
    // The place of 2 set above belonged to the ranking before this run, and -1 shows that it was
    // cleared.
    EXPECT_EQ(player.modeState.rankingPlace, -1);
    EXPECT_GT(player.modeChangeTime, 0);
    ASSERT_EQ(run->equipment.size(), 3u) << "a slot of each kind";
    std::vector<std::string> filled;
    for (const EquipmentSlotRef& slot : run->equipment)
        filled.push_back(slot->Stack ? slot->Stack->ItemId + " " + std::to_string(slot->Stack->get_TotalCount()) + (slot->Stack->Equipped && slot->Stack->Flag2 ? " seen" : "")
                                     : "-");
    // The third slot is there but empty, because its one candidate was kind 36. " seen" is added
    // when both Equipped and Flag2 are set, so given items arrive equipped and flagged.
    EXPECT_EQ(filled, (std::vector<std::string>{"blade 3 seen", "plate 1 seen", "-"}));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(player.challengeBoard.At(1)->finished, 0) << "the finished challenge drawn again";
    EXPECT_EQ(player.challengeBoard.At(2), unfinished);

    // The same run again: an error, and nothing changes.
    ScriptLogCapture log;
    // A recognisable value in place of the real time, so that any write by the refused second call
    // would show.
    player.modeChangeTime = 7;
    EXPECT_FALSE(ModeOps::AddRun(&player, ContentInfo{"hunt.one", "r1"}));
    EXPECT_EQ(MessagesWith(log, "run r1 already").size(), 1u);
    EXPECT_EQ(player.modeState.TryGetEntry("r1"), run.get());
    EXPECT_EQ(player.modeChangeTime, 7);
    EXPECT_EQ(refreshed, 1);

    // The operation form; a run name without starting items gets empty slots.
    auto other = std::make_shared<Player>();
    ChallengeBoardOps::Refresh(other.get(), false);
    // MoveNext returning false means that the operation finished in its first step, without
    // waiting for a later frame.
    EXPECT_FALSE(AddModeRunOperation(other, ContentInfo{"hunt.none", "r2"}).Run()->MoveNext());
    ASSERT_TRUE(other->modeState.TryGetEntry("r2"));
    for (const EquipmentSlotRef& slot : other->modeState.TryGetEntry("r2")->equipment)
        EXPECT_FALSE(slot->Stack);
    // The starting items and the inventory service are shared beyond this test, and the fixture's
    // TearDown names neither, so the test clears them itself.
    StartingItems::Clear();
    ServiceRegistry::Clear(GameService::Inventory);
}

// Loading refuses what cannot be read, such as an unknown slot name or a kind that is not a
// number. Rows that can be read but make no sense are accepted and left for Check to report.
TEST_F(ChallengeBoardWorld, StartingItemTablesRefuseBadCellsAndTheirCheckNamesWhatIsMissing)
{
    EXPECT_THROW(StartingItems::LoadText("30\tblade\tHat\t1\n", "", "starting items"), OrvanEngine::ScriptException);
    EXPECT_THROW(StartingItems::LoadText("", "hunt\t30;x\n", "starting items"), OrvanEngine::ScriptException);
    Inventory inventory;
    auto blade = std::make_shared<Game::Item>();
    blade->Id = blade->Name = "blade";
    inventory.Set("blade", blade);
    // Kind 31 names an item the inventory lacks and kind 32 has a count of 0, which makes two
    // problems; the three missing kinds and the run's unknown kind 40 bring the total to six.
    StartingItems::LoadText("30\tblade\tWeapon\t1\n31\tnothing\tArmour\t1\n32\tblade\tCharm\t0\n", "hunt\t30;40\n", "starting items");
    const std::vector<std::string> problems = StartingItems::Check(inventory);
    EXPECT_EQ(problems.size(), 6u) << "31 and 32 cannot be given, 33 to 35 are missing, 40 has no entry";
    StartingItems::Clear();
}
} // namespace
} // namespace Game::test
