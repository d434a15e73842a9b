#pragma once
// What the floor map shows of each numbered floor and how a locked one is
// bought. A floor is open once the player reached it (every floor up to the one
// after the last won) or bought it; the first locked floor after an open one is
// for sale at its price in coins when it has one, unless it asks a player level
// above the player's: then it waits for that level and no coins buy it; the rest
// stay locked. A purchase the player cannot pay in full is refused and nothing is
// paid. A floor bought waits in the player's pending reveals until the map has shown it.
// A locked floor more than the shown-ahead count beyond the furthest open one is too
// far: its cell hides its locked overlay.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
class DungeonLevelRegistry;
class Player;

enum class FloorMapLevelState
{
    Open,
    ForSale,
    // Next in line, but the player's level is below the floor's required level.
    NeedsLevel,
    Locked,
};

struct FloorMapLevel
{
    std::string levelKey;
    int32_t floorNumber = 0;
    std::string name;
    int32_t price = 0;
    // The player's level asked before the floor is sold (0: none).
    int32_t requiredLevel = 0;
    // The floor's map piece (a prefab name); empty: none.
    std::string mapPiece;
    FloorMapLevelState state = FloorMapLevelState::Locked;
    // Won before: a floor below the one the player goes on to.
    bool cleared = false;
};

// A floor unlocked since the map last showed it: its key and its row among the map's shown floors.
struct FloorMapReveal
{
    std::string levelKey;
    size_t row = 0;
};

// What a cell shows of its place among the map's listed floors.
struct FloorMapCellPlace
{
    // The map's last listed floor.
    bool newest = false;
    // No cell before it.
    bool first = false;
    // Locked, and further beyond the furthest open floor than the map shows ahead.
    bool tooFar = false;
};

enum class FloorMapPurchase
{
    Bought,
    TooFewCoins,
    LevelTooLow,
    NotForSale,
};

struct FloorMapRules
{
    // The map's default floor: the one it lists first in the floor table.
    static constexpr const char* kDefaultLevelKey = "floor_1";
    // The numbered floors in table order, as the player stands (no player: only the first is open).
    static std::vector<FloorMapLevel> Levels(const Player* player, const DungeonLevelRegistry& levels);
    // Buys a floor for sale: its key's setting on, its price paid in coins, event
    // 48 raised. The coins are read before anything changes: too few (or a
    // stored amount that is not a number) refuses the purchase; so does a player
    // below the floor's required level, whatever the coins.
    static FloorMapPurchase Buy(Player& player, const DungeonLevelRegistry& levels, const std::string& levelKey);
    // The player's pending reveals of open floors among the shown ones, last unlocked first and
    // each floor once; the list is empty afterwards (the other keys are dropped unseen).
    static std::vector<FloorMapReveal> TakeReveals(Player& player, const std::vector<FloorMapLevel>& shown);
    // A reveal the map showed at once (it was open): false when the key was not pending.
    static bool DropReveal(Player& player, const std::string& levelKey);
    // The number of the furthest open floor; 0 with none open.
    static int32_t FurthestOpen(const std::vector<FloorMapLevel>& levels);
    // Distance: the floor's number less the furthest open one's (0 with none open, so then none is too far).
    static bool TooFar(const FloorMapLevel& level, int32_t furthestOpen, int32_t shownAhead);
    // The place of the cell of row `row` when the map lists `shown` rows of `levels`.
    static FloorMapCellPlace Place(const std::vector<FloorMapLevel>& levels, size_t row, size_t shown, int32_t shownAhead);
    // Whether the player's level reaches a required level (0 or below asks none).
    static bool MeetsLevel(const Player* player, int32_t requiredLevel);
    // The player's coins; 0 for a player without the entry.
    static double Coins(Player& player);
};
} // namespace Game
