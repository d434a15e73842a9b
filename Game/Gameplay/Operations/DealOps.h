#pragma once
// The shop's rotating deal list drawn from the balance's deal pool.
#include <string>
#include <vector>

#include "Game/Config/BalanceConfig.h"

namespace Game
{
class Player;
class PlayerDeals;

struct DealOps
{
    // Regenerate (replaceUsed false): a new list of the deal count, drawn from the
    // pool without repeats, and the refresh time now. Replace the used entries
    // (true): each used deal gives way to a pool deal the list does not hold; when
    // any was replaced the refresh counter is 0 and event 74 is raised.
    static void Refresh(Player* player, bool replaceUsed);
    // The pool's deals that the list would keep (a known definition, kind 13 only
    // when allowed, no kind 6 without an amount), each id once, in pool order.
    static std::vector<BalanceDealOffer> UsableOffers(const DealOfferList& pool, bool allowKind13);
    // Sets the deal list's refresh operation unless one is set.
    static void Publish();
};
} // namespace Game
