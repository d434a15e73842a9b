// Starting a mission from a delivered event: the record and its goals (targets,
// waits from the event's start, capped for a player past the start, the goals
// the goal table does not know), the refusals, a relative event's times, the
// save, the goal keeper giving a mission's goal its start once its offset has
// passed, and the bundle's event records with their data check; a promotion
// announced, expired and seen, and the sync of the delivered events with the
// player's.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/GoalOps.h"
#include "Game/Gameplay/Operations/MissionOps.h"
#include "Game/Gameplay/Operations/PromotionOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/KeptGlobals.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Runs mission and promotion operations against a player built in memory, with a clock that the
// tests set by hand. The fixture puts its own hub, model, event registry and seams into the
// process-wide services, and takes them out again after each test. Events added to the registry
// reach the operations through the mission provider, the operations write records into the
// player's missions, and the hub's signals are collected in lists. The tests then compare records,
// signals and log messages. Times are plain numbers on one scale, so 1000 to 5000 is an event's
// run and 2000 a moment within it.
class MissionStartClock final : public IAppServices
{
public:
    int64_t now = 2000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

struct MissionStartWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<MissionStartClock> clock = std::make_shared<MissionStartClock>();
    std::shared_ptr<PromotionEventRegistry> events = std::make_shared<PromotionEventRegistry>();
    std::vector<std::pair<Player*, std::string>> started;
    std::vector<Goal*> assigned;
    // Optional, so that the capture can be made inside SetUp and given up at a chosen point in
    // TearDown.
    std::optional<KeptGlobals> keptSeams;
    OrvanEngine::Ref<OrvanEngine::GameObject> keeperObject;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The seams are captured before the assignments below; done later, the capture would hold
        // this test's own objects.
        keptSeams.emplace(GameplaySeams::Players(), GameplaySeams::AppServices(), GameplaySeams::StatFacts(), GameplaySeams::BalanceFacts(),
                          GameplaySeams::GoalOps());
        GameplaySeams::Players() = std::make_shared<PlayerGoalState>();
        GameplaySeams::AppServices() = clock;
        GameplaySeams::StatFacts() = std::make_shared<GameplayStatFacts>();
        GameplaySeams::BalanceFacts() = std::make_shared<GameplayBalanceFacts>();
        // The slot is emptied first, so Publish does not meet an entry left by an earlier test.
        GameplaySeams::GoalOps() = nullptr;
        GoalOps::Publish();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        // The listeners capture the fixture itself, so the hub must not raise into them once the
        // fixture is gone; TearDown clears the registered events.
        hub->add_PromotionEventStarted(GameEvent114Handler::Lambda([this](Player* p, const std::string& key) { started.emplace_back(p, key); }));
        hub->add_GoalAssigned(GameEvent110Handler::Lambda([this](Player*, Goal* g) { assigned.push_back(g); }));
        model->player = std::make_shared<Player>();
        player().characters.push_back(std::make_shared<Character>());
        // The index points at the one character added above, so the player has a valid active
        // character.
        player().activeCharacterIndex = 0;
        ServiceRegistry::set_Game(model);
        // The provider is the same object as the events member, so an event added later in a test
        // is delivered without registering again.
        Core::ServiceRegistry::set_MissionProvider(events);
    }
    void TearDown() override
    {
        // The keeper goes first, while the config, seams and services it works with are still in
        // place. Tests that made no keeper leave the reference empty.
        if (keeperObject)
            OrvanEngine::Object::DestroyImmediate(keeperObject);
        Core::ServiceRegistry::set_MissionProvider(nullptr);
        ConfigProvider::Current().SetConfig(nullptr);
        keptSeams.reset();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    // A fixed event from 1000 to 5000 whose goals are the given ones.
    static PromotionEventInfo FixedEvent(std::vector<EventGoal> goals)
    {
        PromotionEventInfo e;
        e.Start = 1000;
        e.End = 5000;
        // The size is set apart from the number of goals passed in, which lets a test tell a value
        // taken from it from a count of the list.
        e.Goals.Size = 4;
        *e.Goals.Items = std::move(goals);
        return e;
    }
    // The offset counts from the event's start, not from the moment the player starts the mission.
    static EventGoal MissionGoal(const std::string& stat, double target, int64_t offset, double reward)
    {
        EventGoal g;
        g.StatName = stat;
        g.Target = target;
        g.StartOffset = offset;
        g.RewardValue = reward;
        return g;
    }
    // The lookup result is dereferenced unchecked, so the key must already be held; where that is
    // in doubt the tests assert ContainsKey first.
    MissionRecord& Mission(const std::string& key) { return *player().missions.ByKey.Get(key); }
};
} // namespace

TEST_F(MissionStartWorld, AStartTakesTheEventsKnownGoalsEachWaitingFromTheStartForItsOffset)
{
    // The event lasts 4000, so the offset of 9000 falls beyond its end and becomes 0, while 120
    // fits and is kept. The target 0.2 is raised to 1.
    events->Add("event.a", FixedEvent({MissionGoal("stat.kills", 0.2, 120, 5), MissionGoal("stat.nobody", 3, 0, 1),
                                       MissionGoal("stat.chests", 7, 9000, 0), MissionGoal("stat.floors", 2, -5, 2.5)}));
    ScriptLogCapture log;
    MissionOps::Start(&player(), "event.a");

    EXPECT_EQ(MessagesWith(log, "stat.nobody").size(), 1u) << "a goal the goal table does not know is logged and left out";
    ASSERT_TRUE(player().missions.ByKey.ContainsKey("event.a"));
    MissionRecord& m = Mission("event.a");
    EXPECT_EQ(m.Key, "event.a");
    EXPECT_EQ(m.get_Owner(), &player().missions);
    // Taken from the event's goal size of 4, although three goals were kept.
    EXPECT_EQ(m.Number, 4);
    EXPECT_EQ(m.Start, 1000);
    EXPECT_EQ(m.End, 5000);
    EXPECT_EQ(m.Counter, 0);
    EXPECT_EQ(m.Goals.Mode, 2) << "never the player's own list";
    EXPECT_EQ(m.Goals.get_Holder(), &player());
    ASSERT_EQ(m.Goals.Goals.size(), 3u);
    struct Want
    {
        const char* stat;
        double target;
        int64_t wait;
        double reward;
    };
    // The target is at least 1; an offset past the event's end, or below 0, waits nothing.
    const Want want[] = {{"stat.kills", 1, 120, 5}, {"stat.chests", 7, 0, 0}, {"stat.floors", 2, 0, 2.5}};
    for (size_t i = 0; i < 3; ++i)
    {
        const Goal& g = *m.Goals.Goals[i];
        EXPECT_EQ(g.ObjectiveKey, want[i].stat);
        EXPECT_EQ(g.Target, want[i].target) << g.ObjectiveKey;
        EXPECT_EQ(g.ClaimWait, want[i].wait) << g.ObjectiveKey;
        EXPECT_EQ(g.RewardAmount, want[i].reward) << g.ObjectiveKey;
        // The goal's time is the event's start of 1000, not the clock's 2000, so the wait may be
        // partly or wholly over when the mission starts.
        EXPECT_EQ(g.CompletionTime, 1000) << g.ObjectiveKey;
        EXPECT_EQ(g.StartValue, 0.0);
        // Both flags are set even on goals that wait nothing; Claimable is cleared later by the
        // goal keeper.
        EXPECT_TRUE(g.Claimable && g.Flagged) << g.ObjectiveKey;
        EXPECT_FALSE(g.Done);
        EXPECT_EQ(g.get_Owner(), &m.Goals);
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::pair<Player*, std::string>{&player(), "event.a"}));
    // Compared by address: the goal state must hand out the record's own list, since changes to a
    // copy would not reach the mission.
    EXPECT_EQ(GameplaySeams::Players()->GetPromotionGoalLists(player()), (std::vector<GoalList*>{&m.Goals}));
}

TEST_F(MissionStartWorld, APlayerPastTheStartHasItsMissionsWaitsCappedByTheLongestClaimWait)
{
    PromotionEventInfo longEvent = FixedEvent({MissionGoal("stat.kills", 3, 30000, 5), MissionGoal("stat.chests", 2, 120, 0)});
    // The end is moved out so that the offset of 30000 lies inside the event. With the usual end
    // of 5000 it would be cut to 0 and the cap would not show.
    longEvent.End = 100000;
    events->Add("event.long", longEvent);
    events->Add("event.early", longEvent);
    // This setting is the longest claim wait; it applies once the player's goal flag is set.
    ConfigProvider::Current().get_Config()->Balance.Setting185 = 600;

    MissionOps::Start(&player(), "event.early");
    // Set between the two starts, so the same event data gives one uncapped and one capped record.
    player().goalFlag = true;
    MissionOps::Start(&player(), "event.long");

    const GoalList& early = Mission("event.early").Goals;
    EXPECT_EQ(early.Goals.at(0)->ClaimWait, 30000) << "before the goal flag nothing is capped";
    const GoalList& capped = Mission("event.long").Goals;
    ASSERT_EQ(capped.Goals.size(), 2u);
    EXPECT_EQ(capped.Goals[0]->ClaimWait, 600);
    EXPECT_EQ(capped.Goals[1]->ClaimWait, 120) << "a shorter wait stays";
    EXPECT_EQ(capped.Goals[0]->CompletionTime, 1000);
    clock->now = 1100;
    // The first goal has 1000 + 600 - 1100 = 500 left and the second 1000 + 120 - 1100 = 20; the
    // longer one is returned.
    EXPECT_EQ(capped.GetLongestWait(), 500) << "the capped wait runs from the event's start";
}

TEST_F(MissionStartWorld, AStartedOrUndeliveredKeyChangesNothingAndARelativeEventRunsFromNow)
{
    events->Add("event.a", FixedEvent({MissionGoal("stat.kills", 3, 0, 5)}));
    MissionOps::Start(&player(), "event.a");
    // A marker: a record built anew would have its counter back at 0.
    Mission("event.a").Counter = 4;
    {
        ScriptLogCapture log;
        MissionOps::Start(&player(), "event.a");
        MissionOps::Start(&player(), "event.none");
        // A refused start logs one message naming the key and raises no started signal, so the
        // list still holds one entry below.
        EXPECT_EQ(MessagesWith(log, "event.a").size(), 1u);
        EXPECT_EQ(MessagesWith(log, "event.none").size(), 1u);
    }
    EXPECT_EQ(Mission("event.a").Counter, 4) << "a second start keeps the record";
    EXPECT_EQ(player().missions.ByKey.Count(), 1);
    EXPECT_EQ(started.size(), 1u);

    Core::ServiceRegistry::set_MissionProvider(nullptr);
    MissionOps::Start(&player(), "event.b");
    EXPECT_FALSE(player().missions.ByKey.ContainsKey("event.b")) << "without a provider no event is delivered";
    Core::ServiceRegistry::set_MissionProvider(events);

    // The helper's fixed times of 1000 and 5000 stay in the info but are not used once the timing
    // mode is 1. The record runs from the clock's 7000 to 7000 + 30 = 7030.
    PromotionEventInfo relative = FixedEvent({MissionGoal("stat.kills", 3, 20, 5)});
    relative.TimingMode = 1;
    relative.Duration = 30;
    events->Add("event.b", relative);
    clock->now = 7000;
    MissionOps::Start(&player(), "event.b");
    EXPECT_EQ(Mission("event.b").Start, 7000);
    EXPECT_EQ(Mission("event.b").End, 7030);
    EXPECT_EQ(Mission("event.b").Goals.Goals.at(0)->CompletionTime, 7000);
    // The clock moves past the end to show that the times are stored at the start and not worked
    // out again on reading.
    clock->now = 9000;
    EXPECT_EQ(Mission("event.b").End, 7030) << "the record keeps the times it started with";
    // A null player throws, while an unknown key is merely logged.
    EXPECT_THROW(MissionOps::Start(nullptr, "event.b"), OrvanEngine::NullReferenceException);
}

TEST_F(MissionStartWorld, MissionsAreSavedAndALoadedRecordLinksItsGoalsAgain)
{
    events->Add("event.a", FixedEvent({MissionGoal("stat.kills", 3, 120, 5), MissionGoal("stat.chests", 2, 0, 0)}));
    MissionOps::Start(&player(), "event.a");
    // Counter and Expired are moved off their starting values, so a field lost in saving or
    // loading would show. Viewed stays false, which also tells the two flags apart.
    Mission("event.a").Counter = 2;
    Mission("event.a").Expired = true;
    const std::string text = PlayerJson::Write(player());
    // Pins the names and order of the first saved fields; renaming or reordering them changes the
    // save text.
    EXPECT_NE(text.find(R"("missions":{"event.a":{"key":"event.a","goals":{"goals":[{"objective":"stat.kills")"), std::string::npos) << text;

    Player loaded;
    PlayerJson::Read(text, loaded);
    // Owners and holders are pointers to live objects, so after reading they are set for the
    // loaded player. The checks below compare with the loaded objects, not with those that were
    // saved.
    loaded.missions.Link(&loaded);
    ASSERT_TRUE(loaded.missions.ByKey.ContainsKey("event.a"));
    MissionRecord& m = *loaded.missions.ByKey.Get("event.a");
    EXPECT_EQ(m.get_Owner(), &loaded.missions);
    EXPECT_EQ(m.Goals.get_Holder(), &loaded);
    EXPECT_EQ(m.Goals.Mode, 2);
    EXPECT_EQ(m.Counter, 2);
    EXPECT_EQ(m.Number, 4);
    EXPECT_EQ(m.End, 5000);
    EXPECT_TRUE(m.Expired);
    EXPECT_FALSE(m.Viewed);
    ASSERT_EQ(m.Goals.Goals.size(), 2u);
    EXPECT_EQ(m.Goals.Goals[0]->get_Owner(), &m.Goals);
    EXPECT_EQ(m.Goals.Goals[0]->ClaimWait, 120);
    EXPECT_TRUE(m.Goals.Goals[1]->Flagged);
}

TEST_F(MissionStartWorld, TheGoalKeeperGivesAMissionsGoalItsStartOnceItsOffsetHasPassed)
{
    events->Add("event.a", FixedEvent({MissionGoal("stat.kills", 3, 0, 5), MissionGoal("stat.chests", 2, 120, 0)}));
    MissionOps::Start(&player(), "event.a");
    // Set after the start, so the goals keep their own offsets without the cap.
    player().goalFlag = true;
    keeperObject = OrvanEngine::New<OrvanEngine::GameObject>("MissionKeeper");
    OrvanEngine::Ref<GoalKeeper> keeper = keeperObject->AddComponent<GoalKeeper>();
    const Goal& kills = *Mission("event.a").Goals.Goals[0];
    const Goal& chests = *Mission("event.a").Goals.Goals[1];

    // The clock is put back from 2000 to one unit before the second goal is due: the first is due
    // at 1000 + 0 and the second at 1000 + 120 = 1120.
    clock->now = 1119;
    keeper->RefreshGoals();
    EXPECT_FALSE(kills.Claimable) << "its wait from the event's start is over";
    EXPECT_TRUE(chests.Claimable);
    EXPECT_EQ(kills.ObjectiveKey, "stat.kills") << "a mission's goal keeps its objective";
    EXPECT_EQ(kills.Target, 3.0);
    EXPECT_EQ(kills.RewardAmount, 5.0);
    // The moment of 1120 itself counts as passed, so the limit is inclusive.
    clock->now = 1120;
    keeper->RefreshGoals();
    EXPECT_FALSE(chests.Claimable);
    // Two refreshes give one signal per goal: the first goal, already given its start, is not
    // assigned again on the second pass. The entries are the mission's own goals, compared by
    // address.
    EXPECT_EQ(assigned, (std::vector<Goal*>{const_cast<Goal*>(&kills), const_cast<Goal*>(&chests)}));
}

TEST_F(MissionStartWorld, APromotionIsAnnouncedEachTimeButExpiresAndIsSeenOnceAndAMissingKeyOnlyWarns)
{
    std::vector<std::string> raised;
    // The suffix appears if the signal carries another player, so the comparison of the texts
    // checks the player too.
    hub->add_PromotionEventContinued(GameEvent117Handler::Lambda([&](Player* p, const std::string& key) { raised.push_back("117 " + key + (p == &player() ? "" : " ?")); }));
    hub->add_PromotionEventExpired(GameEvent115Handler::Lambda([&](Player*, const std::string& key) { raised.push_back("115 " + key); }));
    hub->add_PromotionEventViewed(GameEvent116Handler::Lambda([&](Player*, const std::string& key) { raised.push_back("116 " + key); }));
    events->Add("event.a", FixedEvent({MissionGoal("stat.kills", 3, 0, 5)}));
    MissionOps::Start(&player(), "event.a");
    // The first round raises 117, 115 and 116. In the second the Expired and Viewed flags are
    // already set, so 117 alone is added.
    for (int i = 0; i < 2; ++i)
    {
        PromotionOps::Announce(&player(), "event.a");
        PromotionOps::Expire(&player(), "event.a");
        PromotionOps::MarkSeen(&player(), "event.a");
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"117 event.a", "115 event.a", "116 event.a", "117 event.a"}));
    EXPECT_TRUE(Mission("event.a").Expired);
    EXPECT_TRUE(Mission("event.a").Viewed);

    raised.clear();
    ScriptLogCapture log;
    PromotionOps::Announce(&player(), "event.none");
    PromotionOps::Expire(&player(), "event.none");
    PromotionOps::MarkSeen(&player(), "event.none");
    EXPECT_EQ(MessagesWith(log, "event.none").size(), 3u) << "each names the key";
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(player().missions.ByKey.Count(), 1) << "nothing is added for a missing key";
    EXPECT_THROW(PromotionOps::MarkSeen(nullptr, "event.a"), OrvanEngine::NullReferenceException);

    // The operations act when first stepped.
    Mission("event.a").Viewed = false;
    std::shared_ptr<Player> held = model->player;
    // The loop body is empty because stepping does the work; creating the operation and calling
    // Run is not enough to raise the signal.
    for (OrvanEngine::Enumerator step = MarkPromotionSeenOperation(held, "event.a").Run(); step->MoveNext();)
    {
    }
    for (OrvanEngine::Enumerator step = AnnouncePromotionOperation(held, "event.a").Run(); step->MoveNext();)
    {
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"116 event.a", "117 event.a"}));
}

TEST_F(MissionStartWorld, TheSyncStartsNewEventsAnnouncesHeldOnesAndExpiresTheUndeliveredOnce)
{
    std::vector<std::string> raised;
    hub->add_PromotionEventStarted(GameEvent114Handler::Lambda([&](Player*, const std::string& key) { raised.push_back("114 " + key); }));
    hub->add_PromotionEventContinued(GameEvent117Handler::Lambda([&](Player*, const std::string& key) { raised.push_back("117 " + key); }));
    hub->add_PromotionEventExpired(GameEvent115Handler::Lambda([&](Player*, const std::string& key) { raised.push_back("115 " + key); }));
    events->Add("event.old", FixedEvent({MissionGoal("stat.kills", 3, 0, 5)}));
    events->Add("event.kept", FixedEvent({MissionGoal("stat.kills", 3, 0, 5)}));
    MissionOps::Start(&player(), "event.old");
    MissionOps::Start(&player(), "event.kept");
    // This delivery holds one unknown event and one the player already has, and leaves out
    // event.old, which covers the three outcomes of a sync.
    PromotionEventRegistry now;
    now.Add("event.new", FixedEvent({MissionGoal("stat.chests", 2, 0, 1)}));
    now.Add("event.kept", FixedEvent({MissionGoal("stat.kills", 3, 0, 5)}));
    Core::ServiceRegistry::set_MissionProvider(std::make_shared<PromotionEventRegistry>(now));
    // Drops the started signals of the two missions set up above, so what follows comes from the
    // sync alone.
    raised.clear();

    PromotionEventSync::Run(&player());
    // Delivered events come first, in the order they were added to the registry, and the expiry of
    // the missing one follows.
    EXPECT_EQ(raised, (std::vector<std::string>{"114 event.new", "117 event.kept", "115 event.old"}));
    ASSERT_TRUE(player().missions.ByKey.ContainsKey("event.new"));
    EXPECT_EQ(Mission("event.new").Goals.Goals.size(), 1u) << "started with its running goals";
    EXPECT_TRUE(Mission("event.old").Expired);
    EXPECT_FALSE(Mission("event.kept").Expired);

    raised.clear();
    PromotionEventSync::Run(&player());
    // The event started by the first run is now held, so it is continued instead of started. The
    // Expired flag on event.old keeps it from raising 115 again.
    EXPECT_EQ(raised, (std::vector<std::string>{"117 event.new", "117 event.kept"})) << "an expired event expires once";
    EXPECT_EQ(player().missions.ByKey.Count(), 3) << "an expired event stays with the player";

    raised.clear();
    // No provider is not the same as an empty delivery; treated as one, it would expire event.new
    // and event.kept here.
    Core::ServiceRegistry::set_MissionProvider(nullptr);
    PromotionEventSync::Run(&player());
    EXPECT_TRUE(raised.empty()) << "without a provider nothing is known to have ended";
    EXPECT_FALSE(Mission("event.kept").Expired);
}

TEST_F(MissionStartWorld, TheBundlesEventRecordsLoadWholeOrNotAtAllAndTheirGoalsMustNameStats)
{
    PromotionEventRegistry registry;
    // The second record leaves out the hours, size, offset and reward, and it still loads.
    registry.LoadText(R"({"events": [
        {"key": "event.rel", "timing": "Relative", "hours": 2, "start": 0, "end": 100, "goalListName": "g", "size": 3,
         "goals": [{"stat": "stat.kills", "target": 3, "startOffset": 60, "reward": 5}]},
        {"key": "event.fix", "timing": "Fixed", "start": 10, "end": 20, "goals": [{"stat": "stat.odd", "target": 0}]}]})",
                      "events");
    ASSERT_EQ(registry.All().Count(), 2);
    const PromotionEventInfo& rel = *registry.GetMission("event.rel");
    EXPECT_EQ(rel.TimingMode, 1);
    // Hours become seconds: 2 * 3600 = 7200.
    EXPECT_EQ(rel.Duration, 7200);
    EXPECT_EQ(rel.Goals.Size, 3);
    ASSERT_EQ(rel.Goals.Items->size(), 1u);
    EXPECT_EQ(rel.Goals.Items->at(0).StartOffset, 60);
    EXPECT_EQ(rel.Goals.Items->at(0).RewardValue, 5.0);
    EXPECT_EQ(registry.GetMission("event.fix")->TimingMode, 0);
    // An unknown key gives a null pointer, so a caller must test the result before using it.
    EXPECT_EQ(registry.GetMission("event.none"), nullptr);
    // Loading accepts an unknown stat and a target of 0; Check reports them afterwards. One goal
    // can give two messages, as stat.odd does here.
    EXPECT_EQ(registry.Check(), (std::vector<std::string>{"Promotion events: event.fix has a goal stat.odd, which is no stat",
                                                           "Promotion events: event.fix's goal stat.odd has no target above 0"}));

    // The first record of either text is valid and the second is refused, once for an unknown
    // timing and once for a repeated key. A loader that stored records as it read them would leave
    // event.x behind.
    for (const char* bad : {R"({"events": [{"key": "event.x", "timing": "Fixed"}, {"key": "event.y", "timing": "Sometimes"}]})",
                            R"({"events": [{"key": "event.x", "timing": "Fixed"}, {"key": "event.x", "timing": "Fixed"}]})"})
    {
        try
        {
            registry.LoadText(bad, "events");
            // Reached if the bad text loads without an exception. The try block is used because
            // the message is examined as well as the type.
            ADD_FAILURE() << bad;
        }
        catch (const OrvanEngine::ArgumentException& e)
        {
            const std::string what = e.what();
            // The message must name the source and the offending record: event.y for the unknown
            // timing, event.x for the repeated key.
            EXPECT_NE(what.find(std::string(bad).find("Sometimes") != std::string::npos ? "events: the event event.y" : "events: the event event.x"),
                      std::string::npos)
                << what;
        }
        EXPECT_EQ(registry.All().Count(), 2) << "the events are as they were";
    }
}
} // namespace Game::test
