// The menu side's set-up: its 30 steps, one a frame; a restart's short form that
// makes no pool; what the teardown keeps; the three gameplay events it hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/MenuPoolFactories.h"
#include "Game/Heroes/ItemViews.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Screens/Widgets/SkillPairCell.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
// Aliases, not using-declarations: in a unity blob those would reach the test files after this one.
using UiRegistry = Ui::ServiceRegistry;
using UiService = Ui::UiService;

// The tests run the menu bootstrap's set-up coroutine and check the service registries during and
// after it. UiSetup clears the registries and factory slots, puts in its own event hub and makes a
// bootstrap component; a test then pulls Initialize along with MoveNext and reads the results back
// through the registry. Factory slots that set-up is to use have to be filled before that run,
// while views and fixers looked up when an event arrives can be swapped after it. The 32 pools
// listed here should all exist after a first start, none after a bare restart, and survive a
// teardown.
const UiService kPools[] = {UiService::CharacterViewPool, UiService::HudMarkerPool,     UiService::HudWorldIconPool,   UiService::HudProgressPool,
                            UiService::HudItemButtonPool, UiService::ItemCellPool,      UiService::ParticlePool,       UiService::FlyingIconPool,
                            UiService::IndicatorPool,     UiService::SkillCellPool,     UiService::ContentCellPool,    UiService::AbilityCellPool,
                            UiService::SoundPool,         UiService::HudButtonPool,     UiService::RankingRowPool,     UiService::RewardCellPool,
                            UiService::CeremonyCellPool,  UiService::UpgradeCellPool,   UiService::OfferCellPool,      UiService::OfferSectionPool,
                            UiService::PriceTagPool,      UiService::DebugOptionPool,   UiService::PendingRewardCellPool, UiService::CharacterCellPool,
                            UiService::SpareCellPool,     UiService::SpawnCellPool,     UiService::FriendCellPool,
                            UiService::RunestoneCellPool, UiService::PerkRowPool,       UiService::AbilitySlotCellPool, UiService::RivalRowPool,
                            UiService::RankMilestonePool};

// The registries are static, so anything left in them would reach the next test. The loop empties
// both the object and the shared slot of each enumerator below Count, which covers a new service
// without a change here; the properties with a setter of their own and the MenuServices slots are
// listed by hand, so a new one has to be added to the list.
void ClearUiRegistry()
{
    for (int32_t i = 0; i < static_cast<int32_t>(UiService::Count); ++i)
    {
        UiRegistry::SetObject(static_cast<UiService>(i), nullptr);
        UiRegistry::SetShared(static_cast<UiService>(i), nullptr);
    }
    UiRegistry::set_Events(nullptr);
    UiRegistry::set_Bootstrap(nullptr);
    UiRegistry::set_MenuManager(nullptr);
    UiRegistry::set_MenuDirectory(nullptr);
    UiRegistry::set_SpriteCache(nullptr);
    UiRegistry::set_Input(nullptr);
    UiRegistry::set_RatingPrompt(nullptr);
    UiRegistry::set_ScreenFader(nullptr);
    UiRegistry::set_Tutorial(nullptr);
    MenuServices::Manager() = nullptr;
    MenuServices::Navigation() = nullptr;
    MenuServices::Directory() = nullptr;
}

// Registered by name in SetUp for the render settings' engine calls. The parameter lists have to
// match those calls, hence the colour by pointer.
void NoFog(bool) {}
void NoAmbient(const OrvanEngine::Color*) {}
void NoIntensity(float) {}

struct UiSetup : GameWorld
{
    Ref<Ui::UiBootstrap> bootstrap;
    // Tests raise gameplay events on this hub directly; the registry receives it as IGameEvents
    // before set-up runs, so that the bootstrap finds it there.
    std::shared_ptr<GameSignalHub> events = std::make_shared<GameSignalHub>();

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.RenderSettings::set_fog", &NoFog);
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.RenderSettings::INTERNAL_set_ambientLight", &NoAmbient);
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.RenderSettings::set_ambientIntensity", &NoIntensity);
        ClearUiRegistry();
        Ui::UiServiceFactories::Reset();
        UiRegistry::set_Events(nullptr);
        Game::ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(events));
        bootstrap = OrvanEngine::New<OrvanEngine::GameObject>("UiBootstrap")->AddComponent<Ui::UiBootstrap>();
    }
    void TearDown() override
    {
        // Registry entries go first, then the fixture's own reference, so neither still holds an
        // object when the base world closes.
        ClearUiRegistry();
        Ui::UiServiceFactories::Reset();
        Game::ServiceRegistry::ClearEvents();
        bootstrap = nullptr;
        GameWorld::TearDown();
    }

    // Steps the set-up as the app bootstrap does, a step a frame; the steps it took.
    int RunSetup(bool firstStart, std::vector<int32_t>* stepsSeen = nullptr)
    {
        OrvanEngine::Enumerator routine = bootstrap->Initialize(firstStart);
        // Counts MoveNext calls, including the last one that returns false, because that call does
        // a step's work too: on a first start 29 that return true and one that returns false make
        // 30.
        int steps = 0;
        for (;;)
        {
            const bool more = routine->MoveNext();
            ++steps;
            // The final call is recorded as well, so the list has as many entries as the returned
            // count.
            if (stepsSeen)
                stepsSeen->push_back(bootstrap->get_Step());
            if (!more)
                return steps;
            Frame();
        }
    }
};

TEST_F(UiSetup, TheFirstSetUpTakesThirtyStepsAndFillsEveryProperty)
{
    std::vector<int32_t> steps;
    // Step by step, the manager is there from step 22 on and not before.
    OrvanEngine::Enumerator routine = bootstrap->Initialize(true);
    // Counts only the calls that return true, unlike RunSetup.
    int n = 0;
    while (routine->MoveNext())
    {
        steps.push_back(bootstrap->get_Step());
        // Checked after each step in both directions: a manager that comes at step 21 or 23 fails
        // at the step concerned, which the message names.
        EXPECT_EQ(bool(UiRegistry::get_MenuManager()), bootstrap->get_Step() >= 22) << "step " << bootstrap->get_Step();
        Frame();
        ++n;
    }
    // The loop ends on the call that does the last step, so n is 29 and the one is added for it.
    EXPECT_EQ(n + 1, Ui::UiBootstrap::kStepCount);
    std::vector<int32_t> expected;
    // Steps 0 to 28 are seen in the loop; once the routine is finished get_Step gives -1.
    for (int32_t i = 0; i < 29; ++i)
        expected.push_back(i);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(bootstrap->get_Step(), -1);
    EXPECT_EQ(UiRegistry::get_Bootstrap(), bootstrap);
    EXPECT_NE(UiRegistry::get_Events(), nullptr);
    EXPECT_NE(UiRegistry::get_SpriteCache(), nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<RegistrySpriteLookup>(PresentationSeams::Sprites())) << "the game's sprite lookup reads the screens' cache";
    EXPECT_TRUE(std::dynamic_pointer_cast<CeremonyAmountTexts>(PresentationSeams::AmountTexts())) << "goal rewards' amounts read as the ceremony labels them";
    EXPECT_NE(UiRegistry::get_Input(), nullptr);
    EXPECT_TRUE(UiRegistry::get_MenuDirectory());
    EXPECT_NE(UiRegistry::get_ScreenFader(), nullptr);
    EXPECT_NE(UiRegistry::get_Tutorial(), nullptr);
    EXPECT_NE(UiRegistry::get_RatingPrompt(), nullptr);
    for (UiService s : {UiService::SceneViews, UiService::MaterialSwapper, UiService::CharacterVisuals, UiService::Audio, UiService::Effects, UiService::Hud,
                        UiService::StandbyOverlay, UiService::TutorialPlayer, UiService::MainScreenView, UiService::UnlockHighlights, UiService::SlidePanel,
                        UiService::SecondSlidePanel, UiService::PriceFormatter, UiService::WorldLabelCanvas, UiService::Pointer, UiService::HighlightOverlay,
                        UiService::HighlightConfigs, UiService::ViewPresets})
        EXPECT_TRUE(UiRegistry::IsSet(s)) << Ui::UiServiceName(s);
    // Every pool is a plain cell pool but the reward cells' (keyed by cell kind) and the skill-pair rows'.
    for (UiService s : kPools)
        EXPECT_TRUE(UiRegistry::IsSet(s)) << Ui::UiServiceName(s);
    EXPECT_TRUE(RewardCells::Pool());
    // The compact item rows and item cards have pools of their own beside the table's.
    EXPECT_TRUE(ItemViewPools::Rows());
    EXPECT_TRUE(ItemViewPools::Cards());
    // The 32 listed pools and the two item view pools just checked make 34 registrations.
    EXPECT_EQ(bootstrap->Registrations.size(), std::size(kPools) + 2);
    // The manager at (0, 200, 0) under the bootstrap, the HUD at (0, 1000, 0) bound to its camera.
    const Ref<MenuManager>& manager = UiRegistry::get_MenuManager();
    EXPECT_EQ(manager->get_transform()->get_parent(), bootstrap->get_transform());
    // Local to the bootstrap, whereas the HUD's height below is a world position.
    EXPECT_FLOAT_EQ(manager->get_transform()->get_localPosition().y, 200.0f);
    Ref<Ui::HudStandIn> hud = UiRegistry::GetObject(UiService::Hud).As<Ui::HudStandIn>();
    ASSERT_TRUE(hud);
    EXPECT_FLOAT_EQ(hud->get_transform()->get_position().y, 1000.0f);
    EXPECT_FLOAT_EQ(hud->get_transform()->get_position().x, 0.0f);
    EXPECT_EQ(hud->UiCamera, manager->get_UiCamera());
    EXPECT_TRUE(hud->get_gameObject()->get_activeSelf());
    // Made by set-up but left inactive, unlike the HUD.
    EXPECT_FALSE(UiRegistry::GetObject(UiService::StandbyOverlay).As<OrvanEngine::MonoBehaviour>()->get_gameObject()->get_activeSelf());
    // Generic code reaches the real manager and directory.
    ASSERT_TRUE(MenuServices::Navigation());
    EXPECT_EQ(MenuServices::Navigation()->GetTopMenuId(), 0);
    ASSERT_TRUE(MenuServices::Directory());
    EXPECT_TRUE(MenuServices::Directory()->IsAlive());
    EXPECT_EQ(UiRegistry::get_Tutorial() != nullptr, true);
}

// The tutorial runner's object may be destroyed before the teardown clears the registry: the starter
// the registry hands the menu manager does not keep it, and asks it nothing once it is gone.
TEST_F(UiSetup, TheTutorialStarterOutlivesItsRunnerWithoutReachingIt)
{
    // Set before RunSetup, which calls it to make the player; TearDown's Reset removes it again.
    Ui::UiServiceFactories::Component(UiService::TutorialPlayer) = &TutorialRunner::Create;
    RunSetup(true);
    Ref<OrvanEngine::ScriptObject> player = UiRegistry::GetObject(UiService::TutorialPlayer);
    ASSERT_NE(dynamic_cast<Ui::ITutorialStarter*>(player.Get()), nullptr) << "the set-up built a runner";
    ASSERT_NE(UiRegistry::get_Tutorial(), dynamic_cast<Ui::ITutorialStarter*>(player.Get())) << "the registry holds a link, not the runner";
    // Taken while the player is alive. After the destruction the registry slot and the local
    // reference are cleared, so a weak reference that has still not expired would point to a
    // holder elsewhere, such as the starter.
    OrvanEngine::WeakRef<OrvanEngine::ScriptObject> weak(player);
    OrvanEngine::Object::DestroyImmediate(player.As<OrvanEngine::MonoBehaviour>()->get_gameObject());
    UiRegistry::SetObject(UiService::TutorialPlayer, nullptr);
    player = nullptr;
    EXPECT_TRUE(weak.Expired()) << "the registry's starter keeps no hold on the runner";
    ASSERT_NE(UiRegistry::get_Tutorial(), nullptr);
    // Passing means just returning: the starter has to notice that its runner is gone.
    UiRegistry::get_Tutorial()->StartGameStart();
}

// Step 12's pool holds skill-pair rows: three made when first asked, one more each time it runs dry, on the
// screens' layer.
TEST_F(UiSetup, TheSkillPairPoolMakesSkillPairRowsThreeAtFirstThenOne)
{
    RunSetup(true);
    const std::shared_ptr<SkillPairCellPool> pool = UiRegistry::Get<SkillPairCellPool>(UiService::SkillCellPool);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->get_InitialSize(), 3);
    EXPECT_EQ(pool->get_Growth(), PoolGrowth::AddOne);
    EXPECT_EQ(pool->CountAll(), 0) << "not prewarmed";
    std::vector<Ref<SkillPairCell>> taken;
    // The first Get makes three rows and takes one, the next two use up the rest; the fourth finds
    // the pool dry and adds one, 3 + 1 = 4. Growth by doubling would give 6 at the count below.
    for (int i = 0; i < 4; ++i)
        taken.push_back(pool->Get());
    EXPECT_EQ(pool->CountAll(), 4);
    for (const Ref<SkillPairCell>& cell : taken)
    {
        ASSERT_TRUE(cell);
        // Rows come out inactive, so whoever takes one has to switch it on.
        EXPECT_FALSE(cell->get_gameObject()->get_activeSelf());
        EXPECT_EQ(cell->get_gameObject()->get_layer(), Core::Layers::Layer12);
    }
    for (const Ref<SkillPairCell>& cell : taken)
        pool->Release(cell);
    EXPECT_EQ(pool->CountFree(), 4);
}

// Step 5's pool hands out markers: one at first, then one at a time, each inactive on the HUD's layer
// under the persistent root; a prefab without a marker is the null-reference error and leaves nothing.
TEST_F(UiSetup, TheMarkerPoolHandsOutInactiveMarkersAndRefusesAPrefabWithoutOne)
{
    RunSetup(true);
    const std::shared_ptr<Ui::MarkerPool> pool = UiRegistry::Get<Ui::MarkerPool>(UiService::HudMarkerPool);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->get_InitialSize(), 1);
    EXPECT_EQ(pool->get_Growth(), PoolGrowth::AddOne);
    EXPECT_EQ(pool->CountAll(), 0) << "not prewarmed";
    // A plain pointer into the pool's factory, which the pool keeps alive.
    auto* factory = dynamic_cast<Ui::MarkerPoolFactory*>(pool->get_Factory().get());
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->Factory->Path, Ui::kMarkerPrefabPath);
    const Ref<OrvanEngine::GameObject> prefab = OrvanEngine::New<OrvanEngine::GameObject>("MarkerPrefab");
    prefab->AddComponent<TutorialTargetMarker>();
    // The prefab is put in before the first Get. This works because the pool is not prewarmed: no
    // marker has been made from the path yet.
    factory->Factory->Prefab = prefab;
    const Ref<TutorialTargetMarker> first = pool->Get(), second = pool->Get();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(pool->CountAll(), 2);
    for (const Ref<TutorialTargetMarker>& m : {first, second})
    {
        EXPECT_FALSE(m->get_gameObject()->get_activeSelf());
        EXPECT_EQ(m->get_gameObject()->get_layer(), Core::Layers::Layer00);
        EXPECT_EQ(m->get_transform()->get_parent(), Core::ServiceRegistry::get_PersistentRoot());
    }
    first->get_gameObject()->SetActive(true);
    pool->Release(first);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    // With second still out, first is the sole free marker, so Get has to reuse it and not make a
    // third.
    EXPECT_EQ(pool->Get(), first) << "the one released last comes back";

    // Counts destructions and passes them on, so the object still goes.
    struct Counted final : Core::GameObjectFactory
    {
        using Core::GameObjectFactory::GameObjectFactory;
        int32_t destroyed = 0;
        void Destroy(const Ref<OrvanEngine::GameObject>& object) override
        {
            ++destroyed;
            Core::GameObjectFactory::Destroy(object);
        }
    };
    Ui::MarkerPoolFactory bare("Prefabs/NoSuchMarker", 0);
    const auto counted = std::make_shared<Counted>(std::string("Prefabs/NoSuchMarker"), nullptr, 0);
    // Replaces the inner factory before Create, so both the making and the destroying can be
    // counted.
    bare.Factory = counted;
    EXPECT_THROW(bare.Create(), OrvanEngine::NullReferenceException);
    // One made and one destroyed: the marker is looked for on an object that already exists, so
    // the failure has to clean up before the exception leaves Create.
    EXPECT_EQ(counted->Counter, 1);
    EXPECT_EQ(counted->destroyed, 1) << "the object made for it went again";
}

TEST_F(UiSetup, ARestartRunsStepsZeroToThreeThenTheDirectoryAndMakesNoPool)
{
    std::vector<int32_t> steps;
    const int count = RunSetup(false, &steps);
    // Again with the final MoveNext counted, so 15 calls return true.
    EXPECT_EQ(count, 16);
    EXPECT_EQ(steps[4], 4) << "step 4 did step 18's work";
    EXPECT_TRUE(UiRegistry::get_MenuDirectory());
    // SetUp emptied the registry and no first start ran in this test, so a pool found here could
    // only come from the restart itself.
    for (UiService s : kPools)
        EXPECT_FALSE(UiRegistry::IsSet(s)) << Ui::UiServiceName(s);
    EXPECT_TRUE(bootstrap->Registrations.empty());
    EXPECT_TRUE(UiRegistry::get_MenuManager());
}

TEST_F(UiSetup, TheDeveloperKeysAreMadeInTheFirstStepOnlyUnderTheDeveloperSwitch)
{
    // A static setting that outlives the test, hence restored at the end.
    const bool saved = Game::AppSettings::DebugSwitch1;
    for (const bool on : {false, true})
    {
        for (const bool firstStart : {true, false})
        {
            Game::AppSettings::DebugSwitch1 = on;
            // Needed between rounds because Teardown keeps the hub and the pools; each of the four
            // combinations starts from an empty registry.
            ClearUiRegistry();
            OrvanEngine::Enumerator routine = bootstrap->Initialize(firstStart);
            // A single step, so the keys have to be there, or stay away, from step 0 on and not
            // just by the end.
            ASSERT_TRUE(routine->MoveNext());
            EXPECT_EQ(bootstrap->get_Step(), 0);
            EXPECT_EQ(UiRegistry::IsSet(UiService::DebugShortcuts), on) << "switch " << on << ", first start " << firstStart;
            while (routine->MoveNext())
                Frame();
            EXPECT_EQ(UiRegistry::IsSet(UiService::DebugShortcuts), on) << "switch " << on << ", first start " << firstStart << ", at the end";
            bootstrap->Teardown();
            EXPECT_FALSE(UiRegistry::IsSet(UiService::DebugShortcuts));
        }
    }
    Game::AppSettings::DebugSwitch1 = saved;
}

TEST_F(UiSetup, TheTeardownKeepsTheHubAndThePoolsAndClearsTheManager)
{
    RunSetup(true);
    IUiEvents* hub = UiRegistry::get_Events();
    // The reference held here keeps the pool's address in use, so an equal pointer later means the
    // same pool and not a new one at the old address.
    const std::shared_ptr<void> pool = UiRegistry::GetShared(UiService::ItemCellPool);
    bootstrap->Teardown();
    EXPECT_EQ(UiRegistry::get_Events(), hub);
    EXPECT_EQ(UiRegistry::GetShared(UiService::ItemCellPool), pool);
    for (UiService s : kPools)
        EXPECT_TRUE(UiRegistry::IsSet(s)) << Ui::UiServiceName(s);
    EXPECT_FALSE(UiRegistry::get_MenuManager());
    EXPECT_FALSE(UiRegistry::get_MenuDirectory());
    EXPECT_EQ(UiRegistry::get_SpriteCache(), nullptr);
    EXPECT_EQ(PresentationSeams::Sprites(), nullptr);
    EXPECT_EQ(PresentationSeams::AmountTexts(), nullptr);
    EXPECT_EQ(UiRegistry::get_RatingPrompt(), nullptr);
    EXPECT_FALSE(UiRegistry::IsSet(UiService::Hud));
    EXPECT_EQ(MenuServices::Navigation(), nullptr);
    // A second teardown (no prompt to shut down) goes through.
    bootstrap->Teardown();
    // The restart keeps the hub and reuses the pools.
    RunSetup(false);
    EXPECT_EQ(UiRegistry::get_Events(), hub);
    EXPECT_EQ(UiRegistry::GetShared(UiService::ItemCellPool), pool);
}

TEST_F(UiSetup, TheGameplayEventsShowTheHudAndStartTheRightToLeftFixerForArabic)
{
    RunSetup(true);
    Ref<Ui::HudStandIn> hud = UiRegistry::GetObject(UiService::Hud).As<Ui::HudStandIn>();
    Ref<OrvanEngine::GameObject> map = OrvanEngine::New<OrvanEngine::GameObject>("FloorMap");
    Ref<Ui::StandInService> mapView = map->AddComponent<Ui::StandInService>();
    // Registered after set-up has run, so the event handlers have to look the view up when the
    // event arrives.
    UiRegistry::SetObject(UiService::FloorMapView, mapView);
    hud->get_gameObject()->SetActive(false);
    // The floor passed is null, so the handlers must do their work without it.
    events->RaiseFloorEntered(nullptr);
    EXPECT_TRUE(hud->get_gameObject()->get_activeSelf());
    EXPECT_EQ(hud->FloorsEntered, 1);
    EXPECT_FALSE(map->get_activeSelf());
    events->RaiseFloorExited(nullptr);
    EXPECT_TRUE(map->get_activeSelf());
    EXPECT_EQ(hud->ProgressRefreshes, 1);
    // Without a floor map view both only touch the HUD.
    UiRegistry::SetObject(UiService::FloorMapView, nullptr);
    events->RaiseFloorEntered(nullptr);
    EXPECT_EQ(hud->FloorsEntered, 2);
    std::vector<std::string> fixed;
    // The slot is swapped after set-up and still takes effect, since the bootstrap reads it when
    // the game is ready. The lambda only records the name it is given.
    Ui::UiServiceFactories::RightToLeftFixer() = [&](const std::string& watched) { fixed.push_back(watched); };
    events->RaiseGameReady();
    EXPECT_TRUE(fixed.empty()) << "no localiser, no fixer";
    auto localizer = std::make_shared<TextLocalizer>();
    localizer->set_IsLoaded(true);
    Core::ServiceRegistry::set_Localizer(localizer);
    localizer->set_Language(TextLocalizer::Language::English);
    events->RaiseGameReady();
    EXPECT_TRUE(fixed.empty()) << "English needs no fixer";
    localizer->set_Language(TextLocalizer::Language::Arabic);
    events->RaiseGameReady();
    // Three GameReady events have been raised and just the last, with Arabic set, added an entry.
    EXPECT_EQ(fixed, std::vector<std::string>{Ui::UiBootstrap::kRightToLeftWatched});
    // The core registry is not covered by ClearUiRegistry, so the localiser is taken out here.
    Core::ServiceRegistry::set_Localizer(nullptr);
}
} // namespace
} // namespace Game::test
