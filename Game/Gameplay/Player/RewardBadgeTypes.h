#pragma once
// The chest types the HUD's board counts, by badge: the interval chests on badge 2, the
// listed chests on badge 1. The reward queue starts its groups from these, and the data
// builder refuses a reward-target table that names a type outside them.
#include <array>
#include <cstdint>

namespace Game::RewardBadgeTypes
{
inline constexpr std::array<int32_t, 2> kInterval{6, 8};
inline constexpr std::array<int32_t, 2> kListed{7, 9};
} // namespace Game::RewardBadgeTypes
