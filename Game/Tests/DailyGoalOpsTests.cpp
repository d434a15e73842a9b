// The goal operations over real goal lists, balance and stat descriptors: a
// daily goal's next objective (the fixed sequence, then a named objective that
// applies and is not running nor of a running one's group, then the fallbacks),
// its reward from the daily reward table, a goal's claim wait started and
// finished, its reward paid once its wait is over, the console words that name the player's goals, and the data check.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/GoalOps.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Operations/ModelOperations.h"
#include "Game/Gameplay/Operations/TimedEntryOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Rewards/RewardParts.h"
#include "Game/Gameplay/Services/GameplayCommands.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/KeptGlobals.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// A clock that moves only when a test sets it, so waits and end times can be compared to the
// second.
class DailyGoalClock final : public IAppServices
{
public:
    int64_t now = 50000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// Runs the goal operations against real stat, balance and reward code, with only the clock
// replaced. The seams are process-wide, so they are kept before they are filled and put back at
// the end. Goals reach the tests through the player's own list, and the hub's handlers record
// which goals were assigned or completed.
struct DailyGoalWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<DailyGoalClock> clock = std::make_shared<DailyGoalClock>();
    // Plain pointers, compared for identity; the lists that hold the goals own them.
    std::vector<std::pair<Player*, Goal*>> assigned;
    struct Completion
    {
        Goal* goal;
        // The flag the event passes on, which the tests compare with the one given to the start
        // operation.
        bool counts;
    };
    std::vector<Completion> completed;
    std::optional<KeptGlobals> keptSeams;

    void SetUp() override
    {
        GameWorld::SetUp();
        // Must come before the assignments below: it records what the seams held, and after them
        // that would be lost.
        keptSeams.emplace(GameplaySeams::Players(), GameplaySeams::AppServices(), GameplaySeams::StatFacts(), GameplaySeams::BalanceFacts(),
                          GameplaySeams::GoalOps(), GameplaySeams::Rewards());
        GameplaySeams::Rewards() = std::make_shared<RewardPartsSeam>();
        GameplaySeams::Players() = std::make_shared<PlayerGoalState>();
        GameplaySeams::AppServices() = clock;
        GameplaySeams::StatFacts() = std::make_shared<GameplayStatFacts>();
        GameplaySeams::BalanceFacts() = std::make_shared<GameplayBalanceFacts>();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // Only a table with its flag set offers an objective. Here those are kills, floors, coins
        // and elites, in that order; chests is never drawn.
        JsonPopulate(R"({"CycleTableByName": {"stat.kills": {"values": [10, 20, 30], "flag": true},
                          "stat.floors": {"values": [2, 3], "flag": true}, "stat.chests": {"values": [4], "flag": false},
                          "stat.coins": {"values": [100, 250, 500], "flag": true}, "stat.elites": {"values": [6], "flag": true}}})",
                     balance());
        // With a weight of 0 coins.large cannot be drawn, so each reward is coins.small without
        // fixing a random number.
        JsonPopulate(R"({"SpecialTable2": {"Entries": [{"Name": "coins.large", "Weight": 0}, {"Name": "coins.small", "Weight": 2}]}})",
                     Core::ServiceRegistry::get_AreaLayouts());
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        hub->add_GoalAssigned(GameEvent110Handler::Lambda([this](Player* p, Goal* g) { assigned.emplace_back(p, g); }));
        hub->add_GoalCompleted(GameEvent112Handler::Lambda([this](Player*, Goal* g, bool counts) { completed.push_back({g, counts}); }));
        model->player = std::make_shared<Player>();
        // Which objectives are open depends on the active hero, so the player needs one and an
        // index that points at it.
        player().characters.push_back(std::make_shared<Character>());
        player().activeCharacterIndex = 0;
        player().levelRecord.DefeatCount = 7;   // the coins objective's value
        // The holder is set before the refresh, which then leaves the player with three goals,
        // indexes 0 to 2.
        player().goals.set_Holder(&player());
        player().goals.Refresh();
        ServiceRegistry::set_Game(model);
    }
    void TearDown() override
    {
        // The config and the seams are given back before the base world ends, so nothing of this
        // test stays reachable from them.
        ConfigProvider::Current().SetConfig(nullptr);
        keptSeams.reset();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    BalanceConfig& balance() { return Core::ServiceRegistry::get_Balance(); }
    // An index past the end throws here instead of reading outside the list.
    Goal& goal(size_t i) { return *player().goals.Goals.at(i); }
    // Owned by the player's list, as many as the case needs (a refresh would keep three).
    void Own()
    {
        // Goals a test adds by hand have no owner yet, and the operations tell the player's own
        // goals from others by the list they belong to.
        for (const std::shared_ptr<Goal>& g : player().goals.Goals)
            g->set_Owner(&player().goals);
    }
    // Makes g a goal in progress on the given objective, with the smallest target the data check
    // accepts.
    void Run(const std::string& objective, Goal& g)
    {
        g.ObjectiveKey = objective;
        g.Target = 1;
    }
};

// Each case lets one rule decide: the fixed sequence first, then the named objectives with every
// condition, then with the conditions dropped step by step until something can be picked.
TEST_F(DailyGoalWorld, ADailyGoalTakesTheFixedObjectiveThenOneThatAppliesAndIsNotRunningNorOfARunningOnesGroup)
{
    struct Case
    {
        const char* what;
        const char* fixed;
        int32_t position;
        std::vector<std::string> running;   // the other goals' objectives
        int32_t draw;                       // offset of the random pick
        std::string key;
        double target;
        double start;
    };
    // The first case takes the entry at index 1 although another goal runs coins: the fixed
    // sequence ignores what is running. In the second, kills is running, floors shares its group
    // and elites is closed, so coins is left. In the third the groups leave nothing, and floors is
    // picked because it is not itself running. In the fourth, offset 3 among the four named
    // objectives is elites, though closed to the hero.
    const std::vector<Case> cases = {
        {"the fixed sequence at the position", R"([{"key": "stat.floors", "values": [3]}, {"key": "stat.coins", "values": [40, 80]}])", 1,
         {"stat.coins"}, 0, "stat.coins", 40, 7},
        {"past it: not running, not of a running one's group (kills and floors are one), elites not open to the hero", "[]", 4,
         {"stat.kills"}, 0, "stat.coins", 250, 7},
        {"every one excluded by a group: one not running", R"([{"key": "stat.floors", "values": [3]}])", 1, {"stat.kills", "stat.coins"}, 0,
         "stat.floors", 3, 0},
        {"every one running: any named one, open or not", "[]", 3, {"stat.kills", "stat.floors", "stat.coins"}, 3, "stat.elites", 6, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        balance().Setting183 = JsonRead<AnyList>(c.fixed);
        // This count is the position in the fixed sequence. A position of 1 with a single entry is
        // already past its end, as in the third case.
        player().levelRecord.Event6Count = c.position;
        // Drops the goals the previous case added, leaving the one under test.
        player().goals.Goals.resize(1);
        for (const std::string& key : c.running)
        {
            player().goals.Goals.push_back(std::make_shared<Goal>());
            Run(key, *player().goals.Goals.back());
        }
        Own();
        Goal& g = goal(0);
        g.ObjectiveKey = "stat.kills";
        // Every mark is set beforehand, so the checks below fail if the refresh forgets to clear
        // one.
        g.Done = g.Claimable = g.Flagged = true;
        g.RewardAmount = 5;
        g.State = 1;
        player().goalFlag = false;
        assigned.clear();
        ScopedRandomSource random;
        // The queued number settles the pick among the candidates; the source is replaced for this
        // pass of the loop only.
        random.QueueInt(c.draw);

        GoalOps::Refresh(&player(), &g);
        EXPECT_EQ(g.ObjectiveKey, c.key);
        EXPECT_EQ(g.Target, c.target);
        // Progress counts from the stat's value at assignment: coins stands at 7 through
        // DefeatCount, the others here at 0.
        EXPECT_EQ(g.StartValue, c.start);
        EXPECT_EQ(g.RewardKey, "coins.small") << "the only entry with weight";
        // The 5 left from the old goal is gone; a fresh goal starts with no amount.
        EXPECT_EQ(g.RewardAmount, 0);
        EXPECT_FALSE(g.Done || g.Claimable || g.Flagged);
        EXPECT_EQ(g.State, 0);
        EXPECT_TRUE(player().goalFlag);
        ASSERT_EQ(assigned.size(), 1u);
        EXPECT_EQ(assigned[0].second, &g);
    }
    // Checked after four draws: a weight left altered by one of them would distort every later
    // draw.
    EXPECT_EQ(Core::ServiceRegistry::get_AreaLayouts().SpecialTable2->Entries[1].Weight, 2) << "the table's weights are put back";
}

// Two refreshes that choose no new objective, for different reasons: the first has none to choose
// from, the second belongs to a list whose objectives are set from outside.
TEST_F(DailyGoalWorld, WithoutNamedObjectivesADailyGoalStaysAsItIsAndAPromotionGoalOnlyStartsAgain)
{
    Goal& daily = goal(0);
    Run("stat.kills", daily);
    daily.Claimable = true;
    // No fixed sequence is set in this test either, so with the tables gone there is no source of
    // objectives left. The goal must then keep even its claimable mark, and no event is raised.
    balance().CycleTableByName = {};
    GoalOps::Refresh(&player(), &daily);
    EXPECT_EQ(daily.ObjectiveKey, "stat.kills");
    EXPECT_TRUE(daily.Claimable);
    EXPECT_TRUE(assigned.empty());
    EXPECT_TRUE(player().goalFlag) << "the player is still offered its goals";

    player().goalFlag = false;

    // A list apart from the player's own. Its goal keeps objective and target; only the start
    // value is read again, here 7, and the marks are cleared.
    GoalList promotion(2);
    promotion.set_Holder(&player());
    promotion.Goals.push_back(std::make_shared<Goal>());
    promotion.Refresh();
    Goal& fixed = *promotion.Goals[0];
    fixed.ObjectiveKey = "stat.coins";
    fixed.Target = 9;
    fixed.Claimable = fixed.Flagged = true;
    GoalOps::Refresh(&player(), &fixed);
    EXPECT_EQ(fixed.ObjectiveKey, "stat.coins");
    EXPECT_EQ(fixed.Target, 9);
    EXPECT_EQ(fixed.StartValue, 7);
    EXPECT_FALSE(fixed.Claimable || fixed.Flagged);
    // This single event is the promotion goal's; the daily refresh above raised none.
    EXPECT_EQ(assigned.size(), 1u);
    EXPECT_FALSE(player().goalFlag) << "only the player's own goals set it";
}

// Starting a goal here means starting the wait before its reward can be claimed. The wait grows
// with the number of goals already waiting, within two limits, and must not overflow.
TEST_F(DailyGoalWorld, StartingAGoalStartsItsClaimWaitScaledByTheOtherClaimableGoalsUpToTheSlotCount)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case
    {
        const char* what;
        int64_t wait;
        bool scaled;
        // Counted together with the goal being started: one other makes two waits.
        int32_t others;    // other goals already claimable
        int64_t left;      // their wait left
        bool counts;
        int64_t expected;
    };
    // Scaled, the wait is the smaller of two figures: the waits of all claimable goals, at most
    // three, and the longest wait left plus one more. With 100 and one other at 30 left that is
    // min(200, 130) = 130; with 500 left, min(200, 600) = 200. Three others would make four waits,
    // held at three, so 300. Doubling the largest 64-bit number would overflow, so the result
    // stays at that number.
    const std::vector<Case> cases = {
        {"the balance's wait", 100, false, 2, 500, false, 100},
        {"scaled: two waits, capped by the longest left plus one", 100, true, 1, 30, true, 130},
        {"scaled: two waits", 100, true, 1, 500, false, 200},
        {"scaled: never more waits than the slots", 100, true, 3, 1000, false, 300},
        {"scaled past the 64-bit range: the longest wait", kMax, true, 1, 10, false, kMax},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        player().goals.Goals.resize(1);
        for (int32_t i = 0; i < c.others; ++i)
        {
            auto other = std::make_shared<Goal>();
            other->Claimable = true;
            other->ClaimWait = c.left;
            // Completed at this very moment, so the whole of ClaimWait is still left.
            other->CompletionTime = clock->now;
            player().goals.Goals.push_back(other);
        }
        Own();
        balance().Setting185 = c.wait;
        balance().Setting191 = c.scaled;
        player().goalFlag = false;
        completed.clear();
        Goal& g = goal(0);
        // Clears what the previous case left while the goal stays the same object in the list. The
        // assignment replaces the owner as well, so it has to be set again.
        g = Goal{};
        g.set_Owner(&player().goals);
        // The operation takes the flag as a number, 1 or 0, and is done at its first step.
        EXPECT_FALSE(StartTimedEntryOp(model->player, player().goals.Goals[0], c.counts ? 1 : 0).Run()->MoveNext());
        EXPECT_EQ(g.ClaimWait, c.expected);
        EXPECT_EQ(g.CompletionTime, clock->now);
        EXPECT_TRUE(g.Claimable && g.Flagged);
        EXPECT_TRUE(player().goalFlag);
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0].goal, &g);
        EXPECT_EQ(completed[0].counts, c.counts);
    }

    // The same start on a goal outside the player's own list marks nothing claimable but still
    // announces the completion.
    GoalList promotion(2);
    promotion.set_Holder(&player());
    promotion.Goals.push_back(std::make_shared<Goal>());
    promotion.Refresh();
    completed.clear();
    TimedEntryOps::Start(&player(), promotion.Goals[0].get(), false);
    EXPECT_FALSE(promotion.Goals[0]->Claimable) << "only the player's own goals wait";
    EXPECT_EQ(completed.size(), 1u) << "the event is raised for every goal";
}

// Being done and having waited long enough are separate: the last argument decides whether
// finishing also ends the wait.
TEST_F(DailyGoalWorld, FinishingMarksAGoalDoneAndEndsTheWaitOnlyOfAClaimableGoalWhenAsked)
{
    Goal& waiting = goal(0);
    waiting.Claimable = true;
    waiting.ClaimWait = 600;
    waiting.CompletionTime = clock->now;
    // Without the request only the done mark changes.
    TimedEntryOps::Finish(&player(), &waiting, false);
    EXPECT_TRUE(waiting.Done);
    EXPECT_EQ(waiting.GetRemainingWait(), 600) << "done, still waiting";
    // The operation's 1 is that request. The wait drops to 0, but the goal stays claimable,
    // because the reward has not been taken yet.
    EXPECT_FALSE(FinishTimedEntryOp(model->player, player().goals.Goals[0], 1).Run()->MoveNext());
    EXPECT_EQ(waiting.GetRemainingWait(), 0);
    EXPECT_TRUE(waiting.Claimable) << "its reward can be taken";

    // This goal is not claimable, so there is no wait to end, and its ClaimWait is left alone even
    // though the request is made.
    Goal& running = goal(1);
    running.ClaimWait = 600;
    TimedEntryOps::Finish(&player(), &running, true);
    EXPECT_TRUE(running.Done);
    EXPECT_EQ(running.ClaimWait, 600) << "a goal that does not wait is not completed";
}

// The payment and the goal's next objective happen in one step within a floor entry. A save
// therefore holds either the unpaid goal with the old balance or the new goal with the new
// balance, and both lead to 45.
TEST_F(DailyGoalWorld, ADailyGoalsRewardIsPaidOnceItsWaitIsOverAndASaveOfEitherSideOfThePaymentPaysItOnceInAll)
{
    // Publish fills the seam that was just emptied; keptSeams puts the former content back at the
    // end of the test.
    GameplaySeams::GoalOps() = nullptr;
    GoalOps::Publish();
    // Brings the player to a known state: 5 gems, and a first goal worth 40 more whose wait of 600
    // s begins now.
    const auto start = [&](Player& p) {
        p.goalFlag = true;
        p.SetCurrency(CurrencyKind::Gems, 5);
        Goal& g = *p.goals.Goals.at(0);
        Run("stat.kills", g);
        g.RewardAmount = 40;
        g.Claimable = true;
        g.ClaimWait = 600;
        g.CompletionTime = clock->now;
    };
    start(player());
    // Written before the keeper exists, so this save surely holds the wait still running and 5
    // gems.
    const std::string beforeTheEnd = PlayerJson::Write(player());
    // The keeper does the paying: it answers the floor events raised below.
    const OrvanEngine::Ref<GoalKeeper> keeper = OrvanEngine::New<OrvanEngine::GameObject>("Goals")->AddComponent<GoalKeeper>();
    const int64_t began = clock->now;
    struct Step
    {
        const char* what;
        int64_t at;     // seconds after the wait began
        double gems;
        size_t paidLines;
    };
    // At 599 s one second is missing and the balance stays at 5. At 600 s the wait is over, the
    // limit included, and 5 + 40 = 45. At 900 s the goal already has another objective and nothing
    // is left to pay.
    const Step steps[] = {
        {"still waiting", 599, 5, 0},
        {"the wait is over", 600, 45, 1},
        {"found again on the next floor", 900, 45, 0},
    };
    std::string afterThePayment;
    for (const Step& s : steps)
    {
        clock->now = began + s.at;
        // A new capture for each step, so the lines counted are those of this step alone.
        ScriptLogCapture log;
        hub->RaiseFloorEntered(nullptr);
        EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), s.gems) << s.what;
        EXPECT_EQ(MessagesWith(log, "Daily goal: stat.kills pays its reward 40 of currency 2").size(), s.paidLines) << s.what;
        // Saved right after the floor entry that paid, before anything else can change the player.
        if (s.paidLines > 0)
            afterThePayment = PlayerJson::Write(player());
    }
    EXPECT_NE(goal(0).ObjectiveKey, "") << "the goal has its next objective";
    EXPECT_FALSE(goal(0).Claimable);

    // A save written after the payment holds the paid goal: loading it pays nothing more. One written
    // before the wait ended holds neither: loading it pays the reward once.
    struct Reload
    {
        const char* what;
        const std::string* save;
        double gems;
    };
    // The earlier save holds 5 gems and the unpaid goal, so loading it must add the 40; the later
    // one holds 45 and must add nothing. Both end at the same balance.
    const Reload reloads[] = {{"the save after the payment", &afterThePayment, 45}, {"the save before the wait ended", &beforeTheEnd, 45}};
    for (const Reload& r : reloads)
    {
        auto loaded = std::make_shared<Player>();
        PlayerJson::Read(*r.save, *loaded);
        // A loaded list gets its holder and its refresh just as in SetUp, before an event can
        // reach its goals.
        loaded->goals.set_Holder(loaded.get());
        loaded->goals.Refresh();
        // The keeper finds the player through the model, so replacing it here is enough. The
        // former player may end with this line, so no reference to its goals is used afterwards.
        model->player = loaded;
        // Both times lie past the 600 s. The first may pay, the second shows that it does not pay
        // again.
        for (int64_t at : {700, 1200})
        {
            clock->now = began + at;
            hub->RaiseFloorEntered(nullptr);
            EXPECT_EQ(loaded->GetCurrency(CurrencyKind::Gems), r.gems) << r.what << " at " << at;
        }
    }

    // A goal that holds nothing when its wait ends pays nothing and still gets its next objective.
    Goal& empty = *model->player->goals.Goals.at(1);
    Run("stat.floors", empty);
    empty.RewardKey.clear();
    empty.RewardAmount = 0;
    empty.Claimable = true;
    // A wait of 0 is over at once, so the next floor entry deals with this goal.
    empty.ClaimWait = 0;
    {
        ScriptLogCapture log;
        hub->RaiseFloorEntered(nullptr);
        EXPECT_TRUE(MessagesWith(log, "pays its reward").empty());
        // No longer claimable means the goal has moved on; had it stayed, each floor entry would
        // find it again.
        EXPECT_FALSE(empty.Claimable);
    }
    // Destroyed while the hub still exists, before TearDown clears the registries.
    OrvanEngine::Object::DestroyImmediate(keeper->get_gameObject());
}

// A single word is an index into the player's own goals. With a word before it, the index refers
// to a promotion list, which this player does not have.
TEST_F(DailyGoalWorld, TheConsoleWordsNameThePlayersGoalsByIndexAndASelectorWordAPromotionList)
{
    // The console operations are process-wide, so words registered earlier are dropped before
    // publishing.
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    // A fixed sequence of one entry makes the refreshed goal's objective predictable, whatever the
    // random source gives.
    balance().Setting183 = JsonRead<AnyList>(R"([{"key": "stat.coins", "values": [40]}])");
    // Takes any command built in place and runs it to its first stop; false means it has finished.
    // Building and running both lie inside the expectations of a throw, so either may raise the
    // error.
    const auto step = [](GameplayCommand&& command) { return command.Run()->MoveNext(); };
    EXPECT_FALSE(step(RefreshDailyGoalCommand({"1"})));
    EXPECT_EQ(goal(1).ObjectiveKey, "stat.coins");
    EXPECT_EQ(assigned.size(), 1u);
    EXPECT_FALSE(step(StartTimedEntryCommand({"1"})));
    EXPECT_TRUE(goal(1).Claimable);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_FALSE(step(FinishTimedEntryCommand({"1"})));
    EXPECT_TRUE(goal(1).Done);
    EXPECT_GT(goal(1).GetRemainingWait(), 0) << "the plain word does not complete";
    // Indexes start at 0 and the player has three goals, so 3 is the first one out of range.
    EXPECT_THROW(step(StartTimedEntryCommand({"3"})), OrvanEngine::ScriptException);
    EXPECT_THROW(step(FinishTimedEntryCommand({"unlocks", "0"})), OrvanEngine::ScriptException) << "the player holds no promotion lists";
    EXPECT_THROW(step(RefreshDailyGoalCommand({"second", "0"})), OrvanEngine::ScriptException);
    // The same goal keeper operations through their seam.
    GameplaySeams::GoalOps()->Assign(&player(), &goal(2));
    // The same fixed entry again: refreshing goal 1 did not move the position in the sequence.
    EXPECT_EQ(goal(2).ObjectiveKey, "stat.coins");
    // Publishing also filled these process-wide hooks, which keptSeams does not cover. They are
    // emptied by hand, or later tests would run with this test's operations.
    ConsoleOperations::Reset();
    CurrencyOps::LevelUpStep() = nullptr;
    ILootFacts::Current().reset();
    IFloorRollFacts::Current().reset();
    Player::RewardGrant() = nullptr;
}

// Needs no fixture, since the check takes both configurations as arguments. The whole list of
// problems is compared, so an extra, missing or reordered message fails as well.
TEST(DailyGoalData, TheCheckNamesEachBrokenObjectiveAndRewardEntry)
{
    struct Case
    {
        const char* what;
        const char* balance;
        const char* layouts;
        std::vector<std::string> problems;
    };
    // A reward table without faults, so the cases about objectives report only their own.
    const char* goodTable = R"({"SpecialTable2": {"Entries": [{"Name": "coins.small", "Weight": 1}]}})";
    // The reward table is demanded only if there is an objective to reward: the unflagged case
    // passes without one, the flagged case does not. A table that is present is checked even with
    // no objectives at all. Fixed entries are reported by index, as they may repeat a stat, and an
    // entry without values gets the same message as one that is a bare number.
    const std::vector<Case> cases = {
        {"sound", R"({"Setting183": [{"key": "stat.kills", "values": [5]}], "CycleTableByName": {"stat.coins": {"values": [1, 2], "flag": true}}})",
         goodTable, {}},
        {"an unflagged table is not an objective", R"({"CycleTableByName": {"stat.nothing": {"values": [], "flag": false}}})", "{}", {}},
        {"fixed entries", R"({"Setting183": [{"key": "stat.kills"}, {"key": "stat.none", "values": [5]}, {"key": "stat.kills", "values": [0.5]}, 3]})",
         goodTable,
         {"Daily goals: fixed objective 0 is not a key with a list of targets", "Daily goals: fixed objective 1 names stat.none, which is no stat",
          "Daily goals: fixed objective 2 has a target below 1", "Daily goals: fixed objective 3 is not a key with a list of targets"}},
        {"named objectives", R"({"CycleTableByName": {"stat.none": {"values": [2], "flag": true}, "stat.coins": {"values": [], "flag": true},
                                  "stat.kills": {"values": [3, 0], "flag": true}}})",
         goodTable,
         {"Daily goals: the objective stat.none is no stat", "Daily goals: the objective stat.coins has no targets",
          "Daily goals: the objective stat.kills has a target below 1"}},
        {"no reward table", R"({"CycleTableByName": {"stat.coins": {"values": [1], "flag": true}}})", "{}",
         {"Daily goals: the area layouts have no daily reward table"}},
        {"reward entries", "{}", R"({"SpecialTable2": {"Entries": [{"Name": "coins.none", "Weight": 0}]}})",
         {"Daily goals: the daily reward table has no weight", "Daily goals: the daily reward table names coins.none, which is no content definition"}},
    };
    for (const Case& c : cases)
    {
        // New objects for each case, so nothing one text filled in carries over to the next.
        BalanceConfig balance;
        JsonPopulate(c.balance, balance);
        AreaLayouts layouts;
        JsonPopulate(c.layouts, layouts);
        EXPECT_EQ(ConfigValidation::CheckDailyGoals(balance, layouts), c.problems) << c.what;
    }
}
// A mission goal pays its reward once, when a floor entry finds it at its target: the payment,
// the emptied goal and its finish are one step, so a save of either side pays it once in all.
// A goal of an ended event is finished without pay; an amount that is no number pays nothing.
TEST_F(DailyGoalWorld, AMissionGoalPaysItsRewardOnceItReachesItsTargetAndASaveOfEitherSidePaysItOnceInAll)
{
    GameplaySeams::GoalOps() = nullptr;
    GoalOps::Publish();
    // This seam is not among those the fixture keeps, so it is kept here until the end of the
    // test.
    KeptGlobals keptTable(GameplaySeams::StatDescriptors());
    GameplaySeams::StatDescriptors() = std::make_shared<StatDescriptorSeam>();
    // Adds a mission with a single kills goal under the given key and returns the goal, shared
    // with the record, so the test can look at it after the payment. Link comes after the record
    // is stored, so that the new record is tied to the player too.
    const auto mission = [&](Player& p, const std::string& key, int64_t end, double target, double reward) {
        auto record = std::make_shared<MissionRecord>();
        record->Key = key;
        record->End = end;
        auto g = std::make_shared<Goal>();
        g->ObjectiveKey = "stat.kills";
        g->Target = target;
        g->RewardAmount = reward;
        record->Goals.Goals.push_back(g);
        p.missions.ByKey.Set(key, record);
        p.missions.Link(&p);
        return g;
    };
    player().goalFlag = true;
    player().SetCurrency(CurrencyKind::Gems, 5);
    const std::shared_ptr<Goal> live = mission(player(), "event.a", clock->now + 1000, 3, 40);
    // Its event ended one second ago and its target is 1, so the first floor entry already finds
    // it reached.
    const std::shared_ptr<Goal> ended = mission(player(), "event.old", clock->now - 1, 1, 7);
    const OrvanEngine::Ref<GoalKeeper> keeper = OrvanEngine::New<OrvanEngine::GameObject>("Goals")->AddComponent<GoalKeeper>();
    struct Step
    {
        const char* what;
        int32_t kills;
        double gems;
        size_t paidLines, endedLines;
    };
    // With 2 kills the live goal lacks one, while the ended goal is finished without pay in this
    // same step. With 3 the live goal is reached and 5 + 40 = 45. With 9 both are finished, and
    // neither pays nor is reported again.
    const Step steps[] = {
        {"short of the target", 2, 5, 0, 1},
        {"at the target", 3, 45, 1, 0},
        {"found again on the next floor", 9, 45, 0, 0},
    };
    std::string beforeThePayment, afterThePayment;
    for (const Step& s : steps)
    {
        // The count behind stat.kills, the objective of both goals.
        player().levelRecord.Event6Count = s.kills;
        // Saved with the kills already at 3 but before the floor entry, so the goal is reached and
        // unpaid in it.
        if (s.paidLines > 0)
            beforeThePayment = PlayerJson::Write(player());
        ScriptLogCapture log;
        completed.clear();
        hub->RaiseFloorEntered(nullptr);
        EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), s.gems) << s.what;
        EXPECT_EQ(MessagesWith(log, "Mission goal: stat.kills of event.a is reached and pays its reward 40 of currency 2").size(), s.paidLines) << s.what;
        EXPECT_EQ(MessagesWith(log, "Mission goal: stat.kills of event.old is reached after its event ended; it pays nothing").size(), s.endedLines) << s.what;
        // Completions match payments in each step, so finishing the ended goal raises no
        // completion event.
        ASSERT_EQ(completed.size(), s.paidLines) << s.what;
        if (s.paidLines > 0)
        {
            EXPECT_EQ(completed[0].goal, live.get());
            EXPECT_TRUE(completed[0].counts);
            afterThePayment = PlayerJson::Write(player());
        }
    }
    // The finished state and the emptied amount are what a later save carries, so there is nothing
    // left to pay from it.
    EXPECT_EQ(live->State, 1);
    EXPECT_TRUE(live->Done);
    EXPECT_EQ(live->RewardAmount, 0);
    EXPECT_EQ(player().missions.ByKey.Get("event.a")->Goals.CompletedCount, 1);
    EXPECT_EQ(player().missions.ByKey.Get("event.old")->Goals.CompletedCount, 0) << "an ended event's goal does not count";
    EXPECT_EQ(ended->RewardAmount, 0);

    struct Reload
    {
        const char* what;
        const std::string* save;
    };
    for (const Reload& r : {Reload{"the save after the payment", &afterThePayment}, Reload{"the save before it", &beforeThePayment}})
    {
        auto loaded = std::make_shared<Player>();
        PlayerJson::Read(*r.save, *loaded);
        loaded->missions.Link(loaded.get());
        // Puts the target within reach in either save, so only the goal's own state decides
        // whether it pays.
        loaded->levelRecord.Event6Count = 3;
        model->player = loaded;
        // The first entry brings the earlier save from 5 to 45; the second shows that neither save
        // pays again.
        for (int floor = 0; floor < 2; ++floor)
        {
            hub->RaiseFloorEntered(nullptr);
            EXPECT_EQ(loaded->GetCurrency(CurrencyKind::Gems), 45) << r.what << ", floor " << floor;
        }
    }
    // Added to a balance, NaN would turn the balance itself into NaN, and since comparisons with
    // NaN are false, later price checks would go wrong as well.
    const std::shared_ptr<Goal> odd = mission(*model->player, "event.b", clock->now + 1000, 1, std::numeric_limits<double>::quiet_NaN());
    // An amount that is no number (a hostile save) pays nothing, with a warning; the goal is still finished.
    ScriptLogCapture log;
    hub->RaiseFloorEntered(nullptr);
    EXPECT_EQ(model->player->GetCurrency(CurrencyKind::Gems), 45);
    // The refused amount is reported first; the goal then finishes like one that never had a
    // reward, which the next message shows.
    EXPECT_EQ(MessagesWith(log, "Mission goal: stat.kills holds a reward amount that is no number; it is not paid").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Mission goal: stat.kills of event.b is reached, with no reward").size(), 1u);
    // Finished despite the bad amount, so later floor entries do not meet it again.
    EXPECT_EQ(odd->State, 1);
}
} // namespace
} // namespace Game::test
