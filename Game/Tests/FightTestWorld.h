#pragma once
// A floor with a battlefield and hand-made characters for the movement and AI
// tests: each character's body carries a real CharacterMover whose controller
// moves the transform as given, the ground is wherever the test says, and the
// stats come from the prototype's values.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
// Whether a downward ray from the point finds ground (everything, unless a test says otherwise).
inline std::function<bool(const OrvanEngine::Vector3&)>& FightGround()
{
    static std::function<bool(const OrvanEngine::Vector3&)> ground;
    return ground;
}
// Installed as a plain function pointer, so it can capture nothing and reads the test's choice
// from FightGround. The parameters have to keep matching the engine call it replaces.
inline bool FightRaycastTest(const OrvanEngine::Vector3* origin, const OrvanEngine::Vector3*, float, int32_t, int32_t)
{
    // Just the start point counts; direction, distance and mask are ignored. An empty function
    // means ground everywhere.
    return !FightGround() || FightGround()(*origin);
}

class FightBodies final : public ICharacterBodies
{
public:
    void SizeController(const OrvanEngine::Ref<OrvanEngine::GameObject>&, float, float) override {}
    bool IsControllerEnabled(const OrvanEngine::Ref<OrvanEngine::GameObject>&) override { return true; }
    // A controller with nothing in its way.
    void Move(const OrvanEngine::Ref<OrvanEngine::GameObject>& body, OrvanEngine::Vector3 step) override
    {
        OrvanEngine::Ref<OrvanEngine::Transform> t = body->get_transform();
        // The step is added in full, with no collision or gravity: from (1, 0, 0) a step of (0, 0,
        // 2) ends at (1, 0, 2).
        t->set_position(t->get_position() + step);
    }
};

struct FightFloorFacts final : IFloorFacts
{
    bool HasModifier(FloorState&, int32_t) override { return false; }
    int32_t GetFloorNumber(FloorState&) override { return 1; }
    int32_t CountActiveCharacters(FloorState&) override { return 0; }
    bool IsStandardFloor(FloorState&) override { return false; }
};
// The same 100 health and 10 attack for any character, so expected numbers do not depend on level.
struct FightCurve final : ILevelCurve
{
    double GetHealth(Character&) override { return 100; }
    double GetAttack(Character&) override { return 10; }
};
struct FightBuffs final : IBuffQueries
{
    // Ids that a test puts here count as active on every character at once, because HasEffect
    // ignores which one is asked.
    std::vector<int32_t> effects;
    float GetStatBonus(Character&, StatKind) override { return 0.0f; }
    bool HasEffect(Character&, int32_t id) override { return std::find(effects.begin(), effects.end(), id) != effects.end(); }
    float GetCooldownBonus(Character&, int32_t) override { return 0.0f; }
    void ApplyEffect(Character&, int32_t, int32_t, Character&, float, double) override {}
};
struct FightWatcher final : IStatusWatcher
{
    bool IsAffected(const Character&) override { return false; }
};

struct FightWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<FloorState> floor = std::make_shared<FloorState>();
    std::shared_ptr<FightBuffs> buffs = std::make_shared<FightBuffs>();
    // Objects to destroy in TearDown. One created without being listed here would stay behind for
    // later tests.
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> made;
    std::vector<std::string> uses;   // "user kind" of every ability use asked
    std::vector<std::string> melee;  // "attacker>target" of every melee start asked

    void SetUp() override
    {
        GameWorld::SetUp();
        // Every time: a fixture with real physics bindings before this one replaces them.
        StandInForSphereChecks();
        OrvanEngine::scripttest::StandInForInternalCall(
            "OrvanEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,System.Int32,"
            "OrvanEngine.QueryTriggerInteraction)",
            &FightRaycastTest);
        TakenPoints().clear();
        FightGround() = nullptr;
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_BuffService(buffs);
        ServiceRegistry::set_StatusWatcher(std::make_shared<FightWatcher>());
        CharacterSeams::Reset();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        CharacterSeams::Floors() = std::make_shared<FightFloorFacts>();
        CharacterSeams::LevelCurve() = std::make_shared<FightCurve>();
        ICharacterBodies::Current() = std::make_shared<FightBodies>();
        AiWorld::LineOfSight() = [](Character&, Character&) { return true; };
        // This hook and the melee hook capture the fixture, which is why TearDown must clear them.
        // An entry reads like "wolf 3".
        AiActions::UseAbility() = [this](Character& c, int32_t kind, Character*, float) { uses.push_back(c.Name + " " + std::to_string(kind)); };
        AiActions::Melee() = [this](Character& a, Character& t) -> GameOperationRef {
            melee.push_back(a.Name + ">" + t.Name);
            // No operation is handed back: the attack is noted but nothing runs afterwards.
            return nullptr;
        };
        floor->battlefield = std::make_shared<Battlefield>();
        // A raw pointer back to the floor that owns this battlefield. It stays valid because the
        // fixture keeps the floor alive longer.
        floor->battlefield->floorState = floor.get();
        floor->phase = 4;
        model->currentFloor = floor;
        model->player = std::make_shared<Player>();
        OrvanEngine::Time::set_timeScale(1.0f);
    }
    void TearDown() override
    {
        AiWorld::LineOfSight() = nullptr;
        AiActions::UseAbility() = nullptr;
        AiActions::Melee() = nullptr;
        ICharacterBodies::Current() = nullptr;
        FightGround() = nullptr;
        // The movers hold raw pointers to their characters, so the objects go first and the
        // characters are released below. A test may have destroyed some already, hence the check.
        for (auto& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        made.clear();
        floor->battlefield.reset();
        model->currentFloor.reset();
        model->characters.clear();
        model->player.reset();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        CharacterSeams::Reset();
        OrvanEngine::Time::set_timeScale(1.0f);
        GameWorld::TearDown();
    }

    static std::shared_ptr<CharacterPrototype> Prototype(int32_t aiType, float range = 1.5f, float speed = 2.0f)
    {
        auto p = std::make_shared<CharacterPrototype>();
        p->Id = "fighter" + std::to_string(aiType);
        p->AiType = aiType;
        p->Kind = CharacterKind::Fighter;
        p->Category = CharacterCategory::Beast;
        p->Radius = 0.0f;
        p->StatValues.Set("MaxHealth", 100.0);
        p->StatValues.Set("AttackRate", 1.0);
        p->StatValues.Set("AttackRange", static_cast<double>(range));
        p->StatValues.Set("Attack", 10.0);
        p->StatValues.Set("MoveSpeed", static_cast<double>(speed));
        p->StatValues.Set("Threat", 1.0);
        // Comes after the stats are filled in, so that whatever it works out from them sees the
        // final values.
        p->Initialize();
        return p;
    }

    // A character on the battlefield at (x, 0, z) facing +z: an enemy, or one of the player's side.
    CharacterRef Add(const std::string& name, float x, float z, bool playerSide, int32_t aiType = 1)
    {
        auto c = std::make_shared<Character>();
        c->Prototype = Prototype(aiType);
        c->Name = name;
        c->IsHero = playerSide;
        c->IsEnemy = !playerSide;
        c->Owner = playerSide ? model->player.get() : nullptr;
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        made.push_back(go);
        OrvanEngine::Ref<CharacterMover> mover = go->AddComponent<CharacterMover>();
        // The mover gets a raw pointer; the battlefield's list, filled below, is what keeps the
        // character alive once the caller drops its reference.
        mover->set_Character(c.get());
        c->Mover = mover;
        go->get_transform()->set_position(OrvanEngine::Vector3(x, 0, z));
        // Needs the prototype from above and the seams from SetUp. The character starts at full
        // health.
        c->Health = c->GetMaxHealth(true);
        floor->battlefield->characters.push_back(c);
        return c;
    }
    // Reads the place from the body, so it shows movement made through the mover. The character
    // must have one, as those from Add do.
    static OrvanEngine::Vector3 At(const CharacterRef& c) { return c->Mover->get_Transform()->get_position(); }
};
} // namespace Game::test
