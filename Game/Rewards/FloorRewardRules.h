#pragma once
// What a row of the floors' reward table may hold, shared by the game, which
// skips a row it refuses, and the data builder, which refuses the file: a floor
// id, a currency kind the grant keeps shares of and a screen shows, and an
// amount above 0 and at most kMaxAmount.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Game::FloorRewardRules
{
inline constexpr double kMaxAmount = 1e9;

struct KindName
{
    const char* name;
    int32_t kind;
};
// Coins, gems, keys and souls; experience has no shares and medals never show.
inline constexpr KindName kKinds[] = {{"Coins", 1}, {"Gems", 2}, {"Keys", 4}, {"Souls", 6}};

// The kind of a name, 0 for one the table may not pay.
inline int32_t KindOf(const std::string& name)
{
    for (const KindName& k : kKinds)
        if (name == k.name)
            return k.kind;
    return 0;
}

// True when the row may pay; else `cell` is the index of the cell at fault and
// `reason` names its value.
inline bool CheckRow(const std::string& floorId, const std::string& kind, const std::string& amount, double& value, int32_t& cell, std::string& reason)
{
    cell = 0;
    if (floorId.empty())
    {
        reason = "the floor id is empty";
        return false;
    }
    cell = 1;
    if (KindOf(kind) == 0)
    {
        reason = "the currency '" + kind + "' is not one a floor pays (Coins, Gems, Keys or Souls)";
        return false;
    }
    cell = 2;
    char* end = nullptr;
    const double parsed = amount.empty() ? 0.0 : std::strtod(amount.c_str(), &end);
    if (amount.empty() || end != amount.c_str() + amount.size() || !std::isfinite(parsed) || parsed <= 0 || parsed > kMaxAmount)
    {
        reason = "the amount '" + amount + "' is not a number above 0 and at most 1000000000";
        return false;
    }
    value = parsed;
    return true;
}
} // namespace Game::FloorRewardRules
