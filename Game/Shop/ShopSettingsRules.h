#pragma once
// What the shop settings may hold, shared by the game, which keeps its defaults
// for refused settings, and the data builder, which refuses the file: a milestone
// table of ascending floors from 1 with finite values (never empty), three starts
// of 0 or more and three intervals for kinds 1-3, a restart unlock floor of 1 or more.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Game::ShopSettingsRules
{
// The first problem, naming its field; empty when the settings are usable.
inline std::string Problem(const std::vector<std::pair<int64_t, double>>& table, const std::vector<int64_t>& starts, const std::vector<int64_t>& intervals,
                           int64_t restartUnlockFloor)
{
    if (table.empty())
        return "milestoneTable: the milestone table is empty";
    int64_t previous = 0;
    for (size_t j = 0; j < table.size(); ++j)
    {
        const std::string at = "milestoneTable[" + std::to_string(j) + "]";
        if (table[j].first < 1 || table[j].first <= previous || table[j].first > 1000000)
            return at + ".floor: floors count from 1 and ascend, not " + std::to_string(table[j].first);
        if (!std::isfinite(table[j].second))
            return at + ".value: not a finite number";
        previous = table[j].first;
    }
    if (starts.size() != 3)
        return "milestoneStarts: three starts (kinds 1, 2 and 3), not " + std::to_string(starts.size());
    if (intervals.size() != 3)
        return "milestoneIntervals: three intervals (kinds 1, 2 and 3), not " + std::to_string(intervals.size());
    for (size_t j = 0; j < 3; ++j)
    {
        if (starts[j] < 0 || starts[j] > 1000000)
            return "milestoneStarts[" + std::to_string(j) + "]: a floor index from 0 to 1000000, not " + std::to_string(starts[j]);
        if (intervals[j] > 1000000)
            return "milestoneIntervals[" + std::to_string(j) + "]: at most 1000000, not " + std::to_string(intervals[j]);
    }
    if (restartUnlockFloor < 1 || restartUnlockFloor > 1000000)
        return "restartUnlockFloor: a floor number from 1 to 1000000, not " + std::to_string(restartUnlockFloor);
    return {};
}
} // namespace Game::ShopSettingsRules
