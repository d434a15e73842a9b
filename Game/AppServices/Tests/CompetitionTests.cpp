// The competitions: medals, the feed's merges, the server's answer checked
// where it enters, the catalog's run states, withdrawals, offer and exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BossHuntTables.h"
#include "Game/Config/GameConfig.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Config/UiStyle.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"

namespace Game::test
{
namespace
{
using App::CompetitionCatalog;
using App::CompetitionSyncItem;

// Names the participants p0, p1 and so on in the order given. The scores are not sorted, so a case
// that needs a ranking has to write them from high to low.
std::vector<CompetitionParticipant> CompetitionScores(std::initializer_list<int32_t> scores)
{
    std::vector<CompetitionParticipant> list;
    int n = 0;
    for (int32_t s : scores)
        list.push_back(CompetitionParticipant{"p" + std::to_string(n++), "", s});
    return list;
}

TEST(CompetitionMedals, TiesShareAPlaceAndLeaveTheNextOnesOut)
{
    struct Case
    {
        std::vector<CompetitionParticipant> list;
        std::vector<int32_t> medals;
    };
    // The medals follow from how many scores are higher: none gives 0, one gives 1, two give 2,
    // three or more give -1. In 50, 50, 40 the last has two above it and takes 2, so nobody takes
    // 1.
    const Case cases[] = {
        {CompetitionScores({50, 50, 40}), {0, 0, 2}},
        {CompetitionScores({50, 40, 40, 30}), {0, 1, 1, -1}},
        {CompetitionScores({50, 50, 50, 40}), {0, 0, 0, -1}},
        {CompetitionScores({50, 40, 30, 20}), {0, 1, 2, -1}},
        {CompetitionScores({50, 40}), {0, 1}},
    };
    // The medal is asked for by score, not by participant, so two equal scores cannot get
    // different answers.
    for (const Case& c : cases)
        for (size_t i = 0; i < c.list.size(); ++i)
            EXPECT_EQ(CompetitionParticipant::GetMedal(c.list, c.list[i].Score), c.medals[i]) << "place " << i << " of " << c.list.size();
    // Nobody is above a score of 10 in an empty list, yet it earns no medal: the list itself has
    // to hold someone.
    EXPECT_EQ(CompetitionParticipant::GetMedal({}, 10), -1);
}

TEST(CompetitionFeed, TheFirstSynchronisedMergeShowsAndLaterOnesQueueNewIdsOnly)
{
    // An item is written as name, id, type and parameter. The id decides whether two items are the
    // same, so each case below gives a new item a new id.
    ContentFeed feed;
    feed.AddPlaceholder();
    feed.Merge({{"a", "1", 2, "3"}}, false);
    // Item 1 comes a second time and is not doubled: the placeholder, 1 and 2 make the three items
    // expected.
    feed.Merge({{"a", "1", 2, "3"}, {"b", "2", 3, ""}}, true);
    ASSERT_EQ(feed.Items.size(), 3u) << "the first synchronised merge shows";
    EXPECT_EQ(feed.Items[0].Type, ContentFeedItem::kPlaceholder);
    // Of the four, 2 is already shown and 3 is a join (type 1), which leaves 4 and 5 in the queue.
    // The shown items stay as they were.
    feed.Merge({{"b", "2", 3, ""}, {"c", "3", 1, ""}, {"d", "4", 6, "sword"}, {"me", "5", 8, ""}}, true);
    EXPECT_EQ(feed.Items.size(), 3u);
    ASSERT_EQ(feed.OthersPending.size(), 2u) << "a server join is not queued";
    // The player's own item the server sent already moves to the own queue.
    feed.Add({"me", "5", 8, ""});
    // Item 5 leaves the others' queue as it enters the own one, so it cannot be announced twice.
    EXPECT_EQ(feed.OthersPending.size(), 1u);
    EXPECT_EQ(feed.OwnPending.size(), 1u);
    feed.Add({"a", "1", 2, "3"});
    EXPECT_EQ(feed.OwnPending.size(), 1u) << "a shown item is not queued again";
    // With item 5 moved away, 4 is the one left. The next take finds the queue empty and returns
    // nothing, which is not an error.
    EXPECT_EQ(feed.TakeOtherPending()->Id, "4");
    EXPECT_FALSE(feed.TakeOtherPending());
    // More items than the latest list holds, added straight to the shown ones: the list is cut to
    // ten and ends with the newest.
    for (int i = 0; i < 25; ++i)
        feed.Items.push_back({"x", "n" + std::to_string(i), 2, ""});
    const std::vector<ContentFeedItem> latest = feed.GetLatest();
    ASSERT_EQ(latest.size(), 10u);
    EXPECT_EQ(latest.back().Id, "n24");
}

// The extra text lands inside the definition, behind the duration, so it must begin with a comma.
// It may repeat StartTime or DurationMinutes: the reader then takes the repeated value, which is
// how cases put a bad one in. Without it the competition runs one hour from 1800000000, with one
// participant.
std::string CompetitionRecordJson(const std::string& id, int32_t status, const std::string& extra = "")
{
    return R"({"Definition":{"Id":")" + id + R"(","StartTime":1800000000,"DurationMinutes":60)" + extra + R"(},"Status":)" + std::to_string(status) +
           R"(,"Participants":[{"Name":"Rival","Score":5}]})";
}

// A catalog whose clock, permission to exchange, run start and sending are the fixture's own
// functions. Nothing leaves the process: a test moves the time by hand, looks at what would have
// been sent and supplies the answer or the failure itself.
struct CompetitionWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::shared_ptr<CompetitionCatalog> catalog = std::make_shared<CompetitionCatalog>();
    // The catalog's clock in seconds. It stands still until a test adds to it, so waiting times
    // can be checked to the half second.
    float now = 100;
    // Each exchange the catalog sent, in order. The last one is what Answer replies to.
    std::vector<OrderedDict<std::string, CompetitionSyncItem>> sent;
    // The ids whose update event was raised, repeats included, so a second event for the same
    // entry would show.
    std::vector<std::string> updated;
    // The definitions runs started from.
    std::vector<ContentInfo> started;

    // A folder for this one test, removed again in TearDown. The random part of its name keeps
    // test processes that run side by side out of each other's cache.
    std::filesystem::path root;

    void SetUp() override
    {
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        root = std::filesystem::temp_directory_path() / ("competitions-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root / "documents");
        // Has to be set before a test initializes the catalog, which reads its cache from here.
        AppFolderStandIns::persistent = (root / "documents").string();
        BuildConfig::EncryptLocalFiles = true;
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        // The handler holds this fixture by pointer, so TearDown clears the events before the
        // fixture goes.
        hub->add_ModeContentUpdated(GameEvent129Handler::Lambda([this](Player*, ModeContentEntry* e) { updated.push_back(e->get_Id()); }));
        model->player = player;
        player->name = std::string("Me");
        ServiceRegistry::set_Game(model);
        catalog->Now = [this] { return now; };
        catalog->CanExchange = [] { return true; };
        // Stands in for the game's own run start: it notes the definition, gives the player a run
        // under the competition's id and reports success, so a catalog join goes through.
        catalog->StartRun = [this](Player&, const ContentInfo& definition) {
            started.push_back(definition);
            Join(definition.get_Data());
            return true;
        };
        // Sending ends here, and the exchange counts as in flight until a test answers it or
        // reports its failure.
        catalog->SendExchange = [this](OrderedDict<std::string, CompetitionSyncItem> s) { sent.push_back(std::move(s)); };
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        // The services let go of the model and the hub before the base world is taken down.
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Plays the server's part: wraps the records into one answer and applies it. The list is the
    // server's whole view, so a competition left out of it counts as vanished. The assertion
    // inside ends this method but not the test that called it.
    void Answer(const std::vector<std::string>& records)
    {
        std::string text = R"({"Records":[)";
        for (size_t i = 0; i < records.size(); ++i)
            text += (i ? "," : "") + records[i];
        // The answer is applied together with what was last sent, because the items that went out
        // with it now leave their outbox. Before any send that is an empty map.
        ASSERT_TRUE(catalog->ApplyExchange(JsonRead<JsonValue>(text + "]}"), sent.empty() ? OrderedDict<std::string, CompetitionSyncItem>() : sent.back()));
    }
    // Puts a new run straight into the player's state, past the catalog: no outbox item is made
    // and no exchange is asked for. Tests that need those call the catalog's own Join.
    void Join(const std::string& id)
    {
        auto run = std::make_shared<ModeRunRecord>();
        run->id = id;
        player->modeState.runs.Set(id, run);
    }
};

TEST_F(CompetitionWorld, TheServersStatusMovesTheRunAndRunningRaisesItsEventOnce)
{
    struct Case
    {
        int32_t status, before, after;
    };
    // Each row is the server's status, the run's state before and its state after. Status 3 shows
    // that the result depends on both: a run in state 4 goes to 5, one still in 0 goes to 2. A run
    // already in 4 is not moved back by status 1.
    const Case cases[] = {{0, 0, 4}, {0, 1, 1}, {1, 0, 1}, {2, 0, 2}, {3, 4, 5}, {3, 0, 2}, {1, 4, 4}, {2, 5, 5}};
    catalog->Initialize();
    for (const Case& c : cases)
    {
        // An id such as s3-4 keeps the cases' runs apart in the one player and tells which case
        // failed.
        const std::string id = "s" + std::to_string(c.status) + "-" + std::to_string(c.before);
        Join(id);
        player->modeState.runs.Get(id)->state = c.before;
        CompetitionRecord record = JsonRead<CompetitionRecord>(CompetitionRecordJson(id, c.status));
        catalog->ImportRecord(record, player.get());
        EXPECT_EQ(player->modeState.runs.Get(id)->state, c.after) << id;
        // The same record comes with each exchange, so a second import must leave the state where
        // the first put it.
        catalog->ImportRecord(record, player.get());
        EXPECT_EQ(player->modeState.runs.Get(id)->state, c.after) << id << ", imported twice";
    }
    // One entry after sixteen imports: the single move into state 4 raises the event, its repeat
    // does not, and neither do the other seven cases.
    EXPECT_EQ(updated, std::vector<std::string>{"s0-0"});
}

TEST_F(CompetitionWorld, AVanishedEntryIsWithdrawnWithARunRemovedWithoutAndAnAcknowledgedOneLeaves)
{
    catalog->Initialize();
    // All four have to be known first, since only an entry that was there can vanish. The two runs
    // are added after it.
    Answer({CompetitionRecordJson("kept", 0), CompetitionRecordJson("joined", 0), CompetitionRecordJson("plain", 0), CompetitionRecordJson("done", 3)});
    Join("joined");
    Join("done");
    // Acknowledged means the player is finished with this run, so its entry may go although the
    // server still lists it in the next answer.
    player->modeState.runs.Get("done")->state = ModeContentEntry::kRunAcknowledged;
    // Leaves out one entry with a run and one without. The first stays, marked as withdrawn,
    // because the player's run still refers to it; the second has nothing to keep it.
    Answer({CompetitionRecordJson("kept", 0), CompetitionRecordJson("done", 3)});
    ASSERT_NE(catalog->Find("joined"), nullptr);
    EXPECT_EQ(catalog->Find("joined")->Status, ModeContentEntry::kWithdrawn);
    EXPECT_EQ(player->modeState.runs.Get("joined")->state, ModeContentEntry::kRunWithdrawn);
    EXPECT_EQ(catalog->Find("plain"), nullptr);
    EXPECT_EQ(catalog->Find("done"), nullptr);
    // The run goes with its entry, so the player's state does not hold a run that no entry
    // explains.
    EXPECT_FALSE(player->modeState.HasEntry("done"));
    // An empty answer empties the cache: only the joined one stays.
    Answer({});
    // The entry named kept had no run, so it goes now, while the withdrawn one outlives a second
    // answer without it.
    EXPECT_EQ(catalog->Entries.size(), 1u);
}

// A restart keeps the catalogue but frees the player its entries were read for.
TEST_F(CompetitionWorld, ARestartsGameReadyRebindsEveryEntryToTheNewPlayer)
{
    catalog->Initialize();
    // The run exists before the answer, so this entry is tied to the old player's state when the
    // restart comes.
    Join("cup");
    Answer({CompetitionRecordJson("cup", 0), CompetitionRecordJson("other", 1)});
    ASSERT_NE(catalog->Find("cup"), nullptr);
    // The owner is a plain pointer and keeps no player alive, which is why it must be renewed.
    ASSERT_EQ(catalog->Find("cup")->Owner, player.get());
    auto next = std::make_shared<Player>();
    next->name = std::string("Me");
    model->player = next;
    // The fixture lets go of the old player here. Until the next line has run, the entries' owner
    // pointers may lead to a freed object, so nothing may read an entry in between.
    player = next;
    catalog->OnGameReady();
    for (const auto& [id, entry] : catalog->Entries)
        EXPECT_EQ(entry->Owner, next.get()) << id;
    EXPECT_EQ(catalog->Find("cup")->CountClaimableTiers(), 0) << "the new player has no run";
}

TEST_F(CompetitionWorld, TheCatalogRefusesBeforeItsStartAndOffersTheEarliestOrAnOverlappingFeaturedOne)
{
    // Lookups and joins before Initialize are answered with nothing and false, so a caller that
    // comes early needs no check of its own.
    EXPECT_EQ(catalog->Find("a"), nullptr);
    EXPECT_FALSE(catalog->Join("a"));
    catalog->Initialize();
    EXPECT_EQ(catalog->PickOffer(), nullptr);
    EXPECT_EQ(catalog->CountClaimableTiers(), 0);
    // Each competition lasts 60 minutes, so one that starts at 2000000000 ends at 2000003600. The
    // overlap cases below are measured against that hour.
    const auto def = [](const std::string& id, int64_t start, bool featured) {
        return R"({"Definition":{"Id":")" + id + R"(","StartTime":)" + std::to_string(start) + R"(,"DurationMinutes":60,"Featured":)" +
               (featured ? "true" : "false") + R"(},"Status":1})";
    };
    // The answer lists b before a, so the pick of a cannot come from the order of arrival.
    Answer({def("b", 2000000000, false), def("a", 2000000000, false)});
    EXPECT_EQ(catalog->PickOffer()->get_Id(), "a") << "equal starts go by id";
    // The featured one starts 100,000 seconds later, long after the hour is over, and so does not
    // displace the earliest.
    Answer({def("b", 2000000000, false), def("a", 2000000000, false), def("far", 2000100000, true)});
    EXPECT_EQ(catalog->PickOffer()->get_Id(), "a") << "a featured one that does not overlap";
    // Now it starts 1000 seconds in, within the 3600 of the earliest, and is preferred although
    // two others start before it.
    Answer({def("b", 2000000000, false), def("a", 2000000000, false), def("near", 2000001000, true)});
    EXPECT_EQ(catalog->PickOffer()->get_Id(), "near");
}

// A joined run starts from the entry's definition, which ends where the server's start plus
// duration does (none without a start).
TEST_F(CompetitionWorld, AJoinedRunsDefinitionEndsAtTheCompetitionsStartPlusItsDuration)
{
    catalog->Initialize();
    struct Case
    {
        const char* id;
        int64_t start;
        int32_t minutes;
        int64_t end;
    };
    // The first one ends at 1800086400. Without a start the end stays 0 and does not become 3600,
    // while a duration of 0 with a start ends at that very start.
    const Case cases[] = {
        {"cup", 1800000000, 1440, 1800000000 + 1440 * 60},
        {"unset", 0, 60, 0},
        {"instant", 1800000000, 0, 1800000000},
    };
    std::vector<std::string> records;
    for (const Case& c : cases)
        records.push_back(R"({"Definition":{"Id":")" + std::string(c.id) + R"(","NameKey":"competition.)" + c.id + R"(","StartTime":)" +
                          std::to_string(c.start) + R"(,"DurationMinutes":)" + std::to_string(c.minutes) + R"(},"Status":0})");
    Answer(records);
    // The joins below depend on this: the entries have to come from an answer that was applied.
    ASSERT_TRUE(catalog->Synchronised);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ASSERT_NE(catalog->Find(c.id), nullptr);
        // The definition is checked on its own first, then once more as the run start receives it,
        // so a difference between the two would show.
        EXPECT_EQ(CompetitionCatalog::Definition(*catalog->Find(c.id)).EndTime, c.end);
        // Emptied for each case, so the one definition found after the join belongs to that join.
        started.clear();
        ASSERT_TRUE(catalog->Join(c.id));
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].get_Data(), c.id);
        EXPECT_EQ(started[0].get_NameKey(), "competition." + std::string(c.id));
        EXPECT_EQ(started[0].EndTime, c.end);
    }
    // Counted down at a clock 50 minutes 30 seconds before the first one's end.
    EXPECT_EQ(CompetitionCatalog::Definition(*catalog->Find("cup")).get_RemainingSeconds(1800000000 + 1440 * 60 - 3030), 3030);
}

TEST_F(CompetitionWorld, ExchangesComeEvery47SecondsAndAFailureKeepsTheOutbox)
{
    catalog->Initialize();
    // At exactly this time the poll still holds back; the clock has to be past it.
    catalog->NextExchangeTime = now;
    EXPECT_FALSE(catalog->PollStep()) << "not before its time";
    now += 0.5f;
    ASSERT_TRUE(catalog->PollStep());
    // Ends the exchange in flight, without which the next poll could not send, and brings in the
    // entry that is joined next.
    Answer({CompetitionRecordJson("cup", 0)});
    ASSERT_TRUE(catalog->Synchronised);
    ASSERT_TRUE(catalog->Join("cup"));
    // The join asks for an exchange now; it carries the join's item and fails.
    now += 1;
    ASSERT_TRUE(catalog->PollStep());
    ASSERT_EQ(sent.back().Get("cup").Items.size(), 1u);
    // Copied, since the next send adds to the list and may move its elements.
    const std::string itemId = sent.back().Get("cup").Items[0].Id;
    catalog->OnExchangeFailed("500");
    // The item stays until an answer confirms it, so a lost exchange does not lose the join.
    EXPECT_EQ(catalog->Find("cup")->Outbox.size(), 1u);
    // 93 steps of half a second bring the clock to 46.5 seconds after the failure, and no step may
    // send. Halves are exact in a float, so the sum does not drift.
    for (float t = 0.5f; t < 47; t += 0.5f)
    {
        now += 0.5f;
        EXPECT_FALSE(catalog->PollStep()) << "at " << t << " s";
    }
    // 47.5 seconds after the failure, past the wait.
    now += 1;
    ASSERT_TRUE(catalog->PollStep());
    // The item keeps its id from one try to the next, so a repeat can be told from a second join.
    EXPECT_EQ(sent.back().Get("cup").Items[0].Id, itemId) << "the same item again";
    EXPECT_EQ(sent.back().Get("cup").Participant.Name, "Me");
    Answer({CompetitionRecordJson("cup", 0)});
    EXPECT_TRUE(catalog->Find("cup")->Outbox.empty());
    // The join gave the player the run; the status 0 in the answer then set it running.
    EXPECT_EQ(player->modeState.runs.Get("cup")->state, ModeContentEntry::kRunRunning);
    // An unusable answer changes nothing and counts as a failure.
    const int32_t failures = catalog->FailedExchanges;
    // A list has no Records member. The reader throws on it, as a later test shows, but here the
    // refusal comes back as false and the entries are left alone.
    EXPECT_FALSE(catalog->ApplyExchange(JsonRead<JsonValue>("[]"), {}));
    EXPECT_EQ(catalog->FailedExchanges, failures + 1);
    EXPECT_NE(catalog->Find("cup"), nullptr);
}

TEST_F(CompetitionWorld, TheEncryptedCacheReadsBackIntoAnIdenticalMapWithTheOutboxes)
{
    catalog->Initialize();
    Answer({CompetitionRecordJson("one", 0, R"(,"RewardFactor":1.5,"Tiers":[{"Threshold":100,"Reward":{"Gems":5,"ItemKey":"sword","ItemCount":2}}])"),
            CompetitionRecordJson("two", 1)});
    Join("one");
    // Puts an item into the outbox, which the server's record does not carry, so the cache has to
    // store it by itself.
    catalog->PostFeedItem("one", 6, true, "sword");
    catalog->Save();
    // The maps are compared as the text the cache writes, so each field the writer covers is
    // checked without being named.
    const std::string written = WriteCompetitionCache(catalog->Records);

    auto again = std::make_shared<CompetitionCatalog>();
    // Keeps the second catalog from exchanging, so whatever it holds was read from the file.
    again->CanExchange = [] { return false; };
    again->Initialize();
    EXPECT_EQ(WriteCompetitionCache(again->Records), written);
    ASSERT_NE(again->Find("one"), nullptr);
    ASSERT_EQ(again->Find("one")->Outbox.size(), 1u);
    EXPECT_EQ(again->Find("one")->Outbox[0].Parameter, "sword");
    // A broken cache is one log line and an empty store.
    FileStore::WriteText("{not json", CompetitionCatalog::kCacheFile, true, true);
    auto broken = std::make_shared<CompetitionCatalog>();
    broken->Initialize();
    // Initialize has returned by now: an unreadable cache costs its contents, not the start of the
    // game.
    EXPECT_TRUE(broken->Records.empty());
}
// The registry's record store reads and sends through the catalog of the moment: nothing without one,
// and no second exchange while one is in flight.
TEST_F(CompetitionWorld, TheRecordStoreServesTheCatalogsRecordsAndExchangesOneAtATime)
{
    App::ContentRecordStore store;
    // The current catalog is shared by the whole process, so the one found here is put back at the
    // end.
    const std::shared_ptr<CompetitionCatalog> before = CompetitionCatalog::Current();
    CompetitionCatalog::Current() = nullptr;
    EXPECT_TRUE(store.GetParticipants("cup").empty());
    EXPECT_FALSE(store.Exchange({})) << "no catalog";
    CompetitionCatalog::Current() = catalog;
    catalog->Initialize();
    Answer({CompetitionRecordJson("cup", 0)});
    const std::vector<CompetitionParticipant> rivals = store.GetParticipants("cup");
    ASSERT_EQ(rivals.size(), 1u);
    EXPECT_EQ(rivals[0].Name, "Rival");
    // An unknown id gives an empty list, the same answer as having no catalog.
    EXPECT_TRUE(store.GetParticipants("none").empty());
    // Counted before, so the check below shows that the refused second exchange did not reach the
    // sender.
    const size_t sends = sent.size();
    OrderedDict<std::string, CompetitionSyncItem> entries;
    entries.Set("cup", CompetitionSyncItem{});
    EXPECT_TRUE(store.Exchange(entries));
    EXPECT_FALSE(store.Exchange(entries)) << "one in flight";
    ASSERT_EQ(sent.size(), sends + 1);
    EXPECT_TRUE(sent.back().ContainsKey("cup"));
    // Saved and read back through the store.
    store.Save();
    // With the records emptied in memory, the rival found after the load can only have come from
    // the file.
    catalog->Records.Clear();
    store.Load();
    EXPECT_EQ(store.GetParticipants("cup").size(), 1u);
    CompetitionCatalog::Current() = before;
}

TEST_F(CompetitionWorld, ABadRecordInAnAnswerIsDroppedAloneAndALaterDuplicateWins)
{
    // Five ways to be dropped: a status of 7, a start beyond 64 bits, a factor of 1e300, a
    // duration below zero and an empty id. Only the two records named a are left, and they share
    // one place.
    const std::string answer = std::string(R"({"Records":[)") + CompetitionRecordJson("a", 0) + "," + CompetitionRecordJson("b", 7) + "," +
                               CompetitionRecordJson("c", 0, R"(,"StartTime":1e30)") + "," + CompetitionRecordJson("d", 0, R"(,"RewardFactor":1e300)") +
                               "," + CompetitionRecordJson("e", 0, R"(,"DurationMinutes":-5)") + "," + CompetitionRecordJson("", 0) + "," +
                               CompetitionRecordJson("a", 1) + "]}";
    const OrderedDict<std::string, CompetitionRecord> records = ReadCompetitionAnswer(JsonRead<JsonValue>(answer));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.Get("a").Status, 1) << "the later duplicate";
    // A bad record costs itself, but an answer without a list of records is refused as a whole by
    // throwing. Otherwise an error reply would look like an empty answer, which removes the
    // entries.
    EXPECT_ANY_THROW(ReadCompetitionAnswer(JsonRead<JsonValue>("[]")));
    EXPECT_ANY_THROW(ReadCompetitionAnswer(JsonRead<JsonValue>(R"({"code":500})")));

    // Sizes are bounded: more participants than read are cut.
    std::string many = R"({"Records":[{"Definition":{"Id":"big"},"Status":0,"Participants":[)";
    // These participants have no score, which is no reason to drop them: the count still reaches
    // the bound.
    for (size_t i = 0; i < CompetitionLimits::kParticipants + 50; ++i)
        many += std::string(i ? "," : "") + R"({"Name":"n)" + std::to_string(i) + R"("})";
    many += "]}]}";
    EXPECT_EQ(ReadCompetitionAnswer(JsonRead<JsonValue>(many)).Get("big").Participants.size(), CompetitionLimits::kParticipants);
}


// What a claim pays is bounded where it enters: the server's or the cache's tier rewards, and the claim
// mark stored beside the cache.
TEST_F(CompetitionWorld, HostileTierRewardsAndAStoredClaimBelowZeroAreClampedWhereTheyEnter)
{
    ScriptLogCapture log;
    // One tier with three values out of range, one with good values. Amounts below zero become 0
    // and gems above the bound become the bound, while the second tier's 5 and 3 stay.
    const std::string answer = std::string(R"({"Records":[)") +
                               CompetitionRecordJson("cup", 0, R"(,"Tiers":[{"Threshold":100,"Reward":{"Currency":-7,"Gems":2147483647,"ItemCount":-1}},)"
                                                               R"({"Threshold":200,"Reward":{"Currency":5,"Gems":3}}])") +
                               "]}";
    const OrderedDict<std::string, CompetitionRecord> records = ReadCompetitionAnswer(JsonRead<JsonValue>(answer));
    ASSERT_EQ(records.size(), 1u) << "kept, clamped";
    const std::vector<CompetitionTier>& tiers = records.Get("cup").Definition.Tiers;
    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0].Reward.Currency, 0);
    EXPECT_EQ(tiers[0].Reward.Gems, CompetitionLimits::kTierReward);
    EXPECT_EQ(tiers[0].Reward.ItemCount, 0);
    EXPECT_EQ(tiers[1].Reward.Currency, 5);
    EXPECT_EQ(tiers[1].Reward.Gems, 3);
    // One line for the record, although three of its values were changed.
    EXPECT_EQ(MessagesWith(log, "cup holds tier rewards outside").size(), 1u);

    catalog->Initialize();
    Answer({CompetitionRecordJson("cup", 0)});
    Join("cup");
    // Set on the entry after it was read, so the wrong value reaches the file and the check on
    // reading is what must catch it.
    catalog->Find("cup")->ClaimedScore = -50;
    catalog->Save();
    auto again = std::make_shared<CompetitionCatalog>();
    again->CanExchange = [] { return false; };
    again->Initialize();
    ASSERT_NE(again->Find("cup"), nullptr);
    // Tiers up to this mark count as paid, so it has to be a score a claim could have left behind.
    EXPECT_EQ(again->Find("cup")->ClaimedScore, 0);
    EXPECT_EQ(MessagesWith(log, "the stored claim of cup is -50; it reads 0").size(), 1u);
}

TEST_F(CompetitionWorld, ACompetitionsDetailNamesItCountsToItsEndAndSumsItsTiersRewards)
{
    // The text table is shared by all tests, so the one in use is held here and put back at the
    // end.
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(HeaderMenu::kDetailTitleKey, "Competition");
    texts->Add(HeaderMenu::kDetailButtonKey, "Close");
    texts->Add("cup.name", "Summer Cup");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    ModeContentEntry entry;
    // Starts at 1000 and lasts 3600 seconds, so it ends at 4600; asked at 1600 the timer has 3000
    // left.
    entry.Definition = JsonRead<CompetitionInfo>(R"({"Id":"cup","NameKey":"cup.name","StartTime":1000,"DurationMinutes":60,"Tiers":[
        {"Threshold":10,"Reward":{"Currency":50,"ItemKey":"sword","ItemCount":2}},{"Threshold":20,"Reward":{"Currency":25,"Gems":5,"ItemCount":9}}]})");
    const auto detail = HeaderMenu::BuildCompetitionDetail(entry, 1600);
    EXPECT_EQ(detail->Header->Title, "COMPETITION");
    EXPECT_EQ(detail->Text->Text, "Summer Cup");
    EXPECT_EQ(detail->Icon->RemainingSeconds, 3000);
    ASSERT_EQ(detail->Stats->Rows.size(), 3u);
    // An item count without an item is no item.
    EXPECT_EQ(detail->Stats->Rows[0].Value + " " + detail->Stats->Rows[1].Value + " " + detail->Stats->Rows[2].Value, "75 5 2");
    EXPECT_EQ(detail->Button->Label, "CLOSE");
    EXPECT_FALSE(detail->Table) << "no rankings in the plain detail";

    // After its end the timer reads 0; without a duration there is none; a name the tables lack is not shown as its key.
    EXPECT_EQ(HeaderMenu::BuildCompetitionDetail(entry, 99999)->Icon->RemainingSeconds, 0);
    entry.Definition.DurationMinutes = 0;
    entry.Definition.NameKey = "server.sent.key";
    const auto bare = HeaderMenu::BuildCompetitionDetail(entry, 1600);
    // -1 stands for no timer at all, which is different from the 0 of a competition that is over.
    EXPECT_EQ(bare->Icon->RemainingSeconds, -1);
    EXPECT_EQ(bare->Text->Text, "");
    saved.Restore();
}

TEST_F(CompetitionWorld, ACompetitionsStandingsListEachParticipantInOrderTheOwnRowHighlightedAndCountTheTiersReached)
{
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(HeaderMenu::kStandingsKey, "Standings");
    texts->Add(HeaderMenu::kStandingsTextKey, "$reached$ of $count$ tiers");
    texts->Add(HeaderMenu::kDetailButtonKey, "Close");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    // A player of its own, which hides the fixture's for the rest of this test.
    Player player;
    player.name = NullableText("Ada");
    ModeContentEntry entry;
    entry.Definition = JsonRead<CompetitionInfo>(R"({"Id":"cup","Tiers":[
        {"Threshold":100,"Reward":{"Currency":50}},{"Threshold":300,"Reward":{"Gems":5,"ItemKey":"sword","ItemCount":2}}]})");
    // A tier is reached by the participants' scores together (what the claim pays), whatever the player's own.
    const struct
    {
        std::vector<int32_t> scores; // Ada's first
        const char* text;
    } cases[] = {
        {{}, "0 of 2 tiers"},
        {{0, 99}, "0 of 2 tiers"},
        {{40, 60}, "1 of 2 tiers"},   // neither alone reaches 100
        {{150, 80, 70}, "2 of 2 tiers"}, // 300 together; Ada's 150 alone reached one
        {{320, -300}, "0 of 2 tiers"},
        {{INT32_MAX, INT32_MAX}, "2 of 2 tiers"}, // the sum clamps, it does not wrap below zero
        {{INT32_MIN, INT32_MIN}, "0 of 2 tiers"},
    };
    for (const auto& c : cases)
    {
        // The entry is used again for each case, so the scores of the one before must go first.
        entry.Participants.clear();
        for (size_t i = 0; i < c.scores.size(); ++i)
            entry.Participants.push_back({i == 0 ? "Ada" : "P" + std::to_string(i), "", c.scores[i]});
        // Set to match the first row, so the case of a high own score is tried with the player's
        // standing known.
        entry.PlayerParticipant = c.scores.empty() ? std::nullopt : std::optional(entry.Participants[0]);
        EXPECT_EQ(HeaderMenu::BuildFeatured(player, entry)->Table->Text, c.text) << ::testing::PrintToString(c.scores);
    }
    entry.Participants = {{"Ann", "Annie", 320}, {"Ada", "", 150}, {"Bo", "", 80}};
    // Now without the player's standing: the own row has to be found by comparing names.
    entry.PlayerParticipant.reset();
    const auto standings = HeaderMenu::BuildFeatured(player, entry);
    ASSERT_TRUE(standings->Table);
    EXPECT_EQ(standings->Table->Title, "Standings");
    EXPECT_EQ(standings->Table->Subtitle, "400");
    EXPECT_EQ(standings->Table->Text, "2 of 2 tiers") << "550 together, with no standing of the player";
    ASSERT_EQ(standings->Table->Rows.size(), 3u);
    std::string rows;
    for (const HeaderMenuRow::Data& row : standings->Table->Rows)
        rows += row.Label + " " + row.Value + (row.ValueColor == UiStyle::HighlightColor ? " (own)" : row.ValueColor == UiStyle::White ? "" : " (?)") + "; ";
    // The first participant has a second name, and that one is shown; the other two have none and
    // show the first. Only the row with the player's name is highlighted.
    EXPECT_EQ(rows, "Annie 320; Ada 150 (own); Bo 80; ");
    ASSERT_EQ(standings->Stats->Rows.size(), 3u);
    // Without a claim the rows add up the rewards of each tier, reached or not.
    EXPECT_EQ(standings->Stats->Rows[0].Value + " " + standings->Stats->Rows[1].Value + " " + standings->Stats->Rows[2].Value, "50 5 2");
    EXPECT_EQ(standings->Button->Label, "Close");
    // A player without a name owns no row.
    player.name = NullableText();
    const auto nameless = HeaderMenu::BuildFeatured(player, entry); // held: the loop reads into it
    for (const HeaderMenuRow::Data& row : nameless->Table->Rows)
        EXPECT_EQ(row.ValueColor, UiStyle::White) << row.Label;
    saved.Restore();
}
// Put back whatever a case set, even when it stops at a failed assertion.
struct CompetitionItemsScope
{
    // A member initializer runs before the constructor's body, so the old function is copied
    // before the new one replaces it.
    std::function<bool(const std::string&)> kept = CompetitionItems::Known();
    explicit CompetitionItemsScope(std::function<bool(const std::string&)> known) { CompetitionItems::Known() = std::move(known); }
    ~CompetitionItemsScope() { CompetitionItems::Known() = kept; }
};
// An empty configuration for the length of a test; the provider is reset afterwards.
struct CompetitionConfigScope
{
    CompetitionConfigScope() { ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>()); }
    ~CompetitionConfigScope() { ConfigProvider::Current().Reset(); }
};
// The destructor leaves the services without a registry instead of restoring an earlier one, so
// two of these must not be nested.
struct CompetitionPrototypesScope
{
    explicit CompetitionPrototypesScope(std::shared_ptr<CharacterPrototypeRegistry> r) { ServiceRegistry::set_CharacterPrototypes(std::move(r)); }
    ~CompetitionPrototypesScope() { ServiceRegistry::set_CharacterPrototypes(nullptr); }
};

// A tier's item is paid as card points: a key that names no companion would become a card of nothing, so it
// is taken out of the tier where the record enters (one warning a record), the rest of the tier kept.
TEST_F(CompetitionWorld, ATiersItemIsKeptOnlyWhenItNamesACompanionAndAnUnknownOneIsDroppedWithOneWarning)
{
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    // Both prototypes are of the same kind and differ in category, so the category is what decides
    // that one can be a tier's item and the other cannot.
    prototypes->LoadJson(R"({"Id":"wolf","Kind":"Fighter","Category":"Companion","Index":2})");
    prototypes->LoadJson(R"({"Id":"rat","Kind":"Fighter","Category":"Beast","Index":3})");
    // Has to be asked before the registry is set on the next line.
    EXPECT_FALSE(CompetitionItems::IsKnown("wolf")) << "no registry: no item is known";
    const CompetitionPrototypesScope registry(prototypes);
    // Keys are compared with their case, so Wolf is not wolf, and an empty key is not an item.
    const struct
    {
        const char* key;
        bool known;
    } keys[] = {{"wolf", true}, {"rat", false}, {"sword", false}, {"", false}, {"Wolf", false}};
    for (const auto& k : keys)
        EXPECT_EQ(CompetitionItems::IsKnown(k.key), k.known) << k.key;

    ScriptLogCapture log;
    // The first record mixes a known item with two unknown ones in separate tiers; the second has
    // a known one alone and must cause no warning.
    const std::string answer = std::string(R"({"Records":[)") +
                               CompetitionRecordJson("cup", 0, R"(,"Tiers":[{"Threshold":100,"Reward":{"Currency":50,"ItemKey":"wolf","ItemCount":3}},)"
                                                               R"({"Threshold":200,"Reward":{"Gems":5,"ItemKey":"sword","ItemCount":2}},)"
                                                               R"({"Threshold":300,"Reward":{"ItemKey":"rat","ItemCount":1}}])") +
                               "," + CompetitionRecordJson("plain", 0, R"(,"Tiers":[{"Threshold":100,"Reward":{"ItemKey":"wolf","ItemCount":1}}])") + "]}";
    const OrderedDict<std::string, CompetitionRecord> records = ReadCompetitionAnswer(JsonRead<JsonValue>(answer));
    ASSERT_EQ(records.size(), 2u) << "the records are kept";
    const std::vector<CompetitionTier>& tiers = records.Get("cup").Definition.Tiers;
    ASSERT_EQ(tiers.size(), 3u);
    std::string read;
    for (const CompetitionTier& t : tiers)
        read += std::to_string(t.Threshold) + ":" + std::to_string(t.Reward.Currency) + "/" + std::to_string(t.Reward.Gems) + "/" + t.Reward.ItemKey + "x" +
                std::to_string(t.Reward.ItemCount) + " ";
    // Each tier reads as threshold, currency, gems and item. The second loses its item and count
    // but keeps its 5 gems. The third has nothing left to pay and still stays, so the number of
    // tiers does not change.
    EXPECT_EQ(read, "100:50/0/wolfx3 200:0/5/x0 300:0/0/x0 ");
    EXPECT_EQ(MessagesWith(log, "Competitions: cup names no known item in its tiers ('sword', 'rat'); those items are not paid").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "no known item").size(), 1u) << "nothing for the record whose item is known";
}

// The progress section of a finished run's standings: the mode's tier, the run's points and the bar up to the
// next tier, from saved values that may be out of step or hostile.
TEST_F(CompetitionWorld, AFinishedRunsProgressShowsTheModesTierTheRunsPointsAndTheBarToTheNextTier)
{
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(HeaderMenu::kProgressKey, "Your progress");
    texts->Add("tier.b", "Bronze");
    texts->Add("tier.s", "Silver");
    texts->Add("tier.g", "Gold");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    const std::vector<ModeTierRecord> records = {{1, "tier.b", "icon1"}, {2, "tier.s", "icon2"}, {3, "tier.g", "icon3"}};
    // Points needed for tiers 2 and 3. Tier 1 has no row, as it is where a player starts.
    const std::vector<ModeTierRow> rows = {{2, 100, "", 0}, {3, 300, "", 0}};
    const struct Case
    {
        const char* name;
        int32_t points, tier, run;
        const char* text;
        const char* value;
        bool bar;
        // The bar is made of what the mode held before the run, what the run added and the next
        // threshold. With 250 points of which the run gave 120, that is 130, 120 and 300. The
        // run's share is cut to the mode's points: 320 against 40 gives 0 and 40, though the text
        // still says 320. The threshold follows from the points, not from the saved tier, so tier
        // 9 with 250 points still aims at 300.
        int64_t current, added, maximum;
    } cases[] = {
        {"within a tier", 250, 2, 120, "Silver", "120 pts", true, 130, 120, 300},
        {"the run all the points", 50, 1, 50, "Bronze", "50 pts", true, 0, 50, 100},
        {"on a threshold: the next one", 100, 2, 30, "Silver", "30 pts", true, 70, 30, 300},
        {"the top tier: no bar", 450, 3, 320, "Gold", "320 pts", false, 130, 320, 0},
        {"a run above the mode's points", 40, 1, 320, "Bronze", "320 pts", true, 0, 40, 100},
        {"negative saved values", -5, 1, -7, "Bronze", "0 pts", true, 0, 0, 100},
        {"a tier without a record", 250, 9, 10, "", "10 pts", true, 240, 10, 300},
        {"tier 0", 250, 0, 10, "", "10 pts", true, 240, 10, 300},
        {"2^31 - 1 both: no overflow", INT32_MAX, 3, INT32_MAX, "Gold", nullptr, false, 0, INT32_MAX, 0},
    };
    for (const Case& c : cases)
    {
        ModeState mode;
        mode.points = c.points;
        mode.tier = c.tier;
        const HeaderMenu::ProgressSection p = HeaderMenu::FeaturedProgress(mode, c.run, records, rows);
        EXPECT_EQ(p.Title, "YOUR PROGRESS") << c.name;
        EXPECT_EQ(p.Text, c.text) << c.name;
        // The case at the type's limit leaves its text out; its numbers are checked all the same.
        if (c.value)
        {
            EXPECT_EQ(p.ValueText, c.value) << c.name;
        }
        // The run's own points, raised to 0 when negative but not cut to the mode's points as the
        // bar's share is.
        EXPECT_EQ(p.Value, std::max(c.run, 0)) << c.name;
        EXPECT_EQ(p.ShowBar, c.bar) << c.name;
        EXPECT_EQ(p.Current, c.current) << c.name;
        EXPECT_EQ(p.Added, c.added) << c.name;
        EXPECT_EQ(p.Maximum, c.maximum) << c.name;
        EXPECT_GE(p.Current + p.Added, 0) << c.name;
    }
    saved.Restore();
}

// With a claim the standings pay what the claim will pay and its button runs the claim; without one they stay
// the plain standings.
TEST_F(CompetitionWorld, AFinishedRunsStandingsShowWhatTheClaimPaysAndTheirButtonClaims)
{
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(HeaderMenu::kClaimKey, "Claim");
    texts->Add(HeaderMenu::kDetailButtonKey, "Close");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    // Makes wolf the one known item, so the sword in the tiers below can be shown but not paid.
    const CompetitionItemsScope known([](const std::string& key) { return key == "wolf"; });
    // The balance's tier rows: none.
    const CompetitionConfigScope config;
    Player player;
    player.name = NullableText("Ada");
    player.modeState.points = 450;
    auto run = std::make_shared<ModeRunRecord>();
    run->points = 320;
    player.modeState.runs.Set("cup", run);
    ModeContentEntry entry;
    // The scores below come to 330 together, which reaches the thresholds up to 300 and leaves the
    // 900 out.
    entry.Definition = JsonRead<CompetitionInfo>(R"({"Id":"cup","Tiers":[{"Threshold":100,"Reward":{"Currency":50}},
        {"Threshold":200,"Reward":{"ItemKey":"wolf","ItemCount":3}},{"Threshold":250,"Reward":{"ItemKey":"sword","ItemCount":2}},
        {"Threshold":300,"Reward":{"Gems":5}},{"Threshold":900,"Reward":{"Currency":1000}}]})");
    entry.Participants = {{"Ada", "", 320}, {"Ann", "", 10}};
    // As the main screen binds it: the claim reads the run through the entry's owner.
    entry.Owner = &player;
    int claims = 0;
    const auto stats = [](const HeaderMenu::InputParameters& p) {
        return p.Stats->Rows[0].Value + " " + p.Stats->Rows[1].Value + " " + p.Stats->Rows[2].Value;
    };
    const auto featured = HeaderMenu::BuildFeatured(player, entry, [&claims] { ++claims; });
    ASSERT_TRUE(featured->Progress);
    EXPECT_EQ(featured->Progress->Value, 320);
    // 50 from the first tier, 5 gems from the fourth and 3 from the second. The third is reached
    // as well, but its sword is unknown and its 2 are not counted.
    EXPECT_EQ(stats(*featured), "50 5 3") << "the reached tiers only, the unknown item left out";
    ASSERT_TRUE(featured->Button);
    EXPECT_EQ(featured->Button->Label, "CLAIM");
    // Called as a press of the button would, to show that it runs the function passed in, and runs
    // it once.
    featured->Button->OnClick();
    EXPECT_EQ(claims, 1);
    // Claimed up to 300 before: nothing left, the button only closes (still through the claim, which closes).
    entry.ClaimedScore = 300;
    const auto spent = HeaderMenu::BuildFeatured(player, entry, [&claims] { ++claims; });
    // The tier at 300 itself counts as claimed, and 330 does not reach the one at 900.
    EXPECT_EQ(stats(*spent), "0 0 0");
    EXPECT_EQ(spent->Button->Label, "Close");
    // The plain standings: no progress, every tier's rewards summed.
    const auto plain = HeaderMenu::BuildFeatured(player, entry);
    EXPECT_FALSE(plain->Progress);
    // 50 + 1000 gives 1050, shown as 1.05K. The items are 3 + 2, since the plain standings add up
    // what the tiers list and do not ask whether an item is known.
    EXPECT_EQ(stats(*plain), "1.05K 5 5");
    saved.Restore();
}
} // namespace
} // namespace Game::test
