// The floor in play: the step sequencer and the phase controller, the floor
// table, the spawner with its initial state and watch routine, the removal of
// the dead, the kill rewards, and skipping and jumping floors.
#include <gtest/gtest.h>

#include "Game/Tests/EffectSwitchRecorder.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Tests/CountedSaveFiles.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Tests/CombatTestWorld.h"
#include "Game/Gameplay/Abilities/PerkTriggerService.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Operations/PlayerStartupOps.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Floors/CharacterRemoval.h"
#include "Game/Gameplay/Floors/CompanionService.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhaseController.h"
#include "Game/Gameplay/Floors/FloorResults.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/KillRewards.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Gameplay/Operations/PlayerLootFacts.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "Game/Utilities/StepSequencer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
class PlayHost : public RoutineHostService, public Core::ICoroutineRunner
{
public:
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunCoroutine(const OrvanEngine::Enumerator& routine) override { return StartCoroutine(routine); }
    void StopRunning() override { StopAllCoroutines(); }
};

struct PlayFloorFacts final : IFloorFacts
{
    bool HasModifier(FloorState&, int32_t) override { return false; }
    int32_t GetFloorNumber(FloorState&) override { return 1; }
    int32_t CountActiveCharacters(FloorState&) override { return 0; }
    bool IsStandardFloor(FloorState&) override { return false; }
};
struct PlayCurve final : ILevelCurve
{
    double GetHealth(Character&) override { return 0; }
    double GetAttack(Character&) override { return 0; }
};
struct PlayBuffs final : IBuffQueries
{
    float GetStatBonus(Character&, StatKind) override { return 0.0f; }
    bool HasEffect(Character&, int32_t) override { return false; }
    float GetCooldownBonus(Character&, int32_t) override { return 0.0f; }
    void ApplyEffect(Character&, int32_t, int32_t, Character&, float, double) override {}
};
class PlayBodies final : public ICharacterBodies
{
public:
    void SizeController(const OrvanEngine::Ref<OrvanEngine::GameObject>&, float, float) override {}
};

class PlayFacts final : public IFloorPlayFacts
{
public:
    float progress = 0;
    int32_t remainingKills = 1000;
    bool recordFlag = false, cleared = false, blocked = false, reached = false;
    int32_t recordFloor = 0;
    float increment = 0.01f;
    std::shared_ptr<CharacterPrototype> companion, summon;
    int32_t GetRemainingFloorKills(Player&, const FloorState&) override { return remainingKills; }
    float GetDefinitionProgress(Character&) override { return progress; }
    bool GetLevelRecordFlag(Player&) override { return recordFlag; }
    int32_t GetLevelRecordFloor(Player&) override { return recordFloor; }
    bool HasClearedFloor(Player&, const FloorState&) override { return cleared; }
    bool HasReachedFloor(Player&, int32_t) override { return reached; }
    bool IsStateBlocked() override { return blocked; }
    int32_t BalanceGroupLow() override { return 2; }
    int32_t BalanceGroupHigh() override { return 4; }
    int32_t SpecialMinimumFloor() override { return 1; }
    float PityIncrement(Player&, const FloorState&, const std::string&) override { return increment; }
    std::shared_ptr<CharacterPrototype> SelectedCompanion(Player&, int32_t& level) override
    {
        level = 1;
        return companion;
    }
    void StoreCompanion(Player&, const CharacterRef&) override {}
    std::shared_ptr<CharacterPrototype> SummonPrototype() override { return summon; }
    float SummonDuration(Character&, const CharacterPrototype&) override { return 30.0f; }
};

// The end operations the watch routine asked for, in order; each finishes the battlefield.
class RecordedEnds final : public IFloorEndOperations
{
public:
    std::vector<std::string> asked;
    GameOperationRef MakeEnd(int32_t kind) override { return Make("end " + std::to_string(kind)); }
    GameOperationRef MakeResult(int32_t code) override { return Make("result " + std::to_string(code)); }

private:
    class Op final : public IGameOperation
    {
    public:
        OrvanEngine::Enumerator Run() override
        {
            return []() -> OrvanEngine::Enumerator {
                // As the real operations do: the fight ends and the floor moves on to its finish.
                FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
                Deref(floor.battlefield.get()).finished = 1;
                floor.phase = 7;
                co_return;
            }();
        }
    };
    GameOperationRef Make(std::string what)
    {
        asked.push_back(std::move(what));
        return std::make_shared<Op>();
    }
};

class KillFacts final : public IKillRewardFacts
{
public:
    std::vector<std::string> paid;
    int64_t now = 0, lastDaily = 0;
    int32_t resets = 0;
    double GetKillCoins(Player&, int32_t, int32_t) override { return 7; }
    double GetKillExperience(int32_t) override { return 10; }
    double GetFloorFactor(Player&, Character&, int32_t) override { return 0.5; }
    void GrantKillContent(Player&, const OrvanEngine::Vector3&) override { paid.push_back("content"); }
    void GrantFloorClear(FloorState&, int32_t) override { paid.push_back("clear"); }
    int32_t GetDropBuffValue(Character&) override { return 0; }
    double GetDropAmount(int32_t) override { return 0; }
    void DropCoins(int32_t, double, const OrvanEngine::Vector3&) override {}
    double GetPayment(Player&, int32_t, int32_t) override { return 0; }
    int64_t Now() override { return now; }
    int64_t GetLastDailyCheck(Player&) override { return lastDaily; }
    void DailyReset(Player&) override { ++resets; }
    void SetLastVisit(Player&, int64_t) override {}
    void CatchUp(Player&) override {}
};

struct PlayWorld : GameWorld
{
    OrvanEngine::Ref<PlayHost> host;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    std::shared_ptr<PlayFacts> facts = std::make_shared<PlayFacts>();
    std::shared_ptr<RecordedEnds> ends = std::make_shared<RecordedEnds>();
    std::shared_ptr<RecordedEffectSwitches> effects = std::make_shared<RecordedEffectSwitches>();
    std::shared_ptr<FloorDefinition> definition = std::make_shared<FloorDefinition>();
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> made;
    std::vector<std::string> events;
    std::vector<OrvanEngine::Vector3> spots;
    CharacterRef hero;
    OrderedDict<CharacterCategory, OrderedDict<std::string, int32_t>> savedWeights;

    void SetUp() override
    {
        GameWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("FloorPlayTests.dll");
            img.Class<PlayHost>("Game.Test", "PlayHost").Base<RoutineHostService>();
            StandInForSphereChecks();
            OrvanEngine::scripttest::DefineTag(20001, "Enemy");
            OrvanEngine::scripttest::DefineTag(20002, "Companion");
        }
        TakenPoints().clear();
        host = Make("play host")->AddComponent<PlayHost>();
        ServiceRegistry::set_Coroutines(std::make_shared<CoroutineService>(host));
        ServiceRegistry::SetComponent(GameService::RoutineHostService, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()));
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ServiceRegistry::set_BuffService(std::make_shared<PlayBuffs>());
        ServiceRegistry::set_EffectService(effects);
        ServiceRegistry::SetObject(GameService::CharacterPool,
                                   std::make_shared<CharacterPool>(std::make_shared<CharacterPoolFactory>(nullptr, -1), 2, PoolGrowth::AddOne, false));
        CharacterSeams::Reset();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        CharacterSeams::Floors() = std::make_shared<PlayFloorFacts>();
        CharacterSeams::LevelCurve() = std::make_shared<PlayCurve>();
        ICharacterBodies::Current() = std::make_shared<PlayBodies>();
        IFloorPlayFacts::Current() = facts;
        IFloorEndOperations::Current() = ends;
        savedWeights = CharacterSpawnWeights::PerCategory();
        CharacterSpawnWeights::PerCategory().Clear();
        OrderedDict<std::string, int32_t> beasts;
        beasts.Set("rat", 1);
        CharacterSpawnWeights::PerCategory().Set(CharacterCategory::Beast, beasts);
        AddPrototype("warden", CharacterKind::Hero, CharacterCategory::Hero);
        AddPrototype("rat", CharacterKind::Fighter, CharacterCategory::Beast);
        AddPrototype("golem", CharacterKind::Brute, CharacterCategory::Boss);
        AddPrototype("imp", CharacterKind::Caster, CharacterCategory::Demon);
        definition->levelKey = "floor_1";
        definition->CategoryA = CharacterCategory::Beast;
        definition->Kind = FloorKind::Numbered;
        auto floor = std::make_shared<FloorState>();
        floor->definition = definition;
        floor->floorNumber = 1;
        floor->battlefield = std::make_shared<Battlefield>();
        floor->battlefield->floorState = floor.get();
        for (float x : {0.0f, 20.0f, 5.0f})
        {
            BattlefieldAnchor a;
            a.PositionX = x;
            floor->battlefield->spawnPoints.push_back(a);
        }
        model->currentFloor = floor;
        model->player = std::make_shared<Player>();
        SpawningData data;
        data.Prototype = prototypes->Get("warden");
        data.Hero = 1;
        hero = CharacterSpawner::Spawn(data);
        model->player->characters = {hero};
        model->player->activeCharacterIndex = 0;
        // The sample's character limits: loot that fills a counter waits below them.
        keptBalance = ProgressBalance::Current();
        ProgressBalance::Current().characterLimits = {3, 5, 2, 1};
        Listen();
    }
    ProgressBalance keptBalance;
    void TearDown() override
    {
        ProgressBalance::Current() = keptBalance;
        IFloorPlayFacts::Current() = nullptr;
        IFloorEndOperations::Current() = nullptr;
        IKillRewardFacts::Current() = nullptr;
        ICharacterBodies::Current() = nullptr;
        CharacterRemoval::Blast() = nullptr;
        CharacterSpawnWeights::PerCategory() = savedWeights;
        for (auto& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        model->currentFloor.reset();
        model->characters.clear();
        model->player.reset();
        hero.reset();
        if (auto* pool = ServiceRegistry::get_CharacterPool())
        {
            pool->ReleaseAll();
            pool->Clear();
        }
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        CharacterSeams::Reset();
        OrvanEngine::Time::set_timeScale(1.0f);
        GameWorld::TearDown();
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> Make(const std::string& name)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        made.push_back(go);
        return go;
    }
    void AddPrototype(const std::string& id, CharacterKind kind, CharacterCategory category)
    {
        auto p = std::make_shared<CharacterPrototype>();
        p->Id = id;
        p->Kind = kind;
        p->Category = category;
        p->StatValues.Set("MaxHealth", 100.0);
        prototypes->Register(p, 0.5f);
    }
    void Listen()
    {
        IGameEvents& hub = *ServiceRegistry::get_Events();
        hub.add_CharacterSpawned(GameEvent010Handler::Lambda([this](Character* c) { events.push_back("10:" + c->PrototypeName); }));
        hub.add_SpawnListCompleted(GameEvent011Handler::Lambda([this](AnyObject spot, bool boss) {
            events.push_back(boss ? "11:boss" : "11");
            const auto* at = dynamic_cast<const SpawnSpot*>(spot);
            spots.push_back(at ? at->point : OrvanEngine::Vector3(-1, -1, -1));
        }));
        hub.add_CharacterDied(GameEvent013Handler::Lambda([this](Character* c, Character*, bool, SkillKind) { events.push_back("13:" + c->PrototypeName); }));
        hub.add_CharacterDespawning(GameEvent012Handler::Lambda([this](Character* c) { events.push_back("12:" + c->PrototypeName); }));
    }
    FloorState& Floor() { return *model->currentFloor; }
    Battlefield& Field() { return *Floor().battlefield; }
    // Characters on the field other than the hero, living or not.
    std::vector<CharacterRef> Others() const
    {
        std::vector<CharacterRef> out;
        for (const CharacterRef& c : model->currentFloor->battlefield->characters)
            if (c != hero)
                out.push_back(c);
        return out;
    }
    int32_t Count(const std::string& event) const { return static_cast<int32_t>(std::count(events.begin(), events.end(), event)); }
    CharacterRef SpawnEnemy(const std::string& id = "rat")
    {
        SpawningData data;
        data.Prototype = prototypes->Get(id);
        data.Enemy = 1;
        return CharacterSpawner::Spawn(data);
    }
    OrvanEngine::Ref<FloorSpawner> MakeSpawner()
    {
        OrvanEngine::Ref<FloorSpawner> spawner = Make("spawner")->AddComponent<FloorSpawner>();
        if (!spawner->get_State())
            spawner->Awake();
        return spawner;
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
};

using StepSequencerTest = PlayWorld;
using FloorPhaseControllerTest = PlayWorld;
using FloorSpawnerTest = PlayWorld;
using FloorWatchTest = PlayWorld;
using CharacterRemovalTest = PlayWorld;
using KillRewardTest = PlayWorld;
using FloorEndTest = PlayWorld;
using PlayerFloorFactsTest = PlayWorld;
} // namespace

// ---- Step sequencer -----------------------------------------------------------------------

TEST_F(StepSequencerTest, AnImmediateTransitionRunsBeginExitEnterAndEndInItsFirstFrame)
{
    std::vector<std::string> order;
    auto machine = std::make_shared<StepSequencer>(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()));
    machine->set_OnBegin([&] { order.push_back("begin"); });
    machine->set_OnEnd([&] { order.push_back("end"); });
    auto a = std::make_shared<SequenceStep>([&] { order.push_back("enter a"); }, nullptr, [&] { order.push_back("exit a"); }, nullptr, 1);
    auto b = std::make_shared<SequenceStep>([&] { order.push_back("enter b"); }, nullptr, [&] { order.push_back("exit b"); }, nullptr, 2);
    machine->TransitionTo(a, 0.0f);
    order.clear();
    machine->TransitionTo(b, 0.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "exit a", "enter b", "end"})) << "all inside the call that started it";
    EXPECT_EQ(machine->get_Current(), b);
    EXPECT_EQ(machine->get_Previous(), a);
    EXPECT_FALSE(machine->get_IsTransitioning());
}

TEST_F(StepSequencerTest, ASecondTransitionDuringADelayLogsOnceAndCancelsTheFirst)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    ScriptLogCapture log;
    std::vector<std::string> order;
    auto machine = std::make_shared<StepSequencer>(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()));
    machine->set_OnEnd([&] { order.push_back("end"); });
    auto slow = std::make_shared<SequenceStep>([&] { order.push_back("enter slow"); }, nullptr, nullptr, nullptr, 1);
    auto fast = std::make_shared<SequenceStep>([&] { order.push_back("enter fast"); }, nullptr, nullptr, nullptr, 2);
    machine->TransitionTo(slow, 1.0f);
    Frames(3);
    EXPECT_TRUE(order.empty()) << "still waiting";
    machine->TransitionTo(fast, 0.0f);
    Frames(100);
    EXPECT_EQ(order, (std::vector<std::string>{"enter fast", "end"})) << "the cancelled one never enters nor ends";
    EXPECT_EQ(MessagesWith(log, StepSequencer::kBusyMessage).size(), 1u);
}

TEST_F(StepSequencerTest, DelaysCountFixedStepsAndAnEnterActionWinsOverARoutine)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    const float step = OrvanEngine::Time::get_fixedDeltaTime();
    ASSERT_GT(step, 0.0f);
    bool entered = false, routineRan = false;
    auto machine = std::make_shared<StepSequencer>(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()));
    auto s = std::make_shared<SequenceStep>([&] { entered = true; }, nullptr, nullptr, nullptr, 1);
    s->set_EnterRoutine([&]() -> OrvanEngine::Enumerator {
        routineRan = true;
        co_return;
    });
    // Five fixed steps of countdown: the step is entered in the frame after the fifth tick.
    machine->TransitionTo(s, step * 5.0f);
    Frames(4);
    EXPECT_FALSE(entered);
    Frames(1);
    EXPECT_TRUE(entered);
    EXPECT_FALSE(routineRan);
}

TEST_F(StepSequencerTest, UpdateRunsTheGlobalStepWithoutACurrentOneAndResetKeepsTheCallbacks)
{
    std::vector<float> seen;
    int ends = 0;
    auto machine = std::make_shared<StepSequencer>(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()));
    machine->set_OnEnd([&] { ++ends; });
    machine->set_Global(std::make_shared<SequenceStep>([&](float dt) { seen.push_back(dt); }, nullptr, 0));
    machine->Update(0.5f);
    EXPECT_EQ(seen, std::vector<float>{0.5f});
    machine->TransitionTo(std::make_shared<SequenceStep>(nullptr, 3), 0.0f);
    machine->Reset();
    EXPECT_EQ(machine->get_Current(), nullptr);
    EXPECT_EQ(machine->get_Global(), nullptr);
    machine->TransitionTo(std::make_shared<SequenceStep>(nullptr, 4), 0.0f);
    EXPECT_EQ(ends, 2) << "the end callback survived the reset";
}

// ---- Phase controller ---------------------------------------------------------------------

TEST_F(FloorPhaseControllerTest, ARepeatedPhaseIsEnteredOnceAndLeavingPhaseThreeStopsItsRoutine)
{
    OrvanEngine::Ref<FloorPhaseController> controller = Make("phases")->AddComponent<FloorPhaseController>();
    Frames(1);   // the engine's start pass builds the machine
    ASSERT_TRUE(controller->get_Machine());
    IGameEvents& hub = *ServiceRegistry::get_Events();
    int transitions = 0;
    controller->get_Machine()->set_OnBegin([&] { ++transitions; });
    hub.RaiseFloorPhaseChanged(FloorPhase::Start, FloorPhase::Skip);
    hub.RaiseFloorPhaseChanged(FloorPhase::Skip, FloorPhase::Skip);
    EXPECT_EQ(transitions, 1);
    auto skip = std::dynamic_pointer_cast<RoutinePhaseState>(controller->GetState(3));
    ASSERT_TRUE(skip);
    EXPECT_TRUE(skip->get_Handle()) << "the idle routine runs while phase 3 lasts";
    Frames(3);
    EXPECT_TRUE(skip->get_Handle());
    hub.RaiseFloorPhaseChanged(FloorPhase::Skip, FloorPhase::Fight);
    Frames(1);
    EXPECT_FALSE(skip->get_Handle()) << "stopped and cleared on leaving";
    EXPECT_EQ(controller->get_Machine()->get_Current()->get_Id(), 4);
    EXPECT_THROW(hub.RaiseFloorPhaseChanged(FloorPhase::Fight, FloorPhase::None), OrvanEngine::KeyNotFoundException) << "no state for phase 0";
}

TEST_F(FloorPhaseControllerTest, TheFinishingPhaseIsAPassiveStateNamedAfterItsPhaseThatTheMachineEntersAndLeaves)
{
    OrvanEngine::Ref<FloorPhaseController> controller = Make("phases")->AddComponent<FloorPhaseController>();
    Frames(1);
    auto finish = std::dynamic_pointer_cast<PassiveState>(controller->GetState(7));
    ASSERT_TRUE(finish) << "phase 7 is the passive state";
    EXPECT_EQ(finish->get_Id(), 7);
    EXPECT_EQ(finish->get_Name(), EnumText(FloorPhase::Finish));
    ASSERT_TRUE(finish->get_EnterAction() && finish->get_UpdateAction() && finish->get_ExitAction());
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.RaiseFloorPhaseChanged(FloorPhase::Fight, FloorPhase::Finish);
    Frames(2);
    EXPECT_EQ(controller->get_Machine()->get_Current(), finish);
    hub.RaiseFloorPhaseChanged(FloorPhase::Finish, FloorPhase::Return);
    Frames(1);
    EXPECT_EQ(controller->get_Machine()->get_Current()->get_Id(), 8);
}

// ---- Floor table --------------------------------------------------------------------------

TEST_F(FloorSpawnerTest, TheFloorTableListsNinetyNumberedFloorsKeepsTheLaterSpecialOneAndTheBuiltInFloor)
{
    std::string text;
    for (int i = 1; i <= 95; ++i)
        text += "f" + std::to_string(i) + "\t\t0\t0\t0\t0\t\t" + (i > 90 ? "Demon" : "Beast") + "\t\t\t\tNumbered\tCrypt\n";
    text += "s1\t\t0\t0\t0\t0\t\tUndead\t\t\t\tSpecial\tCaverns\n";
    text += "s2\t\t0\t0\t0\t0\t\tUndead\t\t\t\tSpecial\tCaverns\n";
    EnvironmentPresetRegistry presets;
    presets.Add("crypt", std::make_shared<EnvironmentPreset>());
    auto table = DungeonLevelRegistry::FromTable(TextTable::FromText(text, "Config/Floors"), &presets);
    ASSERT_EQ(table->get_Floors().size(), 90u);
    EXPECT_EQ(table->get_Floors().back()->get_Id(), "f90");
    EXPECT_FALSE(table->ContainsKey("f91"));
    const std::vector<int32_t>& crypt = table->GetCategories(static_cast<int32_t>(BlockSet::Crypt));
    EXPECT_NE(std::find(crypt.begin(), crypt.end(), static_cast<int32_t>(CharacterCategory::Demon)), crypt.end()) << "an unlisted floor's category counts";
    EXPECT_EQ(table->get_SpecialFloor()->get_Id(), "s2");
    EXPECT_TRUE(table->ContainsKey("s1"));
    EXPECT_TRUE(table->ContainsKey(DungeonLevelRegistry::kBuiltInId));
    EXPECT_THROW(table->GetCategories(static_cast<int32_t>(BlockSet::Forge)), OrvanEngine::KeyNotFoundException);

    auto none = DungeonLevelRegistry::FromTable(TextTable::FromText("s\t\t0\t0\t0\t0\t\t\t\t\t\tSpecial\n", "Config/Floors"), &presets);
    EXPECT_TRUE(none->get_Floors().empty());
    EXPECT_TRUE(none->ContainsKey(DungeonLevelRegistry::kBuiltInId)) << "a table without numbered floors still has the built-in one";
    EXPECT_THROW(DungeonLevelRegistry::FromTable(TextTable::FromText("a\nb\na\n", "Config/Floors"), &presets), OrvanEngine::ArgumentException);
}

TEST_F(FloorSpawnerTest, EntryCellsWeighTheirItemsAndAnUnknownPresetLeavesTheEnvironmentEmpty)
{
    EnvironmentPresetRegistry presets;
    auto crypt = std::make_shared<EnvironmentPreset>();
    presets.Add("crypt", crypt);
    auto table = DungeonLevelRegistry::FromTable(
        TextTable::FromText("f1\t\t1\t0\t0\t0\t\tBeast\t\ta;b=3;c=x\tFixed\tNumbered\tCrypt\tcrypt\n"
                            "f2\t\t2\t0\t0\t0\t\tBeast\t\ta\t\tNumbered\tCrypt\tmissing\n",
                            "Config/Floors"),
        &presets);
    const FloorDefinition& f1 = *table->Get("f1");
    EXPECT_EQ(f1.bossEntries->Get("a"), 556);
    EXPECT_EQ(f1.bossEntries->Get("b"), 3);
    EXPECT_EQ(f1.bossEntries->Get("c"), 0);
    EXPECT_TRUE(f1.HasFixedEntry);
    EXPECT_EQ(f1.firstFloorBossKey, std::optional<std::string>("a"));
    EXPECT_EQ(f1.Environment, crypt);
    EXPECT_EQ(table->Get("f2")->Environment, nullptr);
    EXPECT_FALSE(table->Get("f2")->firstFloorBossKey);
}

TEST_F(FloorSpawnerTest, PickCharacterIdUsesTheFirstCategoryWhenTheSecondIsNone)
{
    ScopedRandomSource random;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(definition->PickCharacterId(), "rat");
    const int draws = random.Draws();
    OrderedDict<std::string, int32_t> demons;
    demons.Set("imp", 1);
    CharacterSpawnWeights::PerCategory().Set(CharacterCategory::Demon, demons);
    definition->CategoryB = CharacterCategory::Demon;
    random.QueueFloat(0.9f);
    EXPECT_EQ(definition->PickCharacterId(), "imp") << "above the switch the second category";
    random.QueueFloat(0.6f);
    EXPECT_EQ(definition->PickCharacterId(), "rat");
    EXPECT_EQ(random.Draws() - draws, 4) << "each pick with two categories rolls the switch, then the weights";
}

// ---- Spawner ------------------------------------------------------------------------------

TEST_F(FloorSpawnerTest, GroupsGrowWithTheHerosProgressAndArriveOneAFrame)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    struct Case
    {
        float progress;
        int32_t smallOffset, largeOffset;
        int32_t expected;
    };
    // Progress 0 takes the small draw, 1 or more the large one (clamped).
    const Case cases[] = {{0.0f, 0, 2, 3}, {0.0f, 2, 0, 5}, {1.0f, 2, 0, 6}, {3.0f, 0, 2, 8}};
    for (const Case& c : cases)
    {
        for (const CharacterRef& other : Others())
            FloorOps::RemoveCharacter(other.get());
        facts->progress = c.progress;
        ScopedRandomSource random;
        random.QueueInt(c.smallOffset);
        random.QueueInt(c.largeOffset);
        spawner->SpawnNextGroup();
        EXPECT_EQ(Others().size(), 1u) << "one character in the starting frame";
        Frames(10);
        EXPECT_EQ(static_cast<int32_t>(Others().size()), c.expected) << "progress " << c.progress;
        EXPECT_FALSE(spawner->get_IsBusy());
    }
}

// Without facts of its own the spawner takes a hero's progress from the state service: the
// groups that have come on the hero's floor over 7, so a floor's groups grow from the small
// draw to the large one as they come.
TEST_F(FloorSpawnerTest, TheBuiltInProgressIsTheGroupsSoFarOverSevenAndGrowsTheGroups)
{
    IFloorPlayFacts::Current() = nullptr;
    IFloorPlayFacts& builtIn = *IFloorPlayFacts::Current();
    EXPECT_EQ(builtIn.GetDefinitionProgress(*hero), 0.0f) << "no state service";
    OrvanEngine::Ref<StateService> state = Make("state")->AddComponent<StateService>();
    ServiceRegistry::SetComponent(GameService::StateService, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(state.Get()));
    Character stranger;
    struct Case
    {
        int32_t groupsSoFar;
        int32_t size;   // with draws of 3 (small) and 8 (large)
    };
    for (const Case& c : {Case{0, 3}, Case{3, 5}, Case{6, 7}, Case{7, 8}, Case{12, 8}})
    {
        Field().groupCount = c.groupsSoFar;
        EXPECT_EQ(state->GetCountFor(*hero, nullptr), c.groupsSoFar);
        EXPECT_EQ(state->GetCountFor(stranger, nullptr), 0) << "not on the floor";
        EXPECT_FLOAT_EQ(builtIn.GetDefinitionProgress(*hero), static_cast<float>(c.groupsSoFar) / 7.0f);
        ScopedRandomSource random;
        random.QueueInt(0);
        random.QueueInt(2);
        EXPECT_EQ(InitialSpawnerState::GroupSize(*model->player, Floor()), c.size) << c.groupsSoFar << " groups so far";
    }
}

TEST_F(FloorSpawnerTest, TheStateSpawnsOnlyWhenNoNonHeroLivesAndCapsUnnamedFloorsAtTheRemainingKills)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    Floor().phase = 4;
    facts->remainingKills = 2;
    Frames(10);
    EXPECT_EQ(Others().size(), 2u) << "the remaining floor kills cap the group";
    EXPECT_EQ(Field().groupCount, 1);
    EXPECT_EQ(Count("11"), 1);
    Frames(20);
    EXPECT_EQ(Field().groupCount, 1) << "no new group while they live";
    Others()[0]->IsDead = true;
    Frames(5);
    EXPECT_EQ(Field().groupCount, 1) << "one still lives";
    Others()[1]->IsDead = true;
    Frames(5);
    EXPECT_EQ(Field().groupCount, 2);

    // A named floor is not capped; modifier 12 takes the balance's high size.
    for (const CharacterRef& other : Others())
        other->IsDead = true;
    Floor().name = "arena";
    Floor().modifiers.Set(SpawnRules::kGroupModifier, 1.0f);
    EXPECT_EQ(InitialSpawnerState::GroupSize(*model->player, Floor()), facts->BalanceGroupHigh());
}

TEST_F(FloorSpawnerTest, NothingArrivesAfterTheHeroFallsAndARunningGroupStopsWithItsBattlefield)
{
    ScriptLogCapture log;
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    Floor().phase = 4;
    hero->IsDead = true;
    ServiceRegistry::get_Events()->RaiseFloorPrepared(&Floor());   // asks for the special character
    Frames(10);
    EXPECT_TRUE(Others().empty()) << "no group and no special character while the hero is down";
    EXPECT_EQ(Field().groupCount, 0);

    // A group on its way stops when the fight is over.
    hero->IsDead = false;
    spawner->StopRoutine();
    ScopedRandomSource random;
    random.QueueInt(2);
    random.QueueInt(2);
    spawner->SpawnNextGroup();
    ASSERT_EQ(Others().size(), 1u);
    ASSERT_TRUE(spawner->get_IsBusy());
    Field().finished = 1;
    Frames(10);
    EXPECT_EQ(Others().size(), 1u) << "no member arrives on a finished battlefield";
    EXPECT_FALSE(spawner->get_IsBusy());
    EXPECT_EQ(Count("11"), 0);

    // A floor entered while a group arrives: the old routine never spawns into the new floor.
    Field().finished = 0;
    for (const CharacterRef& other : Others())
        FloorOps::RemoveCharacter(other.get());
    random.QueueInt(2);
    random.QueueInt(2);
    spawner->SpawnNextGroup();
    ASSERT_TRUE(spawner->get_IsBusy());
    auto next = std::make_shared<FloorState>();
    next->definition = definition;
    next->floorNumber = 2;
    std::shared_ptr<FloorState> previous = model->currentFloor;
    model->currentFloor = next;
    Frames(5);
    EXPECT_FALSE(spawner->get_IsBusy());
    EXPECT_TRUE(MessagesWith(log, "Exception").empty()) << "the routine checks the floor before each spawn";
    model->currentFloor = previous;
}

TEST_F(FloorSpawnerTest, StandardFloorsAndOtherPhasesSpawnNothing)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    Floor().phase = 3;
    Frames(5);
    definition->Kind = FloorKind::Standard;
    Floor().phase = 4;
    Frames(5);
    EXPECT_TRUE(Others().empty());
}

TEST_F(FloorSpawnerTest, TheBossComesAtThePointFartherThanTenFromTheHeroElseAtTheOrigin)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    Floor().bossKey = "golem";
    spawner->SpawnBoss();
    ASSERT_EQ(Others().size(), 1u);
    EXPECT_EQ(Others()[0]->PrototypeName, "golem");
    EXPECT_FLOAT_EQ(Others()[0]->GetPosition().x, 20.0f) << "the only point farther than 10";
    EXPECT_TRUE(Others()[0]->EnemyVariant2);
    Frames(2);
    EXPECT_EQ(Count("11:boss"), 1);
    ASSERT_FALSE(spots.empty());
    EXPECT_FLOAT_EQ(spots.back().x, 20.0f) << "the event carries where the boss arrived";

    Field().spawnPoints[1].PositionX = 9.0f;
    FloorOps::RemoveCharacter(Others()[0].get());
    spawner->SpawnBoss();
    ASSERT_EQ(Others().size(), 1u);
    EXPECT_FLOAT_EQ(Others()[0]->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(Others()[0]->GetPosition().z, 0.0f);
}

TEST_F(FloorSpawnerTest, ASpecialCharacterIsTheOneDrawnNotTheFloorsBoss)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    Floor().bossKey = "golem";
    Floor().phase = 4;
    auto* state = dynamic_cast<InitialSpawnerState*>(spawner->get_State());
    ASSERT_NE(state, nullptr);
    state->RequestSpecial(&Floor());
    ASSERT_EQ(Others().size(), 1u);
    EXPECT_EQ(Others()[0]->PrototypeName, "rat") << "the id the floor drew";
    EXPECT_EQ(Field().specialId, "rat");
    EXPECT_TRUE(Others()[0]->EnemyVariant3);
    EXPECT_FALSE(state->get_SpecialPending());
}

TEST_F(FloorSpawnerTest, ASpecialRequestWhileAGroupArrivesWaitsUntilTheSpawnerIsIdle)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    auto* state = dynamic_cast<InitialSpawnerState*>(spawner->get_State());
    Floor().phase = 4;
    ScopedRandomSource random;
    random.QueueInt(2);   // a group of 3 to 5 ... 5
    Frames(1);
    ASSERT_TRUE(spawner->get_IsBusy());
    state->RequestSpecial(&Floor());
    EXPECT_TRUE(state->get_SpecialPending());
    Frames(10);
    EXPECT_FALSE(state->get_SpecialPending()) << "served once the group was in";
    EXPECT_EQ(Field().specialId, "rat");
}

TEST_F(FloorSpawnerTest, ARequestMadeBeforeTheBattlefieldExistsIsKeptUntilTheFloorIsInPlay)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    auto* state = dynamic_cast<InitialSpawnerState*>(spawner->get_State());
    ASSERT_NE(state, nullptr);
    // Floor entry asks (event 2) before its scene is loaded.
    const std::shared_ptr<Battlefield> field = Floor().battlefield;
    Floor().battlefield.reset();
    ServiceRegistry::get_Events()->RaiseFloorPrepared(&Floor());
    EXPECT_TRUE(state->get_SpecialPending());
    Floor().battlefield = field;
    Frames(3);
    EXPECT_TRUE(state->get_SpecialPending()) << "not before the floor is in play";
    EXPECT_TRUE(Others().empty());
    field->finished = 1;
    Floor().phase = 4;
    Frames(3);
    EXPECT_TRUE(state->get_SpecialPending()) << "nor on a finished field";
    EXPECT_TRUE(Others().empty());

    field->finished = 0;
    ScopedRandomSource random;
    random.QueueInt(0);   // a group of 3 to 5 ... 3
    Frames(10);
    EXPECT_FALSE(state->get_SpecialPending());
    ASSERT_EQ(Others().size(), 4u) << "the group, then the special character";
    EXPECT_TRUE(Others().back()->EnemyVariant3);
    EXPECT_EQ(Field().specialId, "rat");
    EXPECT_EQ(Count("11"), 1);
    EXPECT_EQ(Count("11:boss"), 1);
}

TEST_F(FloorSpawnerTest, SummonsTestTheLimitOnceAndCompanionsWaitOutTheFinishingPhases)
{
    facts->summon = prototypes->Get("imp");
    prototypes->Get("imp")->Kind = static_cast<CharacterKind>(SpawnRules::kSummonKind);
    for (int i = 0; i < 7; ++i)
    {
        SpawningData data;
        data.Prototype = prototypes->Get("imp");
        data.Hero = 1;
        data.Companion = 1;
        CharacterSpawner::Spawn(data);
    }
    FloorSpawner::SummonCreatures(*hero, 3, std::nullopt);
    EXPECT_EQ(Others().size(), 10u) << "7 living summons are under the limit of 8";
    FloorSpawner::SummonCreatures(*hero, 3, std::nullopt);
    EXPECT_EQ(Others().size(), 10u);

    facts->companion = prototypes->Get("warden");
    for (int32_t phase : {7, 8, 11})
    {
        Floor().phase = phase;
        FloorSpawner::SpawnSelectedCompanion(*model->player);
        EXPECT_EQ(Others().size(), 10u) << "phase " << phase;
    }
    Floor().phase = 4;
    FloorSpawner::SpawnSelectedCompanion(*model->player);
    EXPECT_EQ(Others().size(), 11u);
}

TEST_F(FloorSpawnerTest, ThePityChanceGrowsOnEveryFailedRollAndReturnsToZeroAfterASuccess)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    auto* state = dynamic_cast<InitialSpawnerState*>(spawner->get_State());
    Floor().pity = std::make_shared<FloorPityRecord>();
    Floor().pity->remaining = 3;
    facts->increment = 0.25f;
    ScopedRandomSource random;
    EXPECT_FALSE(state->RollSpecial(Floor(), 1)) << "fewer than two spawns: no roll";
    EXPECT_FLOAT_EQ(Floor().pity->chance, 0.0f);
    for (float expected : {0.25f, 0.5f})
    {
        random.QueueFloat(0.9f);
        EXPECT_FALSE(state->RollSpecial(Floor(), 2));
        EXPECT_FLOAT_EQ(Floor().pity->chance, expected);
    }
    random.QueueFloat(0.4f);
    EXPECT_TRUE(state->RollSpecial(Floor(), 2));
    EXPECT_FLOAT_EQ(Floor().pity->chance, 0.0f);
    EXPECT_TRUE(state->get_SpecialPending());
}

// Rates every character the same, from inputs the test chooses.
struct FloorPityRatingFacts final : IEncounterFacts
{
    RatingInputs inputs;
    std::vector<std::string> rated;
    RatingInputs GatherRatingInputs(Player&, int32_t, bool, const std::string& prototype) override
    {
        rated.push_back(prototype);
        return inputs;
    }
    bool HasEnemyFlag(const Character&) override { return true; }
    bool HasFlagAfterEnemy(const Character&) override { return false; }
    int32_t GetPrototypeNumber(const Character&) override { return 0; }
};

TEST_F(FloorSpawnerTest, AFailedRollAddsTheIncrementOfTheDrawnCharactersRating)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    auto* state = dynamic_cast<InitialSpawnerState*>(spawner->get_State());
    IFloorPlayFacts::Current() = nullptr; // the program's own increments
    IFloorStateFacts::Current() = std::make_shared<PlayerFloorStateFacts>();
    auto rating = std::make_shared<FloorPityRatingFacts>();
    rating->inputs.A = rating->inputs.B = rating->inputs.C = rating->inputs.E = rating->inputs.F = rating->inputs.G = 1;
    GameplayConstants::EncounterFacts() = rating;
    auto config = std::make_shared<GameConfig>();
    config->Balance.EnemyHealthFactor = 3;
    config->Balance.KindMultiplier1 = config->Balance.KindMultiplier2 = config->Balance.EnemyAttackFactor = 1;
    config->Balance.RatingDivisor = 0;
    ConfigProvider::Current().SetConfig(config);
    Floor().pity = std::make_shared<FloorPityRecord>();
    Floor().pity->remaining = 3;
    ScopedRandomSource random;
    random.QueueFloat(0.9f);
    EXPECT_FALSE(state->RollSpecial(Floor(), 2));
    const float easiest = Floor().pity->chance;
    rating->inputs.G = 5; // the reference enemy now strikes five times as hard: the hardest rating
    random.QueueFloat(0.9f);
    EXPECT_FALSE(state->RollSpecial(Floor(), 2));
    GameplayConstants::EncounterFacts() = nullptr;
    IFloorStateFacts::Current() = nullptr;
    ConfigProvider::Current().Reset();
    ASSERT_EQ(rating->rated.size(), 2u) << "each failed roll rates the character it drew";
    EXPECT_FALSE(rating->rated[0].empty());
    EXPECT_FLOAT_EQ(easiest, 0.025f);
    EXPECT_FLOAT_EQ(Floor().pity->chance - easiest, 0.005f);
}

TEST_F(FloorSpawnerTest, ABlockedStateAddsOneExtraGroupPerGroupNotOneForEver)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    facts->blocked = true;
    Floor().groupFlag = true;
    spawner->SpawnGroup(Field(), Field().spawnPoints[0], 1, "rat");
    EXPECT_EQ(Field().groupCount, 2) << "the group and the one it adds";
}

// ---- Watch routine ------------------------------------------------------------------------

TEST_F(FloorWatchTest, AFloorResultAsksForTheSpecialCharacterOnceTheFloorIsFinished)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    auto* state = dynamic_cast<InitialSpawnerState*>(spawner->get_State());
    ASSERT_EQ(InitialSpawnerState::Active().lock().get(), state);
    IFloorEndOperations::Current() = nullptr; // the program's own result
    Floor().phase = 4;
    ServiceRegistry::get_Events()->RaiseFloorPhaseChanged(FloorPhase::Start, FloorPhase::Fight);
    hero->IsDead = true;
    Frames(6);
    EXPECT_TRUE(Field().finished);
    EXPECT_TRUE(state->get_SpecialPending()) << "kept for the next floor in play";
    EXPECT_TRUE(Field().specialId.empty()) << "no special character on a finished floor";
}

TEST_F(FloorWatchTest, TheWatchRunsOnlyInPhaseFourAndADeadHeroEndsWithOutcomeOne)
{
    OrvanEngine::Ref<FloorSpawner> spawner = MakeSpawner();
    auto* state = dynamic_cast<InitialSpawnerState*>(spawner->get_State());
    EXPECT_FALSE(state->get_IsWatchRunning());
    IGameEvents& hub = *ServiceRegistry::get_Events();
    Floor().phase = 4;
    hub.RaiseFloorPhaseChanged(FloorPhase::Start, FloorPhase::Fight);
    EXPECT_TRUE(state->get_IsWatchRunning());
    Frames(3);
    EXPECT_TRUE(ends->asked.empty()) << "the fight goes on";
    hero->IsDead = true;
    Frames(2);
    EXPECT_EQ(ends->asked, std::vector<std::string>{"result 1"});
    Floor().phase = 7;
    hub.RaiseFloorPhaseChanged(FloorPhase::Fight, FloorPhase::Finish);
    EXPECT_FALSE(state->get_IsWatchRunning());
}

TEST_F(FloorWatchTest, TheStepListPicksTheEndOperation)
{
    struct Case
    {
        const char* what;
        std::function<void(PlayWorld&)> set;
        std::string expected;
    };
    const Case cases[] = {
        {"level record flag", [](PlayWorld& w) { w.facts->recordFlag = true; }, "result 0"},
        {"level record flag, blocked", [](PlayWorld& w) { w.facts->recordFlag = w.facts->blocked = true; }, "result 2"},
        {"level record at this floor", [](PlayWorld& w) { w.facts->recordFlag = true; w.facts->recordFloor = w.Floor().floorNumber; }, "end 3"},
        {"named floor reached and cleared", [](PlayWorld& w) { w.facts->reached = w.facts->cleared = true; w.Floor().name = "n"; }, "end 4"},
        {"blocked named floor cleared", [](PlayWorld& w) { w.facts->blocked = w.facts->cleared = true; w.Floor().name = "n"; }, "end 2"},
        {"pity flags", [](PlayWorld& w) { w.Floor().pity = std::make_shared<FloorPityRecord>(); w.Floor().pity->flags = 1; }, "result 3"},
        {"only flag 4", [](PlayWorld& w) { w.Floor().pity = std::make_shared<FloorPityRecord>(); w.Floor().pity->flags = 4; w.facts->cleared = true; }, "result 0"},
    };
    for (const Case& c : cases)
    {
        *facts = PlayFacts();
        Floor().pity.reset();
        Floor().name.clear();
        Field().finished = 0;
        ends->asked.clear();
        Floor().phase = 4;
        c.set(*this);
        OrvanEngine::Ref<OrvanEngine::Coroutine> watch = host->StartCoroutine(InitialSpawnerState::WatchRoutine());
        Frames(2);
        host->StopCoroutine(watch);
        ASSERT_FALSE(ends->asked.empty()) << c.what;
        EXPECT_EQ(ends->asked.front(), c.expected) << c.what;
    }
}

// ---- Removal ------------------------------------------------------------------------------

TEST_F(CharacterRemovalTest, ADeadEnemyLeavesFiveAndAHalfToSixAndAHalfSecondsLaterAtEitherTimeScale)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    for (float scale : {1.0f, 2.0f})
    {
        OrvanEngine::Time::set_timeScale(scale);
        CharacterRef rat = SpawnEnemy();
        ScopedRandomSource random;
        random.QueueFloat(0.5f);
        rat->Health = 0;
        removal->OnCharacterDied(rat.get(), hero.get(), false, false, 0);
        ASSERT_TRUE(removal->IsPending(rat.get()));
        EXPECT_FLOAT_EQ(*removal->DelayOf(rat.get()), 6.0f * scale) << "the delay grows with the scale";
        const float frame = 0.02f;   // one test frame
        const int32_t frames = static_cast<int32_t>(6.0f / frame);
        Frames(frames - 2);
        EXPECT_TRUE(removal->IsPending(rat.get())) << "scale " << scale;
        Frames(4);
        EXPECT_FALSE(removal->IsPending(rat.get())) << "scale " << scale << ": six seconds of frames either way";
        EXPECT_EQ(Count("12:rat"), scale == 1.0f ? 1 : 2);
    }
}

TEST_F(CharacterRemovalTest, TheHerosDeathKillsEveryoneElseOnceAndAnImmediateKillLeavesAtTheNextUpdate)
{
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    CharacterRef a = SpawnEnemy(), b = SpawnEnemy("imp");
    removal->OnCharacterDied(hero.get(), a.get(), false, false, 0);
    EXPECT_EQ(Count("13:warden"), 1);
    EXPECT_EQ(Count("13:rat"), 1);
    EXPECT_EQ(Count("13:imp"), 1);
    removal->OnCharacterDied(a.get(), nullptr, false, true, 0);
    EXPECT_EQ(Count("13:rat"), 1) << "a pending character is not killed twice";
    Frames(1);
    EXPECT_EQ(Count("12:rat"), 1);
    EXPECT_EQ(Count("12:imp"), 0);
}

TEST_F(CharacterRemovalTest, ARevivedHeroLeavesTheQueueAndStaysWhileTheOthersGo)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    CharacterRef rat = SpawnEnemy();
    removal->OnCharacterDied(hero.get(), rat.get(), false, false, 0);
    ASSERT_TRUE(removal->IsPending(hero.get()));
    CharacterOps::Revive(hero.get(), 0.5f);
    EXPECT_FALSE(removal->IsPending(hero.get()));
    EXPECT_TRUE(removal->IsPending(rat.get()));
    Frames(400);   // past the longest delay
    EXPECT_EQ(Count("12:warden"), 0) << "the revived hero is not taken off the floor";
    EXPECT_FALSE(removal->IsPending(rat.get())) << "the others went their way";
}

TEST_F(CharacterRemovalTest, ACharacterRemovedByAnotherPathLeavesTheQueueAndItsPooledObjectsNextUserStays)
{
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    CharacterRef rat = SpawnEnemy();
    Character* pooled = rat.get();
    rat->Health = 0;
    removal->OnCharacterDied(pooled, hero.get(), false, false, 0);
    ASSERT_TRUE(removal->IsPending(pooled));
    FloorOps::RemoveCharacter(pooled);
    EXPECT_FALSE(removal->IsPending(pooled));
    rat.reset();
    CharacterRef next = SpawnEnemy("imp");
    ASSERT_EQ(next.get(), pooled) << "the pool hands the released object out again";
    Frames(400);   // past the longest delay
    EXPECT_EQ(Count("12:imp"), 0) << "the new character is not taken off by the old queue entry";
    EXPECT_NE(std::find(Field().characters.begin(), Field().characters.end(), next), Field().characters.end());

    // Leaving the floor empties the queue.
    next->Health = 0;
    removal->OnCharacterDied(next.get(), hero.get(), false, false, 0);
    ASSERT_TRUE(removal->IsPending(next.get()));
    ServiceRegistry::get_Events()->RaiseFloorExited(&Floor());
    EXPECT_TRUE(removal->IsIdle());
}

TEST_F(CharacterRemovalTest, OnlyNonHeroesExplodeOnAFloorWithExplodingCorpses)
{
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    int blasts = 0;
    CharacterRemoval::Blast() = [&](OrvanEngine::Vector3, float amount, Character* caster) {
        EXPECT_FLOAT_EQ(amount, CharacterRemoval::kBlastAmount);
        EXPECT_EQ(caster, nullptr);
        ++blasts;
    };
    Floor().modifiers.Set(CharacterRemoval::kExplodingCorpses, 1.0f);
    ScopedRandomSource random;
    random.QueueFloat(0.5f);   // the delay
    random.QueueFloat(0.1f);   // would explode
    CharacterRef rat = SpawnEnemy();
    removal->OnCharacterDied(rat.get(), nullptr, false, false, 0);
    EXPECT_EQ(blasts, 1);
    for (int i = 0; i < 8; ++i)
        random.QueueFloat(0.0f);
    hero->IsHero = true;
    removal->OnCharacterDied(hero.get(), nullptr, false, true, 0);
    EXPECT_EQ(blasts, 1) << "a dying hero never explodes";
}

TEST_F(CharacterRemovalTest, ACorpseGoingOffHitsEveryoneAroundItAndOnlyPushesCompanions)
{
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    std::vector<std::string> pushed;
    AbilitySeams::Push() = [&](Character& target, OrvanEngine::Vector3) { pushed.push_back(target.PrototypeName); };
    Floor().modifiers.Set(CharacterRemoval::kExplodingCorpses, 1.0f);
    const float radius = AbilityTuning::Current().Blast.Radius;
    const auto at = [&](const std::string& id, float x, bool companion) {
        SpawningData data;
        data.Prototype = prototypes->Get(id);
        data.PositionX = x;
        data.Enemy = companion ? 0 : 1;
        data.Hero = companion ? 1 : 0;
        data.Companion = companion ? 1 : 0;
        return CharacterSpawner::Spawn(data);
    };
    CharacterRef corpse = at("rat", 0.5f, false);
    CharacterRef near = at("imp", 1.5f, false);
    CharacterRef far = at("golem", 0.5f + radius + 2.0f, false);   // clear of the radius with its body
    CharacterRef friendly = at("warden", 1.0f, true);
    ScopedRandomSource random;
    random.QueueFloat(0.5f);   // the delay
    random.QueueFloat(0.4f);   // the highest draw that still goes off
    removal->OnCharacterDied(corpse.get(), nullptr, false, false, 0);
    EXPECT_LT(near->Health, near->GetMaxHealth(true)) << "another enemy near the corpse";
    EXPECT_LT(hero->Health, hero->GetMaxHealth(true)) << "the hero near the corpse";
    EXPECT_EQ(friendly->Health, friendly->GetMaxHealth(true)) << "a companion is pushed, not hit";
    EXPECT_EQ(far->Health, far->GetMaxHealth(true));
    std::sort(pushed.begin(), pushed.end());
    EXPECT_EQ(pushed, (std::vector<std::string>{"imp", "warden", "warden"})) << "the corpse itself and the far one stay";
    AbilitySeams::Reset();
}

TEST_F(CharacterRemovalTest, PhaseFiveSparesCompanionsFirstAndThenTakesFollowers)
{
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    // The hero waits in the party, as floor entry places it, not on the swept field.
    std::erase(Field().characters, hero);
    model->characters.push_back(hero);
    prototypes->Get("imp")->Kind = CharacterKind::Follower;
    // Both on the hero's side: a follower follows the player's active character.
    SpawningData follower;
    follower.Prototype = prototypes->Get("imp");
    follower.Hero = 1;
    follower.Companion = 1;
    CharacterSpawner::Spawn(follower);
    SpawningData companion;
    companion.Prototype = prototypes->Get("golem");
    companion.Hero = 1;
    companion.Companion = 1;
    CharacterSpawner::Spawn(companion);
    CharacterRef rat = SpawnEnemy();
    ServiceRegistry::get_Events()->RaiseFloorPhaseChanged(FloorPhase::Fight, FloorPhase::Advance);
    EXPECT_EQ(Count("13:rat"), 1);
    EXPECT_EQ(Count("13:imp"), 1) << "the follower goes after the sweep";
    EXPECT_EQ(Count("13:golem"), 0);
}

TEST_F(CharacterRemovalTest, TheWalkOffAndTheBossStagesSweepsFellTheFieldAndLeaveTheActiveHeroStanding)
{
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    struct Case
    {
        FloorPhase phase;
        bool companionFalls;
    };
    for (const Case& c : {Case{FloorPhase::Outro, true}, Case{FloorPhase::Advance, false}})
    {
        SpawningData companion;
        companion.Prototype = prototypes->Get("golem");
        companion.Hero = 1;
        companion.Companion = 1;
        CharacterRef golem = CharacterSpawner::Spawn(companion);
        CharacterRef rat = SpawnEnemy();
        ServiceRegistry::get_Events()->RaiseFloorPhaseChanged(FloorPhase::Fight, c.phase);
        EXPECT_FALSE(hero->IsDead) << static_cast<int32_t>(c.phase);
        EXPECT_TRUE(rat->IsDead) << static_cast<int32_t>(c.phase);
        EXPECT_EQ(golem->IsDead, c.companionFalls) << static_cast<int32_t>(c.phase);
        EXPECT_FALSE(removal->IsPending(hero.get()));
    }
    EXPECT_EQ(Count("13:warden"), 0);
}

TEST_F(CharacterRemovalTest, PhaseFiveLeavesTheActiveHeroStandingOnTheFieldWhileItsEnemiesFall)
{
    OrvanEngine::Ref<CharacterRemoval> removal = Make("removal")->AddComponent<CharacterRemoval>();
    // As the real floor holds it: the hero on the swept field, its prototype of the follower kind too.
    ASSERT_NE(std::find(Field().characters.begin(), Field().characters.end(), hero), Field().characters.end());
    prototypes->Get("warden")->Kind = CharacterKind::Follower;
    CharacterRef rat = SpawnEnemy(), imp = SpawnEnemy("imp");
    ServiceRegistry::get_Events()->RaiseFloorPhaseChanged(FloorPhase::Fight, FloorPhase::Advance);
    EXPECT_FALSE(hero->IsDead);
    EXPECT_FALSE(removal->IsPending(hero.get()));
    EXPECT_EQ(Count("13:warden"), 0);
    EXPECT_EQ(Count("13:rat"), 1);
    EXPECT_EQ(Count("13:imp"), 1) << "the enemies fall once each, not again through a hero's fall";
    EXPECT_TRUE(removal->IsPending(rat.get()) && removal->IsPending(imp.get()));
}

// ---- Kill rewards -------------------------------------------------------------------------

TEST_F(KillRewardTest, OnlyAHerosKillOfALivingFloorPaysAndTheLastEnemyRecordsWhereItFell)
{
    auto kills = std::make_shared<KillFacts>();
    IKillRewardFacts::Current() = kills;
    KillRewardModule module;
    // A loaded player record holds every currency; this one starts at 0.
    for (CurrencyKind kind : EnumValuesDeclared<CurrencyKind>())
        model->player->SetCurrency(kind, 0);
    std::vector<std::string> paid;
    ServiceRegistry::get_Events()->add_CurrencyChanged(GameEvent037Handler::Lambda(
        [&](Player*, CurrencyKind kind, double amount, bool, const std::string&, CurrencyContext, double) { paid.push_back(EnumText(kind) + " " + std::to_string(static_cast<int>(amount))); }));
    CharacterRef a = SpawnEnemy(), b = SpawnEnemy();
    SpawningData c;
    c.Prototype = prototypes->Get("imp");
    c.Hero = 1;
    c.Companion = 1;
    CharacterRef companion = CharacterSpawner::Spawn(c);
    module.OnKill(hero.get(), a.get(), false, SkillKind{});
    module.OnKill(a.get(), companion.get(), false, SkillKind{});
    companion->IsHero = false;
    module.OnKill(a.get(), companion.get(), false, SkillKind{});
    EXPECT_TRUE(paid.empty()) << "a hero's death, and kills by others, pay nothing";

    a->IsDead = true;
    module.OnKill(a.get(), hero.get(), false, SkillKind{});
    EXPECT_EQ(paid, (std::vector<std::string>{"Coins 7", "Energy 15"}));
    Floor().modifiers.Set(KillRewardModule::kNoCoinsModifier, 1.0f);
    paid.clear();
    module.OnKill(a.get(), hero.get(), false, SkillKind{});
    EXPECT_EQ(paid, std::vector<std::string>{"Energy 15"}) << "modifier 20 pays experience only";

    paid.clear();
    b->IsDead = true;
    b->FurtherVector = OrvanEngine::Vector3(3, 0, 4);
    b->EnemyVariant2 = true;
    module.OnKill(b.get(), hero.get(), false, SkillKind{});
    EXPECT_TRUE(paid.empty()) << "the last enemy pays no coins or experience, though the heroes live";
    EXPECT_FLOAT_EQ(Field().lastKillPosition.z, 4.0f);
    EXPECT_EQ(kills->paid, (std::vector<std::string>{"content", "content", "clear"}));
}

class ClearFacts final : public IFloorClearFacts
{
public:
    std::vector<std::string> steps;
    double GetClearCoins(Player&, Character&, int32_t, int32_t) override { return 60.9; }
    double GetClearExperience(Player&, int32_t) override { return 30.7; }
    double GetExperienceBonus(FloorState&, Character&, int32_t) override { return 0.5; }
    int32_t GrantExtras(Player&, int32_t, bool, FloorClearResult&) override
    {
        steps.push_back("extras");
        return 1;
    }
    void GrantContent(FloorState&, Player&, bool, int32_t extra, FloorClearResult&) override { steps.push_back("content " + std::to_string(extra)); }
};

TEST_F(KillRewardTest, AClearPaysInThreeToSixEqualPartsAndOnlyExperienceWithModifierTwenty)
{
    auto clear = std::make_shared<ClearFacts>();
    IFloorClearFacts::Current() = clear;
    std::vector<std::pair<CurrencyKind, double>> paid;
    ServiceRegistry::get_Events()->add_CurrencyChanged(GameEvent037Handler::Lambda(
        [&](Player*, CurrencyKind kind, double amount, bool, const std::string&, CurrencyContext, double) { paid.emplace_back(kind, amount); }));
    struct Case
    {
        int32_t offset;
        bool experienceOnly;
        int32_t parts;
    };
    for (const Case& c : {Case{0, false, 3}, Case{3, false, 6}, Case{0, true, 3}, Case{3, true, 6}})
    {
        clear->steps.clear();
        Floor().modifiers.Clear();
        if (c.experienceOnly)
            Floor().modifiers.Set(FloorClearRewards::kExperienceOnlyModifier, 1.0f);
        for (CurrencyKind kind : EnumValuesDeclared<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        paid.clear();
        ScopedRandomSource random;
        random.QueueInt(c.offset);
        FloorClearRewards::Grant(Floor(), 1, false);
        ASSERT_NE(Floor().clearResult, nullptr);
        const FloorClearResult& result = *Floor().clearResult;
        EXPECT_EQ(result.PartCount, c.parts) << c.offset;
        // Whole amounts are split: 60 coins, 30 experience raised by half for the bonus.
        EXPECT_DOUBLE_EQ(result.CoinsPerPart, 60.0 / c.parts);
        EXPECT_DOUBLE_EQ(result.ExperiencePerPart, 30.0 / c.parts * 1.5);
        int32_t coinParts = 0, experienceParts = 0;
        for (const auto& [kind, amount] : paid)
        {
            if (kind == CurrencyKind::Coins)
            {
                ++coinParts;
                EXPECT_DOUBLE_EQ(amount, result.CoinsPerPart);
            }
            else if (kind == CurrencyOps::kExperience)
                ++experienceParts;
        }
        EXPECT_EQ(coinParts, c.experienceOnly ? 0 : c.parts) << "modifier 20 pays no coins";
        EXPECT_EQ(experienceParts, c.parts) << "experience still comes in every part";
        EXPECT_EQ(clear->steps, (std::vector<std::string>{"extras", "content 1"}));
    }
    IFloorClearFacts::Current() = nullptr;
}

TEST_F(KillRewardTest, ADailyCheckAtADaysSecondsKeepsTheDayAndOneSecondMoreResetsIt)
{
    auto kills = std::make_shared<KillFacts>();
    IKillRewardFacts::Current() = kills;
    KillRewardModule module;
    kills->lastDaily = 1000;
    kills->now = 1000 + KillRewardModule::kDaySeconds;
    module.DailyCheck();
    EXPECT_EQ(kills->resets, 0);
    kills->now += 1;
    module.DailyCheck();
    EXPECT_EQ(kills->resets, 1);
}

// ---- The floor's end ---------------------------------------------------------------------------

TEST_F(FloorEndTest, AWinMovesTheFloorOnALossKeepsItAndEventSixComesLast)
{
    struct Case
    {
        int32_t outcome;
        bool marked, streak, heroDown;
        int32_t phase;
        int32_t floorIndex;
        int32_t useCount;
        bool runFlag;
        std::vector<std::string> order;
        std::vector<std::string> switches;
    };
    // A marked floor sets the run flag by its outcome unless a streak runs; the
    // effects switch off at the end unless the hero is down.
    const Case cases[] = {
        {0, false, false, false, 7, 1, 0, true, {"8:Fight-Finish", "6:0"}, {"off-"}},
        {1, false, false, false, 7, 0, 7, true, {"8:Fight-Finish", "6:1"}, {"off-"}},
        {2, false, false, false, 4, 1, 0, false, {"6:2"}, {}},
        {0, true, false, false, 7, 1, 0, false, {"8:Fight-Finish", "6:0"}, {"off-"}},
        {1, true, false, true, 7, 0, 7, true, {"8:Fight-Finish", "6:1"}, {}},
        {0, true, true, false, 7, 1, 0, true, {"8:Fight-Finish", "6:0"}, {"off-"}},
    };
    std::vector<std::string> order;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_FloorPhaseChanged(GameEvent008Handler::Lambda(
        [&](FloorPhase from, FloorPhase to) { order.push_back("8:" + EnumText(from) + "-" + EnumText(to)); }));
    hub.add_FloorFinished(GameEvent006Handler::Lambda([&](Battlefield* field) {
        EXPECT_EQ(field, &Field());
        order.push_back("6:" + std::to_string(field->outcome));
    }));
    for (const Case& c : cases)
    {
        order.clear();
        Field().finished = 0;
        Floor().phase = 4;
        Player& player = *model->player;
        player.SetFloorIndex(0, false);
        player.SetUseCount(7, false);
        player.SetRunFlag(true, false);
        Field().activeMark = c.marked;
        player.streak.active = c.streak;
        hero->IsDead = c.heroDown;
        effects->switches.clear();
        ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<FinishFloorOp>(c.outcome), 0.0f);
        Frames(4);
        const std::string what = "outcome " + std::to_string(c.outcome);
        EXPECT_EQ(Field().finished, 1) << what;
        EXPECT_EQ(Field().outcome, c.outcome) << what;
        EXPECT_EQ(Floor().phase, c.phase) << what;
        EXPECT_EQ(player.GetFloorIndex(false), c.floorIndex) << what;
        EXPECT_EQ(player.GetUseCount(false), c.useCount) << what;
        EXPECT_EQ(player.GetRunFlag(false), c.runFlag) << what;
        EXPECT_EQ(order, c.order) << what;
        EXPECT_EQ(effects->switches, c.switches) << what;
    }
    model->player->streak.active = false;
    hero->IsDead = false;
}

TEST_F(FloorEndTest, AWinRaisesTheProgressFloorButAReplayedFloorBelowItKeepsIt)
{
    struct Case
    {
        int32_t outcome, before, after;
    };
    // The floor in play is number 7; a loss leaves the index alone.
    const Case cases[] = {{0, 3, 7}, {2, 6, 7}, {0, 7, 7}, {0, 11, 11}, {2, 11, 11}, {1, 3, 3}};
    Player& player = *model->player;
    const int32_t number = Floor().floorNumber;
    Floor().floorNumber = 7;
    for (const Case& c : cases)
    {
        Field().finished = 0;
        Floor().phase = 4;
        Field().activeMark = false;
        player.SetFloorIndex(c.before, false);
        ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<FinishFloorOp>(c.outcome), 0.0f);
        Frames(4);
        EXPECT_EQ(player.GetFloorIndex(false), c.after) << "outcome " << c.outcome << " from index " << c.before;
    }
    Floor().floorNumber = number;
}

namespace
{
// A run on the floor that counts how often its floor counter starts again.
class FloorEndCountingRun final : public IFloorModeRun
{
public:
    double GetRewardFactor() const override { return 1; }
    void ResetFloorCounter() override { ++resets; }
    int32_t resets = 0;
};
} // namespace

TEST_F(FloorEndTest, AMarkedFloorsWinIsRecordedForItsEnemyEveryWinStartsTheRunsFloorCounterAgainAndOutcome3EndsTheRun)
{
    const std::shared_ptr<IFloorResults> saved = IFloorResults::Current();
    auto results = std::make_shared<BuiltInFloorResults>();
    IFloorResults::Current() = results;
    auto run = std::make_shared<FloorEndCountingRun>();
    Floor().modeRun = run;
    struct Case
    {
        int32_t outcome;
        bool marked;
        int32_t recorded, resets;
        bool runFinished;
    };
    // Only a marked floor's wins (0 and 2) are recorded, against the floor's enemy; any win resets the run's counter.
    // Only outcome 3 ends the run (last: a finished run stays finished).
    const Case cases[] = {
        {0, true, 1, 1, false}, {2, true, 1, 1, false}, {1, true, 0, 0, false}, {0, false, 0, 1, false}, {3, true, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        *results = BuiltInFloorResults();
        run->resets = 0;
        Field().finished = 0;
        Floor().phase = 4;
        Field().activeMark = c.marked;
        ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<FinishFloorOp>(c.outcome), 0.0f);
        Frames(4);
        const std::string what = "outcome " + std::to_string(c.outcome) + (c.marked ? ", marked" : "");
        EXPECT_EQ(Field().finished, 1) << what;
        EXPECT_EQ(results->RecordedFor("rat"), c.recorded) << what;
        EXPECT_EQ(run->resets, c.resets) << what;
        EXPECT_EQ(run->GetState(), c.runFinished ? IFloorModeRun::kFinishedState : 0) << what;
    }
    Floor().modeRun.reset();
    IFloorResults::Current() = saved;
}

// The console's floor result takes the outcomes a floor's watch asks for and nothing else.
TEST_F(FloorEndTest, TheConsolesFloorResultTakesOnlyTheOutcomesZeroToThree)
{
    for (const char* word : {"0", "3"})
        EXPECT_NO_THROW(FloorResultCommand(std::vector<std::string>{word})) << word;
    for (const char* word : {"4", "-1", "x", "", "99999999999"})
        EXPECT_ANY_THROW(FloorResultCommand(std::vector<std::string>{word})) << word;
    EXPECT_ANY_THROW(FloorResultCommand(std::vector<std::string>{})) << "no word";
}

TEST_F(PlayerFloorFactsTest, TheFloorIsClearedOnceItsAllowanceIsSpentAndNoEnemyStands)
{
    const std::array<int32_t, 6> saved = ProgressBalance::Current().allowances;
    ProgressBalance::Current().allowances = {3, 0, 0, 0, 0, 1};
    PlayerFloorFacts::Publish(*ServiceRegistry::get_Events());
    IFloorPlayFacts& published = *IFloorPlayFacts::Current();
    ASSERT_NE(dynamic_cast<PlayerFloorPlayFacts*>(&published), nullptr);
    EXPECT_EQ(IFloorStateFacts::Current()->GetActiveCharacter(*model->player), hero.get());
    facts->blocked = true;
    EXPECT_TRUE(published.IsStateBlocked()) << "what the player does not answer goes to the form under it";

    Player& player = *model->player;
    Floor().phase = 4;
    CharacterRef rat = SpawnEnemy();
    EXPECT_EQ(published.GetRemainingFloorKills(player, Floor()), 3);
    // Only enemies the player's side defeats while the floor is in play count:
    // not the hero, not a summoned one, not one nobody defeated, not outside phase 4.
    CharacterRef summoned = SpawnEnemy();
    summoned->IsSummoned = true;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.RaiseCharacterDied(summoned.get(), hero.get(), false, SkillKind{});
    hub.RaiseCharacterDied(hero.get(), rat.get(), false, SkillKind{});
    hub.RaiseCharacterDied(rat.get(), nullptr, false, SkillKind{});
    EXPECT_EQ(player.GetUseCount(false), 0);
    hub.RaiseCharacterDied(rat.get(), hero.get(), false, SkillKind{});
    EXPECT_EQ(published.GetRemainingFloorKills(player, Floor()), 2);
    Floor().phase = 1;
    hub.RaiseCharacterDied(rat.get(), hero.get(), false, SkillKind{});
    Floor().phase = 4;
    EXPECT_EQ(player.GetUseCount(false), 1);

    hub.RaiseCharacterDied(rat.get(), hero.get(), false, SkillKind{});
    hub.RaiseCharacterDied(rat.get(), hero.get(), false, SkillKind{});
    EXPECT_EQ(published.GetRemainingFloorKills(player, Floor()), 0);
    EXPECT_FALSE(published.HasClearedFloor(player, Floor())) << "an enemy still stands";
    rat->IsDead = true;
    summoned->IsDead = true;
    EXPECT_TRUE(published.HasClearedFloor(player, Floor()));
    player.SetUseCount(9, false);
    EXPECT_EQ(published.GetRemainingFloorKills(player, Floor()), 0) << "never below 0";
    definition->Kind = FloorKind::Special;
    player.SetUseCount(0, false);
    EXPECT_EQ(published.GetRemainingFloorKills(player, Floor()), 0) << "the special floor's allowance";
    definition->Kind = FloorKind::Standard;
    EXPECT_EQ(published.GetRemainingFloorKills(player, Floor()), 1) << "every other kind's allowance";
    definition->Kind = FloorKind::Numbered;

    PlayerFloorFacts::Withdraw();
    EXPECT_EQ(IFloorPlayFacts::Current(), facts);
    EXPECT_EQ(IFloorStateFacts::Current(), nullptr);
    ProgressBalance::Current().allowances = saved;
}

// The kill module as the player's game answers it: the daily check on the
// record's day and the frenzy boost's coin drops.
TEST_F(PlayerFloorFactsTest, TheDailyCheckStartsANewDayOnTheRecordAndTheFrenzyDropsCoinsWhereTheHeroStrikes)
{
    auto config = std::make_shared<GameConfig>();
    config->Balance.LinearBase = 20;
    config->Balance.LinearStep = 4;
    config->Balance.OutputScale = 1;
    ConfigProvider::Current().SetConfig(config);
    PlayerFloorFacts::Publish(*ServiceRegistry::get_Events());
    KillRewardModule module;
    Player& p = *model->player;
    const int64_t today = DayOps::StartOfDay(App::ServiceRegistry::Clock().GetUnixTime());
    p.dailyTotal = 5;
    p.dailyResetTime = today;
    module.DailyCheck();
    EXPECT_EQ(p.dailyTotal, 5) << "today's reset stands";
    p.dailyResetTime = today - 2 * KillRewardModule::kDaySeconds;
    module.DailyCheck();
    EXPECT_EQ(p.dailyTotal, 0) << "a reset two days old starts a new day";
    EXPECT_GE(p.dailyResetTime, today);
    EXPECT_EQ(p.dailyResetTime % KillRewardModule::kDaySeconds, 0) << "the start of the day";

    OrvanEngine::Ref<BuffService> buffs = Make("buffs")->AddComponent<BuffService>();
    ServiceRegistry::set_BuffService(nullptr);
    ServiceRegistry::SetComponent(GameService::BuffService, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(buffs.Get()));
    p.SetCurrency(CurrencyKind::Coins, 0);
    const OrvanEngine::Vector3 at(1, 0, 2);
    module.OnDropTrigger(hero.get(), at, false);
    EXPECT_EQ(p.GetCurrency(CurrencyKind::Coins), 0) << "no frenzy, no drop";
    auto frenzy = std::make_shared<Buff>();
    frenzy->Group = PlayerKillRewardFacts::kDropBuffGroup;
    frenzy->Duration = frenzy->Remaining = 60;
    frenzy->Value = 3;
    buffs->AddBuff(hero.get(), frenzy);
    ScopedRandomSource random;
    random.QueueInt(2);   // the third of 1, 2 and 3
    module.OnDropTrigger(hero.get(), at, false);
    EXPECT_EQ(p.GetCurrency(CurrencyKind::Coins), 3 * 6) << "three coins of a quarter of the floor's kill coins (20 + 4 x 1)";
    CharacterRef rat = SpawnEnemy();
    buffs->AddBuff(rat.get(), std::make_shared<Buff>(*frenzy));
    module.OnDropTrigger(rat.get(), at, false);
    EXPECT_EQ(p.GetCurrency(CurrencyKind::Coins), 18) << "an enemy's strike drops nothing";
    PlayerFloorFacts::Withdraw();
    ConfigProvider::Current().SetConfig(nullptr);
}

// The selected card's companion comes beside the hero once, as a summoned
// companion of the player; another card's replaces it, no selection takes it away.
TEST_F(PlayerFloorFactsTest, TheSelectedCardBringsItsCompanionOnceAndAnotherCardReplacesIt)
{
    PlayerFloorFacts::Publish(*ServiceRegistry::get_Events());
    AddPrototype("wolf", CharacterKind::Fighter, CharacterCategory::Companion);
    AddPrototype("wisp", CharacterKind::Follower, CharacterCategory::Companion);
    Player& player = *model->player;
    for (const char* key : {"wolf", "wisp"})
    {
        auto card = std::make_shared<UpgradeCard>();
        card->key = key;
        card->level = 2;
        player.upgradeCards.cards.push_back(card);
    }
    const OrvanEngine::Ref<CompanionService> companions = Make("companions")->AddComponent<CompanionService>();
    Floor().phase = 4;
    auto Companions = [&] {
        std::vector<std::string> ids;
        for (const CharacterRef& c : Floor().battlefield->characters)
            if (c->IsCompanion && !c->IsDead)
            {
                EXPECT_TRUE(c->IsSummoned && c->IsHero && c->Owner == &player) << c->Prototype->Id;
                EXPECT_EQ(c->Rank, 2) << "the card's level";
                ids.push_back(c->Prototype->Id);
            }
        return ids;
    };
    companions->OnCompanionChanged(&player);
    EXPECT_TRUE(Companions().empty()) << "no card selected";
    player.upgradeCards.selectedIndex = 0;
    companions->OnCompanionChanged(&player);
    companions->OnCompanionChanged(&player);
    EXPECT_EQ(Companions(), std::vector<std::string>{"wolf"}) << "brought once";
    player.upgradeCards.selectedIndex = 1;
    companions->OnCompanionChanged(&player);
    EXPECT_EQ(Companions(), std::vector<std::string>{"wisp"});
    player.upgradeCards.selectedIndex = -1;
    companions->OnCompanionChanged(&player);
    EXPECT_TRUE(Companions().empty());
    PlayerFloorFacts::Withdraw();
}

// Modifier 133: each of the hero's entries whose value reaches its own draw
// brings the selected card's companion beside the place where a victim fell.
TEST_F(PlayerFloorFactsTest, EachOfTheHerosModifier133EntriesBringsTheCompanionWhereAVictimFellByItsValue)
{
    PlayerFloorFacts::Publish(*ServiceRegistry::get_Events());
    AddPrototype("wolf", CharacterKind::Fighter, CharacterCategory::Companion);
    Player& player = *model->player;
    auto card = std::make_shared<UpgradeCard>();
    card->key = "wolf";
    card->level = 1;
    player.upgradeCards.cards.push_back(card);
    player.upgradeCards.selectedIndex = 0;
    const OrvanEngine::Ref<CompanionService> companions = Make("companions")->AddComponent<CompanionService>();
    ServiceRegistry::SetComponent(GameService::FloorService, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(companions.Get()));
    Make("perks")->AddComponent<PerkTriggerService>();
    auto owners = std::make_shared<CombatOwners>();
    owners->active = hero.get();
    owners->modifiers[hero.get()].Add(133, 0.5f);
    owners->modifiers[hero.get()].Add(133, 0.2f);
    CharacterSeams::Owners() = owners;
    Floor().phase = 4;
    auto Wolves = [&] {
        std::vector<CharacterRef> out;
        for (const CharacterRef& c : Floor().battlefield->characters)
            if (c->IsCompanion && !c->IsDead)
                out.push_back(c);
        return out;
    };
    CharacterRef killer = SpawnEnemy();
    const OrvanEngine::Vector3 fell(6, 0, 4);
    struct Case
    {
        float first, second;
        bool hasKiller;
        size_t brought;
    };
    for (const Case k : {Case{0.3f, 0.3f, true, 1}, Case{0.5f, 0.2f, true, 2}, Case{0.6f, 0.6f, true, 0}, Case{0.0f, 0.0f, false, 0}})
    {
        const size_t before = Wolves().size();
        CharacterRef victim = SpawnEnemy();
        victim->IsDead = true;
        victim->DefeatPosition = fell;
        ScopedRandomSource random;
        random.QueueFloat(k.first);
        random.QueueFloat(k.second);
        ServiceRegistry::get_Events()->RaiseCharacterDied(victim.get(), k.hasKiller ? killer.get() : nullptr, false, SkillKind::None);
        const std::vector<CharacterRef> wolves = Wolves();
        ASSERT_EQ(wolves.size() - before, k.brought) << k.first << ", " << k.second << (k.hasKiller ? "" : ", no killer");
        for (size_t i = before; i < wolves.size(); ++i)
        {
            EXPECT_EQ(wolves[i]->Prototype->Id, "wolf");
            EXPECT_TRUE(wolves[i]->IsHero && wolves[i]->IsSummoned) << "the player's summoned companion";
            EXPECT_LE(OrvanEngine::Vector3::Distance(wolves[i]->get_Transform()->get_position(), fell), 6.0f) << "near where the victim fell";
        }
    }
    PlayerFloorFacts::Withdraw();
}

TEST_F(PlayerFloorFactsTest, AClearPaysTheBalancesCoinsAndExperienceInFullOnlyAtTheCappedLevel)
{
    auto config = std::make_shared<GameConfig>();
    BalanceConfig& b = config->Balance;
    b.ClearCoinBase = 40;
    b.ClearCoinStep = 8;
    b.ClearExperienceBase = 24;
    b.ClearExperienceStep = 6;
    b.ClearExperienceOffLevelFactor = 0.5;
    b.ClearExperienceFactor = 1;
    ConfigProvider::Current().SetConfig(config);
    PlayerFloorFacts::Publish(*ServiceRegistry::get_Events());
    ASSERT_NE(dynamic_cast<PlayerFloorClearFacts*>(IFloorClearFacts::Current().get()), nullptr);
    const int32_t capped = PlayerRules::GetCappedLevel(*model->player);
    for (CurrencyKind kind : EnumValuesDeclared<CurrencyKind>())
        model->player->SetCurrency(kind, 0);
    struct Case
    {
        int32_t level;
        double coins, experience;
        double damageBonus;   // none: the hero's prototype has no damage bonus
        int32_t coinLevel = 0;
        float resistance = 0;   // the floor's modifier 16, none at 0
    };
    // Off the capped level the experience is halved, then floored: (24 + 6 x 3) x 0.5 for level 3 above.
    // The hero's damage bonus raises the experience of every part, not the coins; the
    // floor's resistance to the hero's hits lowers it: (1 + 0.5) / (1 + 0.25). Each coin
    // level adds a quarter of the coins (floored: 2 levels of 40 + 8 x capped); a record
    // without the level has none.
    for (const Case& c : {Case{capped, 40.0 + 8 * capped, 24.0 + 6 * capped, -1},
                          Case{capped + 3, 40.0 + 8 * (capped + 3), std::floor((24.0 + 6 * (capped + 3)) * 0.5), -1},
                          Case{capped, 40.0 + 8 * capped, (24.0 + 6 * capped) * 1.5, 0.5},
                          Case{capped, std::floor((40.0 + 8 * capped) * 1.5), (24.0 + 6 * capped) * 1.5, 0.5, 2},
                          Case{capped, 40.0 + 8 * capped, (24.0 + 6 * capped) * 1.5 / 1.25, 0.5, 0, 0.25f},
                          Case{capped, 40.0 + 8 * capped, (24.0 + 6 * capped) * 1.5, 0.5, 0, -1.0f}})
    {
        if (c.damageBonus >= 0)
        {
            hero->Prototype->StatValues.Set("DamageBonus", c.damageBonus);
            hero->Prototype->Initialize();
        }
        model->player->storedInts.Clear();
        if (c.coinLevel != 0)
            model->player->storedInts.Set(PlayerFloorClearFacts::kCoinLevelKey, c.coinLevel);
        Floor().modifiers.Clear();
        if (c.resistance != 0)
            Floor().modifiers.Set(PlayerFloorClearFacts::kHeroResistanceModifier, c.resistance);
        Floor().floorNumber = c.level;
        ScopedRandomSource random;
        random.QueueInt(0);
        FloorClearRewards::Grant(Floor(), 1, false);
        ASSERT_NE(Floor().clearResult, nullptr);
        const FloorClearResult& result = *Floor().clearResult;
        EXPECT_EQ(result.PartCount, 3);
        EXPECT_DOUBLE_EQ(result.CoinsPerPart * 3, c.coins) << c.level << " " << c.coinLevel;
        EXPECT_DOUBLE_EQ(result.ExperiencePerPart * 3, c.experience) << c.level << " " << c.coinLevel << " " << c.resistance;
    }
    Floor().modifiers.Clear();
    PlayerFloorFacts::Withdraw();
    EXPECT_EQ(dynamic_cast<PlayerFloorClearFacts*>(IFloorClearFacts::Current().get()), nullptr);
    ConfigProvider::Current().SetConfig(nullptr);
}

// The clear's extras: a pending reward from the first pending floor on, and
// the level's pending amount and milestone counts on the pending reward.
TEST_F(PlayerFloorFactsTest, AClearAddsThePendingRewardAndItsAmountFromTheFirstPendingFloorOn)
{
    // Layouts without a second special table: no layout rewards on top.
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    PlayerFloorClearFacts facts(nullptr);
    Player& player = *model->player;
    player.rewards.clear();

    FloorClearResult below;
    player.floorIndex = -1;
    EXPECT_EQ(facts.GrantExtras(player, 10, false, below), 0) << "before the first floor, below the first pending floor";
    EXPECT_TRUE(player.rewards.empty());
    EXPECT_EQ(below.PendingAmount, 0);

    player.floorIndex = 0;
    FloorClearResult skipped;
    EXPECT_EQ(facts.GrantExtras(player, 10, true, skipped), 0);
    EXPECT_TRUE(player.rewards.empty()) << "skipped extras add nothing";

    // Level 10 is a milestone of both tables: 20 + 5 x 10.
    FloorClearResult first;
    EXPECT_EQ(facts.GrantExtras(player, 10, false, first), 1);
    ASSERT_EQ(player.rewards.size(), 1u);
    const Reward& pending = *player.rewards[0];
    EXPECT_EQ(pending.type, Reward::kPendingType);
    EXPECT_EQ(pending.kind1Shares, std::vector<double>{70});
    EXPECT_EQ(first.PendingAmount, 70);
    EXPECT_TRUE(first.MilestoneA && first.MilestoneB);
    EXPECT_EQ(pending.characterValue0, 1);
    EXPECT_EQ(pending.characterValue1, 1);

    // Level 20 only of the second.
    FloorClearResult second;
    EXPECT_EQ(facts.GrantExtras(player, 20, false, second), 0) << "one pending reward at a time";
    EXPECT_EQ(player.rewards.size(), 1u);
    EXPECT_EQ(pending.kind1Shares, (std::vector<double>{70, 120}));
    EXPECT_FALSE(second.MilestoneA);
    EXPECT_TRUE(second.MilestoneB);
    EXPECT_EQ(pending.characterValue0, 1);
    EXPECT_EQ(pending.characterValue1, 2);
    player.rewards.clear();
    ConfigProvider::Current().SetConfig(nullptr);
}

// The clear's content: a drop of the layouts' first special table at the hero, queued
// as a reward of its kind; none when the extras paid a layout reward to a newcomer.
TEST_F(PlayerFloorFactsTest, AClearDropsTheFirstSpecialTablesContentAtTheHero)
{
    auto config = std::make_shared<GameConfig>();
    // The chest's amount, as the sample balance lists it.
    config->Balance.Setting131 = std::make_shared<TextDoubleMap>();
    config->Balance.Setting131->Set("chest.silver", 4.0);
    ConfigProvider::Current().SetConfig(config);
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    const AreaLayouts saved = layouts;
    layouts.SpecialTable1 = std::make_shared<WeightedTable>();
    layouts.SpecialTable1->Entries.push_back({"Chest", 1, nullptr});
    auto chests = std::make_shared<WeightedTable>();
    chests->Entries.push_back({"chest.silver", 1, nullptr});
    layouts.TablesByKind = std::make_shared<OrderedDict<ContentKind, TableRef>>();
    layouts.TablesByKind->Set(ContentKind::Chest, chests);
    ILootFacts::Current() = std::make_shared<PlayerLootFacts>();
    IContentGrantFacts::Current() = std::make_shared<PlayerContentGrantFacts>();
    {
        PlayerFloorClearFacts facts(nullptr);
        FloorClearResult result;
        facts.GrantContent(Floor(), *model->player, false, 0, result);
        ASSERT_EQ(result.ContentRewards.size(), 1u);
        const RewardRef& chest = result.ContentRewards[0];
        ASSERT_TRUE(chest);
        EXPECT_EQ(chest->type, static_cast<int32_t>(ContentKind::Chest));
        EXPECT_EQ(chest->itemIds, std::vector<std::string>{"chest.silver"});
        EXPECT_EQ(model->player->rewards, std::vector<RewardRef>{chest}) << "queued for the player";
        FloorClearResult skipped;
        facts.GrantContent(Floor(), *model->player, false, 1, skipped);
        EXPECT_TRUE(skipped.ContentRewards.empty()) << "a layout reward to a player without level progress";
        facts.GrantContent(Floor(), *model->player, true, 1, skipped);
        EXPECT_EQ(skipped.ContentRewards.size(), 1u) << "skipping the extras leaves the content";
    }
    IContentGrantFacts::Current().reset();
    ILootFacts::Current().reset();
    layouts = saved;
    ConfigProvider::Current().SetConfig(nullptr);
}

// With a claimable pending reward the clear's extras add the layout rewards of the
// layouts' second special table: a newcomer's new pending reward brings the layout
// reward (the table's Energy, its contents replaced by the floor's layout amount in
// coins) and the result 1; later clears draw an extra reward only on layout-reward levels.
TEST_F(PlayerFloorFactsTest, AClaimablePendingRewardBringsTheLayoutRewardsOfTheSecondSpecialTable)
{
    auto config = std::make_shared<GameConfig>();
    config->Balance.Setting131 = std::make_shared<TextDoubleMap>();
    config->Balance.Setting131->Set("chest.silver", 4.0);
    ConfigProvider::Current().SetConfig(config);
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    const AreaLayouts saved = layouts;
    layouts.SpecialTable2 = std::make_shared<WeightedTable>();
    layouts.SpecialTable2->Entries.push_back({"chest.silver", 1, nullptr});
    auto chests = std::make_shared<WeightedTable>();
    chests->Entries.push_back({"chest.silver", 1, nullptr});
    layouts.TablesByKind = std::make_shared<OrderedDict<ContentKind, TableRef>>();
    layouts.TablesByKind->Set(ContentKind::Chest, chests);
    layouts.TablesByKind->Set(ContentKind::Energy, chests);
    ILootFacts::Current() = std::make_shared<PlayerLootFacts>();
    IContentGrantFacts::Current() = std::make_shared<PlayerContentGrantFacts>();
    {
        PlayerFloorClearFacts facts(nullptr);
        Player& player = *model->player;
        player.rewards.clear();
        player.floorIndex = 1;   // floor number 2: a layout amount of 40 + 10 x 2
        ASSERT_FALSE(PlayerRules::HasLevelProgress(player));

        FloorClearResult first;
        EXPECT_EQ(facts.GrantExtras(player, 3, false, first), 1);
        ASSERT_EQ(first.LayoutRewards.size(), 1u);
        const RewardRef layout = first.LayoutRewards[0];
        EXPECT_EQ(layout->kind1Shares, std::vector<double>{60});
        EXPECT_TRUE(layout->itemIds.empty()) << "the drawn contents are replaced";
        EXPECT_EQ(layout->sourceId, std::optional<std::string>(PlayerFloorClearFacts::kLayoutRewardSource));
        EXPECT_EQ(layout->type, static_cast<int32_t>(ContentKind::Energy));
        EXPECT_EQ(first.ExtraReward, nullptr);
        ASSERT_EQ(player.rewards.size(), 2u);
        EXPECT_EQ(player.rewards[0]->type, Reward::kPendingType);
        EXPECT_EQ(player.rewards[1], layout) << "queued after the new pending reward";

        struct LayoutCase
        {
            int32_t level;
            bool extra;
        };
        for (const LayoutCase& c : {LayoutCase{3, false}, LayoutCase{5, true}, LayoutCase{20, true}, LayoutCase{21, false}})
        {
            FloorClearResult later;
            EXPECT_EQ(facts.GrantExtras(player, c.level, false, later), 0) << c.level;
            EXPECT_TRUE(later.LayoutRewards.empty()) << c.level;
            ASSERT_EQ(later.ExtraReward != nullptr, c.extra) << c.level;
            if (c.extra)
            {
                EXPECT_EQ(later.ExtraReward->itemIds, std::vector<std::string>{"chest.silver"}) << c.level;
                EXPECT_EQ(later.ExtraReward->characterValue0, 4) << "the chest's amount";
                EXPECT_EQ(player.rewards.back(), later.ExtraReward) << "queued";
            }
        }

        // Inside a mode run the pending reward is not claimable: no layout rewards.
        auto run = std::make_shared<ModeRunRecord>();
        run->id = "run";
        player.modeState.runs.Set("run", run);
        player.modeState.SetActiveRun(std::string("run"));
        const size_t queued = player.rewards.size();
        FloorClearResult inRun;
        EXPECT_EQ(facts.GrantExtras(player, 5, false, inRun), 0);
        EXPECT_EQ(inRun.ExtraReward, nullptr);
        EXPECT_EQ(player.rewards.size(), queued);
        player.modeState.SetActiveRun(std::nullopt);
        player.rewards.clear();
    }
    IContentGrantFacts::Current().reset();
    ILootFacts::Current().reset();
    layouts = saved;
    ConfigProvider::Current().SetConfig(nullptr);
}

// A floor played for content pays on its clear the mode points of the content's
// span: its first point value on a full clear, the second when the extras are
// skipped, saturated at the score's int range; nothing without a reference or
// while mode points are off (the built-in facts).
TEST_F(PlayerFloorFactsTest, AClearOfAFloorPlayedForContentPaysTheModePointsOfItsSpan)
{
    // The payments and extras are not what this looks at: they pay nothing here.
    struct PointsClearFacts final : IFloorClearFacts
    {
        double GetClearCoins(Player&, Character&, int32_t, int32_t) override { return 0; }
        double GetClearExperience(Player&, int32_t) override { return 0; }
        double GetExperienceBonus(FloorState&, Character&, int32_t) override { return 0; }
        int32_t GrantExtras(Player&, int32_t, bool, FloorClearResult&) override { return 0; }
        void GrantContent(FloorState&, Player&, bool, int32_t, FloorClearResult&) override {}
        bool AreModePointsOn() override { return true; }
    };
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    IFloorClearFacts::Current() = std::make_shared<PointsClearFacts>();
    ASSERT_TRUE(PlayerFloorClearFacts(nullptr).AreModePointsOn()) << "the player's facts have mode points on";
    for (CurrencyKind kind : EnumValuesDeclared<CurrencyKind>())
        model->player->SetCurrency(kind, 0);
    ModeState& mode = model->player->modeState;
    mode.points = 0;
    Floor().contentReference = std::make_shared<FloorContentReference>(FloorContentReference{2, 7, 3, 1.5});
    FloorClearRewards::Grant(Floor(), 1, false);
    EXPECT_EQ(Floor().clearResult->ModePoints, 15) << "(7 - 2) x 3";
    EXPECT_EQ(mode.points, 15);
    FloorClearRewards::Grant(Floor(), 1, true);
    EXPECT_EQ(Floor().clearResult->ModePoints, 7) << "(7 - 2) x 1.5, truncated";
    EXPECT_EQ(mode.points, 22);
    Floor().contentReference.reset();
    FloorClearRewards::Grant(Floor(), 1, false);
    EXPECT_EQ(Floor().clearResult->ModePoints, 0);
    EXPECT_EQ(mode.points, 22);
    IFloorClearFacts::Current().reset();
    Floor().contentReference = std::make_shared<FloorContentReference>(FloorContentReference{2, 7, 3, 1.5});
    FloorClearRewards::Grant(Floor(), 1, false);
    EXPECT_EQ(Floor().clearResult->ModePoints, 0) << "the built-in facts have mode points off";
    EXPECT_EQ(mode.points, 22);
    Floor().contentReference.reset();

    EXPECT_EQ(FloorClearRewards::GetModePoints(FloorContentReference{0, 1e12, 1, 1}, false), INT32_MAX);
    EXPECT_EQ(FloorClearRewards::GetModePoints(FloorContentReference{0, 1, std::nan(""), 1}, false), 0);
    EXPECT_EQ(FloorClearRewards::GetModePoints(FloorContentReference{0, 1, std::nan(""), 2}, true), 2) << "the skipped clear's value";
    ConfigProvider::Current().SetConfig(nullptr);
}

// What a kill pays beyond its coins, as the player's game answers it: the
// experience factor of the floor in play, a drop of the layouts' kill table at
// the victim, a payment for several at once from the balance's series, and the
// visit's stamp on the record.
TEST_F(PlayerFloorFactsTest, AKillPaysByTheFloorFactorDropsFromTheKillTableAndAPaymentFollowsTheSeries)
{
    auto config = std::make_shared<GameConfig>();
    config->Balance.SeriesGrowth = 2;
    config->Balance.SeriesAmountScale = 3.5;
    config->Balance.Setting131 = std::make_shared<TextDoubleMap>();
    config->Balance.Setting131->Set("chest.silver", 4.0);
    ConfigProvider::Current().SetConfig(config);
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    const AreaLayouts saved = layouts;
    auto chests = std::make_shared<WeightedTable>();
    chests->Entries.push_back({"chest.silver", 1, nullptr});
    layouts.TablesByKind = std::make_shared<OrderedDict<ContentKind, TableRef>>();
    layouts.TablesByKind->Set(ContentKind::Chest, chests);
    ILootFacts::Current() = std::make_shared<PlayerLootFacts>();
    IContentGrantFacts::Current() = std::make_shared<PlayerContentGrantFacts>();
    {
        PlayerKillRewardFacts facts(nullptr);
        Player& player = *model->player;
        // The clear's formula: the hero's damage bonus lowered by the floor's resistance to its hits.
        hero->Prototype->StatValues.Set("DamageBonus", 0.5);
        hero->Prototype->Initialize();
        Floor().modifiers.Set(ExperienceFormula::kHeroResistanceModifier, 0.25f);
        EXPECT_DOUBLE_EQ(facts.GetFloorFactor(player, *hero, 1), 1.5 / 1.25 - 1);
        Floor().modifiers.Clear();
        EXPECT_DOUBLE_EQ(facts.GetFloorFactor(player, *hero, 1), 0.5);

        const OrvanEngine::Vector3 at(3, 0, 4);
        facts.GrantKillContent(player, at);
        EXPECT_TRUE(player.rewards.empty()) << "a configuration without a kill table drops nothing";
        layouts.RunTable = std::make_shared<WeightedTable>();
        layouts.RunTable->Entries.push_back({"Chest", 1, nullptr});
        facts.GrantKillContent(player, at);
        ASSERT_EQ(player.rewards.size(), 1u);
        EXPECT_EQ(player.rewards[0]->itemIds, std::vector<std::string>{"chest.silver"});

        // n at once pay n x max(1, floor(3.5 x S(floor))): S(1) = 1, S(3) = 1 + 2 + 4.
        struct PaymentCase
        {
            int32_t count, floorNumber;
            double coins;
        };
        for (const PaymentCase& c : {PaymentCase{4, 1, 4 * 3.0}, PaymentCase{3, 3, 3 * 24.0}, PaymentCase{2, 0, 2 * 1.0}})
            EXPECT_DOUBLE_EQ(facts.GetPayment(player, c.count, c.floorNumber), c.coins) << c.count << " on floor " << c.floorNumber;

        IKillRewardFacts::Current() = std::make_shared<PlayerKillRewardFacts>(nullptr);
        KillRewardModule module;
        module.StampVisit();
        EXPECT_EQ(KillRecordFields::LastVisit(player), App::ServiceRegistry::Clock().GetUnixTime());
        std::vector<double> announced;
        ServiceRegistry::get_Events()->add_MultiHitBonusGranted(
            GameEvent058Handler::Lambda([&](Player*, int32_t, double amount) { announced.push_back(amount); }));
        player.SetCurrency(CurrencyKind::Coins, 0);
        module.OnCoinPayment(&player, 4);
        EXPECT_EQ(player.GetCurrency(CurrencyKind::Coins), 12);
        EXPECT_EQ(announced, std::vector<double>{12.0});
    }
    IContentGrantFacts::Current().reset();
    ILootFacts::Current().reset();
    layouts = saved;
    ConfigProvider::Current().SetConfig(nullptr);
}

// The catch-up of earlier levels: with both holds clear and the catch-up
// pending, the extras of every level below the record's catch-up level that has
// entries, then nothing is pending; a level whose prototype is not registered
// ends it and leaves it pending.
TEST_F(PlayerFloorFactsTest, TheCatchUpGrantsTheExtrasOfEveryEarlierLevelWithEntriesOnce)
{
    class CatchUpClears final : public IFloorClearFacts
    {
    public:
        std::vector<int32_t> levels;
        double GetClearCoins(Player&, Character&, int32_t, int32_t) override { return 0; }
        double GetClearExperience(Player&, int32_t) override { return 0; }
        double GetExperienceBonus(FloorState&, Character&, int32_t) override { return 0; }
        int32_t GrantExtras(Player&, int32_t level, bool skip, FloorClearResult&) override
        {
            EXPECT_FALSE(skip);
            levels.push_back(level);
            return 0;
        }
        void GrantContent(FloorState&, Player&, bool, int32_t, FloorClearResult&) override {}
    };
    auto clears = std::make_shared<CatchUpClears>();
    IFloorClearFacts::Current() = clears;
    auto levels = std::make_shared<DungeonLevelRegistry>();
    std::vector<FloorDefinitionRef> floors;
    for (const char* boss : {"golem", "", "rat", "golem"})
    {
        auto f = std::make_shared<FloorDefinition>();
        f->levelKey = "level_" + std::to_string(floors.size() + 1);
        if (*boss)
        {
            f->bossEntries = std::make_shared<OrderedDict<std::string, int32_t>>();
            f->bossEntries->Set(boss, 1);
        }
        levels->Set(f->levelKey, f);
        floors.push_back(f);
    }
    levels->set_Floors(floors);
    ServiceRegistry::set_DungeonLevels(levels);
    PlayerKillRewardFacts facts(nullptr);
    Player& player = *model->player;
    struct CatchUpCase
    {
        bool holdA, holdB, pending;
        int32_t level;
        std::vector<int32_t> granted;
    };
    // Level 2 has no entries; a level past the table catches up the four levels there are.
    for (const CatchUpCase& c : {CatchUpCase{false, false, true, 4, {1, 3}}, CatchUpCase{true, false, true, 4, {}},
                                 CatchUpCase{false, true, true, 4, {}}, CatchUpCase{false, false, false, 4, {}},
                                 CatchUpCase{false, false, true, 1, {}}, CatchUpCase{false, false, true, 1000000, {1, 3, 4}}})
    {
        clears->levels.clear();
        KillRecordFields::CatchUpHoldA(player) = c.holdA;
        KillRecordFields::CatchUpHoldB(player) = c.holdB;
        KillRecordFields::CatchUpPending(player) = c.pending;
        KillRecordFields::CatchUpLevel(player) = c.level;
        facts.CatchUp(player);
        EXPECT_EQ(clears->levels, c.granted) << c.holdA << c.holdB << c.pending << " " << c.level;
        EXPECT_EQ(KillRecordFields::CatchUpPending(player), c.pending && (c.holdA || c.holdB)) << "caught up once";
    }
    floors[2]->bossEntries->Clear();
    floors[2]->bossEntries->Set("nobody", 1);
    clears->levels.clear();
    KillRecordFields::CatchUpHoldA(player) = KillRecordFields::CatchUpHoldB(player) = false;
    KillRecordFields::CatchUpPending(player) = true;
    KillRecordFields::CatchUpLevel(player) = 4;
    EXPECT_THROW(facts.CatchUp(player), OrvanEngine::NullReferenceException);
    EXPECT_EQ(clears->levels, std::vector<int32_t>{1});
    EXPECT_TRUE(KillRecordFields::CatchUpPending(player));
    IFloorClearFacts::Current() = nullptr;
}

// ---- Skipping and jumping floors -------------------------------------------------------------

namespace
{
// Two levels: floor_1 without entries, floor_2 with them; floor numbers past 2 wrap to floor_1.
struct FloorJumpWorld : PlayWorld
{
    std::shared_ptr<CountedSaveFiles> files = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> realFiles;
    std::function<void()> realReload;
    std::array<int32_t, 6> realAllowances{};
    int32_t reloads = 0;
    std::vector<std::string> seen;

    void SetUp() override
    {
        PlayWorld::SetUp();
        realFiles = ISaveFiles::Current();
        ISaveFiles::Current() = files;
        realReload = SettingsOps::Reload();
        SettingsOps::Reload() = [this] { ++reloads; };
        realAllowances = ProgressBalance::Current().allowances;
        ProgressBalance::Current().allowances = {2, 2, 2, 2, 2, 2};
        IKillRewardFacts::Current() = std::make_shared<KillFacts>();
        // A configuration without layout tables: the floors drop nothing.
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // The pick of an enemy draws the second category now and then.
        definition->CategoryB = CharacterCategory::Beast;
        auto second = std::make_shared<FloorDefinition>();
        second->levelKey = "floor_2";
        second->CategoryA = CharacterCategory::Beast;
        second->CategoryB = CharacterCategory::Beast;
        second->bossEntries = std::make_shared<OrderedDict<std::string, int32_t>>();
        second->bossEntries->Set("rat", 1);
        second->ValueB = 30;
        auto levels = std::make_shared<DungeonLevelRegistry>();
        levels->Set(definition->levelKey, definition);
        levels->Set(second->levelKey, second);
        levels->set_Floors({definition, second});
        ServiceRegistry::set_DungeonLevels(levels);
        GameplaySeams::FloorLevels() = std::make_shared<GameplayFloorLevels>();
        for (CurrencyKind kind : EnumValuesDeclared<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        hero->Owner = model->player.get();
        Floor().phase = 4;
        IGameEvents& hub = *ServiceRegistry::get_Events();
        hub.add_CurrencyChanged(GameEvent037Handler::Lambda([this](Player*, CurrencyKind kind, double amount, bool, const std::string&, CurrencyContext, double) {
            seen.push_back(EnumText(kind) + " " + std::to_string(static_cast<int>(amount)));
        }));
        hub.add_FloorPhaseChanged(GameEvent008Handler::Lambda([this](FloorPhase from, FloorPhase to) { seen.push_back("8:" + EnumText(from) + "-" + EnumText(to)); }));
        hub.add_ChallengeStarted(GameEvent108Handler::Lambda([this](Player*, int32_t n) { seen.push_back("108:" + std::to_string(n)); }));
        hub.add_ChallengeEnded(GameEvent109Handler::Lambda([this](Player*, int32_t, int32_t) { seen.push_back("109"); }));
        hub.add_FloorFinished(GameEvent006Handler::Lambda([this](Battlefield* field) { seen.push_back("6:" + std::to_string(field->outcome)); }));
        hub.add_DungeonLevelUnlocked(GameEvent048Handler::Lambda([this](AnyObject, const std::string& key) { seen.push_back("48:" + key); }));
    }
    void TearDown() override
    {
        GameplaySeams::FloorLevels().reset();
        ConfigProvider::Current().SetConfig(nullptr);
        ProgressBalance::Current().allowances = realAllowances;
        SettingsOps::Reload() = realReload;
        ISaveFiles::Current() = realFiles;
        PlayWorld::TearDown();
    }
    Player& player() { return *model->player; }
};
using FloorSkipTest = FloorJumpWorld;
using FloorJumpTest = FloorJumpWorld;
} // namespace

TEST_F(FloorSkipTest, ASkipPaysEachFloorsKillsUpToAFloorWithEntriesThenFinishesItAsAWinAndSaves)
{
    struct Case
    {
        const char* what;
        std::string name;
        int32_t start;
        int32_t outcome;
        std::vector<std::string> events;
    };
    // Each kill pays 7 coins and 10 x (1 + 0.5) experience; floor_1 and floor_2 allow two kills each.
    const std::vector<std::string> paid = {"8:Fight-Skip", "Coins 7", "Energy 15", "Coins 7", "Energy 15", "Coins 7", "Energy 15", "Coins 7", "Energy 15"};
    const std::vector<Case> cases = {
        {"an unnamed floor", "", 0, 0, {"108:1", "8:Skip-Finish", "6:0"}},
        {"a named floor", "Crypt", 0, 1, {"8:Skip-Finish", "6:1"}},
        // Not from floor 0, which the level list wraps to floor_2.
        {"a record that has finished no floor", "", -1, 0, {"108:1", "8:Skip-Finish", "6:0"}},
    };
    for (const Case& c : cases)
    {
        seen.clear();
        files->writes = 0;
        player().streak = StreakRecord{};
        player().SetFloorIndex(c.start, false);
        Field().finished = 0;
        Floor().phase = 4;
        Floor().name = c.name;
        ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<SkipFloorOp>(), 0.0f);
        Frames(8);
        std::vector<std::string> expected = paid;
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(seen, expected) << c.what;
        EXPECT_EQ(Field().outcome, c.outcome) << c.what;
        EXPECT_EQ(player().streak.active, c.outcome == 0) << c.what;
        EXPECT_EQ(files->writes, 1) << c.what << ": one save";
    }
}

TEST_F(FloorSkipTest, OutsideTheHubASkipDoesNothingAndAModeRunsFloorGoesOnThroughItsFlow)
{
    Floor().phase = 3;
    ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<SkipFloorOp>(), 0.0f);
    Frames(2);
    EXPECT_TRUE(seen.empty());

    struct Run final : IFloorModeRun
    {
        double GetRewardFactor() const override { return 1; }
    };
    Floor().phase = 4;
    Floor().modeRun = std::make_shared<Run>();
    int32_t continued = 0;
    SkipFloorOp::ContinueRun() = [&] { ++continued; };
    ServiceRegistry::get_Coroutines()->RunDelayed(std::make_shared<SkipFloorOp>(), 0.0f);
    Frames(2);
    SkipFloorOp::ContinueRun() = nullptr;
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(seen.empty()) << "the run's floor keeps its phase and pays nothing here";
    EXPECT_EQ(Floor().phase, 4);
}

TEST_F(FloorJumpTest, AJumpPaysTheFloorsWithEntriesOnTheWayGrantsWhatIsQueuedAndReloadsBeforeTheTarget)
{
    auto chest = std::make_shared<Reward>();
    chest->type = Reward::kPendingType;
    auto coins = std::make_shared<Reward>();
    coins->type = 1;
    coins->kind1Shares = {50};
    player().rewards = {chest, coins};
    player().pendingLevelGrants = 2;
    player().pendingUnlockIds = {14};
    player().flags = {"seen.intro"};
    player().SetRunFlag(true, false);
    FloorOps::LevelGrantAmount() = 5;
    player().SetFloorIndex(0, false);
    const int32_t level = player().level;
    // Floors 1, 2 and 3 (floor_1 again) lie before floor 4: only floor_2 pays its one enemy.
    FloorOps::JumpTo(4);
    FloorOps::LevelGrantAmount() = 0;
    // Level-ups on the way pay their (free) price in experience: left out here.
    std::vector<std::string> paid;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(paid), [](const std::string& e) { return e != "Energy 0"; });
    EXPECT_EQ(paid, (std::vector<std::string>{"Coins 50", "Coins 7", "Energy 15", "Gems 5", "Gems 5"}));
    EXPECT_EQ(player().rewards, std::vector<RewardRef>{chest}) << "the pending chest stays queued";
    EXPECT_EQ(player().pendingLevelGrants, player().level - level) << "only a level reached on the way leaves a grant pending";
    EXPECT_TRUE(player().pendingUnlockIds.empty());
    EXPECT_TRUE(player().HasUnlockId(14));
    EXPECT_TRUE(player().flags.empty());
    EXPECT_EQ(player().GetFloorIndex(false), 3);
    EXPECT_EQ(hero->Int1, 3);
    EXPECT_FALSE(player().GetRunFlag(false));
    EXPECT_EQ(files->writes, 1);
    EXPECT_EQ(reloads, 1);

    // A target at or below the next floor pays no floor but still moves, saves and reloads.
    seen.clear();
    player().pendingLevelGrants = 0;
    FloorOps::JumpTo(1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(player().GetFloorIndex(false), 0);
    EXPECT_EQ(files->writes, 2);
    EXPECT_EQ(reloads, 2);

    Floor().phase = 7;
    FloorOps::JumpTo(4);
    EXPECT_EQ(reloads, 2) << "outside the hub nothing happens";
}

TEST_F(FloorJumpTest, BuyingALevelSetsItsKeyPaysItsPriceAndEndingAStreakRaisesItsEventOnce)
{
    player().SetCurrency(CurrencyKind::Coins, 100);
    UnlockLevelOp(hero.get(), "floor_2").Run()->MoveNext();
    EXPECT_TRUE(player().GetSetting("floor_2"));
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 70);
    EXPECT_EQ(seen, (std::vector<std::string>{"Coins -30", "48:floor_2"}));

    seen.clear();
    player().streak.active = true;
    EndStreakOp op(model->player);
    op.Run()->MoveNext();
    op.Run()->MoveNext();
    EXPECT_EQ(seen, std::vector<std::string>{"109"});
    EXPECT_FALSE(player().streak.active);
}
namespace
{
// The floor state's answers the boss operation reads: the hero, content on, a reward factor of 1.5.
class FloorBossEndStateFacts final : public IFloorStateFacts
{
public:
    explicit FloorBossEndStateFacts(Character* active) : m_Active(active) {}
    Character* GetActiveCharacter(Player&) override { return m_Active; }
    bool IsReady(const Character&) override { return false; }
    bool CanAdvance(Player&, const FloorState&) override { return false; }
    double get_DefaultRewardFactor() override { return 1.5; }
    bool get_ContentSwitch() override { return true; }

private:
    Character* m_Active;
};

struct FloorBossEndWorld : FloorJumpWorld
{
    std::shared_ptr<IFloorResults> savedResults;
    std::shared_ptr<BuiltInFloorResults> results = std::make_shared<BuiltInFloorResults>();
    void SetUp() override
    {
        FloorJumpWorld::SetUp();
        savedResults = IFloorResults::Current();
        IFloorResults::Current() = results;
        IFloorStateFacts::Current() = std::make_shared<FloorBossEndStateFacts>(hero.get());
        definition->HasFixedEntry = true;
        Floor().bossKey = "golem";
        Floor().counter = 5;
        Floor().counterFlagA = true;
        ServiceRegistry::get_Events()->add_FloorRestarted(GameEvent125Handler::Lambda([this] { seen.push_back("125"); }));
    }
    void TearDown() override
    {
        IFloorStateFacts::Current() = nullptr;
        IFloorResults::Current() = savedResults;
        FloorJumpWorld::TearDown();
    }
};
using FloorBossEndTest = FloorBossEndWorld;
} // namespace

TEST_F(FloorBossEndTest, TheBossEndWeighsTheFightStepsTheAdvanceAndGoesOnToTheAdvancePhaseOrReportsALoss)
{
    struct Case
    {
        int32_t outcome;
        std::vector<std::string> order;
        int32_t phase, lost;
    };
    // Any outcome but 2 starts the advance phase at once, before event 125; 2 tells the placement instead.
    const Case cases[] = {{3, {"8:Fight-Advance", "125"}, 5, 0}, {0, {"8:Fight-Advance", "125"}, 5, 0}, {2, {"125"}, 4, 1}};
    for (const Case& c : cases)
    {
        const std::string what = "outcome " + std::to_string(c.outcome);
        *results = BuiltInFloorResults();
        seen.clear();
        Floor().phase = 4;
        Field().finished = 0;
        Field().fightResult.reset();
        player().streak = StreakRecord{};
        player().streak.active = true;
        player().streak.floorsLeft = 3;
        hero->Target = hero.get();
        FinishFloorOperation op(c.outcome);
        OrvanEngine::Enumerator routine = op.Run();
        EXPECT_FALSE(routine->MoveNext()) << what << ": one step";
        EXPECT_EQ(seen, c.order) << what;
        EXPECT_EQ(Floor().phase, c.phase) << what;
        EXPECT_EQ(results->get_LostCount(), c.lost) << what;
        EXPECT_EQ(Field().finished, 1) << what;
        EXPECT_EQ(Field().outcome, c.outcome) << what;
        ASSERT_NE(Field().fightResult, nullptr) << what;
        EXPECT_EQ(Field().fightResult->bossKey, "golem");
        EXPECT_EQ(Field().fightResult->floorNumber, 1);
        EXPECT_TRUE(Field().fightResult->hasContent);
        EXPECT_EQ(Field().fightResult->rewardFactor, 1.5);
        EXPECT_EQ(Floor().counter, 0) << what;
        EXPECT_FALSE(Floor().counterFlagA) << what;
        EXPECT_EQ(player().streak.floorsLeft, 2) << what;
        EXPECT_EQ(player().streak.targetLevel, 2) << what << ": the next boss floor after this one";
        EXPECT_EQ(hero->Target == nullptr, c.outcome != 2) << what << ": the hero's fight is reset unless the floor is lost";
    }
    // Without an advance running, nothing of it changes.
    player().streak = StreakRecord{};
    player().streak.floorsLeft = 3;
    FinishFloorOperation(3).Run()->MoveNext();
    EXPECT_EQ(player().streak.floorsLeft, 3);
    EXPECT_EQ(player().streak.targetLevel, 0);
}

TEST_F(FloorBossEndTest, ABossKeyWithoutPrototypeIsLoggedAndChangesNothing)
{
    ScriptLogCapture log;
    Floor().bossKey = "nobody";
    player().streak.active = true;
    player().streak.floorsLeft = 3;
    Floor().phase = 4;
    seen.clear();
    FinishFloorOperation(3).Run()->MoveNext();
    EXPECT_EQ(MessagesWith(log, "nobody").size(), 1u);
    EXPECT_TRUE(seen.empty()) << "no phase, no event 125";
    EXPECT_EQ(Field().finished, 0);
    EXPECT_EQ(Field().fightResult, nullptr);
    EXPECT_EQ(Floor().counter, 5);
    EXPECT_EQ(player().streak.floorsLeft, 3);
}
} // namespace Game::test
