#pragma once
// The player's tiered milestones: fifteen progress quantities, each with four
// tier thresholds and a progress function reading the quantity of the player's
// record plus its active character's (through IBalanceFacts).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"

namespace Game
{
class Player;

// current = the quantity, target = the tier's threshold; the share clamped to [0, 1].
using ProgressFunction = std::function<float(Player& player, const std::string& key, int32_t tier, double& current, double& target)>;

struct MilestoneEntry
{
    std::string TitleKey;
    std::string DescriptionKey;
    std::map<int32_t, double> Thresholds;
    int32_t Mode = 2;
    ProgressFunction Progress;
    bool Flag = false;
};

struct MilestoneTable
{
    static constexpr int32_t TierCount = 4;
    static const OrderedDict<std::string, MilestoneEntry>& EntriesByKey();
    static const std::vector<MilestoneEntry>& Entries();
    // TierCount times the number of entries.
    static int32_t GetTotalSteps();
    // The keys shared with the stat descriptor table.
    static constexpr const char* kKillsKey = "stat.kills";
    static constexpr const char* kFloorsKey = "stat.floors";
};
} // namespace Game
