// The gameplay shortcuts against scene components that record what they are
// handed: the player's characters spawned in place of their records, put on the
// floor and handed to the controller, the camera rig (unless busy) and the HUD;
// an active character already in the scene spawns nothing; components are found
// again at each use, so one destroyed by a spawn's listener is not called.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/GameplayShortcuts.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// One journal shared by all the recording components, so the order of calls across different
// components can be compared as a single list. It is static and outlives each test, so it has to
// be cleared before use.
std::vector<std::string>& ShortcutJournal()
{
    static std::vector<std::string> journal;
    return journal;
}
// Accepts null, so a component that is handed no character still leaves a readable entry.
std::string NameOfShortcutCharacter(const Character* c) { return c ? c->Name : "none"; }

class RecordingSelector : public OrvanEngine::MonoBehaviour, public ILevelSelector
{
public:
    // The answer both selection calls give back. A test sets it to false to see whether the
    // shortcut passes the answer on unchanged.
    bool answer = true;
    bool SelectAuto() override
    {
        ShortcutJournal().push_back("select auto");
        return answer;
    }
    bool Select(const std::shared_ptr<void>& record, int32_t index) override
    {
        // Writes down just whether a record was given, since the record is an untyped pointer
        // whose content cannot be read here.
        ShortcutJournal().push_back(std::string("select ") + (record ? "record" : "none") + " " + std::to_string(index));
        return answer;
    }
};
class RecordingRig : public OrvanEngine::MonoBehaviour, public ICameraRig
{
public:
    // Set by the test. Follow records the call even while this is true, so leaving a busy rig
    // alone is up to the caller.
    bool busy = false;
    bool IsBusy() const override { return busy; }
    void Follow(Character* c) override { ShortcutJournal().push_back("follow " + NameOfShortcutCharacter(c)); }
};
class RecordingController : public OrvanEngine::MonoBehaviour, public IGameplayController
{
public:
    void RegisterCharacter(Character* c) override { ShortcutJournal().push_back("register " + NameOfShortcutCharacter(c)); }
};
class RecordingHud : public OrvanEngine::MonoBehaviour, public IHudController
{
public:
    void Refresh(FloorState* floor) override
    {
        // Records how many characters stand on the battlefield at the moment of the call, which
        // shows whether a character was put on the floor before the HUD was refreshed. A floor
        // handed in must have a battlefield; no floor at all counts as 0.
        ShortcutJournal().push_back("hud " + std::to_string(floor ? floor->battlefield->characters.size() : 0));
    }
};

// Neutral answers: no bonus, no effect, no cooldown change. Spawned characters keep the values of
// their prototype and record.
struct ShortcutBuffs final : IBuffQueries
{
    float GetStatBonus(Character&, StatKind) override { return 0.0f; }
    bool HasEffect(Character&, int32_t) override { return false; }
    float GetCooldownBonus(Character&, int32_t) override { return 0.0f; }
    void ApplyEffect(Character&, int32_t, int32_t, Character&, float, double) override {}
};
// Describes the plainest floor there is: number 1, standard, without modifiers and without active
// characters.
struct ShortcutFloorFacts final : IFloorFacts
{
    bool HasModifier(FloorState&, int32_t) override { return false; }
    int32_t GetFloorNumber(FloorState&) override { return 1; }
    int32_t CountActiveCharacters(FloorState&) override { return 0; }
    bool IsStandardFloor(FloorState&) override { return true; }
};
// Adds nothing for health and attack, so a character's level has no influence on its stats in
// these tests.
struct ShortcutCurve final : ILevelCurve
{
    double GetHealth(Character&) override { return 0; }
    double GetAttack(Character&) override { return 0; }
};
// Leaves the body's controller as it is, so a spawn works without one that can be sized.
class ShortcutBodies final : public ICharacterBodies
{
public:
    void SizeController(const OrvanEngine::Ref<OrvanEngine::GameObject>&, float, float) override {}
};

// Builds what a spawn needs: the services in the registry, the character seams, a pool, one
// prototype and a model with a player and an empty battlefield. Tests add scene components with
// Put and hero records with Record, then call the shortcuts.
struct ShortcutWorld : GameWorld
{
    // The fixture keeps its own pointer besides the registry's, so tests can change the model
    // directly and TearDown can still reach it after a test has set the registry's game to null.
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    // The game objects that Put created. TearDown destroys those that still exist.
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> made;
    std::vector<std::string>& journal = ShortcutJournal();

    void SetUp() override
    {
        GameWorld::SetUp();
        // The script classes are registered once per process, since SetUp runs again for each
        // test.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameplayShortcutsTests.dll");
            img.Class<RecordingSelector>("Game.Test", "RecordingSelector").Base<OrvanEngine::MonoBehaviour>();
            img.Class<RecordingRig>("Game.Test", "RecordingRig").Base<OrvanEngine::MonoBehaviour>();
            img.Class<RecordingController>("Game.Test", "RecordingController").Base<OrvanEngine::MonoBehaviour>();
            img.Class<RecordingHud>("Game.Test", "RecordingHud").Base<OrvanEngine::MonoBehaviour>();
        }
        journal.clear();
        // A new hub for each test, so listeners added by an earlier one are not heard.
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ServiceRegistry::set_BuffService(std::make_shared<ShortcutBuffs>());
        ServiceRegistry::SetObject(GameService::CharacterPool,
                                   std::make_shared<CharacterPool>(std::make_shared<CharacterPoolFactory>(nullptr, -1), 2, PoolGrowth::AddOne, false));
        CharacterSeams::Reset();
        CharacterSeams::Floors() = std::make_shared<ShortcutFloorFacts>();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        CharacterSeams::LevelCurve() = std::make_shared<ShortcutCurve>();
        ICharacterBodies::Current() = std::make_shared<ShortcutBodies>();
        // Spawned heroes are named after this count. It starts at 0 so that the journal reads
        // "Hero 0", "Hero 1" in each test.
        CharacterSpawner::SpawnCount() = 0;
        auto p = std::make_shared<CharacterPrototype>();
        // Must stay equal to the PrototypeName that Record writes, because a record finds its
        // prototype by this id.
        p->Id = "warden";
        p->Kind = CharacterKind::Fighter;
        p->StatValues.Set("MaxHealth", 200.0);
        prototypes->Register(p, 0.5f);
        model->player = std::make_shared<Player>();
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->battlefield = std::make_shared<Battlefield>();
    }
    void TearDown() override
    {
        ICharacterBodies::Current() = nullptr;
        // The pool is reached through the registry, so it has to be emptied before ClearServices
        // drops it.
        if (auto* pool = ServiceRegistry::get_CharacterPool())
        {
            pool->ReleaseAll();
            pool->Clear();
        }
        // A test may have destroyed some of these already. A reference to a destroyed object tests
        // as false, so it is skipped.
        for (auto& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        model->characters.clear();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        CharacterSeams::Reset();
        GameWorld::TearDown();
    }
    // Creates a component on a game object of its own and notes the object for TearDown. Tests
    // call it at the point where the component should appear in the scene.
    template <class T>
    OrvanEngine::Ref<T> Put(const std::string& name)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        made.push_back(go);
        return go->AddComponent<T>();
    }
    // A loaded hero record of the given level.
    CharacterRef Record(int32_t level)
    {
        auto c = std::make_shared<Character>();
        c->PrototypeName = "warden";
        c->Rank = level;
        // Records join the player's list in call order, which is also the order they are spawned
        // in.
        model->player->characters.push_back(c);
        return c;
    }
};

TEST_F(ShortcutWorld, EveryListedCharacterIsSpawnedInItsPlaceAndHandedToTheSceneTheRigOnlyWhenFree)
{
    // Both passes run inside one fixture, so all that the first leaves behind is reset by hand:
    // journal, lists, spawn count and scene components.
    for (const bool busy : {false, true})
    {
        SCOPED_TRACE(busy ? "busy rig" : "free rig");
        journal.clear();
        model->player->characters.clear();
        model->currentFloor->battlefield->characters.clear();
        CharacterSpawner::SpawnCount() = 0;
        Put<RecordingController>("controller");
        Put<RecordingRig>("rig")->busy = busy;
        Put<RecordingHud>("hud");
        // Holding on to the records keeps their memory in use. A spawned character can therefore
        // not land at the same address, and the pointer comparisons below mean what they say.
        const CharacterRef first = Record(3), second = Record(5);

        const CharacterRef last = GameplayShortcuts::SpawnPlayerCharacters();
        // This is the player's own list, not a copy. By now the spawned characters have taken the
        // places of the records.
        const std::vector<CharacterRef>& list = model->player->characters;
        ASSERT_EQ(list.size(), 2u);
        EXPECT_NE(list[0], first) << "spawned in place of the record";
        EXPECT_NE(list[1], second);
        EXPECT_EQ(last, list[1]) << "the last spawned";
        for (size_t i = 0; i < 2; ++i)
        {
            const Character& c = *list[i];
            EXPECT_EQ(c.Rank, i == 0 ? 3 : 5) << "the record's level";
            EXPECT_TRUE(c.IsHero);
            EXPECT_TRUE(c.Mover->get_enabled());
            EXPECT_TRUE(c.Mover->get_gameObject()->get_activeSelf()) << "a party spawn is activated";
        }
        // The floor holds the same characters in the same order, not copies of them.
        EXPECT_EQ(model->currentFloor->battlefield->characters, list);
        // Each character is finished before the next begins: registered, followed, then the HUD
        // refreshed. The HUD sees 1 and then 2 characters, so a character is on the floor before
        // its refresh. A busy rig loses its follow entries and nothing else changes.
        std::vector<std::string> expected = {"register Hero 0", "follow Hero 0", "hud 1", "register Hero 1", "follow Hero 1", "hud 2"};
        if (busy)
            expected = {"register Hero 0", "hud 1", "register Hero 1", "hud 2"};
        EXPECT_EQ(journal, expected);
        // Removes this pass's components, so the second pass finds its own busy rig and not the
        // free one. Clearing the list afterwards leaves TearDown nothing stale to visit.
        for (auto& go : made)
            OrvanEngine::Object::DestroyImmediate(go);
        made.clear();
    }
}

TEST_F(ShortcutWorld, AnActiveCharacterAlreadyInTheSceneSpawnsNothingAndNoModelPlayerOrListGivesNone)
{
    Put<RecordingController>("controller");
    Put<RecordingRig>("rig");
    Record(1);
    // The first call does spawn. The journal is cleared and the listener added after it, so both
    // measure just the second call.
    const CharacterRef placed = GameplayShortcuts::SpawnPlayerCharacters();
    ASSERT_TRUE(placed);
    journal.clear();
    int32_t spawns = 0;
    ServiceRegistry::get_Events()->add_CharacterSpawned(GameEvent010Handler::Lambda([&spawns](Character*) { ++spawns; }));
    EXPECT_EQ(GameplayShortcuts::SpawnPlayerCharacters(), placed);
    EXPECT_EQ(spawns, 0);
    EXPECT_TRUE(journal.empty()) << ::testing::PrintToString(journal);
    EXPECT_EQ(model->currentFloor->battlefield->characters.size(), 1u);

    // Its body put away: it is no longer in the scene, so it is spawned again.
    placed->Mover->get_gameObject()->SetActive(false);
    // The old character is still held by placed, so a different pointer proves a new spawn and not
    // a reused address.
    EXPECT_NE(GameplayShortcuts::SpawnPlayerCharacters(), placed);
    EXPECT_EQ(spawns, 1);

    // The three missing things are taken away from the inside out: the list's entries, then the
    // player, then the model. Each gives null and none throws.
    model->player->characters.clear();
    EXPECT_EQ(GameplayShortcuts::SpawnPlayerCharacters(), nullptr) << "an empty list";
    model->player.reset();
    EXPECT_EQ(GameplayShortcuts::SpawnPlayerCharacters(), nullptr) << "no player";
    ServiceRegistry::set_Game(nullptr);
    EXPECT_EQ(GameplayShortcuts::SpawnPlayerCharacters(), nullptr) << "no model";
}

TEST_F(ShortcutWorld, AComponentASpawnsListenerDestroysIsNotCalledAfterwards)
{
    // The listener captures this reference by reference and destroys the rig at the first spawn.
    // At the second spawn the reference tests as false, so nothing is destroyed twice.
    OrvanEngine::Ref<RecordingRig> rig = Put<RecordingRig>("rig");
    Put<RecordingHud>("hud");
    ServiceRegistry::get_Events()->add_CharacterSpawned(GameEvent010Handler::Lambda([&rig](Character*) {
        if (rig)
            OrvanEngine::Object::DestroyImmediate(rig->get_gameObject());
    }));
    Record(1);
    Record(2);
    GameplayShortcuts::SpawnPlayerCharacters();
    // The rig was in the scene when the call began, yet no follow appears even for the first
    // character: the spawn event comes before the rig is looked up. The HUD is unharmed and still
    // refreshes twice.
    EXPECT_EQ(journal, (std::vector<std::string>{"hud 1", "hud 2"}));
}

TEST_F(ShortcutWorld, SelectionAndFollowForwardToTheScenesComponentsAndAnswerFalseWithoutThem)
{
    // The scene has no selector and no rig yet. Selection answers false, and following does
    // nothing at all.
    EXPECT_FALSE(GameplayShortcuts::SelectAuto());
    EXPECT_FALSE(GameplayShortcuts::Select(nullptr, -1));
    GameplayShortcuts::FollowCharacter(nullptr);
    EXPECT_TRUE(journal.empty());

    OrvanEngine::Ref<RecordingSelector> selector = Put<RecordingSelector>("selector");
    EXPECT_TRUE(GameplayShortcuts::SelectAuto());
    // A record can be a shared pointer to any type, as the selector takes it untyped. The index is
    // passed on as given, even when it is negative.
    EXPECT_TRUE(GameplayShortcuts::Select(std::make_shared<int>(4), -1));
    selector->answer = false;
    EXPECT_FALSE(GameplayShortcuts::Select(nullptr, 2)) << "the selector's own answer";
    EXPECT_EQ(journal, (std::vector<std::string>{"select auto", "select record -1", "select none 2"}));

    journal.clear();
    Put<RecordingRig>("rig")->busy = true;
    Character hero;
    hero.Name = "Hero 7";
    GameplayShortcuts::FollowCharacter(&hero);
    // Following null is dropped before it reaches the rig; otherwise the journal would also hold
    // "follow none".
    GameplayShortcuts::FollowCharacter(nullptr);
    EXPECT_EQ(journal, std::vector<std::string>{"follow Hero 7"}) << "a busy rig is still handed the character";
}
} // namespace
} // namespace Game::test
