#pragma once
// The record one use of an ability shares between the ability-use routine, the
// aiming step and the kind's own routine, and the definition fields the use and
// the cooldowns read of a kind's skill-table row.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Gameplay/Combat/GameplayRelays.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
struct SkillDefinition;

// Handed to the events of the use (27 to 30) as their object argument; the
// multi-kill relay reads the kills of the ended use (30) through the tally.
class AbilityUseContext final : public OrvanEngine::ScriptObject, public IKillTally
{
public:
    int32_t get_KillCount() const override { return KillCount; }
    // Set by the aiming step when there is nothing to do: the use ends before it starts.
    bool Cancelled = false;
    bool Killed = false;
    bool Critical = false;
    OrvanEngine::Vector3 LastKillPosition{};
    int32_t TargetCount = 0;
    OrvanEngine::Vector3 AimDirection{};
    float Speed = 0;
    float Acceleration = 0;
    Character* Target = nullptr;
    int32_t KillCount = 0;
    // What the routines of the older kinds read and count their kills in; the
    // use adds its kills to KillCount when the kind's routine has ended.
    std::shared_ptr<AbilityUseRecord> Record = std::make_shared<AbilityUseRecord>();
};

// Equality of ability kinds by value (the use counts are keyed by it).
struct AbilityKindComparer
{
    bool operator()(int32_t a, int32_t b) const { return a == b; }
    size_t operator()(int32_t kind) const { return static_cast<size_t>(kind); }
};

// What the use and the cooldowns read of a kind's skill-table row: the
// countdown is the cooldown, values 3 and 4 the use durations of characters
// without and with the enemy flag, the sort key the display order, flag 1
// makes the ability exclusive. The table has no group column: each kind is its
// own cooldown group.
struct AbilityDefinitions
{
    // The row of the kind; none when the table or the row is missing.
    static const SkillDefinition* Find(int32_t kind);
    // The row of the kind; a missing one is the null-reference error.
    static const SkillDefinition& Get(int32_t kind);
    static float Cooldown(const SkillDefinition& d);
    static float UseDuration(const SkillDefinition& d, bool enemy);
    static int32_t DisplayOrder(const SkillDefinition& d);
    static int32_t Group(int32_t kind);
    static bool IsExclusive(const SkillDefinition& d);
    // Exclusive when the kind has a row whose flag says so; a kind without a row is not.
    static bool IsExclusiveKind(int32_t kind);
};
} // namespace Game
