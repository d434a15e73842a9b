#pragma once
// The world the combat tests run in: an event hub, a game model with a player
// and a floor in play (phase 4) with its battlefield, the real buff service and
// status watcher, modifier definitions of the passive ids, and characters that
// stand where the test puts them. Hits that land are recorded from event 16.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
// A character at a chosen point with a chosen maximum health.
class FieldCharacter final : public Character
{
public:
    OrvanEngine::Vector3 at{};
    // Make copies this into Health once. A test that changes it afterwards has to set Health as
    // well, or the character keeps its 100.
    double maxHealth = 100;
    OrvanEngine::Vector3 GetPosition() const override { return at; }
    double GetMaxHealth(bool) override { return maxHealth; }
    // There is no scene object behind the character, so code that goes through the transform gets
    // null and has to use GetPosition.
    OrvanEngine::Ref<OrvanEngine::Transform> get_Transform() const override { return nullptr; }
};

class CombatFloor final : public IFloorDefinition
{
public:
    int32_t kind = 1;
    std::vector<std::string> scenes;
    int32_t get_FloorKind() const override { return kind; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return true; }
    const std::vector<std::string>& get_SceneNames() const override { return scenes; }
    int32_t get_EnvironmentKind() const override { return 0; }
};

// The player's side: modifier entries per character, the active hero, the selected companion.
class CombatOwners final : public IOwnerFacts
{
public:
    Character* active = nullptr;
    Character* selected = nullptr;
    // Keyed by address and read with operator[], so asking about a character without modifiers
    // adds an empty set instead of failing.
    std::map<const Character*, ModifierSet> modifiers;
    Character* GetActiveCharacter(Player&) override { return active; }
    int32_t GetItemLevel(Player&, const ItemStack&) override { return 1; }
    int32_t CountModifiers(Player&, int32_t id, Character& c) override { return modifiers[&c].CountById(id); }
    float SumModifiers(Player&, int32_t id, Character& c) override { return modifiers[&c].SumById(id); }
    // The three matching queries ignore the map: a modifier put there is found by id, but not by
    // key.
    float SumMatching(Player&, ModifierKey, int32_t, Character&) override { return 0.0f; }
    int32_t CountMatching(Player&, ModifierKey, int32_t, Character&) override { return 0; }
    bool HasMatching(Player&, ModifierKey, int32_t, Character&) override { return false; }
    void CollectModifiers(Player&, int32_t id, std::vector<ModifierRecord>& list, Character& c) override
    {
        const ModifierSet& set = modifiers[&c];
        // The set's own address goes along as the third argument. Map nodes do not move when other
        // characters are added, so that pointer holds until the entry is erased.
        set.CollectById(id, list, &set);
    }
    std::vector<EquipmentSlotRef>* GetRunEquipment(Player&) override { return nullptr; }
    ItemCollection* GetRunItems(Player&) override { return nullptr; }
    double GetStatisticsValue(Player&) override { return 0.0; }
    Character* GetSelectionCharacter(Player&) override { return selected; }
};

// Notes who was to be halted, in call order and with repeats, and leaves the character itself
// untouched.
class RecordingHalter final : public ICharacterHalter
{
public:
    std::vector<Character*> halted;
    void Halt(Character& c) override { halted.push_back(&c); }
};

// One landed hit. The pointers do not own the characters, so a test must keep them alive while it
// reads the list; the two kinds are plain integers cast from the event's enums.
struct HitLine
{
    Character* attacker;
    Character* target;
    int32_t hitKind;
    int32_t abilityKind;
    double amount;
};

struct CombatWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<FloorState> floor = std::make_shared<FloorState>();
    std::shared_ptr<CombatFloor> definition = std::make_shared<CombatFloor>();
    std::shared_ptr<Battlefield> field = std::make_shared<Battlefield>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::shared_ptr<CombatOwners> owners = std::make_shared<CombatOwners>();
    std::shared_ptr<RecordingHalter> halter = std::make_shared<RecordingHalter>();
    // Built from the halter, so the halter has to be declared above it: members are initialised in
    // order of declaration.
    std::shared_ptr<StatusWatcher> watcher = std::make_shared<StatusWatcher>(halter);
    std::shared_ptr<CharacterPrototype> prototype = std::make_shared<CharacterPrototype>();
    OrvanEngine::Ref<OrvanEngine::GameObject> serviceObject;
    OrvanEngine::Ref<BuffService> buffs;
    std::vector<HitLine> hits;
    CharacterRef hero;

    void SetUp() override
    {
        GameWorld::SetUp();
        CharacterSeams::Reset();
        // Has to follow the Reset above, which would otherwise come after the assignment and act
        // on the owners just set.
        CharacterSeams::Owners() = owners;
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        floor->phase = 4;
        floor->definition = definition;
        floor->battlefield = field;
        // A raw pointer back to the floor, good for as long as the fixture holds the floor.
        field->floorState = floor.get();
        model->currentFloor = floor;
        model->player = player;
        ServiceRegistry::set_Game(model);
        serviceObject = OrvanEngine::New<OrvanEngine::GameObject>("Buffs");
        buffs = serviceObject->AddComponent<BuffService>();
        ServiceRegistry::SetComponent(GameService::BuffService, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(buffs.Get()));
        // Hits on the player's own characters are not capped unless a test says so.
        CombatTuning::Current().PerHitCapFactor = 1.0e6f;
        ServiceRegistry::set_StatusWatcher(watcher);
        // By now the hub, the model and the buff service are registered, so whatever the watcher
        // looks up on starting is there.
        watcher->Start();
        ModifierDefinitions::Clear();
        for (int32_t id : {39, 138, 40, 41})
            ModifierDefinitions::Set(id, ModifierDefinition{.HealthThreshold = 0.3f});
        ModifierDefinitions::Set(69, ModifierDefinition{.Duration = 2.0f});
        ModifierDefinitions::Set(172, ModifierDefinition{.Duration = 2.0f});
        ModifierDefinitions::Set(173, ModifierDefinition{.Duration = 1.5f});
        // Every hit that lands, as event 16 reports it.
        hub->add_DamageDealt(GameEvent016Handler::Lambda([this](Character* a, Character* t, OrvanEngine::Vector3, double amount, bool, bool, bool, HitKind hk,
                                                                SkillKind ak, HitSource) {
            // Stored before the death check, so the killing blow is in the list too, and so is a
            // hit without a target. Health is read when the event arrives: a character of 100 that
            // has lost 100 is marked dead here.
            hits.push_back({a, t, static_cast<int32_t>(hk), static_cast<int32_t>(ak), amount});
            // What the floor's removal does with a character whose health is gone.
            if (t && t->Health <= 0)
                t->IsDead = true;
        }));
        prototype->Radius = 0.5f;
        prototype->IntStats.Set(StatKind::SkillPower, 0.0);
        // Radius and stats are filled in first. Make hands this one prototype to all its
        // characters, so a test that changes it changes the hero and the enemies together.
        prototype->Initialize();
        hero = Make(OrvanEngine::Vector3(0, 0, 0));
        hero->IsHero = true;
        hero->Owner = player.get();
        hero->Name = "Hero 0";
        // The hero is entered with the owners, the player and the model, but not in the
        // battlefield's character list, where Enemy puts its characters.
        owners->active = hero.get();
        player->characters.push_back(hero);
        player->activeCharacterIndex = 0;
        model->characters.push_back(hero);
    }
    void TearDown() override
    {
        // Goes first, while the hub and the services are still registered.
        watcher->Dispose();
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when the object may not
        // have been made yet.
        if (serviceObject)
            OrvanEngine::Object::DestroyImmediate(serviceObject);
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        CombatDraws::Source() = nullptr;
        // Brings back the default hit cap in place of the 1.0e6 from SetUp, along with whatever a
        // test tuned itself.
        CombatTuning::Current() = CombatTuning();
        BuffBalance::Current() = BuffBalance();
        ModifierDefinitions::Clear();
        CharacterSeams::Reset();
        GameWorld::TearDown();
    }

    // The character joins no list; the caller holds it and decides where it belongs.
    std::shared_ptr<FieldCharacter> Make(OrvanEngine::Vector3 at)
    {
        auto c = std::make_shared<FieldCharacter>();
        c->Prototype = prototype;
        c->at = at;
        c->Health = c->maxHealth;
        return c;
    }
    // An enemy on the battlefield.
    std::shared_ptr<FieldCharacter> Enemy(OrvanEngine::Vector3 at)
    {
        auto c = Make(at);
        c->IsEnemy = true;
        field->characters.push_back(c);
        return c;
    }
    // The buff is filled in before it is added, and the same object is returned so that a test can
    // look at it later.
    BuffRef Attach(Character& target, float duration, int32_t stat = 4, float value = 1.0f)
    {
        auto b = std::make_shared<Buff>();
        b->Stat = stat;
        b->Value = value;
        b->Duration = duration;
        buffs->AddBuff(&target, b);
        return b;
    }
    // Steps the buff service alone, not the engine's frame. The default 0.125 s is exact in
    // binary, so the sums carry no rounding error: 12 frames are exactly 1.5 s and 16 exactly 2 s,
    // the durations defined in SetUp.
    void Frames(int32_t n, float dt = 0.125f, float scale = 1.0f)
    {
        for (int32_t i = 0; i < n; ++i)
            buffs->Step(dt, scale);
    }
};
} // namespace Game::test
