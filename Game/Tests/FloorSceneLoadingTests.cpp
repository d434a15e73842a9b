// Loading a floor's scene: the progress steps, the battlefield built from the
// marked objects (anchors only among the scene root's direct children), the
// scene name split at "_", the reuse road, decoration in frame batches on a
// low-end device, and event 5 only when the load got through.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/Floors/FloorSceneSetup.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Tests/EffectSwitchRecorder.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
class SceneFloor final : public IFloorDefinition
{
public:
    // The suffix matters: the load asks for the scene "Crypt", while the battlefield keeps the
    // full "Crypt_b".
    std::vector<std::string> names{"Crypt_b"};
    int32_t get_FloorKind() const override { return 0; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return true; }
    const std::vector<std::string>& get_SceneNames() const override { return names; }
    int32_t get_EnvironmentKind() const override { return 2; }
};

// Stands in front of the real scene services during a load. Most calls are counted or ignored, but
// Find searches the objects the test made and ClearBattlefield runs the real teardown, so the
// battlefield under test is built and cleared from live objects.
class FakeSceneServices final : public IFloorSceneServices
{
public:
    std::vector<std::string> loaded, found;
    // Tier 3 is the default and takes the path that combines static objects once; the low-end test
    // sets tier 1 before it runs the load.
    int32_t tier = 3, decorated = 0, clears = 0, combines = 0, scans = 0;
    std::vector<int32_t> decoratedAtFrame;
    // Points at the fixture's frame counter. Decorate reads it without a null check, so SetUp has
    // to set it before any load with decoration spots.
    int32_t* frame = nullptr;
    void CollectGarbage() override {}
    OrvanEngine::Ref<OrvanEngine::ScriptObject> LoadScene(const std::string& baseName) override
    {
        loaded.push_back(baseName);
        // The load goes on with a null scene here, since it gets its objects through Find and not
        // from this result.
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> Find(const std::string& name) override
    {
        found.push_back(name);
        return OrvanEngine::GameObject::Find(OrvanEngine::String::New(name));
    }
    void SetFogAndAmbient() override {}
    std::string EnvironmentEffectPath(int32_t) override { return ""; }
    OrvanEngine::Ref<OrvanEngine::GameObject> Instantiate(const std::string&) override { return nullptr; }
    GameOperationRef ClearBattlefield(const std::shared_ptr<Battlefield>& battlefield, bool reuse) override
    {
        ++clears;
        // Goes to the services that were current before the swap. If engine held this fake itself,
        // the call would recurse without end.
        return engine->ClearBattlefield(battlefield, reuse);
    }
    void LoadSceneSettings(FloorSceneSettings&) override {}
    void PreparePathfinding(Battlefield&) override {}
    void ScanPathfinding(Battlefield&) override { ++scans; }
    void GroupByNearestSpawnPoint(Battlefield&) override {}
    void Decorate(DecorationSpot&, int32_t, bool) override
    {
        ++decorated;
        decoratedAtFrame.push_back(*frame);
    }
    int32_t DeviceTier() override { return tier; }
    void PrepareNow(Battlefield&) override {}
    // The co_return makes this a coroutine that finishes without yielding, so stepwise preparation
    // adds no work of its own to the load.
    OrvanEngine::Enumerator PrepareStepwise(Battlefield&) override { co_return; }
    void CombineStatic(const OrvanEngine::Ref<OrvanEngine::GameObject>&) override { ++combines; }
    void WarmUpShaders() override {}
    std::shared_ptr<IFloorSceneServices> engine;
};

// Runs the load operation as a real coroutine on a host object, with the fake scene services
// swapped in. A test builds its objects first, then calls Run, which pumps frames until the load
// has ended, and then reads the recorded progress, events and battlefield.
struct FloorSceneLoadingTest : GameWorld
{
    OrvanEngine::Ref<CoroutineTestHost> host;
    std::shared_ptr<FakeSceneServices> services = std::make_shared<FakeSceneServices>();
    std::shared_ptr<IFloorSceneServices> engineServices;
    std::shared_ptr<RecordedEffectSwitches> effects = std::make_shared<RecordedEffectSwitches>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> made;
    std::vector<float> progress;
    int32_t loadedEvents = 0;
    // Kept only to compare addresses with the floor's battlefield; it owns nothing.
    Battlefield* announced = nullptr;
    int32_t frame = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The host comes first because the coroutine service is constructed on it, and the event
        // hub has to be registered before the handler below can be added to it.
        host = AddCoroutineTestHost(OrvanEngine::New<OrvanEngine::GameObject>("scene host"));
        ServiceRegistry::set_Coroutines(std::make_shared<CoroutineService>(host));
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_EffectService(effects);
        ServiceRegistry::get_Events()->add_FloorSceneLoaded(GameEvent005Handler::Lambda([this](Battlefield* b) {
            ++loadedEvents;
            announced = b;
        }));
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->definition = std::make_shared<SceneFloor>();
        model->characters.push_back(std::make_shared<Character>());
        ServiceRegistry::set_Game(model);
        // The current services are saved before the fake replaces them, both for forwarding the
        // teardown and for putting them back in TearDown.
        engineServices = IFloorSceneServices::Current();
        services->engine = engineServices;
        services->frame = &frame;
        IFloorSceneServices::Current() = services;
    }
    void TearDown() override
    {
        // Current() outlives the fixture. Left in place, this fake would be saved by the next
        // SetUp as the engine's services.
        IFloorSceneServices::Current() = engineServices;
        OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
        for (auto& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        ServiceRegistry::Clear(GameService::Game);
        ServiceRegistry::Clear(GameService::Coroutines);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Only objects without a parent are listed in made, in creation order; children go with their
    // root. Tests rely on this order, as made[0] is the scene root after BuildScene.
    OrvanEngine::Ref<OrvanEngine::GameObject> Make(const std::string& name, const OrvanEngine::Ref<OrvanEngine::GameObject>& parent = nullptr)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        if (parent)
            go->get_transform()->SetParent(parent->get_transform(), false);
        else
            made.push_back(go);
        return go;
    }
    // The scene as the engine would have loaded it: anchors at heights 2 and 5
    // among the root's children, an unmarked child and a marked grandchild.
    void BuildScene(int32_t spots = 0)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> root = Make(LoadFloorSceneOperation::kSceneRootName);
        OrvanEngine::Ref<OrvanEngine::GameObject> plain = Make("plain", root);
        OrvanEngine::Ref<OrvanEngine::GameObject> a = Make("a", root);
        // The flag of 3 tells this anchor from b, which keeps its default, so the test can check
        // that the anchors follow the order of the children.
        a->AddComponent<AnchorMarker>()->flag = 3;
        a->get_transform()->set_position(OrvanEngine::Vector3(1, 2, 3));
        Make("nested", plain)->AddComponent<AnchorMarker>();
        OrvanEngine::Ref<OrvanEngine::GameObject> b = Make("b", root);
        b->AddComponent<AnchorMarker>();
        b->get_transform()->set_position(OrvanEngine::Vector3(0, 5, 0));
        OrvanEngine::Ref<OrvanEngine::GameObject> level = Make(LoadFloorSceneOperation::kLevelRootName);
        Make("spawn", level)->AddComponent<SpawnPointMarker>();
        // Waypoints near and far; the spawn point at the origin is the near one's.
        OrvanEngine::Ref<OrvanEngine::GameObject> far = Make("far", level);
        // The far waypoint is made first on purpose: the nearer one then has index 1, and code
        // that always picked the first waypoint would fail the test.
        far->AddComponent<WaypointMarker>();
        far->get_transform()->set_position(OrvanEngine::Vector3(0, 0, 9));
        OrvanEngine::Ref<OrvanEngine::GameObject> near = Make("near", level);
        near->AddComponent<WaypointMarker>();
        near->get_transform()->set_position(OrvanEngine::Vector3(0, 0, 1));
        OrvanEngine::Ref<OrvanEngine::GameObject> alcove = Make("alcove", level);
        alcove->AddComponent<BattlefieldAreaMarker>();
        alcove->get_transform()->set_position(OrvanEngine::Vector3(5, 0, -5));
        Make("offering", alcove);
        // The alcove has two direct children, offering and shelf, so two slots are expected; bones
        // sits one level lower and must not add a third.
        Make("bones", Make("shelf", alcove));
        for (int32_t i = 0; i < spots; ++i)
            Make("spot", level)->AddComponent<DecorationSpot>();
    }
    // Starts one load and pumps 40 frames, which must be enough for it to finish; 200 spots on a
    // low-end device take three of them for decoration alone. Progress is cleared first, so the
    // list covers this run only, while the event and service counts add up over runs.
    void Run(bool reuse)
    {
        progress.clear();
        Deref(ServiceRegistry::get_Coroutines())
            .RunDelayed(std::make_shared<LoadFloorSceneOperation>(reuse, [this](float p) { progress.push_back(p); }), 0.0f);
        for (int i = 0; i < 40; ++i)
        {
            // Counted up before the frame runs, so every spot dressed within one frame records the
            // same number.
            ++frame;
            Frame();
        }
    }
};

TEST_F(FloorSceneLoadingTest, AFirstLoadBuildsTheBattlefieldFromTheMarkersAndReportsEveryTenth)
{
    BuildScene();
    Run(false);
    // The floats are compared exactly, so each step must report the value of its literal; adding
    // 0.1f ten times would give slightly more than 1.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}));
    EXPECT_EQ(services->clears, 0) << "no battlefield yet: no teardown";
    EXPECT_EQ(services->loaded, std::vector<std::string>{"Crypt"}) << "the base name before the first _";
    std::shared_ptr<Battlefield> field = model->currentFloor->battlefield;
    ASSERT_TRUE(field);
    EXPECT_EQ(field->sceneName, "Crypt_b");
    EXPECT_EQ(field->floorState, model->currentFloor.get());
    ASSERT_EQ(field->anchors.size(), 2u) << "unmarked children and grandchildren are no anchors";
    EXPECT_EQ(field->anchors[0].Flag, 3);
    EXPECT_EQ(field->anchors[0].get_Position(), OrvanEngine::Vector3(1, 2, 3));
    // The height comes from the first anchor, a at 2, and not from b at 5.
    EXPECT_FLOAT_EQ(field->groundHeight, 2.0f);
    EXPECT_EQ(field->spawnPoints.size(), 1u);
    // The waypoints in the level's order, the spawn point's marker with the nearer.
    ASSERT_EQ(field->waypoints.size(), 2u);
    EXPECT_EQ(field->waypoints[0].get_Position(), OrvanEngine::Vector3(0, 0, 9));
    ASSERT_EQ(field->markers.size(), 1u);
    EXPECT_TRUE(field->GetMarkersOfWaypoint(0).empty());
    // The spawn point at the origin is 1 away from this waypoint and 9 away from waypoint 0, so
    // its marker belongs here.
    EXPECT_EQ(field->GetMarkersOfWaypoint(1), field->markers);
    // The area at its marker, one filled slot per direct child (the grandchild is its child's).
    ASSERT_EQ(field->areas.size(), 1u);
    EXPECT_EQ(field->areas[0]->position, OrvanEngine::Vector3(5, 0, -5));
    ASSERT_EQ(field->areas[0]->slots.size(), 2u);
    for (const std::shared_ptr<AreaSlot>& slot : field->areas[0]->slots)
        EXPECT_TRUE(slot->get_IsDone() && slot->get_Instance());
    EXPECT_EQ(field->areas[0]->slots[1]->get_Instance()->get_gameObject()->get_name()->ToUTF8(), "shelf");
    EXPECT_EQ(field->characters.size(), 1u);
    EXPECT_EQ(services->combines, 1);
    EXPECT_EQ(services->scans, 1);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(announced, field.get());
}

TEST_F(FloorSceneLoadingTest, ReuseKeepsTheSceneAndReadsOnlyTheAnchorsAgain)
{
    BuildScene();
    Run(false);
    std::shared_ptr<Battlefield> field = model->currentFloor->battlefield;
    // Remembers the count instead of a fixed number, so the test does not depend on how many
    // lookups a first load makes.
    const size_t finds = services->found.size();
    // Child 1 of the scene root is a, after plain. Raising it from 2 to 7 puts it above b at 5, so
    // the expected 7 shows that the first anchor sets the ground height, not the lowest.
    made[0]->get_transform()->GetChild(1)->set_position(OrvanEngine::Vector3(0, 7, 0));
    Run(true);
    // After 0.3 a reused scene skips the building steps and goes straight to 1.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(services->loaded.size(), 1u) << "no second scene load";
    EXPECT_EQ(services->found.size(), finds) << "the roots are kept";
    // The first load left a battlefield on the floor, so this time there is one to tear down.
    EXPECT_EQ(services->clears, 1);
    EXPECT_EQ(model->currentFloor->battlefield, field) << "the teardown keeps the battlefield";
    EXPECT_FLOAT_EQ(field->groundHeight, 7.0f);
    EXPECT_EQ(loadedEvents, 2);
}

TEST_F(FloorSceneLoadingTest, TheBattlefieldKeepsTheScenesSetUpUntilTheFloorIsCleared)
{
    OrvanEngine::scripttest::TestResourceFile resources{"floor-scene-loading-setup.assets"};
    resources.AddText(1, "Crypt_b", R"({"layout":{"entries":[]},"flagA":true})");
    resources.AddPath("layouts/crypt_b", 1);
    ASSERT_TRUE(resources.Open("floor-scene-loading-setup"));
    BuildScene();
    // The set-up sits on the scene root, where the load picks it up for the battlefield. The
    // layout file is already open by now, so it can be read.
    OrvanEngine::Ref<FloorSceneSetup> setup = made[0]->AddComponent<FloorSceneSetup>();
    setup->Awake();
    Run(false);
    std::shared_ptr<Battlefield> field = model->currentFloor->battlefield;
    ASSERT_TRUE(field);
    EXPECT_EQ(field->sceneSetup.Get(), setup.Get());
    EXPECT_EQ(setup->sceneKey, "Crypt_b");
    EXPECT_TRUE(setup->flagA) << "the set-up read the scene's layout file";

    // Calls the real services directly, past the fake and its counter, and pumps ten frames for
    // the teardown to finish.
    const auto clear = [&](bool keep) {
        Deref(ServiceRegistry::get_Coroutines()).RunDelayed(engineServices->ClearBattlefield(field, keep), 0.0f);
        for (int i = 0; i < 10; ++i)
            Frame();
    };
    clear(true);
    EXPECT_EQ(field->sceneSetup.Get(), setup.Get()) << "a kept scene keeps its set-up";
    // Runs last because it detaches the battlefield from the floor; the local field pointer keeps
    // the object alive for the check that follows.
    clear(false);
    EXPECT_FALSE(field->sceneSetup);
    EXPECT_FALSE(model->currentFloor->battlefield) << "the cleared battlefield left its floor";
    resources.Close();
}

TEST_F(FloorSceneLoadingTest, ALowEndDeviceDressesSeventySixSpotsAFrameAndSkipsBatching)
{
    services->tier = 1;
    BuildScene(200);
    Run(false);
    ASSERT_EQ(services->decorated, 200);
    // Spots 1-76 in one frame, 77-152 in the next, the rest in the one after.
    EXPECT_EQ(services->decoratedAtFrame[75], services->decoratedAtFrame[0]);
    // Indexes count from 0: 75 is the last spot of the first batch, 76 opens the second and 152
    // the third, which holds the remaining 48.
    EXPECT_EQ(services->decoratedAtFrame[76], services->decoratedAtFrame[0] + 1);
    EXPECT_EQ(services->decoratedAtFrame[152], services->decoratedAtFrame[0] + 2);
    EXPECT_EQ(services->combines, 0);
    EXPECT_EQ(loadedEvents, 1);
}

TEST_F(FloorSceneLoadingTest, ASceneWithoutAnchorsOrRootsEndsTheLoadBeforeEventFive)
{
    // Both roots exist but are empty, so the lookups succeed and the load fails only when it reads
    // the first anchor.
    Make(LoadFloorSceneOperation::kSceneRootName);
    Make(LoadFloorSceneOperation::kLevelRootName);
    {
        // The inner scope ends this capture before the second run, so each exception is counted in
        // its own log. The exception shows up as a logged message and does not escape from Run.
        ScriptLogCapture log;
        Run(false);
        EXPECT_EQ(MessagesWith(log, "IndexOutOfRangeException").size(), 1u);
    }
    // 0.3 is the last step reported before the anchors are read, so nothing after that point ran.
    EXPECT_EQ(progress.back(), 0.3f);
    EXPECT_EQ(loadedEvents, 0);
    // Destroying both roots makes the next run fail earlier, at the lookup of the scene root.
    // Clearing the list keeps TearDown from visiting them again.
    for (auto& go : made)
        OrvanEngine::Object::DestroyImmediate(go);
    made.clear();
    ScriptLogCapture log;
    Run(false);
    EXPECT_EQ(MessagesWith(log, "NullReferenceException").size(), 1u) << "no scene root";
    EXPECT_EQ(loadedEvents, 0);
}
} // namespace
} // namespace Game::test
