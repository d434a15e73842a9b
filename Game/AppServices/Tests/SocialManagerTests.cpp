// The social manager over the kit's stand-in: how it starts the kit (build entry, refusal,
// showcase), the refresh of a kept session at start, the log-in (a frame later, waiting
// for the menus, cancelled or refused), the switch that turns it off, and its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/AppServices/Social/SocialProfiles.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreRecords.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SocialTestKit.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/MarketingKits.h"

namespace Game::test
{
namespace
{
using Kit = OrvanEngine::SocialKit;

// Surroundings for a manager under test: its own event hubs, a game whose player is at level 7,
// and records of what the listeners heard. Cases that need a started kit or another script replace
// the manager made in SetUp.
struct SocialManagerWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::shared_ptr<SocialManager> social;
    // Answers of the log-in finished event in order of arrival; empty means that no log-in was
    // reported as finished.
    std::vector<bool> finished;
    // One text per social state event: the event's number, then the manager's log-in state at that
    // moment, as in "1 true" or "1 none".
    std::vector<std::string> heard;
    // Filled together with the list above, so equal indexes belong to the same event.
    std::vector<bool> heardConnected;
    // The hub that was registered before this fixture put in its own; TearDown puts it back.
    std::shared_ptr<App::AppEventHub> m_Hub;
    // Read while the fixture is constructed, before a test body can change these process-wide
    // switches, so TearDown can restore what it found.
    const bool live = AppSettings::IsLive, enabled = AppSettings::EnableSocialFeatures, showcase = AppSettings::ShowcaseMode;

    void SetUp() override
    {
        GameWorld::SetUp();
        App::Registry::Coroutines() = OrvanEngine::New<OrvanEngine::GameObject>("host")->AddComponent<Core::CoroutineRunnerComponent>();
        // The hub's handlers hold this fixture: the hub goes with it, or a later case's log-in calls into a gone fixture.
        m_Hub = App::ServiceRegistry::Events();
        App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
        App::ServiceRegistry::Events()->SocialLoginFinished += Delegate<void(bool)>::Lambda([this](bool v) { finished.push_back(v); });
        Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
        // The handler looks up the social member when the event comes, so it follows a test that
        // swaps the manager. It is attached before the first manager exists, hence the null
        // checks.
        Core::ServiceRegistry::get_Events()->add_SocialStateChanged(CoreEvent1Handler::Lambda([this](SocialSessionState s) {
            // What the manager's log-in state is when the screens hear it.
            const std::optional<bool>& login = social ? social->LoginState() : std::optional<bool>();
            heard.push_back(std::to_string(static_cast<int>(s)) + (login ? (*login ? " true" : " false") : " none"));
            heardConnected.push_back(social && social->IsConnected());
        }));
        player->level = 7;
        model->player = player;
        ServiceRegistry::set_Game(model);
        // Made last, when the hubs and the game are registered. It is not awoken here; a case does
        // that itself or takes a started one from the test kit.
        social = std::make_shared<SocialManager>();
    }
    // The manager is released while the game and both hubs are still registered, and the base
    // world goes last, in the reverse order of SetUp.
    void TearDown() override
    {
        AppSettings::IsLive = live;
        AppSettings::EnableSocialFeatures = enabled;
        AppSettings::ShowcaseMode = showcase;
        // A sink may capture a test's local list by reference, so it must not stay registered
        // after that test.
        App::AppLog::Sink() = nullptr;
        social.reset();
        ServiceRegistry::set_Game(nullptr);
        Core::ServiceRegistry::set_Events(nullptr);
        App::ServiceRegistry::Events() = m_Hub;
        GameWorld::TearDown();
    }
    // Replaces the kit's whole script: an argument left out returns to its default instead of
    // keeping the value of an earlier call.
    static void Script(bool session, Kit::Outcome login = Kit::Outcome::Success, Kit::Outcome refresh = Kit::Outcome::Success, bool initialises = true)
    {
        Kit::Script script;
        script.session = session;
        script.login = login;
        script.refresh = refresh;
        script.initialises = initialises;
        Kit::Shared().SetScript(script);
    }
    static const std::vector<std::string>& Calls() { return Kit::Shared().Calls(); }
    // Counts calls that begin with the given text, since rfind from position 0 can match nowhere
    // else. "graph" thus covers both "graph me" and "graph me/friends", while "login" does not
    // match "logout".
    static size_t Count(const std::string& start)
    {
        size_t n = 0;
        for (const std::string& call : Calls())
            n += call.rfind(start, 0) == 0;
        return n;
    }
    // Registers the game first because the start routine waits until there is a player, then lets
    // the routine and the kit's answers run out.
    void Start()
    {
        ServiceRegistry::set_Game(model);
        App::Registry::Coroutines()->RunCoroutine(social->CreateStartRoutine());
        SocialTestKit::Settle();
    }
};

TEST_F(SocialManagerWorld, TheKitIsStartedWithItsBuildsEntryAndAFailureLeavesTheLogInOff)
{
    // The two flags pick the build, the next two the kit's behaviour. The calls are those made
    // from Awake onwards, and the state is what InitState holds once the kit has answered.
    struct Case
    {
        const char* why;
        bool live, showcase, initialises, initialisedBefore;
        std::vector<std::string> calls;
        std::optional<bool> state;
    };
    // A refusal ends before "activate" and leaves the state false. The showcase row makes no call
    // and still ends true, so a true state alone does not prove that the kit was started.
    const Case cases[] = {
        {"live build", true, false, true, false, {"select 0", "init orvan-live logging=0 locale=en_US", "activate"}, true},
        {"test build: the test entry, the kit's logging on", false, false, true, false, {"select 1", "init orvan-test logging=1 locale=en_US", "activate"}, true},
        {"the kit refuses", true, false, false, false, {"select 0", "init orvan-live logging=0 locale=en_US"}, false},
        {"a showcase build never starts it", true, true, true, false, {}, true},
        {"started before: only the app's opening is told", true, false, true, true, {"activate"}, true},
    };
    for (const Case& c : cases)
    {
        Kit::Shared().Reset();
        Script(false, Kit::Outcome::Success, Kit::Outcome::Success, c.initialises);
        if (c.initialisedBefore)
        {
            // Brings the kit to its started state before the manager exists. The calls this leaves
            // in the kit's list fall before the mark taken below and are not compared.
            Kit::Shared().Init(Kit::Shared().AppId(), false, SocialManager::kLocale, nullptr);
            Kit::Shared().DeliverAnswers();
            Kit::Shared().Reset();
            Kit::Shared().Init(Kit::Shared().AppId(), false, SocialManager::kLocale, nullptr);
            Kit::Shared().DeliverAnswers();
        }
        const size_t before = Calls().size();
        AppSettings::IsLive = c.live;
        AppSettings::ShowcaseMode = c.showcase;
        social = std::make_shared<SocialManager>();
        social->Awake();
        // The other two kinds of case send no init call, so there is no pending answer whose
        // absence could be checked.
        if (!c.showcase && !c.initialisedBefore)
        {
            // InitState is an optional: this asks that it holds no value yet, which is different
            // from holding false, the mark of a refusal. The same reading applies to the bare
            // LoginState checks further on.
            EXPECT_FALSE(social->InitState()) << c.why << ": the kit answers between frames";
        }
        Kit::Shared().DeliverAnswers();
        // Compares only the tail added since the mark, so order, number and arguments of the
        // manager's own calls must all match.
        EXPECT_EQ(std::vector<std::string>(Calls().begin() + static_cast<std::ptrdiff_t>(before), Calls().end()), c.calls) << c.why;
        EXPECT_EQ(social->InitState(), c.state) << c.why;
    }
    // Refused: the start goes on disconnected and a log-in asks nothing and reports nothing.
    Kit::Shared().Reset();
    Script(false, Kit::Outcome::Success, Kit::Outcome::Success, false);
    AppSettings::ShowcaseMode = false;
    social = std::make_shared<SocialManager>();
    social->Awake();
    Start();
    EXPECT_EQ(social->LoginState(), std::optional<bool>(false));
    // Ready means that the start is over, not that there is a connection; a start that never got
    // ready here would keep its waiters.
    EXPECT_TRUE(social->IsReady());
    std::optional<bool> connected;
    social->Connect("test", [&](bool c) { connected = c; });
    SocialTestKit::Settle();
    // The caller's callback is still answered, with false, although the finished event stays
    // silent: the two are separate signals.
    EXPECT_EQ(connected, std::optional<bool>(false));
    EXPECT_EQ(Count("login"), 0u);
    EXPECT_TRUE(finished.empty()) << "a log-in that never reached the kit finishes nothing";
}

TEST_F(SocialManagerWorld, TheStartWaitsForThePlayerAndRefreshesAKeptSessionBeforeAnyData)
{
    struct Case
    {
        const char* why;
        bool session;
        Kit::Outcome refresh;
        bool connected;
    };
    const Case cases[] = {
        {"no kept session", false, Kit::Outcome::Success, false},
        {"a kept session refreshed", true, Kit::Outcome::Success, true},
        {"the refresh cancelled", true, Kit::Outcome::Cancelled, false},
        {"the refresh refused", true, Kit::Outcome::Failed, false},
    };
    for (const Case& c : cases)
    {
        Kit::Shared().Reset();
        // Takes the game away so that the routine has to wait. Without this the fixture's player
        // would let it run through at once.
        ServiceRegistry::set_Game(nullptr);
        Script(c.session, Kit::Outcome::Success, c.refresh);
        social = SocialTestKit::Make();
        // Marked after the manager is made, so the kit's start calls are left out and what follows
        // is the start routine's work alone.
        const size_t before = Calls().size();
        App::Registry::Coroutines()->RunCoroutine(social->CreateStartRoutine());
        SocialTestKit::Settle();
        EXPECT_EQ(Calls().size(), before) << c.why << ": nothing is asked before the game holds a player";
        EXPECT_FALSE(social->IsReady()) << c.why;
        // The routine started above is still waiting; giving it the game lets the same run go on,
        // with no second start.
        ServiceRegistry::set_Game(model);
        SocialTestKit::Settle();
        std::vector<std::string> asked(Calls().begin() + static_cast<std::ptrdiff_t>(before), Calls().end());
        // Expected calls built from the case: a kept session adds the refresh, and only a refresh
        // that succeeded adds the two graph reads. A cancelled refresh therefore gives just
        // "refresh".
        std::vector<std::string> want;
        if (c.session)
            want.push_back("refresh");
        if (c.connected)
            want.insert(want.end(), {"graph me", "graph me/friends"});
        EXPECT_EQ(asked, want) << c.why;
        EXPECT_EQ(social->IsConnected(), c.connected) << c.why;
        EXPECT_TRUE(social->IsReady()) << c.why;
        EXPECT_EQ(social->LoginState(), std::optional<bool>(c.connected)) << c.why;
        // Disconnected, the rows are the nine rivals and the own row under the default name.
        EXPECT_EQ(social->Entries().size(), 10u) << c.why;
        // Stops here on an empty list, because calling back() on it below would be undefined.
        ASSERT_FALSE(social->Entries().empty());
        EXPECT_TRUE(social->Entries().back()->Highlighted) << c.why;
        EXPECT_EQ(social->Entries().back()->Entry.Level, 7) << c.why;
        if (!c.connected)
        {
            EXPECT_EQ(social->Entries().back()->Entry.Name, Player::kDefaultNameKey) << c.why;
            EXPECT_TRUE(social->GetFriendProfiles().empty()) << c.why;
            // Entries still lists ten rows at this point; GetEntry alone holds them back while
            // there is no connection.
            EXPECT_FALSE(social->GetEntry(0)) << c.why << ": no row is answered while disconnected";
        }
    }
}

TEST_F(SocialManagerWorld, ALogInIsAnsweredAFrameLaterAndWaitsForTheMenusBeforeItsData)
{
    social = SocialTestKit::Make();
    Kit::GraphResult friends;
    friends.raw = R"({"data": [{"id": "f1", "name": "Ann"}]})";
    Kit::Shared().SetGraphAnswer(Kit::kFriendsPath, friends);
    const OrvanEngine::Ref<MenuManager> menus = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(menus);
    // A busy menu manager stands for a menu in the middle of opening, which holds back the step
    // between the granted log-in and its data.
    menus->set_IsBusy(true);
    std::optional<bool> connected;
    social->Connect("rankings", [&](bool c) { connected = c; });
    // Checked before anything is settled: the request reaches the kit inside Connect itself, with
    // both permissions in one call.
    EXPECT_EQ(Calls().back(), "login public_profile,user_friends");
    EXPECT_FALSE(social->LoginState()) << "asked, not yet answered";
    SocialTestKit::Settle();
    EXPECT_EQ(social->LoginState(), std::optional<bool>(true));
    // The log-in state is already true here, yet neither graph read has gone out and the callback
    // is unanswered. Granted and loaded are two separate stages.
    EXPECT_EQ(Count("graph"), 0u) << "a menu opening: the data waits";
    EXPECT_FALSE(connected);
    menus->set_IsBusy(false);
    SocialTestKit::Settle();
    // Two reads, the own profile and the friends; the callback comes after both.
    EXPECT_EQ(Count("graph"), 2u);
    EXPECT_EQ(connected, std::optional<bool>(true));
    EXPECT_EQ(finished, std::vector<bool>{true});
    ASSERT_EQ(social->GetFriendProfiles().size(), 1u);
    EXPECT_EQ(social->GetFriendProfiles()[0]->Name, "Ann");
    EXPECT_EQ(heard, std::vector<std::string>{"1 true"}) << "the data loaded";
    // Logged out: the kit's session is dropped and the rows are the rivals and the own row again.
    social->Logout("settings");
    // No settling is needed: the log-out reaches the kit and resets the rows within the call.
    EXPECT_EQ(Calls().back(), "logout");
    EXPECT_FALSE(social->IsConnected());
    EXPECT_TRUE(social->IsDisconnected());
    EXPECT_EQ(social->LoginState(), std::optional<bool>(false));
    EXPECT_EQ(social->Entries().size(), 10u);
    EXPECT_TRUE(social->GetFriendProfiles().empty());
    social->Logout("settings");
    EXPECT_EQ(Count("logout"), 1u) << "no session, nothing to log out";
    // The registry outlives this test, so the menu manager is taken out of it before the next case
    // looks there.
    Ui::ServiceRegistry::set_MenuManager(nullptr);
}

TEST_F(SocialManagerWorld, ACancelledOrRefusedLogInConnectsNothingAndFinishesFalse)
{
    for (const Kit::Outcome outcome : {Kit::Outcome::Cancelled, Kit::Outcome::Failed})
    {
        Kit::Shared().Reset();
        // One fixture serves both outcomes, so the records are emptied or the second pass would
        // also see the first one's events.
        finished.clear();
        heard.clear();
        heardConnected.clear();
        Script(false, outcome);
        social = SocialTestKit::Make();
        std::optional<bool> connected;
        social->Connect("test", [&](bool c) { connected = c; });
        SocialTestKit::Settle();
        EXPECT_EQ(connected, std::optional<bool>(false));
        EXPECT_EQ(finished, std::vector<bool>{false});
        EXPECT_EQ(Count("graph"), 0u);
        EXPECT_FALSE(social->IsConnected());
        // The event says a log-in was answered, not the session's state: its value is the "asked" 1 while the
        // kit holds no session, so a listener re-asks and finds none. It comes while the log-in state is open.
        EXPECT_EQ(heard, std::vector<std::string>{"1 none"});
        EXPECT_EQ(heardConnected, std::vector<bool>{false});
        // After the answer is handled the state closes to false, whereas the event above still saw
        // it without a value.
        EXPECT_EQ(social->LoginState(), std::optional<bool>(false));
    }
}

// A network log-in's answer carries the session's access token: the log tells the outcome and the kit's error, never the answer.
TEST_F(SocialManagerWorld, ALogInAnswerIsLoggedByItsOutcomeAndNoPartOfItsTokenReachesTheLog)
{
    struct Case
    {
        Kit::Outcome outcome;
        const char* line;
    };
    const Case cases[] = {
        {Kit::Outcome::Success, "Social: log-in answered: granted"},
        {Kit::Outcome::Cancelled, "Social: log-in answered: cancelled"},
        {Kit::Outcome::Failed, "Social: log-in answered: refused (the network refused the log-in)"},
    };
    std::vector<std::string> log;
    // The sink keeps a reference to the local list, so it has to be removed before that list goes
    // out of scope.
    App::AppLog::Sink() = [&log](const std::string& line) { log.push_back(line); };
    for (const Case& c : cases)
    {
        Kit::Shared().Reset();
        log.clear();
        Kit::Script script;
        script.login = c.outcome;
        script.accessToken = "EADVo0KZ3MOzlDR1youqln";
        Kit::Shared().SetScript(script);
        social = SocialTestKit::Make();
        social->Connect("test", nullptr);
        SocialTestKit::Settle();
        // Whole lines are compared, so a line with anything added after the outcome would not
        // count, and neither would one logged twice.
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string(c.line)), 1) << c.line;
        // Looks for the token's beginning and end as well as for an answer's field name, quoted
        // value and opening brace, so a partly cut token or a raw answer would be found too.
        for (const std::string& line : log)
            for (const char* part : {"EAAGm0", "secret", "access_token", "\"granted\"", "{"})
                EXPECT_EQ(line.find(part), std::string::npos) << line;
    }
    App::AppLog::Sink() = nullptr;
}

TEST_F(SocialManagerWorld, WithTheSocialSwitchOffNothingIsAskedAndBothQuestionsAnswerNo)
{
    social = SocialTestKit::Make();
    // Switched off after the manager was started, so the case covers a switch that changes while
    // the manager lives, not merely one that was off from the beginning.
    AppSettings::EnableSocialFeatures = false;
    const size_t before = Calls().size();
    std::optional<bool> connected;
    social->Connect("test", [&](bool c) { connected = c; });
    SocialTestKit::Settle();
    EXPECT_EQ(connected, std::optional<bool>(false));
    EXPECT_FALSE(social->IsConnected());
    // IsDisconnected is not the negation of IsConnected: with the switch off both are false, so a
    // caller must not derive one from the other.
    EXPECT_FALSE(social->IsDisconnected());
    social->Logout("test");
    EXPECT_EQ(Calls().size(), before);
    EXPECT_TRUE(finished.empty());
}

TEST_F(SocialManagerWorld, TheServersRankingKeepsTheKnownRowsAddsTheOwnAndEndsWithTheRivals)
{
    social = SocialTestKit::Make();
    Kit::GraphResult own, friends;
    own.raw = R"({"id": "me", "name": "Ada Social"})";
    friends.raw = R"({"data": [{"id": "f1", "name": "Ann"}, {"id": "f2", "name": "Bo"}]})";
    Kit::Shared().SetGraphAnswer(Kit::kOwnProfilePath, own);
    Kit::Shared().SetGraphAnswer(Kit::kFriendsPath, friends);
    social->Connect("test", nullptr);
    SocialTestKit::Settle();
    ASSERT_TRUE(social->IsConnected());
    // Builds a row as the server would send it, with an id and perhaps an empty name; the level
    // stays at its default.
    const auto row = [](const std::string& id, const std::string& name) {
        auto r = std::make_shared<RankedEntry>();
        r->Entry.Id = id;
        r->Entry.Name = name;
        return r;
    };
    // Shows the first three rows as id:name. With two ranked rows in front, the third has to be
    // the first rival, which proves where the rivals begin.
    const auto names = [&] {
        std::vector<std::string> out;
        for (size_t i = 0; i < social->Entries().size() && i < 3; ++i)
            out.push_back(social->Entries()[i]->Entry.Id + ":" + social->Entries()[i]->Entry.Name);
        return out;
    };
    // The own row under the network's name (the player kept the default one), a friend, a stranger dropped.
    social->MergeRanking({row("f2", ""), row("stranger", "Zed"), row("me", "")});
    // Two kept rows and nine rivals make eleven. f2 came without a name and takes Bo from the
    // friends loaded at the log-in; the stranger is no friend and disappears.
    EXPECT_EQ(social->Entries().size(), 11u);
    EXPECT_EQ(names(), (std::vector<std::string>{"f2:Bo", "me:Ada Social", RankingDefaults::RivalEntries()[0].Id + ":" + RankingDefaults::RivalEntries()[0].Name}));
    EXPECT_TRUE(social->Entries()[1]->Highlighted);
    // The server's row carried no level, so the 7 comes from the player.
    EXPECT_EQ(social->Entries()[1]->Entry.Level, 7);
    ASSERT_TRUE(social->GetOwnEntry());
    EXPECT_EQ(social->GetOwnEntry()->Entry.Id, "me");
    // Without the own row from the server, and a player who chose a name: the own row is added under it.
    player->profile.displayText = "Lo";
    // A name sent by the server wins over the one from the network: f1 was loaded as Ann and
    // becomes Annie.
    social->MergeRanking({row("f1", "Annie")});
    EXPECT_EQ(names(), (std::vector<std::string>{"f1:Annie", "me:Lo", RankingDefaults::RivalEntries()[0].Id + ":" + RankingDefaults::RivalEntries()[0].Name}));
    // With f1, the own row and nine rivals the last index is 10, so 11 lies past the end and
    // yields an empty result instead of a failure.
    EXPECT_FALSE(social->GetEntry(11));
}

// The core hub hears where the manager learns its data: the rows changed at a disconnected start, at a
// rebuild after the data loaded and at a merge; the own profile ready, with that profile, after the
// social state, once the profile and the friends are in; the rows reset again at the log-out.
TEST_F(SocialManagerWorld, TheCoreHubHearsTheChangedFriendsAndTheReadyProfileWhereTheManagerLearnsThem)
{
    // All three events write into one list, so a comparison checks their order relative to each
    // other as well as their number.
    std::vector<std::string> journal;
    ICoreEvents& core = *Core::ServiceRegistry::get_Events();
    core.add_FriendsChanged(CoreEvent8Handler::Lambda([&](bool global) { journal.push_back(global ? "friends global" : "friends"); }));
    core.add_SocialStateChanged(CoreEvent1Handler::Lambda([&](SocialSessionState s) { journal.push_back("state " + std::to_string(static_cast<int>(s))); }));
    // The profile pointer may be null, so it is tested before use. Its id and name are copied into
    // the text, and nothing keeps the pointer after the event.
    core.add_SocialProfileReady(CoreEvent9Handler::Lambda([&](bool ready, Core::SocialProfile* profile) {
        journal.push_back(std::string("ready ") + (ready ? "true " : "false ") + (profile ? profile->Id + " " + profile->Name : "none"));
    }));
    Script(false);
    social = SocialTestKit::Make();
    Start();
    EXPECT_EQ(journal, std::vector<std::string>{"friends"}) << "a disconnected start: the rivals and the own row";
    EXPECT_EQ(social->Entries().size(), 10u);

    journal.clear();
    Kit::GraphResult own, friends;
    own.raw = R"({"id": "me", "name": "Ada Social"})";
    friends.raw = R"({"data": [{"id": "f1", "name": "Ann"}]})";
    Kit::Shared().SetGraphAnswer(Kit::kOwnProfilePath, own);
    Kit::Shared().SetGraphAnswer(Kit::kFriendsPath, friends);
    social->Connect("test", nullptr);
    SocialTestKit::Settle();
    ASSERT_TRUE(social->IsConnected());
    // The rows are rebuilt before the state is announced, and the profile comes last; a listener
    // that reacts to the state already finds the new friends.
    EXPECT_EQ(journal, (std::vector<std::string>{"friends", "state 1", "ready true me Ada Social"}));

    journal.clear();
    // Even an empty ranking rebuilds the rows and raises the event, so listeners cannot take the
    // event as proof that something differs.
    social->MergeRanking({});
    EXPECT_EQ(journal, std::vector<std::string>{"friends"});

    // A graph that refuses the friends: no profile is ready, the rows are reset.
    journal.clear();
    Kit::GraphResult refused;
    refused.error = "denied";
    Kit::Shared().SetGraphAnswer(Kit::kFriendsPath, refused);
    // Connects again over the existing session, so the rows loaded earlier are there to be reset.
    social->Connect("test", nullptr);
    SocialTestKit::Settle();
    // Only the ready entry and the last entry are checked, not the whole sequence; the journal is
    // printed if this fails.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ready true me Ada Social"), 0) << ::testing::PrintToString(journal);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "friends");

    journal.clear();
    social->Logout("test");
    EXPECT_EQ(journal, std::vector<std::string>{"friends"});
}

// Each log-in the kit answers is reported once it started and once it ended: a connection with the category
// text as both its action and its category, a refusal as failed; the screen that asked is the label. Without
// the online operations' controller nothing is reported and nothing breaks.
TEST_F(SocialManagerWorld, TheLogInIsReportedAsStartedThenConnectedOrFailedWithTheAskingScreen)
{
    using C = Online::AnalyticsController;
    // The device the reports' common parameters read.
    CoreTestDevice::Reset();
    std::vector<std::string> reported;
    const OrvanEngine::Ref<C> controller = OrvanEngine::New<OrvanEngine::GameObject>("analytics")->AddComponent<C>();
    // Turns each report into "name category/action/label", so one string comparison covers all its
    // parts. The list is captured by reference and has to outlive the controller's use of the
    // sink.
    controller->Sink = [&](const Online::AnalyticsEvent& e) {
        const auto& p = e.get_Data()->Params;
        reported.push_back(*e.GetName() + " " + p.Get(C::kCategoryKey).AsString() + "/" + p.Get("what").AsString() + "/" + p.Get(C::kDetailKey).AsString());
    };
    Online::OnlineRegistry::Controller() = controller;
    social = SocialTestKit::Make();
    social->Connect("rankings", nullptr);
    SocialTestKit::Settle();
    // Makes the next log-in fail; it is set before the log-out, which is not affected by it.
    SocialTestKit::NextLogin(false);
    social->Logout("settings");
    social->Connect("friends", nullptr);
    SocialTestKit::Settle();
    // The first log-in gives a start and a connection, the log-out one report of its own, and the
    // refused log-in a start and a failure. The labels follow the text given to each call, not the
    // first screen that asked.
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "social login_started/social_network/rankings",
                            "social social_network/social_network/rankings",
                            "social logged_out/social_network/settings",
                            "social login_started/social_network/friends",
                            "social login_failed/social_network/friends",
                        }));
    // Taken out of the registry before its object is destroyed, so the log-in below finds no
    // controller instead of a destroyed one.
    Online::OnlineRegistry::Controller() = nullptr;
    OrvanEngine::Object::DestroyImmediate(controller->get_gameObject());
    reported.clear();
    SocialTestKit::NextLogin(true);
    social->Connect("friends", nullptr);
    SocialTestKit::Settle();
    // Checked together with the empty list: the log-in has to succeed in full, otherwise the
    // silence would prove nothing.
    EXPECT_TRUE(social->IsConnected());
    EXPECT_TRUE(reported.empty());
}
} // namespace
} // namespace Game::test
