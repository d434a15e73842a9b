#pragma once
// The ability kinds of the fight's own: each class's Create makes the routine of
// one use, which the ability-use routine runs to its end. Kinds: 1 charge, 2
// spin, 9 shockwave, 10 chain strike, 12 spin volley, 14 summon, 16 self buff,
// 29 twin buff, 30 stat buff, 31 shared routine, 32 tagged buff, 33 blast.
// They live in a namespace of their own: the older routines of the same
// names (Combat/AbilityRoutines.h) serve other kinds.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class Battlefield;

// The tuning sections of these kinds; every value is configuration.
struct AbilityKindTuning
{
    struct Character
    {
        float AimRange = 8, DashSpeed = 22, Drag = 3, HitRadius = 1.5f, PushFactor = 0.3f, StrikeFactor = 1.5f, DamageFactor = 1.5f,
              EndPushFactor = 6, StrongPushFactor = 10;
        int32_t SummonLimit = 2;
    } CharacterSection;
    struct Hero
    {
        float ChargeDamageFactor = 2, SpinDamageFactor = 0.5f, ChainFactor = 1.2f;
    } HeroSection;
    struct Chain
    {
        float ValueA = 1.5f, ValueB = 0.25f, AimRange = 10, Speed = 24, Radius = 8, LargerRadius = 12, Factor = 1, Drag = 3, StrikeRadius = 1.5f,
              PushFactor = 0.2f, RepeatFactor = 0.8f, JumpInterval = 0.25f;
        int32_t StrikeCount = 5;
    } ChainSection;
    struct Shockwave
    {
        float DamageFactor = 1.2f, Radius = 4, Force = 8, Recovery = 0.5f;
    } ShockwaveSection;
    struct Spin
    {
        float Duration = 2, LongDuration = 3, Radius = 3, ExtendedMinimumDuration = 3, BuffExtension = 1, OtherDamageFactor = 1, KnockbackForce = 6;
        int32_t HitCount = 4, ExtendedMinimumHitCount = 6;
        bool Visual = true;
    } SpinSection;
    struct Volley
    {
        float Duration = 1, Arc = 60, AimOffset = 0, RangeMin = 0.9f, RangeMax = 1.1f, DamageFactor = 1, AfterPause = 0.3f;
        int32_t Count = 5, ProjectileKind = 1, PayloadValue = 0;
    } VolleySection;
    struct Summon
    {
        float Range = 8, DashDistance = 3, Interval = 0.2f, FinalWait = 0.3f;
        int32_t Count = 1, SpawnParameter = 1;
        std::string Prototype = "imp";
    } SummonSection;
    struct Buff
    {
        float Value = 0.25f, SecondValue = 0.25f, Duration = 5;
    } SelfBuffSection, TwinBuffSection, StatBuffSection, TaggedBuffSection;
    struct Blast
    {
        float DamageFactor = 1, AreaA = 3, AreaB = 1, Lifetime = 3, BackDistance = 2;
        std::string Prefab;
    } BlastSection;
    struct Patterns
    {
        float RainInterval = 0.5f, RainRadius = 4, WaveInterval = 0.4f, InnerRadius = 1, RingOuterRadius = 5, CompanionRingFactor = 0.5f, ConeAngle = 60,
              ConeOuterRadius = 6;
        int32_t RingCount = 3, RingProjectiles = 8, ConeCount = 3, ConeProjectiles = 5;
    } PatternSection;
    // The fixed id of the tagged buff (kind 32) and the link tag of a summoned minion.
    std::string TaggedBuffId = "tagged ability buff";
    std::string SummonLinkTag = "summon link";
    int32_t DashLayer = 13;
    float FollowUpFactor107 = 0.5f, FollowUpFactor119 = 0.25f;

    static AbilityKindTuning& Current();
};

namespace AbilityKinds
{
using Factory = std::function<OrvanEngine::Enumerator(Game::Character& user, int32_t level, AbilityUseContext& context)>;
// Puts these kinds' factories into the ability-use routine's table.
void AddTo(std::map<int32_t, Factory>& table);

// One shot of the spin volley: where it leaves, where it heads, and its payload's values.
struct VolleyShot
{
    OrvanEngine::Vector3 origin{}, direction{};
    double damage = 0;
    float value = 0;
    int32_t projectileKind = 0, payloadValue = 0;
};

// What the routines reach of the fight beyond the battlefield; tests replace them.
struct Seams
{
    // Takes a projectile from the pool and launches it with the shot's payload.
    static std::function<void(Game::Character& user, const VolleyShot& shot)>& Launch();
    // The area strike shown at a point.
    static std::function<void(Game::Character& user, int32_t kind, OrvanEngine::Vector3 point, float radius)>& AreaStrike();
    // A delayed extra hit of the user's.
    static std::function<void(Game::Character& user, double amount)>& ExtraDamage();
    static void Reset();
};

struct ChargeAbility
{
    static void Aim(Game::Character& user, AbilityUseContext& context);
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level, AbilityUseContext& context);
};
struct ShockwaveAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level, AbilityUseContext& context);
};
struct ChainStrikeAbility
{
    struct Damage
    {
        double base = 0, factor = 0, total = 0, bonus = 0, amount = 0;
        int32_t extraCount = 0, strikeCount = 0;
    };
    static void Aim(Game::Character& user, AbilityUseContext& context);
    static std::vector<Game::Character*> FindTargets(Game::Character& user, Battlefield& field);
    static Damage ComputeDamage(Game::Character& user);
    static void ApplyOnHitEffects(Game::Character& attacker, Game::Character& target);
    // The jump's target index into a list of count targets (the first jump takes the second).
    static int32_t NextIndex(int32_t jump, int32_t count) { return count <= 0 ? -1 : (jump + 1) % count; }
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level, AbilityUseContext& context);
};
struct SpinAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level, AbilityUseContext& context);
};
struct SpinVolleyAbility
{
    // The fan's directions: the start direction turned by arc / 2 - spacing x i degrees.
    static std::vector<OrvanEngine::Vector3> FanDirections(OrvanEngine::Vector3 start, int32_t count, float arc);
    static OrvanEngine::Enumerator Create(Game::Character& user);
};
struct SummonAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level);
    static void Summon(Game::Character& owner, const AbilityEntryRef& entry, int32_t limit, OrvanEngine::Vector3 position);
};
struct SelfBuffAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level);
};
struct TwinBuffAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level);
};
struct StatBuffAbility
{
    static constexpr int32_t kStat = 181;
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level);
};
struct SharedRoutineAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level, AbilityUseContext& context);
};
struct TaggedBuffAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level);
};
struct BlastAbility
{
    static OrvanEngine::Enumerator Create(Game::Character& user, int32_t level);
};
} // namespace AbilityKinds
} // namespace Game
