#pragma once

#include <cstdint>
#include <string>

namespace Game
{
class Player;

// Lookups the gameplay tables share.
class ConfigTables
{
public:
    // The key of the special character's chance table: how hard the character
    // rates for the player's active hero on the floor (one of the rating labels).
    static std::string GetCharacterKey(Player& player, int32_t floorNumber, bool floorContent, const std::string& prototype);
};
} // namespace Game
