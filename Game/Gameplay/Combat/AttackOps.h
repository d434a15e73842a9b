#pragma once
// One close-combat attack and one shot, as operations the AI hands to the
// coroutine service:
//   coroutines.RunDelayedOn(c, std::make_shared<MeleeAttackOp>(attacker, target), 0);
//   coroutines.RunDelayedOn(c, std::make_shared<RangedAttackOp>(shooter, x, y, z), 0);
// The melee attack winds up, hits with its critical-hit rules, on-hit effects,
// push, leech and splash, recovers, and raises 17, 20 and 21. The shot waits the
// view's shot delay and launches one projectile from the pool (18, 19); its
// damage lands when the projectile hits.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
// The attack values of the configuration the two attacks read.
struct AttackTuning
{
    // The share of an attack's interval spent winding up (the rest recovers).
    float WindupShare = 0.4f;
    // The shot without a shot-delay component on the character's body.
    float DefaultShotDelay = 0.2f;
    // Where a shot leaves: above the shooter's feet and ahead of it.
    float LaunchHeight = 1.0f;
    float LaunchForward = 0.5f;
    // The projectile of every shot (its damage, critical flag and effect are the shot's).
    ProjectileSettings Shot{.kind = 3, .radius = 0.3f, .speed = 14.0f, .lifetime = 3.0f, .destroyOnHit = true, .hitType = 2};
    static AttackTuning& Current();
};

// On a character's body: how long its view takes before the shot leaves.
class ShotDelay : public OrvanEngine::MonoBehaviour
{
public:
    float seconds = 0.2f;
};

class MeleeAttackOp final : public IGameOperation
{
public:
    MeleeAttackOp(CharacterRef attacker, CharacterRef target) : m_Attacker(std::move(attacker)), m_Target(std::move(target)) {}
    OrvanEngine::Enumerator Run() override;

    // Base damage with its variance, never below 1; a critical roll only when
    // allowed or forced (no draw otherwise).
    static double ComputeDamage(Character& character, bool allowRoll, bool forceCrit, bool& isCrit);
    // share x total, halves to even, healed when above 0.
    static void HealAttacker(Character& attacker, double total, double share);

private:
    CharacterRef m_Attacker;
    CharacterRef m_Target;
};

class RangedAttackOp final : public IGameOperation
{
public:
    RangedAttackOp(CharacterRef shooter, float x, float y, float z) : m_Shooter(std::move(shooter)), m_X(x), m_Y(y), m_Z(z) {}
    OrvanEngine::Enumerator Run() override;

    // The shot's delay of the character's view.
    static float GetShotDelay(Character& shooter);

private:
    CharacterRef m_Shooter;
    float m_X = 0, m_Y = 0, m_Z = 0;
};

// A wait in game time: the frame's scaled time counts, so a pause holds it.
OrvanEngine::Enumerator GameTimeWait(float seconds);

void RegisterAttackClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
