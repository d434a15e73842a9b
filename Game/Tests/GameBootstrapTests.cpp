// The gameplay bootstrap's set-up over its ten steps, what it leaves in the
// gameplay registry, its teardown and a second set-up after a restart, and its
// pause and configuration handling.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Abilities/AbilityService.h"
#include "Game/Gameplay/Abilities/PerkTriggerService.h"
#include "Game/Gameplay/Abilities/TimeScaleController.h"
#include "Game/Gameplay/Combat/BoostControllers.h"
#include "Game/Gameplay/Combat/FarMoveQueue.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/PublishedSeams.h"
#include "Game/Screens/Widgets/WeightedPicker.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
// Runs the real gameplay set-up against a small set of configuration tables, read through the
// resources as in the game. Most cases call RunSetup first and then look at the gameplay registry,
// which is shared by the whole process. SetUp therefore clears it before the bootstrap exists, and
// TearDown takes apart what the set-up left behind.
struct GameplaySetup : GameWorld
{
    OrvanEngine::scripttest::TestResourceFile data{"gameplaysetup.assets"};
    OrvanEngine::Ref<GameBootstrap> bootstrap;
    PublishedSeams seams;

    void SetUp() override
    {
        GameWorld::SetUp();
        ServiceRegistry::ClearServices();
        ItemTables::Reset();
        // The tables are as small as the set-up allows: one weapon and one armour make the 2 items
        // of the final log line, and the rat and the wisp its 2 prototypes. The empty third item
        // table must be accepted too.
        data.AddText(1, "Items1", "sword\titem.sword\tWeapon\t\t\t\t1\t\tWeapons\n");
        data.AddText(2, "Items2", "helm\titem.helm\tArmour\t\t\t\t1\t\tArmour\n");
        data.AddText(3, "Items3", "");
        data.AddText(4, "Characters", "rat\tname.rat\t\tBeast\tFighter\t1\tMelee\tNone\trat\t\t\tNone\tNone\t1\t30\t1\t1\t4\t0\t1.5\t0\t0\t1\t1\t5\t0.3\n");
        data.AddText(5, "Companions", "wisp\tname.wisp\t\tdesc\tFollower\t1\t\tNone\n");
        data.AddPath("config/items1", 1);
        data.AddPath("config/items2", 2);
        data.AddPath("config/items3", 3);
        data.AddPath("config/characters", 4);
        data.AddPath("config/companions", 5);
        data.AddText(6, "Perks", "");
        data.AddPath("config/perks", 6);
        // The second cell is the threshold and the third the value. 120 lies between 100 and 250
        // and so belongs to index 1, and level 3 has the value 3.
        data.AddText(7, "LevelThresholds", "1\t100\t1\n2\t250\t2\n3\t500\t3\n");
        data.AddPath("config/levelthresholds", 7);
        data.AddText(8, "WeekdayBonuses", "floor_1\t\t\t\t\t\ttrue\ttrue\t1.5\t1\t2\n");
        data.AddPath("config/weekdaybonuses", 8);
        ASSERT_TRUE(data.Open("gameplaysetup"));
        // Created last, when the tables can already be read.
        bootstrap = GameObjectUtil::CreateChild<GameBootstrap>(nullptr);
    }
    void TearDown() override
    {
        if (bootstrap)
        {
            // The registrations go first and then the pools. The pools are reached through the
            // registry, so this has to happen before ClearServices empties it. Each may be
            // missing, since a case can stop before the set-up published it.
            for (const auto& r : bootstrap->Registrations)
                r->Dispose();
            if (auto* pool = ServiceRegistry::get_CharacterPool())
                pool->Clear();
            if (auto* bodies = ServiceRegistry::get_PhysicsBodyPool())
                bodies->Clear();
            if (auto* effects = ServiceRegistry::get_AreaEffectPool())
                effects->Dispose();
            OrvanEngine::Object::DestroyImmediate(bootstrap->get_gameObject());
        }
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        // The cases put lambdas here that capture their own local variables by reference. Those
        // variables are gone by now, so the functions must not stay reachable.
        GameplayHostSeams::IsGameReady() = nullptr;
        GameplayHostSeams::SavePlayer() = nullptr;
        // The set-up read the perk table (empty here) and the perk settings from this
        // fixture's data: the next case reads its own.
        if (PerkCatalog::Settings())
            OrvanEngine::Object::DestroyImmediate(OrvanEngine::Ref<OrvanEngine::Object>(PerkCatalog::Settings().Get()));
        if (RunestoneCatalog::Settings())
            OrvanEngine::Object::DestroyImmediate(OrvanEngine::Ref<OrvanEngine::Object>(RunestoneCatalog::Settings().Get()));
        PerkCatalog::Settings() = nullptr;
        RunestoneCatalog::Settings() = nullptr;
        PerkCatalog::SetDefinitions(nullptr);
        RunestoneCatalog::SetDefinitions(nullptr);
        ItemTables::Reset();
        seams.Restore();
        data.Close();
        GameWorld::TearDown();
    }
    // Advances the set-up to its end; the number of yields.
    int32_t RunSetup(bool firstStart)
    {
        // SetupServices is a routine that yields between two steps, so the count is one below the
        // number of steps: ten steps give 9 and seven give 6.
        OrvanEngine::Enumerator routine = bootstrap->SetupServices(firstStart);
        int32_t yields = 0;
        while (routine->MoveNext())
            ++yields;
        return yields;
    }
    // The numbers of the properties that hold nothing. A failed comparison then names the
    // properties concerned, which a plain count would not.
    static std::set<int32_t> Empty()
    {
        std::set<int32_t> out;
        for (int32_t i = 0; i < ServiceRegistry::kPropertyCount; ++i)
            if (!ServiceRegistry::IsSet(static_cast<GameService>(i)))
                out.insert(i);
        return out;
    }
};

TEST_F(GameplaySetup, AFirstStartRunsTenStepsAndFillsEveryPropertyButTheUnusedOnes)
{
    EXPECT_EQ(ServiceRegistry::CountSet(), 0) << "every getter answers none before the first step";
    ScriptLogCapture log;
    EXPECT_EQ(RunSetup(true), 9);
    EXPECT_EQ(bootstrap->get_StepsRun(), 10);
    EXPECT_EQ(MessagesWith(log, "Gameplay set-up step").size(), 10u);
    // 42 properties less the four left empty give the 38 services of this line.
    EXPECT_EQ(MessagesWith(log, "Gameplay set-up step 9: 38 of 42 services, 2 prototypes, 2 items").size(), 1u);
    // The dungeon levels are published with step 6, not only on a configuration change, and
    // the screens find the level thresholds (19) and the weekday bonuses (26) there too.
    EXPECT_EQ(Empty(), (std::set<int32_t>{9, 21, 25, 28}));
    // Both are read from their tables, not left empty.
    const auto thresholds = ServiceRegistry::GetObjectAs<LevelThresholdTable>(GameService::LevelData);
    const auto weekdays = ServiceRegistry::GetObjectAs<WeekdayBonusSchedule>(GameService::WeekdaySchedule);
    ASSERT_NE(thresholds, nullptr);
    ASSERT_NE(weekdays, nullptr);
    EXPECT_EQ(thresholds->GetLevelIndex(120), 1);
    EXPECT_EQ(thresholds->GetValue(3), 3);
    EXPECT_EQ(weekdays->RowsByKey.Count(), 1);
    EXPECT_TRUE(weekdays->RowsByKey.ContainsKey("floor_1"));
    // The same bootstrap is published under two properties, and both must lead to one object.
    EXPECT_EQ(ServiceRegistry::get_Bootstrap(), ServiceRegistry::get_BootstrapBehaviour());
    EXPECT_EQ(ServiceRegistry::get_CharacterPool()->CountAll(), 6);
    EXPECT_EQ(ServiceRegistry::get_PhysicsBodyPool()->CountAll(), 0);
    EXPECT_EQ(bootstrap->Registrations.size(), 3u);
    EXPECT_TRUE(ServiceRegistry::get_CharacterPrototypes()->Has("wisp"));
    EXPECT_TRUE(ServiceRegistry::get_SceneRootComponent());
    EXPECT_EQ(ServiceRegistry::get_SceneRootComponent()->get_transform()->get_parent(), bootstrap->get_transform());
    EXPECT_NE(AbilityService::Current(), nullptr) << "the combat service is the ability service";
    EXPECT_TRUE(ServiceRegistry::get_SceneRootComponent()->GetComponent<TimeScaleController>());
    EXPECT_TRUE(ServiceRegistry::get_SceneRootComponent()->GetComponent<PerkTriggerService>());
    for (bool has : {static_cast<bool>(ServiceRegistry::get_SceneRootComponent()->GetComponent<BoostController>()),
                     static_cast<bool>(ServiceRegistry::get_SceneRootComponent()->GetComponent<HealthRegenerationController>()),
                     static_cast<bool>(ServiceRegistry::get_SceneRootComponent()->GetComponent<FarMoveQueue>())})
        EXPECT_TRUE(has) << "the scene's behaviours around the hero";
}

TEST_F(GameplaySetup, TeardownKeepsTheHubPoolsPicksProductsAndSceneRootAndARestartRunsSevenSteps)
{
    RunSetup(true);
    // The services are held here over the teardown, so they can be compared by identity later.
    // Equal pointers after the restart prove that the pools were kept and not built again.
    const std::shared_ptr<void> characters = ServiceRegistry::GetObject(GameService::CharacterPool);
    const std::shared_ptr<void> bodies = ServiceRegistry::GetObject(GameService::PhysicsBodyPool);
    const std::shared_ptr<void> effects = ServiceRegistry::GetObject(GameService::AreaEffectPool);
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> buffs = ServiceRegistry::GetComponent(GameService::BuffService);
    bootstrap->TeardownServices();
    // The kept properties are collected straight after the teardown, before a frame passes, so the
    // set shows what the teardown itself left in the registry.
    std::set<int32_t> kept;
    for (int32_t i = 0; i < ServiceRegistry::kPropertyCount; ++i)
        if (ServiceRegistry::IsSet(static_cast<GameService>(i)))
            kept.insert(i);
    // The buff service is checked only after a frame, which gives the destruction of its object
    // time to take effect.
    Frame();
    EXPECT_EQ(kept, (std::set<int32_t>{3, 5, 6, 7, 29, 37, 41}));
    EXPECT_FALSE(buffs) << "the component service went with its object";

    ScriptLogCapture log;
    // Three steps fewer than on a first start. The services those steps made were kept, and the
    // registry still ends up with the same four properties empty.
    EXPECT_EQ(RunSetup(false), 6);
    EXPECT_EQ(bootstrap->get_StepsRun(), 7);
    EXPECT_EQ(MessagesWith(log, "Gameplay set-up step").size(), 7u);
    EXPECT_EQ(ServiceRegistry::GetObject(GameService::CharacterPool), characters);
    EXPECT_EQ(ServiceRegistry::GetObject(GameService::PhysicsBodyPool), bodies);
    EXPECT_EQ(ServiceRegistry::GetObject(GameService::AreaEffectPool), effects);
    // Three again and not six: the registrations of the first start did not pile up.
    EXPECT_EQ(bootstrap->Registrations.size(), 3u);
    EXPECT_TRUE(ServiceRegistry::get_DungeonLevels()) << "a restart does not leave floor entry without the dungeon levels";
    EXPECT_EQ(Empty(), (std::set<int32_t>{9, 21, 25, 28}));
}

// The pickers' stream is seeded at every game start: a restart (or the next game of a test process)
// replays the first game's picks instead of carrying on where it stopped.
TEST_F(GameplaySetup, EveryGameStartReplaysTheSamePickerDraws)
{
    // Four entries of equal weight are enough, as the case compares the numbers drawn and not the
    // items picked.
    OrvanEngine::Ref<WeightedPicker> picker = OrvanEngine::New<OrvanEngine::GameObject>("Picker")->AddComponent<WeightedPicker>();
    picker->entries = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<WeightedEntry>>>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        OrvanEngine::Ref<WeightedEntry> e = OrvanEngine::New<WeightedEntry>();
        e->item = OrvanEngine::New<OrvanEngine::GameObject>(std::string(1, static_cast<char>('A' + i)));
        e->weight = 0.25f;
        (*picker->entries)[i] = e;
    }
    // Takes six picks and returns the draw behind each. The draws are floats, so two equal lists
    // by chance are very unlikely, while four items would often agree.
    const auto picks = [&] {
        std::vector<float> draws;
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_TRUE(picker->Pick());
            draws.push_back(picker->get_LastDraw());
        }
        return draws;
    };
    // Draws taken before any game leave the first game where every game starts.
    picks();
    // The picks taken above moved the stream on. The start must seed it regardless, or the first
    // game would depend on what ran before.
    RunSetup(true);
    const std::vector<float> first = picks();
    bootstrap->TeardownServices();
    Frame();
    RunSetup(false);
    EXPECT_EQ(picks(), first) << "a restart picks as the first game did";
    // Without this check a stream stuck on one number would pass the comparison above.
    EXPECT_NE(first.front(), first.back()) << "the stream moves from draw to draw";
    // The items and the picker belong to this case and not to the bootstrap, so the fixture does
    // not remove them.
    for (int32_t i = 0; i < 4; ++i)
        OrvanEngine::Object::DestroyImmediate((*picker->entries)[i]->item);
    OrvanEngine::Object::DestroyImmediate(picker->get_gameObject());
}

TEST_F(GameplaySetup, AComponentPropertyOfAnotherClassIsTheInvalidCastErrorAtTeardown)
{
    RunSetup(true);
    // Storing a component of the wrong class is accepted here without an error. The class is
    // looked at when the teardown uses the property, so the exception comes from there.
    ServiceRegistry::SetComponent(GameService::Input, ServiceRegistry::GetComponent(GameService::CombatService));
    EXPECT_THROW(bootstrap->TeardownServices(), OrvanEngine::InvalidCastException);
}

TEST_F(GameplaySetup, ABadTableCellEndsTheStepAndNothingIsPublished)
{
    // The good tables are closed before the broken ones open under the same paths, so a path can
    // lead to only one of the two files.
    data.Close();
    OrvanEngine::scripttest::TestResourceFile broken("gameplaysetup-broken.assets");
    broken.AddText(1, "Items1", "");
    broken.AddText(2, "Items2", "");
    broken.AddText(3, "Items3", "");
    broken.AddText(4, "Characters", "rat\tname.rat\t\tBeast\tFighter\tone\n");
    broken.AddText(5, "Companions", "");
    // Numbers 1 to 3 become config/items1 to config/items3, 4 the characters and 5 the companions.
    for (int64_t i = 1; i <= 5; ++i)
        broken.AddPath(std::string("config/") + (i <= 3 ? "items" + std::to_string(i) : i == 4 ? "characters" : "companions"), i);
    broken.AddText(6, "Perks", "");
    broken.AddPath("config/perks", 6);
    ASSERT_TRUE(broken.Open("gameplaysetup-broken"));
    OrvanEngine::Enumerator routine = bootstrap->SetupServices(true);
    // Five calls pass five steps, each ending in a yield. The sixth call runs the step that reads
    // the characters and must throw.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(routine->MoveNext());
    // Caught by hand and not with EXPECT_THROW, because the text of the error matters: it has to
    // name the table, the line and the cell.
    try
    {
        routine->MoveNext();
        FAIL() << "the prototype step must fail";
    }
    catch (const OrvanEngine::FormatException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Config/Characters: line 1, cell 5"), std::string::npos) << e.what();
    }
    // The step failed before publishing, so no half-filled prototype registry can be found.
    EXPECT_FALSE(ServiceRegistry::get_CharacterPrototypes());
    broken.Close();
}

TEST_F(GameplaySetup, EnablingTwiceLeavesOneConfigurationHandlerWhichPublishesTheDungeonLevels)
{
    RunSetup(true);
    Event<>& changed = GameplayHostSeams::ConfigurationChanged();
    // The count already includes the bootstrap's own handler from its first enabling. Two more
    // calls must leave it unchanged, and one disabling must lower it by exactly one.
    const int32_t before = changed.Count();
    bootstrap->OnEnable();
    bootstrap->OnEnable();
    EXPECT_EQ(changed.Count(), before);
    // The set-up has already published the dungeon levels, so they are taken out first; otherwise
    // the check would pass without the handler doing anything.
    ServiceRegistry::Clear(GameService::DungeonLevels);
    changed.Raise();
    EXPECT_TRUE(ServiceRegistry::get_DungeonLevels());
    bootstrap->OnDisable();
    EXPECT_EQ(changed.Count(), before - 1);
}

// A pause saves only if an app bootstrap is registered, the game reports itself ready and the
// model has a player. The case adds these one after another and counts the calls of the save
// function.
TEST_F(GameplaySetup, APauseSavesOnlyWhileTheGameIsReadyAndThereIsAPlayer)
{
    RunSetup(true);
    int32_t saves = 0;
    GameplayHostSeams::SavePlayer() = [&](Player&) { ++saves; };
    auto* model = static_cast<GameModel*>(ServiceRegistry::get_Game());
    model->player = std::make_shared<Player>();
    // Without the app bootstrap nothing is asked.
    GameplayHostSeams::IsGameReady() = [] { return true; };
    bootstrap->OnApplicationPause(true);
    EXPECT_EQ(saves, 0);
    OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
    GameplayHostSeams::IsGameReady() = [] { return false; };
    bootstrap->OnApplicationPause(true);
    EXPECT_EQ(saves, 0) << "the readiness check is false";
    GameplayHostSeams::IsGameReady() = [] { return true; };
    bootstrap->OnApplicationPause(true);
    EXPECT_EQ(saves, 1);
    bootstrap->OnApplicationPause(false);
    EXPECT_EQ(saves, 1) << "a resume saves nothing";
    // Taken out of the registry before its object goes, as the registry outlives this case.
    Core::ServiceRegistry::ClearAppBootstrap();
    OrvanEngine::Object::DestroyImmediate(app);
    // Focus is looked at only in the editor.
    // The editor flag through the shared test device: a call keeps the first function it
    // resolved, so a stand-in of this case's own would answer every later case too.
    CoreTestDevice::Reset().editor = false;
    // Saving on focus loss is switched on, so only the editor flag being false can hold the save
    // back. The switch is shared and is put back straight after the call.
    GameplayHostSeams::SaveOnFocusLoss = true;
    bootstrap->OnApplicationFocus(false);
    GameplayHostSeams::SaveOnFocusLoss = false;
    EXPECT_EQ(saves, 1);
    // A direct save does not need the app bootstrap, which is already gone here, but it does need
    // a player: without one the count stays at 2.
    bootstrap->SaveGame();
    EXPECT_EQ(saves, 2);
    model->player = nullptr;
    bootstrap->SaveGame();
    EXPECT_EQ(saves, 2);
}

// The clock an active run's play time is read by.
struct SetupClock final : IAppServices
{
    int64_t now = 0;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// Play time is counted from resumeTime, and each save adds the seconds since then and moves it to
// the present. A resume moves it without adding anything, which keeps the time in the background
// out of the total.
TEST_F(GameplaySetup, AResumeRestartsTheActiveRunsClockAndASaveAddsOnlyItsPlayTime)
{
    RunSetup(true);
    auto clock = std::make_shared<SetupClock>();
    GameplaySeams::AppServices() = clock;
    int64_t savedPlay = -1;
    // Reads the seconds at the moment of saving. They have to be added before the save function is
    // called, or the stored player would lack the latest stretch of play.
    GameplayHostSeams::SavePlayer() = [&](Player& p) { savedPlay = Deref(p.modeState.get_ActiveRun()).playSeconds; };
    GameplayHostSeams::IsGameReady() = [] { return true; };
    OrvanEngine::Ref<OrvanEngine::GameObject> app = OrvanEngine::New<OrvanEngine::GameObject>("App");
    Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
    auto* model = static_cast<GameModel*>(ServiceRegistry::get_Game());
    model->player = std::make_shared<Player>();
    ModeState& mode = model->player->modeState;
    auto run = std::make_shared<ModeRunRecord>();
    // 1040 - 1000 = 40 s on top of the 5 already there give 45 at the pause. The resume sets the
    // start to 1540, and 1560 - 1540 = 20 s more give 65. Had the 500 s away been counted, the
    // total would be 565.
    run->resumeTime = 1000;
    run->playSeconds = 5;
    mode.runs.Set("cave", run);
    mode.SetActiveRun(std::string("cave"));

    // 40 s of play, then the pause saves them; 500 s in the background, then 20 s more.
    clock->now = 1040;
    bootstrap->OnApplicationPause(true);
    EXPECT_EQ(savedPlay, 45);
    clock->now = 1540;
    bootstrap->OnApplicationPause(false);
    EXPECT_EQ(run->resumeTime, 1540) << "the time away is no play time";
    clock->now = 1560;
    bootstrap->SaveGame();
    EXPECT_EQ(savedPlay, 65);
    EXPECT_EQ(run->resumeTime, 1560);

    // Without an active run a resume and a save touch no run.
    mode.SetActiveRun(std::nullopt);
    clock->now = 2000;
    bootstrap->OnApplicationPause(false);
    // The earlier function dereferences the active run, and there is none now. The new one only
    // marks with 0 that a save took place, and the run keeps its 65 s and its start at 1560.
    GameplayHostSeams::SavePlayer() = [&](Player&) { savedPlay = 0; };
    bootstrap->SaveGame();
    EXPECT_EQ(savedPlay, 0);
    EXPECT_EQ(run->resumeTime, 1560);
    EXPECT_EQ(run->playSeconds, 65);
    Core::ServiceRegistry::ClearAppBootstrap();
    OrvanEngine::Object::DestroyImmediate(app);
}

TEST_F(GameplaySetup, TheCoroutineServiceRunsItsRoutinesOnTheBootstrap)
{
    RunSetup(true);
    // An operation that counts only after its first yield, so merely starting it changes nothing;
    // it has to be resumed.
    struct Once final : IGameOperation
    {
        int32_t* runs;
        explicit Once(int32_t* r) : runs(r) {}
        OrvanEngine::Enumerator Run() override { return Body(runs); }
        // A static routine that takes the pointer as a parameter. The coroutine keeps its own copy
        // of it and does not refer to the operation object, so it does not depend on how long that
        // object lives.
        static OrvanEngine::Enumerator Body(int32_t* runs)
        {
            co_yield nullptr;
            ++*runs;
        }
    };
    int32_t runs = 0;
    ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<Once>(&runs), 0);
    Frame();
    EXPECT_EQ(runs, 1);
    ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<Once>(&runs), 0);
    // The second operation is started and stopped before a frame can resume it. The count staying
    // at 1 shows that the service's routines run on the bootstrap and end with it.
    bootstrap->StopRoutines();
    Frame();
    EXPECT_EQ(runs, 1);
}
} // namespace
} // namespace Game::test
