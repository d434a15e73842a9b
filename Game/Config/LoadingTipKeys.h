#pragma once
// The loading window's tips: 24 text keys in the order the tip index steps through
// them. The data builder refuses a language table without one of them.
#include <string>
#include <vector>

namespace Game
{
inline std::vector<std::string> LoadingTipKeys()
{
    std::vector<std::string> keys;
    for (int n = 1; n <= 24; ++n)
        keys.push_back("tip." + std::to_string(n));
    return keys;
}
} // namespace Game
