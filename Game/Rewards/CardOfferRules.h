#pragma once
// What a card of the card table (Config/CardOffers.json) and its prices may hold,
// shared by the game, which leaves out a card it refuses, and the data builder,
// which refuses the file: values the screens show and the run applies must be
// finite, so a stored offer can never turn into NaN or a runaway price.
#include <cmath>
#include <cstdint>
#include <string>

namespace Game::CardOfferRules
{
inline constexpr const char* kTablePath = "Config/CardOffers";
inline constexpr double kMaxValue = 1000.0;
inline constexpr double kMaxGrowth = 10.0;
inline constexpr int64_t kMaxPrice = 100000;
// An offer deals three different cards, so the table needs at least that many.
inline constexpr int32_t kCardsPerOffer = 3;

inline bool CheckValue(double value, std::string& reason)
{
    if (!std::isfinite(value) || value <= 0 || value > kMaxValue)
    {
        reason = "is not a number above 0 and at most 1000";
        return false;
    }
    return true;
}

inline bool CheckGrowth(double growth, std::string& reason)
{
    if (!std::isfinite(growth) || growth < 0 || growth > kMaxGrowth)
    {
        reason = "is not a number from 0 to 10";
        return false;
    }
    return true;
}

inline bool CheckPrice(double price, std::string& reason)
{
    if (!std::isfinite(price) || price < 1 || price > static_cast<double>(kMaxPrice) || std::floor(price) != price)
    {
        reason = "is not a whole number of gems from 1 to 100000";
        return false;
    }
    return true;
}

inline bool CheckChance(double chance, std::string& reason)
{
    if (!std::isfinite(chance) || chance < 0 || chance > 1)
    {
        reason = "is not a chance from 0 to 1";
        return false;
    }
    return true;
}
inline bool CheckBonusCap(int64_t cap, std::string& reason)
{
    if (cap < 0 || cap > 100)
    {
        reason = "cap is not a whole number from 0 to 100";
        return false;
    }
    return true;
}

// A week at most.
inline bool CheckBonusCooldown(int64_t minutes, std::string& reason)
{
    if (minutes < 0 || minutes > 10080)
    {
        reason = "cooldown is not a whole number of minutes from 0 to 10080";
        return false;
    }
    return true;
}
} // namespace Game::CardOfferRules
