// Goals, goal lists and the goal keeper: list sizes and owners, waits (also
// with stored times far apart), ordering, and the keeper assigning and
// completing goals from events raised on the hub.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/GameplayFakes.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Fixture for goals held in a player's list. SetUp installs a fresh fake, points it at the player
// and gives the player's list its holder, so a test can fill the list with AddGoal and read
// fake->calls to see which assignments, completions and rewards were requested. Tests that drive
// goals through events call StartKeeper first and then raise events on the hub it returns; the
// others call the goal and list methods directly.
struct Goals : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        fake = FakeGameplay::Install();
        fake->player = &player;
        // Refresh throws the null-reference error on a list without a holder, so this must come
        // before any test refreshes the player's list.
        player.goals.set_Holder(AsPlayer(player));
    }
    void TearDown() override
    {
        // Null in tests that never called StartKeeper. The keeper is destroyed first, while the
        // hub, the fake and the world it works with still exist.
        if (keeperObject)
            OrvanEngine::Object::DestroyImmediate(keeperObject);
        ServiceRegistry::ClearEvents();
        FakeGameplay::Uninstall();
        fake.reset();
        GameWorld::TearDown();
    }
    // Sets the owner directly, so the goal is usable without a Refresh. An empty key means a goal
    // with no objective yet. The returned pointer shares ownership, so a test can still inspect
    // the goal after the list has dropped it.
    std::shared_ptr<Goal> AddGoal(GoalList& list, const std::string& key = "")
    {
        auto g = std::make_shared<Goal>();
        g->ObjectiveKey = key;
        list.Goals.push_back(g);
        g->set_Owner(&list);
        return g;
    }
    // A hub in the registry and an enabled keeper on it.
    IGameEvents& StartKeeper()
    {
        // The hub has to be registered before the keeper component is added. The registry also
        // keeps the hub alive for the returned reference, which is valid until TearDown clears the
        // events.
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        keeperObject = OrvanEngine::New<OrvanEngine::GameObject>("Goals");
        keeper = keeperObject->AddComponent<GoalKeeper>();
        return *ServiceRegistry::get_Events();
    }

    std::shared_ptr<FakeGameplay> fake;
    FakePlayer player;
    OrvanEngine::Ref<OrvanEngine::GameObject> keeperObject;
    OrvanEngine::Ref<GoalKeeper> keeper;
};
} // namespace

TEST_F(Goals, RefreshKeepsThreeSlotsOnThePlayersListAndOwnsEveryGoal)
{
    GoalList& mine = player.goals;
    for (int i = 0; i < 5; ++i)
        AddGoal(mine, "g" + std::to_string(i));
    // A second owner keeps the fifth goal alive after Refresh cuts the list from five to three, so
    // its cleared owner can be read.
    const std::shared_ptr<Goal> dropped = mine.Goals[4];
    mine.Refresh();
    ASSERT_EQ(mine.Goals.size(), 3u);
    EXPECT_EQ(mine.Goals[2]->ObjectiveKey, "g2") << "the first three stay";
    EXPECT_EQ(dropped->get_Owner(), nullptr);

    // In mode 1 a short list is padded: zero goals become three, each owned by the list and
    // without an objective.
    GoalList empty(1);
    empty.set_Holder(AsPlayer(player));
    empty.Refresh();
    ASSERT_EQ(empty.Goals.size(), 3u);
    for (const auto& g : empty.Goals)
    {
        EXPECT_EQ(g->get_Owner(), &empty);
        EXPECT_EQ(g->get_ListMode(), 1);
        EXPECT_TRUE(g->ObjectiveKey.empty());
    }

    GoalList promotion(2);
    promotion.set_Holder(AsPlayer(player));
    // These goals are pushed without an owner, so the check on the last one proves that Refresh
    // itself sets owners. A mode 2 list keeps all five.
    for (int i = 0; i < 5; ++i)
        promotion.Goals.push_back(std::make_shared<Goal>());
    promotion.Refresh();
    EXPECT_EQ(promotion.Goals.size(), 5u);
    EXPECT_EQ(promotion.Goals[4]->get_Owner(), &promotion);

    // A goal reads its mode through its owner, so one without an owner throws instead of returning
    // a default.
    EXPECT_THROW(Goal().get_ListMode(), OrvanEngine::NullReferenceException);
    GoalList noHolder(2);
    noHolder.Goals.push_back(std::make_shared<Goal>());
    EXPECT_THROW(noHolder.Refresh(), OrvanEngine::NullReferenceException);
}

TEST_F(Goals, AGoalThatOutlivesItsListLosesItsOwner)
{
    // A screen or an event payload may keep a goal after its list (a finished
    // promotion event's) is gone: the goal must not point at the freed list.
    std::shared_ptr<Goal> kept, moved;
    auto other = std::make_unique<GoalList>(2);
    {
        // The inner block ends this list's life while both goals live on outside it. At that point
        // the list clears the owner of its goals, but only where the owner is still this list.
        GoalList promotion(2);
        promotion.set_Holder(AsPlayer(player));
        kept = AddGoal(promotion, "a");
        moved = AddGoal(promotion, "b");
        promotion.Refresh();
        moved->set_Owner(other.get());   // taken over by another list meanwhile
    }
    EXPECT_EQ(kept->get_Owner(), nullptr);
    EXPECT_THROW(kept->get_ListMode(), OrvanEngine::NullReferenceException);
    EXPECT_EQ(moved->get_Owner(), other.get()) << "only goals the list still owns are let go";
}

TEST_F(Goals, RefreshCapsRunningWaitsOnceThePlayerHasGoals)
{
    // The cap lowers ClaimWait itself, from 900 to 600, so the two cases that must leave it alone
    // run first.
    auto g = AddGoal(player.goals, "kills");
    g->Claimable = true;
    g->ClaimWait = 900;
    player.goals.Refresh();
    EXPECT_EQ(g->ClaimWait, 900) << "no goal flag yet";
    player.goalFlag = true;
    fake->capOff = true;
    player.goals.Refresh();
    EXPECT_EQ(g->ClaimWait, 900) << "the balance switch turns the cap off";
    fake->capOff = false;
    player.goals.Refresh();
    EXPECT_EQ(g->ClaimWait, 600);
}

TEST_F(Goals, RemainingWaitCountsFromTheCompletionTime)
{
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
    struct Case
    {
        bool claimable;
        int64_t completedAgo;   // now - CompletionTime
        int64_t wait;
        int64_t remaining;
    };
    const Case cases[] = {
        {true, 100, 60, 0},    {true, 100, 300, 200}, {true, -500, 300, 300},   // a future completion: no time passed
        {false, 0, 300, 0},    {true, 0, 0, 0},       {true, 10, -5, 0},
    };
    // Remaining wait is ClaimWait minus the time since completion, with neither the elapsed time
    // nor the result going below zero. With 300 to wait and 100 passed, 200 remain; with 60 to
    // wait, 0 remain. A goal that is not claimable gives 0 whatever its wait.
    for (const Case& c : cases)
    {
        Goal g;
        g.Claimable = c.claimable;
        g.ClaimWait = c.wait;
        g.CompletionTime = fake->now - c.completedAgo;
        EXPECT_EQ(g.GetRemainingWait(), c.remaining) << c.completedAgo << " s ago, wait " << c.wait;
    }
    // Stored times at the ends of the range neither wrap nor trap.
    Goal far;
    far.Claimable = true;
    far.ClaimWait = kMax;
    far.CompletionTime = kMin;
    EXPECT_EQ(far.GetRemainingWait(), 0);
    far.CompletionTime = kMax;
    // The difference now minus completion lies far below the int64 range. Plain wrapping would
    // turn it into 1 and give kMax - 1; treated as no time passed, the full wait remains.
    fake->now = kMin;
    EXPECT_EQ(far.GetRemainingWait(), kMax);
}

TEST_F(Goals, ListCountsWaitsAndTargets)
{
    GoalList& list = player.goals;
    EXPECT_EQ(list.GetShortestWait(), 0);
    EXPECT_EQ(list.GetLongestWait(), 0);
    EXPECT_TRUE(list.AllClaimable()) << "an empty list";
    auto a = AddGoal(list, "kills");
    auto b = AddGoal(list, "floors");
    auto c = AddGoal(list);
    EXPECT_EQ(list.GetShortestWait(), 0) << "none claimable";
    a->Claimable = b->Claimable = true;
    // Completed right now, so no time has passed and each remaining wait equals its ClaimWait.
    a->CompletionTime = b->CompletionTime = fake->now;
    a->ClaimWait = 50;
    b->ClaimWait = 80;
    b->Flagged = true;
    EXPECT_EQ(list.GetShortestWait(), 50);
    EXPECT_EQ(list.GetLongestWait(), 80);
    // The goal passed in is left out, which leaves b; the third goal is not claimable.
    EXPECT_EQ(list.CountOtherClaimable(a.get()), 1);
    EXPECT_EQ(list.CountUnflagged(), 2);
    EXPECT_TRUE(list.AnyClaimable());
    EXPECT_FALSE(list.AllClaimable());

    // Running goals and the ones whose measured value reached the target.
    a->Claimable = false;
    // Progress counts from StartValue, so the target is reached at 10 + 5 = 15, exactly the
    // measured value set below. Only a is running: b is still claimable and the third goal has no
    // objective.
    a->StartValue = 10;
    a->Target = 5;
    fake->statValue = 15;
    EXPECT_EQ(list.CountRunning(), 1);
    EXPECT_EQ(list.CountReached(), 1);
    EXPECT_EQ(list.FindReached(), a.get());
    a->State = 1;
    EXPECT_EQ(list.FindReached(), nullptr) << "ready for a new objective: not running";
    (void)c;

    GoalList promotion(2);
    // The largest int32 stands for no fixed target; the player's own list needs 5 completions.
    EXPECT_EQ(promotion.GetTargetCount(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(list.GetTargetCount(), 5);
    EXPECT_EQ(GoalList(7).GetTargetCount(), std::numeric_limits<int32_t>::max());

    // Completion asks the app bootstrap first; without one, the null-reference error.
    EXPECT_THROW(promotion.IsComplete(), OrvanEngine::NullReferenceException);
    OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
    EXPECT_FALSE(promotion.IsComplete()) << "an empty promotion list is never complete";
    list.CompletedCount = 5;
    EXPECT_TRUE(list.IsComplete());
    // The registry lets go of the bootstrap before its object is destroyed, so it is not left
    // holding a destroyed component.
    Core::ServiceRegistry::ClearAppBootstrap();
    OrvanEngine::Object::DestroyImmediate(app);
}

TEST_F(Goals, ProgressRewardsAndOrder)
{
    Goal g;
    g.ObjectiveKey = "unknown";
    g.Target = 12;
    double current = 0;
    // An objective that is not recognised gives no progress, and the current value is filled with
    // the target.
    EXPECT_EQ(g.GetProgress(AsPlayer(player), current), 0.0f);
    EXPECT_EQ(current, 12);
    g.ObjectiveKey = "kills";
    g.StartValue = 2;
    g.Target = 8;
    fake->statValue = 6;
    // (6 - 2) / 8 = 0.5, while the current value is the raw measurement 6, not the 4 gained since
    // the start.
    EXPECT_FLOAT_EQ(g.GetProgress(AsPlayer(player), current), 0.5f);
    EXPECT_EQ(current, 6);
    // Done overrides the measurement, which is still only half way.
    g.Done = true;
    EXPECT_EQ(g.GetProgress(AsPlayer(player), current), 1.0f);

    Reward* reward = reinterpret_cast<Reward*>(&g);   // never looked into by the fake
    g.AddRewards(AsPlayer(player), *reward);
    EXPECT_TRUE(fake->calls.empty()) << "no item, no amount";
    g.RewardKey = "chest";
    g.RewardAmount = 25;
    g.AddRewards(AsPlayer(player), *reward);
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"item chest", "amount 2 25.000000"}));

    // None of these goals is claimable, so their remaining waits would all be 0: the order comes
    // from the stored ClaimWait. Shorter waits go first, then goals with an objective, then the
    // objective's name.
    Goal shortWait, longWait, emptyShort, other;
    shortWait.ClaimWait = 10;
    shortWait.ObjectiveKey = "b";
    longWait.ClaimWait = 20;
    emptyShort.ClaimWait = 10;
    other.ClaimWait = 10;
    other.ObjectiveKey = "a";
    EXPECT_EQ(shortWait.CompareTo(&longWait), -1);
    EXPECT_EQ(longWait.CompareTo(&shortWait), 1);
    EXPECT_EQ(shortWait.CompareTo(&emptyShort), -1) << "an objective first";
    EXPECT_EQ(emptyShort.CompareTo(&shortWait), 1);
    EXPECT_EQ(other.CompareTo(&shortWait), -1) << "then by objective";
    EXPECT_EQ(emptyShort.CompareTo(&emptyShort), 0);
    EXPECT_THROW(shortWait.CompareTo(nullptr), OrvanEngine::NullReferenceException);
}

TEST_F(Goals, ReassignmentSkipsGoalsTheCycleTableFlags)
{
    AddGoal(player.goals, "kills");
    AddGoal(player.goals, "floors");
    AddGoal(player.goals);
    fake->flaggedNames = {"floors"};
    player.goals.ReassignDisabled();
    // Only the first goal is assigned anew: the second is flagged and the third has no objective
    // to replace.
    EXPECT_EQ(fake->calls, std::vector<std::string>{"assign 0"});

    GoalList promotion(2);
    AddGoal(promotion, "kills");
    promotion.ReassignDisabled();
    EXPECT_EQ(fake->calls.size(), 1u) << "only the player's own list";
}

TEST_F(Goals, TheKeeperCountsCompletionsAndRestartsWaitsAfterAClockStepBack)
{
    IGameEvents& events = StartKeeper();
    auto a = AddGoal(player.goals, "kills");
    auto b = AddGoal(player.goals, "floors");
    // The last argument decides whether the completion counts; with false the counter stays at 0.
    events.RaiseGoalCompleted(AsPlayer(player), a.get(), false);
    EXPECT_EQ(player.goals.CompletedCount, 0);
    events.RaiseGoalCompleted(AsPlayer(player), a.get(), true);
    events.RaiseGoalCompleted(AsPlayer(player), b.get(), true);
    EXPECT_EQ(player.goals.CompletedCount, 2);

    // The braces copy the shared pointers, not the goals, so these writes reach a and b
    // themselves.
    for (auto& g : {a, b})
    {
        g->Claimable = true;
        g->ClaimWait = 300;
        g->CompletionTime = 5;
    }
    events.RaiseClockRewound(3600);
    EXPECT_TRUE(fake->calls.empty()) << "no goal flag: nothing";
    player.goalFlag = true;
    events.RaiseClockRewound(3600);
    // Every wait is cleared before the first completion.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"complete 0 wait 0", "complete 1 wait 0"}));
    // The stale completion time of 5 is replaced by the present time.
    EXPECT_EQ(a->CompletionTime, fake->now);
    EXPECT_FALSE(b->Claimable);

    // Disabled, the keeper hears nothing.
    keeper->set_enabled(false);
    events.RaiseGoalCompleted(AsPlayer(player), a.get(), true);
    EXPECT_EQ(player.goals.CompletedCount, 2);
}

TEST_F(Goals, TheKeeperAssignsGoalsOnFloorEntryOnceThePlayerIsEligible)
{
    IGameEvents& events = StartKeeper();
    auto empty = AddGoal(player.goals);
    auto running = AddGoal(player.goals, "kills");
    auto waited = AddGoal(player.goals, "floors");
    waited->Claimable = true;
    waited->ClaimWait = 60;
    // 61 seconds have passed against a wait of 60, so this goal is just past its wait and due for
    // a new objective.
    waited->CompletionTime = fake->now - 61;
    // Held by pointer so that the list keeps its address if the vector grows; its goals store that
    // address as their owner.
    player.promotions.push_back(std::make_unique<GoalList>(2));
    AddGoal(*player.promotions[0]);

    events.RaiseFloorEntered(nullptr);
    EXPECT_TRUE(fake->calls.empty()) << "not eligible yet";
    events.RaiseGameReady();
    EXPECT_FALSE(player.goalFlag) << "not past the start";
    player.pastStart = true;
    // Eligibility is worked out when the game-ready event arrives, so changing pastStart has no
    // effect until it is raised again.
    events.RaiseGameReady();
    EXPECT_TRUE(player.goalFlag);

    fake->hasConfig = false;
    events.RaiseFloorEntered(nullptr);
    EXPECT_TRUE(fake->calls.empty()) << "no configuration: nothing";
    fake->hasConfig = true;
    events.RaiseFloorEntered(nullptr);
    // The numbers are positions within a list: the goal without an objective, then the one whose
    // wait is over, then the promotion's goal. Position 1 is missing because that goal is still
    // running.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"assign 0", "assign 2", "assign 0"}));
    EXPECT_EQ(empty->ObjectiveKey, "kills");
    EXPECT_EQ(player.promotions[0]->Goals[0]->ObjectiveKey, "kills");

    // Reassignment runs only when the player asks for it.
    fake->calls.clear();
    keeper->ReassignIfAsked();
    EXPECT_TRUE(fake->calls.empty());
    player.reassign = true;
    keeper->ReassignIfAsked();
    EXPECT_EQ(fake->calls.size(), 3u);
    (void)running;

    // Without a game model the steps fail with the null-reference error.
    ServiceRegistry::set_Game(nullptr);
    // The error passes through the hub to whoever raised the event.
    EXPECT_THROW(events.RaiseGameReady(), OrvanEngine::NullReferenceException);
}
} // namespace Game::test
