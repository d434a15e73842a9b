// What the game server delivers: promotions (conditions, state words,
// contents, the feed and the service), the reward presenter and the server
// commands, against a scripted server.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/Messages/ServerCommands.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/AppServices/Social/RankingService.h"
#include "Game/AppServices/Promotions/PromotionConditions.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"
#include "Game/AppServices/Promotions/PromotionOfferSync.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/AppServices/Promotions/RewardPresenter.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/BundleOfferConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/ServerTestServices.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using App::Condition;
using App::ConditionParser;
using App::Promotion;
using App::PromotionKind;
using App::PromotionRef;
using App::PromotionService;
using App::PromotionState;

// Counts messages, not occurrences: a message that holds the part twice counts once. Cases that
// share one log compare the number before and after a step.
int OnlineLogLineCount(const OrvanEngine::scripttest::ScriptLogCapture& log, const std::string& part)
{
    int n = 0;
    for (const std::string& m : log.Messages())
        if (m.find(part) != std::string::npos)
            ++n;
    return n;
}
bool OnlineLogHas(const OrvanEngine::scripttest::ScriptLogCapture& log, const std::string& part) { return OnlineLogLineCount(log, part) > 0; }

// Answers by the URL's ending: a table of (ending, body or failure); unknown URLs fail.
struct ContentServer : ServerTestServices
{
    // A route answers any URL that ends in its ending; with fails set, the match answers 404
    // although the route is known.
    struct Route
    {
        std::string ending;
        std::string body;
        bool fails = false;
    };
    // Searched from the front, and the first match wins, so a longer ending has to stand before a
    // shorter one that it ends in.
    std::vector<Route> routes;
    std::shared_ptr<IWebDownload> Respond(const std::string& url) override
    {
        auto d = std::make_shared<ServerTestDownload>();
        // The download starts out as a 404 and only a matching route changes that, so an address a
        // case forgot to list shows up as a failure.
        d->error = std::string("404 Not Found");
        // The length is compared first: with an ending longer than the URL, the unsigned
        // subtraction would wrap and compare would throw out_of_range.
        for (const Route& r : routes)
            if (url.size() >= r.ending.size() && url.compare(url.size() - r.ending.size(), r.ending.size(), r.ending) == 0)
            {
                // Both arms of the choice need a common type, hence the NullableText around the
                // text; no error means the download succeeded.
                d->error = r.fails ? NullableText(std::string("404 Not Found")) : std::nullopt;
                d->body = r.body;
                break;
            }
        return d;
    }
};

// The app folder stand-ins with a fresh folder under the temporary one as the persistent folder (or a
// folder below it), taken away with all in it when the case ends.
struct OnlineTestPersistentFolder
{
    // The folder that is removed at the end. It is kept apart from the persistent folder, which
    // may lie below it, so that the level between them goes too.
    std::filesystem::path root;
    // The random number in the name keeps two runs at the same time from sharing, and deleting,
    // one folder.
    explicit OnlineTestPersistentFolder(const std::string& prefix, const char* below = nullptr)
        : root(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(std::random_device{}())))
    {
        AppFolderStandIns::Install();
        // With the prefix "offer-sync" and "documents" below it, the persistent folder is
        // offer-sync-<number>/documents under the temporary folder; without a second argument it
        // is the root itself.
        const std::filesystem::path persistent = below ? root / below : root;
        std::filesystem::create_directories(persistent);
        AppFolderStandIns::persistent = persistent.string();
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    OnlineTestPersistentFolder(const OnlineTestPersistentFolder&) = delete;
    OnlineTestPersistentFolder& operator=(const OnlineTestPersistentFolder&) = delete;
    ~OnlineTestPersistentFolder()
    {
        // The overload with an error code does not throw for a file that cannot be removed; an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// Puts one scripted server, one game with one player and one hand-set clock behind the app's
// registries. The promotion service gets its list, time, player and saving from callbacks into
// this object, so a case steers it by assigning the members.
struct OnlineContentWorld : GameWorld
{
    std::shared_ptr<ContentServer> server = std::make_shared<ContentServer>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // The service reads this list by address on each use. A promotion built with Make is unknown
    // to its searches and broadcasts until a case puts it here.
    std::vector<PromotionRef> list;
    PromotionService service;
    // Stands still until a case assigns it, so deadlines and windows can be compared to the
    // second.
    int64_t now = 1800000000;
    // Counts the saves of the promotion service and of the reward presenter together.
    int saves = 0;
    // The promotion's id and the tag it was reported with, in order, such as ("high", "received").
    std::vector<std::pair<std::string, std::string>> reports;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The registries are static and outlive a case, so they are emptied before anything is
        // registered. The event hub has to come after this, or it would be cleared again.
        App::ServiceRegistry::ClearAll();
        App::Registry::ClearAll();
        App::OnlineContent::ClearAll();
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        App::ServiceRegistry::Events()->PromotionReported +=
            Delegate<void(const std::string&, const std::string&)>::Lambda([this](const std::string& id, const std::string& tag) { reports.emplace_back(id, tag); });
        ServerServices::Current() = server;
        model->player = std::make_shared<Player>();
        Game::ServiceRegistry::set_Game(model);
        // The callbacks look the values up when called: a case may replace the list, the clock or
        // the model's player halfway and the service sees the new one.
        service.List = [this] { return &list; };
        service.Now = [this] { return now; };
        service.CurrentPlayer = [this] { return model->player.get(); };
        service.Save = [this](Player&) { ++saves; };
        App::RewardPresenter::Saver() = [this](Player&) { ++saves; };
    }
    void TearDown() override
    {
        // The saver set in SetUp refers to this fixture, which is destroyed after the case; one
        // that does nothing takes its place.
        App::RewardPresenter::Saver() = [](Player& p) { (void)p; };
        App::OnlineContent::ClearAll();
        App::Registry::ClearAll();
        App::ServiceRegistry::ClearAll();
        ServerServices::Current() = nullptr;
        Game::ServiceRegistry::set_Game(nullptr);
        GameWorld::TearDown();
    }
    // Reads a single promotion without the feed, so the feed's steps do not happen: no sorting, no
    // saved state word and no Locked flag for one with conditions. Cases set those by hand.
    static PromotionRef Make(const std::string& json)
    {
        PromotionRef p = Promotion::FromJson(JsonRead<JsonValue>(json));
        p->Initialize();
        return p;
    }
    // Steps a routine by hand, without frames, until it ends. The bound keeps one that never ends
    // from hanging the run; in that case the result equals the bound.
    static int Drain(OrvanEngine::Enumerator routine, int bound = 1000)
    {
        int steps = 0;
        while (steps < bound && routine->MoveNext())
            ++steps;
        return steps;
    }
};

TEST(PromotionConditions, TheGrammarMakesKeyEqualityGreaterOrBrokenConditions)
{
    // The kind names the class the text is expected to become; key and value are what that class
    // should hold.
    struct Case
    {
        const char* text;
        const char* kind;
        const char* key;
        int32_t value;
    };
    // Two '=' signs make the whole text a key, while one '=' wins over a '>', so "a>=5" is an
    // equality on the key "a>". Spaces stay in a key but not around a value: " k=3" keeps its
    // space and "n= -4 " gives -4.
    const Case cases[] = {
        {"a=1", "equals", "a", 1},       {"b>2", "greater", "b", 2},   {"c", "key", "c", 0},          {"", "key", "", 0},
        {"a=b=c", "key", "a=b=c", 0},    {"a>=5", "equals", "a>", 5},  {"lvl=x", "broken", "", 0},    {" k=3", "equals", " k", 3},
        {"n= -4 ", "equals", "n", -4},   {"big=99999999999", "broken", "", 0},
    };
    for (const Case& c : cases)
    {
        // A text that cannot be read still gives an object, one whose IsValid is false, so callers
        // need no null check before asking.
        const App::ConditionRef parsed = ConditionParser::Parse(c.text);
        const std::string kind = dynamic_cast<App::EqualsCondition*>(parsed.get())    ? "equals"
                                 : dynamic_cast<App::GreaterCondition*>(parsed.get()) ? "greater"
                                 : dynamic_cast<App::KeyCondition*>(parsed.get())     ? "key"
                                                                                      : "broken";
        EXPECT_EQ(kind, c.kind) << c.text;
        if (const auto* key = dynamic_cast<App::KeyCondition*>(parsed.get()))
        {
            EXPECT_EQ(key->Key, c.key) << c.text;
        }
        if (const auto* value = dynamic_cast<App::ValueCondition*>(parsed.get()))
        {
            EXPECT_EQ(value->Key, c.key) << c.text;
            EXPECT_EQ(value->Value, c.value) << c.text;
        }
        EXPECT_EQ(parsed->IsValid(), kind != "broken") << c.text;
    }
    // Greater is strict: 6 fulfils "level>5" and 5 does not.
    const App::ConditionRef greater = ConditionParser::Parse("level>5");
    EXPECT_TRUE(greater->IsFulfilledBy(ConditionParser::CreateValueEvent("level", 6).get()));
    EXPECT_FALSE(greater->IsFulfilledBy(ConditionParser::CreateValueEvent("level", 5).get()));
    const App::ConditionRef equals = ConditionParser::Parse("level=5");
    EXPECT_TRUE(equals->IsFulfilledBy(ConditionParser::CreateValueEvent("level", 5).get()));
    EXPECT_FALSE(equals->IsFulfilledBy(ConditionParser::CreateKey("level").get())) << "a value condition is no key event's";
    EXPECT_FALSE(ConditionParser::Parse("level")->IsFulfilledBy(ConditionParser::CreateValueEvent("level", 5).get()));
    // A null event fulfils nothing and is not an error.
    EXPECT_FALSE(ConditionParser::Parse("level")->IsFulfilledBy(nullptr));
}

TEST(PromotionStateWord, FlagsSitInTheTopByteAndDeadlinesAreHeldBelowThem)
{
    // An all-zero word is the state of a promotion nothing has happened to: no flags and no
    // deadline.
    PromotionState zero(0);
    EXPECT_EQ(zero.get_Deadline(), 0);
    for (int32_t f = 0; f < 8; ++f)
        EXPECT_FALSE(zero.GetFlag(f));
    zero.SetFlag(PromotionState::Shown, true);
    // Flag n is bit 56 + n of the word, so Shown, at bit 59, is flag 3. These positions are in
    // players' saves; moving one would change the meaning of stored words.
    EXPECT_EQ(zero.ToInt64(), int64_t{1} << 59);

    struct Case
    {
        int64_t deadline;
        int64_t kept;
    };
    // The deadline has the lower 56 bits. A larger one is held at 2^56 - 1, since one more would
    // spill into flag 0, and a negative one becomes 0, since its sign bits would set every flag.
    const Case cases[] = {{1800000000, 1800000000},
                          {(int64_t{1} << 56) - 1, (int64_t{1} << 56) - 1},
                          {int64_t{1} << 56, (int64_t{1} << 56) - 1},
                          {std::numeric_limits<int64_t>::max(), (int64_t{1} << 56) - 1},
                          {-5, 0}};
    for (const Case& c : cases)
    {
        PromotionState s(0);
        // Set before the deadline is written, so the check below shows that SetDeadline leaves the
        // top byte alone.
        s.SetFlag(PromotionState::Seen, true);
        s.SetDeadline(c.deadline);
        EXPECT_EQ(s.get_Deadline(), c.kept) << c.deadline;
        EXPECT_TRUE(s.GetFlag(PromotionState::Seen)) << "the flags survive a deadline of " << c.deadline;
        EXPECT_FALSE(s.GetFlag(PromotionState::Closed)) << c.deadline;
        EXPECT_EQ(PromotionState(s.ToInt64()).get_Deadline(), c.kept) << "the word reads back";
    }
    // Unlocked overrides Locked without removing it, and Closed overrides both.
    PromotionState locked(0);
    locked.SetFlag(PromotionState::Locked, true);
    EXPECT_FALSE(locked.IsOpen());
    locked.SetFlag(PromotionState::Unlocked, true);
    EXPECT_TRUE(locked.IsOpen());
    locked.SetFlag(PromotionState::Closed, true);
    EXPECT_FALSE(locked.IsOpen());
    // With all bits set, flag 7 is the sign bit of the word; reading and writing it back must not
    // lose it.
    PromotionState top(-1);
    EXPECT_TRUE(top.GetFlag(7)) << "flags 6 and 7 are carried";
    EXPECT_EQ(top.ToInt64(), -1);
}

TEST_F(OnlineContentWorld, PromotionsReadTheirKindTextsAndContentAndDropOnlyABadOne)
{
    // The part after the dash in a key is the name: "reward-Coins" becomes a reward called Coins
    // and "item-Gems" an item line. "nodash" has no such prefix and adds neither.
    const PromotionRef gift = Make(R"({"id":"g","data":{"kind":"gift","reward-Coins":"120","reward-Gems":"3","item-Gems":"3","nodash":"x"},
                                       "texts":{"text1":"A","text4":"B","pair1":"k;v","pair2":"a;b;c","text2":7}})");
    EXPECT_EQ(gift->Kind, PromotionKind::Gift);
    ASSERT_NE(gift->Texts, nullptr);
    EXPECT_EQ(gift->Texts->Text1, std::optional<std::string>("A"));
    EXPECT_FALSE(gift->Texts->Text2.has_value()) << "a number is no text";
    EXPECT_EQ(gift->Texts->Pairs.Count(), 1) << "a pair of three parts is skipped";
    const auto* content = dynamic_cast<App::GiftContent*>(gift->Content.get());
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->RewardDefinitions.size(), 2u);
    EXPECT_EQ(content->RewardDefinitions[0].Name, "Coins");
    EXPECT_EQ(content->RewardDefinitions[0].Amount, 120);
    ASSERT_EQ(content->ItemLines.size(), 1u);
    EXPECT_TRUE(gift->IsValid());
    EXPECT_FALSE(gift->Data->ContainsKey("kind")) << "the kind key leaves the data";

    EXPECT_FALSE(Make(R"({"id":"u","data":{"kind":"Gift"},"texts":{"text4":"x"}})")->IsValid()) << "kind words compare exactly";
    EXPECT_FALSE(Make(R"({"id":"l","data":{"kind":"link","link":"https://a.invalid/"},"texts":{}})")->IsValid()) << "a link needs text 4";
    EXPECT_FALSE(Make(R"({"id":"n","data":{"kind":"gift","item-Gems":"1"},"texts":{"text4":"x"}})")->IsValid()) << "a gift without a reward";
    // Apart from null, a flag counts by being there and not by its value, so autoShow with 0 is
    // on.
    const PromotionRef flagged = Make(R"({"id":"f","data":{"kind":"announcement","closable":null,"autoShow":0,"need:level":"3","level_need:":"x"}})");
    EXPECT_FALSE(flagged->Content->Closable) << "a null flag value is off";
    EXPECT_TRUE(flagged->Content->AutoShow);
    ASSERT_NE(flagged->Content->Requirements.TryGet("level"), nullptr);
    EXPECT_EQ(JsonWrite(*flagged->Content->Requirements.TryGet("level")), "3");
    // The marker "need:" is taken out wherever it stands in the key, so "level_need:" leaves the
    // name "level_".
    EXPECT_NE(flagged->Content->Requirements.TryGet("level_"), nullptr);

    OrvanEngine::scripttest::ScriptLogCapture log;
    // Values in the data have to be texts: priority "2" is read, while the bare number 5 drops the
    // promotion. A bad entry costs only itself, so ok2 behind four bad ones still arrives.
    const std::vector<PromotionRef> read = App::PromotionFeed::ReadAnswer(JsonRead<JsonValue>(R"({"promotions":[
        {"id":"ok1","data":{"kind":"announcement","priority":"2"}},
        {"id":"bad-priority","data":{"kind":"gift","priority":"high","reward-Coins":"1"}},
        {"id":"bad-gift","data":{"kind":"gift","reward-Coins":"1,5"}},
        {"id":"bad-type","data":{"kind":"link","priority":5}},
        {"id":"bad-window","window":{"start":"soon"},"data":{"kind":"announcement"}},
        {"id":"ok2","data":{"kind":"announcement","priority":"-7"}}]})"));
    // Stops the case here if the count is wrong, because the next lines index the list.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->Id, "ok1");
    EXPECT_EQ(read[1]->Id, "ok2");
    // The log names the promotion and the key at fault, so an editor of the feed can find the
    // entry from the message alone.
    for (const char* dropped : {"promotion bad-priority dropped, key priority", "promotion bad-gift dropped, key reward-Coins",
                                "promotion bad-type dropped, key priority", "promotion bad-window dropped, key window.start"})
        EXPECT_TRUE(OnlineLogHas(log, dropped)) << dropped;
}

// The requests of refreshes, in order: "config" for the configuration's GET, "promotions" for a download.
std::string RefreshKinds(const std::vector<std::string>& requests)
{
    std::string kinds;
    // rfind with position 0 tests for a prefix, as the configuration's address goes on after it. A
    // request of another kind is put in as it is, so it makes the comparison fail visibly.
    for (const std::string& r : requests)
        kinds += std::string(kinds.empty() ? "" : " ") + (r.rfind("GET /config/Balance/", 0) == 0 ? "config" : r == "POST /promotions" ? "promotions" : r);
    return kinds;
}

TEST_F(OnlineContentWorld, TheLaunchsStartParametersAskTheFeedForOneDownloadUnlessItIsPaused)
{
    // Refreshes run as coroutines on this host, and Frame moves them on; the host must be there
    // before an event starts one.
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    server->routes = {{"/promotions", R"({"promotions": []})"}};
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    auto feed = std::make_shared<App::PromotionFeed>();
    feed->Subscribe();
    // The second call must not add a second listener; if it did, one event would ask for two
    // refreshes.
    feed->Subscribe();
    struct Case
    {
        bool paused;
        size_t downloads;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}})
    {
        server->requests.clear();
        feed->Paused = c.paused;
        App::ServiceRegistry::Events()->HandleStartParameters();
        // Several frames, since the configuration's request and the download follow one another; a
        // surplus request would also have time to appear.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(RefreshKinds(server->requests), c.downloads ? "config promotions" : "") << "paused " << c.paused << ", subscribed twice";
    }
    // With the pause lifted, the silence that follows can come only from the missing subscription.
    feed->Paused = false;
    feed->Unsubscribe();
    server->requests.clear();
    App::ServiceRegistry::Events()->HandleStartParameters();
    Frame();
    EXPECT_TRUE(server->requests.empty());
    // The fixture's own TearDown steps cover neither the configuration nor the host object, so the
    // case clears both itself.
    ConfigProvider::Current().Reset();
    OrvanEngine::Object::DestroyImmediate(App::Registry::Coroutines()->get_gameObject());
}

TEST_F(OnlineContentWorld, TheGamesMomentsRefreshConfigurationAndPromotionsAndABoostOrChallengeHoldsRefreshesBack)
{
    // The game's hub has to be on the registry before the feed subscribes, because the feed finds
    // it there.
    auto events = std::make_shared<GameSignalHub>();
    Game::ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(events));
    App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
    server->routes = {{"/promotions", R"({"promotions": []})"}};
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    // A reference into the configuration set just above, so changes made through it reach the feed
    // at once.
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    balance.PromotionRefreshFloors = 5;
    auto feed = std::make_shared<App::PromotionFeed>();
    feed->Subscribe();
    feed->Subscribe();
    Player& player = *model->player;
    PlayerSlot slot;
    // The index is set when the row runs and not when the table is built; all rows exist before
    // the first one is raised. The event itself carries null, so the index has to come from the
    // game's player.
    auto floorAt = [&](int32_t index) {
        return [&player, events, index] {
            player.floorIndex = index;
            events->RaiseFloorFinished(nullptr);
        };
    };
    struct Case
    {
        const char* why;
        std::function<void()> raise;
        const char* requests;
    };
    // The order of the rows matters: the boost started in the "rebirth during a boost" row runs
    // until the row after it, and the challenge likewise. Each end gives one refresh, which shows
    // that the one dropped before it was not kept.
    const Case cases[] = {
        {"a boost's end", [&] { events->RaiseBoostEnded(); }, "config promotions"},
        {"a challenge's end", [&] { events->RaiseChallengeEnded(&player, 3, 3); }, "config promotions"},
        {"a rebirth", [&] { events->RaiseProgressReborn(&player, 12, 0); }, "config promotions"},
        {"an offer's start", [&] { events->RaiseOfferStarted(&slot); }, "config promotions"},
        {"floor index 10, a multiple of 5", floorAt(10), "config promotions"},
        {"floor index 0", floorAt(0), "config promotions"},
        {"floor index 7", floorAt(7), ""},
        // While a boost or challenge runs, a refresh is dropped, not kept for later.
        {"a rebirth during a boost", [&] { events->RaiseBoostStarted(); events->RaiseProgressReborn(&player, 12, 0); }, ""},
        {"the boost's end", [&] { events->RaiseBoostEnded(); }, "config promotions"},
        {"the start parameters during a challenge", [&] { events->RaiseChallengeStarted(&player, 3); App::ServiceRegistry::Events()->HandleStartParameters(); }, ""},
        {"the challenge's end", [&] { events->RaiseChallengeEnded(&player, 3, 3); }, "config promotions"},
    };
    for (const Case& c : cases)
    {
        server->requests.clear();
        c.raise();
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(RefreshKinds(server->requests), c.requests) << c.why << " (subscribed twice)";
    }
    // Leaves the feed paused on purpose, so that the next call has a pause to end.
    events->RaiseBoostStarted();
    feed->Unsubscribe();
    EXPECT_FALSE(feed->Paused) << "unsubscribing ends a pause";
    server->requests.clear();
    events->RaiseBoostEnded();
    events->RaiseProgressReborn(&player, 12, 0);
    Frame();
    EXPECT_EQ(RefreshKinds(server->requests), "") << "unsubscribed";

    // With promotions off no moment refreshes; the sync loop still downloads by its own routine.
    balance.PromotionsEnabled = false;
    // Subscribed again with promotions off: neither a moment nor the start parameters ask the
    // server for anything, and a boost's start does not even pause the feed.
    feed->Subscribe();
    events->RaiseProgressReborn(&player, 12, 0);
    events->RaiseBoostStarted();
    App::ServiceRegistry::Events()->HandleStartParameters();
    Frame();
    EXPECT_EQ(RefreshKinds(server->requests), "") << "promotions off";
    EXPECT_FALSE(feed->Paused) << "promotions off";
    feed->Unsubscribe();
    ConfigProvider::Current().Reset();
    OrvanEngine::Object::DestroyImmediate(App::Registry::Coroutines()->get_gameObject());
}

TEST(PromotionFeedFloors, AFinishedFloorRefreshesAtEachIntervalEveryFloorForMinusOneAndTheFirstForZero)
{
    struct Case
    {
        int32_t index;
        int32_t interval;
        bool refreshes;
    };
    // An interval of 5 refreshes at 0, 5 and 25, where the remainder is 0. An interval of 0 cannot
    // be divided by and counts only index 0, while -1 stands for every floor. INT32_MIN % -1 is
    // undefined in C++, so -1 must be answered before any modulo.
    const Case cases[] = {
        {0, 5, true},  {5, 5, true},   {4, 5, false}, {25, 5, true}, {26, 5, false},
        {0, 0, true},  {1, 0, false},  {3, -1, true}, {0, -1, true}, {7, 1, true},
        // Extremes: no overflow in the modulo.
        {INT32_MAX, INT32_MAX, true}, {INT32_MIN, -1, true}, {INT32_MIN, 2, true}, {3, INT32_MIN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::PromotionFeed::RefreshesAtFloor(c.index, c.interval), c.refreshes) << "index " << c.index << " interval " << c.interval;
    // A stored or served copy with an interval below -1 is refused where it enters.
    BalanceConfig balance;
    // The check reports the value in the problem's text, which the next lines look for word for
    // word.
    balance.PromotionRefreshFloors = -2;
    const std::vector<std::string> problems = ConfigValidation::CheckBalance(balance);
    EXPECT_NE(std::find(problems.begin(), problems.end(), "balance: PromotionRefreshFloors -2 is below -1"), problems.end());
    // Only problems naming this field are looked at, so the case does not depend on what else the
    // check says about a default balance.
    balance.PromotionRefreshFloors = -1;
    for (const std::string& p : ConfigValidation::CheckBalance(balance))
        EXPECT_EQ(p.find("PromotionRefreshFloors"), std::string::npos) << p;
}

TEST_F(OnlineContentWorld, EventNumbersAreReadInTheInvariantFormWhateverTheLocale)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // A text that is not wholly a number gives 0 and not its readable start, so "1,5" is neither 1
    // nor 15. "1e400" is too large for a double; "9.3e18" is a valid double but lies above the
    // largest 64-bit int, about 9.22e18.
    const Case cases[] = {{"1.5", 1.5}, {"1,5", 0}, {"-2.25", -2.25}, {"", 0}, {"1e400", 0}, {"nan", 0}, {"12", 12}, {"9.3e18", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(App::EventContent::ParseNumber(c.text), c.value) << c.text;
    // A step needs four parts: step1 gives the numbers 2.5, 40 and 0.75 after its name, while
    // step2 has three parts and is skipped.
    const PromotionRef event = Make(R"({"id":"e","data":{"kind":"event","step1":"kills;2.5;40;0.75","step2":"bad;1;2","pairs":"a.b;c;d.e.f;g.h"}})");
    const auto* content = dynamic_cast<App::EventContent*>(event->Content.get());
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GoalSteps.size(), 1u);
    EXPECT_EQ(content->GoalSteps[0].Number1, 2.5);
    EXPECT_EQ(content->GoalSteps[0].Integer, 40);
    EXPECT_EQ(content->GoalSteps[0].Number2, 0.75);
    // Of "a.b", "c", "d.e.f" and "g.h" only the first and the last have two halves, so g ends up
    // at index 1.
    ASSERT_EQ(content->PairList.size(), 2u) << "parts without exactly two halves are skipped";
    EXPECT_EQ(content->PairList[1].First, "g");
}

TEST_F(OnlineContentWorld, AFlagSetOnAPromotionALaterDownloadReplacedReachesTheListedCopyAndTheSave)
{
    // A screen holds the first download's promotion while a second download lists a fresh copy.
    struct Case
    {
        // The action works on the held promotion only; the flag is then looked for in the listed
        // copy and in the save.
        const char* why;
        std::function<void(PromotionService&, App::Promotion&)> act;
        int32_t flag;
    };
    const Case cases[] = {
        {"closed", [](PromotionService& s, App::Promotion& p) { s.Close(p, false); }, PromotionState::Closed},
        {"seen", [](PromotionService& s, App::Promotion& p) { s.MarkSeen(p); }, PromotionState::Seen},
        {"shown", [](PromotionService& s, App::Promotion& p) { s.MarkShown(p); }, PromotionState::Shown},
        {"unlocked", [](PromotionService& s, App::Promotion& p) { s.Unlock(p); }, PromotionState::Unlocked},
    };
    for (const Case& c : cases)
    {
        // The same id as the first listed one but another object, so the service has to match the
        // two by id.
        const PromotionRef held = Make(R"({"id":"week","data":{"kind":"announcement"}})");
        list = {Make(R"({"id":"week","data":{"kind":"announcement"}})"), Make(R"({"id":"other","data":{"kind":"announcement"}})")};
        // The saved words are cleared for each row, as a word left by the row before would carry
        // its flag into this one.
        model->player->promotionStates = {};
        c.act(service, *held);
        EXPECT_TRUE(list[0]->State.GetFlag(c.flag)) << c.why << ": the listed copy";
        EXPECT_FALSE(list[1]->State.GetFlag(c.flag)) << c.why << ": another promotion";
        const int64_t* word = model->player->promotionStates.TryGet("week");
        ASSERT_NE(word, nullptr) << c.why;
        EXPECT_TRUE(PromotionState(*word).GetFlag(c.flag)) << c.why << ": the saved word";
    }
    // One the feed no longer lists keeps its word.
    const PromotionRef dropped = Make(R"({"id":"gone","data":{"kind":"announcement"}})");
    // With nothing listed there is no copy to update, but the state is still saved under the
    // promotion's id.
    list.clear();
    service.Close(*dropped, false);
    const int64_t* word = model->player->promotionStates.TryGet("gone");
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(PromotionState(*word).GetFlag(PromotionState::Closed));
}

TEST_F(OnlineContentWorld, TheServiceRunsUnlocksClosesAndEndsSoonByTheClock)
{
    // Without a window or a deadline a promotion never ends, shown as the largest 64-bit value and
    // not as 0, which would read as over.
    const PromotionRef forever = Make(R"({"id":"f","data":{"kind":"announcement"}})");
    EXPECT_EQ(service.GetSecondsLeft(*forever), std::numeric_limits<int64_t>::max());

    const PromotionRef windowed = Make(R"({"id":"w","window":{"start":1800000000,"end":1800000100},"data":{"kind":"announcement"}})");
    EXPECT_EQ(service.GetSecondsLeft(*windowed), 100) << "now at the start is inside";
    // One second before the start there are 0 seconds left, not the 101 until the end.
    now = 1799999999;
    EXPECT_EQ(service.GetSecondsLeft(*windowed), 0);
    now = 1800000000;

    const PromotionRef past = Make(R"({"id":"p","data":{"kind":"announcement"}})");
    past->State.SetDeadline(now - 1);
    // The call that finds the deadline passed answers the negative rest, here -1, and sets Closed.
    // Later calls see the flag and answer 0, so the order of these checks matters.
    EXPECT_EQ(service.GetSecondsLeft(*past), -1);
    EXPECT_TRUE(past->State.GetFlag(PromotionState::Closed)) << "a passed deadline closes the promotion";
    EXPECT_FALSE(service.IsRunning(*past));
    EXPECT_TRUE(service.EndsSoon(*past)) << "closed: 0 left";

    struct Case
    {
        int64_t left;
        bool soon;
    };
    // The limit is 31 days, 31 * 86400 = 2678400 seconds, and lies outside: exactly that much left
    // is not yet soon.
    for (const Case& c : {Case{2678400, false}, Case{2678399, true}, Case{1, true}})
    {
        const PromotionRef p = Make(R"({"id":"s","data":{"kind":"announcement"}})");
        p->State.SetDeadline(now + c.left);
        EXPECT_EQ(service.EndsSoon(*p), c.soon) << c.left;
    }
    // A fresh promotion on which nothing was asked before. The one above was already closed by
    // GetSecondsLeft and so answered differently.
    const PromotionRef stale = Make(R"({"id":"s","data":{"kind":"announcement"}})");
    stale->State.SetDeadline(now - 10);
    EXPECT_FALSE(service.EndsSoon(*stale)) << "the call that finds the deadline passed answers a negative time";

    // Conditions: locked until the game's events fulfil them.
    const PromotionRef locked = Make(R"({"id":"c","data":{"kind":"announcement","conditions":"floor.entered,floor>2","durationHours":"2"}})");
    list = {locked};
    // Set by hand, since Make skips the feed, which otherwise locks a promotion that comes with
    // conditions.
    locked->State.SetFlag(PromotionState::Locked, true);
    EXPECT_FALSE(service.IsRunning(*locked));
    service.BroadcastKeyEvent(PromotionService::kFloorEnteredKey);
    // The first condition is met by the key event, but 2 is not greater than 2, so the promotion
    // stays locked.
    service.BroadcastValueEvent(PromotionService::kFloorNumberKey, 2);
    EXPECT_FALSE(locked->State.GetFlag(PromotionState::Unlocked));
    // The two conditions are met by separate events: one that was met stays met until the last one
    // is.
    service.BroadcastValueEvent(PromotionService::kFloorNumberKey, 3);
    EXPECT_TRUE(locked->State.GetFlag(PromotionState::Unlocked));
    // The duration starts at the unlock: 2 hours are 2 * 3600 = 7200 seconds from now.
    EXPECT_EQ(locked->State.get_Deadline(), now + 7200);
    EXPECT_EQ(service.GetSecondsLeft(*locked), 7200);
    // A missing word compares as 0 here and fails, as the state has a flag and a deadline in it by
    // now.
    EXPECT_EQ(model->player->promotionStates.TryGet("c") ? *model->player->promotionStates.TryGet("c") : 0, locked->State.ToInt64());

    const PromotionRef open = Make(R"({"id":"o","data":{"kind":"announcement","conditions":"x"}})");
    list = {open};
    service.BroadcastKeyEvent("x");
    EXPECT_EQ(open->Content->Conditions.size(), 1u) << "a promotion that is not locked takes no events";

    const PromotionRef required = Make(R"({"id":"r","data":{"kind":"announcement","need:level":"7","need:unknown":"1"}})");
    EXPECT_FALSE(service.RequirementsMet(*required));
    // The requirement was written as the text "7" and is compared with the player's number.
    model->player->level = 7;
    EXPECT_TRUE(service.RequirementsMet(*required)) << "a value the table lacks does not block";
}

TEST_F(OnlineContentWorld, FindingMarksSeenOnceAndSubstitutesFallBackToTheKey)
{
    const PromotionRef a = Make(R"({"id":"a","data":{"kind":"announcement","trigger":"floor_reached"},"substitutionMode":1,
                                   "substitutions":[{"key":"pack","value":"pack.big"}]})");
    const PromotionRef b = Make(R"({"id":"b","data":{"kind":"announcement"}})");
    list = {a, b};
    // Finds nothing, yet has an effect: the search marks each running promotion it passes as seen
    // and reports it, which gives the two reports counted below.
    EXPECT_EQ(service.FindByTrigger("nothing"), nullptr);
    EXPECT_TRUE(a->State.GetFlag(PromotionState::Seen));
    EXPECT_TRUE(b->State.GetFlag(PromotionState::Seen)) << "every running promotion passed is seen";
    EXPECT_EQ(reports.size(), 2u);
    // The feed's "floor_reached" answers to "floor.reached": underscores and dots in a trigger are
    // treated as the same.
    EXPECT_EQ(service.FindByTrigger("floor.reached"), a);
    EXPECT_EQ(reports.size(), 2u) << "seen is reported once";
    EXPECT_EQ(service.Substitute("pack"), "pack.big");
    EXPECT_EQ(service.Substitute("other"), "other");
    EXPECT_EQ(service.FindById("", PromotionKind::None), nullptr);
    // The kind narrows the search, so the right id with another kind is not found; None accepts
    // any kind.
    EXPECT_EQ(service.FindById("b", PromotionKind::Gift), nullptr);
    EXPECT_EQ(service.FindById("b", PromotionKind::None), b);
}

TEST_F(OnlineContentWorld, TheRewardPresenterGrantsOneAndQueuesAndSavesSeveral)
{
    auto coins = [](double amount) {
        auto r = std::make_shared<Reward>();
        r->type = 9;
        r->AddAmount(CurrencyKind::Coins, amount);
        return r;
    };
    std::vector<Reward*> granted;
    auto keepGranter = App::RewardPresenter::Granter();
    // Notes which reward would be paid without changing the player, so grants and queued rewards
    // can be told apart.
    App::RewardPresenter::Granter() = [&granted](Player&, Reward& r) { granted.push_back(&r); };
    Player& player = *model->player;
    // Each reward handed over is told on the menu hub (30) once it is saved: a grant's save, or the queue's.
    const auto menus = std::make_shared<UiEventHub>();
    Ui::ServiceRegistry::set_Events(menus);
    // Keeps the number of saves at the moment each reward is told; a reward told before its save
    // would show the lower number.
    std::vector<std::pair<Reward*, int>> told;
    menus->add_RewardHandedOver(UiEvent030Handler::Lambda([&](const std::string& kind, Reward* r) {
        EXPECT_EQ(kind, App::RewardPresenter::kRewardKind);
        told.emplace_back(r, saves);
    }));
    App::RewardPresenter::ShowRewardsFor(player, {}, true);
    EXPECT_EQ(saves, 0) << "nothing to give, nothing saved";

    int refreshed = 0;
    App::RewardPresenter::RefreshCounters() = [&refreshed] { ++refreshed; };
    const auto one = coins(40);
    App::RewardPresenter::ShowRewardsFor(player, {one}, false);
    EXPECT_EQ(granted, (std::vector<Reward*>{one.get()}));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(refreshed, 1) << "without the window only the HUD's counters";

    const auto follow = coins(5);
    // With follow-up rewards on it, the reward is still granted and saved, but the counters are
    // left alone.
    follow->extraRewards = 2;
    App::RewardPresenter::ShowRewardsFor(player, {follow}, false);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(refreshed, 1) << "follow-up rewards are shown by the pending presenter";
    // The callback refers to a local of this case, so it must not stay in the static hook.
    App::RewardPresenter::RefreshCounters() = nullptr;

    // Whatever the queue holds already is the baseline; the checks below are relative to it.
    const size_t queued = player.rewards.size();
    const auto first = coins(1), second = coins(2);
    App::RewardPresenter::ShowRewardsFor(player, {first, second}, true);
    ASSERT_EQ(player.rewards.size(), queued + 2);
    EXPECT_EQ(player.rewards[queued], first);
    EXPECT_EQ(player.rewards[queued + 1], second);
    EXPECT_EQ(granted.size(), 2u) << "queued, not granted";
    EXPECT_EQ(saves, 3) << "queued rewards are saved at once";
    // The single rewards are told after saves 1 and 2. The two queued ones share save 3, which
    // shows one save for the pair and not one for each.
    EXPECT_EQ(told, (std::vector<std::pair<Reward*, int>>{{one.get(), 1}, {follow.get(), 2}, {first.get(), 3}, {second.get(), 3}}));
    // The fake refers to the local list above; leaving it in place would give later cases a dead
    // reference.
    App::RewardPresenter::Granter() = keepGranter;
}

TEST_F(OnlineContentWorld, CommandsDoTheirKindsAndARefusedOneLeavesTheRest)
{
    App::Commands::CommandDispatcher dispatcher;
    dispatcher.RegisterCommands();
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Kind 4 is taken, so the second registration is refused and the first handler stays; the
    // rename further down still works through it.
    EXPECT_FALSE(dispatcher.Register(4, "AnotherNameCommand", nullptr));
    EXPECT_TRUE(OnlineLogHas(log, "AnotherNameCommand and SetPlayerNameCommand both handle kind SetPlayerName"));
    EXPECT_NE(dispatcher.FindCommand("GRANTCURRENCY"), nullptr) << "the lookup is case-insensitive";
    // Connects the dispatcher to the app's command event. Without it the commands sent below would
    // reach nobody.
    dispatcher.OnEnable();
    Player& player = *model->player;
    player.profile.displayText = "Keep";
    const size_t queued = player.rewards.size();
    // Raises the command on the app's event hub, the way the dispatcher receives it, and not by a
    // direct call, so a refusal must not escape as an exception and end the event.
    auto send = [](int32_t kind, const char* payload) {
        App::ServerCommand c;
        c.kind = kind;
        c.payload = JsonRead<JsonValue>(payload);
        App::ServiceRegistry::Events()->CommandsReceived.Raise(c);
    };
    send(2, R"({})");
    EXPECT_TRUE(OnlineLogHas(log, "Commands: no handler for kind 2"));
    send(4, R"({})");
    EXPECT_TRUE(OnlineLogHas(log, App::Commands::SetPlayerNameCommand::kNoName));
    EXPECT_EQ(player.profile.displayText, "Keep") << "a rename without a name keeps the name";
    // "lots" is no number. The command is refused with a warning, and the commands after it are
    // still carried out.
    send(7, R"({"amount":"lots"})");
    send(14, R"({"account":"a"})");
    EXPECT_TRUE(OnlineLogHas(log, "Commands: kind 7 refused"));
    EXPECT_TRUE(OnlineLogHas(log, "Commands: kind 14 refused"));
    send(8, R"({"item":"nothing.here","amount":"3"})");
    EXPECT_TRUE(OnlineLogHas(log, "Commands: no enabled item Nothing.here; nothing is granted"));
    send(1, R"({"currency":"Coins","amount":"50"})");
    send(1, R"({"currency":"Rubies","amount":"5"})");
    send(12, R"({"amount":"7","count":"3","entryId":"e1"})");
    // One reward from the Coins command, one from the unknown currency and three from the command
    // with count 3 make five; the refused kinds and the unknown item add none.
    ASSERT_EQ(player.rewards.size(), queued + 5) << "the refused commands did not end the rest";
    EXPECT_EQ(player.rewards[queued]->GetKind1Total(), 50);
    // An unknown currency still leaves an entry in the queue, marked by its text, where one might
    // expect none.
    EXPECT_EQ(player.rewards[queued + 1]->displayText, std::optional<std::string>("Reward.Invalid"));
    EXPECT_EQ(player.rewards[queued + 4]->type, 27);
    send(4, R"({"name":"Ada/Lo"})");
    EXPECT_EQ(player.profile.displayText, "Ada/Lo");
    // Counted are the two of kind 4, the one of kind 8, the two of kind 1 and the one of kind 12.
    // A command that ran but had nothing to grant counts too.
    EXPECT_EQ(dispatcher.Executed, 6) << "two refused, one without a class";
    dispatcher.OnDisable();
}

// The grant's item line becomes points of the card of its key: only a companion's card may be named.
TEST_F(OnlineContentWorld, AGrantedItemIsACompanionsCardAndAnyOtherKeyIsRefused)
{
    App::Commands::CommandDispatcher dispatcher;
    dispatcher.RegisterCommands();
    dispatcher.OnEnable();
    // Companions known to the test: only the wolf; grants are noted, not paid.
    std::vector<std::string> granted;
    // Holds the two static hooks as they were and puts them back when the case ends, even if it
    // ends early. It is declared after the list of grants, so it is destroyed first and the hook
    // that uses the list is gone before the list.
    struct Scope
    {
        std::function<bool(const std::string&)> known = CompetitionItems::Known();
        std::function<void(Player&, Reward&)> granter = App::RewardPresenter::Granter();
        ~Scope()
        {
            CompetitionItems::Known() = known;
            App::RewardPresenter::Granter() = granter;
        }
    } scope;
    CompetitionItems::Known() = [](const std::string& key) { return key == "wolf"; };
    // Writes a grant as one line, its text followed by the id and count of each item line: 3
    // points for the wolf give "item_wolf wolf 3".
    App::RewardPresenter::Granter() = [&granted](Player&, Reward& r) {
        std::string out = r.displayText.value_or("-");
        for (const ItemAmountRef& line : r.itemLines)
            out += " " + line->id + " " + std::to_string(line->count);
        granted.push_back(out);
    };
    struct Row
    {
        const char* payload;
        const char* granted; // nullptr: refused
    };
    // "Wolf" finds the card "wolf", so the key's first letter may be a capital, and the grant
    // carries the known spelling. A missing item is refused like an unknown one.
    const Row rows[] = {
        {R"({"item":"wolf","amount":"3"})", "item_wolf wolf 3"},
        {R"({"item":"Wolf","amount":"2"})", "item_wolf wolf 2"},
        {R"({"item":"pet.2","amount":"3"})", nullptr}, // a content definition, no card
        {R"({"item":"chest.gold","amount":"1"})", nullptr},
        {R"({"item":"rat","amount":"3"})", nullptr},
        {R"({"amount":"3"})", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.payload);
        OrvanEngine::scripttest::ScriptLogCapture log;
        // The list is shared by the rows and emptied for each, so a refused row has to leave it
        // empty.
        granted.clear();
        App::ServerCommand c;
        c.kind = 8;
        c.payload = JsonRead<JsonValue>(row.payload);
        App::ServiceRegistry::Events()->CommandsReceived.Raise(c);
        EXPECT_EQ(granted, row.granted ? std::vector<std::string>{row.granted} : std::vector<std::string>{});
        // A refusal is warned about exactly once, and a grant not at all.
        EXPECT_EQ(OnlineLogLineCount(log, App::Commands::GrantItemCommand::kUnknownItem), row.granted ? 0 : 1);
    }
    // The dispatcher is a local, while the event hub lives on in the registry until TearDown.
    dispatcher.OnDisable();
}

TEST_F(OnlineContentWorld, TheFeedDownloadsInPriorityOrderStoresStatesAndRetriesALocalizedPictureOnce)
{
    App::OnlineContent::Feed() = std::make_shared<App::PromotionFeed>();
    // A second service beside the fixture's, because the feed asks the registry for its service;
    // it works on the feed's own list and borrows the fixture's clock, player and saving.
    auto shared = std::make_shared<PromotionService>();
    shared->List = [] { return &App::OnlineContent::Feed()->Promotions; };
    shared->Now = service.Now;
    shared->CurrentPlayer = service.CurrentPlayer;
    shared->Save = service.Save;
    App::OnlineContent::Promotions() = shared;
    // A saved word from an earlier download, with only Shown set: this makes "low" a promotion the
    // player already knows.
    model->player->promotionStates.Set("low", int64_t{1} << 59);
    server->routes = {{"promotions", R"({"promotions":[
        {"id":"low","data":{"kind":"announcement","priority":"1"}},
        {"id":"high","data":{"kind":"announcement","priority":"9","image2":"http://p.invalid/{lang}/b.png"}},
        {"id":"locked","data":{"kind":"announcement","priority":"5","conditions":"floor.entered"}},
        {"id":"invalid","data":{"kind":"gift"}}]})"},
                      {"/en/b.png", "PNG"}};
    OrvanEngine::scripttest::ScriptLogCapture log;
    Drain(App::OnlineContent::Feed()->CreateRefreshRoutine());
    const std::vector<PromotionRef>& got = App::OnlineContent::Feed()->Promotions;
    // The gift without a reward is left out and the rest is sorted by falling priority: 9, 5, 1.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]->Id, "high");
    EXPECT_EQ(got[1]->Id, "locked");
    EXPECT_EQ(got[2]->Id, "low");
    EXPECT_TRUE(got[1]->State.GetFlag(PromotionState::Locked));
    EXPECT_TRUE(got[2]->State.GetFlag(PromotionState::Shown)) << "the saved word";
    // "low" had a saved word, so it is not new and sends no report.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"high", "received"}, {"locked", "received"}})) << "only new ones are received";
    EXPECT_EQ(*model->player->promotionStates.TryGet("locked"), got[1]->State.ToInt64());
    // The {lang} in the address was filled with "en", which is the route that answers with the
    // picture.
    ASSERT_NE(got[0]->Content->GetImageBytes(2), nullptr);
    EXPECT_FALSE(OnlineLogHas(log, "the picture in language")) << "English answered first time";
    EXPECT_EQ(server->requests[0], "POST /promotions");
    // The request's body tells the server the player's level.
    EXPECT_NE(server->bodies[0].find("\"level\":1"), std::string::npos) << server->bodies[0];

    // A localised picture answered 404: one warning, one retry with the default, then final.
    auto content = std::make_shared<App::AnnouncementContent>(&JsonRead<JsonValue>(R"({"image1":"http://p.invalid/{lang}/gone.png"})").AsObject());
    Drain(content->LoadImages());
    // The retry fails as well, but only the step from the language to the default is warned about
    // under this text.
    EXPECT_EQ(OnlineLogLineCount(log, "the picture in language"), 1);
    EXPECT_FALSE(content->get_IsReady()) << "a failed picture";
    EXPECT_EQ(content->GetImageBytes(1), nullptr);
    EXPECT_EQ(server->requests.back(), "GET http://p.invalid/en/gone.png");
    // The requests so far, so the check below counts only what the next content asks for.
    const auto requests = server->requests.size();
    auto plain = std::make_shared<App::AnnouncementContent>(&JsonRead<JsonValue>(R"({"image1":"http://p.invalid/fixed.png"})").AsObject());
    Drain(plain->LoadImages());
    EXPECT_EQ(server->requests.size(), requests + 1) << "an address without the placeholder is fetched once";

    // Without routes every address answers 404, so this refresh gets no list at all.
    server->routes.clear();
    Drain(App::OnlineContent::Feed()->CreateRefreshRoutine());
    EXPECT_EQ(App::OnlineContent::Feed()->Promotions.size(), 3u) << "a failed download keeps the list";
}

// In a world: the refusal's warning goes through the script log.
TEST_F(OnlineContentWorld, OnlyWebAddressesGoToThePlatform)
{
    std::vector<std::string> opened;
    auto keep = App::LinkHandler::OpenUrl();
    // Stands in for the platform's browser and notes the address, so no row opens anything.
    App::LinkHandler::OpenUrl() = [&opened](const std::string& url) { opened.push_back(url); };
    OrvanEngine::scripttest::ScriptLogCapture log;
    struct Case
    {
        const char* link;
        bool opens;
    };
    const Case cases[] = {{"https://a.invalid/x", true}, {"HTTP://a.invalid/", true}, {"javascript:alert(1)", false},
                          {"file:///etc/passwd", false}, {"http://", false},          {"Shop", false},
                          {"intent://x#Intent;end", false}, {"https:// a.invalid", false}, {"https://a.invalid/\nrm", false},
                          {"http:///etc/passwd", false}, {"https://a.invalid/\x7f", false}};
    for (const Case& c : cases)
    {
        opened.clear();
        App::LinkHandler::Follow(c.link);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link;
    }
    EXPECT_TRUE(OnlineLogHas(log, App::LinkHandler::kRefusedScheme));
    // The replacement refers to the local list, so the former opener goes back before the list is
    // gone.
    App::LinkHandler::OpenUrl() = keep;
}

TEST_F(OnlineContentWorld, TheOfferSyncKeepsThePlayersOfferMapInStepWithTheRunningEventPromotions)
{
    ScriptLogCapture log;
    const OnlineTestPersistentFolder folder("offer-sync", "documents");
    // The offers are written and read back with the encryption of local files switched on.
    BuildConfig::EncryptLocalFiles = true;
    const std::shared_ptr<PromotionService> promotions = std::make_shared<PromotionService>();
    promotions->List = [this] { return &list; };
    promotions->Now = [this] { return now; };
    promotions->CurrentPlayer = [this] { return model->player.get(); };
    App::OnlineContent::Promotions() = promotions;
    // The window reaches from 10,000 seconds before the test clock to 90,000 after it, so all
    // three promotions are running.
    const std::string window = R"("window":{"start":1799990000,"end":1800090000})";
    list = {Make(R"({"id":"ev-a",)" + window + R"(,"texts":{"text1":"Spring bundle","text3":"Axe; Shield;Bow","pair1":"x"},"data":{"kind":"event","pairs":"a.b;c.d","durationHours":"0"}})"),
            Make(R"({"id":"ev-b",)" + window + R"(,"data":{"kind":"event","durationHours":"48","noCountdown":"true"}})"),
            Make(R"({"id":"gift",)" + window + R"(,"data":{"kind":"gift","reward-Coins":"5"}})")};
    Player& player = *model->player;
    const auto offerIds = [&player] {
        std::vector<std::string> ids;
        for (const auto& [id, state] : player.offerEvents)
            ids.push_back(id);
        return ids;
    };
    // An offer the player joined earlier and that no listed promotion backs; the first rebuild has
    // to remove it.
    player.offerEvents.Set("old", {"old", 1, 0});
    // A refreshed offer is told as a delivered event the player holds (117); one joined or left is not.
    const std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    Game::ServiceRegistry::set_Events(hub);
    std::vector<std::string> continued;
    hub->add_PromotionEventContinued(GameEvent117Handler::Lambda([&](Player* p, const std::string& id) {
        EXPECT_EQ(p, &player);
        continued.push_back(id);
    }));
    // Joining happens in this rebuild, so nothing is told as continued yet.
    App::PromotionOfferSync sync;
    sync.Rebuild();
    EXPECT_TRUE(continued.empty());
    ASSERT_EQ(sync.Offers.size(), 2u) << "only the running event promotions";
    const BundleOfferConfig* a = sync.GetOffer("ev-a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Title, "Spring bundle");
    EXPECT_EQ(a->DurationSeconds, 0) << "0 hours is no duration";
    // The names come from text3, split at ';' and trimmed, and the keys and values from the pairs.
    // Three names meet two pairs, so "Bow" has nothing to stand for and is left out.
    ASSERT_EQ(a->Items.size(), 2u) << "one item for each of the content's two pairs";
    EXPECT_EQ(a->Items[1].Name, "Shield");
    EXPECT_EQ(a->Items[1].Key, "c");
    EXPECT_EQ(a->Items[1].Value, "d");
    EXPECT_EQ(a->End, 1800090000);
    EXPECT_EQ(sync.GetOffer("ev-b")->DurationSeconds, 48 * 3600);
    EXPECT_TRUE(sync.GetOffer("ev-b")->NoCountdown);
    EXPECT_EQ(offerIds(), (std::vector<std::string>{"ev-a", "ev-b"})) << "the one that vanished is removed";
    // The time of joining is the service's clock, not the start of the window.
    EXPECT_EQ(player.offerEvents.TryGet("ev-a")->joinedAt, now);

    // The file reads back into the same offers; a rebuild refreshes what the player has.
    App::PromotionOfferSync reread;
    // A second sync that has built nothing itself, so what it lists can only come from the file.
    reread.Load();
    ASSERT_EQ(reread.Offers.size(), 2u);
    EXPECT_EQ(reread.GetOffer("ev-a")->Items[0].Name, "Axe");
    // Comparing the written form covers all the fields that are saved, in one check.
    EXPECT_EQ(JsonWrite(reread.Offers), JsonWrite(sync.Offers));
    // The player has both offers already, so each one's updates go up by 1 and each is told on the
    // hub.
    sync.Rebuild();
    EXPECT_EQ(player.offerEvents.TryGet("ev-a")->updates, 1);
    EXPECT_EQ(continued, (std::vector<std::string>{"ev-a", "ev-b"}));
    // Without a game hub the refresh still counts.
    Game::ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
    // The player's record is updated whether or not there is a hub to tell: updates goes from 1 to
    // 2 and the list of told ids stays at two.
    sync.SyncPlayer();
    EXPECT_EQ(player.offerEvents.TryGet("ev-a")->updates, 2);
    EXPECT_EQ(continued.size(), 2u);

    // No running event: every offer leaves the map but the built-in one while its switch is on.
    list.clear();
    BundleOfferConfig::BuiltInEnabled() = true;
    sync.Rebuild();
    EXPECT_EQ(offerIds(), std::vector<std::string>{BundleOfferConfig::kBuiltInKey});
    // The built-in offer runs for 14 days from its creation: 14 * 86400 = 1209600 seconds.
    EXPECT_EQ(sync.GetOffer(BundleOfferConfig::kBuiltInKey)->End - sync.GetOffer(BundleOfferConfig::kBuiltInKey)->CreatedAt, 1209600);
    BundleOfferConfig::BuiltInEnabled() = false;
    sync.Load();
    EXPECT_TRUE(player.offerEvents.empty()) << "with its switch off the built-in offer leaves at load";
    EXPECT_TRUE(sync.Offers.empty());
}

// A restart tears the game hub down with its listeners and puts a new one in place (here at
// the old one's address too); the services the restart keeps listen to the new hub, once.
TEST_F(OnlineContentWorld, ServicesARestartKeepsListenToTheNewGameHubOnce)
{
    ScriptLogCapture log;
    const OnlineTestPersistentFolder folder("hub-restart");
    // A hub made again in its slot sits where the one before was.
    std::optional<GameSignalHub> hubs[2];
    std::shared_ptr<IGameEvents> current;
    // The old hub is destroyed, and its listeners with it, before the new one is built. The shared
    // pointer gets a deleter that does nothing, because the optional owns the hub.
    const auto putHub = [&](int i) {
        hubs[i].reset();
        current = std::shared_ptr<IGameEvents>(&hubs[i].emplace(), [](IGameEvents*) {});
        Game::ServiceRegistry::set_Events(current);
    };
    Player& player = *model->player;
    App::PromotionOfferSync offers;
    auto catalog = std::make_shared<App::CompetitionCatalog>();
    auto ranking = std::make_shared<App::RankingService>();
    App::LinkTracker tracker;
    // Another player to bind the link tracker to first, so that a rebind by the event can be seen.
    const std::shared_ptr<Player> elsewhere = std::make_shared<Player>();
    struct Case
    {
        const char* name;
        std::function<void()> subscribe, unsubscribe;
        // Raises the service's event on the current hub; how many times the service heard it.
        std::function<int(IGameEvents&)> heard;
    };
    const Case cases[] = {
        {"the promotion service", [&] { service.Subscribe(); }, [&] { service.Unsubscribe(); },
         [&](IGameEvents& hub) {
             // The saved word is set to 0 before each raise, so the floor mark can only come from
             // this event.
             player.promotionStates["p"] = 0;
             hub.RaiseFloorEntered(nullptr);
             return PromotionState(player.promotionStates["p"]).GetFlag(PromotionState::FloorMark) ? 1 : 0;
         }},
        {"the offer sync", [&] { offers.Subscribe(); }, [&] { offers.Unsubscribe(); },
         [&](IGameEvents& hub) {
             // The log runs through the whole case, so only the difference counts; a sync that
             // listened twice would show 2 here.
             const int before = OnlineLogLineCount(log, "Offer sync: loaded");
             hub.RaiseGameReady();
             return OnlineLogLineCount(log, "Offer sync: loaded") - before;
         }},
        {"the competition catalog", [&] { catalog->Subscribe(); }, [&] { catalog->Unsubscribe(); },
         [&](IGameEvents& hub) {
             catalog->Initialised = false;
             hub.RaiseGameReady();
             return catalog->Initialised ? 1 : 0;
         }},
        {"the ranking service", [&] { ranking->Subscribe(); }, [&] { ranking->Unsubscribe(); },
         [&](IGameEvents& hub) {
             // Forgets the level reported last, so an unheard event leaves 0 there and not the 4
             // of an earlier raise.
             ranking->LastReportedLevel = 0;
             player.level = 4;
             hub.RaisePlayerLevelledUp(&player, false);
             return ranking->LastReportedLevel == player.level ? 1 : 0;
         }},
        {"the link tracker", [&] { tracker.Subscribe(); }, [&] { tracker.Unsubscribe(); },
         [&](IGameEvents& hub) {
             // Bound to the other player first; only a GameReady event that arrives brings the
             // owner back to the model's player.
             tracker.Access->BindTo(elsewhere);
             hub.RaiseGameReady();
             return tracker.Access->Owner() == model->player ? 1 : 0;
         }},
    };
    for (const Case& c : cases)
    {
        putHub(0);
        c.subscribe();
        // Subscribing again on the same hub has to be harmless, as a restart does it without
        // asking.
        c.subscribe();
        EXPECT_EQ(c.heard(*hubs[0]), 1) << c.name << ": the first start's hub, subscribed twice";
        // The restart: the old hub goes with its listeners, a new one takes its place.
        putHub(1);
        c.subscribe();
        EXPECT_EQ(c.heard(*hubs[1]), 1) << c.name << ": the restarted game's hub";
        c.subscribe();
        EXPECT_EQ(c.heard(*hubs[1]), 1) << c.name << ": subscribed again on the same hub";
        // Setting the same hub again must not count as a new hub, or the service would listen to
        // it twice.
        Game::ServiceRegistry::set_Events(current);
        c.subscribe();
        EXPECT_EQ(c.heard(*hubs[1]), 1) << c.name << ": the same hub set on the registry again";
        // The hardest step for the services: the hub is a new one without listeners, but its
        // address is that of the one before.
        putHub(1);
        c.subscribe();
        EXPECT_EQ(c.heard(*hubs[1]), 1) << c.name << ": a new hub where the old one was";
        c.unsubscribe();
        EXPECT_EQ(c.heard(*hubs[1]), 0) << c.name << ": unsubscribed";
    }
    // The registry's pointer does not own the hub, and the hubs end with this case, so the
    // registry must let go of them first.
    Game::ServiceRegistry::ClearEvents();
}

// The registry's link-tracker access counts for the player the last game start bound, not for whoever
// the game holds later; with that player gone, for the game's current one. A followed link and the
// reports go through it while the services run.
TEST_F(OnlineContentWorld, TheLinkTrackersAccessCountsForItsBoundPlayerAndTheReportsReadIt)
{
    ScriptLogCapture log;
    const OnlineTestPersistentFolder folder("link-access");
    GameSignalHub hub;
    Game::ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(&hub, [](IGameEvents*) {}));
    App::LinkTracker tracker;
    tracker.Subscribe();
    // CountFollowed is static and finds the counting through this registry entry, so the tracker's
    // access has to be put there before a link is followed.
    App::Registry::SessionInfo() = tracker.Access;
    hub.RaiseGameReady();
    // Keeps the first player alive after the model drops it. Without this pointer the bound player
    // would be gone, and the access would fall back to the new one.
    const std::shared_ptr<Player> started = model->player;
    App::ServerMessageRecord record;
    record.id = "m1";
    record.actions.push_back({"Go", "https://x.invalid/?a=1&track=msg-summer_2"});
    const App::ServerMessageItem message(record);
    EXPECT_TRUE(App::LinkTracker::CountFollowed(message));
    // The game now holds another player: the bound one still gets the count until the next start.
    model->player = std::make_shared<Player>();
    EXPECT_TRUE(App::LinkTracker::CountFollowed(message));
    EXPECT_EQ(App::LinkTracker::Total(started.get()), 2);
    EXPECT_EQ(App::LinkTracker::Total(model->player.get()), 0);
    JsonValue::Object report;
    App::OnlineContent::AddTrackingReport(report);
    // The report reads the bound player too: both counts are in it, although the game's current
    // player has none.
    EXPECT_EQ(JsonWrite(JsonValue(std::move(report))), R"({"trackingTotal":2,"tracking":"summer:2"})");
    // A game start moves the binding to the player the model holds now.
    hub.RaiseGameReady();
    EXPECT_TRUE(App::LinkTracker::CountFollowed(message));
    EXPECT_EQ(App::LinkTracker::Total(model->player.get()), 1) << "the next start binds the game's player";
    // The bound player gone: the game's current one.
    const std::shared_ptr<Player> gone = std::make_shared<Player>();
    tracker.Access->BindTo(gone);
    EXPECT_EQ(tracker.Access->Owner(), gone);
    // Binding nobody gives the same answer as a player that is gone: the owner is the model's
    // current player.
    tracker.Access->BindTo(nullptr);
    EXPECT_EQ(tracker.Access->Owner(), model->player);
    // One line for each of the three links followed, whichever player got the count.
    EXPECT_EQ(OnlineLogLineCount(log, "Link tracking: summer counted"), 3);
    tracker.Unsubscribe();
    // The access belongs to a tracker that ends with this case, so the registry is emptied of it
    // here, and of the local hub below.
    App::Registry::SessionInfo() = nullptr;
    Game::ServiceRegistry::ClearEvents();
}

TEST(PromotionOfferFile, ABrokenOrHostileOffersFileIsRefusedWhereItIsRead)
{
    // Built by a lambda called on the spot so the text can be const: 101 empty offers, o0 to o100,
    // each of them sound apart from their number.
    const std::string tooMany = [] {
        std::string text = "{";
        for (int i = 0; i < 101; ++i)
            text += std::string(i ? "," : "") + "\"o" + std::to_string(i) + "\":{}";
        return text + "}";
    }();
    // Each text breaks one rule: bad JSON, an end before its start, a negative duration, an empty
    // key, a key of 65 characters, a time too large for 64 bits, and too many offers. A single bad
    // entry refuses the whole file.
    const std::string cases[] = {
        "{not json",
        R"({"a":{"Start":5,"End":1}})",
        R"({"a":{"DurationSeconds":-1}})",
        R"({"":{}})",
        "{\"" + std::string(65, 'x') + "\":{}}",
        R"({"a":{"End":1e30}})",
        tooMany,
    };
    // The failure message shows the first 60 characters only, as the text with 101 offers is long.
    for (const std::string& text : cases)
        EXPECT_ANY_THROW(App::PromotionOfferSync::ReadOffers(text)) << text.substr(0, 60);
    // The counterpart: a sound file is read, so the refusals above are not the reader's answer to
    // everything.
    EXPECT_EQ(App::PromotionOfferSync::ReadOffers(R"({"a":{"Id":"a","Start":1,"End":2}})").size(), 1u);
}

TEST_F(OnlineContentWorld, TheSavesOfferMapReadsBackAndKeepsOnlySoundEntries)
{
    ScriptLogCapture log;
    Player player;
    // The three values are the id, the time of joining and the number of updates, and all have to
    // survive the save.
    player.offerEvents.Set("ev-a", {"ev-a", 1800000000, 3});
    Player back;
    PlayerJson::Read(PlayerJson::Write(player), back);
    ASSERT_NE(back.offerEvents.TryGet("ev-a"), nullptr);
    EXPECT_EQ(back.offerEvents.TryGet("ev-a")->joinedAt, 1800000000);
    EXPECT_EQ(back.offerEvents.TryGet("ev-a")->updates, 3);

    Player older;
    // A save from before the offers has no such key and reads as an empty map, not as an error.
    PlayerJson::Read(R"({"version":9})", older);
    EXPECT_TRUE(older.offerEvents.empty());

    // "other" names an id that is not its key, "neg" and "negu" hold negative numbers, and two
    // keys are empty or 65 characters long. Unlike the offers file, the save loses only the bad
    // entries, so a player's progress does not hang on one of them.
    std::string hostile = R"({"version":9,"offerEvents":{"ok":{"id":"ok","joinedAt":5},"bare":{"joinedAt":1},"other":{"id":"elsewhere"},)"
                          R"("neg":{"id":"neg","joinedAt":-1},"negu":{"id":"negu","updates":-2},"":{},")" +
                          std::string(65, 'x') + R"(":{})";
    // 120 further entries, each acceptable by itself, push the map past its bound.
    for (int i = 0; i < 120; ++i)
        hostile += ",\"k" + std::to_string(i) + "\":{}";
    hostile += "}}";
    Player read;
    PlayerJson::Read(hostile, read);
    std::vector<std::string> ids;
    for (const auto& [id, state] : read.offerEvents)
        ids.push_back(id);
    // Has to stop the case on a mismatch, as the lines below index the first two ids.
    ASSERT_EQ(ids.size(), BundleOfferConfig::kMaxOffers + 1) << "bounded to the offers the sync keeps";
    // Entries are taken in the order of the file until the bound is reached, so the early ones are
    // those that stay.
    EXPECT_EQ(ids[0], "ok");
    EXPECT_EQ(ids[1], "bare");
    EXPECT_EQ(read.offerEvents.TryGet("bare")->id, "bare") << "an entry takes its key as its id";
    for (const char* refused : {"other", "neg", "negu", ""})
        EXPECT_FALSE(read.offerEvents.ContainsKey(refused)) << refused;
    EXPECT_FALSE(read.offerEvents.ContainsKey(std::string(65, 'x')));
    EXPECT_TRUE(OnlineLogHas(log, "Player save: the offer neg is refused"));
}
} // namespace
} // namespace Game::test
