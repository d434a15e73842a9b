/*
 * Measures goals against the stat descriptors, works out how long claimable goals still wait, and
 * hands goals that are due to the goal operations. GoalKeeper's handlers run on game events, look
 * up the current player and walk that player's lists; GoalList and Goal answer from their own
 * fields and the gameplay seams. Waits are not counted down but computed from the clock at each
 * read. A goal reaches its list and holder through a plain owner pointer, so the owner must be set
 * before CapWait or get_ListMode is called.
 */
#include "Game/Events/Goals.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
namespace
{
constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max();
// As a target this keeps IsComplete false for any count below the int32 maximum.
constexpr int32_t kNoTarget = std::numeric_limits<int32_t>::max();

int64_t Now() { return Deref(GameplaySeams::AppServices()).GetUnixTime(); }

// a - b clamped to [0, max]: stored times may be anything, and the difference
// must not wrap.
int64_t ClampedDifference(int64_t a, int64_t b)
{
    int64_t d = 0;
    // On overflow d holds a wrapped value, so the operands themselves decide the side: the int64
    // maximum minus -1 gives kMaxSeconds, the int64 minimum minus 1 gives 0.
    if (__builtin_sub_overflow(a, b, &d))
        return a > b ? kMaxSeconds : 0;
    return std::clamp<int64_t>(d, 0, kMaxSeconds);
}

// The list's goals as they stand: an operation may change the list while it is walked.
std::vector<std::shared_ptr<Goal>> Snapshot(const GoalList& list) { return list.Goals; }

Player* CurrentPlayer() { return Deref(ServiceRegistry::get_Game()).get_Player(); }
} // namespace

int32_t Goal::get_ListMode() const { return Deref(m_Owner).Mode; }

void Goal::AddRewards(Player* player, Reward& reward) const
{
    // The two rewards are independent: a goal may add an item, an amount, both or neither.
    if (!RewardKey.empty())
        Deref(GameplaySeams::Rewards()).AddItem(reward, player, RewardKey);
    if (RewardAmount > 0)
        Deref(GameplaySeams::Rewards()).AddAmount(reward, static_cast<CurrencyKind>(2), RewardAmount);
}

float Goal::GetProgress(Player* player, double& current) const
{
    float progress = 0;
    // A failed lookup returns before Done is read, so even a finished goal reports 0 when its
    // objective is unknown.
    if (!Deref(GameplaySeams::StatDescriptors()).TryGetProgress(ObjectiveKey, player, current, StartValue, Target, progress))
    {
        current = Target;
        return 0;
    }
    return Done ? 1.0f : progress;
}

int64_t Goal::GetRemainingWait() const
{
    if (!Claimable || ClaimWait <= 0)
        return 0;
    // With CompletionTime 1000 and ClaimWait 600, a clock at 1450 leaves 150 and one at 1700
    // leaves 0. A clock before CompletionTime counts as 0 passed, so the result never exceeds
    // ClaimWait.
    const int64_t passed = ClampedDifference(Now(), CompletionTime);
    return ClampedDifference(ClaimWait, passed);
}

bool Goal::IsRunning() const { return !ObjectiveKey.empty() && !Claimable && State != 1; }

void Goal::RestartWait()
{
    // With the wait at 0 and Claimable cleared, GetRemainingWait gives 0 and the goal can count as
    // running again if it has an objective.
    ClaimWait = 0;
    CompletionTime = Now();
    Claimable = false;
}

int32_t Goal::CompareTo(const Goal* other) const
{
    const Goal& o = Deref(other);
    // Compared rather than subtracted, since the difference of two int64 waits could overflow or
    // be cut short in the int32 result.
    if (ClaimWait != o.ClaimWait)
        return ClaimWait < o.ClaimWait ? -1 : 1;
    const bool mine = !ObjectiveKey.empty();
    const bool theirs = !o.ObjectiveKey.empty();
    if (mine != theirs)
        return mine ? -1 : 1;
    if (!mine)
        return 0;
    const int c = ObjectiveKey.compare(o.ObjectiveKey);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void Goal::CapWait()
{
    Player* holder = Deref(m_Owner).get_Holder();
    if (!Deref(GameplaySeams::Players()).HasGoalFlag(Deref(holder)))
        return;
    const IBalanceConfig& balance = Deref(GameplaySeams::Balance());
    // Only ever lowers the wait, so repeated calls change nothing further: with a limit of 3600,
    // 7200 becomes 3600 and 600 stays.
    if (!balance.get_Setting191() && Claimable)
        ClaimWait = std::min(ClaimWait, balance.get_Setting185());
}

GoalList::~GoalList()
{
    // Goals are shared, so one may have moved to another list by now; the owner test leaves that
    // list's pointer alone.
    for (const auto& g : Goals)
        if (g && g->get_Owner() == this)
            g->set_Owner(nullptr);
}

int32_t GoalList::CountUnflagged() const
{
    return static_cast<int32_t>(std::count_if(Goals.begin(), Goals.end(), [](const auto& g) { return !Deref(g).Flagged; }));
}

bool GoalList::AnyClaimable() const
{
    return std::any_of(Goals.begin(), Goals.end(), [](const auto& g) { return Deref(g).Claimable; });
}

bool GoalList::AllClaimable() const
{
    // True for an empty list, where AnyClaimable is false.
    return std::all_of(Goals.begin(), Goals.end(), [](const auto& g) { return Deref(g).Claimable; });
}

int64_t GoalList::GetShortestWait() const
{
    // 0 is a valid wait as well as the starting value, so a flag marks the first one found. Waits
    // of 300 and 120 give 120; a plain minimum from 0 would stay at 0.
    bool any = false;
    int64_t best = 0;
    for (const auto& g : Goals)
        if (Deref(g).Claimable)
        {
            const int64_t w = g->GetRemainingWait();
            best = any ? std::min(best, w) : w;
            any = true;
        }
    return best;
}

int64_t GoalList::GetLongestWait() const
{
    int64_t best = 0;
    for (const auto& g : Goals)
        if (Deref(g).Claimable)
            best = std::max(best, g->GetRemainingWait());
    return best;
}

int32_t GoalList::CountOtherClaimable(const Goal* goal) const
{
    // Passing null leaves no goal out, so all claimable ones are counted.
    return static_cast<int32_t>(std::count_if(Goals.begin(), Goals.end(), [goal](const auto& g) { return g.get() != goal && Deref(g).Claimable; }));
}

void GoalList::Refresh()
{
    if (Mode == 1)
    {
        // Trims from the back, so the earliest goals survive: five become the first three. A
        // dropped goal may still be held elsewhere and must not keep pointing at this list.
        while (Goals.size() > static_cast<size_t>(GoalSlotLimit))
        {
            if (Goals.back())
                Goals.back()->set_Owner(nullptr);
            Goals.pop_back();
        }
        while (Goals.size() < static_cast<size_t>(GoalSlotLimit))
            Goals.push_back(std::make_shared<Goal>());
    }
    for (const auto& g : Snapshot(*this))
    {
        // The owner comes first because CapWait reaches the holder through it; the list's holder
        // must be set by then too.
        Deref(g).set_Owner(this);
        g->CapWait();
    }
}

Goal* GoalList::FindReached() const
{
    for (const auto& g : Goals)
    {
        double current = 0;
        // IsRunning is tested first, so goals without an objective or already claimable are not
        // measured.
        if (Deref(g).IsRunning() && g->GetProgress(m_Holder, current) >= 1)
            return g.get();
    }
    return nullptr;
}

int32_t GoalList::CountRunning() const
{
    return static_cast<int32_t>(std::count_if(Goals.begin(), Goals.end(), [](const auto& g) { return Deref(g).IsRunning(); }));
}

int32_t GoalList::CountReached() const
{
    int32_t n = 0;
    for (const auto& g : Goals)
    {
        double current = 0;
        if (Deref(g).IsRunning() && g->GetProgress(m_Holder, current) >= 1)
            ++n;
    }
    return n;
}

int32_t GoalList::GetTargetCount() const
{
    // An empty promotion list gets no target; a target of 0 would make it complete at once, as 0
    // >= 0.
    if (Mode == 2)
        return Goals.empty() ? kNoTarget : static_cast<int32_t>(Goals.size());
    if (Mode == 1)
        return Deref(GameplaySeams::Balance()).GetCountForPlayer(m_Holder);
    return kNoTarget;
}

bool GoalList::IsComplete() const
{
    if (Deref(Core::ServiceRegistry::get_AppBootstrap()).get_SkipServiceCalls())
        return false;
    return CompletedCount >= GetTargetCount();
}

void GoalList::ReassignDisabled()
{
    if (Mode != 1)
        return;
    // Goals without an objective are passed over here; RefreshGoals assigns theirs.
    for (const auto& g : Snapshot(*this))
        if (!Deref(g).ObjectiveKey.empty() && !Deref(GameplaySeams::Balance()).IsNameFlagged(g->ObjectiveKey))
            Deref(GameplaySeams::GoalOps()).Assign(m_Holder, g.get());
}

void GoalKeeper::OnEnable()
{
    using namespace OrvanEngine;
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const Ref<GoalKeeper> self(this);
    // Each handler added here needs its matching removal in OnDisable, or the keeper would go on
    // reacting while disabled.
    events.add_GameReady(GameEvent000Handler::Bind<&GoalKeeper::CheckEligibility>(self));
    events.add_FloorEntered(GameEvent001Handler::Bind<&GoalKeeper::OnFloorEntered>(self));
    events.add_GoalCompleted(GameEvent112Handler::Bind<&GoalKeeper::OnGoalCompleted>(self));
    events.add_ClockRewound(GameEvent102Handler::Bind<&GoalKeeper::OnClockRewound>(self));
}

void GoalKeeper::OnDisable()
{
    using namespace OrvanEngine;
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const Ref<GoalKeeper> self(this);
    events.remove_GameReady(GameEvent000Handler::Bind<&GoalKeeper::CheckEligibility>(self));
    events.remove_FloorEntered(GameEvent001Handler::Bind<&GoalKeeper::OnFloorEntered>(self));
    events.remove_GoalCompleted(GameEvent112Handler::Bind<&GoalKeeper::OnGoalCompleted>(self));
    events.remove_ClockRewound(GameEvent102Handler::Bind<&GoalKeeper::OnClockRewound>(self));
}

void GoalKeeper::OnFloorEntered(FloorState*) { RefreshGoals(); }

void GoalKeeper::RefreshGoals()
{
    Player* player = CurrentPlayer();
    IPlayerGoals& players = Deref(GameplaySeams::Players());
    if (!players.HasGoalFlag(Deref(player)) || !Deref(GameplaySeams::AppServices()).HasConfig())
        return;
    IGoalOps& ops = Deref(GameplaySeams::GoalOps());
    // Two passes, each over a fresh snapshot: the first fills empty goals, the second replaces
    // claimable ones whose wait has run out and sees what the first changed. The snapshots also
    // keep each goal alive while Assign runs.
    const auto refresh = [&](const GoalList& list) {
        for (const auto& g : Snapshot(list))
            if (Deref(g).ObjectiveKey.empty())
                ops.Assign(player, g.get());
        for (const auto& g : Snapshot(list))
            if (Deref(g).Claimable && g->GetRemainingWait() <= 0)
                ops.Assign(player, g.get());
    };
    refresh(players.GetGoals(*player));
    for (GoalList* list : players.GetPromotionGoalLists(*player))
    {
        refresh(Deref(list));
        // A mission goal that reached its target is finished here, once: it runs no more after.
        // Without the goal table nothing is measured, so nothing is reached.
        if (!GameplaySeams::StatDescriptors())
            continue;
        // Taken again after the refresh, so goals it has just assigned are measured in their new
        // state.
        for (const auto& g : Snapshot(*list))
        {
            double current = 0;
            if (Deref(g).IsRunning() && g->GetProgress(player, current) >= 1)
                ops.FinishReached(player, g.get());
        }
    }
}

void GoalKeeper::ReassignIfAsked()
{
    Player* player = CurrentPlayer();
    IPlayerGoals& players = Deref(GameplaySeams::Players());
    if (players.NeedsGoalReassignment(Deref(player)))
        players.GetGoals(*player).ReassignDisabled();
}

void GoalKeeper::CheckEligibility()
{
    Player* player = CurrentPlayer();
    IPlayerGoals& players = Deref(GameplaySeams::Players());
    // The flag set here is what RefreshGoals, OnClockRewound and CapWait check before doing
    // anything, so until it is set they leave the goals alone.
    if (players.IsPastStart(Deref(player)))
        players.SetGoalFlag(*player);
}

void GoalKeeper::OnGoalCompleted(Player*, Goal* goal, bool flag)
{
    if (flag)
    {
        // The goal must still have its owner when the event arrives, since the count lives on the
        // list. Without the flag neither pointer is touched.
        int32_t& count = Deref(Deref(goal).get_Owner()).CompletedCount;
        count = CheckedAdd(count, 1);
    }
}

void GoalKeeper::OnClockRewound(int64_t)
{
    Player* player = CurrentPlayer();
    IPlayerGoals& players = Deref(GameplaySeams::Players());
    if (!players.HasGoalFlag(Deref(player)))
        return;
    GoalList& list = players.GetGoals(*player);
    // One snapshot serves both loops, so exactly the restarted goals are completed even if
    // Complete alters the list. Every goal is restarted before the first Complete; otherwise that
    // call could meet goals whose CompletionTime lies ahead of the rewound clock.
    const auto goals = Snapshot(list);
    for (const auto& g : goals)
        Deref(g).RestartWait();
    for (const auto& g : goals)
        Deref(GameplaySeams::GoalOps()).Complete(player, g.get(), false);
}
} // namespace Game
