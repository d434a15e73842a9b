#pragma once
// The shop's numbers from the data (Config/ShopSettings): whether the augment
// shop shows, the restart unlock floor, and the floor milestones' table, starts
// and intervals. One rule refuses what the shop cannot use, for the game (which
// logs and keeps the defaults) and for the data builder (which refuses the file).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Json.h"

namespace Game
{
struct MilestoneTableRow
{
    int32_t floor = 0;
    double value = 0;
    static void Describe(JsonFields<MilestoneTableRow>& f) { f("floor", &MilestoneTableRow::floor)("value", &MilestoneTableRow::value); }
};

struct ShopSettings
{
    static constexpr const char* kResourcePath = "Config/ShopSettings";

    bool shopEnabled = true;
    int32_t restartUnlockFloor = 5;
    std::vector<MilestoneTableRow> milestoneTable;
    std::vector<int32_t> milestoneStarts;     // kinds 1, 2 and 3
    std::vector<int32_t> milestoneIntervals;  // kinds 1, 2 and 3

    static void Describe(JsonFields<ShopSettings>& f)
    {
        f("shopEnabled", &ShopSettings::shopEnabled)("restartUnlockFloor", &ShopSettings::restartUnlockFloor)("milestoneTable", &ShopSettings::milestoneTable)(
            "milestoneStarts", &ShopSettings::milestoneStarts)("milestoneIntervals", &ShopSettings::milestoneIntervals);
    }

    // The first problem, naming the field; empty when the settings are usable.
    std::string Problem() const;
    // The text's settings; a refused text logs its problem and gives the defaults.
    static ShopSettings FromText(std::string_view text, const std::string& source);
    // The resources' settings, read once.
    static const ShopSettings& Current();
    // Tests and tools: replaces the read settings.
    static void SetCurrent(ShopSettings settings);
};
} // namespace Game
