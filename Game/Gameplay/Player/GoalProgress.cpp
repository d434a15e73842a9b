#include "Game/Gameplay/Player/GoalProgress.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/CoreServiceRegistry.h"

namespace Game
{
namespace
{
// The engine's GoalClamp01: NaN passes through.
float GoalClamp01(float v)
{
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

double GoalConfig::GetTarget(const std::string& goal, int32_t level) const
{
    const Definition& definition = definitions.Get(goal);
    if (level < 1 || level > static_cast<int32_t>(definition.targets.size()))
        ThrowKeyNotFound("The goal " + goal + " has no target for level " + std::to_string(level));
    return definition.targets[static_cast<size_t>(level - 1)];
}

float GoalConfig::Evaluate(Player* player, const std::string& goal, int32_t level, double& current, double& target) const
{
    const Definition& definition = definitions.Get(goal);
    current = Deref(definition.current ? &definition.current : nullptr)(player, goal, level);
    target = GetTarget(goal, level);
    return GoalClamp01(static_cast<float>(current / target));
}

void GoalProgress::CopyFrom(const GoalProgress& other)
{
    claimed = other.claimed;
    seen = other.seen;
}

int32_t GoalProgress::GetLevel(const std::string& goal) const
{
    const int32_t* n = claimed.TryGet(goal);
    if (!n)
        return 1;
    const int32_t maxLevel = GoalConfig::Current().maxLevel;
    const int64_t next = static_cast<int64_t>(*n) + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(next, 1, std::max(1, maxLevel)));
}

bool GoalProgress::IsMaxed(const std::string& goal) const { return GetLevel(goal) >= GoalConfig::Current().maxLevel; }

bool GoalProgress::IsClaimed(const std::string& goal, int32_t level) const
{
    const int32_t* n = claimed.TryGet(goal);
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
    if (IsClaimed(goal, level))
        return false;
    const GoalConfig& config = GoalConfig::Current();
    if (level > config.maxLevel)
        return false;
    double current = 0, target = 0;
    return config.Evaluate(m_Player, goal, level, current, target) >= 1.0f;
}

int32_t GoalProgress::CountClaimable() const
{
    const GoalConfig& config = GoalConfig::Current();
    int32_t count = 0;
    for (const std::string& goal : config.goals)
        for (int32_t level = GetLevel(goal); level <= config.maxLevel && IsComplete(goal, level); ++level)
            ++count;
    return count;
}

NullableText GoalProgress::FindNewlyCompleted(int32_t& level) const
{
    for (const std::string& goal : GoalConfig::Current().goals)
    {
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
    level = 0;
    return std::nullopt;
}

int32_t GoalProgress::SumClaimed() const
{
    int32_t sum = 0;
    for (const std::string& goal : GoalConfig::Current().goals)
        if (const int32_t* n = claimed.TryGet(goal))
            sum += *n;
    return sum;
}

float GoalProgress::GetOverallProgress() const
{
    const GoalConfig& config = GoalConfig::Current();
    const float all = static_cast<float>(config.maxLevel) * static_cast<float>(config.goals.size());
    return GoalClamp01(static_cast<float>(SumClaimed()) / all);
}
} // namespace Game
