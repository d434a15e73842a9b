// The battlefield's queries: whom a fighter picks (radius counted, first of
// equals, removed characters never), counts, the spawn-point groups, the
// walkable graph under free spots, and the sweep that finds enemies on a line.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/SpawnBatch.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Tests/CombatTestWorld.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
// Base for the targeting tests: the hero is the first character on the field, and wide is a
// prototype of radius 1 shared by the larger enemies. Objects created through Made are destroyed
// when the test ends.
struct TargetingTest : CombatWorld
{
    std::shared_ptr<CharacterPrototype> wide = std::make_shared<CharacterPrototype>();
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> made;

    void SetUp() override
    {
        CombatWorld::SetUp();
        // The hero must stay at index 0, because tests clear the field of everyone else with
        // characters.resize(1).
        field->characters.push_back(hero);
        wide->Radius = 1.0f;
        wide->IntStats.Set(StatKind::SkillPower, 0.0);
        wide->Initialize();
        StandInForSphereChecks();
        // The list of taken points is shared between tests; a point left in it would make a spot
        // look occupied in the next one. It is emptied both before and after a test.
        TakenPoints().clear();
    }
    void TearDown() override
    {
        TakenPoints().clear();
        // Empty references are skipped. The objects go before the base class takes down its own
        // part of the world.
        for (auto& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        made.clear();
        CombatWorld::TearDown();
    }
    // Starts as an ordinary enemy and swaps the prototype, which raises the radius from 0.5 to 1.
    // All wide enemies share that one prototype, so a change to it affects every one of them.
    std::shared_ptr<FieldCharacter> WideEnemy(OrvanEngine::Vector3 at)
    {
        std::shared_ptr<FieldCharacter> c = Enemy(at);
        c->Prototype = wide;
        return c;
    }
    // Creates an object at a position and records it in made, so the test needs no cleanup of its
    // own.
    OrvanEngine::Ref<OrvanEngine::GameObject> Made(const char* name, OrvanEngine::Vector3 at)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->set_position(at);
        made.push_back(go);
        return go;
    }
};

TEST_F(TargetingTest, NearestAndFarthestCountTheCandidatesRadiusAndTheFirstOfEqualsWins)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<OrvanEngine::Vector3, bool>> enemies;   // position, radius 1 (else 0.5)
        // Positions in the enemies list of the same case.
        int nearest, farthest;
    };
    // In the second case all three enemies stand 2 away with the same radius, so both the nearest
    // and the farthest search must settle on index 0.
    const std::vector<Case> cases = {
        // 3 away with radius 1 is 2 away: nearer than 2.6 with radius 0.5 (2.1), and so not the farthest.
        {"radius", {{{0, 0, 2.6f}, false}, {{3, 0, 0}, true}}, 1, 0},
        {"equal distances", {{{2, 0, 0}, false}, {{0, 0, 2}, false}, {{-2, 0, 0}, false}}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the previous case's enemies and keeps the hero.
        field->characters.resize(1);
        std::vector<Character*> placed;
        // The raw pointers stay valid because field->characters holds shared ownership of the
        // enemies that Enemy adds.
        for (const auto& [at, isWide] : c.enemies)
            placed.push_back(isWide ? WideEnemy(at).get() : Enemy(at).get());
        EXPECT_EQ(field->FindNearestEnemy(*hero, false), placed[static_cast<size_t>(c.nearest)]);
        EXPECT_EQ(field->FindNearestFlaggedEnemy(*hero, false), placed[static_cast<size_t>(c.nearest)]);
        EXPECT_EQ(field->FindFarthestEnemy(*hero, false), placed[static_cast<size_t>(c.farthest)]);
    }
}

TEST_F(TargetingTest, RangesReachTheCandidatesEdgeAndTheToughestIsTheNearerOfEqualsWithinTheDistance)
{
    // With reach 1, the wide enemy's edge is at 2 - 1 = 1 and just counts, while the narrow one's
    // edge at 2 - 0.5 = 1.5 is outside. The companion's edge at 1.2 - 0.5 = 0.7 is inside, but it
    // is no opponent.
    std::shared_ptr<FieldCharacter> wideAt2 = WideEnemy({2, 0, 0});
    std::shared_ptr<FieldCharacter> narrowAt2 = Enemy({0, 0, 2});
    std::shared_ptr<FieldCharacter> companion = Make({0, 0, 1.2f});
    companion->IsHero = true;   // the hero's side
    field->characters.push_back(companion);
    EXPECT_EQ(field->FindOpponentsInRange(*hero, 0, 0, 1.0f), std::vector<Character*>{wideAt2.get()}) << "2 away reaches radius 1 only with its own radius 1";
    // This query takes both sides and the hero himself, in the order of the field's list.
    EXPECT_EQ(field->GetCharactersInRange(0, 0, 1.0f), (std::vector<Character*>{hero.get(), wideAt2.get(), companion.get()}));

    field->characters.resize(1);
    std::shared_ptr<FieldCharacter> far = Enemy({6, 0, 0});
    std::shared_ptr<FieldCharacter> near = Enemy({4, 0, 0});
    std::shared_ptr<FieldCharacter> strongest = Enemy({0, 0, 9});
    // The two equals are listed with the farther one first, so taking the first of equals would
    // give the wrong answer here. The strongest at distance 9 lies beyond the limit of 8 and
    // counts only when the limit is 100.
    far->maxHealth = near->maxHealth = 300;
    strongest->maxHealth = 900;
    EXPECT_EQ(field->FindToughestEnemy(*hero, false, 8.0f), near.get()) << "equal maximum health: the nearer, though later in the list";
    EXPECT_EQ(field->FindToughestEnemy(*hero, false, 100.0f), strongest.get());
    // The closest enemy stands 4 away, and even its edge at 3.5 is beyond 3.
    EXPECT_EQ(field->FindToughestEnemy(*hero, false, 3.0f), nullptr);
}

// Active effect 9 hides a character from every enemy query and the range list;
// other effects do not, and it counts again once the effect is gone.
TEST_F(TargetingTest, ACharacterUnderEffectNineIsSkippedByTheTargetQueries)
{
    std::shared_ptr<FieldCharacter> hidden = Enemy({1, 0, 0});
    std::shared_ptr<FieldCharacter> visible = Enemy({5, 0, 0});
    // The hidden enemy is also the nearer one, so a query that ignored the effect would return it
    // instead of the visible enemy.
    hidden->ActiveEffects.Set(9, 1.0f);
    visible->ActiveEffects.Set(8, 1.0f);
    EXPECT_TRUE(hidden->HasActiveEffect9());
    EXPECT_FALSE(visible->HasActiveEffect9());
    EXPECT_FALSE(Battlefield::IsEligibleEnemy(*hero, *hidden));
    EXPECT_EQ(field->FindNearestEnemy(*hero, false), visible.get());
    // The search point is the hidden enemy's own position, and the visible one is still chosen.
    EXPECT_EQ(field->FindNearestEnemyToPoint(*hero, {1, 0, 0}, 100.0f), visible.get());
    EXPECT_EQ(field->FindOpponentsInRange(*hero, 0, 0, 100.0f), std::vector<Character*>{visible.get()});
    // The hero is in this list as well, so the test looks just for the hidden character instead of
    // comparing the whole list.
    const std::vector<Character*> inRange = field->GetCharactersInRange(0, 0, 100.0f);
    EXPECT_EQ(std::count(inRange.begin(), inRange.end(), hidden.get()), 0);
    hidden->ActiveEffects.Remove(9);
    EXPECT_EQ(field->FindNearestEnemy(*hero, false), hidden.get()) << "the effect is gone";
}

TEST_F(TargetingTest, ARemovedCharacterIsNeverReturnedNorCounted)
{
    std::shared_ptr<FieldCharacter> enemy = Enemy({1, 0, 0});
    // Both characters are marked, so the flagged queries would return them if death were not
    // checked.
    enemy->IsMarked = true;
    std::shared_ptr<FieldCharacter> companion = Make({0, 0, 1});
    companion->IsHero = true;
    companion->IsMarked = true;
    field->characters.push_back(companion);
    // The one counted is the enemy: the hero and the companion are on the other side. The flagged
    // count below takes both sides and gives 2.
    EXPECT_EQ(field->CountAliveOnSideZero(), 1);
    EXPECT_EQ(field->CountFlaggedCharacters(), 2);
    // Both stay in field->characters after this, so it is each query that has to leave them out.
    enemy->IsDead = true;
    companion->IsDead = true;

    EXPECT_EQ(field->FindNearestEnemy(*hero, false), nullptr);
    EXPECT_EQ(field->FindFarthestEnemy(*hero, false), nullptr);
    EXPECT_EQ(field->FindStrongestEnemy(*hero, false), nullptr);
    EXPECT_EQ(field->FindToughestEnemy(*hero, false, 100.0f), nullptr);
    EXPECT_EQ(field->FindNearestEnemyToPoint(*hero, {1, 0, 0}, 100.0f), nullptr);
    EXPECT_EQ(field->GetFirstFlaggedEnemy(), nullptr);
    EXPECT_EQ(field->PickRandomEnemyInRange(*hero, true, 0, 0, 100.0f), nullptr);
    EXPECT_TRUE(field->FindOpponentsInRange(*hero, 0, 0, 100.0f).empty());
    // The living hero remains in the range list, which shows that the dead were left out and the
    // list was not simply empty.
    EXPECT_EQ(field->GetCharactersInRange(0, 0, 100.0f), std::vector<Character*>{hero.get()});
    EXPECT_EQ(field->CountAliveOnSideZero(), 0);
    EXPECT_EQ(field->CountFlaggedCharacters(), 0);
    EXPECT_EQ(field->CountActiveCharacters(), 0);
    // The hero is the one character still alive, although the active count above is 0.
    EXPECT_EQ(field->CountAliveCharacters(), 1);
    EXPECT_EQ(field->CountEnemies(*hero, true), 0);
    EXPECT_EQ(field->CountAllies(*hero, true), 0);
    // With nobody to weigh, the fraction has to be a plain 0 and not the NaN of zero divided by
    // zero.
    EXPECT_EQ(field->GetEnemiesHealthFraction(), 0.0f) << "no enemy left to weigh";
}

TEST_F(TargetingTest, SpawnPointsAreTakenInTurnAndNoneIsTheListsRangeError)
{
    // Without spawn points there is nothing to wrap around, so the index simply goes up, and
    // fetching a point with it is out of range.
    EXPECT_EQ(field->NextIndex(3), 4);
    EXPECT_THROW(field->GetNextSpawnPoint(3), OrvanEngine::ArgumentOutOfRangeException);
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f})
        field->spawnPoints.push_back(BattlefieldAnchor{.PositionX = x});
    // With four points the index after 3 wraps to 0.
    EXPECT_EQ(field->NextIndex(3), 0);
    // The argument is the current index, and the point after it is returned: index 2, at X 2.
    EXPECT_EQ(field->GetNextSpawnPoint(1).PositionX, 2.0f);
}

TEST_F(TargetingTest, GroupedObjectsJoinTheirNearestSpawnPointAndTheFirstOnTies)
{
    field->spawnPoints = {BattlefieldAnchor{.PositionX = 0}, BattlefieldAnchor{.PositionX = 10}, BattlefieldAnchor{.PositionX = 20}};
    // Puts an object at x on the X axis and returns its component as the base reference type that
    // groupedObjects holds.
    auto object = [&](float x) {
        return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(Made("grouped", {x, 0, 0})->AddComponent<BattlefieldObject>().Get());
    };
    // 19 is nearest to the point at 20, and -3 to the one at 0. 5 is equally far from 0 and 10 and
    // goes to the first.
    const auto nearLast = object(19), tie = object(5), nearFirst = object(-3);
    field->groupedObjects = {nearLast, tie, nearFirst};
    field->GroupByNearestSpawnPoint();
    // There is one group per spawn point, even for the middle one that nothing joins. The ASSERT
    // stops the test before groups are read by index.
    ASSERT_EQ(field->spawnPointGroups.size(), 3u);
    // Within a group the objects keep their order from groupedObjects.
    EXPECT_EQ(field->GetObjectsOfSpawnPoint(0), (std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>{tie, nearFirst}));
    EXPECT_TRUE(field->GetObjectsOfSpawnPoint(1).empty());
    EXPECT_EQ(field->GetObjectsOfSpawnPoint(2), std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>{nearLast});
    EXPECT_THROW(field->GetObjectsOfSpawnPoint(3), OrvanEngine::ArgumentOutOfRangeException);

    // Grouping again starts afresh; objects without spawn points are the scene's error.
    field->spawnPoints.clear();
    // The capture begins right before the call, so the count of 1 belongs to this grouping.
    ScriptLogCapture log;
    field->GroupByNearestSpawnPoint();
    // The three groups from before are gone as well, so asking for group 0 is now out of range.
    EXPECT_TRUE(field->spawnPointGroups.empty());
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_THROW(field->GetObjectsOfSpawnPoint(0), OrvanEngine::ArgumentOutOfRangeException);
}

TEST_F(TargetingTest, MarkersJoinTheirNearestWaypointAndTheFirstOnTies)
{
    EXPECT_EQ(field->FindNearestWaypoint({1, 0, 0}), -1) << "no waypoint: none";
    field->waypoints = {BattlefieldAnchor{.PositionZ = 0}, BattlefieldAnchor{.PositionZ = 10}};
    auto marker = [&](float z) { return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(Made("marker", {0, 0, z})->AddComponent<SpawnPointMarker>().Get()); };
    // 12 is nearest to the waypoint at 10 and -4 to the one at 0; 5 lies halfway and goes to the
    // first.
    const auto far = marker(12), tie = marker(5), near = marker(-4);
    field->markers = {far, tie, near};
    field->AssignMarkersToWaypoints();
    EXPECT_EQ(field->GetMarkersOfWaypoint(0), (std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>{tie, near}));
    EXPECT_EQ(field->GetMarkersOfWaypoint(1), std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>{far});
    // The direct query settles a tie the same way as the assignment: the first waypoint wins.
    EXPECT_EQ(field->FindNearestWaypoint({0, 0, 5}), 0);
    EXPECT_THROW(field->GetMarkersOfWaypoint(2), OrvanEngine::ArgumentOutOfRangeException);

    // Markers without waypoints are the scene's error: logged, nothing assigned; no markers, no error.
    field->waypoints.clear();
    ScriptLogCapture log;
    field->AssignMarkersToWaypoints();
    EXPECT_TRUE(field->waypointAssignments.empty());
    EXPECT_EQ(log.Count(), 1u);
    // The waypoints are still missing; with no markers to place, that is not an error, and the log
    // count stays at 1.
    field->markers.clear();
    field->AssignMarkersToWaypoints();
    EXPECT_EQ(log.Count(), 1u);
}

// Adds a small walkable graph to the targeting setup. A test calls AddGraph when it wants one, so
// it can also check the field without a graph.
struct WalkableTest : TargetingTest
{
    // Stands in for the physics during the scan: no sphere is blocked and each ray hits the ground
    // at height 0 under its origin. All nodes therefore come out walkable at Y 0.
    struct FlatGround final : Pathfinding::GraphCollisionProbe
    {
        bool CheckSphere(const OrvanEngine::Vector3&, float, int32_t) override { return false; }
        bool Raycast(const OrvanEngine::Vector3& o, const OrvanEngine::Vector3&, float, int32_t, OrvanEngine::Vector3& p) override
        {
            p = OrvanEngine::Vector3(o.x, 0, o.z);
            return true;
        }
    } ground;
    OrvanEngine::Ref<Pathfinding::PathfindingSystem> system;

    // A 5 x 5 graph of unit nodes around the origin, nodes at -2 ... 2.
    void AddGraph()
    {
        // The probe and the size are set before Scan, because the scan builds the nodes from them.
        // The system keeps a pointer to ground, which belongs to the fixture and so outlives the
        // graph's object.
        system = Made("graph", {})->AddComponent<Pathfinding::PathfindingSystem>();
        system->SetCollisionProbe(&ground);
        OrvanEngine::Ref<Pathfinding::GridGraph> g = system->AddGridGraph();
        g->width = 5;
        g->depth = 5;
        system->Scan();
        field->pathfinding = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(system.Get());
    }
    void TearDown() override
    {
        // The references are dropped first, since the base TearDown destroys the object that holds
        // the pathfinding system.
        field->pathfinding = nullptr;
        system = nullptr;
        TargetingTest::TearDown();
    }
};

TEST_F(WalkableTest, FreePointsLieOnTheWalkableGraphAndNoDistanceKeepsTheCentre)
{
    // The height of 2 and the fractions make a snapped result easy to tell from the centre itself.
    const OrvanEngine::Vector3 centre(0.3f, 2.0f, 0.2f);
    EXPECT_EQ(field->GetNearestWalkablePoint(centre), centre) << "no graph: the point itself";
    AddGraph();
    EXPECT_EQ(field->GetNearestWalkablePoint(centre), OrvanEngine::Vector3(0, 0, 0));
    // X 7.4 lies past the last node, so the answer is the edge node at 2.
    EXPECT_EQ(field->GetNearestWalkablePoint({7.4f, 0, 0}), OrvanEngine::Vector3(2, 0, 0)) << "off the graph: its edge";
    EXPECT_EQ(field->FindFreePointNear(centre, {1, 0, 0}, 0.4f, 1.0f, 0.0f), centre) << "no distance to search: the centre unsnapped";
    // With a distance to search, the centre is first snapped to its node, and that node is free.
    EXPECT_EQ(field->FindFreePointNear(centre, {1, 0, 0}, 0.4f, 1.0f, 6.0f), OrvanEngine::Vector3(0, 0, 0));
    // The centre's node is taken: the first free one on the first ring, along the direction.
    TakenPoints().push_back(OrvanEngine::Vector3(0, 0, 0));
    EXPECT_EQ(field->FindFreePointNear(centre, {1, 0, 0}, 0.4f, 1.0f, 6.0f), OrvanEngine::Vector3(1, 0, 0));
    EXPECT_EQ(field->FindFreeSpot(std::nullopt, centre, {1, 0, 0}, 0.4f, 1.0f, 6.0f), centre) << "the spot search keeps the centre's own place";
}

// The batch's records are not spawned while it is filled, so only the batch
// itself can keep two of them off one node: on a small graph the outer rings
// all snap onto its corners.
TEST_F(WalkableTest, ABatchNeverGivesTwoRecordsOneNode)
{
    AddGraph();
    // Fixes the combat draws at 1 for the whole test, so the variation between runs comes from the
    // engine's random seed.
    CombatDraws::Source() = [] { return 1.0f; };
    // All six records ask for the same place, so the batch itself has to spread them over the 25
    // nodes.
    const SpawnPlacement at{OrvanEngine::Vector3(0, 0, 0), OrvanEngine::Quaternion(0, 0, 0, 1)};
    for (int32_t seed = 1; seed <= 20; ++seed)
    {
        OrvanEngine::Random::InitState(seed);
        SpawnBatch batch(field.get(), 1);
        for (int i = 0; i < 6; ++i)
            batch.Add("rat", at);
        // value() throws if the batch hands over no list, which fails the test at this point.
        const std::vector<SpawningData> records = batch.TakeRecords().value();
        for (size_t i = 0; i < records.size(); ++i)
            for (size_t j = 0; j < i; ++j)
            {
                const OrvanEngine::Vector3 a(records[i].PositionX, records[i].PositionY, records[i].PositionZ);
                const OrvanEngine::Vector3 b(records[j].PositionX, records[j].PositionY, records[j].PositionZ);
                // Neighbouring nodes are 1 apart, so two records on different nodes are at least
                // that far from each other. The bound of 0.999 leaves room for rounding; a shared
                // node would give 0.
                EXPECT_GE((a - b).get_magnitude(), 0.999f) << "seed " << seed << ": records " << j << " and " << i;
            }
    }
    // The source is shared state, so it is reset to keep the fixed draw out of later tests.
    CombatDraws::Source() = nullptr;
}

TEST_F(TargetingTest, TheSweepFindsTheEligibleEnemiesOnItsLineAndNothingHitIsNone)
{
    std::optional<std::vector<Character*>> found;
    {
        // The scene lives for this block. The bodies created for it are destroyed at the end of
        // the block, before the scene itself goes.
        OrvanEngine::scripttest::PhysicsFacingScene physics;
        // Gives a character a collider on the OtherLayer layer and a mover that points back to it,
        // so that a physics hit can be traced to the character.
        auto body = [&](Character& c, OrvanEngine::Vector3 at) {
            OrvanEngine::Ref<OrvanEngine::GameObject> go = Made("body", at);
            go->set_layer(Character::OtherLayer);
            c.Mover = go->AddComponent<CharacterMover>();
            c.Mover->set_Character(&c);
            go->AddComponent<OrvanEngine::SphereCollider>();
        };
        std::shared_ptr<FieldCharacter> onLine = Enemy({3, 0, 0});
        // The ally stands on the line between the two enemies but is not added to the field; the
        // sweep is a static call that finds characters through their bodies.
        std::shared_ptr<FieldCharacter> ally = Make({5, 0, 0});
        ally->IsHero = true;
        std::shared_ptr<FieldCharacter> aside = Enemy({0, 0, 5});
        std::shared_ptr<FieldCharacter> farther = Enemy({8, 0, 0});
        for (auto& [c, at] : std::vector<std::pair<Character*, OrvanEngine::Vector3>>{{onLine.get(), {3, 0, 0}}, {ally.get(), {5, 0, 0}},
                                                                                       {aside.get(), {0, 0, 5}}, {farther.get(), {8, 0, 0}}})
            body(*c, at);
        const OrvanEngine::Ray along(OrvanEngine::Vector3(0, 0, 0), OrvanEngine::Vector3(1, 0, 0));
        // A length of 10 along X passes the bodies at 3, 5 and 8 and misses the one at Z 5.
        found = Battlefield::SphereCastEnemies(along, *hero, 10.0f);
        ASSERT_TRUE(found.has_value());
        // The hits come in the engine's order.
        std::sort(found->begin(), found->end());
        // Both lists are sorted by address, as neither the hits nor the addresses have a fixed
        // order.
        std::vector<Character*> expected{onLine.get(), farther.get()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(*found, expected);
        // A length of 6 stops short of the enemy at 8. The ally at 5 is reached and still left
        // out.
        EXPECT_EQ(Battlefield::SphereCastEnemies(along, *hero, 6.0f), std::optional(std::vector<Character*>{onLine.get()}));
        // One enemy is ruled out by death and the other by being untargetable, while their bodies
        // stay on the line and are still hit.
        onLine->IsDead = true;
        farther->IsUntargetable = true;
        found = Battlefield::SphereCastEnemies(along, *hero, 10.0f);
        EXPECT_TRUE(found.has_value() && found->empty()) << "bodies were hit, none of them an enemy to take";
        // The ray points the other way, where there is no body. The result is then an empty
        // optional, which callers can tell from the empty list above.
        found = Battlefield::SphereCastEnemies(OrvanEngine::Ray(OrvanEngine::Vector3(0, 0, 0), OrvanEngine::Vector3(-1, 0, 0)), *hero, 10.0f);
        EXPECT_FALSE(found.has_value()) << "nothing hit at all";
        // Destroyed here and not in TearDown, because the scene ends with this block. Clearing
        // made afterwards keeps TearDown from handling the same objects again.
        for (auto& go : made)
            OrvanEngine::Object::DestroyImmediate(go);
        made.clear();
    }
    StandInForSphereChecks();
}
} // namespace
} // namespace Game::test
