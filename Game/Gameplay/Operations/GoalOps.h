#pragma once
// Giving a goal its objective. A goal of the player's own list (its daily
// goals) is cleared and gets the next objective, target and reward; a goal of
// any list then starts from the objective's current value.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
class Goal;

struct DailyObjective
{
    std::string Key;
    double Target = 1;
};

struct GoalOps
{
    // A daily goal whose wait is over is paid first (PayReward). With no objective
    // named by the balance nothing more happens (no event); otherwise event 110 after the change.
    static void Refresh(Player* player, Goal* goal);
    // The objective for a position (the player's and its active hero's event
    // counts): the balance's fixed sequence while it lasts, then a random named
    // objective that applies to the player and is not already running (nor of a
    // running one's group, while another is left), its target cycling with the position.
    static DailyObjective PickObjective(Player& player, const Goal* goal);
    // Grants what the goal holds (its item and its currency-2 amount) and takes it off the
    // goal in the same step, so a save holds either both or neither and a goal found
    // again pays nothing more. A goal holding nothing pays nothing.
    static void PayReward(Player* player, Goal* goal);
    static constexpr const char* kRewardSource = "Goal";
    // A running mission goal that reached its target is finished (state 1: it runs and is
    // found no more) and, while its event lasts, pays its reward once: the amount is taken off
    // the goal, the goal marked done and finished in the same step, so a save holds either
    // the payment and the finished goal or neither. Event 112 (counted) follows. A goal of
    // an ended or expired event is finished without pay; other goals are left alone.
    static void FinishMissionGoal(Player* player, Goal* goal);
    static constexpr const char* kMissionRewardSource = "Mission";
    // The goal keeper's operations: these and the timed-entry start.
    static void Publish();
};

void RefreshDailyGoalNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> goal);
using RefreshDailyGoalOperation = ImmediateOperation<&RefreshDailyGoalNow, std::shared_ptr<Player>, std::shared_ptr<Goal>>;
} // namespace Game
