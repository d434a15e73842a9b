// The road into a floor and the characters on it: the phase change and its
// wait, leaving a floor (events 3 then 4), the floor entry (events 2, 5 and 1,
// the scene's progress, the party placed one per fixed step, the first phase),
// its reuse, its mode runs and boss keys, a scene without anchors, and the
// character spawner's health, lifetime, roles, controller and lists.
#include <gtest/gtest.h>

#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameplaySeams.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Operations/SpawnCommand.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Tests/FightTestWorld.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Tests/EffectSwitchRecorder.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{

// Every answer is a constant that ignores the floor passed in. Character code that asks through
// CharacterSeams::Floors() sees floor 1 with no modifiers, even in the tests that set another
// floor number or list modifiers. Those tests read the FloorState itself.
struct EntryFloorFacts final : IFloorFacts
{
    bool HasModifier(FloorState&, int32_t) override { return false; }
    int32_t GetFloorNumber(FloorState&) override { return 1; }
    int32_t CountActiveCharacters(FloorState&) override { return 0; }
    bool IsStandardFloor(FloorState&) override { return true; }
};
// Both level terms are zero, so the health of 200 that the tests expect for a plain spawn is the
// prototype's own MaxHealth.
struct EntryCurve final : ILevelCurve
{
    double GetHealth(Character&) override { return 0; }
    double GetAttack(Character&) override { return 0; }
};
// No bonus, no active effect, and applying one does nothing, so no buff can shift the health,
// modifier and cooldown figures a test compares.
struct EntryBuffs final : IBuffQueries
{
    float GetStatBonus(Character&, StatKind) override { return 0.0f; }
    bool HasEffect(Character&, int32_t) override { return false; }
    float GetCooldownBonus(Character&, int32_t) override { return 0.0f; }
    void ApplyEffect(Character&, int32_t, int32_t, Character&, float, double) override {}
};

// The engine's scene services but for the load: each load builds the scene of
// the last BuildScene call (none: a scene without roots).
class EntrySceneServices final : public IFloorSceneServices
{
public:
    // The service that was current before the fixture put this one in its place. Find and
    // ClearBattlefield go through to it, so roots are looked up by name among real objects and a
    // battlefield is really cleared. SetUp must assign it before an operation runs, because both
    // calls dereference it unchecked.
    std::shared_ptr<IFloorSceneServices> engine;
    std::function<void()> build;
    // Base names in load order. The floor set up below names its scene "Crypt_b", and the entry
    // test expects "Crypt" here, so the part after the underscore is gone before LoadScene is
    // called. A re-entry is recognised by the list not growing.
    std::vector<std::string> loaded;
    void CollectGarbage() override {}
    // The scene is built inside the call, so its roots exist as soon as this returns. The null
    // result means the caller has no load object to wait on and has to find the scene through its
    // root names.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> LoadScene(const std::string& baseName) override
    {
        loaded.push_back(baseName);
        if (build)
            build();
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> Find(const std::string& name) override { return engine->Find(name); }
    void SetFogAndAmbient() override {}
    std::string EnvironmentEffectPath(int32_t) override { return ""; }
    OrvanEngine::Ref<OrvanEngine::GameObject> Instantiate(const std::string&) override { return nullptr; }
    GameOperationRef ClearBattlefield(const std::shared_ptr<Battlefield>& field, bool reuse) override { return engine->ClearBattlefield(field, reuse); }
    void LoadSceneSettings(FloorSceneSettings&) override {}
    void PreparePathfinding(Battlefield&) override {}
    void ScanPathfinding(Battlefield&) override {}
    void GroupByNearestSpawnPoint(Battlefield&) override {}
    void Decorate(DecorationSpot&, int32_t, bool) override {}
    int32_t DeviceTier() override { return 3; }
    void PrepareNow(Battlefield&) override {}
    // The co_return makes this a coroutine that ends without yielding, so stepwise preparation
    // adds no waiting frames to an entry.
    OrvanEngine::Enumerator PrepareStepwise(Battlefield&) override { co_return; }
    void CombineStatic(const OrvanEngine::Ref<OrvanEngine::GameObject>&) override {}
    void WarmUpShaders() override {}
};

// The controllers the spawner sized, by body name.
class EntryBodies final : public ICharacterBodies
{
public:
    // The pair is radius, then height. A later body with the same name overwrites the earlier
    // entry, so a test has to read its pair straight after the spawn it is about.
    std::map<std::string, std::pair<float, float>> sized;
    void SizeController(const OrvanEngine::Ref<OrvanEngine::GameObject>& body, float radius, float height) override
    {
        sized[body->get_name()->ToUTF8()] = {radius, height};
    }
};

// The run's id is ignored: whatever `config` holds is the answer for any name, and null stands for
// a catalogue without that entry. Tests change the fields between entries to move from a known run
// to an unknown one.
class EntryCatalog final : public IFloorContentCatalog
{
public:
    bool loaded = true, complete = false;
    std::shared_ptr<FloorModeConfig> config;
    bool IsLoaded() override { return loaded; }
    bool IsComplete() override { return complete; }
    std::shared_ptr<FloorModeConfig> FindConfig(const std::string&) override { return config; }
};
class EntryRun final : public IFloorModeRun
{
public:
    double GetRewardFactor() const override { return 1; }
};
// What the floor entry asks about mode runs and start values, steered by `kind` and `catalog`. The
// start value override is 0 and the default 7, and the entry test finds 7 on the new floor, so an
// override of 0 leaves the default in force.
class EntryFacts final : public IFloorEntryFacts
{
public:
    int32_t kind = 0;
    std::shared_ptr<EntryCatalog> catalog;
    int32_t RunKind(const ModeRunRecord&) override { return kind; }
    // The pointer is not owning and is null while `catalog` is unset, which is how a test plays a
    // program without a content catalogue. The shared pointer must stay in place while an entry is
    // running.
    IFloorContentCatalog* Catalog() override { return catalog.get(); }
    // A new run object for each call, whatever the record says. A floor with a non-null modeRun
    // therefore shows that the entry decided to attach one, not that the record was suitable.
    std::shared_ptr<IFloorModeRun> AttachRun(const std::shared_ptr<ModeRunRecord>&) override { return std::make_shared<EntryRun>(); }
    int32_t PlacementFlag() override { return 0; }
    int32_t PlacementIndex() override { return 0; }
    double StartValueOverride() override { return 0; }
    double DefaultStartValue() override { return 7; }
};

// The fixture behind all three test names below. It puts its own services, seams and recorders
// into process-wide slots and takes them out again in TearDown, so what a test leaves in those
// slots would otherwise reach the next test. Tests start operations through the registered
// coroutine service, step them with Frame(), and then read `events`, `progress` and the model.
struct FloorWorld : GameWorld
{
    OrvanEngine::Ref<CoroutineTestHost> host;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    std::shared_ptr<DungeonLevelRegistry> levels = std::make_shared<DungeonLevelRegistry>();
    std::shared_ptr<EntrySceneServices> scenes = std::make_shared<EntrySceneServices>();
    // Kept for two uses: TearDown puts it back as the current service, and the clearing test calls
    // it directly to run the real ClearBattlefield.
    std::shared_ptr<IFloorSceneServices> engineScenes;
    std::shared_ptr<EntryFacts> facts = std::make_shared<EntryFacts>();
    std::shared_ptr<EntryBodies> bodies = std::make_shared<EntryBodies>();
    // Root objects only. A child goes with its parent, so Make does not list it, and TearDown
    // skips entries that a test or the code has already destroyed.
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> made;
    // "<event>" or "<event>:<detail>", in raise order.
    std::vector<std::string> events;
    // Filled by the callback Enter hands to the operation and emptied at the start of each Enter,
    // so it describes the latest entry alone.
    std::vector<float> progress;
    std::shared_ptr<RecordedEffectSwitches> effects = std::make_shared<RecordedEffectSwitches>();

    void SetUp() override
    {
        GameWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            StandInForSphereChecks();
            OrvanEngine::scripttest::DefineTag(20001, "Enemy");
            OrvanEngine::scripttest::DefineTag(20002, "Companion");
        }
        // The list of taken points is shared by all tests. Without this, the point the entry test
        // pushes at (4, 0, 0) would still block that anchor in the tests after it.
        TakenPoints().clear();
        // The host has to exist before the service on the next line, which runs its coroutines on
        // it.
        host = AddCoroutineTestHost(OrvanEngine::New<OrvanEngine::GameObject>("entry host"));
        ServiceRegistry::set_Coroutines(std::make_shared<CoroutineService>(host));
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ServiceRegistry::set_DungeonLevels(levels);
        ServiceRegistry::set_BuffService(std::make_shared<EntryBuffs>());
        ServiceRegistry::set_EffectService(effects);
        ServiceRegistry::SetObject(GameService::CharacterPool,
                                   std::make_shared<CharacterPool>(std::make_shared<CharacterPoolFactory>(nullptr, -1), 2, PoolGrowth::AddOne, false));
        // The reset comes before the two assignments so that the floor facts and level curve set
        // here are the ones left in place.
        CharacterSeams::Reset();
        CharacterSeams::Floors() = std::make_shared<EntryFloorFacts>();
        CharacterSeams::LevelCurve() = std::make_shared<EntryCurve>();
        model->player = std::make_shared<Player>();
        // This must be read before the slot is overwritten two lines down. Read afterwards, it
        // would be `scenes` itself, and its Find and ClearBattlefield would call themselves
        // without end.
        engineScenes = IFloorSceneServices::Current();
        scenes->engine = engineScenes;
        IFloorSceneServices::Current() = scenes;
        IFloorEntryFacts::Current() = facts;
        ICharacterBodies::Current() = bodies;
        // Listen dereferences the registered event hub, so it can only run after set_Events above.
        Listen();
        auto p = std::make_shared<CharacterPrototype>();
        p->Id = "warden";
        p->Kind = CharacterKind::Fighter;
        p->StatValues.Set("MaxHealth", 200.0);
        prototypes->Register(p, 0.5f);
        auto floor = std::make_shared<FloorDefinition>();
        floor->levelKey = "floor_1";
        // The suffix is there on purpose for the expectations: loads of this floor are recorded as
        // "Crypt". The floor lists neither boss entries nor modifiers, so a test that needs them
        // adds them to the definition first.
        floor->sceneNames = {"Crypt_b"};
        levels->Set("floor_1", floor);
    }
    // The order matters. The pool is reached through the registry, so it is released and cleared
    // before the services are, and objects are destroyed while the services still exist. The seams
    // and tables go last, before the base class takes down its own part.
    void TearDown() override
    {
        // The next SetUp reads this slot as the engine's service. Left as it is, the slot would
        // hand that test this fixture's scene service as its "engine".
        IFloorSceneServices::Current() = engineScenes;
        IFloorEntryFacts::Current() = nullptr;
        ICharacterBodies::Current() = nullptr;
        if (auto* pool = ServiceRegistry::get_CharacterPool())
        {
            pool->ReleaseAll();
            pool->Clear();
        }
        OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
        for (auto& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        model->characters.clear();
        ServiceRegistry::ClearServices();
        // The handlers added by Listen capture `this`, so the hub must not be reachable once the
        // fixture is gone.
        ServiceRegistry::ClearEvents();
        CharacterSeams::Reset();
        ModeRunEnvironmentTable::Entries().Clear();
        GameWorld::TearDown();
    }
    // Turns each raised event into a short text, so that one comparison of string lists checks
    // which events came, how often and in what order. The handlers capture `this`; the hub is new
    // for each test, so a single set of them is attached.
    void Listen()
    {
        IGameEvents& hub = *ServiceRegistry::get_Events();
        hub.add_FloorEntered(GameEvent001Handler::Lambda([this](FloorState*) { events.push_back("1"); }));
        hub.add_FloorPrepared(GameEvent002Handler::Lambda([this](FloorState*) { events.push_back("2"); }));
        hub.add_FloorExitStarted(GameEvent003Handler::Lambda([this](FloorState*) { events.push_back("3"); }));
        hub.add_FloorExited(GameEvent004Handler::Lambda([this](FloorState*) { events.push_back("4"); }));
        hub.add_FloorSceneLoaded(GameEvent005Handler::Lambda([this](Battlefield*) { events.push_back("5"); }));
        // Both phase events are written with the names of the two phases: a change from phase 4 to
        // 5 gives "7:Fight>Advance" when it begins and "8:Fight>Advance" when it is done.
        hub.add_FloorPhaseChanging(GameEvent007Handler::Lambda(
            [this](FloorPhase from, FloorPhase to, float) { events.push_back("7:" + EnumText(from) + ">" + EnumText(to)); }));
        hub.add_FloorPhaseChanged(GameEvent008Handler::Lambda([this](FloorPhase from, FloorPhase to) { events.push_back("8:" + EnumText(from) + ">" + EnumText(to)); }));
        hub.add_CharacterCreated(GameEvent009Handler::Lambda([this](Character*) { events.push_back("9"); }));
        hub.add_CharacterSpawned(GameEvent010Handler::Lambda([this](Character*) { events.push_back("10"); }));
        hub.add_ChallengeStarted(GameEvent108Handler::Lambda([this](Player*, int32_t count) { events.push_back("108:" + std::to_string(count)); }));
        hub.add_ChallengeEnded(GameEvent109Handler::Lambda([this](Player*, int32_t, int32_t) { events.push_back("109"); }));
        // The new run stands before the "<" and the one it replaces after it, with "-" for none.
        // Ending the run "cave" reads "126:-<cave", and an end with nothing active reads
        // "126:-<-".
        hub.add_ModeRunChanged(GameEvent126Handler::Lambda([this](Player*, ModeRunRecord* run, ModeRunRecord* previous) {
            events.push_back("126:" + (run ? run->id : std::string("-")) + "<" + (previous ? previous->id : std::string("-")));
        }));
    }
    // An object with a parent is attached without keeping its world position, and is not listed in
    // `made`, because destroying the root takes it along. An object without a parent is listed for
    // TearDown.
    OrvanEngine::Ref<OrvanEngine::GameObject> Make(const std::string& name, const OrvanEngine::Ref<OrvanEngine::GameObject>& parent = nullptr)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        if (parent)
            go->get_transform()->SetParent(parent->get_transform(), false);
        else
            made.push_back(go);
        return go;
    }
    // Anchors at (4, 0, 0) facing backwards and at (9, 0, 9); no anchors at all with `anchors` false.
    void SceneOnLoad(bool anchors = true)
    {
        // Nothing is built here. The lambda runs at each load, so an entry that loads makes a new
        // set of roots and one that reuses the scene makes none. Sets from earlier loads are not
        // destroyed by it; they stay in `made` until TearDown unless the code removes them.
        scenes->build = [this, anchors] {
            OrvanEngine::Ref<OrvanEngine::GameObject> root = Make(LoadFloorSceneOperation::kSceneRootName);
            if (anchors)
            {
                OrvanEngine::Ref<OrvanEngine::GameObject> a = Make("start", root);
                a->AddComponent<AnchorMarker>();
                a->get_transform()->set_position(OrvanEngine::Vector3(4, 0, 0));
                // A half turn about the y axis. It differs from the default rotation, so the entry
                // test can tell that a placed character took the anchor's rotation.
                a->get_transform()->set_rotation(OrvanEngine::Quaternion(0, 1, 0, 0));
                OrvanEngine::Ref<OrvanEngine::GameObject> b = Make("gate", root);
                b->AddComponent<AnchorMarker>();
                b->get_transform()->set_position(OrvanEngine::Vector3(9, 0, 9));
            }
            Make(LoadFloorSceneOperation::kLevelRootName);
        };
    }
    // With the party flag the spawner lists the character in model->characters, leaves its body
    // inactive and does not put it on the battlefield. Tests that need it on the field add it by
    // hand, and tests that loop clear model->characters themselves.
    CharacterRef SpawnPartyMember()
    {
        SpawningData data;
        data.Prototype = prototypes->Get("warden");
        data.Party = 1;
        return CharacterSpawner::Spawn(data);
    }
    // Starts an entry and steps it to its end. RunDelayed with no delay already runs the
    // operation's first part inside the call. `events` is not cleared here, so a caller that wants
    // this entry's events alone empties it first. Thirty frames cover the whole entry with its
    // placement steps.
    void Enter(bool reuse, int32_t frames = 30)
    {
        progress.clear();
        Deref(ServiceRegistry::get_Coroutines())
            .RunDelayed(std::make_shared<EnterFloorOperation>("floor_1", 1, reuse, [this](float p) { progress.push_back(p); }), 0.0f);
        for (int32_t i = 0; i < frames; ++i)
            Frame();
    }
    // Leaves out events 9 and 10, which are raised per character, so that the order of the floor's
    // own events can be compared exactly however many characters were spawned.
    std::vector<std::string> FloorEvents() const
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e != "9" && e != "10")
                out.push_back(e);
        return out;
    }
};

using FloorPhaseTest = FloorWorld;
using FloorEntryTest = FloorWorld;
using SpawnTest = FloorWorld;

TEST_F(FloorPhaseTest, APhaseChangeWithoutWaitIsDoneInItsFrameAndAOneSecondOneASecondLater)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    const float dt = OrvanEngine::Time::get_deltaTime();
    ASSERT_GT(dt, 0.0f);
    model->currentFloor = std::make_shared<FloorState>();
    model->currentFloor->battlefield = std::make_shared<Battlefield>();
    // Phase 4 is the one printed as "Fight", 5 as "Advance" and 7 as "Finish" in the expected
    // texts. The change has to leave the old number in previousPhase.
    model->currentFloor->phase = 4;
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Advance, 0.0f), 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"7:Fight>Advance", "8:Fight>Advance"})) << "both raised inside the starting call";
    EXPECT_EQ(model->currentFloor->phase, 5);
    EXPECT_EQ(model->currentFloor->previousPhase, 4);

    events.clear();
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Finish, 1.0f), 0.0f);
    EXPECT_EQ(events, std::vector<std::string>{"7:Advance>Finish"});
    // The wait counted in frames. With a step of 0.25 this is 4: the loop runs 3 frames and the
    // phase must still be the old one, then two more frames are given, so finishing on the 4th or
    // the 5th is accepted and rounding in the summed time does not matter.
    const int32_t frames = static_cast<int32_t>(std::ceil(1.0f / dt));
    for (int32_t i = 0; i + 1 < frames; ++i)
        Frame();
    EXPECT_EQ(model->currentFloor->phase, 5) << "not before the second is up";
    Frame();
    Frame();
    EXPECT_EQ(model->currentFloor->phase, 7);
    EXPECT_EQ(events, (std::vector<std::string>{"7:Advance>Finish", "8:Advance>Finish"}));
    // Console words: the phase by its exact member name.
    EXPECT_THROW(KindValueArgs(std::vector<std::string>{"fight"}), OrvanEngine::ArgumentException);
    // An empty word list and an unknown word fail differently: the missing first word is an index
    // error, while "fight", in the wrong case, is an argument error.
    EXPECT_THROW(KindValueArgs(std::vector<std::string>{}), OrvanEngine::IndexOutOfRangeException);
}

TEST_F(FloorPhaseTest, LeavingRaisesThreeFirstAndFourLastAndKeepsWhatItIsToldToKeep)
{
    for (int32_t keep : {1, 0})
    {
        events.clear();
        auto floor = std::make_shared<FloorState>();
        floor->battlefield = std::make_shared<Battlefield>();
        // A raw back pointer to the floor, so `floor` has to stay alive as long as the field is
        // used. The shared pointer held by this loop does that even after the model has dropped
        // the floor.
        floor->battlefield->floorState = floor.get();
        model->currentFloor = floor;
        CharacterRef member = SpawnPartyMember();
        // Away from the origin, so that both outcomes can be seen: with keep 1 the member still
        // stands at (3, 0, 3), with keep 0 it is moved to zero.
        member->get_Transform()->set_position(OrvanEngine::Vector3(3, 0, 3));
        floor->battlefield->characters.push_back(member);
        Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<ObjectKindArgs>(floor, keep), 0.0f);
        // Unloading the unused assets ends on the loading thread's side.
        for (int32_t i = 0; i < 200 && (events.empty() || events.back() != "4"); ++i)
        {
            // Each pass needs both calls: the frame steps the operation, and the second call
            // completes the loads it waits for. The loop stops at event 4, and the limit of 200
            // turns an operation that hangs into a failed check instead of an endless test.
            Frame();
            OrvanEngine::scripttest::TestResourceFile::IntegrateLoadsOnce();
        }
        const std::vector<std::string> got = FloorEvents();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), "3") << "keep " << keep;
        EXPECT_EQ(got.back(), "4") << "keep " << keep;
        // The floor was created without a phase, so the change starts from None. Exactly one such
        // event means that leaving runs the phase change once in both modes.
        EXPECT_EQ(std::count(got.begin(), got.end(), "8:None>Leave"), 1);
        if (keep)
        {
            EXPECT_EQ(model->currentFloor, floor) << "the floor state stays";
            EXPECT_EQ(floor->battlefield->characters.size(), 1u) << "the characters stay";
            EXPECT_EQ(member->get_Transform()->get_position(), OrvanEngine::Vector3(3, 0, 3));
        }
        else
        {
            EXPECT_EQ(model->currentFloor, nullptr);
            EXPECT_EQ(floor->battlefield, nullptr) << "the battlefield is taken off its floor";
            EXPECT_EQ(member->get_Transform()->get_position(), OrvanEngine::Vector3::get_zero()) << "the party goes back to the origin";
        }
        // The member spawned in this pass would otherwise still be in the party during the next
        // one.
        model->characters.clear();
    }
}

TEST_F(FloorPhaseTest, ClearingAFloorWaitsForItsEffectsResetsItsFightAndEmptiesTheFieldUnlessKept)
{
    for (bool keep : {true, false})
    {
        auto floor = std::make_shared<FloorState>();
        auto field = std::make_shared<Battlefield>();
        floor->battlefield = field;
        field->floorState = floor.get();
        model->currentFloor = floor;
        // This and the fields after it are given values unlike the cleared ones, so each reset can
        // be seen. finished also tells whether the clearing has got past its wait yet.
        field->finished = 1;
        field->groupCount = 3;
        field->specialId = "boss";
        field->startIndex = 2;
        field->sceneName = "Crypt";
        OrvanEngine::Ref<OrvanEngine::GameObject> graph = OrvanEngine::New<OrvanEngine::GameObject>("graph");
        // The field accepts a behaviour of any kind here; the coroutine host is simply one at
        // hand. What the test follows is its object, `graph`, which must be destroyed when the
        // field is not kept.
        field->pathfinding = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(AddCoroutineTestHost(graph).Get());
        CharacterRef member = SpawnPartyMember();
        // Not spawned and not in the party, so it shows that clearing takes party members off the
        // field and leaves the others.
        auto stranger = std::make_shared<Character>();
        field->characters = {member, stranger};
        effects->switches.clear();
        effects->asks = 0;
        // The switch reports "not done" twice. The first two asks keep the clearing waiting and
        // the third lets it go on, hence the 3 asks expected below. The five frames are more than
        // needed, so the count also shows that asking stops once the answer is yes.
        effects->asksBeforeDone = 2;
        const std::string what = keep ? "kept" : "not kept";

        // Goes to the engine's service directly, without the fixture's forwarding class. The
        // checks right after it run before a frame has passed: the effects are already switched,
        // but the fight's fields are untouched.
        Deref(ServiceRegistry::get_Coroutines()).RunDelayed(engineScenes->ClearBattlefield(field, keep), 0.0f);
        EXPECT_EQ(effects->switches, std::vector<std::string>{"on+"}) << what;
        EXPECT_EQ(field->finished, 1) << what << ": waits while the switch is not done";
        for (int32_t i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(effects->asks, 3) << what;
        EXPECT_EQ(field->finished, 0) << what;
        EXPECT_EQ(field->groupCount, 0) << what;
        EXPECT_EQ(field->specialId, "") << what;
        EXPECT_EQ(field->startIndex, 0) << what;
        if (keep)
        {
            EXPECT_EQ(field->characters.size(), 2u);
            EXPECT_EQ(field->sceneName, "Crypt");
            EXPECT_EQ(floor->battlefield, field);
            EXPECT_TRUE(graph);
            // A kept field leaves the graph alive, and it was not created through Make, so the
            // test has to destroy it itself.
            OrvanEngine::Object::DestroyImmediate(graph);
        }
        else
        {
            EXPECT_EQ(field->characters, std::vector<CharacterRef>{stranger}) << "only the party leaves the field";
            EXPECT_EQ(field->sceneName, "");
            EXPECT_EQ(field->pathfinding, nullptr);
            EXPECT_FALSE(graph) << "the graph's object is destroyed";
            EXPECT_EQ(floor->battlefield, nullptr);
        }
        model->characters.clear();
    }
}

TEST_F(FloorEntryTest, EntryRaisesTwoLoadsTheScenePlacesThePartyOnePerFixedStepRaisesOneAndStartsPhaseOne)
{
    SceneOnLoad();
    CharacterRef first = SpawnPartyMember(), second = SpawnPartyMember();
    // Nearly empty, so that the 200 expected at the end can only come from the entry filling the
    // health up.
    first->Health = second->Health = 1;
    events.clear();
    TakenPoints().push_back(OrvanEngine::Vector3(4, 0, 0));   // the anchor itself is taken
    // Started by hand instead of through Enter, because the test looks at the model and the events
    // before the first frame and then needs to know in which frame each member appears.
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<EnterFloorOperation>("floor_1", 1, false, [this](float p) { progress.push_back(p); }), 0.0f);
    const std::shared_ptr<FloorState> floor = model->currentFloor;
    ASSERT_TRUE(floor) << "the model shows the new floor before anything loads";
    EXPECT_EQ(events, std::vector<std::string>{"2"});
    // Frame by frame: the second member stands one fixed step after the first.
    int32_t firstFrame = -1, secondFrame = -1;
    for (int32_t i = 0; i < 30; ++i)
    {
        Frame();
        // The check for a negative value keeps the first frame in which the body is active and
        // ignores the later ones. The two numbers must differ by exactly one, which shows that
        // members are placed in separate steps.
        if (firstFrame < 0 && first->Mover->get_gameObject()->get_activeSelf())
            firstFrame = i;
        if (secondFrame < 0 && second->Mover->get_gameObject()->get_activeSelf())
            secondFrame = i;
    }
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}));
    EXPECT_EQ(scenes->loaded, std::vector<std::string>{"Crypt"});
    EXPECT_EQ(FloorEvents(), (std::vector<std::string>{"2", "5", "1", "7:None>Start", "8:None>Start"}));
    ASSERT_GE(firstFrame, 0);
    EXPECT_EQ(secondFrame, firstFrame + 1);
    EXPECT_EQ(floor->phase, 1);
    EXPECT_EQ(floor->floorNumber, 1);
    EXPECT_EQ(floor->startValue, 7.0) << "the balance's start value";
    EXPECT_EQ(floor->bossKey, "") << "a floor without boss entries";
    EXPECT_EQ(floor->battlefield->startIndex, 0);
    for (const CharacterRef& c : {first, second})
    {
        const OrvanEngine::Vector3 at = c->get_Transform()->get_position();
        EXPECT_NE(at, OrvanEngine::Vector3(4, 0, 0)) << "a taken anchor sends the party to the first ring";
        // The anchor at (4, 0, 0) is taken, so a member must stand one unit from it. The test
        // fixes the distance and leaves open which place on the ring was chosen.
        EXPECT_NEAR(OrvanEngine::Vector3::Distance(at, OrvanEngine::Vector3(4, 0, 0)), 1.0f, 1e-4f);
        EXPECT_EQ(c->get_Transform()->get_rotation(), OrvanEngine::Quaternion(0, 1, 0, 0)) << "the anchor's rotation";
        EXPECT_EQ(c->Health, 200.0) << "full health";
        EXPECT_EQ(c->WeaponKind, 1) << "no best item: the default weapon";
    }
    EXPECT_EQ(floor->battlefield->characters.size(), 2u) << "the party is on the field";
}

TEST_F(FloorEntryTest, ReentryKeepsTheFloorStateAndSceneAndStartsNoPhase)
{
    SceneOnLoad();
    SpawnPartyMember();
    // Set on the definition before the first entry, because each entry takes the floor's modifiers
    // from there.
    levels->Get("floor_1")->Modifiers = std::make_shared<std::vector<IdValuePair>>(std::vector<IdValuePair>{{15, 1.0f}, {20, 0.5f}});
    Enter(false);
    const std::shared_ptr<FloorState> floor = model->currentFloor;
    EXPECT_TRUE(FloorState::HasModifier(*floor, 15) && FloorState::HasModifier(*floor, 20)) << "the floor's listed modifiers are on";
    floor->startValue = 3;
    // A modifier the definition does not list, put on the running floor. Re-entry must rebuild the
    // set from the definition: 12 is gone, 15 and 20 remain, and the count is back to 2.
    floor->modifiers.Set(12, 1.0f);
    events.clear();
    Enter(true);
    EXPECT_FALSE(FloorState::HasModifier(*floor, 12)) << "only what the floor lists";
    EXPECT_EQ(floor->modifiers.Count(), 2);
    EXPECT_EQ(model->currentFloor, floor) << "the same floor state";
    // The steps from 0.4 to 0.9 are missing: a reused floor skips them and goes from 0.3 straight
    // to 1.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(scenes->loaded.size(), 1u) << "no second load";
    EXPECT_EQ(FloorEvents(), (std::vector<std::string>{"2", "5", "1"})) << "no phase operation";
    EXPECT_TRUE(floor->reentered);
    EXPECT_EQ(floor->startValue, 3.0) << "a start value already set stays";
}

TEST_F(FloorEntryTest, ASceneWithoutAnchorsEndsTheEntryBeforeEventOne)
{
    SceneOnLoad(false);
    SpawnPartyMember();
    events.clear();
    // Must exist before the entry runs. The index error raised inside the operation reaches the
    // log rather than this test, so the captured messages are where it can be seen.
    ScriptLogCapture log;
    Enter(false);
    EXPECT_EQ(FloorEvents(), std::vector<std::string>{"2"}) << "neither the scene's event nor event 1";
    EXPECT_FALSE(model->characters.front()->Mover->get_gameObject()->get_activeSelf()) << "nobody is placed";
    EXPECT_FALSE(MessagesWith(log, "IndexOutOfRange").empty());
}

TEST_F(FloorEntryTest, AModeRunStaysOnlyWhenTheCatalogueKnowsItAndItsLookIsACopy)
{
    SceneOnLoad();
    Player& player = *model->player;
    // The index counts from zero and the floor number from one, so 6 here gives floor number 7
    // whenever the entry falls back to the main game.
    player.floorIndex = 6;
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "cave";
    player.modeState.runs.Set("cave", run);

    // A run of kind 1 is ended before the scene loads; the floor takes the player's main floor number.
    player.modeState.SetActiveRun(std::string("cave"));
    facts->kind = 1;
    Enter(false);
    EXPECT_FALSE(player.modeState.get_IsRunActive());
    // The run was made active directly on modeState, which raised nothing, so the very first event
    // is the one the entry caused by ending the run.
    EXPECT_EQ(events.front(), "126:-<cave") << "ended before event 2, carrying the ended run";
    EXPECT_EQ(model->currentFloor->floorNumber, 7);
    EXPECT_EQ(model->currentFloor->modeRun, nullptr);

    // A run of kind 0 that the catalogue knows stays, with its switches and the run's look.
    player.modeState.SetActiveRun(std::string("cave"));
    facts->kind = 0;
    facts->catalog = std::make_shared<EntryCatalog>();
    // The two numbers are the switches to turn on. They come out as ones at positions 1 and 3 in
    // the floor's list of eight, with zeros elsewhere.
    facts->catalog->config = std::make_shared<FloorModeConfig>(FloorModeConfig{"Cave", {1, 3}});
    auto look = std::make_shared<EnvironmentSettings>();
    look->secondValue = 42;
    ModeRunEnvironmentTable::Entries().Set(0, look);
    events.clear();
    Enter(false);
    // A reference into the state the model holds now. It is used up to the next Enter and not
    // after it, since that entry gives the model a new floor.
    const FloorState& floor = *model->currentFloor;
    EXPECT_TRUE(player.modeState.get_IsRunActive());
    EXPECT_EQ(floor.floorNumber, 1) << "the operation's floor number";
    EXPECT_TRUE(floor.modeRun);
    EXPECT_EQ(floor.switches, (std::vector<int32_t>{0, 1, 0, 1, 0, 0, 0, 0}));
    const FloorDefinition& definition = *levels->Get("floor_1");
    ASSERT_TRUE(floor.environment);
    EXPECT_NE(floor.environment, definition.environment) << "a new record";
    EXPECT_EQ(floor.environment->secondValue, 42);
    // The entry must copy the definition's look before changing it. If it wrote 42 into the shared
    // record, later entries of this floor without a run would show the run's look too.
    EXPECT_EQ(definition.environment->secondValue, 0) << "the definition's record is left as it was";

    // A loaded catalogue without the run's entry: logged, and the run is ended.
    facts->catalog->config = nullptr;
    facts->catalog->complete = true;
    ScriptLogCapture log;
    Enter(false);
    EXPECT_FALSE(player.modeState.get_IsRunActive());
    EXPECT_EQ(MessagesWith(log, "no entry for the mode run cave").size(), 1u);
    EXPECT_EQ(model->currentFloor->environment, definition.environment) << "a plain floor has its definition's own look";

    // A program without a content catalogue (the game's own facts): the run of kind 0 is
    // ended and the floor entered, no null reference on the way.
    player.modeState.SetActiveRun(std::string("cave"));
    facts->catalog = nullptr;
    Enter(false);
    EXPECT_FALSE(player.modeState.get_IsRunActive());
    EXPECT_EQ(model->currentFloor->floorNumber, 7);
    EXPECT_EQ(model->currentFloor->modeRun, nullptr);
}

TEST_F(FloorEntryTest, BossKeysComeFromTheFirstFloorKeyBeforeAnyProgressAndFromTheSeededPickAfter)
{
    FloorDefinition floor;
    const Player& player = *model->player;
    EXPECT_FALSE(floor.HasEntries());
    // A missing table and an empty one both count as having no entries, so code that uses
    // HasEntries need not tell them apart.
    floor.bossEntries = std::make_shared<OrderedDict<std::string, int32_t>>();
    EXPECT_FALSE(floor.HasEntries()) << "an empty table";
    floor.bossEntries->Set("golem", 1);
    floor.bossEntries->Set("lich", 1);
    EXPECT_TRUE(floor.HasEntries());
    floor.firstFloorBossKey = std::string("rat_king");
    // The first floor key is returned although "rat_king" is not among the entries, and for floor
    // numbers 2 and 3 as well as 1. While this key is set and the player is new, the table is not
    // consulted.
    for (int32_t number : {1, 2, 3})
        EXPECT_EQ(floor.GetBossKey(player, number), "rat_king");
    floor.firstFloorBossKey.reset();
    // The test does not fix which of the two keys comes out, only that it is from the table and
    // that asking again for floor 5 gives the same one. The answer has to be repeatable because
    // the pick may be made more than once for a floor.
    const std::string picked = floor.GetBossKey(player, 5);
    EXPECT_TRUE(picked == "golem" || picked == "lich");
    EXPECT_EQ(floor.GetBossKey(player, 5), picked) << "the same floor picks the same boss";
}

TEST_F(FloorEntryTest, TheFloorTableNamesScenesBossesAndTheNextBossFloor)
{
    // The registry is copied out of the returned pointer, because that temporary is gone at the
    // end of the statement. In the text the fields are separated by tabs, the line starting with #
    // gives no floor, and semicolons separate the items inside a field.
    const DungeonLevelRegistry table = *DungeonLevelRegistry::FromTable(TextTable::FromText(
        "# floors\n"
        "f1\tn\t1\t0\t0\t0\t\tBeast\t\t\t\tNumbered\tCrypt\tcrypt\t\t\t\t\tHall_a;Hall_b\n"
        "f2\tn\t2\t0\t0\t0\t\tBeast\t\trat=3;golem=1\t\tNumbered\tCrypt\tcrypt\t\t\t\t\tHall\n",
        "Config/Floors"), nullptr);
    ASSERT_EQ(table.Count(), 3) << "the two floors and the built-in one";
    EXPECT_EQ(table.KeyOfFloor(2), "f2");
    // Count() is 3, yet floor 3 has no key: the built-in entry is counted but does not take part
    // in the numbering.
    EXPECT_THROW(table.KeyOfFloor(3), OrvanEngine::IndexOutOfRangeException);
    EXPECT_EQ(table.Get("f1")->get_SceneNames(), (std::vector<std::string>{"Hall_a", "Hall_b"}));
    EXPECT_FALSE(table.Get("f1")->HasEntries());
    EXPECT_EQ(table.Get("f2")->bossEntries->Get("rat"), 3);
    // The search starts at the given floor itself. Floor 1 has no bosses, so the answer is 2; from
    // 2 it is 2 again; from 3 on nothing is left and the result is empty.
    EXPECT_EQ(table.NextBossFloor(1), 2);
    EXPECT_EQ(table.NextBossFloor(2), 2) << "a boss floor is its own next";
    EXPECT_EQ(table.NextBossFloor(3), std::nullopt);
}

TEST_F(SpawnTest, HealthLifetimeRolesAndListsFollowTheRecord)
{
    model->player.reset();   // nobody's statistics scale the enemies
    auto floor = std::make_shared<FloorState>();
    floor->battlefield = std::make_shared<Battlefield>();
    model->currentFloor = floor;
    struct Case
    {
        const char* what;
        SpawningData data;
        // A value that is not positive means the health is not compared for that case.
        double health;
        bool companion, enemy;
        uint32_t mask;
        const char* tag;
    };
    // Builds a record from the warden and lets the caller change it, so each case below differs
    // from the plain one by a single field.
    auto with = [this](auto set) {
        SpawningData d;
        d.Prototype = prototypes->Get("warden");
        set(d);
        return d;
    };
    // Health starts from the warden's 200. A factor of 0.5 gives 100, while a factor of -1 is
    // ignored and leaves 200. The enemy case gives -1 as its health because its result also
    // depends on the floor.
    const std::vector<Case> cases = {
        {"plain", with([](SpawningData&) {}), 200, false, false, 0xC0000001u, "Enemy"},
        {"factor 0.5", with([](SpawningData& d) { d.HealthFactor = 0.5f; }), 100, false, false, 0xC0000001u, "Enemy"},
        {"factor below 0", with([](SpawningData& d) { d.HealthFactor = -1; }), 200, false, false, 0xC0000001u, "Enemy"},
        {"second companion flag", with([](SpawningData& d) { d.SecondCompanion = 1; }), 200, true, false, 0x20000001u, "Companion"},
        // (an enemy's health carries the balance's floor factor)
        {"enemy variant", with([](SpawningData& d) { d.EnemyVariant2 = 1; }), -1, false, true, 0xC0000001u, "Enemy"},
    };
    for (const Case& c : cases)
    {
        events.clear();
        SCOPED_TRACE(c.what);
        const CharacterRef spawned = CharacterSpawner::Spawn(c.data);
        EXPECT_EQ(events, (std::vector<std::string>{"9", "10"})) << c.what;
        if (c.health > 0)
        {
            EXPECT_EQ(spawned->Health, c.health) << c.what;
        }
        EXPECT_EQ(spawned->IsCompanion, c.companion) << c.what;
        EXPECT_EQ(spawned->IsSummoned, c.data.SecondCompanion != 0) << c.what << ": the summoned byte makes a summoned companion";
        EXPECT_EQ(spawned->IsEnemy, c.enemy) << c.what;
        EXPECT_EQ(spawned->HitMask, c.mask) << c.what;
        const OrvanEngine::Ref<OrvanEngine::GameObject> body = spawned->Mover->get_gameObject();
        EXPECT_TRUE(body->CompareTag(c.tag)) << c.what;
        EXPECT_EQ(body->get_layer(), c.companion ? Character::CompanionLayer : Character::OtherLayer) << c.what;
        EXPECT_TRUE(body->get_activeSelf()) << c.what << ": on the field at once";
        EXPECT_EQ(spawned->ExpiryTime, 0.0f) << c.what << ": no lifetime, no expiry";
        // Read with at(), so a body whose controller was never sized fails the test with an
        // exception instead of yielding a pair of zeros. For an enemy the radius is 0.5 * 1.5 =
        // 0.75, and the height stays at 4.
        const std::pair<float, float> controller = bodies->sized.at(body->get_name()->ToUTF8());
        EXPECT_FLOAT_EQ(controller.first, c.enemy ? 0.75f : 0.5f) << c.what << ": an enemy's controller is 1.5 times as wide";
        EXPECT_FLOAT_EQ(controller.second, 4.0f) << c.what;
    }
    // All five characters went onto the field and none into model->characters, which holds the
    // party. Code further down removes its extra characters again to keep this count usable.
    EXPECT_EQ(floor->battlefield->characters.size(), cases.size());
    EXPECT_TRUE(model->characters.empty());

    // The record's modifier lists join the character's own and fallback lists.
    ModifierDefinitions::Set(33, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1,
                                                    .AbilityKind = -1, .KeyE = -1});
    SpawningData carrying = with([](SpawningData& d) { d.Enemy = 1; });
    carrying.OwnModifiers.Add(33, 0.5f);
    carrying.FallbackModifiers.Add(33, 0.25f);
    const CharacterRef carried = CharacterSpawner::Spawn(carrying);
    // The definitions are shared by the whole process, so they are emptied as soon as the spawn is
    // done. The checks below read the character's own lists, which keep their entries.
    ModifierDefinitions::Clear();
    EXPECT_EQ(carried->OwnModifiers.Entries, (std::vector<IdValuePair>{{33, 0.5f}}));
    EXPECT_EQ(carried->FallbackModifiers.Entries, (std::vector<IdValuePair>{{33, 0.25f}}));
    // The result is 0.5, not 0.75: the entry in the fallback list is not added to the character's
    // own.
    EXPECT_FLOAT_EQ(carried->GetModifier(33), 0.5f) << "an enemy reads its own list";
    // Takes the extra character off again, so that the last count of the field is the cases plus
    // the timed one.
    floor->battlefield->characters.pop_back();

    // The record's own float stats: a prototype of the character's own, the registry's left as it was.
    SpawningData quick = with([](SpawningData&) {});
    quick.FloatStats.Set(StatKind::MoveSpeed, 3.5f);
    // Remembered before the spawn, so the test need not assume whether the registered prototype
    // has a speed, only that spawning does not change that.
    const bool registeredHasSpeed = prototypes->Get("warden")->FloatStats.ContainsKey(StatKind::MoveSpeed);
    const CharacterRef fast = CharacterSpawner::Spawn(quick);
    EXPECT_FLOAT_EQ(fast->Prototype->GetFloatStat(StatKind::MoveSpeed), 3.5f);
    EXPECT_EQ(fast->Prototype->Id, "warden");
    // The prototype is shared by every character made from it. Writing the record's 3.5 into the
    // registered one would change the speed of all of them, so this character must have a copy,
    // under the same Id.
    EXPECT_NE(fast->Prototype.get(), prototypes->Get("warden").get());
    EXPECT_EQ(prototypes->Get("warden")->FloatStats.ContainsKey(StatKind::MoveSpeed), registeredHasSpeed);
    floor->battlefield->characters.pop_back();

    // A lifetime expires at the fixed time of the spawn plus the lifetime.
    const CharacterRef timed = CharacterSpawner::Spawn(with([](SpawningData& d) { d.Lifetime = 10; }));
    EXPECT_FLOAT_EQ(timed->ExpiryTime, OrvanEngine::Time::get_fixedTime() + 10.0f);

    // The party waits inactive and stays off the field.
    const CharacterRef member = SpawnPartyMember();
    EXPECT_TRUE(member->InParty);
    EXPECT_FALSE(member->Mover->get_gameObject()->get_activeSelf());
    EXPECT_EQ(model->characters, std::vector<CharacterRef>{member});
    // Five cases plus the timed character make 6. The party member spawned just above must not be
    // among them.
    EXPECT_EQ(floor->battlefield->characters.size(), cases.size() + 1);

    // Without a battlefield, a character for the field is the null-reference error.
    model->currentFloor = nullptr;
    EXPECT_THROW(CharacterSpawner::Spawn(with([](SpawningData&) {})), OrvanEngine::NullReferenceException);
}

TEST_F(SpawnTest, TheAbilityOwnersSocketedBonusesJoinTheGrantedListWhenItsHeroHasTheAbility)
{
    auto floor = std::make_shared<FloorState>();
    floor->battlefield = std::make_shared<Battlefield>();
    model->currentFloor = floor;
    auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    struct Stone
    {
        const char* name;
        UnlockId unlock;
        std::optional<IdValuePair> perk;
    };
    // Only frost counts: ember has no bonus, plain serves no ability, gale's ability the hero lacks.
    for (const Stone& stone : {Stone{"frost", UnlockId::Blade, IdValuePair{33, 0.5f}}, Stone{"ember", UnlockId::Blade, std::nullopt},
                               Stone{"plain", UnlockId::None, IdValuePair{34, 1.0f}}, Stone{"gale", UnlockId::Bow, IdValuePair{35, 2.0f}}})
    {
        RunestoneDefinition d;
        d.Name = stone.name;
        d.Unlock = stone.unlock;
        d.Perk = stone.perk;
        table->Set(stone.name, d);
    }
    RunestoneCatalog::SetDefinitions(table);
    Player& owner = *model->player;
    // The order differs from that of the table, and three of the four stones must drop out, so a
    // result with just frost's pair shows that each socket is judged by itself.
    for (const char* name : {"ember", "gale", "frost", "plain"})
        owner.runestones.sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{std::string(name), SocketEntry::kOwn}));
    auto hero = std::make_shared<Character>();
    // The active hero has the blade and nothing else. That admits frost and ember by ability, and
    // shuts out gale, which is tied to the bow.
    hero->AbilityIds = {static_cast<int32_t>(UnlockId::Blade)};
    owner.characters = {hero};
    owner.activeCharacterIndex = 0;

    SpawningData data;
    data.Prototype = prototypes->Get("warden");
    const CharacterRef plain = CharacterSpawner::Spawn(data);
    // The same record spawned a second time with just the owner added, so any difference between
    // the two characters comes from the owner.
    data.AbilityOwner = &owner;
    const CharacterRef granted = CharacterSpawner::Spawn(data);
    // The catalogue is shared, so it is emptied once both spawns are done. The granted pairs are
    // already in the character's list, and the checks do not need the definitions any more.
    RunestoneCatalog::SetDefinitions(nullptr);
    EXPECT_TRUE(plain->GrantedModifiers.Entries.empty()) << "no owner, no bonuses";
    EXPECT_EQ(granted->GrantedModifiers.Entries, (std::vector<IdValuePair>{{33, 0.5f}}));
    EXPECT_TRUE(granted->OwnModifiers.Entries.empty());
}

TEST_F(SpawnTest, AHerosPartyCopyTakesItsLevelAndTheHeroAndPartyFlagsOnly)
{
    Character hero;
    hero.PrototypeName = "warden";
    hero.Rank = 12;
    const SpawningData data = CharacterSpawner::CreateSpawningDataFor(hero);
    // The record holds a pointer to the hero, not a copy, so the hero has to outlive it. The
    // prototype stays null here, although the hero names one.
    EXPECT_EQ(data.Template, &hero);
    EXPECT_EQ(data.Level, 12);
    EXPECT_EQ(data.Hero, 1);
    EXPECT_EQ(data.Party, 1);
    EXPECT_EQ(data.Prototype, nullptr);
    EXPECT_EQ(data.Companion + data.SecondCompanion + data.Enemy + data.EnemyVariant1 + data.EnemyVariant2 + data.EnemyVariant3 + data.Extra, 0);
    EXPECT_EQ(data.HealthFactor, 0.0f);
    EXPECT_EQ(data.Lifetime, 0.0f);
    EXPECT_EQ(data.PositionX + data.PositionY + data.PositionZ, 0.0f);
}
// A pooled body stays bare whatever its kind (the model is the character's scene
// view), and a look left on it from before is dropped when it is spawned again.
TEST_F(SpawnTest, ABodyStaysBareForEveryKindAndDropsALookLeftOnIt)
{
    OrvanEngine::scripttest::TestResourceFile file{"looks.assets"};
    // Prefabs exist for the rat and the knight. The ghost below has an asset name that leads to no
    // prefab and the bare kind has no name at all, so the cases cover a look that could be found,
    // one that could not, and none.
    file.AddPrefab(1, "rat");
    file.AddPrefab(3, "knight");
    file.AddPath("characters/rat", 1);
    file.AddPath("characters/knight", 3);
    ASSERT_TRUE(file.Open("characterlooks"));
    model->player.reset();   // nobody's statistics scale the enemies
    auto floor = std::make_shared<FloorState>();
    floor->battlefield = std::make_shared<Battlefield>();
    model->currentFloor = floor;
    auto kind = [this](const char* id, NullableText asset) {
        auto p = std::make_shared<CharacterPrototype>();
        p->Id = id;
        p->AssetNames[0] = std::move(asset);
        p->StatValues.Set("MaxHealth", 10.0);
        prototypes->Register(p, 0.5f);
        return p;
    };
    const auto rat = kind("rat", std::string("rat")), knight = kind("knight", std::string("knight"));
    const auto ghost = kind("ghost", std::string("ghost")), bare = kind("bare", std::nullopt);
    // Lists the names of the body's direct children. A look would hang there as a child, so an
    // empty list means a bare body.
    auto looks = [](const CharacterRef& c) {
        std::vector<std::string> names;
        OrvanEngine::Ref<OrvanEngine::Transform> body = c->Mover->get_gameObject()->get_transform();
        for (int32_t i = 0; i < body->get_childCount(); ++i)
            names.push_back(OrvanEngine::ToUTF8(body->GetChild(i)->get_gameObject()->get_name()));
        return names;
    };
    auto spawn = [](const std::shared_ptr<CharacterPrototype>& p) {
        SpawningData data;
        data.Prototype = p;
        data.Enemy = 1;
        return CharacterSpawner::Spawn(data);
    };
    CharacterPool& pool = *ServiceRegistry::get_CharacterPool();
    struct Case
    {
        std::shared_ptr<CharacterPrototype> first, then;
        std::vector<std::string> before, after;
    };
    const std::vector<Case> cases = {
        {rat, rat, {}, {}},
        {rat, knight, {}, {}},
        {knight, ghost, {}, {}},   // an asset name without a prefab
        {rat, bare, {}, {}},       // no asset name
        {bare, rat, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first->Id + " then " + c.then->Id);
        const CharacterRef one = spawn(c.first);
        EXPECT_EQ(looks(one), c.before);
        const OrvanEngine::Ref<OrvanEngine::GameObject> body = one->Mover->get_gameObject();
        // Put on the body by hand to play a look left behind. It is still attached when the body
        // goes back to the pool, so the next spawn has to get rid of it.
        OrvanEngine::New<OrvanEngine::GameObject>("Look left")->get_transform()->SetParent(body->get_transform(), false);
        pool.Release(one);
        const CharacterRef again = spawn(c.then);
        // An ASSERT, because the comparison after it says nothing if the pool handed out some
        // other body.
        ASSERT_EQ(again->Mover->get_gameObject(), body) << "the pool hands the same body out again";
        EXPECT_EQ(looks(again), c.after);
        // Given back so that the next case again starts from the pool.
        pool.Release(again);
    }
}

// The console's "spawn ID COUNT": enemies dealt over the spawn points in turn, in
// rows of five a metre apart at each, all on the field at once; words it cannot
// spawn from are refused when the command is built.
TEST_F(SpawnTest, TheSpawnWordDealsEnemiesOverTheSpawnPointsInRowsMovesOffTheEdgeAndRefusesWhatItCannotSpawn)
{
    model->player.reset();   // nobody's statistics scale the enemies
    auto floor = std::make_shared<FloorState>();
    floor->floorNumber = 3;
    floor->battlefield = std::make_shared<Battlefield>();
    model->currentFloor = floor;
    // In order: no words, no count, an unknown id, a count of 0, a count above the limit and a
    // count that is not a number. Each must throw in the constructor, so a refused command never
    // gets as far as Run().
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {}, {"warden"}, {"nobody", "2"}, {"warden", "0"}, {"warden", "201"}, {"warden", "two"}})
        EXPECT_ANY_THROW(SpawnCommand{words}) << words.size() << " words";
    {
        ScriptLogCapture log;
        // MoveNext returns false at the first step: the command does all its work at once and has
        // nothing to wait for. Without spawn points it logs and leaves the field empty, without
        // throwing.
        EXPECT_FALSE(SpawnCommand({"warden", "2"}).Run()->MoveNext());
        EXPECT_EQ(MessagesWith(log, "no floor with spawn points").size(), 1u);
        EXPECT_TRUE(floor->battlefield->characters.empty());
    }
    BattlefieldAnchor west, east;
    west.PositionX = -3, west.PositionZ = 4;
    east.PositionX = 3, east.PositionZ = 6;
    floor->battlefield->spawnPoints = {west, east};
    // Ground under every place, the ground probe stood in for the physics binding.
    OrvanEngine::scripttest::StandInForInternalCall(
        "OrvanEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,System.Int32,"
        "OrvanEngine.QueryTriggerInteraction)",
        &FightRaycastTest);
    // No ground function means ground everywhere, so this first run shows the plain layout.
    FightGround() = nullptr;
    events.clear();
    EXPECT_FALSE(SpawnCommand({"warden", "13"}).Run()->MoveNext());
    // A reference to the battlefield's own list, so after each later command it shows what is on
    // the field then.
    const std::vector<CharacterRef>& field = floor->battlefield->characters;
    ASSERT_EQ(field.size(), 13u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "10"), 13);
    // The 0th, 2nd, ... at the west point: -5, -4, ... -1 in a row, the next row a metre on.
    const std::vector<std::pair<float, float>> expected = {{-5, 4}, {1, 6}, {-4, 4}, {2, 6}, {-3, 4}, {3, 6}, {-2, 4},
                                                           {4, 6},  {-1, 4}, {5, 6}, {-5, 5}, {1, 7}, {-4, 5}};
    // Enemy i belongs to point i % 2 and is number k = i / 2 there. It stands at the point's x
    // plus k % 5 - 2 and its z plus k / 5. For i = 12, k is 6 at the west point (-3, 4): x is -3 +
    // 1 - 2 = -4 and z is 4 + 1 = 5. West gets seven of the thirteen and east six.
    for (size_t i = 0; i < field.size(); ++i)
    {
        const OrvanEngine::Vector3 at = field[i]->GetPosition();
        EXPECT_FLOAT_EQ(at.x, expected[i].first) << i;
        EXPECT_FLOAT_EQ(at.z, expected[i].second) << i;
        EXPECT_TRUE(field[i]->IsEnemy) << i;
        EXPECT_EQ(field[i]->Rank, 3) << i << ": the floor's level";
    }
    // Floors with less ground: a place without ground moves on to its point's next place
    // with ground (the next row, then the rows behind the point, then another point's),
    // and what no point has ground for is refused with a warning.
    struct Case
    {
        const char* what;
        bool (*ground)(const OrvanEngine::Vector3&);
        // Fewer than 13 when the ground runs out. In the last case below only the west point's
        // first row has ground, which is five places; enemies of the east point take places there
        // too, so enemy 1 stands at (-4, 4), and the other eight are refused.
        size_t placed;
        std::vector<std::pair<size_t, std::pair<float, float>>> at;   // (index in the field, place)
        const char* said;
    };
    // With ground up to x 4.5, enemy 9 would stand at (5, 6) and moves on to (1, 7). That was the
    // place of enemy 11, which therefore moves to (2, 7), making two moved. With ground up to z
    // 6.5, enemy 11 has nothing at (1, 7) or in later rows and goes behind the east point to (1,
    // 5), so one has moved.
    const Case cases[] = {
        {"a floor ending at x 4.5", [](const OrvanEngine::Vector3& p) { return p.x < 4.5f; }, 13, {{8, {-1, 4}}, {9, {1, 7}}, {11, {2, 7}}},
         "Spawn: 2 of 13 warden moved on from a place without ground"},
        {"a floor ending at z 6.5", [](const OrvanEngine::Vector3& p) { return p.z < 6.5f; }, 13, {{9, {5, 6}}, {11, {1, 5}}, {12, {-4, 5}}},
         "Spawn: 1 of 13 warden moved on from a place without ground"},
        {"ground only at the west point's first row", [](const OrvanEngine::Vector3& p) { return p.x < 0 && p.z > 3.5f && p.z < 4.5f; }, 5,
         {{0, {-5, 4}}, {1, {-4, 4}}, {4, {-1, 4}}}, "Spawn: floor 3 has ground for 5 of 13 warden"},
    };
    for (const Case& c : cases)
    {
        // Goes over a copy, because RemoveCharacter takes entries out of the list that `field`
        // refers to, and that would upset a loop over it.
        for (const CharacterRef& ch : std::vector<CharacterRef>(field))
            FloorOps::RemoveCharacter(ch.get());
        FightGround() = c.ground;
        // A new capture for each case, so the counts of 1 below refer to this case's messages.
        ScriptLogCapture log;
        EXPECT_FALSE(SpawnCommand({"warden", "13"}).Run()->MoveNext());
        // An ASSERT, because the checks after it index into the field and would read past its end
        // if too few were placed.
        ASSERT_EQ(field.size(), c.placed) << c.what;
        for (const CharacterRef& ch : field)
            EXPECT_TRUE(c.ground(ch->GetPosition())) << c.what;
        for (const auto& [i, place] : c.at)
        {
            EXPECT_FLOAT_EQ(field[i]->GetPosition().x, place.first) << c.what << ", " << i;
            EXPECT_FLOAT_EQ(field[i]->GetPosition().z, place.second) << c.what << ", " << i;
        }
        EXPECT_EQ(MessagesWith(log, c.said).size(), 1u) << c.what;
        EXPECT_EQ(MessagesWith(log, "Spawn: " + std::to_string(c.placed) + " warden on floor 3").size(), 1u) << c.what;
    }
    // The ground function is shared with other tests, so it goes back to ground everywhere.
    FightGround() = nullptr;
}

TEST_F(FloorPhaseTest, TheAdvanceStartsOnceAndRunsEndOnlyWhatIsThere)
{
    // Floors 1 and 3 have a boss and floor 2 has none, so the search for the next boss gives a
    // different result depending on whether it starts at floor 1 or after it.
    auto table = DungeonLevelRegistry::FromTable(TextTable::FromText(
        "f1\tn\t1\t0\t0\t0\t\tBeast\t\trat\n"
        "f2\tn\t2\t0\t0\t0\t\tBeast\t\t\n"
        "f3\tn\t3\t0\t0\t0\t\tBeast\t\tgolem\n",
        "Config/Floors"), nullptr);
    ServiceRegistry::set_DungeonLevels(table);
    Player& player = *model->player;
    player.floorIndex = 0;   // floor 1, a boss floor
    auto held = std::make_shared<FloorState>();
    FloorState& floor = *held;
    floor.battlefield = std::make_shared<Battlefield>();
    floor.battlefield->finished = 1;
    // The operation object starts it at its first step.
    BeginAdvanceOperation begin(held, model->player, 4);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(begin.Run()->MoveNext());
    EXPECT_EQ(events, std::vector<std::string>{"108:4"});
    EXPECT_TRUE(player.streak.active);
    EXPECT_EQ(player.streak.startFloorNumber, 1);
    EXPECT_EQ(player.streak.floorsLeft, 4);
    // The player is on floor 1, which has a boss itself. Because that fight is finished, the
    // search starts at floor 2, finds none there and stops at 3. Searching from the current floor
    // would give 1.
    EXPECT_EQ(player.streak.targetLevel, 3) << "a finished floor searches from the next one";
    // Set by hand so that a restart would show: the call below asks for 9 floors, and the value
    // must still be 2 after it.
    player.streak.floorsLeft = 2;
    events.clear();
    FloorOps::BeginAdvance(&floor, &player, 9);
    EXPECT_EQ(player.streak.floorsLeft, 2) << "an advance under way is not restarted";
    EXPECT_TRUE(events.empty());
    StreakOps::End(&player);
    StreakOps::End(&player);
    EXPECT_FALSE(player.streak.active);
    EXPECT_EQ(events, std::vector<std::string>{"109"}) << "ending an ended streak raises nothing";

    // Ending a run when none is active only keeps the keys; an unknown key changes nothing.
    events.clear();
    // The event is raised even though no run was active before or after, so listeners must cope
    // with both runs being null.
    ModeOps::SetActiveRun(&player, std::nullopt);
    EXPECT_EQ(events, std::vector<std::string>{"126:-<-"});
    ScriptLogCapture log;
    ModeOps::SetActiveRun(&player, std::string("nowhere"));
    EXPECT_EQ(events.size(), 1u) << "nothing raised for a key the mode state lacks";
    EXPECT_EQ(MessagesWith(log, "no run nowhere").size(), 1u);
    EXPECT_FALSE(player.modeState.get_IsRunActive());

    // A run started is stamped with its start and the player's mode change; ending it
    // keeps its play time and its ranking place as the previous one. A refused key stamps nothing.
    struct RunClock final : IAppServices
    {
        int64_t now = 5000;
        int64_t GetUnixTime() override { return now; }
        bool HasConfig() override { return true; }
    };
    auto clock = std::make_shared<RunClock>();
    // The seam is shared by the whole process, so the old services are kept here and put back as
    // soon as the run has ended.
    const std::shared_ptr<IAppServices> savedClock = GameplaySeams::AppServices();
    GameplaySeams::AppServices() = clock;
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "r1";
    player.modeState.runs.Set("r1", run);
    // The player's mode change is stamped from this other clock, not from the fake one, so the
    // test can only require a time no earlier than this one. The run's own start does come from
    // the fake clock and is compared exactly.
    const int64_t before = App::ServiceRegistry::Clock().GetUnixTime();
    ModeOps::SetActiveRun(&player, std::string("r1"));
    EXPECT_EQ(run->resumeTime, 5000);
    EXPECT_GE(player.modeChangeTime, before);
    player.modeState.rankingPlace = 4;
    clock->now = 5030;
    ModeOps::SetActiveRun(&player, std::nullopt);
    GameplaySeams::AppServices() = savedClock;
    // Started at 5000 and ended at 5030, so 30 seconds are added to the run's play time, which was
    // zero.
    EXPECT_EQ(run->playSeconds, 30);
    EXPECT_EQ(player.modeState.previousRankingPlace, 4);
    EXPECT_EQ(player.modeState.lastRunId, std::optional<std::string>("r1"));
    // A marker value: if the refused key were stamped after all, the current time would replace
    // the 7.
    player.modeChangeTime = 7;
    ModeOps::SetActiveRun(&player, std::string("nowhere"));
    EXPECT_EQ(player.modeChangeTime, 7);

    // The event carries the new run and the one it replaced: a start, a switch and an end.
    auto second = std::make_shared<ModeRunRecord>();
    second->id = "r2";
    player.modeState.runs.Set("r2", second);
    events.clear();
    ModeOps::SetActiveRun(&player, std::string("r1"));
    ModeOps::SetActiveRun(&player, std::string("r2"));
    ModeOps::SetActiveRun(&player, std::string(""));
    EXPECT_EQ(events, (std::vector<std::string>{"126:r1<-", "126:r2<r1", "126:-<r2"}));
}

// The time spent in a mode run is the main game's away time, and the time spent
// outside it the run's: each change credits the gap since the last one to the other
// side, once, from a capped level of 7 and past the minimum gap.
TEST_F(FloorPhaseTest, AModeRunChangeCreditsTheTimeSinceTheLastChangeToTheSideThatWasAway)
{
    struct RunClock final : IAppServices
    {
        int64_t now = 10000;
        int64_t GetUnixTime() override { return now; }
        bool HasConfig() override { return true; }
    };
    auto clock = std::make_shared<RunClock>();
    const std::shared_ptr<IAppServices> savedClock = GameplaySeams::AppServices();
    GameplaySeams::AppServices() = clock;
    // MinimumGap returns a reference to a shared setting, so the old value is saved here and
    // restored at the end of the test.
    const int64_t savedGap = AwayTimeCounter::MinimumGap();
    AwayTimeCounter::MinimumGap() = 300;
    Player& player = *model->player;
    if (player.characters.empty())
        player.characters.push_back(std::make_shared<Character>());
    player.levelRecord.HighestFloor = 7;
    player.progressBudget = 0;
    auto run = std::make_shared<ModeRunRecord>();
    player.modeState.runs.Set("r1", run);

    // The first change sets the mark to 10000 and credits nobody, since there is no earlier mark
    // to measure a gap from.
    ModeOps::SetActiveRun(&player, std::string("r1"));
    EXPECT_EQ(run->budget, 0) << "no earlier change to measure from";
    EXPECT_EQ(player.awayMarkB, 10000);
    clock->now += 3600;
    ModeOps::SetActiveRun(&player, std::nullopt);
    // The clock went from 10000 to 13600 while the run was active, so the 3600 seconds go to the
    // player's budget and the run gets nothing.
    EXPECT_EQ(player.progressBudget, 3600) << "an hour in the run: the main game's";
    EXPECT_EQ(run->budget, 0);
    clock->now += 1800;
    ModeOps::SetActiveRun(&player, std::string("r1"));
    // From 13600 to 15400 no run was active, so the 1800 seconds go to the run being started, and
    // the player's budget stays as it was.
    EXPECT_EQ(run->budget, 1800) << "half an hour outside: the run's";
    EXPECT_EQ(player.progressBudget, 3600);
    clock->now += 300;
    ModeOps::SetActiveRun(&player, std::nullopt);
    // The gap is exactly 300, equal to the minimum. It has to be longer than the minimum to count.
    EXPECT_EQ(player.progressBudget, 3600) << "the minimum gap credits nothing";
    clock->now += 5000;
    player.levelRecord.HighestFloor = 6;
    ModeOps::SetActiveRun(&player, std::string("r1"));
    EXPECT_EQ(run->budget, 1800) << "below capped level 7 nothing counts";
    // The mark moves to 20700 although nothing was credited. If it stayed behind, these 5000
    // seconds would be counted at a later change, once the level is high enough.
    EXPECT_EQ(player.awayMarkB, clock->now) << "the mark still moves";

    AwayTimeCounter::MinimumGap() = savedGap;
    GameplaySeams::AppServices() = savedClock;
}

} // namespace
} // namespace Game::test
