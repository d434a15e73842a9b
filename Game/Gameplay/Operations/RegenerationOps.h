#pragma once
// Currencies that regenerate by the clock: whole intervals passed since the
// stored time add one unit each, and the stored time moves by those intervals
// only, so the part of an unfinished interval carries over.
#include <cstdint>
#include <memory>

#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;

struct RegenerationOps
{
    // Seconds per unit of a kind; 0 for kinds that do not regenerate.
    static int64_t IntervalOf(CurrencyKind kind);
    // Returns the units added.
    static int64_t Regenerate(Player* player, CurrencyKind kind);
};

void RegenerateNow(std::shared_ptr<Player> player, CurrencyKind kind);
using RegenerateCurrencyOp = ImmediateOperation<&RegenerateNow, std::shared_ptr<Player>, CurrencyKind>;
} // namespace Game
