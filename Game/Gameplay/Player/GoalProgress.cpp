/*
 * Measures a player's progress towards goals and tells which goal levels are waiting to be
 * claimed. FromBalance turns the balance's goals into a GoalConfig, pairing the targets of each
 * goal with an evaluator picked by number. GoalProgress stores just the claimed and seen levels;
 * it reads the shared GoalConfig::Current() and runs the evaluators on its player whenever
 * completion is asked for. Both the configuration and the player therefore have to be set before
 * IsComplete or the searches built on it are used.
 */
#include "Game/Gameplay/Player/GoalProgress.h"
#include "Game/Gameplay/Player/GoalEvaluators.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
// The engine's GoalClamp01: NaN passes through.
float GoalClamp01(float v)
{
    // NaN fails both comparisons, which is why it reaches the final return.
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}
} // namespace

GoalConfig& GoalConfig::Current()
{
    static GoalConfig s_Config;
    return s_Config;
}

namespace
{
const LevelRecord& GoalLifetime(Player* player) { return Deref(player).levelRecord; }
// Needs an active character, so evaluators that add the character's share cannot run without one.
const LevelRecord& GoalCharacter(Player* player) { return Deref(Deref(player).get_ActiveCharacter()).Stats; }
const ActivityStats& GoalActivity(Player* player) { return Deref(player).activityStats; }

// Lifetime plus character of one field.
template <class T>
GoalConfig::Evaluator GoalBoth(T LevelRecord::*field)
{
    // Captures which field to read, not its value, so each call sees the current statistics. Both
    // parts become double before the addition, so integer fields cannot overflow in the sum.
    return [field](Player* player, const std::string&, int32_t) {
        return static_cast<double>(GoalLifetime(player).*field) + static_cast<double>(GoalCharacter(player).*field);
    };
}
GoalConfig::Evaluator GoalActivityOf(double (*read)(const ActivityStats&))
{
    return [read](Player* player, const std::string&, int32_t) { return read(GoalActivity(player)); };
}
double GoalSumOf(const OrderedDict<std::string, int32_t>& values)
{
    double sum = 0;
    for (const auto& entry : values)
        sum += entry.second;
    return sum;
}
} // namespace

GoalConfig::Evaluator GoalEvaluators::Get(int32_t number)
{
    switch (number)
    {
    case 1: return GoalBoth(&LevelRecord::DefeatCount);
    case 2: return GoalBoth(&LevelRecord::Event6Count);
    case 3: return GoalBoth(&LevelRecord::CurrencyKind1Gained);
    case 4: return GoalBoth(&LevelRecord::DamageTotal);
    case 5: return [](Player* player, const std::string&, int32_t) { return static_cast<double>(PlayerRules::GetCappedLevel(Deref(player))); };
    case 6: return GoalBoth(&LevelRecord::CurrencyKind4Gained);
    case 7: return GoalBoth(&LevelRecord::Event57Total);
    case 8: return GoalBoth(&LevelRecord::OtherRewardCount);
    case 9: return [](Player* player, const std::string&, int32_t) { return static_cast<double>(GoalLifetime(player).CompletedCount); };
    case 10: return GoalBoth(&LevelRecord::SpecialRewardCount);
    case 11: return GoalActivityOf([](const ActivityStats& a) { return GoalSumOf(a.gainedByType); });
    case 12: return GoalActivityOf([](const ActivityStats& a) { return static_cast<double>(a.gainedByType.Count()); });
    case 13: return GoalActivityOf([](const ActivityStats& a) { return static_cast<double>(a.counters.Count()); });
    case 14: return GoalActivityOf([](const ActivityStats& a) { return GoalSumOf(a.counters); });
    case 15:
        return GoalActivityOf([](const ActivityStats& a) {
            // Starting from 0 means that no counters, or negative ones alone, give 0.
            double largest = 0;
            for (const auto& entry : a.counters)
                largest = std::max(largest, static_cast<double>(entry.second));
            return largest;
        });
    // An unknown number yields an empty evaluator. The goal is still configured, and the failure
    // comes when Evaluate tries to call it.
    default: return nullptr;
    }
}

GoalConfig GoalEvaluators::FromBalance(int32_t maxLevel, const OrderedDict<std::string, BalanceGoalDefinition>& goals)
{
    GoalConfig config;
    config.maxLevel = maxLevel;
    for (const auto& [key, goal] : goals)
    {
        // The order of this list matters later: the Find methods return the first match in it. The
        // result is returned by value and does not replace GoalConfig::Current() by itself.
        config.goals.push_back(key);
        config.definitions.Set(key, GoalConfig::Definition{goal.targets, GoalEvaluators::Get(goal.evaluator)});
    }
    return config;
}

double GoalConfig::GetTarget(const std::string& goal, int32_t level) const
{
    const Definition& definition = definitions.Get(goal);
    // Levels count from 1 and the table from 0: with three targets, levels 1 to 3 read entries 0
    // to 2, and 0 or 4 is the missing-key error.
    if (level < 1 || level > static_cast<int32_t>(definition.targets.size()))
        ThrowKeyNotFound("The goal " + goal + " has no target for level " + std::to_string(level));
    return definition.targets[static_cast<size_t>(level - 1)];
}

float GoalConfig::Evaluate(Player* player, const std::string& goal, int32_t level, double& current, double& target) const
{
    const Definition& definition = definitions.Get(goal);
    current = Deref(definition.current ? &definition.current : nullptr)(player, goal, level);
    target = GetTarget(goal, level);
    // A current value of 30 against a target of 40 gives 0.75, and 50 gives 1.25, which is cut to
    // 1.
    return GoalClamp01(static_cast<float>(current / target));
}

void GoalProgress::CopyFrom(const GoalProgress& other)
{
    // The player pointer is left out on purpose of the copy: a newly copied object has none until
    // set_Player, and an assigned one keeps its own.
    claimed = other.claimed;
    seen = other.seen;
}

int32_t GoalProgress::GetLevel(const std::string& goal) const
{
    const int32_t* n = claimed.TryGet(goal);
    if (!n)
        return 1;
    const int32_t maxLevel = GoalConfig::Current().maxLevel;
    // The level being worked on is the one after the last claimed. With 5 levels, 3 claimed gives
    // 4, and 5 claimed gives 6, which is cut back to 5. The inner max keeps the upper bound from
    // dropping below 1, since std::clamp requires ordered bounds.
    const int64_t next = static_cast<int64_t>(*n) + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(next, 1, std::max(1, maxLevel)));
}

bool GoalProgress::IsMaxed(const std::string& goal) const { return GetLevel(goal) >= GoalConfig::Current().maxLevel; }

bool GoalProgress::IsClaimed(const std::string& goal, int32_t level) const
{
    const int32_t* n = claimed.TryGet(goal);
    // Holds the highest claimed level, so a value of 3 covers levels 1 to 3. IsSeen reads its
    // table the same way.
    return n && *n >= level;
}

bool GoalProgress::IsSeen(const std::string& goal, int32_t level) const
{
    const int32_t* n = seen.TryGet(goal);
    return n && *n >= level;
}

bool GoalProgress::IsComplete(const std::string& goal, int32_t level) const
{
    const Core::IAppBootstrap& bootstrap = Deref(Core::ServiceRegistry::get_AppBootstrap());
    if (bootstrap.get_SkipServiceCalls())
        return false;
    // A claimed level reports false here, so "complete" means reached and still to be claimed.
    // CountClaimable and the Find methods rely on that.
    if (IsClaimed(goal, level))
        return false;
    const GoalConfig& config = GoalConfig::Current();
    // Checked before Evaluate, which would otherwise look for a target past the last level.
    if (level > config.maxLevel)
        return false;
    double current = 0, target = 0;
    return config.Evaluate(m_Player, goal, level, current, target) >= 1.0f;
}

int32_t GoalProgress::CountClaimable() const
{
    const GoalConfig& config = GoalConfig::Current();
    int32_t count = 0;
    // Several levels of one goal can be waiting. With targets 10, 20, 30, 40, level 1 claimed and
    // a current value of 35, levels 2 and 3 count and level 4 ends the loop, giving 2.
    for (const std::string& goal : config.goals)
        for (int32_t level = GetLevel(goal); level <= config.maxLevel && IsComplete(goal, level); ++level)
            ++count;
    return count;
}

NullableText GoalProgress::FindNewlyCompleted(int32_t& level) const
{
    for (const std::string& goal : GoalConfig::Current().goals)
    {
        // Looks at the current level of each goal alone, so higher levels also reached are not
        // reported until this one is claimed.
        const int32_t at = GetLevel(goal);
        if (IsComplete(goal, at) && !IsSeen(goal, at))
        {
            level = at;
            return goal;
        }
    }
    level = 0;
    return std::nullopt;
}

NullableText GoalProgress::FindCompleted(int32_t& level) const
{
    for (const std::string& goal : GoalConfig::Current().goals)
    {
        const int32_t at = GetLevel(goal);
        if (IsComplete(goal, at))
        {
            level = at;
            return goal;
        }
    }
    // Level 0 goes with the empty result, as real levels start at 1.
    level = 0;
    return std::nullopt;
}

int32_t GoalProgress::SumClaimed() const
{
    int32_t sum = 0;
    // Goes through the configured goals, so claims stored for a goal no longer in the
    // configuration are not added.
    for (const std::string& goal : GoalConfig::Current().goals)
        if (const int32_t* n = claimed.TryGet(goal))
            sum += *n;
    return sum;
}

float GoalProgress::GetOverallProgress() const
{
    const GoalConfig& config = GoalConfig::Current();
    // Two goals of 5 levels make 10 in all, so 3 claimed levels give 0.3.
    const float all = static_cast<float>(config.maxLevel) * static_cast<float>(config.goals.size());
    return GoalClamp01(static_cast<float>(SumClaimed()) / all);
}
} // namespace Game
