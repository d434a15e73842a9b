// The global ranking: its answer checked where it enters (a list, whole levels,
// player ids of 1 to 64 characters, names cut to 32 code points and kept as
// typed, the default name for none, at most 100 rows), the path's segment, and
// the second tab's rows with the player's own account highlighted; the friends'
// rows of the first tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Social/RankingService.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Web/WebActionClient.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using App::RankingService;

struct GlobalRanking : GameWorld
{
};

std::string Row(const std::string& level, const std::string& player) { return R"({"level": )" + level + R"(, "player": )" + player + "}"; }

TEST_F(GlobalRanking, AnAnswerKeepsOnlyWellFormedRowsWithinItsBounds)
{
    const std::string longName = std::string(30, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9";   // 33 code points
    const std::string text = "[" + Row("7", R"({"id": "a", "name": "<b>Vera</b>"})") + "," + Row("3", R"({"id": "b"})") + "," +
                             Row("5", R"({"id": "c", "name": ")" + longName + R"("})") + "," + Row("-1", R"({"id": "d"})") + "," +
                             Row("1.5", R"({"id": "e"})") + "," + Row("\"3\"", R"({"id": "f"})") + "," + Row("1e12", R"({"id": "g"})") + "," +
                             Row("2", R"({"name": "no id"})") + "," + Row("2", R"({"id": ""})") + "," + Row("2", R"({"id": ")" + std::string(65, 'x') + R"("})") +
                             "," + Row("2", R"({"id": "h", "name": 5})") + ",7]";
    const std::vector<RankingEntry> rows = RankingService::ReadGlobalAnswer(JsonRead<JsonValue>(text));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Id, "a");
    EXPECT_EQ(rows[0].Name, "<b>Vera</b>") << "markup is kept to be shown as typed";
    EXPECT_EQ(rows[0].Level, 7);
    EXPECT_TRUE(rows[1].NameIsKey);
    EXPECT_EQ(rows[1].Name, RankingDefaults::kDefaultNameKey);
    EXPECT_EQ(rows[2].Name, std::string(30, 'a') + "\xC3\xA9\xC3\xA9") << "cut at 32 code points, never inside one";
    for (const char* other : {"{}", "null", "\"[]\"", "3"})
        EXPECT_TRUE(RankingService::ReadGlobalAnswer(JsonRead<JsonValue>(other)).empty()) << other;
    std::string many = "[";
    for (int i = 0; i < 120; ++i)
        many += (i ? "," : "") + Row(std::to_string(i), R"({"id": "p)" + std::to_string(i) + "\"}");
    EXPECT_EQ(RankingService::ReadGlobalAnswer(JsonRead<JsonValue>(many + "]")).size(), RankingService::kMaxRows);
}

TEST_F(GlobalRanking, ThePathHoldsTheEnvironmentAsOneSegmentAndTheOwnAccountsRowIsHighlighted)
{
    Player player;
    EXPECT_EQ(RankingService::GlobalPath(&player), "rankings/global/default");
    EXPECT_EQ(RankingService::GlobalPath(nullptr), "rankings/global/default");
    player.serverSettings.environment = "..";
    EXPECT_EQ(RankingService::GlobalPath(&player), "rankings/global/default") << "a dots-only segment would climb";
    player.serverSettings.environment = "eu/../x y";
    EXPECT_EQ(RankingService::GlobalPath(&player), "rankings/global/eu%2F..%2Fx%20y");
    const std::vector<RankingEntry> rows = RankingService::ReadGlobalAnswer(
        JsonRead<JsonValue>("[" + Row("9", R"({"id": "acc-2", "name": "Vera"})") + "," + Row("4", R"({"id": "acc-1", "name": "Me"})") + "]"));
    player.accountId = std::string("acc-1");
    const auto ranked = App::ServerRankingSource::BuildGlobal(rows, &player);
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_FALSE(ranked[0]->Highlighted);
    EXPECT_TRUE(ranked[1]->Highlighted);
    EXPECT_EQ(ranked[1]->Entry.Rank, 2);
    EXPECT_EQ(ranked[1]->Score, 4);
    player.accountId.reset();
    EXPECT_FALSE(App::ServerRankingSource::BuildGlobal(rows, &player)[1]->Highlighted) << "no account, no own row";
}
// The friends' rows on the first tab: only ids the social kit asked for, each once, and the player's own
// account (once, at this device's level, under the server's name unless it has none) among
// the built-in rivals by level; without an account the player's built-in row stands in.
TEST_F(GlobalRanking, TheFriendsRankingKeepsOnlyFriendsAndTheOwnRowAmongTheRivals)
{
    const std::vector<RankingEntry> rows = RankingService::ReadAnswer(
        JsonRead<JsonValue>("[" + Row("40", R"({"id": "x", "name": "Mallory"})") + "," + Row("99", R"({"id": "acc-1", "name": "Ada"})") + "," +
                            Row("25", R"({"id": "f1", "name": "Ann"})") + "," + Row("12", R"({"id": "f2"})") + "," +
                            Row("50", R"({"id": "acc-1", "name": "Twice"})") + "," + Row("30", R"({"id": "f1", "name": "Ann again"})") + "]"),
        "friends'");
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<OrvanEngine::SocialKit::Friend> friends = {{"f1", "Annie"}, {"f2", "Bo"}};
    Player player;
    player.level = 13;
    struct Case
    {
        const char* why;
        const char* account;
        size_t rows;
        const char* ownName;
    };
    const Case cases[] = {
        {"the own account's row", "acc-1", 12, "Ada"},
        {"no account: its rows are nobody's", nullptr, 12, RankingDefaults::kDefaultNameKey},
    };
    const size_t rivals = RankingDefaults::RivalEntries().size();
    for (const Case& c : cases)
    {
        if (c.account)
            player.accountId = std::string(c.account);
        else
            player.accountId.reset();
        const auto ranked = RankingService::MergeRanking(rows, friends, &player);
        ASSERT_EQ(ranked.size(), c.rows) << c.why;
        ASSERT_EQ(ranked.size(), rivals + 3) << c.why;
        std::vector<std::string> names;
        size_t own = 0;
        for (size_t i = 0; i < ranked.size(); ++i)
        {
            EXPECT_EQ(ranked[i]->Entry.Rank, int32_t(i) + 1) << c.why;
            if (i)
            {
                EXPECT_GE(ranked[i - 1]->Score, ranked[i]->Score) << c.why;
            }
            names.push_back(ranked[i]->Entry.Name);
            if (ranked[i]->Highlighted)
            {
                ++own;
                EXPECT_EQ(ranked[i]->Entry.Name, c.ownName) << c.why;
                EXPECT_EQ(ranked[i]->Score, 13) << c.why << ": the device's level, not the server's";
            }
        }
        EXPECT_EQ(own, 1u) << c.why;
        // A stranger, and a second row of the player or of a friend.
        for (const char* gone : {"Mallory", "Twice", "Ann again"})
            EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << c.why << ": " << gone;
        EXPECT_EQ(std::count(names.begin(), names.end(), "Ann"), 1) << c.why << ": the server's name first";
        EXPECT_EQ(std::count(names.begin(), names.end(), "Bo"), 1) << c.why << ": the kit's name for a nameless row";
    }
    player.accountId.reset();
    player.profile.displayText = "Ada";
    EXPECT_EQ(RankingService::FriendsPath(&player), "") << "no account, no path";
    player.accountId = std::string();
    EXPECT_EQ(RankingService::FriendsPath(&player), "") << "an empty account";
    player.accountId = std::string("acc-1");
    EXPECT_EQ(RankingService::FriendsPath(&player), "rankings/friends/Ada") << "the shown name, not the account";
    for (const char* dots : {".", ".."})
    {
        player.profile.displayText = dots;
        EXPECT_EQ(RankingService::FriendsPath(&player), "") << dots;
    }
    player.profile.displayText = "Ada/../x y";
    EXPECT_EQ(RankingService::FriendsPath(&player), "rankings/friends/Ada%2F..%2Fx%20y");
    player.profile.displayText.clear();
    EXPECT_EQ(RankingService::FriendsPath(&player), "rankings/friends/" + WebActionClient::PercentEncode(LocalizedText::Get(Player::kDefaultNameKey)))
        << "an unnamed player asks under the default name";
}

// The social kit's list is outside data: a malformed or repeated id is not asked for, nor a
// friend past the first 100, and a long list costs one warning a kind, not one a friend.
TEST_F(GlobalRanking, TheKitsFriendsAreAskedForOnceEachWithinTheBound)
{
    using Friend = OrvanEngine::SocialKit::Friend;
    std::vector<Friend> kit = {{"f1", "Ann"}, {"", "No id"}, {"f1", "Ann again"}, {std::string(65, 'x'), "Long"}, {"f2", std::string(40, 'b')}};
    for (int i = 0; i < 150; ++i)
        kit.push_back({"p" + std::to_string(i), "P"});
    OrvanEngine::scripttest::ScriptLogCapture log;
    const std::vector<Friend> asked = RankingService::AskableFriends(kit);
    ASSERT_EQ(asked.size(), RankingService::kMaxRows);
    EXPECT_EQ(asked[0].id, "f1");
    EXPECT_EQ(asked[0].name, "Ann");
    EXPECT_EQ(asked[1].id, "f2");
    EXPECT_EQ(asked[1].name, std::string(32, 'b'));
    EXPECT_EQ(asked.back().id, "p97");
    EXPECT_TRUE(log.ExpectMessages({"Rankings: 2 of the social kit's friends left out: an id needs 1 to 64 characters",
                                    "Rankings: 1 of the social kit's friends left out: the id came before",
                                    "Rankings: 52 of the social kit's friends left out: at most 100 are asked for"}));
    log.Clear();
    EXPECT_TRUE(RankingService::AskableFriends({}).empty());
    EXPECT_TRUE(log.ExpectNothing());
}

// The first tab's rows at or above the player's level: a friend the record keeps at a lower level
// than it has now climbed (event 103, once a look); one kept at its level or above, a built-in
// rival (a localised row) and a friend below the player did not. A new level keeps each row it
// passes at the level the row had.
TEST_F(GlobalRanking, AFriendPassedBeforeThatIsAheadAgainClimbedAndEachPassIsKept)
{
    auto hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
    int climbs = 0;
    hub->add_UnlocksAvailable(GameEvent103Handler::Lambda([&](UnlockListKind list) { climbs += static_cast<int32_t>(list) == 0 ? 1 : 100; }));
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    Player& player = *model->player;
    player.accountId = std::string("acc-1");
    ServiceRegistry::set_Game(model);
    auto service = std::make_shared<RankingService>();
    const auto answer = [&](const char* f3Level) {
        service->FriendRows = RankingService::ReadAnswer(JsonRead<JsonValue>("[" + Row("25", R"({"id": "f1", "name": "Ann"})") + "," + Row("12", R"({"id": "f2"})") +
                                                                             "," + Row(f3Level, R"({"id": "f3", "name": "Cy"})") + "," +
                                                                             Row("99", R"({"id": "acc-1", "name": "Ada"})") + "]"),
                                                         "friends'");
    };
    answer("7");
    service->AskedFriends = {{"f1", "Ann"}, {"f2", "Bo"}, {"f3", "Cy"}};
    service->NoticeClimbs();
    EXPECT_FALSE(service->Climbs.IsLoaded) << "before the rows arrived";
    service->HasFriendRows = true;
    struct Case
    {
        const char* why;
        int32_t level;
        const char* id;
        int32_t known;
        int climbs;
    };
    const Case cases[] = {
        {"nothing kept", 5, nullptr, 0, 0},
        {"a friend kept below its level", 5, "f3", 5, 1},
        {"kept at its level", 5, "f3", 7, 0},
        {"kept above its level: it went down", 5, "f3", 9, 0},
        {"a rival kept below its level", 5, "rival.9", 3, 0},
        {"kept below, but now below the player", 8, "f3", 2, 0},
    };
    for (const Case& c : cases)
    {
        player.level = c.level;
        player.knownFriendLevels = {};
        if (c.id)
            player.knownFriendLevels.Set(c.id, c.known);
        climbs = 0;
        service->NoticeClimbs();
        EXPECT_TRUE(service->Climbs.IsLoaded) << c.why;
        EXPECT_EQ(climbs, c.climbs) << c.why;
    }
    // Passing rows: f2 (12), rival 9 (10) and f3 (7) are kept at those levels, f1 (25) is still ahead.
    player.level = 5;
    player.knownFriendLevels = {};
    service->NoticeClimbs();
    service->Subscribe();
    player.level = 13;
    hub->RaisePlayerLevelledUp(&player, false);
    EXPECT_EQ(player.knownFriendLevels.Count(), 3);
    for (const auto& [id, level] : {std::pair<const char*, int32_t>{"f2", 12}, {"rival.9", 10}, {"f3", 7}})
    {
        const int32_t* kept = player.knownFriendLevels.TryGet(id);
        ASSERT_NE(kept, nullptr) << id;
        EXPECT_EQ(*kept, level) << id;
    }
    EXPECT_EQ(player.knownFriendLevels.TryGet("f1"), nullptr);
    // A later answer with f3 past the player again: it climbed.
    climbs = 0;
    answer("20");
    service->NoticeClimbs();
    EXPECT_EQ(climbs, 1);
    service->Unsubscribe();
    IRankingSources::Current() = nullptr;
    ServiceRegistry::set_Game(nullptr);
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}

TEST_F(GlobalRanking, EachNewLevelGoesToTheLeaderboardOnce)
{
    auto hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
    const OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    Core::ServiceRegistry::set_GameCenter(app->AddComponent<Core::TestGameCenterService>());
    {
        auto service = std::make_shared<RankingService>();
        service->Subscribe();
        Player player;
        OrvanEngine::scripttest::ScriptLogCapture log;
        for (int32_t level : {5, 5, 4, 6})
        {
            player.level = level;
            hub->RaisePlayerLevelledUp(&player, false);
        }
        std::vector<std::string> scores;
        for (const std::string& m : log.Messages())
            if (m.rfind("Test game service: score", 0) == 0)
                scores.push_back(m);
        EXPECT_EQ(scores, (std::vector<std::string>{"Test game service: score 5", "Test game service: score 6"}));
        EXPECT_EQ(service->LastReportedLevel, 6);
        service->Unsubscribe();
        player.level = 9;
        hub->RaisePlayerLevelledUp(&player, false);
        EXPECT_EQ(service->LastReportedLevel, 6) << "unsubscribed, nothing is reported";
    }
    Core::ServiceRegistry::set_GameCenter(OrvanEngine::Ref<Core::TestGameCenterService>());
    OrvanEngine::Object::DestroyImmediate(app);
    ServiceRegistry::ClearEvents();
}
// A log-in tells the core hub at once that the global ranking changed (its tab shows what it has), and
// starts the fetch, which tells it again when it answers.
TEST_F(GlobalRanking, ALogInTellsTheCoreHubTheGlobalRankingChanged)
{
    // What the case replaces goes back at its end: a later case of the shard may read it.
    const std::shared_ptr<App::AppEventHub> appHub = App::ServiceRegistry::Events();
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent> otherHost = App::Registry::Coroutines();
    Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    std::vector<bool> heard;
    Core::ServiceRegistry::get_Events()->add_FriendsChanged(CoreEvent8Handler::Lambda([&](bool global) { heard.push_back(global); }));
    App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent> host =
        OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    App::Registry::Coroutines() = host;
    {
        auto service = std::make_shared<RankingService>();
        service->Subscribe();
        App::ServiceRegistry::Events()->SessionStarted.Raise();
        EXPECT_EQ(heard, std::vector<bool>{true}) << "the global tab, told at the log-in";
        App::ServiceRegistry::Events()->PlayerIdentified.Raise();
        EXPECT_EQ(heard, (std::vector<bool>{true, true})) << "the player identified is a log-in too";
        service->Unsubscribe();
        App::ServiceRegistry::Events()->SessionStarted.Raise();
        EXPECT_EQ(heard.size(), 2u) << "unsubscribed";
    }
    App::Registry::Coroutines() = otherHost;
    OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
    App::ServiceRegistry::Events() = appHub;
    Core::ServiceRegistry::set_Events(nullptr);
}
} // namespace
} // namespace Game::test
