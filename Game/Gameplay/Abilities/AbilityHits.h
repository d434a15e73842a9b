#pragma once
// The one way the abilities and perks hit a character: the fight's hit with
// its critical flag, hit type and source kind.
#include <cstdint>

namespace Game
{
class Character;

void AbilityHit(Character* attacker, Character* target, bool critical, int32_t type, int32_t sourceKind, double amount);
} // namespace Game
