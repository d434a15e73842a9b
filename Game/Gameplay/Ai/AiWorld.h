#pragma once
// What the AI behaviours ask of the fight and what they start in it: the
// battlefield's searches for opponents, the reach and line-of-sight tests,
// free points, and the attack operations and ability uses. The attacks and
// abilities are slots their owners fill (none filled: no attack or ability
// starts); line of sight is a slot too, by default a line cast against the
// obstacle layers.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Battlefield;
class Character;
class FloorState;

struct AiWorld
{
    // The current floor state and its battlefield; none: the null-reference error.
    static FloorState& Floor();
    static Battlefield& Field();
    // The nearest living opponent by centre distance less its radius (earlier in the list on a tie).
    static Character* FindNearestEnemy(Character& character, bool requireLineOfSight);
    // The living opponent with the largest threat (stat 10).
    static Character* FindStrongestEnemy(Character& character);
    // Living opponents whose edge lies within the radius of the centre.
    static std::vector<Character*> FindOpponentsInRange(Character& character, OrvanEngine::Vector3 centre, float radius);
    // Flat distance at most the attack range plus the target's radius.
    static bool IsInReach(Character& character, Character& target);
    static bool HasLineOfSight(Character& character, Character& target);
    static OrvanEngine::Vector3 FindFreePointNear(OrvanEngine::Vector3 point, float largestDistance, float radius = 1.0f, float step = 1.0f);
    // Characters not removed whose enemy flag is set.
    static int32_t CountActiveCharacters();
    // Others, not removed, allied to the character, without the enemy flag.
    static int32_t CountAllies(Character& character);

    static OrvanEngine::Vector3 PositionOf(const Character& character);
    static OrvanEngine::Vector3 ForwardOf(const Character& character);
    static float Distance(const Character& a, const Character& b);
    static bool IsRanged(const Character& character);
    // The status-effect set is not empty.
    static bool IsDisabled(const Character& character);

    using LineOfSightQuery = std::function<bool(Character& from, Character& to)>;
    static LineOfSightQuery& LineOfSight();

    // Which of the four sides, 2 * IsHero + SwitchedSide, hold the character's opponents
    // (affected: the status watcher's say that it has no allies).
    static std::array<bool, 4> OpponentSides(const Character& character, bool affected);

private:
    // Each living opponent of the character in the field's order.
    template <class Visit>
    static void ForEachOpponent(Character& character, Visit&& visit);
};

struct AiActions
{
    using MeleeStart = std::function<GameOperationRef(Character& attacker, Character& target)>;
    using RangedStart = std::function<GameOperationRef(Character& attacker, OrvanEngine::Vector3 point)>;
    // (user, ability kind, target or none, duration; -1: the definition's own).
    using AbilityUse = std::function<void(Character& user, int32_t kind, Character* target, float duration)>;
    // (character, point, argument): a character far behind its escort point.
    using CatchUp = std::function<void(Character& character, OrvanEngine::Vector3 point, float argument)>;
    static MeleeStart& Melee();
    static RangedStart& Ranged();
    static AbilityUse& UseAbility();
    static CatchUp& CatchUpRequest();

    // Runs the operation on the character's mover and keeps its handle as the
    // running action; false when no operation is published.
    static bool StartMelee(Character& attacker, Character& target);
    static bool StartRanged(Character& attacker, OrvanEngine::Vector3 point);
    static void Use(Character& user, int32_t kind, Character* target, float duration);
};
} // namespace Game
