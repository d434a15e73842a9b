/*
 * Gives goals their objective and starting value, pays out what they hold, and checks the
 * configuration this relies on. Refresh handles a daily goal by paying what is due, clearing it,
 * and filling it from PickObjective and PickReward; goals of other lists go straight to the shared
 * part that records the start value and raises the event. Both payment paths collect the reward
 * from the goal and empty the goal before granting. Publish installs an adapter through which the
 * gameplay seam reaches these operations.
 */
#include "Game/Gameplay/Operations/GoalOps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Operations/DropTableRoll.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/TimedEntryOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
namespace
{
// An entry of the balance's fixed objective sequence: {"key": objective, "values": [target, ...]}.
bool ReadFixedObjective(const JsonValue& entry, DailyObjective& out)
{
    if (!entry.IsObject())
        return false;
    const JsonValue* key = entry.AsObject().TryGet("key");
    const JsonValue* values = entry.AsObject().TryGet("values");
    if (!key || !key->IsString() || !values || !values->IsArray() || values->AsArray().empty() || !values->AsArray()[0].IsNumber())
        return false;
    // The first value alone becomes the target: {"key": "K", "values": [5, 10]} gives K with
    // target 5.
    out = {key->AsString(), values->AsArray()[0].AsNumber()};
    return true;
}

int32_t GroupOf(const std::string& key)
{
    const StatDescriptor* d = StatDescriptorTable::Find(key);
    // A key without a descriptor counts as group 0, the same as a descriptor whose Group is 0.
    return d ? d->Group : 0;
}

void Remove(std::vector<std::string>& list, const std::string& key) { list.erase(std::remove(list.begin(), list.end(), key), list.end()); }

// Drawn from the daily reward table with its weights put back after; empty without a table or a pick.
std::string PickReward()
{
    const TableRef& table = Core::ServiceRegistry::get_AreaLayouts().SpecialTable2;
    if (!table)
        return {};
    ScopedTableWeights kept(table);
    const WeightedTable::Entry* picked = DropTableRoll::Pick(*table);
    return picked ? picked->Name : std::string();
}

// Holds no state and only forwards. Note that Complete pays nothing here: it starts a timed entry,
// and the payment comes from a later Refresh once the wait is over.
class PlayerGoalOps final : public IGoalOps
{
public:
    void Assign(Player* player, Goal* goal) override { GoalOps::Refresh(player, goal); }
    void Complete(Player* player, Goal* goal, bool flag) override { TimedEntryOps::Start(player, goal, flag); }
    void FinishReached(Player* player, Goal* goal) override { GoalOps::FinishMissionGoal(player, goal); }
};

// What a goal holds, as the payment lines name it.
std::string RewardText(const Goal& g)
{
    const std::string amount = g.RewardAmount > 0 ? ToText(g.RewardAmount) + " of currency 2" : std::string();
    // Gives the key, the amount, or both joined by "and". The text is empty when the goal has
    // neither a key nor a positive amount, and FinishMissionGoal relies on that to decide whether
    // there is anything to grant.
    return g.RewardKey.empty() ? amount : amount.empty() ? g.RewardKey : g.RewardKey + " and " + amount;
}

// A stored amount that is no number, or endless, pays nothing (and says so) instead of
// poisoning the currency it is added to.
void DropUnpayableAmount(Goal& g, const std::string& what)
{
    if (std::isfinite(g.RewardAmount))
        return;
    LogWarning(what + (g.ObjectiveKey.empty() ? std::string("a goal without objective") : g.ObjectiveKey) + " holds a reward amount that is no number; it is not paid");
    g.RewardAmount = 0;
}
} // namespace

DailyObjective GoalOps::PickObjective(Player& player, const Goal* goal)
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    const int32_t position = Deref(GameplaySeams::BalanceFacts()).GetProgressCounterSum(player);
    // With 3 fixed entries, positions 0 to 2 take them in order and position 3 is the first to
    // reach the random draw. A negative position also goes to the draw.
    if (position >= 0 && position < static_cast<int32_t>(balance.Setting183.size()))
    {
        DailyObjective fixed;
        // A malformed fixed entry is an error and does not fall through to the random draw.
        // CheckDailyGoals reports the same entries through the same reader.
        if (!ReadFixedObjective(balance.Setting183[static_cast<size_t>(position)], fixed))
            ThrowFormat("The balance's fixed objective " + std::to_string(position) + " names no objective with targets.");
        return fixed;
    }
    std::vector<std::string> named;
    balance.CollectFlaggedNames(named);
    std::vector<std::string> candidates;
    for (const std::string& key : named)
        if (StatDescriptor* d = StatDescriptorTable::Find(key); d && d->IsAvailable(player))
            candidates.push_back(key);
    // Two pools are narrowed side by side: unrestricted loses only the objectives already running,
    // while candidates also loses everything that shares a group with one of them.
    std::vector<std::string> unrestricted = candidates;
    for (const std::shared_ptr<Goal>& other : Deref(GameplaySeams::Players()).GetGoals(player).Goals)
    {
        // The goal being refreshed is left out, so its own objective does not narrow the choice.
        if (!other || other.get() == goal || !other->IsRunning())
            continue;
        Remove(candidates, other->ObjectiveKey);
        Remove(unrestricted, other->ObjectiveKey);
        const int32_t group = GroupOf(other->ObjectiveKey);
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [group](const std::string& k) { return GroupOf(k) == group; }),
                         candidates.end());
    }
    // The strictest pool that still has entries wins. Say A and B are of group 1, C is of group 2,
    // and A and C are running: candidates ends empty, unrestricted holds B, and B is drawn. If
    // both pools are empty, any named objective may come, even one already running. named itself
    // must not be empty here; Refresh returns early in that case.
    const std::vector<std::string>& pool = !candidates.empty() ? candidates : !unrestricted.empty() ? unrestricted : named;
    // The upper bound of RangeInt is exclusive, so the index stays inside the pool.
    const std::string& key = pool[static_cast<size_t>(GameRandom::RangeInt(0, static_cast<int32_t>(pool.size())))];
    return {key, balance.GetCycleValue(key, position)};
}

void GoalOps::Refresh(Player* player, Goal* goal)
{
    Player& p = Deref(player);
    Goal& g = Deref(goal);
    if (g.get_ListMode() == 1)
    {
        // A daily goal whose wait is over is paid before it is given anything new; a mission goal's
        // wait only delays its start.
        if (g.Claimable && g.GetRemainingWait() <= 0)
            PayReward(player, goal);
        Deref(GameplaySeams::Players()).SetGoalFlag(p);
        std::vector<std::string> named;
        Core::ServiceRegistry::get_Balance().CollectFlaggedNames(named);
        // Tested before anything is cleared, so a goal keeps its objective and progress when there
        // is nothing to replace them with. A reward that was due has already been paid by then.
        if (named.empty())
        {
            Log("Daily goal: the balance names no objectives; the goal is left as it is");
            return;
        }
        g.ObjectiveKey.clear();
        g.StartValue = 0;
        g.Target = 0;
        g.Done = false;
        g.RewardKey.clear();
        g.RewardAmount = 0;
        g.Claimable = false;
        g.State = 0;
        const DailyObjective next = PickObjective(p, &g);
        g.ObjectiveKey = next.Key;
        g.Target = next.Target;
        g.RewardKey = PickReward();
    }
    // The player's own goals are its daily goals; the other lists are missions'.
    const std::string what = g.get_ListMode() == 1 ? "Daily goal: " : "Mission goal: ";
    // Progress is measured from this value, so it is read after the objective is settled. A stat
    // standing at 40 with a target of 10 gives a goal that starts from 40 and is to raise it by
    // 10.
    if (StatDescriptor* d = StatDescriptorTable::Find(g.ObjectiveKey))
        g.StartValue = d->GetValue(p, nullptr);
    else
        LogError(what + "no objective is named " + g.ObjectiveKey + "; the goal starts from 0");
    g.Claimable = false;
    g.Flagged = false;
    Log(what + g.ObjectiveKey + " to raise by " + ToText(g.Target) + " from " + ToText(g.StartValue) +
        (g.RewardKey.empty() ? std::string(", no reward") : ", reward " + g.RewardKey));
    // Raised last, so listeners see the goal with its final objective, target, reward and start
    // value.
    Deref(ServiceRegistry::get_Events()).RaiseGoalAssigned(player, goal);
}

void GoalOps::PayReward(Player* player, Goal* goal)
{
    Player& p = Deref(player);
    Goal& g = Deref(goal);
    DropUnpayableAmount(g, "Daily goal: ");
    if (g.RewardKey.empty() && !(g.RewardAmount > 0))
        return;
    Reward reward;
    g.AddRewards(&p, reward);
    // The text is built while the goal still holds its reward; after the next two lines there
    // would be nothing left to name.
    const std::string paid = RewardText(g);
    // Emptied before Grant runs, so if granting leads back to this goal, it finds nothing more to
    // pay.
    g.RewardKey.clear();
    g.RewardAmount = 0;
    RewardOps::Grant(&p, &reward, false, kRewardSource, nullptr);
    Log("Daily goal: " + (g.ObjectiveKey.empty() ? std::string("a goal without objective") : g.ObjectiveKey) + " pays its reward " + paid);
}

void GoalOps::FinishMissionGoal(Player* player, Goal* goal)
{
    Player& p = Deref(player);
    Goal& g = Deref(goal);
    // Also guards against a second call: once the goal is finished below, it no longer counts as
    // running and the call returns here.
    if (g.get_ListMode() != 2 || !g.IsRunning())
        return;
    const MissionRecord* mission = nullptr;
    // The goal does not name its mission, so the mission is found by address: its record is the
    // one whose Goals member is the goal's owner. Without a match, mission stays null, the end
    // time is not checked and the reward is paid.
    for (const auto& [key, record] : p.missions.ByKey)
        if (record && &record->Goals == g.get_Owner())
            mission = record.get();
    const std::string what = "Mission goal: " + g.ObjectiveKey + (mission ? " of " + mission->Key : std::string());
    g.State = 1;
    g.Done = true;
    const int64_t now = Deref(GameplaySeams::AppServices()).GetUnixTime();
    // End itself is already too late: with End at 1000, a goal reached at 999 pays and one reached
    // at 1000 does not. This path returns before the completion event is raised.
    if (mission && (mission->Expired || now >= mission->End))
    {
        g.RewardKey.clear();
        g.RewardAmount = 0;
        Log(what + " is reached after its event ended; it pays nothing");
        return;
    }
    DropUnpayableAmount(g, "Mission goal: ");
    Reward reward;
    g.AddRewards(&p, reward);
    const std::string paid = RewardText(g);
    g.RewardKey.clear();
    g.RewardAmount = 0;
    if (!paid.empty())
        RewardOps::Grant(&p, &reward, false, kMissionRewardSource, nullptr);
    Log(what + " is reached" + (paid.empty() ? std::string(", with no reward") : " and pays its reward " + paid));
    Deref(ServiceRegistry::get_Events()).RaiseGoalCompleted(player, goal, true);
}

void GoalOps::Publish()
{
    // An implementation that is already in place is kept, so calling this again changes nothing.
    if (!GameplaySeams::GoalOps())
        GameplaySeams::GoalOps() = std::make_shared<PlayerGoalOps>();
}

// The shared pointers are taken by value and keep both objects alive while Refresh works on the
// raw ones.
void RefreshDailyGoalNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> goal) { GoalOps::Refresh(player.get(), goal.get()); }

// Collects problems as text and does not stop at the first, so one run lists them all; an empty
// result means none were found. The else-if chain reports at most one problem per fixed objective.
std::vector<std::string> ConfigValidation::CheckDailyGoals(const BalanceConfig& balance, const AreaLayouts& layouts)
{
    std::vector<std::string> problems;
    for (size_t i = 0; i < balance.Setting183.size(); ++i)
    {
        DailyObjective fixed;
        if (!ReadFixedObjective(balance.Setting183[i], fixed))
            problems.push_back("Daily goals: fixed objective " + std::to_string(i) + " is not a key with a list of targets");
        else if (!StatDescriptorTable::Find(fixed.Key))
            problems.push_back("Daily goals: fixed objective " + std::to_string(i) + " names " + fixed.Key + ", which is no stat");
        else if (!(fixed.Target >= 1))
            problems.push_back("Daily goals: fixed objective " + std::to_string(i) + " has a target below 1");
    }
    std::vector<std::string> named;
    balance.CollectFlaggedNames(named);
    for (const std::string& key : named)
    {
        if (!StatDescriptorTable::Find(key))
            problems.push_back("Daily goals: the objective " + key + " is no stat");
        const std::vector<double>& targets = Deref(balance.CycleTableByName.TryGet(key)).values;
        if (targets.empty())
            problems.push_back("Daily goals: the objective " + key + " has no targets");
        // Written as !(t >= 1) so that a target that is not a number is caught too, which t < 1
        // would let through. The break keeps it to one message per objective.
        for (double t : targets)
            if (!(t >= 1))
            {
                problems.push_back("Daily goals: the objective " + key + " has a target below 1");
                break;
            }
    }
    // A missing reward table is a problem only when there are objectives to reward.
    if (!named.empty() && !layouts.SpecialTable2)
        problems.push_back("Daily goals: the area layouts have no daily reward table");
    if (layouts.SpecialTable2)
    {
        // With a sum of 0, Pick returns none and each daily goal would be given an empty reward
        // key.
        if (DropTableRoll::Sum(*layouts.SpecialTable2) <= 0)
            problems.push_back("Daily goals: the daily reward table has no weight");
        for (const WeightedTable::Entry& e : layouts.SpecialTable2->Entries)
            if (!RewardBuilder::FindDefinition(e.Name))
                problems.push_back("Daily goals: the daily reward table names " + e.Name + ", which is no content definition");
    }
    return problems;
}
} // namespace Game
