/*
 * Fills the numbered slots of a player's challenge board from weighted pools and announces the
 * change. Refresh drives the work: for each slot it redraws, DrawEntry builds a pool from that
 * slot's table, takes out the locked kinds, draws until a result is acceptable and lets MakeEntry
 * turn the definition into an entry. Draws for slots 2 and 3 look at what the board already holds,
 * so the order in which slots are filled affects the result. FeatureOpen and EligibleIds are hooks
 * that other code can set, and both have a fallback while empty.
 */
#include "Game/Gameplay/Operations/ChallengeBoardOps.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
// Null stands both for pools that are not loaded and for a slot without a pool, so callers test a
// single value.
TableRef PoolTable(int32_t slotNumber)
{
    const AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    if (!layouts.ChallengePools)
        return nullptr;
    const TableRef* table = layouts.ChallengePools->TryGet(slotNumber);
    return table ? *table : nullptr;
}

bool HoldsPlainChallenge(const ChallengeBoard& board, int32_t slotNumber)
{
    const ChallengeEntry* entry = board.At(slotNumber);
    const ChallengeDefinition* definition = entry ? entry->get_Definition() : nullptr;
    return definition && definition->Kind == 0;
}

// Slot numbers start at 1 and the vector at 0, so slot 3 is stored at index 2. A number outside
// the board is dropped silently.
void PutInSlot(ChallengeBoard& board, int32_t slotNumber, ChallengeEntryRef entry)
{
    if (slotNumber >= 1 && static_cast<size_t>(slotNumber) <= board.slots.size())
        board.slots[static_cast<size_t>(slotNumber) - 1] = std::move(entry);
}
} // namespace

std::function<bool(const Player&, int32_t)>& ChallengeBoardOps::FeatureOpen()
{
    static std::function<bool(const Player&, int32_t)> open;
    return open;
}

std::function<std::vector<int32_t>(const Player&)>& ChallengeBoardOps::EligibleIds()
{
    static std::function<std::vector<int32_t>(const Player&)> ids;
    return ids;
}

void ChallengeBoardOps::ExcludeKind(ChallengePool& pool, int32_t kind)
{
    for (size_t i = 0; i < pool.Count(); ++i)
        if (Deref(ChallengeDefinitions::Find(pool.EntryAt(i).Name)).Kind == kind)
            pool.Exclude(i);
}

void ChallengeBoardOps::ExcludeLockedKinds(ChallengePool& pool, Player* player)
{
    const Player& p = Deref(player);
    for (const int32_t kind : kFeatureKinds)
        if (!(FeatureOpen() ? FeatureOpen()(p, kind) : true))
            ExcludeKind(pool, kind);
}

// Only a kind-6 definition without a fixed value gets a value of its own: one of the eligible ids,
// or 1 when there are none. The upper bound of RangeInt is exclusive, so three ids give index 0, 1
// or 2.
ChallengeEntryRef ChallengeBoardOps::MakeEntry(Player* player, const ChallengeDefinition& definition)
{
    const Player& p = Deref(player);
    int32_t value = 0;
    if (definition.Kind == 6 && !definition.FixedValue)
    {
        value = 1;
        const std::vector<int32_t> ids = EligibleIds() ? EligibleIds()(p) : std::vector<int32_t>();
        if (!ids.empty())
            value = ids[static_cast<size_t>(GameRandom::RangeInt(0, static_cast<int32_t>(ids.size())))];
    }
    return std::make_shared<ChallengeEntry>(definition.Key, value);
}

ChallengeEntryRef ChallengeBoardOps::DrawEntry(Player* player, int32_t slotNumber, const ChallengeDefinition* definition)
{
    // A given definition skips the pool, the feature locks and the rule about plain challenges;
    // the caller has already chosen.
    if (definition)
        return MakeEntry(player, *definition);
    const TableRef table = PoolTable(slotNumber);
    if (!table)
    {
        LogError("Challenge board: slot " + std::to_string(slotNumber) + " has no pool");
        return nullptr;
    }
    Player& p = Deref(player);
    ChallengePool pool(table);
    ExcludeLockedKinds(pool, player);
    ChallengeEntryRef made;
    // Each rejected draw uses up an attempt. The limit ends the loop when the pool holds nothing
    // acceptable, and the result is then null.
    for (int32_t attempt = 0; attempt < kDrawAttempts && !made; ++attempt)
    {
        const WeightedTable::Entry* drawn = pool.Draw();
        if (!drawn)
        {
            LogError("Challenge board: the pool of slot " + std::to_string(slotNumber) + " gave nothing");
            continue;
        }
        const ChallengeDefinition* found = ChallengeDefinitions::Find(drawn->Name);
        if (!found)
        {
            LogError("Challenge board: no challenge is defined for " + drawn->Name);
            continue;
        }
        // Plain challenges in both slots 2 and 3 are too much for a player with level progress.
        if (found->Kind == 0 && PlayerRules::HasLevelProgress(p) &&
            ((slotNumber == 3 && HoldsPlainChallenge(p.challengeBoard, 2)) || (slotNumber == 2 && HoldsPlainChallenge(p.challengeBoard, 3))))
            continue;
        made = MakeEntry(player, *found);
    }
    pool.ClearExclusions();
    return made;
}

void ChallengeBoardOps::Refresh(Player* player, bool finishedOnly)
{
    Player& p = Deref(player);
    ChallengeBoard& board = p.challengeBoard;
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    const int32_t count = balance.ChallengeSlotCount;
    if (finishedOnly)
    {
        // A board never drawn (a fresh player's, when a run starts first) holds nothing finished.
        if (board.slots.empty())
            return;
        bool metFinished = false;
        for (int32_t n = 1; n <= count; ++n)
        {
            if (!Deref(board.At(n)).finished)
                continue;
            metFinished = true;
            // A failed draw leaves the finished entry in its slot. The board still counts as
            // changed, so the seen flag is cleared and the event raised.
            if (ChallengeEntryRef entry = DrawEntry(player, n, nullptr))
                PutInSlot(board, n, std::move(entry));
        }
        // With nothing finished, the seen flag stays as it was and no event goes out.
        if (!metFinished)
            return;
    }
    else
    {
        // Emptying the board first keeps entries of the previous board from influencing the draws
        // for slots 2 and 3.
        board.slots.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
        int32_t special = 0;
        if (balance.ChallengeSpecialSlot)
        {
            // The special slot is filled before the others. If it is slot 3, the later draw for
            // slot 2 finds a plain challenge there and, for a player with level progress, rejects
            // plain ones.
            special = GameRandom::RangeInt(2, 4);
            bool placed = false;
            if (const TableRef table = PoolTable(special))
            {
                ChallengePool pool(table);
                for (size_t i = 0; i < pool.Count(); ++i)
                {
                    const ChallengeDefinition* d = ChallengeDefinitions::Find(pool.EntryAt(i).Name);
                    // Names without a definition are excluded too, so whatever is drawn can be
                    // turned into an entry.
                    if (!d || d->Kind != 0)
                        pool.Exclude(i);
                }
                const WeightedTable::Entry* drawn = pool.Draw();
                pool.ClearExclusions();
                if (const ChallengeDefinition* d = drawn ? ChallengeDefinitions::Find(drawn->Name) : nullptr)
                    if (ChallengeEntryRef entry = DrawEntry(player, special, d))
                    {
                        PutInSlot(board, special, std::move(entry));
                        placed = true;
                    }
            }
            if (!placed)
                LogError("Challenge board: the special slot " + std::to_string(special) + " could not be filled");
        }
        for (int32_t n = 1; n <= count; ++n)
            if (n != special)
                if (ChallengeEntryRef entry = DrawEntry(player, n, nullptr))
                    PutInSlot(board, n, std::move(entry));
        // Only a full refresh moves the time; redrawing finished slots leaves it alone.
        board.refreshTime = App::ServiceRegistry::Clock().GetUnixTime();
    }
    board.seen = 0;
    Deref(ServiceRegistry::get_Events()).RaiseRotatingSlotsRefreshed(&p);
}

void ChallengeBoardOps::MarkSeen(Player* player)
{
    Player& p = Deref(player);
    p.challengeBoard.seen = 1;
    Deref(ServiceRegistry::get_Events()).RaiseRotatingSlotsFlagged(&p);
}

void RefreshChallengeBoardNow(Player* player, bool finishedOnly) { ChallengeBoardOps::Refresh(player, finishedOnly); }
void MarkChallengesSeenNow(Player* player) { ChallengeBoardOps::MarkSeen(player); }
} // namespace Game
