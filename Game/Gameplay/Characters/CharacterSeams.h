#pragma once
// What characters read of the classes of other subsystems: the player that owns
// heroes and companions, the floor being played, the level curve and the
// balance's item and growth values, and the tuning of the stat formula. The
// owning subsystems publish the interfaces here; an interface nobody has
// published reads as the null-reference error where a rule needs it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Items/ModifierSet.h"

namespace Game
{
class Character;
class Player;
class FloorState;
class ItemStack;
class ItemCollection;
class EquipmentSlot;
enum class StatKind : int32_t;

// The owner's modifier sources (its perks, its selection's bonus) for a character.
class IOwnerFacts
{
public:
    virtual ~IOwnerFacts() = default;
    virtual Character* GetActiveCharacter(Player& player) = 0;
    // The level at which the stack counts for the character's stats.
    virtual int32_t GetItemLevel(Player& player, const ItemStack& stack) = 0;
    virtual int32_t CountModifiers(Player& player, int32_t id, Character& character) = 0;
    virtual float SumModifiers(Player& player, int32_t id, Character& character) = 0;
    virtual float SumMatching(Player& player, ModifierKey kind, int32_t key, Character& character) = 0;
    virtual int32_t CountMatching(Player& player, ModifierKey kind, int32_t key, Character& character) = 0;
    virtual bool HasMatching(Player& player, ModifierKey kind, int32_t key, Character& character) = 0;
    virtual void CollectModifiers(Player& player, int32_t id, std::vector<ModifierRecord>& list, Character& character) = 0;
    // The active boss hunt run's equipment and collection; null without a run.
    virtual std::vector<std::shared_ptr<EquipmentSlot>>* GetRunEquipment(Player& player) = 0;
    virtual ItemCollection* GetRunItems(Player& player) = 0;
    // The statistics value the floor factor looks at.
    virtual double GetStatisticsValue(Player& player) = 0;
    // The character of the current entry of the player's companion selection; none without one.
    virtual Character* GetSelectionCharacter(Player&) { return nullptr; }
};

class IFloorFacts
{
public:
    virtual ~IFloorFacts() = default;
    virtual bool HasModifier(FloorState& floor, int32_t kind) = 0;
    virtual int32_t GetFloorNumber(FloorState& floor) = 0;
    // Living enemies on the floor's battlefield.
    virtual int32_t CountActiveCharacters(FloorState& floor) = 0;
    virtual bool IsStandardFloor(FloorState& floor) = 0;
};

// The level curve's health and attack for a non-hero.
class ILevelCurve
{
public:
    virtual ~ILevelCurve() = default;
    virtual double GetHealth(Character& character) = 0;
    virtual double GetAttack(Character& character) = 0;
};

// The balance values the stats read.
class ICharacterBalance
{
public:
    virtual ~ICharacterBalance() = default;
    // An equipped item's stat value (item kind 1 attack, 2 health, 3 skill power).
    virtual double GetItemStatValue(int32_t itemKind, int32_t level, int32_t bonusLevels) = 0;
    // An enemy's health factor on a floor (1 unless configured and the value is not positive).
    virtual double GetFloorFactor(int32_t floorNumber, double statisticsValue) = 0;
    virtual double GetGrowthValue(int32_t key, int32_t level, int32_t extraLevels) = 0;
    virtual int32_t GetRankCap() = 0;
};

// The buff service's answers for a character.
class IBuffQueries
{
public:
    virtual ~IBuffQueries() = default;
    virtual float GetStatBonus(Character& character, StatKind stat) = 0;
    virtual bool HasEffect(Character& character, int32_t effectId) = 0;
    virtual float GetCooldownBonus(Character& character, int32_t abilityKind) = 0;
    virtual void ApplyEffect(Character& target, int32_t id, int32_t key, Character& source, float duration, double amount) = 0;
};

// Ability definitions by ability kind (cooldowns, movement).
struct AbilityDefinition
{
    int32_t Kind = 0;
    float StandardCooldown = 0;
    float EnemyCooldown = 0;
    bool LocksMovement = false;
    bool Blocks = false;
};

// The stat formula's tuning (configuration sections and constants).
struct CharacterTuning
{
    float CompanionAttackRateFactor = 1.0f;
    float CompanionAttackFactor = 0.5f;
    float CompanionMoveSpeedFactor = 1.0f;
    float CompanionThreatFactor = 0.5f;
    float CrowdFactor = 1.1f;
    std::string CrowdName = "swarm";
    float SplashFraction = 0.3f;
    float SplashRadius = 2.0f;
    float BonusHealth = 0.1f;
    float BonusAttack = 0.1f;
    float EffectAttackRateBonus = 0.2f;
    float EffectHealthBonus = 0.2f;
    bool CooldownOverride = false;
    std::string NamedPrototype = "Sentinel";
    // Balance values of the stats' formulas.
    double GainFactor = 1.0;
    double SecondFactor = 1.0;
    int32_t StateReferenceCount = 7;
    // A hero's definition progress is its state-service count over this.
    static constexpr int32_t kProgressDivisor = 7;
    // The strike section: amount factor, first and second values, count.
    float StrikeAmountFactor = 1.0f;
    float StrikeFirstValue = 0.25f;
    float StrikeSecondValue = 0.5f;
    int32_t StrikeCount = 1;
    // The levels whose item counts Character::SumStatRange adds, inclusive, and
    // the factor Character::GetRangeValue scales that sum by.
    int32_t StatRangeFirst = 1;
    int32_t StatRangeLast = 10;
    double RangeFactor = 1.0;

    static constexpr float kAttackRateCap = 6.0f;
    static constexpr float kCritChanceCap = 0.5f;
    static constexpr float kActiveHeroCooldownFloor = 2.0f;
    static constexpr float kFarDistance = 12.0f;
    static constexpr float kActionTimerSeconds = 0.18f;
};

struct CharacterSeams
{
    static std::shared_ptr<IOwnerFacts>& Owners();
    static std::shared_ptr<IFloorFacts>& Floors();
    static std::shared_ptr<ILevelCurve>& LevelCurve();
    static std::shared_ptr<ICharacterBalance>& Balance();
    static CharacterTuning& Tuning();
    static std::vector<AbilityDefinition>& Abilities();
    // None for a kind without a definition.
    static const AbilityDefinition* FindAbility(int32_t kind);
    // The built-in balance and tuning back; the other seams cleared.
    static void Reset();
};
} // namespace Game
