#pragma once
// Checks of the game's data as a build ships it: the balance is not degenerate
// (the series formulas give finite, growing values and invert), every kind the
// area layouts draw has a catalogue entry and a table with weight, the spawn
// tables exist, every item a layout names has an item factor, and every skill of
// the default order has a row in the skill table. Each problem is one line.
#include <string>
#include <vector>

namespace Game
{
struct GameConfig;
class BalanceConfig;
class KindCatalog;
class SkillTable;

struct ConfigValidation
{
    static std::vector<std::string> CheckBalance(const BalanceConfig& balance);
    static std::vector<std::string> CheckGameData(const GameConfig& config, const KindCatalog& kinds, const SkillTable& skills);
};
} // namespace Game
