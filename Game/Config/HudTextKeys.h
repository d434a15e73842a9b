#pragma once
// Every text key the HUD names in code. The data builder refuses a language table
// without one of them; a test ties this list to the HUD's own constants.
#include <string>
#include <vector>

namespace Game
{
inline std::vector<std::string> HudTextKeys()
{
    std::vector<std::string> keys = {"hud.unlimited", "hud.floor", "hud.defeats", "hud.kills.none", "hud.kills.one", "hud.kills.several", "hud.count.title",
                                     "hud.count.special.title", "hud.count.tier.special", "hud.level", "hud.level.max"};
    for (int n = 3; n <= 10; ++n)
        keys.push_back("hud.count.tier." + std::to_string(n));
    return keys;
}
} // namespace Game
