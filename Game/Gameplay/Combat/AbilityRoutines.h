#pragma once
// Ability routines: what a character's ability of a kind does once the
// ability-use routine starts it. Each class's Run makes the routine; the routine
// does its work as it is advanced (one step a frame, or a fixed step where it
// moves the caster). Kinds: 3 self buff, 4 heal, 5 impact, 6 shockwave, 13
// pull, 27 blast, 7 dash, 8 leap, 26 charge, 17 idle, 18 guard, 19/23/24/25
// summon, 20 split, 21 retreat.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
// What the ability-use routine hands down: the character it names, whether a
// target was taken, and the kills the ability made.
struct AbilityUseRecord
{
    Character* Subject = nullptr;
    int32_t TargetFlag = 0;
    int32_t KillCount = 0;
};

// The tuning sections the routines read.
struct AbilityTuning
{
    struct Area
    {
        float PushSpeed = 6, Radius = 3, DamageFactor = 1, Duration = 1, DefaultAmount = 0.1f, BuffValue = 0.5f, BuffDuration = 5, ReactionRadius = 4;
    };
    Area SelfBuff, Heal{.DamageFactor = 0.25f}, Impact, Shockwave, Pull{.PushSpeed = 8, .Radius = 6, .Duration = 1.0f}, Blast;
    struct Dash
    {
        float Range = 6, DamageFactor = 1.5f, Speed = 20, KnockbackForce = 4, StrikePoint = 0.5f;
    } DashSection;
    struct Leap
    {
        float Speed = 15, Damping = 4, Wait = 0.5f;
    } LeapSection, RetreatSection;
    struct Charge
    {
        float DamageFactor = 2, Speed = 25, KnockbackForce = 6;
    } ChargeSection;
    struct Guard
    {
        float Duration = 3;
        int32_t BuffValue = 1;
    } GuardSection;
    float SplitHealthFactor = 0.5f;
    struct SummonEntry
    {
        int32_t Kind = 0;
        bool Wait = false;
        int32_t SideMode = 0;
        int32_t Count = 1;
        float HealthScale = 1;
    };
    struct Summon
    {
        int32_t Limit = 12;
        float Scatter = 2;
        std::vector<std::pair<int32_t, std::vector<int32_t>>> CategoryMap;
        std::vector<SummonEntry> Entries;
    } SummonSection;
    float PerkFactor115 = 0.5f;
    float PerkDuration118 = 1.0f;
    float PerkDuration86 = 1.5f;
    std::string LeapPrototype = "imp";
    int32_t DashLayer = 13;

    static AbilityTuning& Current();
};

// What the routines reach of the fight; tests replace them.
struct AbilitySeams
{
    // Pushes the target along the velocity (a knock-back on the target's mover).
    static std::function<void(Character& target, OrvanEngine::Vector3 velocity)>& Push();
    // A delayed follow-up hit of the caster's.
    static std::function<void(Character& caster, double damage, float delay)>& FollowUp();
    static std::function<CharacterRef(const SpawningData& data)>& Spawn();
    // The summoned prototype of a side and category on the current floor; none when there is none.
    static std::function<std::shared_ptr<CharacterPrototype>(int32_t side, int32_t category)>& PickSummon();
    // Starts a character action (the combat service's).
    static std::function<void(Character& caster, int32_t action)>& StartAction();
    static void Reset();
};

struct SelfBuffAbility { static OrvanEngine::Enumerator Run(Character* caster); };
struct HealAbility { static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record); };
struct ImpactAbility { static OrvanEngine::Enumerator Run(Character* caster); };
struct ShockwaveAbility { static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record); };
struct PullAbility { static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record); };
struct BlastAbility
{
    static constexpr double kDefaultAmount = -0.12345679;
    static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record);
    static void Blast(Character& caster, double amount, AbilityUseRecord* record);
    // The same blast at a point: with a caster its hostiles there, without one (a
    // corpse going off) every living character within the radius.
    static void BlastAt(OrvanEngine::Vector3 centre, double amount, Character* caster, AbilityUseRecord* record);
};
struct DashAbility { static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record); };
struct LeapAbility { static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record); };
struct ChargeAbility { static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record); };
struct IdleAbility { static OrvanEngine::Enumerator Run(Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record); };
struct GuardAbility { static OrvanEngine::Enumerator Run(Character* caster); };
struct SplitAbility { static OrvanEngine::Enumerator Run(Character* caster); };
struct RetreatAbility { static OrvanEngine::Enumerator Run(Character* caster); };
struct SummonAbility
{
    static OrvanEngine::Enumerator CreateRoutine(int32_t summonKind, Character* caster, std::shared_ptr<AbilityUseRecord> record);
    static int32_t GetSummonCategory(int32_t categoryNumber);
    static OrvanEngine::Enumerator Run(int32_t summonKind, Character* caster, int32_t level, std::shared_ptr<AbilityUseRecord> record);
};
} // namespace Game
