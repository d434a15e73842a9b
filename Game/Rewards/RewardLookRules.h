#pragma once
// What a row of the reward looks (Config/RewardLooks.json) may hold, shared by the game, which
// leaves a refused row out, and the data builder, which refuses the file.
#include <cmath>
#include <cstdint>
#include <string>

namespace Game::RewardLookRules
{
inline constexpr const char* kTablePath = "Config/RewardLooks";
inline constexpr int32_t kMaxCategory = 9;
inline constexpr double kMaxSizeFactor = 4;

// Why a type's category is refused; empty when it is not.
inline std::string CategoryProblem(int32_t type, int32_t category)
{
    if (type < 0)
        return "type " + std::to_string(type) + " is no reward type (below 0)";
    if (category < 0 || category > kMaxCategory)
        return "category " + std::to_string(category) + " is not from 0 to " + std::to_string(kMaxCategory);
    return std::string();
}

// Why a look is refused (its sprites are the builder's to find); empty when it is not.
inline std::string LookProblem(int32_t displayType, double sizeFactor, bool hasOpenChest, bool hasOverlay, bool hasSecondOverlay)
{
    if (displayType < 0)
        return "displayType " + std::to_string(displayType) + " is no display type (below 0)";
    if (!std::isfinite(sizeFactor) || !(sizeFactor > 0) || sizeFactor > kMaxSizeFactor)
        return "sizeFactor is not a number above 0 and at most 4";
    // The animated opening shows the open picture under the overlay.
    if (hasOverlay && !hasOpenChest)
        return "overlay needs an openChest to open onto";
    if (hasSecondOverlay && !hasOverlay)
        return "secondOverlay comes without a first overlay";
    return std::string();
}
} // namespace Game::RewardLookRules
