#pragma once
// Small gameplay utilities the screens use: granting a reward and opening its
// ceremony, a floor's value for a player's first run, and the reset of the
// HUD's ability buttons when a floor starts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class FloorDefinition;
class Player;
class Reward;

// What the ceremony menu opens with: the upper-cased localised title, the
// localised text, the ceremony's flag and the reward.
struct CeremonyParameters
{
    std::string title;
    std::string text;
    bool flag = false;
    Reward* reward = nullptr;
};

class RewardCeremony
{
public:
    static constexpr int32_t kCeremonyMenu = 26;
    std::string titleKey;
    std::string textKey;
    bool flag = false;

    // Grants the reward (it leaves the queue), saves the player, then closes every
    // menu and opens the ceremony menu with the parameters.
    void GrantAndShow(Player* player, Reward* reward) const;
    // The menu manager's close-all-and-open (menu, option, parameters); the menus set it.
    static std::function<void(int32_t menu, int32_t option, const CeremonyParameters&)>& OpenMenu();
};

struct FirstRunValue
{
    // The modifier id whose entry in a floor's first-run list holds the value.
    static constexpr int32_t kEntryId = 177;
    // The fallback once the player has level progress; else the value of the first
    // matching entry of the floor's first-run list, the fallback without one.
    static double Get(const FloorDefinition& floor, const Player& player, double fallback);
};

// What the reset asks of the HUD: its ability buttons and ability entries, and
// its two layout refreshes.
class IHudAbilityView
{
public:
    virtual ~IHudAbilityView() = default;
    virtual std::vector<std::string> GetAbilityButtonKeys() = 0;
    virtual void ClearButtonCooldown(const std::string& key) = 0;
    virtual std::vector<int32_t> GetAbilityEntries() = 0;
    virtual void RefreshAbilityEntry(int32_t entry) = 0;
    virtual void RefreshLayout() = 0;
    virtual void RefreshSecondLayout() = 0;
};

struct HudAbilityReset
{
    // The HUD that shows the ability buttons; the HUD sets it while it exists.
    static std::shared_ptr<IHudAbilityView>& Hud();
    // Every button's cooldown cleared, every ability entry refreshed, the floor's
    // reward prepared in the game model's player's floor rewards, then the two
    // layout refreshes. Without a HUD or a player the null-reference error.
    static void Run(int32_t floorNumber);
};
} // namespace Game
