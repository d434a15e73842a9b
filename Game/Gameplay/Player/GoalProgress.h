#pragma once
// How many levels of each goal the player has claimed and been shown, and the
// questions the goal screens ask of it: a goal's level, whether a level is
// complete, how many completed levels wait to be claimed, the overall share.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"

namespace Game
{
class Player;

// The goal configuration: every goal has the same number of levels; a goal's
// definition holds its target by level and the evaluator of its current value.
struct GoalConfig
{
    using Evaluator = std::function<double(Player* player, const std::string& goal, int32_t level)>;
    struct Definition
    {
        std::vector<double> targets;   // level 1 first
        Evaluator current;
    };
    int32_t maxLevel = 0;
    std::vector<std::string> goals;
    OrderedDict<std::string, Definition> definitions;

    static GoalConfig& Current();
    // The missing-key error for a goal without a definition or a level past its table.
    double GetTarget(const std::string& goal, int32_t level) const;
    // Clamp01(current / target), the quotient in 64 bits; current and target out.
    float Evaluate(Player* player, const std::string& goal, int32_t level, double& current, double& target) const;
};

class GoalProgress
{
public:
    OrderedDict<std::string, int32_t> claimed;
    OrderedDict<std::string, int32_t> seen;

    static void Describe(JsonFields<GoalProgress>& f) { f("claimed", &GoalProgress::claimed)("seen", &GoalProgress::seen); }

    GoalProgress() = default;
    GoalProgress(const GoalProgress& other) { CopyFrom(other); }
    GoalProgress& operator=(const GoalProgress& other)
    {
        CopyFrom(other);
        return *this;
    }
    void CopyFrom(const GoalProgress& other);
    Player* get_Player() const { return m_Player; }
    void set_Player(Player* player) { m_Player = player; }

    int32_t GetLevel(const std::string& goal) const;
    bool IsMaxed(const std::string& goal) const;
    bool IsClaimed(const std::string& goal, int32_t level) const;
    bool IsSeen(const std::string& goal, int32_t level) const;
    bool IsComplete(const std::string& goal, int32_t level) const;
    int32_t CountClaimable() const;
    NullableText FindNewlyCompleted(int32_t& level) const;
    NullableText FindCompleted(int32_t& level) const;
    int32_t SumClaimed() const;
    float GetOverallProgress() const;

private:
    Player* m_Player = nullptr;
};
} // namespace Game
