#pragma once
// What the HUD's shop button shows, decided from plain facts, and the one rule that
// refuses alert settings the HUD cannot use: for the game (which logs and keeps the
// defaults) and for the data builder (which refuses the file).
#include <cstdint>
#include <string>
#include <vector>

namespace Game::Hud
{
struct ShopLookFacts
{
    int32_t level = 0;
    int32_t unlockLevel = 5;
    int32_t inputOverride = 0;  // the input controller's slot 6: 2 keeps every alert off
    bool runActive = false;     // a mode run
    bool firstSwitch = false, offerSwitch = false;
    bool firstFlag = false, offerFlag = false;  // the player's alert record
    bool shopAlert = false;                     // the flag screens and tutorial steps set
    bool eventNews = false;                     // the hunts' news of the loaded player record
};

struct ShopLook
{
    bool unlocked = false;
    bool alert = false;
    bool operator==(const ShopLook& other) const { return unlocked == other.unlocked && alert == other.alert; }
};

inline ShopLook DecideShopLook(const ShopLookFacts& f)
{
    ShopLook look;
    look.unlocked = f.level >= f.unlockLevel;
    const bool inputOpen = look.unlocked && f.inputOverride != 2;
    const bool first = f.firstSwitch && !f.runActive && !f.firstFlag;
    const bool offer = f.offerSwitch && !f.runActive && !f.offerFlag;
    look.alert = inputOpen && (first || offer || f.shopAlert || f.eventNews);
    return look;
}

struct HudAlertRules
{
    static constexpr int64_t kMaxUnlockLevel = 1000;

    // The first problem, naming the field; empty when the settings are usable.
    static std::string Problem(int64_t shopUnlockLevel, const std::vector<int64_t>& alertFloors, const std::vector<std::string>& alertRuns)
    {
        if (shopUnlockLevel < 1 || shopUnlockLevel > kMaxUnlockLevel)
            return "shopUnlockLevel is " + std::to_string(shopUnlockLevel) + ", not a level from 1 to " + std::to_string(kMaxUnlockLevel);
        for (size_t i = 0; i < alertFloors.size(); ++i)
            if (alertFloors[i] < 1)
                return "alertFloors[" + std::to_string(i) + "].floor is " + std::to_string(alertFloors[i]) + ", not a floor number (1 or more)";
        for (size_t i = 0; i < alertRuns.size(); ++i)
            if (alertRuns[i].empty())
                return "alertRuns[" + std::to_string(i) + "] is empty, not a mode run's id";
        return std::string();
    }
};
} // namespace Game::Hud
