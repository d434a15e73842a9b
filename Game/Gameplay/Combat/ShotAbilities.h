#pragma once
// Two ability kinds: 11, the shot (a piercing projectile along the user's
// facing, or with modifier 92 an area effect at its feet), and 22, the area
// blow (one hit on every opponent within attack range). Each Create makes the
// routine the ability-use routine steps. Kind 34 defeats every opponent and
// kind 15 only waits its tuned delay.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Abilities/AbilityUseContext.h"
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
    // The level is not read.
    static OrvanEngine::Enumerator Create(Character& user, int32_t level, AbilityUseContext& context);
};

struct AreaBlowAbility
{
    static constexpr int32_t kKind = 22;
    // Kills count in the context; the level is not read.
    static OrvanEngine::Enumerator Create(Character& user, int32_t level, AbilityUseContext& context);
};

// Every opponent of the attacker on the floor takes ten times its health.
struct DefeatAll
{
    static constexpr int32_t kKind = 34;
    static OrvanEngine::Enumerator Create(Character* attacker);
};

// A wait of the tuned delay, in the frame's scaled time.
struct DelayRoutine
{
    static constexpr int32_t kKind = 15;
    static float& Seconds();
    static OrvanEngine::Enumerator Create();
};
} // namespace Game
