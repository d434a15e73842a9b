#pragma once
// The player's timed entries are the goals of its own list: starting one starts
// its claim wait (the goal is flagged, stamped now and claimable after the
// wait), finishing one marks it done and, when asked, ends a running wait.
#include <cstdint>
#include <memory>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
class Goal;
struct TimedEntryChoice;

struct TimedEntryOps
{
    // A goal of the player's own list (mode 1) gets the player's goal flag, its
    // own flag, now as its start and the balance's wait (with the scaled wait:
    // one wait more for each other claimable goal, up to the list's slot count,
    // and never past the longest wait left plus one wait), and becomes
    // claimable. Event 112 with the counting flag, for any goal.
    static void Start(Player* player, Goal* entry, bool counts);
    // Done; a claimable entry whose completion is asked has its wait ended.
    static void Finish(Player* player, Goal* entry, bool complete);
    // The wait of a claimable entry is over: the goal keeper's next refresh gives it its next objective.
    static void Complete(Player* player, Goal* entry);
    // The entry the console names: a goal of the player's own list by index, or
    // of a promotion list of the choice's group (the range error outside).
    static std::shared_ptr<Goal> Choose(Player& player, int32_t group, int32_t index);
};

void StartTimedEntryNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> entry, int32_t context);
void FinishTimedEntryNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> entry, int32_t complete);
using StartTimedEntryOp = ImmediateOperation<&StartTimedEntryNow, std::shared_ptr<Player>, std::shared_ptr<Goal>, int32_t>;
using FinishTimedEntryOp = ImmediateOperation<&FinishTimedEntryNow, std::shared_ptr<Player>, std::shared_ptr<Goal>, int32_t>;
} // namespace Game
