#pragma once
// The cheat menu's recipes: a profile from the data file rewrites the live player
// into a known test state, the quick grants and the floor jump within a cycle.
// Every change goes through the game's own operations (the currency setter, the
// character's item add, the floor tables' reward fill, the purchases' grant),
// and a recipe that cannot start changes nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/Screens/Cheats/CheatProfileRules.h"

namespace Game
{
class Player;

struct CheatProfiles
{
    static constexpr const char* kResourcePath = "Config/CheatProfiles";
    static constexpr const char* kLogPrefix = "Cheats: ";
    // The profiles of the text, or none (the problem logged as an error, naming its field).
    static std::optional<std::vector<CheatProfileRules::Profile>> FromText(const std::string& text, const std::string& source);
    // The loaded file's profiles (read once); empty when the file is missing or refused.
    static const std::vector<CheatProfileRules::Profile>& Current();
    static void SetCurrent(std::vector<CheatProfileRules::Profile> profiles);
    static void Reset();
    static const CheatProfileRules::Profile* Find(const std::string& name);
};

struct CheatRecipes
{
    // The key the one-time grant leaves among the player's claimed keys.
    static constexpr const char* kOneTimeKey = "cheats.oneTimeGrant";
    static constexpr const char* kOneTimeCard = "wolf";
    static constexpr int32_t kOneTimePoints = 25;
    static constexpr double kMoreFloor = 99999.0;
    static constexpr double kMoreFactor = 20.0;

    // The template is read first: without it nothing of the player changes and
    // false is returned. Then the profile's values, saved; the caller restarts.
    static bool ApplyProfile(Player& player, const CheatProfileRules::Profile& profile);
    // An item the active character already owns is not given again; false then.
    static bool GiveItem(Player& player, const std::string& itemId);
    // max(current × 20, 99 999) more of the kind, through the currency operation;
    // the amount added (0 for a kind the player has no entry of).
    static double MoreOf(Player& player, int32_t kind);
    static double MoreAmount(double current);
    // The card points once; a second press grants nothing. True when granted.
    static bool GrantOnce(Player& player);
    // The floor number within the cycle of d floor levels the jump targets from
    // floor number c: (c div d) × d + a, a cycle further when c is already there.
    // None for d < 1 or a result past the largest floor.
    static std::optional<int32_t> CycleTarget(int32_t current, int32_t levels, int32_t offset);
    // The app's restart after a saved recipe (the settings' reload unless replaced).
    static std::function<void()>& Restart();
};
} // namespace Game
