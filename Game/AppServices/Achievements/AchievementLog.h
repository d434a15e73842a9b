#pragma once
// The player's achievements as levels: every achievement of the table climbs
// from level 1 to the table's highest level, one claim a level. Level L of an
// achievement asks for L times its target; a level is claimable once the
// player's measure reaches it and it was not claimed yet. Claims are stored by
// key in the player's record.
#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
class Player;
}

namespace Game::App
{
struct AchievementDefinition;

struct AchievementLog
{
    // The table's keys, in its order.
    static std::vector<std::string> Ids();
    static int32_t HighestLevel();
    static const AchievementDefinition* Find(const std::string& id);
    // The claims stored for the key; a negative stored count reads as none.
    static int32_t Claims(const Player& player, const std::string& id);
    // 1 for an achievement never claimed, else claims + 1, within 1 .. the highest level.
    static int32_t GetLevel(const Player& player, const std::string& id);
    // What level L asks for: L times the target, without overflow.
    static int64_t TargetAt(const AchievementDefinition& definition, int32_t level);
    // The measure over level L's target.
    static double ProgressAt(const Player& player, const AchievementDefinition& definition, int32_t level);
    // Level L is claimable: within the highest level, not claimed yet, its target reached.
    static bool IsClaimable(const Player& player, const std::string& id, int32_t level);
    // The first key of the table claimable at its current level, with that level; empty and 0 for none.
    static std::string FindClaimable(const Player& player, int32_t& level);
    // Every level reached and claimed.
    static bool IsComplete(const Player& player, const std::string& id);
    // Claims the current level when it is claimable; false (nothing stored) otherwise.
    static bool Claim(Player& player, const std::string& id);
};
} // namespace Game::App
