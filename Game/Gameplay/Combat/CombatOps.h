#pragma once
// What the buffs, strikes, area effects and abilities need of the fight: a hit
// on a character, and the battlefield's searches for hostiles, opponents and
// free places. The hit goes through a replaceable step, so the fight's own hit
// operation can take it over; the built-in step takes the amount off the
// target's health (never below 0), marks it dead at 0 and raises event 16.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Battlefield;
class FloorState;

struct CombatOps
{
    using HitStep = std::function<void(Character* attacker, Character* target, int32_t hitKind, int32_t abilityKind, double amount)>;
    static HitStep& Step();
    // (attacker or none, target, hit kind, ability kind, amount).
    static void Hit(Character* attacker, Character* target, int32_t hitKind, int32_t abilityKind, double amount);
    // The built-in step.
    static void ApplyHit(Character* attacker, Character* target, int32_t hitKind, int32_t abilityKind, double amount);
};

struct BattlefieldQueries
{
    // The current floor's battlefield; none without a floor or a battlefield.
    static Battlefield* Current();
    // The other living characters of the battlefield that are not allies of the
    // character and whose edge lies within the radius of the ground point (x, z).
    static std::vector<Character*> FindHostilesInRange(Battlefield& field, Character& character, float x, float z, float radius);
    // The nearest living non-ally by centre distance minus its radius; none when there is none.
    static Character* FindNearestOpponent(Battlefield& field, Character& character);
    // Whether the ground distance between the two is at most the sum of their radii.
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
