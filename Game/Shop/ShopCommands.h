#pragma once
// The console word "shop": "shop open [MAIN [SUB]]" opens window 34 on a main tab
// (and an overview sub tab), as the edge drag does but with its opening parameters;
// "shop offers" opens the offers screen (window 9 with content 30); "shop clock UNIX" moves the
// game's clock to that time (Unix seconds, up to 2100) from now on, as the debug tools' time travel.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game
{
struct ShopCommands
{
    static constexpr const char* kWord = "shop";
    static constexpr const char* kUsage = "Shop: the words are open [MAIN [SUB]], offers or clock UNIX, not ";
    struct Parsed
    {
        std::optional<int32_t> MainTab;
        std::optional<int32_t> SubTab;
        bool Offers = false;
        std::optional<int64_t> ClockAt;
    };
    // The words' tabs; anything else is the argument error with the usage.
    static Parsed Parse(const std::vector<std::string>& words);
    static void RegisterAll();
};
} // namespace Game
