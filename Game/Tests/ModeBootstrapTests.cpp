// Entering and leaving a survival run: the controller's switch, the preset
// hero put in and taken out, the scaling, balance switch and engagement
// distance saved and restored, the kit's loadout, the debug jump and the mode
// objects' teardown. The floor's spawner is a recording one.
#include <gtest/gtest.h>

#include "Game/Base/Errors.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Ai/AiBehaviours.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Mode/ModeCommands.h"
#include "Game/Gameplay/Mode/ModeDirector.h"
#include "Game/Gameplay/Mode/ModeEndSequence.h"
#include "Game/Gameplay/Mode/ModeFloorSpawner.h"
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Mode/ModeHints.h"
#include "Game/Gameplay/Mode/ModeHud.h"
#include "Game/Gameplay/Mode/ModeKit.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRewards.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Mode/ModeSystem.h"
#include "Game/Gameplay/Mode/ModeTransition.h"
#include "Game/Gameplay/Player/PlayerRecordClasses.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/EffectClearing.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Tests/FightTestWorld.h"
#include "Game/Tests/GameplayFakes.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
constexpr const char* kStages = "# header\n"
                                "0\t0\t1\t1\tBeast\t\t\t0\t0\tBlade\tBow\tStaff\t\tcrypt\n"
                                "0\t1\t2\t2\tBeast\t\t\t1\t0\tBlade\tBow\tStaff\t\tcrypt\n"
                                "1\t0\t1\t1\tBeast\t\t\t0.5\t0\tBow\tStaff\tBlade\t\tcrypt\n";
constexpr const char* kPresetHero = R"({"prototype": "hero_warden", "rank": 5, "abilities": [{"slot": 1, "level": 1}], "abilityIds": [1]})";

class CountingSpawner final : public IModeSpawner
{
public:
    std::vector<std::string> calls;
    void TakeDirector(ModeDirector*) override { calls.push_back("take"); }
    void DropDirector() override { calls.push_back("drop"); }
    int32_t PickSpawnPointIndex() override { return 0; }
    void TakePlayer(Player*) override {}
    void SpawnMembers(std::vector<SpawningData>, const BattlefieldAnchor&) override { calls.push_back("spawn"); }
};

// Spawns a party copy without the pool.
class PartySwitcher final : public ModeHeroSwitcher
{
public:
    PartySwitcher(Player* player, IGameEvents* events, GameModel& model) : ModeHeroSwitcher(player, events), m_Model(model) {}

protected:
    CharacterRef Spawn(const SpawningData& data) override
    {
        auto c = std::make_shared<Character>();
        c->CopyFrom(*data.Template);
        c->Name = "Hero " + std::to_string(m_Model.characters.size() + 10);
        c->IsHero = true;
        c->Owner = m_Model.player.get();
        m_Model.characters.push_back(c);
        return c;
    }

private:
    GameModel& m_Model;
};

struct ModeWorld : FightWorld
{
    OrvanEngine::scripttest::TestResourceFile resources{"mode.assets"};
    std::shared_ptr<FakeGameplay> balance = std::make_shared<FakeGameplay>();
    CountingSpawner spawner;
    CharacterRef knight;

    void SetUp() override
    {
        FightWorld::SetUp();
        resources.AddText(1, "ModeHero", kPresetHero);
        resources.AddPath("config/modehero", 1);   // resource paths are lower-cased
        resources.AddText(2, "ModeStages", kStages);
        resources.AddPath("config/modestages", 2);
        ASSERT_TRUE(resources.Open("mode"));
        GameplaySeams::Balance() = balance;
        // A run's cycle growth comes from the balance section, not the mode's asset.
        auto gameConfig = std::make_shared<GameConfig>();
        gameConfig->Balance.ModeScaleBase = 2;
        gameConfig->Balance.ModeScalePerCycle = 3;
        gameConfig->Balance.ModeScalePerCycleSquared = 5;
        ConfigProvider::Current().SetConfig(gameConfig);
        // Runestones are named in no goal here: the catalogue is empty.
        RunestoneCatalog::SetDefinitions(std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones")));
        auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        for (const char* id : {"hero_knight", "hero_warden"})
        {
            auto p = Prototype(8);
            p->Id = id;
            p->Kind = CharacterKind::Hero;
            prototypes->Register(p, 0.5f);
        }
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ServiceRegistry::SetObject(GameService::Products, std::static_pointer_cast<ProductRegistry>(std::make_shared<Products>(TextTable::FromText("", "Products"))));
        knight = std::make_shared<Character>();
        knight->PrototypeName = "hero_knight";
        knight->ResolvePrototype();
        knight->IsHero = true;
        knight->Owner = model->player.get();
        knight->Name = "Hero 0";
        model->player->characters = {knight};
        model->player->activeCharacterIndex = 0;
        model->characters.push_back(knight);
    }
    void TearDown() override
    {
        knight.reset();
        ModePorts::Current() = {};
        Mode::ServiceRegistry::set_Controller(nullptr);
        Mode::ServiceRegistry::set_ResultsScreen(nullptr);
        Mode::ServiceRegistry::set_StageBanner(nullptr);
        BalanceStatics::SetCombatScaling(nullptr);
        GameplaySeams::Balance() = nullptr;
        ConfigProvider::Current().SetConfig(nullptr);
        RunestoneCatalog::SetDefinitions(nullptr);
        resources.Close();
        FightWorld::TearDown();
    }
    Player& player() { return *model->player; }
    std::vector<std::string> Heroes()
    {
        std::vector<std::string> names;
        for (const CharacterRef& c : player().characters)
            names.push_back(c->PrototypeName);
        return names;
    }
    static SurvivalModeConfigRef Config()
    {
        SurvivalModeConfigRef c = OrvanEngine::ScriptableObject::CreateInstance<SurvivalModeConfig>();
        c->engageDistance = 25;
        return c;
    }
};

TEST_F(ModeWorld, TheControllerRaisesOnlyOnAChangeToItsHandlersInOrder)
{
    ModeController controller;
    std::vector<std::string> seen;
    controller.ActiveChanged += Delegate<void(bool)>::Lambda([&](bool v) { seen.push_back(std::string("a") + (v ? "1" : "0")); });
    controller.ActiveChanged += Delegate<void(bool)>::Lambda([&](bool v) { seen.push_back(std::string("b") + (v ? "1" : "0")); });
    controller.SetActive(true);
    controller.SetActive(true);
    controller.SetActive(false);
    controller.SetActive(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "a0", "b0"}));
}

TEST_F(ModeWorld, EnteringPutsAFreshPresetHeroLastAndLeavingRemovesItAfterTheOwnHeroIsBack)
{
    PartySwitcher switcher(model->player.get(), ServiceRegistry::get_Events(), *model);
    // An interrupted run left a preset hero with progress of its own.
    auto stale = ModeHeroSwitcher::ReadPresetHero();
    stale->Rank = 99;
    player().characters.push_back(stale);
    switcher.EnterModeHero();
    EXPECT_EQ(Heroes(), (std::vector<std::string>{"hero_knight", "hero_warden"}));
    EXPECT_EQ(player().activeCharacterIndex, 1) << "the fresh copy is the last";
    Character& preset = *player().get_ActiveCharacter();
    EXPECT_EQ(preset.Rank, 5) << "read again from the resource";
    EXPECT_TRUE(ModeHeroSwitcher::IsInScene(preset));
    EXPECT_FALSE(ModeHeroSwitcher::IsInScene(*player().characters[0])) << "the knight is stored away";
    EXPECT_EQ(model->characters.size(), 1u);

    std::vector<std::vector<std::string>> atSwitch;
    Deref(ServiceRegistry::get_Events()).add_ActiveCharacterSwitched(GameEvent049Handler::Lambda([&](Character*) { atSwitch.push_back(Heroes()); }));
    switcher.RestoreHero();
    ASSERT_EQ(atSwitch.size(), 1u);
    EXPECT_EQ(atSwitch[0], (std::vector<std::string>{"hero_knight", "hero_warden"})) << "the preset hero is still listed when the knight is active";
    EXPECT_EQ(Heroes(), std::vector<std::string>{"hero_knight"});
    EXPECT_EQ(player().activeCharacterIndex, 0);
    EXPECT_TRUE(ModeHeroSwitcher::IsInScene(*player().get_ActiveCharacter()));
    EXPECT_EQ(model->characters.size(), 1u) << "the preset hero left the party";
}

TEST_F(ModeWorld, AStalePresetHeroBeforeOrAsTheActiveOneLeavesTheActiveIndexRight)
{
    PartySwitcher switcher(model->player.get(), ServiceRegistry::get_Events(), *model);
    // Before the active hero: the knight keeps being the active one while the list shifts.
    player().characters.insert(player().characters.begin(), ModeHeroSwitcher::ReadPresetHero());
    player().activeCharacterIndex = 1;
    switcher.ReloadPresetHero();
    EXPECT_EQ(Heroes(), (std::vector<std::string>{"hero_knight", "hero_warden"}));
    EXPECT_EQ(player().get_ActiveCharacter(), knight.get());
    // The active, fighting one: it leaves the scene and its fresh copy is spawned.
    switcher.EnterModeHero();
    Character* first = player().get_ActiveCharacter();
    first->Rank = 99;
    switcher.EnterModeHero();
    Character* second = player().get_ActiveCharacter();
    EXPECT_EQ(second->PrototypeName, "hero_warden");
    EXPECT_EQ(second->Rank, 5) << "a fresh copy";
    EXPECT_TRUE(ModeHeroSwitcher::IsInScene(*second));
    EXPECT_EQ(model->characters.size(), 1u) << "the stale one left the party";
}

TEST_F(ModeWorld, EachExitRestoresTheScalingTheBalanceSwitchAndTheEngagementDistance)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    auto controller = std::make_shared<ModeController>();
    ModeDirector director(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
    PartySwitcher switcher(model->player.get(), ServiceRegistry::get_Events(), *model);
    ModeTransition::Parts parts;
    parts.controller = controller;
    parts.spawner = &spawner;
    parts.director = &director;
    parts.run = run;
    parts.entryFactors = std::make_shared<ModeEntryFactors>(table);
    parts.heroSwitcher = &switcher;
    parts.config = Config();
    parts.player = model->player.get();
    struct RecordingRules final : IModeRewardRules
    {
        std::vector<std::string> calls;
        void Subscribe() override { calls.push_back("subscribe"); }
        void Unsubscribe() override { calls.push_back("unsubscribe"); }
    } rules;
    parts.rewardRules = &rules;
    ModeTransition transition(std::move(parts));

    auto standard = std::make_shared<ModeBalanceOverride>(run, std::make_shared<ModeEntryFactors>(table), std::make_shared<ModeScalingCoefficients>(), nullptr);
    BalanceStatics::SetCombatScaling(standard);
    const ProgressBalance savedRules = ProgressBalance::Current();
    BalanceConfig& section = Core::ServiceRegistry::get_Balance();
    section.LevelRecordFeature = true;
    TakeProgressRules(section);
    AppSettings::AiEngageDistance = 10;
    // A dormant enemy with an idle opponent 20 away: beyond the standard distance, within the run's.
    const auto Wakes = [&] {
        floor->battlefield->characters.clear();
        CharacterRef foe = Add("foe", 0, 0, false, 14);
        Add("scout", 20, 0, true);
        DormantWrapper brain(foe.get());
        brain.Act(0.07f);
        return brain.awake;
    };
    for (int round = 0; round < 2; ++round)
    {
        controller->SetActive(true);
        EXPECT_NE(BalanceStatics::GetCombatScaling(), standard);
        auto* scaling = dynamic_cast<ModeBalanceOverride*>(BalanceStatics::GetCombatScaling().get());
        ASSERT_NE(scaling, nullptr);
        run->cycle = 2;
        run->row = 0;
        EXPECT_DOUBLE_EQ(scaling->GetScale(), 2 + 2 * 3 + 4 * 5) << "the balance's coefficients";
        run->cycle = 0;
        EXPECT_TRUE(Wakes()) << "the run's engagement distance reaches the opponent";
        EXPECT_FALSE(ProgressBalance::Current().levelRecordFeature);
        TakeProgressRules(section);
        EXPECT_FALSE(ProgressBalance::Current().levelRecordFeature) << "a floor entered in the run takes the rules from the balance again";
        EXPECT_EQ(AppSettings::AiEngageDistance, 25);
        EXPECT_EQ(player().get_ActiveCharacter()->PrototypeName, "hero_warden");
        EXPECT_NE(&player().ownerLink->GetModifierSource(), &player().purchases) << "no purchase counts in a run";
        controller->SetActive(false);
        EXPECT_EQ(BalanceStatics::GetCombatScaling(), standard) << "round " << round;
        EXPECT_TRUE(ProgressBalance::Current().levelRecordFeature) << "round " << round;
        EXPECT_TRUE(section.LevelRecordFeature) << "the balance's own value is back: round " << round;
        EXPECT_EQ(AppSettings::AiEngageDistance, 10) << "round " << round;
        EXPECT_FALSE(Wakes()) << "round " << round;
        EXPECT_EQ(player().get_ActiveCharacter()->PrototypeName, "hero_knight");
        EXPECT_EQ(&player().ownerLink->GetModifierSource(), &player().purchases);
    }
    EXPECT_EQ(spawner.calls, (std::vector<std::string>{"take", "drop", "take", "drop"}));
    EXPECT_EQ(rules.calls, (std::vector<std::string>{"subscribe", "unsubscribe", "subscribe", "unsubscribe"}));
    transition.Dispose();
    controller->SetActive(true);
    EXPECT_EQ(spawner.calls.size(), 4u) << "disposed: the controller is not followed";
    ProgressBalance::Current() = savedRules;
    section.LevelRecordFeature = false;
}

// The services a run's transition hands its parts to, noting what they are told in one list.
struct TransitionServiceLog
{
    std::vector<std::string> calls;
};
class NotedSwitch final : public IModeSwitchService
{
public:
    explicit NotedSwitch(TransitionServiceLog& log) : m_Log(log) {}
    void SetOn(bool on) override { m_Log.calls.push_back(on ? "switch on" : "switch off"); }

private:
    TransitionServiceLog& m_Log;
};
class NotedRulesService final : public IModeRewardRulesService
{
public:
    explicit NotedRulesService(TransitionServiceLog& log) : m_Log(log) {}
    void Adopt(IModeRewardRules* rules) override
    {
        m_Log.calls.push_back("adopt");
        m_Rules = rules;
        rules->Subscribe();
    }
    void Drop() override
    {
        m_Log.calls.push_back("drop");
        m_Rules->Unsubscribe();
    }

private:
    TransitionServiceLog& m_Log;
    IModeRewardRules* m_Rules = nullptr;
};
class NotedRules final : public IModeRewardRules
{
public:
    explicit NotedRules(TransitionServiceLog& log) : m_Log(log) {}
    void Subscribe() override { m_Log.calls.push_back("subscribe"); }
    void Unsubscribe() override { m_Log.calls.push_back("unsubscribe"); }

private:
    TransitionServiceLog& m_Log;
};

TEST_F(ModeWorld, ARunHandsItsRulesToTheirServiceAndSwitchesTheFloorsFlowOffUntilItIsLeft)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    auto controller = std::make_shared<ModeController>();
    ModeDirector director(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
    PartySwitcher switcher(model->player.get(), ServiceRegistry::get_Events(), *model);
    TransitionServiceLog log;
    NotedSwitch switches(log);
    NotedRulesService service(log);
    NotedRules rules(log);
    ModeTransition::Parts parts;
    parts.controller = controller;
    parts.spawner = &spawner;
    parts.director = &director;
    parts.run = run;
    parts.entryFactors = std::make_shared<ModeEntryFactors>(table);
    parts.heroSwitcher = &switcher;
    parts.config = Config();
    parts.player = model->player.get();
    parts.rewardRules = &rules;
    bool servicesThere = true;
    parts.switchService = [&]() -> IModeSwitchService* { return servicesThere ? &switches : nullptr; };
    parts.rewardRulesService = [&]() -> IModeRewardRulesService* { return servicesThere ? &service : nullptr; };
    ModeTransition transition(std::move(parts));
    controller->SetActive(true);
    controller->SetActive(false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"switch off", "adopt", "subscribe", "drop", "unsubscribe", "switch on"}));
    log.calls.clear();
    servicesThere = false;
    controller->SetActive(true);
    controller->SetActive(false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"subscribe", "unsubscribe"})) << "without the services the rules subscribe themselves";
    transition.Dispose();
}

TEST_F(ModeWorld, LeavingARunUnderWayGivesTheKitBackBeforeTheOwnHeroReturns)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    auto controller = std::make_shared<ModeController>();
    ModeDirector director(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
    PartySwitcher switcher(model->player.get(), ServiceRegistry::get_Events(), *model);
    auto goals = std::make_shared<ModeChapterGoalList>(*table);
    ModeKitTracker tracker(run, [&] { return std::make_shared<ModeKit>(model->player.get(), goals); });
    auto stones = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    RunestoneDefinition ember;
    ember.Name = "ember";
    ember.Unlock = UnlockId::Blade;
    stones->Set("ember", ember);
    RunestoneCatalog::SetDefinitions(stones);
    ModeTransition::Parts parts;
    parts.controller = controller;
    parts.spawner = &spawner;
    parts.director = &director;
    parts.run = run;
    parts.entryFactors = std::make_shared<ModeEntryFactors>(table);
    parts.heroSwitcher = &switcher;
    parts.kitTracker = &tracker;
    parts.config = Config();
    parts.player = model->player.get();
    ModeTransition transition(std::move(parts));

    player().unlockIds = {7};
    controller->SetActive(true);
    const CharacterRef preset = player().characters.back();
    ASSERT_EQ(preset.get(), player().get_ActiveCharacter());
    const std::vector<int32_t> presetAbilities = preset->AbilityIds;
    run->Start();   // the cycle's first entry: the kit is given
    ASSERT_TRUE(tracker.get_Kit());
    EXPECT_EQ(player().unlockIds, (std::vector<int32_t>{7, 1, 2}));
    EXPECT_EQ(player().runestones.owned.size(), 1u) << "every runestone at level 1";
    controller->SetActive(false);   // "mode off" in the middle of the entry
    EXPECT_FALSE(tracker.get_Kit());
    EXPECT_EQ(player().unlockIds, std::vector<int32_t>{7}) << "the saved record keeps none of the kit";
    EXPECT_TRUE(player().runestones.owned.empty());
    EXPECT_EQ(preset->AbilityIds, presetAbilities) << "restored on the preset hero, the one the kit changed";
    EXPECT_EQ(player().get_ActiveCharacter()->PrototypeName, "hero_knight");

    // A run that failed gave its kit back already: leaving restores nothing twice.
    controller->SetActive(true);
    run->Reset();
    run->Start();
    run->Fail();
    EXPECT_EQ(player().unlockIds, std::vector<int32_t>{7});
    player().unlockIds.push_back(9);   // won after the fall, before the mode is left
    controller->SetActive(false);
    EXPECT_EQ(player().unlockIds, (std::vector<int32_t>{7, 9}));
}

TEST_F(ModeWorld, ATeardownWhileARunIsEnteredTakesTheDirectorOffTheFloorsSpawner)
{
    const float distance = AppSettings::AiEngageDistance;
    const bool levelRecords = ProgressBalance::Current().levelRecordFeature;
    auto counting = std::make_shared<CountingSpawner>();
    std::unique_ptr<ModeSystem> system = ModeSystem::Build(model->player.get(), counting, Config());
    // This world has no character pool: entering may stop at the preset hero's
    // spawn, after the director was taken.
    try
    {
        system->controller->SetActive(true);
    }
    catch (const OrvanEngine::NullReferenceException&)
    {
    }
    ASSERT_EQ(counting->calls, std::vector<std::string>{"take"});
    system->Teardown();
    EXPECT_EQ(counting->calls, (std::vector<std::string>{"take", "drop"})) << "no state of the mode is left holding the director";
    // The run was not left: the settings it replaced come back by hand.
    AppSettings::AiEngageDistance = distance;
    ProgressBalance::Current().levelRecordFeature = levelRecords;
    // Without a run entered there is nothing to take back.
    auto idle = std::make_shared<CountingSpawner>();
    system = ModeSystem::Build(model->player.get(), idle, Config());
    system->Teardown();
    EXPECT_TRUE(idle->calls.empty());
}

TEST_F(ModeWorld, AModeStateOutlivingItsDirectorLeavesItAlone)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    auto director = std::make_shared<ModeDirector>(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
    ModeSpawnerState state(OrvanEngine::Ref<FloorSpawner>(), director, run);
    state.Enter();
    EXPECT_TRUE(director->get_IsSubscribed());
    state.Exit();
    EXPECT_FALSE(director->get_IsSubscribed());
    state.Enter();
    director.reset();
    // The floor's spawner exits the state after the mode went: under the address
    // sanitizer a state keeping the director's address fails here.
    state.Exit();
}

// The gameplay root with the floor's real spawner, as the program has it.
struct ModeFloorSpawnerWorld : ModeWorld
{
    OrvanEngine::Ref<OrvanEngine::GameObject> rootObject;
    OrvanEngine::Ref<FloorSpawner> floorSpawner;
    std::shared_ptr<ModeStageTable> table;
    std::shared_ptr<ModeRun> run;
    int32_t readyEvents = 0;
    void SetUp() override
    {
        ModeWorld::SetUp();
        table = ModeStageTable::FromText(kStages, "stages");
        run = std::make_shared<ModeRun>(table);
        // Not in play: the spawner's own state would start its watch on a routine host this world lacks.
        floor->phase = 1;
        rootObject = OrvanEngine::New<OrvanEngine::GameObject>("gameplay root");
        made.push_back(rootObject);
        OrvanEngine::Ref<GameplaySceneRoot> root = rootObject->AddComponent<GameplaySceneRoot>();
        floorSpawner = rootObject->AddComponent<FloorSpawner>();
        if (!floorSpawner->get_State())
            floorSpawner->Awake();
        ServiceRegistry::SetComponent(GameService::SceneRootComponent, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(root.Get()));
        ServiceRegistry::get_Events()->add_ModeSequenceFinished(GameEvent132Handler::Lambda([this] { ++readyEvents; }));
    }
    void TearDown() override
    {
        ServiceRegistry::SetComponent(GameService::SceneRootComponent, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>());
        floorSpawner = nullptr;
        ModeWorld::TearDown();
    }
    std::shared_ptr<ModeDirector> Director()
    {
        return std::make_shared<ModeDirector>(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
    }
};

TEST_F(ModeFloorSpawnerWorld, TheFloorsSpawnerTakesOnlyASharedDirectorAndGetsItsOwnStateBackOnlyFromAModeState)
{
    ModeFloorSpawner modeSpawner(run);
    ISpawnerState* own = floorSpawner->get_State();
    ASSERT_NE(own, nullptr);
    ModeDirector unshared(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
    EXPECT_THROW(modeSpawner.TakeDirector(&unshared), OrvanEngine::InvalidOperationException) << "a state could not hold it weakly";
    EXPECT_EQ(floorSpawner->get_State(), own);

    std::shared_ptr<ModeDirector> director = Director();
    modeSpawner.TakeDirector(director.get());
    EXPECT_NE(dynamic_cast<ModeSpawnerState*>(floorSpawner->get_State()), nullptr);
    EXPECT_TRUE(director->get_IsSubscribed()) << "the state's entry begins the director";
    modeSpawner.DropDirector();
    EXPECT_EQ(dynamic_cast<ModeSpawnerState*>(floorSpawner->get_State()), nullptr);
    EXPECT_FALSE(director->get_IsSubscribed()) << "the state's exit ends it";

    // A state of another kind stays, and so does everything without the gameplay root.
    ISpawnerState* standard = floorSpawner->get_State();
    modeSpawner.DropDirector();
    EXPECT_EQ(floorSpawner->get_State(), standard);
    modeSpawner.TakeDirector(director.get());
    ServiceRegistry::SetComponent(GameService::SceneRootComponent, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>());
    EXPECT_NO_THROW(modeSpawner.DropDirector());
    EXPECT_NE(dynamic_cast<ModeSpawnerState*>(floorSpawner->get_State()), nullptr);
    EXPECT_THROW(modeSpawner.TakeDirector(director.get()), OrvanEngine::NullReferenceException);
    floorSpawner->ResetState();
}

TEST_F(ModeFloorSpawnerWorld, TheModeStateRaisesTheReadyEventOnlyWhileTheRunIsIdleAndTheFloorFights)
{
    std::shared_ptr<ModeDirector> director = Director();
    ModeSpawnerState state(floorSpawner, director, run);
    const struct
    {
        bool running, failed;
        int32_t phase;
        bool battlefield;
        int32_t raised;
    } cases[] = {
        {false, false, 4, true, 1},   // idle in Fight
        {true, false, 4, true, 0},    // an entry under way
        {false, true, 4, true, 0},    // the run failed
        {false, false, 3, true, 0},   // not fighting
        {false, false, 5, true, 0},
        {false, false, 4, false, 0},  // no battlefield
    };
    for (const auto& c : cases)
    {
        run->running = c.running;
        run->failed = c.failed;
        floor->phase = c.phase;
        const std::shared_ptr<Battlefield> field = floor->battlefield;
        if (!c.battlefield)
            floor->battlefield = nullptr;
        readyEvents = 0;
        state.Update();
        floor->battlefield = field;
        EXPECT_EQ(readyEvents, c.raised) << c.running << c.failed << " phase " << c.phase << " field " << c.battlefield;
    }
    run->running = run->failed = false;
    floor->phase = 4;
    model->currentFloor = nullptr;
    readyEvents = 0;
    state.Update();
    EXPECT_EQ(readyEvents, 0) << "off a floor";
    model->currentFloor = floor;
}

TEST_F(ModeWorld, TheScaleIsTheEntrysFactorTimesTheCyclesGrowth)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    ModeBalanceOverride scale(run, std::make_shared<ModeEntryFactors>(table), std::make_shared<ModeScalingCoefficients>(ModeScalingCoefficients{2, 3, 5}),
                              nullptr);
    const struct
    {
        int cycle, row;
        double expected;
    } cases[] = {
        {0, 0, 1.0 * 2},                  // factor x c0
        {0, 1, 2.0 * 2},                  // the cell 1 gives 2
        {2, 2, 1.5 * (2 + 2 * 3 + 4 * 5)},
        {100000, 0, 2 + 100000.0 * 3 + 1e10 * 5},   // the cycle's square does not wrap
    };
    for (const auto& c : cases)
    {
        run->cycle = c.cycle;
        run->row = c.row;
        EXPECT_DOUBLE_EQ(scale.GetScale(), c.expected) << c.cycle << " " << c.row;
        EXPECT_DOUBLE_EQ(scale.GetBaseValue(nullptr), c.expected) << "without replaced rules the base is 1";
    }
}

TEST_F(ModeWorld, TheKitSavesTheLoadoutAtACyclesStartAndRestoresItAtTheEndOrAFailure)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    auto goals = std::make_shared<ModeChapterGoalList>(*table);
    int kits = 0;
    ModeKitTracker tracker(run, [&] {
        ++kits;
        return std::make_shared<ModeKit>(model->player.get(), goals);
    });
    knight->AbilityIds = {3};
    player().unlockIds = {};
    run->Start();
    EXPECT_EQ(kits, 1);
    EXPECT_EQ(knight->AbilityIds, (std::vector<int32_t>{1, 2, 3})) << "chapter 0's goals equipped in order; the own ability, one of them, moves to the end";
    EXPECT_EQ(player().unlockIds, (std::vector<int32_t>{1, 2})) << "the starting abilities";
    run->RegisterStep();
    run->Start();   // section 1: not a chapter's first entry
    EXPECT_EQ(kits, 1);
    run->RegisterStep();
    run->RegisterStep();
    run->Start();   // chapter 1: its goals, on the same kit
    EXPECT_EQ(kits, 1);
    run->RegisterStep();   // the table completed
    EXPECT_EQ(knight->AbilityIds, std::vector<int32_t>{3}) << "the own loadout is back";
    EXPECT_TRUE(player().unlockIds.empty());
    run->Start();
    EXPECT_EQ(kits, 2) << "the next cycle's first entry makes a new kit";
    run->Fail();
    EXPECT_EQ(knight->AbilityIds, std::vector<int32_t>{3}) << "a failure restores too";

    // A jump into a later chapter with no kit yet fails at the entry's start.
    auto lone = std::make_shared<ModeRun>(table);
    ModeKitTracker fresh(lone, [&] { return std::make_shared<ModeKit>(model->player.get(), goals); });
    lone->JumpTo(0, 1, 0, 0);
    EXPECT_THROW(lone->Start(), OrvanEngine::NullReferenceException);
}

// What the jump asks of the effect service.
class JumpEffectEnding final : public IEffectService, public IEffectEnding
{
public:
    std::vector<std::string> calls;
    void PlayEffect(Character*, AnyObject, bool, bool, int32_t) override {}
    void EndEffects(Character* owner, bool atOnce) override { calls.push_back(std::string(owner ? "one owner" : "every owner") + (atOnce ? ", at once" : "")); }
};

TEST_F(ModeWorld, TheJumpTakesOneBasedNumbersAndDoesNothingWithoutARun)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    auto effects = std::make_shared<JumpEffectEnding>();
    ServiceRegistry::set_EffectService(effects);
    struct RestoreEffects
    {
        ~RestoreEffects() { ServiceRegistry::set_EffectService(nullptr); }
    } restoreEffects;
    ConsoleCommandHook hook;
    ModeJumpCommand jump(run, &hook);
    EXPECT_THROW(hook.Raise({"1", "1", "2", "1"}), OrvanEngine::NullReferenceException) << "no controller";
    auto controller = std::make_shared<ModeController>();
    Mode::ServiceRegistry::set_Controller(controller);
    hook.Raise({"1", "2", "1", "1"});
    EXPECT_EQ(run->row, 0) << "no run active";
    EXPECT_TRUE(effects->calls.empty()) << "nothing at all without a run";
    controller->SetActive(true);
    hook.Raise({"1", "2", "1", "1"});
    EXPECT_EQ(run->row, 2);
    EXPECT_EQ(effects->calls, std::vector<std::string>{"every owner, at once"}) << "the field is cleared before the jump";
    hook.Raise({"1", "1", "1", "1"});
    EXPECT_EQ(run->row, 0);
    EXPECT_EQ(run->cycle, 0);
    hook.Raise({"2", "1", "2", "1"});
    EXPECT_EQ(run->row, 1);
    EXPECT_EQ(run->cycle, 1);
    // A 0 would be cycle -1 (the HUD then fails at every refresh): refused, the run stays.
    {
        ScriptLogCapture log;
        for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"0", "1", "1", "1"}, {"1", "1", "-3", "1"}, {"1", "1", "1", "0"}})
        {
            hook.Raise(words);
            EXPECT_EQ(run->cycle, 1);
            EXPECT_EQ(run->row, 1);
        }
        EXPECT_EQ(MessagesWith(log, "count from 1; the run stays where it is").size(), 3u);
    }
    const size_t cleared = effects->calls.size();
    EXPECT_THROW(hook.Raise({"1", "x", "1", "1"}), OrvanEngine::FormatException);
    EXPECT_THROW(hook.Raise({"1", "1"}), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_EQ(effects->calls.size(), cleared + 2) << "a bad line still clears the field";
    jump.Dispose();
    EXPECT_EQ(hook.Count(), 0);
}

TEST_F(ModeWorld, TheModeObjectsAreBuiltOverThePlayerAndTheirTeardownEmptiesTheRegistry)
{
    auto counting = std::make_shared<CountingSpawner>();
    std::unique_ptr<ModeSystem> system = ModeSystem::Build(model->player.get(), counting, Config());
    ASSERT_TRUE(Mode::ServiceRegistry::get_Controller());
    EXPECT_EQ(Mode::ServiceRegistry::get_Controller(), system->controller);
    EXPECT_EQ(system->table->Count(), 3);
    EXPECT_EQ(system->run->get_TableRef(), system->table);
    const std::shared_ptr<ModeController> controller = system->controller;
    const std::shared_ptr<ModeRun> run = system->run;
    EXPECT_EQ(controller->ActiveChanged.Count(), 1) << "the transition follows the controller";
    EXPECT_EQ(run->Started.Count(), 1) << "the kit follows the run";
    system->Teardown();
    EXPECT_FALSE(Mode::ServiceRegistry::get_Controller());
    EXPECT_FALSE(Mode::ServiceRegistry::get_ResultsScreen());
    EXPECT_FALSE(Mode::ServiceRegistry::get_StageBanner());
    EXPECT_EQ(controller->ActiveChanged.Count(), 0);
    EXPECT_EQ(run->Started.Count(), 0);
    controller->SetActive(true);
    EXPECT_TRUE(counting->calls.empty()) << "nothing is left listening";
}
TEST_F(ModeWorld, ATeardownAfterTheHubsGameObjectWentLeavesTheHubSafely)
{
    // At the player's shutdown the hub's game object may go before the mode's bootstrap.
    OrvanEngine::Ref<OrvanEngine::GameObject> holder = OrvanEngine::New<OrvanEngine::GameObject>("hub");
    OrvanEngine::Ref<GameEventHub> hub = holder->AddComponent<GameEventHub>();
    ServiceRegistry::set_Events(hub);
    std::unique_ptr<ModeSystem> system = ModeSystem::Build(model->player.get(), std::make_shared<CountingSpawner>(), Config());
    // A run left entered: the rules still listen on the hub.
    system->rewardRules->Subscribe();
    hub = nullptr;
    OrvanEngine::Object::DestroyImmediate(holder);
    // Under the address sanitizer a hub freed with its game object fails here.
    system->Teardown();
    system.reset();
}

// The menu side's ports as the mode bootstrap finds them: a toast queue and a menu manager.
class ToastCounter final : public IModeMessages
{
public:
    int toasts = 0;
    void QueueToast(const ModeToast&) override { ++toasts; }
    void QueueCycleMessage(int32_t) override {}
    void QueueSavedMessage(float) override {}
    void ShowText(int32_t, const std::string&) override {}
    bool IsTutorialRunning() override { return false; }
};
class MenuOpenings final : public IModeMenus
{
public:
    std::vector<std::pair<int32_t, int32_t>> opened;
    void OpenMenu(int32_t id, int32_t option, std::any, bool, bool, float) override { opened.emplace_back(id, option); }
    void CloseMenu(bool) override {}
    bool IsBusy() override { return false; }
    bool IsOpen(int32_t) override { return false; }
};

TEST_F(ModeWorld, ThePublishedPortsGetTheirPartsAndTheTeardownTakesThemDown)
{
    auto toasts = std::make_shared<ToastCounter>();
    auto menus = std::make_shared<MenuOpenings>();
    ModePorts::Current().messages = toasts;
    ModePorts::Current().menus = menus;
    // The presenter of menu 80: made once at the build, disposed once at the teardown.
    struct PresenterRecord final : IModeMenuPresenter
    {
        std::vector<std::string>& calls;
        explicit PresenterRecord(std::vector<std::string>& c) : calls(c) { calls.push_back("made"); }
        void Dispose() override { calls.push_back("disposed"); }
    };
    std::vector<std::string> presenterCalls;
    ModePorts::Current().menu80Presenter = [&] { return std::make_shared<PresenterRecord>(presenterCalls); };
    std::unique_ptr<ModeSystem> system = ModeSystem::Build(model->player.get(), std::make_shared<CountingSpawner>(), Config());
    EXPECT_EQ(presenterCalls, std::vector<std::string>{"made"});
    EXPECT_TRUE(system->hints);
    EXPECT_TRUE(system->preloader);
    EXPECT_FALSE(system->viewPresets) << "no preset port, no part";
    ASSERT_TRUE(system->analytics) << "without an analytics port the events go to the log";
    EXPECT_FALSE(system->progressHud);
    EXPECT_FALSE(system->resultsScreen || system->bannerScreen) << "no content views, no screens";
    ASSERT_TRUE(Mode::ServiceRegistry::get_ResultsScreen());
    ASSERT_TRUE(Mode::ServiceRegistry::get_StageBanner());
    Mode::ServiceRegistry::get_ResultsScreen()->Open();
    Mode::ServiceRegistry::get_StageBanner()->Open(2);
    EXPECT_EQ(menus->opened, (std::vector<std::pair<int32_t, int32_t>>{{27, 81}, {27, 82}}));
    const std::shared_ptr<ModeRun> run = system->run;
    // A port withdrawn after the build stays alive for the part that holds it.
    const std::weak_ptr<ToastCounter> kept = toasts;
    ModePorts::Current().messages = nullptr;
    toasts.reset();
    run->Start();
    ASSERT_FALSE(kept.expired());
    EXPECT_EQ(kept.lock()->toasts, 1) << "the first stage is announced";
    {
        ScriptLogCapture log;
        run->Fail();
        EXPECT_EQ(MessagesWith(log, "Analytics: survival_run_failed entry=0 section=0 chapter=0 cycle=0").size(), 1u);
    }
    system->Teardown();
    EXPECT_EQ(presenterCalls, (std::vector<std::string>{"made", "disposed"}));
    EXPECT_FALSE(system->menu80Presenter);
    EXPECT_TRUE(kept.expired()) << "the teardown lets it go";
    run->Reset();
    run->Start();
    EXPECT_FALSE(Mode::ServiceRegistry::get_ResultsScreen());
    EXPECT_FALSE(Mode::ServiceRegistry::get_StageBanner());
}
// The content window's two views as the menu side would publish them.
class ResultsViewRecord final : public IModeResultsView
{
public:
    Event<> shown, refresh, close;
    std::vector<int32_t> reached;
    std::vector<bool> newBest;
    Event<>& Shown() override { return shown; }
    Event<>& RefreshRequested() override { return refresh; }
    Event<>& CloseClicked() override { return close; }
    void SetReached(int32_t r) override { reached.push_back(r); }
    void SetNewBest(bool b) override { newBest.push_back(b); }
    void SetBestVisible(bool) override {}
    void SetBest(int32_t) override {}
    void SetHasUnclaimed(bool) override {}
};
class BannerViewRecord final : public IStageBannerView
{
public:
    Event<std::any> shown;
    std::vector<std::string> titles;
    Event<std::any>& Shown() override { return shown; }
    void SetTitle(const std::string& t) override { titles.push_back(t); }
};
class ClosingMenus final : public IModeMenus
{
public:
    int closed = 0;
    void OpenMenu(int32_t, int32_t, std::any, bool, bool, float) override {}
    void CloseMenu(bool) override { ++closed; }
    bool IsBusy() override { return false; }
    bool IsOpen(int32_t) override { return false; }
};

// The panel side's feature panel: what its binder was made over and its starts and stops.
class FeaturePanels final : public IModeFeaturePanels
{
public:
    struct Binder final : IModeFeaturePanelBinder
    {
        std::vector<std::string> calls;
        void Start() override { calls.push_back("start"); }
        void Stop() override { calls.push_back("stop"); }
    };
    std::shared_ptr<Binder> binder;
    Player* player = nullptr;
    std::shared_ptr<ModeRun> run;
    std::shared_ptr<ModeStageTable> table;
    int32_t content = 0;
    std::shared_ptr<IModeFeaturePanelBinder> MakeBinder(Player* p, std::shared_ptr<ModeRun> r, std::shared_ptr<ModeStageTable> t, int32_t id) override
    {
        player = p;
        run = std::move(r);
        table = std::move(t);
        content = id;
        binder = std::make_shared<Binder>();
        return binder;
    }
};

TEST_F(ModeWorld, TheResultsAndBannerViewsAndTheFeaturePanelGetTheirScreensUntilTheTeardown)
{
    auto panels = std::make_shared<FeaturePanels>();
    ModePorts::Current().featurePanels = panels;
    if (!LocalizedText::ActiveTable().ContainsKey("mode.banner.title"))   // the table outlives a test
        LocalizedText::ActiveTable().Add("mode.banner.title", "Stage $stage$");
    auto results = std::make_shared<ResultsViewRecord>();
    auto banner = std::make_shared<BannerViewRecord>();
    auto menus = std::make_shared<ClosingMenus>();
    ModePorts::Current().resultsView = results;
    ModePorts::Current().bannerView = banner;
    ModePorts::Current().menus = menus;
    std::unique_ptr<ModeSystem> system = ModeSystem::Build(model->player.get(), std::make_shared<CountingSpawner>(), Config());
    ASSERT_TRUE(system->resultsScreen);
    ASSERT_TRUE(system->bannerScreen);
    int saves = 0;
    system->resultsScreen->get_Data().save = [&](Player&) { ++saves; };
    player().bestSurvivalResult = 0;
    system->run->JumpToSection(2);
    results->shown.Raise();
    results->shown.Raise();
    EXPECT_EQ(results->reached, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(results->newBest, (std::vector<bool>{true, false})) << "the first showing stored the best";
    EXPECT_EQ(player().bestSurvivalResult, 2);
    EXPECT_EQ(saves, 2);
    results->close.Raise();
    EXPECT_EQ(menus->closed, 1);
    banner->shown.Raise(std::any(StageBannerArgs{0}));
    EXPECT_EQ(banner->titles, (std::vector<std::string>{"Stage 1"}));

    ASSERT_TRUE(panels->binder);
    EXPECT_EQ(panels->player, model->player.get());
    EXPECT_EQ(panels->run, system->run);
    EXPECT_EQ(panels->table, system->table);
    EXPECT_EQ(panels->content, 79);
    EXPECT_EQ(panels->binder->calls, (std::vector<std::string>{"start"})) << "the panel is bound at the build";

    system->Teardown();
    EXPECT_EQ(panels->binder->calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(results->shown.Count() + results->refresh.Count() + results->close.Count() + banner->shown.Count(), 0) << "both presenters let their views go";
    results->shown.Raise();
    EXPECT_EQ(saves, 2);
}

// "kind2:N" pays N of kind 2.
class Kind2Rule final : public IModeKindRewardRule
{
public:
    bool Test(const std::string& id) override { return id.rfind("kind2:", 0) == 0; }
    void Add(Reward& r, const std::string& id, Player&, const WeightedTable&) override { r.kind2Shares.push_back(std::stod(id.substr(6))); }
};
class RewardRows final : public IModeRewardListView
{
public:
    Event<> refresh;
    std::vector<double> amounts;
    Event<>& RefreshRequested() override { return refresh; }
    void SetRowCount(int32_t) override { amounts.clear(); }
    void SetRow(int32_t, const ModeRewardRow& row) override { amounts.push_back(row.amount); }
};

TEST_F(ModeWorld, TheBuiltRewardRulesPayTheLayoutsKillRewardIntoThePendingPanelWhileSubscribed)
{
    auto config = std::make_shared<GameConfig>();
    config->Layouts.ModeTable1 = std::make_shared<WeightedTable>();
    config->Layouts.ModeTable1->Entries.push_back({"kind2:5", 1, nullptr});
    ConfigProvider::Current().SetConfig(config);
    ModeRewardBuilder::KindRule() = std::make_shared<Kind2Rule>();
    struct Restore
    {
        ~Restore()
        {
            ModeRewardBuilder::KindRule() = nullptr;
            ConfigProvider::Current().SetConfig(nullptr);
        }
    } restore;
    auto rows = std::make_shared<RewardRows>();
    ModePorts::Current().pendingRewards = rows;
    std::unique_ptr<ModeSystem> system = ModeSystem::Build(model->player.get(), std::make_shared<CountingSpawner>(), Config());
    ASSERT_TRUE(system->pendingRewards);
    int saves = 0;
    system->rewardGranter->save = [&](Player&) { ++saves; };
    CharacterRef enemy = Add("enemy", 0, 0, false);
    CharacterRef fighter = Add("fighter", 0, 0, true);
    auto kill = [&] { Deref(ServiceRegistry::get_Events()).RaiseCharacterDied(enemy.get(), fighter.get(), false, SkillKind::None); };
    kill();
    EXPECT_TRUE(player().rewards.empty()) << "the rules listen only while a run is entered";
    system->rewardRules->Subscribe();   // what entering a run does
    kill();
    kill();
    EXPECT_EQ(rows->amounts, std::vector<double>{10}) << "two kills, one line";
    EXPECT_EQ(saves, 2);
    system->Teardown();
    kill();
    EXPECT_EQ(player().rewards.size(), 2u) << "a run still entered at the teardown stops paying";
}

// The end of a run as the registry sees it: each step notes where the run's rewards and the mode stood.
class EndSteps final : public IModeResultsOpener
{
public:
    std::vector<std::string> steps;
    Player* player = nullptr;
    std::shared_ptr<ModeController> controller = std::make_shared<ModeController>();
    EndSteps()
    {
        controller->ActiveChanged += Delegate<void(bool)>::Lambda([this](bool on) { steps.push_back(std::string(on ? "on" : "off") + Queued()); });
    }
    void Open() override { steps.push_back(std::string("results, mode ") + (controller->get_IsActive() ? "on" : "off") + Queued()); }
    std::string Queued() const
    {
        int32_t mode = 0, other = 0;
        for (const RewardRef& r : player->rewards)
            ++(r->origin == Reward::kSurvivalOrigin ? mode : other);
        return ", " + std::to_string(mode) + " mode and " + std::to_string(other) + " other rewards queued";
    }
};

struct ModeEndWorld : ModeWorld
{
    std::shared_ptr<EndSteps> end = std::make_shared<EndSteps>();
    CharacterRef warden;
    std::function<void(int32_t, Player&, Reward&)> populate;

    void SetUp() override
    {
        ModeWorld::SetUp();
        end->player = model->player.get();
        end->controller->SetActive(true);
        end->steps.clear();
        Mode::ServiceRegistry::set_Controller(end->controller);
        Mode::ServiceRegistry::set_ResultsScreen(end);
        // The preset hero fights; the knight's record is stored away.
        warden = std::make_shared<Character>();
        warden->PrototypeName = "hero_warden";
        warden->Owner = model->player.get();
        player().characters.push_back(warden);
        player().activeCharacterIndex = 1;
        populate = RewardSources::Populate();
    }
    void TearDown() override
    {
        RewardSources::Populate() = populate;
        warden.reset();
        end.reset();
        ModeWorld::TearDown();
    }
    RewardRef Queue(int32_t origin, int32_t stacks)
    {
        auto r = std::make_shared<Reward>();
        r->type = 3;
        r->origin = origin;
        for (int32_t i = 0; i < stacks; ++i)
        {
            r->itemStacks.push_back(std::make_shared<ItemStack>());
            r->itemStacks.back()->ItemId = "stack" + std::to_string(i);
        }
        player().rewards.push_back(r);
        return r;
    }
    static void Play(IGameOperation& op)
    {
        OrvanEngine::Enumerator routine = op.Run();
        while (routine->MoveNext())
        {
        }
    }
};

TEST_F(ModeEndWorld, TheRunsRewardsAreGrantedToTheOwnHeroBeforeTheModeIsLeftAndTheResultsOpenLast)
{
    const RewardRef single = Queue(Reward::kSurvivalOrigin, 1);
    const RewardRef other = Queue(0, 1);
    const RewardRef several = Queue(Reward::kSurvivalOrigin, 2);
    ModeEndSequence sequence;
    Play(sequence);
    EXPECT_EQ(end->steps, (std::vector<std::string>{"off, 0 mode and 3 other rewards queued", "results, mode off, 0 mode and 3 other rewards queued"}))
        << "the other reward stays; the one of two stacks comes back as two ordinary ones";
    ASSERT_EQ(knight->get_SecondaryList().size(), 1u) << "the preset hero leaves the list with the mode";
    EXPECT_EQ(knight->get_SecondaryList()[0], single->itemStacks[0]);
    EXPECT_TRUE(warden->get_SecondaryList().empty());
    EXPECT_EQ(player().rewards[0], other);
}

TEST_F(ModeEndWorld, AFailingRewardLeavesTheOthersAndTheEndGoesOnAMissingControllerOrResultsOpenerEndsItThere)
{
    struct Case
    {
        const char* name;
        bool controller, opener;
        std::vector<std::string> steps;
        bool throws;
    };
    const std::vector<Case> cases = {
        {"all there", true, true, {"off, 0 mode and 0 other rewards queued", "results, mode off, 0 mode and 0 other rewards queued"}, false},
        {"no controller", false, true, {}, true},
        {"no results opener", true, false, {"off, 0 mode and 0 other rewards queued"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        end->controller->SetActive(true);
        end->steps.clear();
        player().rewards.clear();
        knight->get_SecondaryList().clear();
        Mode::ServiceRegistry::set_Controller(c.controller ? end->controller : nullptr);
        Mode::ServiceRegistry::set_ResultsScreen(c.opener ? end : nullptr);
        // The first reward's follow-up cannot be made: its grant fails after taking it out.
        RewardSources::Populate() = [](int32_t, Player&, Reward&) { ThrowInvalidOperation("no follow-up rewards here"); };
        Queue(Reward::kSurvivalOrigin, 0)->extraRewards = 1;
        Queue(Reward::kSurvivalOrigin, 1);
        ScriptLogCapture log;
        ModeEndSequence sequence;
        if (c.throws)
            EXPECT_THROW(Play(sequence), OrvanEngine::NullReferenceException);
        else
            EXPECT_NO_THROW(Play(sequence));
        EXPECT_EQ(end->steps, c.steps);
        EXPECT_EQ(knight->get_SecondaryList().size(), 1u) << "the second reward is granted all the same";
        EXPECT_EQ(MessagesWith(log, "Mode end: 1 granted, 1 failed").size(), 1u);
        EXPECT_EQ(end->controller->get_IsActive(), !c.controller) << "without a controller the mode cannot be left";
    }
}

class EndRoutineQueue final : public ICoroutineService
{
public:
    std::vector<std::pair<GameOperationRef, float>> started;
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float delay) override
    {
        started.emplace_back(std::move(operation), delay);
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float d) override { return RunDelayed(std::move(operation), d); }
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>&) override {}
};

TEST_F(ModeEndWorld, ARunsFailureStartsItsEndOnceAMomentLaterAndNothingAfterTheTeardown)
{
    auto table = ModeStageTable::FromText(kStages, "stages");
    auto run = std::make_shared<ModeRun>(table);
    ModeEndTrigger trigger(run);
    {
        // Without the service only an error is told: the failure's raiser goes on.
        ScriptLogCapture log;
        EXPECT_NO_THROW(run->Fail());
        EXPECT_EQ(MessagesWith(log, "Mode end: no coroutine service").size(), 1u);
    }
    auto routines = std::make_shared<EndRoutineQueue>();
    ServiceRegistry::set_Coroutines(routines);
    run->Reset();
    run->Fail();
    run->Fail();
    ASSERT_EQ(routines->started.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ModeEndSequence>(routines->started[0].first));
    EXPECT_FLOAT_EQ(routines->started[0].second, ModeEndTrigger::kDelay);
    trigger.Dispose();
    run->Reset();
    run->Fail();
    EXPECT_EQ(routines->started.size(), 1u);
    ServiceRegistry::Clear(GameService::Coroutines);
}
} // namespace
} // namespace Game::test
