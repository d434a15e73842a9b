// Reward indicators and the scene view manager's spawner in the headless world: indicators
// built in code as the prefab has them (an icon, flashes, three groups of sprites), taken
// from and given back to a pool of the menu-side registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Presentation/Effects/RewardIndicator.h"
#include "Game/Presentation/Effects/TargetPosition.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneCameraSeams.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/ParticleFacingBindings.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::SpriteRenderer;
using OrvanEngine::Vector3;

// Follows a reward from its drop or collection to the indicator that shows it. The fixture joins
// an event hub, a pool of hand-built indicators and a SceneViewManager through the service
// registries, so a raised drop goes from hub to manager, and the manager takes an indicator from
// the pool and lists it. An indicator has to be stopped before ReleaseIdleIndicators gives it
// back. Later tests register a HUD whose landing place moves, and check that a flight keeps the
// point read at its collection. The tests of plain rules and of the fixed target need no world.
Reward MakeReward(int32_t type, std::vector<double> coins, std::vector<double> gems)
{
    Reward r;
    r.type = type;
    r.kind1Shares = std::move(coins);
    r.kind2Shares = std::move(gems);
    return r;
}

TEST(RewardIndicatorRules, ChoosesTheRoutineTheLandingAndTheIconByTheRewardsContents)
{
    struct Case
    {
        // The kinds used below: 0 shows nothing, 1 is a flight, 2 shows coins and 3 shows gems.
        Reward reward;
        int32_t kind;
        const char* icon;
    };
    // Built outside the table because MakeReward takes no item ids. It is moved into its row and
    // not used again.
    Reward item = MakeReward(1, {}, {});
    item.itemIds.push_back("sword");
    const Case cases[] = {
        {MakeReward(7, {}, {}), 1, "chest"},      // a typed reward flies, whatever it holds
        {MakeReward(2, {25}, {}), 1, "coin"},     // the pending reward's coins
        {std::move(item), 1, "item"},
        {MakeReward(0, {5}, {3}), 2, "coin"},     // coins count before gems
        {MakeReward(0, {}, {3}), 3, "gem"},
        {MakeReward(0, {}, {}), 0, "chest"},      // nothing to show
    };
    // The reward's text goes with each check, since the rows have no names to tell a failure by.
    for (const Case& c : cases)
    {
        EXPECT_EQ(RewardIndicator::GetIndicatorKind(c.reward), c.kind) << c.reward.ToString();
        EXPECT_EQ(RewardIndicator::IconName(c.reward), c.icon) << c.reward.ToString();
    }
    // The chest lists (listed 7, 9; interval 6, 8) and the pending reward land on the reward panel.
    for (const int32_t type : {2, 6, 7, 8, 9})
        EXPECT_TRUE(RewardIndicator::IsCurrencyType(type)) << type;
    // Types on both sides of the listed ones, so a plain range test would not pass by chance.
    for (const int32_t type : {0, 1, 5, 16})
        EXPECT_FALSE(RewardIndicator::IsCurrencyType(type)) << type;
}

// Indicators as the prefab lays them out; the pool's objects are inactive until taken.
class IndicatorFactory final : public IPoolFactory<Ref<GameObject>>
{
public:
    // Belongs to the fixture and has to be set before the pool first calls Create, which uses it
    // without a check.
    std::vector<Ref<GameObject>>* made = nullptr;
    Ref<GameObject> Create() override
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Indicator");
        // Makes a named child with a sprite renderer. A null parent means the indicator's own
        // root.
        const auto sprite = [&go](const char* name, const Ref<OrvanEngine::Transform>& parent) {
            const Ref<GameObject> child = OrvanEngine::New<GameObject>(name);
            child->get_transform()->SetParent(parent ? parent : go->get_transform(), false);
            return child->AddComponent<SpriteRenderer>();
        };
        const Ref<RewardIndicator> indicator = go->AddComponent<RewardIndicator>();
        indicator->Icon = sprite("Icon", nullptr);
        indicator->ColourFlash = sprite("ColourFlash", nullptr);
        indicator->WhiteFlash = sprite("WhiteFlash", nullptr);
        // Pointers to the indicator's fields let one loop fill all three groups and their
        // highlights.
        Ref<OrvanEngine::Transform>* groups[] = {&indicator->Group1, &indicator->Group2, &indicator->Group3};
        Ref<SpriteRenderer>* highlights[] = {&indicator->Group1Highlight, &indicator->Group2Highlight, &indicator->Group3Highlight};
        for (int g = 0; g < 3; ++g)
        {
            const Ref<GameObject> node = OrvanEngine::New<GameObject>("Group");
            node->get_transform()->SetParent(go->get_transform(), false);
            *groups[g] = node->get_transform();
            // Group g gets g + 2 entries, so the groups hold 2, 3 and 4 and cannot be mistaken for
            // one another. They stand 0.5 apart, the last group at 0, 0.5, 1 and 1.5.
            for (int i = 0; i < g + 2; ++i)
                sprite("Entry", node->get_transform())->get_transform()->set_localPosition(Vector3(0.5f * static_cast<float>(i), 0, 0));
            *highlights[g] = sprite("Highlight", nullptr);
        }
        // Called by hand only after the icon, flashes and groups are in place, so the indicator
        // wakes with its fields filled.
        indicator->Awake();
        go->SetActive(false);
        // Recorded so that TearDown can destroy it and a test can count how many were really made.
        made->push_back(go);
        return go;
    }
    void ReleaseResources() override {}
    // Only switches the object off; it stays whole for the next drop.
    void Recycle(const Ref<GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<GameObject>& item) override { OrvanEngine::Object::DestroyImmediate(item); }
};

// Holds both registries' services for one test. SetUp registers the hubs and the pool before it
// creates the manager, and TearDown takes everything down again, starting with the indicators that
// still run.
struct RewardIndicatorWorld : GameWorld
{
    Ref<GameObject> hubObject;
    Ref<GameEventHub> hub;
    Ref<SceneViewManager> manager;
    std::shared_ptr<Ui::CellPool> pool;
    std::vector<Ref<GameObject>> made;
    // One text for each reward handed on, as kind and amount: kind 1 with 5.0 reads 1:5.
    std::vector<std::string> handedOn;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        OrvanEngine::scripttest::EnsureParticleFacingBindings();
        hubObject = OrvanEngine::New<GameObject>("hub");
        hub = hubObject->AddComponent<GameEventHub>();
        ServiceRegistry::set_Events(hub);
        Ui::ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
        // The handler keeps a pointer to this fixture, so its hub is taken out of the registry in
        // TearDown while the fixture is still alive.
        Ui::ServiceRegistry::get_Events()->add_RewardCollectedInWorld(UiEvent007Handler::Lambda([this](CurrencyKind kind, double amount, Vector3) {
            handedOn.push_back(std::to_string(static_cast<int32_t>(kind)) + ":" + std::to_string(static_cast<int32_t>(amount)));
        }));
        auto factory = std::make_shared<IndicatorFactory>();
        // Set before the pool exists, so no Create can run without the list.
        factory->made = &made;
        pool = std::make_shared<Ui::CellPool>(factory, 1, PoolGrowth::AddOne, false);
        Ui::ServiceRegistry::SetShared(Ui::UiService::IndicatorPool, pool);
        // Keeps the lines logged while the manager is created away from the tests' own captures.
        OrvanEngine::scripttest::ScriptLogCapture quiet;
        manager = SceneViewManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, manager);
        // A scene camera at the origin: the entries turn to its rig.
        const Ref<GameObject> camera = OrvanEngine::New<GameObject>("SceneCamera");
        // The background camera is hung below the scene camera's object before the SceneCamera
        // component is added there.
        OrvanEngine::New<GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(camera->get_transform(), false);
        camera->AddComponent<OrvanEngine::Camera>();
        manager->set_SceneCameraForTest(camera->AddComponent<SceneCamera>());
        // The camera shares the list of made objects for its clean-up, so it counts as one in the
        // size check of the drop test.
        made.push_back(camera);
    }
    void TearDown() override
    {
        // Routines are stopped first, while the services they might call are still registered.
        for (const Ref<RewardIndicator>& indicator : manager->get_Indicators())
            if (indicator)
                indicator->Stop();
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
        Ui::ServiceRegistry::SetShared(Ui::UiService::IndicatorPool, nullptr);
        Ui::ServiceRegistry::set_Events(nullptr);
        // Shown indicators are children of the manager and go with it, so the loop below tests
        // each object before destroying it.
        if (manager)
            OrvanEngine::Object::DestroyImmediate(manager->get_gameObject());
        pool = nullptr;
        for (const Ref<GameObject>& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        // The hub leaves the registry before its object is destroyed, so the registry never points
        // to a dead hub.
        ServiceRegistry::set_Events(OrvanEngine::Ref<GameEventHub>());
        hub = nullptr;
        if (hubObject)
            OrvanEngine::Object::DestroyImmediate(hubObject);
        GameWorld::TearDown();
    }
    // Passes the caller's own reward by pointer, which lets a test change it afterwards and see
    // whether the indicator notices.
    void Drop(Reward& reward, Vector3 at) { hub->RaiseRewardDropped(nullptr, at, &reward); }
    // Counts enabled renderers, because entries are hidden by their renderer and not by switching
    // their object off.
    static int32_t Shown(const RewardIndicator& indicator, int32_t group)
    {
        int32_t shown = 0;
        for (const RewardIndicatorEntry& e : indicator.GetEntries(group))
            shown += e.renderer->get_enabled() ? 1 : 0;
        return shown;
    }
};

TEST_F(RewardIndicatorWorld, ADropAwayFromTheOriginRisesAsTheIndicatorOfItsContentsAndNothingElseDoes)
{
    Reward atOrigin = MakeReward(0, {5}, {});
    Drop(atOrigin, Vector3(0, 0, 0));
    Reward almost = MakeReward(0, {5}, {});
    Drop(almost, Vector3(5e-6f, 0, 0));   // within the engine's approximate comparison of the origin
    // Far enough from the origin but without contents, which is kind 0 in the rules above.
    Reward empty = MakeReward(0, {}, {});
    Drop(empty, Vector3(1, 0, 0));
    EXPECT_TRUE(manager->get_IsIdle()) << "none of the three spawns an indicator";
    // The pool makes its objects on demand: no drop has spawned yet, so it has made none.
    EXPECT_EQ(made.size(), 1u) << "only the camera";

    struct Case
    {
        Reward reward;
        int32_t kind;
        int32_t shownGroup;
    };
    // Coins light group 0 and gems group 1, so the shown group is the kind less 2.
    Case cases[] = {{MakeReward(0, {5, 7}, {}), 2, 0}, {MakeReward(0, {}, {3}), 3, 1}};
    // Not const, because the loop changes each reward after its drop.
    for (Case& c : cases)
    {
        Drop(c.reward, Vector3(1, 0, 2));
        ASSERT_EQ(manager->get_Indicators().size(), 1u);
        const Ref<RewardIndicator> indicator = manager->get_Indicators().back();
        EXPECT_EQ(indicator->get_Kind(), c.kind);
        EXPECT_TRUE(indicator->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(indicator->get_IsIdle());
        EXPECT_EQ(indicator->get_Stage(), "entries") << "the first entry popped, the next waits";
        const Vector3 p = indicator->get_CachedTransform()->get_position();
        EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        // The drop was at height 0, so the height here is the lift alone.
        EXPECT_NEAR(p.y, SceneViewManager::kIndicatorLift, 1e-5f);
        EXPECT_NEAR(p.z, 2.0f, 1e-5f);
        EXPECT_EQ(indicator->get_CachedTransform()->get_parent(), manager->get_transform());
        // Count A shows its own group, the icon stays as the set-up hid it; count B hides it itself.
        EXPECT_FALSE(indicator->Icon->get_enabled());
        // The shown group must have all its entries on and the other two none.
        for (int32_t g = 0; g < 3; ++g)
            EXPECT_EQ(Shown(*indicator, g), g == c.shownGroup ? static_cast<int32_t>(indicator->GetEntries(g).size()) : 0) << "kind " << c.kind << " group " << g;
        // The indicator holds a copy: the dropped record may change or go meanwhile.
        c.reward.kind1Shares.push_back(100);
        c.reward.kind2Shares.push_back(100);
        // Had the indicator kept a pointer, the two additions would make this 4 for the coins and
        // 3 for the gems, not 2 and 1.
        EXPECT_EQ(indicator->get_Reward()->kind1Shares.size() + indicator->get_Reward()->kind2Shares.size(), c.kind == 2 ? 2u : 1u);
        // Given back once idle: stopped, off, back in the pool and out of the list.
        manager->ReleaseIdleIndicators();
        EXPECT_EQ(manager->get_Indicators().size(), 1u) << "a running indicator stays";
        // Stopping makes the indicator idle but leaves it listed; the release that follows hands
        // it back.
        indicator->Stop();
        manager->ReleaseIdleIndicators();
        EXPECT_TRUE(manager->get_IsIdle());
        EXPECT_FALSE(indicator->get_gameObject()->get_activeSelf());
        // Equal counts mean that no indicator is still out of the pool.
        EXPECT_EQ(pool->CountFree(), pool->CountAll());
    }
    EXPECT_EQ(pool->CountAll(), 1) << "the second drop reused the first's indicator";
    EXPECT_TRUE(handedOn.empty()) << "nothing handed on before a routine's end";
}

TEST_F(RewardIndicatorWorld, AnIndicatorThePoolTookBackIsListedOnceAndOneDestroyedIsOnlyForgotten)
{
    Reward coins = MakeReward(0, {5}, {});
    Drop(coins, Vector3(1, 0, 1));
    ASSERT_EQ(manager->get_Indicators().size(), 1u);
    const Ref<RewardIndicator> first = manager->get_Indicators().front();
    // The pool reclaims everything (a clear of the set-up): the same object comes out for the next drop.
    pool->ReleaseAll();
    // Capturing starts after the reclaim, so it holds what the next drops and releases say.
    OrvanEngine::scripttest::ScriptLogCapture log;
    Drop(coins, Vector3(2, 0, 2));
    ASSERT_EQ(manager->get_Indicators().size(), 1u) << "listed once, not twice";
    // The pool had one object, now free again, so it comes out although the manager never released
    // it.
    EXPECT_EQ(manager->get_Indicators().front(), first);
    EXPECT_EQ(MessagesWith(log, "an indicator still listed came out of the pool again").size(), 1u);
    EXPECT_NEAR(first->get_CachedTransform()->get_position().x, 2.0f, 1e-5f) << "placed for the new drop";
    // One destroyed while it runs (its scene went) leaves the list without a release.
    Drop(coins, Vector3(3, 0, 3));
    // The first indicator is in use again, so this drop made the pool grow by one.
    ASSERT_EQ(manager->get_Indicators().size(), 2u);
    const Ref<RewardIndicator> second = manager->get_Indicators().back();
    // Destroyed behind the manager's back, so the list now holds a dead reference that the release
    // has to pass over.
    OrvanEngine::Object::DestroyImmediate(second->get_gameObject());
    // Only the first needs stopping. One release call then clears both: this one goes back to the
    // pool, the dead one is dropped from the list.
    first->Stop();
    manager->ReleaseIdleIndicators();
    EXPECT_TRUE(manager->get_IsIdle());
    EXPECT_TRUE(MessagesWith(log, "did not make").empty()) << "nothing released that the pool does not hold";
}

TEST_F(RewardIndicatorWorld, TheEntryPausesDrawFromTheIndicatorsOwnStreamWithinTheirRange)
{
    Reward coins = MakeReward(0, {5}, {});
    Drop(coins, Vector3(1, 0, 1));
    RewardIndicator& indicator = *manager->get_Indicators().front();
    // A single draw could fall within the range by luck; 200 make a wrong range likely to show.
    // Both ends are allowed.
    for (int i = 0; i < 200; ++i)
    {
        const float pause = indicator.NextEntryPause();
        EXPECT_GE(pause, RewardIndicatorConstants::kEntryPauseMin);
        EXPECT_LE(pause, RewardIndicatorConstants::kEntryPauseMax);
    }
}

TEST(FixedTargetPosition, AnswersThePointItWasMadeWithUntilANewOneIsSet)
{
    FixedTargetPosition fixed(1, 2, 3);
    // Read through the interface and through the class, which have to agree before and after the
    // change.
    ITargetPosition& source = fixed;
    EXPECT_EQ(source.GetTargetPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(fixed.get_Position(), Vector3(1, 2, 3));
    fixed.set_Position(Vector3(4, 5, 6));
    EXPECT_EQ(source.GetTargetPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(fixed.get_Position(), Vector3(4, 5, 6));
}

// A HUD whose landing place the case moves, and which records its arrivals.
class MovableHud final : public OrvanEngine::ScriptObject, public Ui::IHudView
{
public:
    OrvanEngine::Vector2 point{100, 200};
    std::vector<std::string> arrivals;
    void Initialize(const Ref<OrvanEngine::Camera>&) override {}
    void OnFloorEntered(FloorState*) override {}
    void RefreshProgress() override {}
    // Ignores the type asked for, so a different answer can come only from moving the point.
    OrvanEngine::Vector2 GetRewardTargetPoint(int32_t) override { return point; }
    std::string GetRewardTargetName(int32_t) override { return "the movable place"; }
    // Writes type and target as text, such as 0 main or 6 counter, so that order and content are
    // compared together.
    void PlayRewardArrival(int32_t type, bool counter) override { arrivals.push_back(std::to_string(type) + (counter ? " counter" : " main")); }
};

// Adds the movable HUD to the reward world. It is registered after the base is set up and removed
// before the base is taken down.
struct ModeRewardFlightWorld : RewardIndicatorWorld
{
    Ref<MovableHud> hud = OrvanEngine::New<MovableHud>();
    void SetUp() override
    {
        RewardIndicatorWorld::SetUp();
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
        RewardIndicatorWorld::TearDown();
    }
};

// No menu camera here: the HUD's plane is the screen itself, at the indicators' HUD depth.
TEST_F(ModeRewardFlightWorld, ALandingKeepsThePointOfItsCollectionWhileTheHudsPlaceMoves)
{
    // The HUD is asked once, here. Both landings share this point, and neither should ask again.
    const auto point = std::make_shared<FixedTargetPosition>(TargetPositionLanding::GetHudTargetPoint(0));
    EXPECT_EQ(point->get_Position(), Vector3(100, 200, RewardIndicatorConstants::kHudDepth));
    // Both get the same Arrive call below, so the difference between main and counter comes from
    // these arguments.
    TargetPositionLanding main(point, 0, 0), counter(point, 6, 1);
    // Moved after the point was taken but before either landing is used, which is the order this
    // test is about.
    hud->point = OrvanEngine::Vector2(300, 50);
    for (TargetPositionLanding* landing : {&main, &counter})
    {
        EXPECT_EQ(landing->GetScreenPoint(), OrvanEngine::Vector2(100, 200)) << "asked after the HUD moved";
        landing->Arrive(true);
    }
    EXPECT_EQ(hud->arrivals, (std::vector<std::string>{"0 main", "6 counter"})) << "the counter flag, not the flight's currency, picks what reacts";
    EXPECT_EQ(main.Describe(), "the movable place at (100.0, 200.0, 60.0)");
    EXPECT_EQ(TargetPositionLanding::GetHudTargetPoint(0), Vector3(300, 50, RewardIndicatorConstants::kHudDepth)) << "a new collection takes the new place";
}

TEST_F(ModeRewardFlightWorld, EachCollectedPartFliesAsAKindOneIndicatorToThePointHeldAtCollection)
{
    Ui::SceneRewardIndicators indicators;
    Reward reward = MakeReward(0, {5}, {});
    OrvanEngine::scripttest::ScriptLogCapture log;
    // The HUD moves between the two spawns, so each flight must hold the place that was current at
    // its own collection.
    indicators.Spawn(reward, reward, Vector3(1, 0, 2));
    hud->point = OrvanEngine::Vector2(300, 50);
    indicators.Spawn(reward, reward, Vector3(3, 0, 4));
    ASSERT_EQ(manager->get_Indicators().size(), 2u) << "one indicator each";
    for (const Ref<RewardIndicator>& indicator : manager->get_Indicators())
    {
        // The same contents dropped in the scene would be kind 2, as the rules test shows.
        EXPECT_EQ(indicator->get_Kind(), 1) << "a flight, though the part is coins";
        EXPECT_EQ(indicator->get_Stage(), "rise");
    }
    EXPECT_EQ(MessagesWith(log, "to the movable place at (100.0, 200.0, 60.0)").size(), 2u) << "the first part's line and its rise";
    EXPECT_EQ(MessagesWith(log, "to the movable place at (300.0, 50.0, 60.0)").size(), 2u) << "the second, after the HUD moved";
    // One line of this form for each spawn; the other line that names the place comes from the
    // rise.
    EXPECT_EQ(MessagesWith(log, "Mode reward indicator: ").size(), 2u);

    // No scene views: only the line, and nothing spawned.
    Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
    // Confirms that the registry no longer leads to the manager. The object itself still lives, so
    // its list can be read below.
    ASSERT_EQ(SceneViewManager::Current(), nullptr);
    OrvanEngine::scripttest::ScriptLogCapture alone;
    indicators.Spawn(reward, reward, Vector3(1, 0, 2));
    EXPECT_EQ(MessagesWith(alone, "to no HUD in a scene").size(), 1u);
    // Still the two from before.
    EXPECT_EQ(manager->get_Indicators().size(), 2u);

    // No indicator pool: the spawn is refused, and no line tells of a flight.
    Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, manager);
    Ui::ServiceRegistry::SetShared(Ui::UiService::IndicatorPool, nullptr);
    OrvanEngine::scripttest::ScriptLogCapture refused;
    indicators.Spawn(reward, reward, Vector3(1, 0, 2));
    EXPECT_EQ(manager->get_Indicators().size(), 2u);
    EXPECT_TRUE(MessagesWith(refused, " flies from ").empty()) << "nothing flew";
    const std::vector<std::string> told = MessagesWith(refused, "Mode reward indicator: ");
    // Stops the test here if the line is absent, since the next check reads the first element.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(" shows no indicator"), std::string::npos) << told[0];
}
} // namespace
} // namespace Game::test
