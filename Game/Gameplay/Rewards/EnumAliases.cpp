/*
 * Turns the reward names valued 0 and 4 into the currency texts paid for them, parsing the name to
 * its number first and then mapping that number.
 */
#include "Game/Gameplay/Rewards/EnumAliases.h"

#include <optional>

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
std::optional<int32_t> ParseAlias(const std::string& text)
{
    try
    {
        return static_cast<int32_t>(ParseEnumText<RewardNameAlias>(text));
    }
    catch (const OrvanEngine::ArgumentException&)
    {
        // The parser's argument error becomes an empty result, so ordinary reward names can be
        // tested without a throw.
        return std::nullopt;
    }
}
} // namespace

bool EnumAliases::IsAliasName(const std::string& text)
{
    const std::optional<int32_t> value = ParseAlias(text);
    return value && IsAliasValue(*value);
}

std::string EnumAliases::ResolveAliasName(const std::string& text)
{
    const std::optional<int32_t> value = ParseAlias(text);
    return value ? GetAliasText(*value) : std::string();
}

std::string EnumAliases::GetAliasText(int32_t value)
{
    if (value == 0)
        return kAliasText0;
    if (value == 4)
        return kAliasText4;
    return {};
}
} // namespace Game
