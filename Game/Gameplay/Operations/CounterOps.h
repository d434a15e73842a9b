#pragma once
// Spending the active hero's counters outside a fight's own rules: a kind-3
// counter starts the player's run of floors, a kind-4 one (a ticket) walks the
// hero off into the game mode. The callers spend the kind-3 counter themselves;
// a ticket is spent here, only when the walk-off can start.
#include <cstdint>
#include <functional>

namespace Game
{
class FloorState;
class Player;

struct CounterOps
{
    // Floors a run started from a counter covers; the balance's value, at least 1.
    static int32_t RunAmount();
    // The capped player level a ticket needs (the balance's; below 0 reads as 0).
    static int32_t TicketLevel();
    // The player's run of `amount` floors from the floor in play; event 108.
    // Nothing when a run is already under way: false then.
    static bool StartRun(FloorState* floor, Player* player, int32_t amount);
    // Whether a ticket can be used now (the counter, the menus, the tutorial, the
    // mode and the player's level), without spending it.
    static bool CanUseTicket();
    // Spends one ticket and starts the walk-off into the mode when CanUseTicket
    // holds; the callback (when given) learns whether it did.
    static void UseTicket(const std::function<void(bool)>& callback);
};
} // namespace Game
