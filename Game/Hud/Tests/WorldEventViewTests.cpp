// The fight scene's event views: the shuttle flies back and forth between the ends of its path,
// turning once within a unit of a waypoint and keeping the roll it spins; the spawner puts one
// copy on a floor of its kind, takes it away on any other, and spawns nothing (but still
// listens) without two points and a follower prefab; the hit proc sets off its effect for its
// own character's blows by the unlocked upgrade values against one draw.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Hud/CharacterViews/WorldEventViews.h"
#include "Game/Tests/GameTestWorld.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/TypedLookups.h"

namespace Game::test
{
namespace
{
using Hud::FloorKindPrefabSpawner;
using Hud::PathFollower;
using Hud::TransformList;
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// The handler counts let a test see whether a view is subscribed at all, which a raise that brings
// no reaction cannot tell apart from a view that heard it and did nothing.
struct FloorCountingHub : GameSignalHub
{
    int32_t get_FloorSceneLoadedCount() { return EventChains().FloorSceneLoaded.Count(); }
    int32_t get_AttackResolvedCount() { return EventChains().AttackResolved.Count(); }
};

// The combat service's starts, as "character kind target duration".
class RecordingCombat : public CombatService
{
public:
    std::vector<std::string> starts;
    void StartAction(Character& c, int32_t kind, Character* target, float duration) override
    {
        // A missing target is written as "none". std::to_string gives a float six decimals, so
        // -1.0f is recorded as "-1.000000", and expected strings have to be built the same way.
        starts.push_back(c.Name + " " + std::to_string(kind) + " " + (target ? target->Name : "none") + " " + std::to_string(duration));
    }
};

struct WorldViews : GameWorld
{
    // The fixture is made anew for each test, so the handler counts start from a hub nobody has
    // subscribed to.
    std::shared_ptr<FloorCountingHub> hub = std::make_shared<FloorCountingHub>();

    void SetUp() override
    {
        GameWorld::SetUp();
        // The same object is registered as the interface and kept here as its concrete type, so
        // what a test raises on hub reaches the views that subscribed through the registry.
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
    }
    void TearDown() override
    {
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    static Ref<TransformList> Points(std::initializer_list<Vector3> at)
    {
        // Made at its final length, because the loop below fills the slots by index and does not
        // append.
        const Ref<TransformList> list = OrvanEngine::New<TransformList>(static_cast<int32_t>(at.size()));
        int32_t i = 0;
        for (Vector3 p : at)
        {
            const Ref<GameObject> go = OrvanEngine::New<GameObject>("Waypoint " + std::to_string(i));
            go->get_transform()->set_position(p);
            (*list)[i++] = go->get_transform();
        }
        return list;
    }
    // A battlefield of a floor whose definition is of the kind.
    struct Floor
    {
        // The field gets only a plain pointer to the state, so a Floor has to outlive the raises
        // that pass its field. Members are destroyed in reverse order, which drops the field
        // before the state it points to.
        std::shared_ptr<FloorDefinition> definition = std::make_shared<FloorDefinition>();
        std::shared_ptr<FloorState> state = std::make_shared<FloorState>();
        std::shared_ptr<Battlefield> field = std::make_shared<Battlefield>();
        explicit Floor(FloorKind kind)
        {
            definition->Kind = kind;
            state->definition = definition;
            field->floorState = state.get();
        }
    };
    // The prefab a spawner copies: an object carrying an idle follower.
    static Ref<GameObject> ShuttlePrefab(bool withFollower)
    {
        // The prefab is itself a live object in the scene. Its name lacks the "(Clone)" of a copy,
        // which is how CopiesNamed tells the two apart.
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Moth");
        if (withFollower)
            go->AddComponent<PathFollower>()->speed = 2.0f;
        return go;
    }
    static int32_t CopiesNamed(const char* name)
    {
        // Counts the followers on active objects of exactly this name. Callers run a frame first,
        // so that a removal put off to the end of the frame has taken place by the time of the
        // count.
        int32_t n = 0;
        for (const Ref<PathFollower>& f : OrvanEngine::Object::FindObjectsOfType<PathFollower>())
            n += f && f->get_gameObject()->get_activeInHierarchy() && OrvanEngine::ToUTF8(f->get_gameObject()->get_name()) == name;
        return n;
    }
};

void RegisterProcTestClasses()
{
    // A function-local static is initialised once in the process, so the script image is
    // registered a single time although SetUp calls this before each test.
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameHitProcTest.dll");
        img.Class<RecordingCombat>("Game.Test", "RecordingCombat").Base<CombatService>();
        return true;
    }();
    (void)done;
}

struct ProcWorld : WorldViews
{
    // The definitions table outlives a test, so the one found at SetUp is kept here and put back
    // at TearDown for the tests that follow.
    std::shared_ptr<SkillTable> savedTable;
    Ref<RecordingCombat> combat;

    void SetUp() override
    {
        WorldViews::SetUp();
        savedTable = TuningConfig::Definitions();
        // Kind 22 is defined; kind 23 is not.
        RegisterProcTestClasses();
        // The table holds this single row, which is what makes kind 22 startable and leaves 23
        // without a definition.
        TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText("22\t0\t3\t1\t0.1\t0.1\t0\tfalse\tfalse\tfalse\t7\tt\tt\tt\tt\t\n", "skills"));
        combat = OrvanEngine::New<GameObject>("Combat")->AddComponent<RecordingCombat>();
        // With the recorder in the service slot, an effect the trigger starts ends up in
        // combat->starts.
        ServiceRegistry::SetComponent(GameService::CombatService, Ref<OrvanEngine::MonoBehaviour>(combat.Get()));
    }
    void TearDown() override
    {
        // The service slot is emptied and the table restored before the base world is torn down,
        // the reverse of the order in SetUp.
        ServiceRegistry::SetComponent(GameService::CombatService, nullptr);
        TuningConfig::Definitions() = savedTable;
        WorldViews::TearDown();
    }
    // A character whose prototype holds the upgrade entries (unlock level, key, value).
    static std::shared_ptr<Character> Fighter(const char* name, std::initializer_list<std::tuple<int32_t, int32_t, float>> entries)
    {
        auto c = std::make_shared<Character>();
        c->Name = name;
        c->Prototype = std::make_shared<CharacterPrototype>();
        // One level may hold several entries, as level 2 does with keys 1 and 5 in the table
        // below. Both have to be kept, or the sum for key 1 would come out too low.
        for (const auto& [level, key, value] : entries)
            c->Prototype->LevelModifiers.Add(level, IdValuePair{key, value});
        return c;
    }
    // The trigger is told its key and effect kind but not its character, which only the view
    // beside it is given. Setup comes after Start, so the trigger has to cope with a view that is
    // bound late.
    static Ref<Hud::HitProcTrigger> TriggerOn(Character& c, int32_t kind)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Model");
        const Ref<CharacterView> view = go->AddComponent<CharacterView>();
        const Ref<Hud::HitProcTrigger> trigger = go->AddComponent<Hud::HitProcTrigger>();
        trigger->upgradeKey = 1;
        trigger->effectKind = kind;
        trigger->Start();
        view->Setup(&c, false);
        return trigger;
    }
};

TEST_F(ProcWorld, AnOwnBlowSetsOffTheEffectWhenTheDrawIsWithinTheUnlockedUpgradeValues)
{
    struct Case
    {
        const char* what;
        std::vector<std::tuple<int32_t, int32_t, float>> entries;
        bool ownBlow;
        float draw;
        // How many values the trigger took from the random source. Zero shows that it gave up
        // before drawing, which the list of starts alone could not show.
        int draws;
        std::vector<std::string> starts;
    };
    // The effect starts on the character itself, with no target and a duration of -1.
    const std::string start = "Wolf 22 none " + std::to_string(-1.0f);
    // The chance is the sum of the unlocked values of key 1, and a draw up to and including it
    // succeeds: 0.3 + 0.2 = 0.5 passes a draw of 0.5. The rows that expect no draw queue 0, which
    // would pass even a chance of 0, so a trigger that drew there would also show up as a wrong
    // start.
    const Case table[] = {
        {"a draw equal to the chance sets it off", {{3, 1, 0.08f}}, true, 0.08f, 1, {start}},
        {"a draw just above it does not", {{3, 1, 0.08f}}, true, 0.0801f, 1, {}},
        // Both entries unlocked by tier 5 add up; the one of another key does not count.
        {"the unlocked values of the key add up", {{2, 1, 0.3f}, {5, 1, 0.2f}, {2, 5, 0.4f}}, true, 0.5f, 1, {start}},
        {"an entry unlocked only past tier 5 gives no chance and takes no draw", {{6, 1, 0.9f}}, true, 0.0f, 0, {}},
        {"no entry of the key takes no draw", {{2, 5, 0.9f}}, true, 0.0f, 0, {}},
        {"another character's blow takes no draw", {{3, 1, 1.0f}}, false, 0.0f, 0, {}},
    };
    for (const Case& c : table)
    {
        // Fighter takes an initializer_list, which cannot be made from the row's vector, so the
        // entries are added afterwards.
        auto wolf = Fighter("Wolf", {});
        for (const auto& [level, key, value] : c.entries)
            wolf->Prototype->LevelModifiers.Add(level, IdValuePair{key, value});
        // The other character has a sure chance on the same key, so its blow stays without effect
        // only because it is not the trigger's own character.
        auto other = Fighter("Other", {{3, 1, 1.0f}});
        const Ref<Hud::HitProcTrigger> trigger = TriggerOn(*wolf, 22);
        combat->starts.clear();
        // Scoped to one pass of the loop, so the count of draws starts at zero for each row.
        ScopedRandomSource draws;
        draws.QueueFloat(c.draw);
        hub->RaiseAttackResolved(c.ownBlow ? wolf.get() : other.get(), Vector3(), false);
        EXPECT_EQ(draws.Draws(), c.draws) << c.what;
        EXPECT_EQ(combat->starts, c.starts) << c.what;
        // The object goes before the next row, so that one trigger at a time hears a blow. It also
        // goes before wolf does, since Setup was given a plain pointer to a character that ends
        // with this pass.
        OrvanEngine::Object::DestroyImmediate(trigger->get_gameObject());
    }
    EXPECT_EQ(hub->get_AttackResolvedCount(), 0) << "a destroyed trigger leaves no handler";
}

TEST_F(ProcWorld, AnEffectKindWithoutADefinitionIsNotStartedAndWarnedOnce)
{
    // A chance of 1 leaves the missing definition, and not an unlucky draw, as the reason that
    // nothing starts.
    auto wolf = Fighter("Wolf", {{3, 1, 1.0f}});
    const Ref<Hud::HitProcTrigger> trigger = TriggerOn(*wolf, 23);
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Three blows against one expected message: the warning must not come again with each blow.
    for (int i = 0; i < 3; ++i)
        hub->RaiseAttackResolved(wolf.get(), Vector3(), false);
    EXPECT_TRUE(combat->starts.empty());
    EXPECT_EQ(MessagesWith(log, "effect kind 23 has no definition; nothing is set off").size(), 1u);
    // Switched off, it hears no blow at all.
    trigger->set_enabled(false);
    EXPECT_EQ(hub->get_AttackResolvedCount(), 0);
}

TEST_F(WorldViews, AShuttleGoesBackAndForthBetweenTheEndsTurningWithinAUnitOfEachWaypoint)
{
    const Ref<GameObject> parent = OrvanEngine::New<GameObject>("Holder");
    // The holder stands off the origin, so a path wrongly taken in the holder's space would put
    // the shuttle at x = 10 and not at 0.
    parent->get_transform()->set_position(Vector3(10, 0, 0));
    const Ref<PathFollower> shuttle = OrvanEngine::New<GameObject>("Shuttle")->AddComponent<PathFollower>();
    shuttle->get_transform()->SetParent(parent->get_transform(), false);
    // SetPath alone detaches the shuttle, puts it on the first waypoint and faces it along the
    // path; the three checks below run before any step.
    ASSERT_TRUE(shuttle->SetPath(Points({Vector3(0, 1, 0), Vector3(4, 1, 0)})));
    EXPECT_FALSE(shuttle->get_transform()->get_parent()) << "the path is flown in the world, not under its holder";
    EXPECT_LT(Vector3::Distance(shuttle->get_transform()->get_position(), Vector3(0, 1, 0)), 1e-5f);
    EXPECT_GT(shuttle->get_transform()->get_forward().x, 0.999f);
    // One unit a step. At 0 and at 3 the waypoint is within a unit before the step, so the
    // turn comes first; it never has to reach a waypoint exactly.
    struct Case
    {
        float x;
        int32_t index, direction;
    };
    // In the fourth row the shuttle starts from 3, exactly one unit from the waypoint at 4, and
    // that counts as within: the target becomes waypoint 0 and the step leads back to 2. In the
    // sixth the same happens at 1, so after the first leg x stays between 1 and 3.
    const Case table[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {2, 0, 1}, {1, 0, 1}, {2, 1, 0}, {3, 1, 0}, {2, 0, 1}};
    shuttle->speed = 1.0f;
    for (size_t i = 0; i < std::size(table); ++i)
    {
        // Stepped by hand with a time of one second, so the distance moved is the speed itself and
        // does not hang on frame times.
        shuttle->Step(1.0f);
        const Vector3 p = shuttle->get_transform()->get_position();
        EXPECT_NEAR(p.x, table[i].x, 1e-4f) << "step " << i + 1;
        EXPECT_NEAR(p.y, 1.0f, 1e-5f) << "step " << i + 1;
        EXPECT_EQ(shuttle->index, table[i].index) << "step " << i + 1;
        EXPECT_EQ(shuttle->direction, table[i].direction) << "step " << i + 1;
        EXPECT_NEAR(shuttle->get_transform()->get_forward().x, table[i].direction == PathFollower::kOutward ? 1.0f : -1.0f, 1e-4f) << "step " << i + 1;
    }
}

TEST_F(WorldViews, AShuttleKeepsTheRollItSpinsAndWithoutSpinItsRollStays)
{
    for (float spin : {0.0f, 90.0f})
    {
        const Ref<PathFollower> shuttle = OrvanEngine::New<GameObject>("Shuttle")->AddComponent<PathFollower>();
        // The far end is 20 units off, so neither of the two short steps comes near a turn that
        // would change the heading.
        ASSERT_TRUE(shuttle->SetPath(Points({Vector3(0, 0, 0), Vector3(0, 0, 20)})));
        shuttle->speed = 1.0f;
        shuttle->spinSpeed = spin;
        // Half a second at a time: after two steps a spinning shuttle has rolled 90 degrees
        // about its forward axis (+z), its up now along -x; one that does not spin keeps +y.
        shuttle->Step(0.5f);
        shuttle->Step(0.5f);
        const Vector3 up = shuttle->get_transform()->get_up();
        const Vector3 want = spin == 0.0f ? Vector3(0, 1, 0) : Vector3(-1, 0, 0);
        EXPECT_LT(Vector3::Distance(up, want), 1e-3f) << "spin " << spin << ": up (" << up.x << ", " << up.y << ", " << up.z << ")";
        // Spinning must not bend the course: two half-second steps at speed 1 make one unit along
        // z with or without it.
        EXPECT_NEAR(shuttle->get_transform()->get_position().z, 1.0f, 1e-4f);
    }
}

TEST_F(WorldViews, APathOfFewerThanTwoLiveWaypointsLeavesTheShuttleIdleWithAWarning)
{
    // Emptying the middle slot leaves two live waypoints, and the path is refused all the same:
    // one hole is enough.
    const Ref<TransformList> holed = Points({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    (*holed)[1] = nullptr;
    for (const Ref<TransformList>& path : {Ref<TransformList>(), Points({Vector3(1, 2, 3)}), holed})
    {
        const Ref<PathFollower> shuttle = OrvanEngine::New<GameObject>("Shuttle")->AddComponent<PathFollower>();
        OrvanEngine::scripttest::ScriptLogCapture log;
        EXPECT_FALSE(shuttle->SetPath(path));
        EXPECT_TRUE(shuttle->get_IsIdle());
        EXPECT_EQ(MessagesWith(log, "Path follower: Shuttle needs a path of two or more waypoints").size(), 1u);
        // An idle shuttle ignores the step. Staying at the origin also shows that the refused
        // one-point path did not first move it to (1, 2, 3).
        shuttle->Step(1.0f);
        EXPECT_LT(shuttle->get_transform()->get_position().get_magnitude(), 1e-6f);
    }
}

TEST_F(WorldViews, TheSpawnerPutsOneCopyOnAFloorOfItsKindAndTakesItAwayOnAnyOther)
{
    const Ref<FloorKindPrefabSpawner> spawner = OrvanEngine::New<GameObject>("MothFlight")->AddComponent<FloorKindPrefabSpawner>();
    // Switched off while its fields are filled, because the spawner checks its points and prefab
    // when it is enabled.
    spawner->set_enabled(false);
    spawner->floorKind = static_cast<int32_t>(FloorKind::Numbered);
    spawner->points = Points({Vector3(5, 2, 9), Vector3(3, 2, 11)});
    spawner->set_Source(ShuttlePrefab(true));
    spawner->set_enabled(true);
    ASSERT_TRUE(spawner->get_IsValid());
    Floor numbered(FloorKind::Numbered), special(FloorKind::Special);
    OrvanEngine::scripttest::ScriptLogCapture log;
    hub->RaiseFloorSceneLoaded(numbered.field.get());
    // The same kind again replaces the copy: still one.
    hub->RaiseFloorSceneLoaded(numbered.field.get());
    // Both raises come before this frame, so the first copy has to be gone by its end although it
    // was replaced within it.
    OrvanEngine::scripttest::RunTestFrame();
    ASSERT_TRUE(spawner->get_Instance());
    EXPECT_EQ(CopiesNamed("Moth(Clone)"), 1);
    EXPECT_LT(Vector3::Distance(spawner->get_Instance()->get_transform()->get_position(), Vector3(5, 2, 9)), 1e-5f);
    EXPECT_FALSE(spawner->get_Instance()->get_IsIdle());
    EXPECT_FLOAT_EQ(spawner->get_Instance()->speed, 2.0f);
    // Two messages but one copy: each raise spawned, and the second took the place of the first.
    // The 1 is the number of FloorKind::Numbered.
    EXPECT_EQ(MessagesWith(log, "Floor kind spawner: MothFlight spawned Moth(Clone) on 2 points for floor kind 1").size(), 2u);
    // A floor of another kind, and no floor at all, remove it.
    hub->RaiseFloorSceneLoaded(special.field.get());
    OrvanEngine::scripttest::RunTestFrame();
    EXPECT_FALSE(spawner->get_Instance());
    EXPECT_EQ(CopiesNamed("Moth(Clone)"), 0);
    // Raised first so that there is a copy for the null floor to take away; without it the count
    // of zero would prove nothing.
    hub->RaiseFloorSceneLoaded(numbered.field.get());
    hub->RaiseFloorSceneLoaded(nullptr);
    OrvanEngine::scripttest::RunTestFrame();
    EXPECT_EQ(CopiesNamed("Moth(Clone)"), 0);
    // Switched off it hears nothing; destroyed, it takes its copy with it.
    spawner->set_enabled(false);
    hub->RaiseFloorSceneLoaded(numbered.field.get());
    EXPECT_FALSE(spawner->get_Instance());
    spawner->set_enabled(true);
    hub->RaiseFloorSceneLoaded(numbered.field.get());
    ASSERT_TRUE(spawner->get_Instance());
    OrvanEngine::Object::DestroyImmediate(spawner->get_gameObject());
    // The spawner is destroyed at once, but its copy is an object of its own and is given a frame
    // to go.
    OrvanEngine::scripttest::RunTestFrame();
    EXPECT_EQ(CopiesNamed("Moth(Clone)"), 0);
}

TEST_F(WorldViews, ASpawnerWithoutTwoPointsOrAFollowerPrefabWarnsSpawnsNothingAndStillListens)
{
    struct Case
    {
        const char* what;
        std::initializer_list<Vector3> points;
        bool follower;
    };
    // Each row spoils one thing: the first two have a good prefab and too few points, the third
    // has enough points and a prefab without a follower.
    const Case table[] = {
        {"one point", {Vector3(1, 0, 0)}, true},
        {"no points", {}, true},
        {"a prefab without a follower", {Vector3(1, 0, 0), Vector3(2, 0, 0)}, false},
    };
    Floor numbered(FloorKind::Numbered);
    for (const Case& c : table)
    {
        const Ref<FloorKindPrefabSpawner> spawner = OrvanEngine::New<GameObject>("Broken")->AddComponent<FloorKindPrefabSpawner>();
        spawner->set_enabled(false);
        spawner->floorKind = static_cast<int32_t>(FloorKind::Numbered);
        spawner->points = Points(c.points);
        spawner->set_Source(ShuttlePrefab(c.follower));
        // Opened just before the spawner is enabled, so the single message counted is the one from
        // that check and not from the setting up.
        OrvanEngine::scripttest::ScriptLogCapture log;
        spawner->set_enabled(true);
        EXPECT_FALSE(spawner->get_IsValid()) << c.what;
        EXPECT_EQ(MessagesWith(log, "Floor kind spawner: Broken needs two or more points and a prefab with a path follower").size(), 1u) << c.what;
        EXPECT_EQ(hub->get_FloorSceneLoadedCount(), 1) << c.what << ": it listens all the same";
        // A floor of the spawner's own kind, the one case in which a valid spawner would make a
        // copy.
        hub->RaiseFloorSceneLoaded(numbered.field.get());
        EXPECT_FALSE(spawner->get_Instance()) << c.what;
        OrvanEngine::Object::DestroyImmediate(spawner->get_gameObject());
        // Back to zero before the next row, whose check for exactly one handler relies on it.
        EXPECT_EQ(hub->get_FloorSceneLoadedCount(), 0) << c.what;
    }
}
} // namespace
} // namespace Game::test
