#pragma once
// The player's goals: each asks the player to raise one measured quantity from
// a start value by a target and pays a reward once claimed after a wait. The
// same record serves the fixed goals of promotion events. A goal list owns its
// goals; the goal keeper keeps the player's goals up to date on gameplay events.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class GoalList;

// A mode-1 list holds exactly this many goals (the stat descriptor table's slot limit).
constexpr int32_t GoalSlotLimit = 3;

class Goal
{
public:
    std::string ObjectiveKey;       // the stat descriptor to raise; empty: no objective
    double StartValue = 0;
    double Target = 0;              // how far above StartValue
    bool Done = false;              // reports full progress
    std::string RewardKey;          // item reward, empty for none
    uint8_t State = 0;              // 1: ready for a new objective
    int64_t CompletionTime = 0;     // Unix seconds when the wait started
    int64_t ClaimWait = 0;          // seconds from CompletionTime until the reward can be taken
    bool Claimable = false;         // the wait runs
    bool Flagged = false;
    double RewardAmount = 0;        // of currency 2

    GoalList* get_Owner() const { return m_Owner; }
    void set_Owner(GoalList* owner) { m_Owner = owner; }
    // The owner's mode; the null-reference error without an owner.
    int32_t get_ListMode() const;

    void AddRewards(Player* player, Reward& reward) const;
    // 0 with current = Target for an unknown objective; 1 when Done.
    float GetProgress(Player* player, double& current) const;
    int64_t GetRemainingWait() const;
    bool IsRunning() const;
    void RestartWait();
    // Shorter wait first; then with an objective before without; then by objective.
    int32_t CompareTo(const Goal* other) const;
    // Caps a running wait at the balance's limit once the player has goals.
    void CapWait();

private:
    GoalList* m_Owner = nullptr;
};

class GoalList
{
public:
    std::vector<std::shared_ptr<Goal>> Goals;
    int32_t CompletedCount = 0;
    int32_t Mode = 0;               // 1: the player's own list, fixed size; 2: a promotion event's goals

    GoalList() = default;
    explicit GoalList(int32_t mode) : Mode(mode) {}
    GoalList(const GoalList&) = delete;
    GoalList& operator=(const GoalList&) = delete;
    // Goals kept elsewhere outlive the list: they lose their owner rather than point at it.
    ~GoalList();

    Player* get_Holder() const { return m_Holder; }
    void set_Holder(Player* holder) { m_Holder = holder; }

    int32_t CountUnflagged() const;
    bool HasUnflagged() const { return CountUnflagged() > 0; }
    bool AnyClaimable() const;
    bool AllClaimable() const;
    // Among the claimable goals; 0 when none is.
    int64_t GetShortestWait() const;
    int64_t GetLongestWait() const;
    int32_t CountOtherClaimable(const Goal* goal) const;
    // Mode 1 keeps exactly GoalSlotLimit goals; every goal gets this list as its
    // owner and its wait capped.
    void Refresh();
    Goal* FindReached() const;
    int32_t CountRunning() const;
    int32_t CountReached() const;
    int32_t GetTargetCount() const;
    bool IsComplete() const;
    // Mode 1: gives every goal whose objective the cycle table does not flag a new one.
    void ReassignDisabled();

private:
    Player* m_Holder = nullptr;
};

// Keeps the player's goals up to date while it is enabled.
class GoalKeeper : public OrvanEngine::MonoBehaviour
{
public:
    void OnEnable();
    void OnDisable();

    void RefreshGoals();
    void ReassignIfAsked();
    void CheckEligibility();
    void OnGoalCompleted(Player* player, Goal* goal, bool flag);
    void OnClockRewound(int64_t seconds);
    void OnFloorEntered(FloorState* floor);
};
} // namespace Game
