#pragma once
// Every text key the ceremony presets (the main screen's offline ones too), the
// popup presets and window 10's contents name in code. The data builder refuses a language table without
// one of them; a test ties this list to the presets themselves.
#include <string>
#include <vector>

namespace Game
{
inline std::vector<std::string> PresetTextKeys()
{
    std::vector<std::string> keys;
    const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    for (int n : {3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27})
    {
        keys.push_back("ceremony." + two(n) + ".title");
        keys.push_back("ceremony." + two(n) + ".text");
    }
    for (int n = 6; n <= 9; ++n)
        keys.push_back("ceremony." + two(n) + ".extra");
    for (const char* key : {"ceremony.chest.title", "ceremony.chest.text", "ceremony.rank.title", "ceremony.rank.text", "ceremony.rank.extra",
                            "ceremony.button.collect", "ceremony.button.continue"})
        keys.emplace_back(key);
    // The popup presets 1-9 and window 10's contents 0-8 share the "popup.N." keys.
    for (int n = 0; n <= 9; ++n)
    {
        const std::string prefix = "popup." + std::to_string(n) + ".";
        keys.push_back(prefix + "title");
        if (n >= 1)
        {
            keys.push_back(prefix + "text");
            keys.push_back(prefix + "button");
        }
        if (n <= 8)
            keys.push_back(prefix + "body");
    }
    keys.emplace_back("mainscreen.offline.text");
    for (int n = 1; n <= 4; ++n)
    {
        keys.push_back("mainscreen.offline." + std::to_string(n) + ".title");
        keys.push_back("mainscreen.offline." + std::to_string(n) + ".description");
    }
    keys.emplace_back("popup.button.go");
    keys.emplace_back("popup.static");
    return keys;
}
} // namespace Game
