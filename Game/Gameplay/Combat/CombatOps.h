#pragma once
// The fight's damage resolution and what the buffs, strikes, area effects and
// abilities need of the battlefield. Every hit goes through CombatOps::ApplyHit:
// resistances, avoidance, a one-time last stand, per-hit caps, health rounded
// half to even, and event 16 that the views, the removal and the AI listen to.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Battlefield;
class FloorState;
class Buff;
class HitRecord;

// The configuration's combat values (the defaults are the sample game's).
struct CombatTuning
{
    // The static game settings' switch: no hit deals damage.
    bool NoDamage = false;
    // A shielded target (buff 181) hit by an area hit gets two buffs of these kinds and values.
    float ShieldFirstValue = 0.25f;
    float ShieldSecondValue = 0.25f;
    float BuffDuration = 3.0f;
    // Avoidance chances never exceed this.
    float ChanceCap = 0.75f;
    // A hit on one of the player's characters takes at most this share of its maximum health.
    float PerHitCapFactor = 0.5f;
    // The last stand pushes the opponents within A x B away by Push.
    float LastStandRadiusA = 2.0f;
    float LastStandRadiusB = 1.5f;
    float LastStandPush = 12.0f;
    // The melee attack's values.
    float DamageVariance = 0.1f;
    float EnemyCritChanceFlagged = 0.1f;
    float EnemyCritChanceOther = 0.05f;
    float StrongPushMin = 30.0f, StrongPushMax = 40.0f;
    float PushMin = 15.0f, PushMax = 25.0f;
    int32_t FirstDropMin = 1, FirstDropMax = 3;
    int32_t SecondDropMin = 1, SecondDropMax = 3;
    float SwingRadius = 1.5f;
    // The factor on the player's side's raw damage for the floor's level and the
    // player's level record; the balance fills it in.
    std::function<double(FloorState& floor)> PlayerDamageScale;

    static CombatTuning& Current();
};

// The uniform draws of the fight; the engine's random numbers unless a caller
// installs a sequence of its own.
struct CombatDraws
{
    // [0, 1].
    static float Uniform();
    // [min, max].
    static float Range(float min, float max);
    static int32_t RangeInclusive(int32_t min, int32_t max);
    static std::function<float()>& Source();
};

// The player's own characters (not its companions); the player's side is the hero flag.
inline bool IsPlayerOwned(const Character& c) { return c.Owner != nullptr && !c.IsCompanion; }
// A multiple of n counts; a multiple of 0 is only 0.
inline bool IsMultipleOf(int32_t counter, int32_t n) { return n == 0 ? counter == 0 : counter % n == 0; }
// Rounded to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double v);
int32_t RoundHalfEvenToInt(double v);

// What one hit reads of its target's modifiers. An enemy's or a companion's
// modifiers are one list, walked once here into a small table by id (and, when
// asked, the defence against one category); a hero's come from its owner and
// its equipment and are asked of the character itself.
class HitModifierTable
{
public:
    // The ids a hit reads; any other id is asked of the character.
    static constexpr std::array<int32_t, 17> kIds{1, 29, 30, 32, 33, 34, 41, 134, 137, 140, 141, 142, 145, 171, 178, 182, 184};

    explicit HitModifierTable(Character& character) : HitModifierTable(character, false, 0) {}
    HitModifierTable(Character& character, int32_t defenceCategory) : HitModifierTable(character, true, defenceCategory) {}

    // Character::GetModifier, Character::GetTotalBonus and Character::GetCategoryDefence.
    float Modifier(int32_t id) const
    {
        const int32_t slot = m_Gathered ? SlotOf(id) : -1;
        if (slot < 0)
            return m_Character->GetModifier(id);
        return m_Filled & (1u << slot) ? m_Sum[static_cast<size_t>(slot)] : 0.0f;
    }
    int32_t Bonus(int32_t id) const
    {
        const int32_t slot = m_Gathered ? SlotOf(id) : -1;
        if (slot < 0)
            return m_Character->GetTotalBonus(id);
        return m_Filled & (1u << slot) ? m_Count[static_cast<size_t>(slot)] : 0;
    }
    // Only the category given at construction.
    float Defence() const { return m_Defence; }
    // Character::GetCategoryAttackBonus, an enemy's or a companion's list walked inline.
    static float AttackBonus(Character& attacker, int32_t category)
    {
        const ModifierSet* set = attacker.IsEnemy ? &attacker.OwnModifiers : attacker.IsCompanion ? &attacker.GrantedModifiers : nullptr;
        if (!set)
            return attacker.GetCategoryAttackBonus(category);
        float sum = 0;
        for (const IdValuePair& e : set->Entries)
            if (ModifierDefinitions::Require(e.id).AttackCategory == category)
                sum += e.value;
        return sum;
    }

private:
    HitModifierTable(Character& character, bool withCategory, int32_t category);
    static constexpr std::array<int8_t, 256> kSlots = [] {
        std::array<int8_t, 256> table{};
        table.fill(-1);
        for (size_t i = 0; i < kIds.size(); ++i)
            table[static_cast<size_t>(kIds[i])] = static_cast<int8_t>(i);
        return table;
    }();
    static int32_t SlotOf(int32_t id) { return id >= 0 && id < 256 ? kSlots[static_cast<size_t>(id)] : -1; }

    Character* m_Character;
    bool m_Gathered = false;
    float m_Defence = 0;
    // A slot is read only once its bit is set: a hit fills few of them, and
    // nothing clears the rest.
    uint32_t m_Filled = 0;
    std::array<float, kIds.size()> m_Sum;
    std::array<int32_t, kIds.size()> m_Count;
};

// Inline in the hit: a call's set-up costs as much as the walk of a short list.
inline HitModifierTable::HitModifierTable(Character& character, bool withCategory, int32_t category) : m_Character(&character)
{
    // The routing of Character's queries: an enemy reads its own list, a companion its granted one.
    const ModifierSet* set = character.IsEnemy ? &character.OwnModifiers : character.IsCompanion ? &character.GrantedModifiers : nullptr;
    if (!set)
    {
        if (withCategory)
            m_Defence = character.GetCategoryDefence(category);
        return;
    }
    m_Gathered = true;
    // Entries are summed in list order, as the queries sum them.
    for (const IdValuePair& e : set->Entries)
    {
        if (withCategory && ModifierDefinitions::Require(e.id).DefenceCategory == category)
            m_Defence += e.value;
        const int32_t slot = SlotOf(e.id);
        if (slot < 0)
            continue;
        const uint32_t bit = 1u << slot;
        const size_t i = static_cast<size_t>(slot);
        if (m_Filled & bit)
        {
            m_Sum[i] += e.value;
            ++m_Count[i];
        }
        else
        {
            // 0 + value, as the queries start their sums.
            m_Sum[i] = 0.0f + e.value;
            m_Count[i] = 1;
            m_Filled |= bit;
        }
    }
}

struct CombatOps
{
    static constexpr int32_t kLastStandBonus = 171;
    // (attacker or none, target, critical, hit type, source kind, amount).
    static void ApplyHit(Character* attacker, Character* target, bool critical, int32_t type, int32_t sourceKind, double amount);
    // The same, not critical.
    static void Hit(Character* attacker, Character* target, int32_t type, int32_t sourceKind, double amount)
    {
        ApplyHit(attacker, target, false, type, sourceKind, amount);
    }
    // A buff of the kind and value, lasting the tuning's buff duration.
    static std::shared_ptr<Buff> CreateBuffRecord(int32_t kind, float value);
    // The shared reference the battlefield or the party holds for the character; none if neither does.
    static CharacterRef FindRef(const Character* character);
    // A character's defeat and its bookkeeping: dead, its collider off, reset
    // with its skill effects; counted by the floor, the floor's mode run or the
    // killer's owner; forgotten by every target and area effect; event 13, and
    // event 36 when a killer ends the last enemy outside a mode run.
    static void Defeat(Character* victim, Character* killer, bool flag, int32_t value);
    // A swing of one of the player's own characters touches the floor's scene
    // objects within the radius (flat distance): each gets the message
    // "OnTouched" (no receiver needed). Any other attacker touches nothing.
    // Returns how many were touched.
    static int32_t TouchSceneObjects(Character* attacker, OrvanEngine::Vector3 position, float radius);
    // A fight goes on while the floor's battlefield holds a living follower-kind character.
    static bool IsFightActive();
    // The attacker's hit effects (modifier kind 109) reach the victim, only while a fight goes on.
    static void ApplyHitEffects(const HitRecord& hit);
    static constexpr int32_t kHitEffectKind = 109;
};

void DefeatCharacterNow(CharacterRef victim, CharacterRef killer, bool flag, int32_t value);
using DefeatCharacterOperation = ImmediateOperation<&DefeatCharacterNow, CharacterRef, CharacterRef, bool, int32_t>;

// The hit as an operation object (deferred and console use). The console form:
// the first character of the battlefield hits the floor's active character for
// the amount in word 1.
class ApplyHitOp final : public IGameOperation
{
public:
    ApplyHitOp(CharacterRef attacker, CharacterRef target, double amount, int32_t critical, int32_t type, int32_t sourceKind)
        : m_Attacker(std::move(attacker)), m_Target(std::move(target)), m_Amount(amount), m_Critical(critical), m_Type(type), m_SourceKind(sourceKind)
    {
    }
    explicit ApplyHitOp(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    CharacterRef m_Attacker;
    CharacterRef m_Target;
    double m_Amount = 0;
    int32_t m_Critical = 0;
    int32_t m_Type = 0;
    int32_t m_SourceKind = 0;
};

// Moves a character to a free spot near a wanted position: it stands busy, waits
// the delay, fades out with a spin (event 93), is put on the spot at full
// health, fades in (event 94) and is free again with no target.
class RelocateCharacterOp final : public IGameOperation
{
public:
    RelocateCharacterOp(CharacterRef character, float x, float y, float z, float delay)
        : m_Character(std::move(character)), m_X(x), m_Y(y), m_Z(z), m_Delay(delay)
    {
    }
    OrvanEngine::Enumerator Run() override;

private:
    CharacterRef m_Character;
    float m_X, m_Y, m_Z;
    float m_Delay;
};

struct BattlefieldQueries
{
    // The current floor's battlefield; none without a floor or a battlefield.
    static Battlefield* Current();
    // Battlefield::FindOpponentsInRange.
    static std::vector<Character*> FindHostilesInRange(Battlefield& field, Character& character, float x, float z, float radius);
    // The same as the battlefield's own handles, for callers whose hits may remove characters.
    static std::vector<CharacterRef> FindHostileRefsInRange(Battlefield& field, Character& character, float x, float z, float radius);
    // Battlefield::FindNearestEnemy without the line-of-sight filter.
    static Character* FindNearestOpponent(Battlefield& field, Character& character);
    // Whether the two bodies touch: the flat distance at most the sum of both radii
    // (a dash ends there; Battlefield::IsInReach is the attack's reach instead).
    static bool IsInReach(Character& a, Character& b);
    // The living characters of the battlefield other than the character (any side
    // when anySide, else those of its side).
    static int32_t CountRelated(Battlefield& field, Character& character, bool anySide);
    // A free spot around the centre (the battlefield's ring search on its obstacle layer).
    static OrvanEngine::Vector3 FindFreePosition(Battlefield& field, OrvanEngine::Vector3 centre, OrvanEngine::Vector3 direction, float radius, float step,
                                                 float largestDistance);
};

// Ground-plane helpers: height set to 0.
OrvanEngine::Vector3 Flatten(OrvanEngine::Vector3 v);
float FlatDistance(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b);
// From a to b on the ground plane, unit length (zero when they meet).
OrvanEngine::Vector3 FlatDirection(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b);
float CharacterDistance(const Character& a, const Character& b);
} // namespace Game
