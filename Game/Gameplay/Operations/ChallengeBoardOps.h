#pragma once
// The challenge board's refresh: a full one draws every slot anew (a special
// slot, 2 or 3, from plain challenges only when the balance switch is on); a
// finished-only one draws again only the slots whose challenge is finished.
// Draws skip the kinds whose feature the player has not opened and never give a
// player with level progress plain challenges in both slots 2 and 3.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Player/ChallengeBoard.h"

namespace Game
{
class Player;

struct ChallengeBoardOps
{
    static constexpr int32_t kDrawAttempts = 1000;
    // The kinds a locked feature keeps off the board, in the order they are asked.
    static constexpr int32_t kFeatureKinds[] = {5, 9, 12, 6, 13, 9, 19, 8};

    // Event 74 when the board changed.
    static void Refresh(Player* player, bool finishedOnly);
    // The board shown: its seen flag set, event 75 every time.
    static void MarkSeen(Player* player);
    // With a definition: an entry made for it. Otherwise a draw from the slot's pool
    // (none without a pool or after every attempt failed).
    static ChallengeEntryRef DrawEntry(Player* player, int32_t slotNumber, const ChallengeDefinition* definition);
    static ChallengeEntryRef MakeEntry(Player* player, const ChallengeDefinition& definition);
    static void ExcludeLockedKinds(ChallengePool& pool, Player* player);
    // Every entry whose definition has the kind; a missing definition is the null-reference error.
    static void ExcludeKind(ChallengePool& pool, int32_t kind);

    // Whether the player has opened the feature behind a challenge kind; none: every feature is open.
    static std::function<bool(const Player&, int32_t kind)>& FeatureOpen();
    // The ids a kind-6 challenge may be about; none: no ids.
    static std::function<std::vector<int32_t>(const Player&)>& EligibleIds();
};

void RefreshChallengeBoardNow(Player* player, bool finishedOnly);
using RefreshChallengeBoardOperation = ImmediateOperation<&RefreshChallengeBoardNow, Player*, bool>;
void MarkChallengesSeenNow(Player* player);
using MarkChallengesSeenOperation = ImmediateOperation<&MarkChallengesSeenNow, Player*>;
} // namespace Game
