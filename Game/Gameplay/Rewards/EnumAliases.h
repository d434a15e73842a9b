#pragma once
// Two names of the reward-name enumeration that configuration texts use as
// aliases: a reward line naming one is built as the alias text instead.
#include <cstdint>
#include <string>

#include "Game/Base/Enum.h"

namespace Game
{
#define GAME_REWARD_NAME_ALIAS(X) X(Bonus, 0) X(Extra, 1) X(Gift, 2) X(Prize, 3) X(Jackpot, 4)
GAME_ENUM(RewardNameAlias, "Game.RewardNameAlias", false, GAME_REWARD_NAME_ALIAS)

struct EnumAliases
{
    // The currency names the two aliases are paid in.
    static constexpr const char* kAliasText0 = "Gems";
    static constexpr const char* kAliasText4 = "Keys";

    static bool IsAliasValue(int32_t value) { return (value & ~4) == 0; }
    // Case-sensitive; a text that is no name of the enumeration is no alias.
    static bool IsAliasName(const std::string& text);
    // The alias text of the name; empty for a name the enumeration lacks or one that is no alias.
    static std::string ResolveAliasName(const std::string& text);
    static std::string GetAliasText(int32_t value);
};
} // namespace Game
