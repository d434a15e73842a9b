// Character movement: the mover's turn-then-walk, its ground rule and height,
// the knock-back slide, the path follower's re-plan intervals and the node tags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Characters/CharacterNodeTagger.h"
#include "Game/Gameplay/Characters/PathFollower.h"
#include "Game/Gameplay/Characters/PhysicsQueries.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Tests/FightTestWorld.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using MovementWorld = FightWorld;

// 51 degrees gives cos(25.5) = 0.9026 and walks; 52.5 gives cos(26.25) = 0.8969 and stays. The two
// cases sit close around the limit, so a small change of the threshold fails here.
TEST_F(MovementWorld, ACharacterTurnsInPlaceUntilItFacesWithinAboutFiftyTwoDegreesThenWalks)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::scripttest::RunTestFrame();   // a frame time for the moves below
    struct Case
    {
        float degrees;
        bool moves;
    };
    // The threshold is 0.9 on |dot| of the rotations: cos(half angle) = 0.9 at 51.68 degrees.
    for (const Case k : {Case{40.0f, true}, Case{51.0f, true}, Case{52.5f, false}, Case{90.0f, false}, Case{170.0f, false}})
    {
        CharacterRef c = Add("walker", 0, 0, false);
        c->Mover->turnRate = 0.0f;   // no turning this frame: the angle alone decides
        const float rad = k.degrees * 3.14159265f / 180.0f;
        // The angle is measured from +z, the forward of an unturned character, towards +x: 0
        // degrees is (0, 0, 1) and 90 is (1, 0, 0).
        const OrvanEngine::Vector3 facing(std::sin(rad), 0, std::cos(rad));
        // The first three numbers are the movement asked for, two long along the facing given by
        // the last three. SetPlacement leaves the spot that At reads alone, so a change from the
        // origin comes from Update.
        CharacterOps::SetPlacement(c.get(), facing.x * 2, 0, facing.z * 2, facing.x, facing.y, facing.z);
        c->Mover->Update();
        const bool moved = At(c) != OrvanEngine::Vector3(0, 0, 0);
        EXPECT_EQ(moved, k.moves) << k.degrees << " degrees";
    }
}

TEST_F(MovementWorld, OnlyThePlayersSideStepsOffTheGroundAndEveryMoveEndsOnTheGroundHeight)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::scripttest::RunTestFrame();
    // A height other than the 0 the characters start on, so finding it in p.y shows that the move
    // wrote it.
    floor->battlefield->groundHeight = 0.75f;
    // Ground only for x below 1: a step past it finds nothing under the step point.
    FightGround() = [](const OrvanEngine::Vector3& p) { return p.x < 1.0f; };
    struct Case
    {
        bool playerSide, instantTurn;
        float startX;
        bool moves;
    };
    // From 0 the enemy's step stays on ground; from 0.99 it would pass x = 1 and is refused. The
    // player's side makes that same step, but loses the exemption with an instant turn, as the
    // last case shows.
    for (const Case k : {Case{false, false, 0.0f, true}, Case{false, false, 0.99f, false}, Case{true, false, 0.99f, true}, Case{true, true, 0.99f, false}})
    {
        CharacterRef c = Add(k.playerSide ? "hero" : "enemy", k.startX, 0, k.playerSide);
        c->Mover->instantTurn = k.instantTurn;
        CharacterOps::SetPlacement(c.get(), 1, 0, 0, 1, 0, 0);
        // Already looking along the movement, the character passes the turn-before-walk rule,
        // which leaves the ground rule as the reason for a refused step.
        c->Mover->get_Transform()->set_rotation(OrvanEngine::Quaternion::LookRotation(OrvanEngine::Vector3(1, 0, 0)));
        c->Mover->Update();
        const OrvanEngine::Vector3 p = At(c);
        EXPECT_EQ(p.x != k.startX, k.moves) << "player side " << k.playerSide << ", snap " << k.instantTurn << ", from " << k.startX;
        if (k.moves)
        {
            EXPECT_FLOAT_EQ(p.y, 0.75f) << "the height is pinned to the floor's ground";
        }
    }
}

TEST_F(MovementWorld, AnInstantTurnReachesTheFacingInOneFrame)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    CharacterRef c = Add("snap", 0, 0, true);
    c->Mover->instantTurn = true;
    CharacterOps::SetPlacement(c.get(), 0, 0, 0, -1, 0, 0);
    c->Mover->Update();
    // A quaternion and its negative are the same rotation, so the sign of the dot is dropped.
    // Above 0.9999 the two rotations differ by less than about 1.7 degrees.
    EXPECT_GT(std::abs(OrvanEngine::Quaternion::Dot(c->Mover->get_Transform()->get_rotation(), OrvanEngine::Quaternion::LookRotation(OrvanEngine::Vector3(-1, 0, 0)))),
              0.9999f);
    EXPECT_TRUE(c->Mover->IsFacingTarget());
}

// Each step keeps 1 - 5 * 0.02 = 0.9 of the speed: 35, 31.5, 28.35 and so on. The next value would
// be about 20.67, but the slide is cut to 0 after five steps instead of running down.
TEST_F(MovementWorld, AKnockBackOnATwoHundredthsStepSlidesThirtyFiveThenSlowsByATenthAndStops)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    // The expected speeds hold for this step length alone, because the loss per step is
    // proportional to it.
    OrvanEngine::Time::set_fixedDeltaTime(0.02f);
    CharacterRef c = Add("pushed", 0, 0, false);
    std::vector<float> speeds;
    float firstZ = 0;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_CharacterPlacementChanged(GameEvent035Handler::Lambda([&](Character* who) {
        // The event is raised on the shared hub for whichever character changes, so others are
        // filtered out.
        if (who != c.get())
            return;
        if (speeds.empty())
            firstZ = who->Position.z;
        // Position holds the slide's velocity here, not a point in the world, so its length is the
        // speed. The length loses the direction, which is why the first z is kept separately.
        speeds.push_back(who->Position.get_magnitude());
    }));
    // The coroutine is stepped by hand through MoveNext, with no frames run. A recovery of 0
    // leaves no wait after the slide.
    OrvanEngine::Enumerator slide = c->Mover->Knockback(0);
    int32_t steps = 0;
    while (slide->MoveNext())
    {
        // Resuming on the physics step ties the slowdown to fixedDeltaTime; another kind of wait
        // would make the slide depend on the frame rate.
        EXPECT_NE(dynamic_cast<OrvanEngine::WaitForFixedUpdate*>(slide->get_Current().Get()), nullptr);
        ASSERT_LT(++steps, 20);
    }
    // An assert, since the loop below reads six entries and would run past the end of a shorter
    // list.
    ASSERT_EQ(speeds.size(), 6u) << "five slide steps, then standing still";
    const float expected[] = {35.0f, 31.5f, 28.35f, 25.515f, 22.9635f, 0.0f};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(speeds[i], expected[i], 0.01f) << "step " << i;
    EXPECT_LT(firstZ, 0.0f) << "backwards from the forward +z";
}

TEST_F(MovementWorld, AKnockBackWithRecoveryWaitsUntilTheCharacterLosesHealth)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::Time::set_fixedDeltaTime(0.02f);
    CharacterRef c = Add("pushed", 0, 0, false);
    OrvanEngine::Enumerator slide = c->Mover->Knockback(0.1f);
    // These five calls use up the slide steps, so the next MoveNext lands in the recovery wait.
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(slide->MoveNext());
    ASSERT_TRUE(slide->MoveNext()) << "the recovery wait follows the slide";
    // A second round with unchanged health still waits; no frame is run in between, so the health
    // loss below is what ends it.
    ASSERT_TRUE(slide->MoveNext());
    c->Health -= 1;
    EXPECT_FALSE(slide->MoveNext()) << "a hit ends the wait at once";
}

TEST_F(MovementWorld, TheMovementTimerIsFullWhileStandingAndRunsOutAfterItsDurationOfMoving)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    CharacterRef c = Add("walker", 0, 0, false);
    c->ActionTimer.Restart(0.1f);
    c->Mover->FixedUpdate();
    EXPECT_FALSE(c->ActionTimer.get_IsFinished());
    // A movement that is not zero is what makes the timer run; the fixed update before this had
    // none.
    CharacterOps::SetPlacement(c.get(), 0, 0, 1, 0, 0, 1);
    for (int32_t i = 0; i < 10; ++i)
        c->Mover->FixedUpdate();
    EXPECT_TRUE(c->ActionTimer.get_IsFinished());
}

TEST_F(MovementWorld, DecelerateShortensTheLengthAndNeverReversesIt)
{
    struct Case
    {
        float length, factor, dt, expected;
    };
    // 35 loses 35 * 5 * 0.02 = 3.5. In the second case factor times dt is 100, which unclamped
    // would turn 10 into -990, so the result stops at 0. A zero vector must stay zero and not
    // become NaN through a division by its length.
    for (const Case k : {Case{35, 5, 0.02f, 31.5f}, Case{10, 100, 1, 0}, Case{0, 5, 0.02f, 0}})
    {
        OrvanEngine::Vector3 v(0, 0, k.length);
        PhysicsQueries::Decelerate(v, k.factor, k.dt);
        EXPECT_NEAR(v.z, k.expected, 1e-4f) << k.length << " " << k.factor;
    }
}

TEST_F(MovementWorld, PathsAreReplannedOftenForThePlayersSideAndSeldomForOthers)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    struct Case
    {
        bool playerSide;
        float draw, expected;
    };
    for (const Case k : {Case{true, 0.1f, 0.1f}, Case{true, 0.3f, 0.3f}, Case{false, 1.25f, 1.25f}, Case{false, 1.5f, 1.5f}})
    {
        CharacterRef c = Add("planner", 0, 0, k.playerSide);
        CharacterOps::SetTarget(c.get(), nullptr, OrvanEngine::Vector3(3, 0, 3));
        PathFollower& follower = *c->Mover->get_Follower();
        ScopedRandomSource random;
        // The queued number stands in for the random draw, and the request must use it unchanged
        // as the interval in seconds.
        random.QueueFloat(k.draw);
        // nextReplanTime is a point on the fixed clock, not a duration, so the time is read before
        // the request and subtracted.
        const float now = OrvanEngine::Time::get_fixedTime();
        follower.RequestPath(3, 0, 3);
        EXPECT_FLOAT_EQ(follower.nextReplanTime - now, k.expected) << (k.playerSide ? "player side" : "other");
    }
}

TEST_F(MovementWorld, AFollowerWithoutTargetOrPointAsksForNoPath)
{
    CharacterRef c = Add("idle", 0, 0, false);
    PathFollower& follower = *c->Mover->get_Follower();
    // A re-plan time of 0 is already due, so the missing goal is what holds the request back.
    follower.nextReplanTime = 0;
    follower.FixedUpdate();
    EXPECT_EQ(follower.nextReplanTime, 0.0f) << "nothing scheduled: no request was made";
}

// A five by five graph around the origin, with nodes one unit apart and no obstacles. The probe is
// a member of the fixture and the graph gets just its address, so it has to outlive the scan.
struct TaggerWorld : FightWorld
{
    OrvanEngine::Ref<Pathfinding::PathfindingSystem> system;
    OrvanEngine::Ref<CharacterNodeTagger> tagger;
    struct FlatGround final : Pathfinding::GraphCollisionProbe
    {
        bool CheckSphere(const OrvanEngine::Vector3&, float, int32_t) override { return false; }
        bool Raycast(const OrvanEngine::Vector3& o, const OrvanEngine::Vector3&, float, int32_t, OrvanEngine::Vector3& p) override
        {
            p = OrvanEngine::Vector3(o.x, 0, o.z);
            return true;
        }
    } ground;
    void SetUp() override
    {
        FightWorld::SetUp();
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("graph");
        made.push_back(go);
        system = go->AddComponent<Pathfinding::PathfindingSystem>();
        // Scan asks the probe about ground and obstacles, so the probe has to be in place before
        // it.
        system->SetCollisionProbe(&ground);
        OrvanEngine::Ref<Pathfinding::GridGraph> g = system->AddGridGraph();
        g->width = 5;
        g->depth = 5;
        g->center = OrvanEngine::Vector3(0, 0, 0);
        system->Scan();
        tagger = go->AddComponent<CharacterNodeTagger>();
    }
    void TearDown() override
    {
        tagger = nullptr;
        system = nullptr;
        FightWorld::TearDown();
    }
    // Answers for the node nearest to the point, so a point between nodes or off the graph still
    // gives a tag.
    int32_t TagAt(float x, float z) { return system->GetNearest(OrvanEngine::Vector3(x, 0, z)).node->get_tag(); }
};

TEST_F(TaggerWorld, ACharacterOffTheGroundIsPutBackOnTheNearestFreeNodeOfTheFloorsGraph)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::scripttest::RunTestFrame();
    floor->battlefield->pathfinding = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(system.Get());
    // Ground only for x below 3, the graph's nodes at -2 ... 2.
    FightGround() = [](const OrvanEngine::Vector3& p) { return p.x < 3.0f; };
    // Deliberately between nodes: coming back unchanged proves that a grounded character is not
    // snapped to the graph.
    CharacterRef grounded = Add("grounded", 1.3f, 0.2f, false);
    CharacterRef lost = Add("lost", 6.3f, 0.2f, false);
    CharacterRef crowded = Add("crowded", 6.3f, -1.8f, false);
    TakenPoints().push_back(OrvanEngine::Vector3(2, 0, -2));
    for (const CharacterRef& c : {grounded, lost, crowded})
        c->Mover->FixedUpdate();
    EXPECT_EQ(At(grounded), OrvanEngine::Vector3(1.3f, 0, 0.2f)) << "ground under it: left alone";
    EXPECT_EQ(At(lost), OrvanEngine::Vector3(2, 0, 0)) << "the nearest walkable node";
    const OrvanEngine::Vector3 moved = At(crowded);
    EXPECT_NE(moved, OrvanEngine::Vector3(2, 0, -2)) << "that node is taken";
    EXPECT_EQ(system->GetNearest(moved).position, moved) << "a free spot one ring out, still on a node";
    // One ring out is 1 straight or about 1.41 diagonally, so 1.5 admits both and refuses the
    // second ring at 2.
    EXPECT_LE(OrvanEngine::Vector3::Distance(moved, OrvanEngine::Vector3(2, 0, -2)), 1.5f);
}

// Both enemies are nearest to the node at the origin, so their rings coincide: the list holds 9
// entries, not 18.
TEST_F(TaggerWorld, TwoEnemiesOnOneNodeTagItOnceAndOthersKeepTheFirstTagTheyGet)
{
    Add("enemy a", 0, 0, false);
    Add("enemy b", 0.1f, 0.1f, false);
    tagger->Refresh();
    EXPECT_EQ(TagAt(0, 0), CharacterNodeTagger::kOtherTag);
    // The node and its eight neighbours, each once.
    EXPECT_EQ(tagger->tagged.size(), 9u);
    EXPECT_EQ(TagAt(1, 1), CharacterNodeTagger::kOtherTag) << "an enemy tags the nodes around it";
}

// The hero's node (1, 0) lies in the ring around the enemy at the origin. Characters are handled
// in list order and a tagged node is skipped, so whoever was added first decides its tag.
TEST_F(TaggerWorld, AHeroTagsItsOwnNodeOnlyAndAnEnemyBeforeItWins)
{
    struct Case
    {
        bool heroFirst;
        int32_t heroNode;
    };
    for (const Case k : {Case{true, CharacterNodeTagger::kPlayerSideTag}, Case{false, CharacterNodeTagger::kOtherTag}})
    {
        floor->battlefield->characters.clear();
        if (k.heroFirst)
            Add("hero", 1, 0, true);
        Add("enemy", 0, 0, false);
        if (!k.heroFirst)
            Add("hero", 1, 0, true);
        // Refresh first takes back the tags of the previous round; without that the first case's
        // hero tag would still hold the node in the second.
        tagger->Refresh();
        EXPECT_EQ(TagAt(1, 0), k.heroNode) << (k.heroFirst ? "hero first" : "enemy first");
        EXPECT_EQ(TagAt(-2, 2), 0) << "far nodes stay untagged";
    }
}

TEST_F(TaggerWorld, ALevelTagIsNeverTouchedAndARefreshWithNobodyClearsItsOwnTags)
{
    // This node is in the enemy's ring. Its tag is not 0, so Refresh passes over it and does not
    // list it in tagged, which is why the later clearing leaves it too.
    system->GetNearest(OrvanEngine::Vector3(1, 0, 0)).node->set_tag(5);
    Add("enemy", 0, 0, false);
    tagger->Refresh();
    EXPECT_EQ(TagAt(1, 0), 5);
    floor->battlefield->characters.clear();
    tagger->Refresh();
    EXPECT_TRUE(tagger->tagged.empty());
    EXPECT_EQ(TagAt(0, 0), 0);
    EXPECT_EQ(TagAt(1, 0), 5);
}
} // namespace

TEST_F(MovementWorld, ARelocationWaitsItsDelayThenFadesOutOntoAFreeSpotHealedAndFadesInFree)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    CharacterRef ally = Add("ally", 0, 0, true, 8);
    CharacterRef enemy = Add("enemy", 3, 3, false);
    // Low health and a target are set so that the healing and the dropped target at the end are
    // visible changes.
    ally->Health = 10;
    ally->Target = enemy.get();
    std::vector<std::string> order;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_CharacterRelocationStarted(GameEvent093Handler::Lambda([&](Character* c) {
        // Recording the rounded x with the event number checks order and place together: 93 comes
        // while the ally is still at 0, 94 once it stands near 20.
        order.push_back("93 at " + std::to_string(static_cast<int>(std::lround(At(ally).x))));
        EXPECT_EQ(c, ally.get());
    }));
    hub.add_CharacterRelocated(GameEvent094Handler::Lambda([&](Character* c) {
        order.push_back("94 at " + std::to_string(static_cast<int>(std::lround(At(ally).x))));
        EXPECT_EQ(c, ally.get());
    }));
    auto op = std::make_shared<RelocateCharacterOp>(ally, 20.0f, 0.0f, 5.0f, 0.5f);
    ally->Mover->StartCoroutine(op->Run());
    // Busy from the start of the coroutine, before a frame has run, so the delay counts as part of
    // the relocation.
    EXPECT_TRUE(ally->get_IsBusy());
    // One test frame is 0.02 s: the delay holds it for about 25 of them.
    for (int32_t i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(order.empty()) << "still waiting its delay";
    // The cap of 200 frames turns a relocation that never finishes into a failed comparison
    // instead of a hang.
    for (int32_t i = 0; i < 200 && order.size() < 2; ++i)
        Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"93 at 0", "94 at 20"}));
    // Event 94 comes before the fade-in is over, so more frames are needed before the ally is free
    // again.
    for (int32_t i = 0; i < 30; ++i)
        Frame();
    EXPECT_LT(OrvanEngine::Vector3::Distance(At(ally), OrvanEngine::Vector3(20, 0, 5)), 6.0f);
    EXPECT_DOUBLE_EQ(ally->Health, ally->GetMaxHealth(true));
    EXPECT_FALSE(ally->get_IsBusy());
    EXPECT_EQ(ally->Target, nullptr);
}
} // namespace Game::test
