/*
 * Works out achievement levels from two inputs: the claim count stored under each key and the
 * measure AchievementReporter reads from the player. GetLevel turns the count into the level now
 * being climbed, IsClaimable checks that level against its target, and Claim stores the level
 * number as the new count.
 */
#include "Game/AppServices/Achievements/AchievementLog.h"

#include <algorithm>
#include <limits>

#include "Game/AppServices/Achievements/AchievementReporter.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game::App
{
std::vector<std::string> AchievementLog::Ids()
{
    std::vector<std::string> ids;
    for (const AchievementDefinition& definition : AchievementTable::Current())
        ids.push_back(definition.Key);
    return ids;
}

int32_t AchievementLog::HighestLevel() { return AchievementTable::HighestLevel(); }

const AchievementDefinition* AchievementLog::Find(const std::string& id)
{
    for (const AchievementDefinition& definition : AchievementTable::Current())
        if (definition.Key == id)
            return &definition;
    return nullptr;
}

int32_t AchievementLog::Claims(const Player& player, const std::string& id)
{
    // A key never stored gives a null pointer, which reads as no claims.
    const int32_t* claims = player.achievementClaims.TryGet(id);
    return claims ? std::max(0, *claims) : 0;
}

int32_t AchievementLog::GetLevel(const Player& player, const std::string& id)
{
    const int32_t claims = Claims(player, id);
    const int32_t highest = HighestLevel();
    // Claims past the highest level (a hand-edited save) stay at the highest.
    return claims >= highest ? highest : claims + 1;
}

int64_t AchievementLog::TargetAt(const AchievementDefinition& definition, int32_t level)
{
    // A target below 1 counts as 1, so ProgressAt never divides by zero. The division tests for
    // overflow before multiplying, since signed overflow is undefined: target 50 at level 3 gives
    // 150, and a product too large gives the maximum.
    const int64_t target = std::max<int64_t>(1, definition.Target);
    const int64_t l = std::max(1, level);
    return target > std::numeric_limits<int64_t>::max() / l ? std::numeric_limits<int64_t>::max() : target * l;
}

double AchievementLog::ProgressAt(const Player& player, const AchievementDefinition& definition, int32_t level)
{
    return static_cast<double>(AchievementReporter::Measured(player, definition.Measure)) / static_cast<double>(TargetAt(definition, level));
}

bool AchievementLog::IsClaimable(const Player& player, const std::string& id, int32_t level)
{
    const AchievementDefinition* definition = Find(id);
    // The claims test also stops a finished achievement, whose GetLevel stays at the highest
    // level.
    if (!definition || level < 1 || level > HighestLevel() || Claims(player, id) >= level)
        return false;
    return ProgressAt(player, *definition, level) >= 1.0;
}

std::string AchievementLog::FindClaimable(const Player& player, int32_t& level)
{
    for (const AchievementDefinition& definition : AchievementTable::Current())
    {
        const int32_t at = GetLevel(player, definition.Key);
        if (IsClaimable(player, definition.Key, at))
        {
            level = at;
            return definition.Key;
        }
    }
    level = 0;
    return {};
}

bool AchievementLog::IsComplete(const Player& player, const std::string& id) { return Claims(player, id) >= HighestLevel(); }

bool AchievementLog::Claim(Player& player, const std::string& id)
{
    const int32_t level = GetLevel(player, id);
    if (!IsClaimable(player, id, level))
        return false;
    // Level and count agree because the level was claims + 1. With target 50 and a measure of 150,
    // three calls in a row succeed, storing 1, 2 and 3, if the table has that many levels; a
    // fourth stores nothing.
    player.achievementClaims.Set(id, level);
    return true;
}
} // namespace Game::App
