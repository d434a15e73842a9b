#pragma once
// Two ability kinds: 11, the shot (a piercing projectile along the user's
// facing, or with modifier 92 an area effect at its feet), and 22, the area
// blow (one hit on every opponent within attack range). Each Run makes the
// routine the ability-use routine steps.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
struct ShotTuning
{
    float EnemyDamageFactor = 0.5f;
    float DamageFactor = 1.0f;
    float AreaRadius = 2.5f;
    float AreaDamageFactor = 0.5f;
    float AreaLifetime = 3.0f;
    int32_t AreaValue = 1;
    float SummonedScale = 0.75f;
    float ShotRadius = 0.4f;
    float ShotSpeed = 12.0f;
    float RecoverySeconds = 0.4f;
    float FollowUpValue = 0.5f;
    static ShotTuning& Current();
};

struct ShotAbility
{
    static constexpr int32_t kKind = 11;
    // The shot's damage for the user (never below the factor).
    static double ComputeDamage(Character& user);
    static OrvanEngine::Enumerator Run(Character* user, int32_t level, std::shared_ptr<AbilityUseRecord> record);
};

struct AreaBlowAbility
{
    static constexpr int32_t kKind = 22;
    static OrvanEngine::Enumerator Run(Character* user, int32_t level, std::shared_ptr<AbilityUseRecord> record);
};

// Every opponent of the attacker on the floor takes ten times its health.
struct DefeatAll
{
    static OrvanEngine::Enumerator Create(Character* attacker);
};
} // namespace Game
