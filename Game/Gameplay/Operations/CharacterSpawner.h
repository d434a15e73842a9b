#pragma once
// Every character that takes part in a floor is made here from a record its
// caller fills: a pooled character takes the prototype (or a template
// character's progression), its controller is sized, it wears its kind's look,
// it is placed, tagged and layered, and it joins the party (inactive) or the current battlefield
// (active). Events 9 (identity set) and 10 (ready) are raised.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/GameObject.h"

namespace OrvanEngine
{
class CharacterController;
}

namespace Game
{
class CharacterPrototype;
class Player;

struct SpawningData
{
    std::shared_ptr<CharacterPrototype> Prototype;
    // When set the new character copies its progression instead of using the prototype.
    Character* Template = nullptr;
    int32_t Level = 0;
    float PositionX = 0, PositionY = 0, PositionZ = 0;
    float RotationX = 0, RotationY = 0, RotationZ = 0, RotationW = 1;
    uint8_t Hero = 0;
    uint8_t Companion = 0;
    uint8_t SecondCompanion = 0;   // a summoned companion: its attack follows the hero's
    uint8_t Enemy = 0;             // the controller is 1.5 times as wide
    uint8_t EnemyVariant1 = 0, EnemyVariant2 = 0, EnemyVariant3 = 0;   // each also makes it an enemy
    uint8_t Party = 0;             // joins the party, inactive
    uint8_t Extra = 0;
    // Above 0: the share of full health it starts with.
    float HealthFactor = 0;
    // Above 0: seconds until it expires.
    float Lifetime = 0;
    std::shared_ptr<void> ExtraReference;
    // When set: the bonus of each of this player's socketed runestones whose
    // ability the player's active character has joins the new character's
    // granted modifiers.
    Player* AbilityOwner = nullptr;
    // Added to the new character's own and fallback modifier lists (a spawn
    // batch's modifier sources and extras).
    ModifierSet OwnModifiers, FallbackModifiers;
    // A record drawn at random (a batch's boss) and the two values of its draw.
    uint8_t Random = 0;
    int32_t RandomA = 0, RandomB = 0;
    // Float stats the new character has in place of its prototype's (a batch's
    // stat on all of its records).
    OrderedDict<StatKind, float> FloatStats;
};

// The character controller on a character's body: sized and enabled (the
// engine form adds one where the body has none).
class ICharacterBodies
{
public:
    virtual ~ICharacterBodies() = default;
    virtual void SizeController(const OrvanEngine::Ref<OrvanEngine::GameObject>& body, float radius, float height) = 0;
    // The mover's: the body's controller as it wakes (none by default), whether the
    // body's controller is there and enabled, and a move by it.
    virtual OrvanEngine::Ref<OrvanEngine::CharacterController> AddController(const OrvanEngine::Ref<OrvanEngine::GameObject>& body);
    virtual bool IsControllerEnabled(const OrvanEngine::Ref<OrvanEngine::GameObject>& body);
    virtual void Move(const OrvanEngine::Ref<OrvanEngine::GameObject>& body, OrvanEngine::Vector3 step);

    // The engine form unless a test sets another.
    static std::shared_ptr<ICharacterBodies>& Current();
};

class CharacterSpawner final : public IGameOperation
{
public:
    static constexpr const char* kHeroIdPattern = "Hero";
    static constexpr const char* kOtherIdPattern = "Unit";
    static constexpr const char* kObjectNamePrefix = "Character ";
    static constexpr const char* kCompanionTag = "Companion";
    static constexpr const char* kHeroTag = "Player";
    static constexpr const char* kOtherTag = "Enemy";
    static constexpr uint32_t kCompanionHitMask = 0x20000001u;
    static constexpr uint32_t kHeroHitMask = 0xE0000001u;
    static constexpr uint32_t kOtherHitMask = 0xC0000001u;
    static constexpr float kEnemyRadiusFactor = 1.5f;
    static constexpr float kControllerHeight = 4.0f;

    // The routine does nothing: the spawner is used through its static workers.
    OrvanEngine::Enumerator Run() override;

    // No record argument is checked: a record without template and prototype,
    // an empty pool, no game model or (outside the party) no current
    // battlefield is the null-reference error.
    static CharacterRef Spawn(const SpawningData& data);
    // A party copy of a hero: the hero as template, its level, the hero and party flags.
    static SpawningData CreateSpawningDataFor(Character& character);
    // The spawns of this run so far (the id texts' numbers).
    static int32_t& SpawnCount();
};
} // namespace Game
