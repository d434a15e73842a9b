#pragma once
// The goal configuration the balance gives, and the fifteen evaluators of a goal's
// current value. Lifetime is the player's statistics record, character the active
// character's. 1 defeats, 2 floors finished, 3 coins gained, 4 damage dealt,
// 6 keys gained, 7 event-57 total and 8 other rewards, each lifetime plus
// character; 5 the capped level; 9 completed runs (lifetime alone); 10 special
// rewards (lifetime plus character); over the player's activity statistics: 11 the
// items gained, 12 the item types gained, 13 the counters kept, 14 their sum and
// 15 the largest.
#include <cstdint>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Player/GoalProgress.h"

namespace Game
{
struct BalanceGoalDefinition;

struct GoalEvaluators
{
    static GoalConfig::Evaluator Get(int32_t number);
    static constexpr int32_t kCount = 15;
    // The goals in their order, each with its targets and the evaluator of its
    // number (none outside 1 to 15).
    static GoalConfig FromBalance(int32_t maxLevel, const OrderedDict<std::string, BalanceGoalDefinition>& goals);
};
} // namespace Game
