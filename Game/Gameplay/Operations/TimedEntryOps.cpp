/*
 * Gives a goal a claim wait and takes it off again. Start writes the flag, the time stamp, the
 * wait and the claimable mark straight into the goal; Finish sets Done and may go on to Complete,
 * which drops the wait to 0. Choose turns a group and an index into the goal to work on. The free
 * functions at the end are the operations' entry points: they hand their shared pointers on as raw
 * ones and turn an integer into a flag. No state is held here between calls.
 */
#include "Game/Gameplay/Operations/TimedEntryOps.h"

#include <algorithm>
#include <limits>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
namespace
{
// Waits come from the balance: a product past the 64-bit range waits as long as one can.
int64_t SaturatedProduct(int64_t a, int64_t b)
{
    int64_t r = 0;
    // The builtin returns true when the product does not fit, so the wrapped value in r is never
    // handed back.
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}
int64_t SaturatedSum(int64_t a, int64_t b)
{
    int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<int64_t>::max() : r;
}

std::string Describe(const Goal& g) { return g.ObjectiveKey.empty() ? std::string("a goal without objective") : "the goal " + g.ObjectiveKey; }
} // namespace

void TimedEntryOps::Start(Player* player, Goal* entry, bool counts)
{
    Goal& g = Deref(entry);
    // A goal of another list mode skips the whole wait set-up and only has the event raised.
    if (g.get_ListMode() == 1)
    {
        Player& p = Deref(player);
        Deref(GameplaySeams::Players()).SetGoalFlag(p);
        g.Flagged = true;
        g.CompletionTime = Deref(GameplaySeams::AppServices()).GetUnixTime();
        const IBalanceConfig& balance = Deref(GameplaySeams::Balance());
        const int64_t wait = balance.get_Setting185();
        if (balance.get_Setting191())
        {
            const GoalList& list = Deref(g.get_Owner());
            // The goal itself makes the + 1: with two other claimable goals times is 3.
            const int64_t times = std::clamp(list.CountOtherClaimable(&g) + 1, 1, GoalSlotLimit);
            // The smaller bound wins: a wait of 100, times 3 and a longest wait left of 150 give
            // min(300, 250) = 250.
            g.ClaimWait = std::min(SaturatedProduct(wait, times), SaturatedSum(list.GetLongestWait(), wait));
        }
        else
            g.ClaimWait = wait;
        g.Claimable = true;
        Log("Timed entry: " + Describe(g) + " started at " + std::to_string(g.CompletionTime) + ", claimable after " +
            std::to_string(g.ClaimWait) + " s");
    }
    // Raised last, so a handler that reads the goal finds its start and wait already written.
    Deref(ServiceRegistry::get_Events()).RaiseGoalCompleted(player, entry, counts);
}

void TimedEntryOps::Finish(Player* player, Goal* entry, bool complete)
{
    Goal& g = Deref(entry);
    g.Done = true;
    Log("Timed entry: " + Describe(g) + " is done");
    // An entry that is not claimable keeps its ClaimWait even when completion is asked.
    if (complete && g.Claimable)
        Complete(player, entry);
}

// Only the wait changes: Claimable and CompletionTime stay as Start left them, and the player is
// not used.
void TimedEntryOps::Complete(Player*, Goal* entry)
{
    Goal& g = Deref(entry);
    g.ClaimWait = 0;
    Log("Timed entry: " + Describe(g) + " has no wait left");
}

std::shared_ptr<Goal> TimedEntryOps::Choose(Player& player, int32_t group, int32_t index)
{
    IPlayerGoals& goals = Deref(GameplaySeams::Players());
    GoalList* list = nullptr;
    // Any negative group means the player's own list; group 0 is the first promotion list.
    if (group < 0)
        list = &goals.GetGoals(player);
    else
    {
        const std::vector<GoalList*> lists = goals.GetPromotionGoalLists(player);
        if (group >= static_cast<int32_t>(lists.size()))
            ThrowArgumentOutOfRange("The player holds " + std::to_string(lists.size()) + " promotion goal lists, none numbered " +
                                    std::to_string(group) + ".");
        list = &Deref(lists[static_cast<size_t>(group)]);
    }
    // An empty list refuses every index. The check comes before the cast, which would turn a
    // negative index into a huge one.
    if (index < 0 || index >= static_cast<int32_t>(list->Goals.size()))
        ThrowArgumentOutOfRange("Goal " + std::to_string(index) + ": the list holds " + std::to_string(list->Goals.size()) + ".");
    return list->Goals[static_cast<size_t>(index)];
}

void StartTimedEntryNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> entry, int32_t context)
{
    TimedEntryOps::Start(player.get(), entry.get(), context != 0);
}
void FinishTimedEntryNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> entry, int32_t complete)
{
    TimedEntryOps::Finish(player.get(), entry.get(), complete != 0);
}
} // namespace Game
