#pragma once
// Reports the game's achievements to the platform's game service: every
// achievement of the table whose progress for the player has reached 1 is
// reported under its platform id, at most once for each player the app loads (a
// restart onto another save reports that save's); a report the service refuses
// is tried again at the next check. The table
// (Config/Achievements.json) names each achievement's key, platform id (none:
// the key is reported), the player value it measures and the target.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
class Player;
}

namespace Game::App
{
struct AchievementDefinition
{
    std::string Key;
    std::string PlatformId;
    std::string Measure;
    int64_t Target = 1;
};

struct AchievementTable
{
    static constexpr const char* kResourcePath = "Config/Achievements";
    // The levels an achievement may reach: the table's highestLevel (1 when absent), at most this.
    static constexpr int32_t kMaxLevel = 100;
    // The measures a definition may name.
    static const std::vector<std::string>& Measures();
    // The rows of the table's text; a bad row raises the format error naming the source, the row and the field.
    static std::vector<AchievementDefinition> Parse(std::string_view text, const std::string& source, int32_t* highestLevel = nullptr);
    // The resource's table, read once; a missing or bad one is logged and leaves none.
    static const std::vector<AchievementDefinition>& Current();
    // The resource's highest level (1 for a missing or bad table).
    static int32_t HighestLevel();
    static void SetForTesting(std::vector<AchievementDefinition> table, int32_t highestLevel = 1);
    static void Clear();
};

struct AchievementReporter
{
    // The player's value of a measure divided by the target; 0 for a measure the table does not know.
    static double Progress(const Player& player, const AchievementDefinition& definition);
    // The player's value of a measure; 0 for one the table does not know.
    static int64_t Measured(const Player& player, const std::string& measure);
    // Each achievement not reported yet for the game's player, whose progress is 1 or more,
    // reported; a player other than the one reported for starts with none reported.
    static void CheckAll();
    // True when the key is reported (now or before).
    static bool Report(const AchievementDefinition& definition);
    static std::set<std::string>& Reported();
};
} // namespace Game::App
