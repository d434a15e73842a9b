#pragma once
// Settings that need the app reloaded (the quality tier, the display language)
// and the simulated absence of the cheat menu. Each acts only in the hub: a
// current floor with its battlefield, in its fight phase, and a player. What
// it changes is saved before the app reloads.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/Application.h"

namespace Game
{
class Player;

struct SettingsOps
{
    // The game model's player when the game is in the hub, else none.
    static Player* HubPlayer();
    // Nothing for tier 0 or the device's own tier.
    static void SetQualityTier(int32_t tier);
    // Nothing for no language (Unknown) or the localiser's language.
    static void SetLanguage(OrvanEngine::SystemLanguage language);
    // The app's reload: the app bootstrap's restart unless replaced.
    static std::function<void()>& Reload();
    // The build's debug switch n (1 to 15, then 16 the cheat menu, 17 the console,
    // 18 the HUD's debug pieces, 19 the overlay banner); another n is the argument error.
    static bool& DebugSwitch(int32_t n);
    // The number of a switch given by number or by name ("cheats", "console", "hud",
    // "timers", "overlay", any letter case); anything else is the argument error.
    static int32_t DebugSwitchNumber(const std::string& word);
};

struct ProgressOps
{
    // The minutes as away time: added to the progress budget and taken off the
    // start of every running timer, then saved and reloaded.
    static void SimulateAbsence(int32_t minutes);
    // Spends the budget of the time away (the mode state's own in a mode run)
    // on the floors' uses and passes: the last floor's use count is stored, each
    // equipped stack gains its copies per floor passed, the player moves floor
    // by floor (from the boundary floor on a floor with content queues a pending
    // chest when there is none, and a claimable pending reward gains the floor's
    // amount), the budget is emptied and the collection time is now. Event 64.
    static void ClaimOffline(Player* player, bool inMode);
};

void SetQualityTierNow(int32_t tier);
void SetLanguageNow(OrvanEngine::SystemLanguage language);
void SimulateAbsenceNow(int32_t minutes);
using SetQualityTierOp = ImmediateOperation<&SetQualityTierNow, int32_t>;
using SetLanguageOp = ImmediateOperation<&SetLanguageNow, OrvanEngine::SystemLanguage>;
using SimulateAbsenceOp = ImmediateOperation<&SimulateAbsenceNow, int32_t>;
// "debug N": the debug switch N flipped, as the cheat screen's toggle flips it.
void ToggleDebugSwitchNow(int32_t n);
using ToggleDebugSwitchOp = ImmediateOperation<&ToggleDebugSwitchNow, int32_t>;
void ClaimOfflineNow(std::shared_ptr<Player> player, int32_t inMode);
using ClaimOfflineProgressOp = ImmediateOperation<&ClaimOfflineNow, std::shared_ptr<Player>, int32_t>;
} // namespace Game
