/*
 * Changes settings that need the app reloaded, plays out time away and flips debug switches. A
 * quality tier, language or simulated absence first asks HubPlayer for a player, then changes
 * state, saves, and calls the replaceable Reload hook last. ClaimOffline works apart from that
 * path: it computes one progress result from a budget, applies it to the player floor by floor,
 * adds the coins to the player's offline gain, empties the budget, saves and then raises the
 * event. The debug switches are references into static settings, so they need neither a player nor
 * a save.
 */
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/OverlayBanner.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Config/LevelTables.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game
{
namespace
{
constexpr int32_t kHubPhase = 4;

// The default behind Reload. Deref stops here when the registered bootstrap is missing or of
// another type, since the cast then gives null.
void RestartTheApp()
{
    auto* bootstrap = dynamic_cast<Core::AppBootstrap*>(Core::ServiceRegistry::get_AppBootstrap());
    Deref(bootstrap).Restart(nullptr);
}

void ReloadTheApp()
{
    // The hook is a mutable reference, so it may have been set to an empty function; that is
    // reported here instead of being called. Callers save before coming here, so their change is
    // already handed to the save when this throws.
    const std::function<void()>& reload = SettingsOps::Reload();
    if (!reload)
        ThrowNullReference("Nothing reloads the app.");
    reload();
}

// Saturating, so a huge absence cannot wrap a time around.
int64_t LessSeconds(int64_t value, int64_t seconds)
{
    // The limit is tested before subtracting, because signed overflow is undefined. For a value of
    // min + 10 and 60 seconds, min + 10 is below min + 60, so the result is min.
    if (seconds > 0 && value < std::numeric_limits<int64_t>::min() + seconds)
        return std::numeric_limits<int64_t>::min();
    // Negative seconds add time, so the upper limit applies: max - 10 with -60 seconds gives max.
    // Adding a negative number to max cannot itself overflow.
    if (seconds < 0 && value > std::numeric_limits<int64_t>::max() + seconds)
        return std::numeric_limits<int64_t>::max();
    return value - seconds;
}

// Adds two counts, taking a negative one as zero: -3 and 5 give 5. With both sides at least zero
// the sum can only overflow upwards, so the largest int32 is the right limit.
int32_t GainCount(int32_t kept, int32_t more)
{
    int32_t sum = 0;
    return __builtin_add_overflow(std::max(kept, 0), std::max(more, 0), &sum) ? std::numeric_limits<int32_t>::max() : sum;
}

// A walk that passed floors or made uses leaves its coins for the main screen to pay with its
// ceremony; what an earlier walk left unpaid is added to, not replaced.
void KeepOfflineGain(OfflineGain& gain, const ProgressResult& r)
{
    if (r.floorsPassed <= 0 && r.uses <= 0)
        return;
    const auto add = [](double kept, double more) {
        // A NaN, infinite or negative amount counts as zero, so one bad value cannot spoil the
        // coins already kept. The cap below also catches a sum of two finite amounts that becomes
        // infinite.
        const double sum = (std::isfinite(kept) && kept > 0 ? kept : 0) + (std::isfinite(more) && more > 0 ? more : 0);
        return std::min(sum, PlayerSaveSettings::kLargestOfflineCoins);
    };
    gain.coins = add(gain.coins, r.reward);
    gain.extra = add(gain.extra, r.extraReward);
    gain.bonusFloors = GainCount(gain.bonusFloors, r.bonusFloors);
    gain.floorsPassed = GainCount(gain.floorsPassed, r.floorsPassed);
    gain.floorsAdvanced = GainCount(gain.floorsAdvanced, r.floorsAdvanced);
    gain.uses = GainCount(gain.uses, r.uses);
    Log("Offline progress: " + ToText(gain.coins) + " coins kept for the main screen (" + std::to_string(r.floorsPassed) + " floors passed, " +
        std::to_string(r.uses) + " uses)");
}

// A running claim wait (the goal's claimable flag) started that much earlier.
void MoveRunningWaitsBack(GoalList& list, int64_t seconds)
{
    for (const std::shared_ptr<Goal>& goal : list.Goals)
        if (goal && goal->Claimable)
            goal->CompletionTime = LessSeconds(goal->CompletionTime, seconds);
}
} // namespace

std::function<void()>& SettingsOps::Reload()
{
    // Allocated once and never destroyed, so the hook stays valid even while other static objects
    // are torn down at exit.
    static auto* reload = new std::function<void()>(&RestartTheApp);
    return *reload;
}

Player* SettingsOps::HubPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model)
        return nullptr;
    FloorState* floor = model->get_CurrentFloor();
    Player* player = model->get_Player();
    // The null test of the floor comes first, since the battlefield and phase are read through it.
    if (!floor || !player || !floor->battlefield || floor->phase != kHubPhase)
        return nullptr;
    return player;
}

void SettingsOps::SetQualityTier(int32_t tier)
{
    Player* player = HubPlayer();
    if (!player || tier == 0 || tier == DeviceTier::Get())
        return;
    // Set before the save and the reload, so both run with the new tier in place.
    AppSettings::TierOverride = tier;
    SaveOps::Save(player);
    ReloadTheApp();
}

void SettingsOps::SetLanguage(OrvanEngine::SystemLanguage language)
{
    Player* player = HubPlayer();
    if (!player || language == OrvanEngine::SystemLanguage::Unknown)
        return;
    TextLocalizer& localizer = Deref(Core::ServiceRegistry::get_Localizer());
    if (language == localizer.get_Language())
        return;
    // The record takes the language's name before the save, so the saved player carries the
    // choice; the live localizer switches only afterwards.
    player->storedLanguage = TextLocalizer::LanguageName(language);
    SaveOps::Save(player);
    localizer.SetLanguage(language);
    ReloadTheApp();
}

void ProgressOps::SimulateAbsence(int32_t minutes)
{
    Player* player = SettingsOps::HubPlayer();
    if (!player)
        return;
    // Widened before multiplying, so no minute count can overflow. 90 minutes are 5400 seconds: a
    // budget of 600 becomes 6000, and a timer started at 10000 now starts at 4600.
    const int64_t seconds = static_cast<int64_t>(minutes) * 60;
    // Subtracting the negated seconds adds them, with the same saturation as the timers.
    player->progressBudget = LessSeconds(player->progressBudget, -seconds);
    for (auto& [kind, start] : player->timers)
    {
        (void)kind;
        start = LessSeconds(start, seconds);
    }
    // The timed entries are the goals: the player's own and each mission's list.
    if (IPlayerGoals* goals = GameplaySeams::Players().get())
    {
        GoalList& own = goals->GetGoals(*player);
        MoveRunningWaitsBack(own, seconds);
        for (GoalList* list : goals->GetPromotionGoalLists(*player))
            if (list && list != &own)
                MoveRunningWaitsBack(*list, seconds);
    }
    SaveOps::Save(player);
    ReloadTheApp();
}

void ProgressOps::ClaimOffline(Player* player, bool inMode)
{
    Player& p = Deref(player);
    ModeState& mode = p.modeState;
    const int64_t budget = inMode ? mode.runIdleSeconds : p.progressBudget;
    // Computed once, before anything on the player changes; the steps below read this result
    // instead of computing again from a player already partly advanced. The index is zero-based,
    // the floor number one higher.
    const ProgressResult r = PlayerRules::ComputeProgressResult(p, p.GetFloorIndex(false) + 1, budget, false);
    p.SetUseCount(r.usesOnLastFloor, false);
    const ProgressBalance& balance = ProgressBalance::Current();
    if (r.floorsAdvanced > 0)
    {
        Character* hero = p.get_ActiveCharacter();
        // Multiplied in 64 bits and then clamped to int32: 3 floors passed at 5 copies each give
        // every equipped stack 15.
        const int64_t copies = static_cast<int64_t>(r.floorsPassed) * balance.itemAmountPerFloor;
        const auto amount = static_cast<int32_t>(std::clamp<int64_t>(copies, INT32_MIN, INT32_MAX));
        for (const EquipmentSlotRef& slot : Deref(hero).get_EquipmentList())
            if (slot && slot->Stack)
                ItemOps::AddLevels(hero, slot->Stack.get(), amount, true);
    }
    // The floors' drops and bonus content are not spawned here: the game has no
    // content spawn at a position yet.
    IFloorLevels& floors = Deref(GameplaySeams::FloorLevels().get());
    for (int32_t k = 0; k < r.floorsAdvanced; ++k)
    {
        // Read afresh on each pass, because the end of the loop stores this number as the new
        // index. From index 6, two advances visit 7 and 8 and leave the index at 8.
        const int32_t next = p.GetFloorIndex(false) + 1;
        if (floors.HasEntries(LevelTables::GetLevelKey(next)))
        {
            // Asked again for every floor, so a chest queued on one floor keeps the next from
            // queueing another while it is still pending. An active mode run queues none.
            if (next >= balance.boundaryFloorNumber && !PlayerRewards::HasPendingReward(p) && !mode.get_IsRunActive())
            {
                auto chest = std::make_shared<Reward>();
                chest->type = Reward::kPendingType;
                p.rewards.push_back(chest);
            }
            // Comes after the queueing, so a chest added just above is already in the list when
            // the question is asked. A balance without the extraValue function adds no share.
            if (PlayerRewards::CanClaimPendingReward(p) && balance.extraValue)
                Deref(PlayerRewards::GetPendingReward(p)).kind4Shares.push_back(balance.extraValue(next, p.get_ActiveCharacter()));
        }
        p.SetFloorIndex(next, false);
    }
    KeepOfflineGain(p.offlineGain, r);
    const int64_t now = Deref(GameplaySeams::AppServices().get()).GetUnixTime();
    // Only the budget that was spent is emptied; the other one stays for its own claim.
    if (inMode)
    {
        mode.lastIdleCollection = now;
        mode.runIdleSeconds = 0;
    }
    else
    {
        p.progressBudget = 0;
        p.lastCollectTime = now;
    }
    // The gain, the floors it came from and the spent budget in one write: a quit before the main
    // screen pays it loses nothing, and a restart does not walk the budget again.
    SaveOps::Save(player);
    // Raised after the save, so listeners meet a player whose floors, gain and budget are already
    // settled.
    Deref(ServiceRegistry::get_Events()).RaiseFloorsAdvanced(player, r.uses, r.floorsAdvanced, r.floorsPassed);
}

// The operation carries the mode flag as an integer; any nonzero value selects the mode run's
// budget.
void ClaimOfflineNow(std::shared_ptr<Player> player, int32_t inMode) { ProgressOps::ClaimOffline(player.get(), inMode != 0); }
bool& SettingsOps::DebugSwitch(int32_t n)
{
    // The order is the numbering: switch n is entry n - 1, so inserting an entry anywhere but the
    // end renumbers those after it and breaks the named numbers in DebugSwitchNumber.
    bool* const switches[] = {&AppSettings::DebugSwitch1,  &AppSettings::DebugSwitch2,  &AppSettings::DebugSwitch3,  &AppSettings::DebugSwitch4,
                              &AppSettings::DebugSwitch5,  &AppSettings::DebugSwitch6,  &AppSettings::DebugSwitch7,  &AppSettings::DebugSwitch8,
                              &AppSettings::DebugSwitch9,  &AppSettings::DebugSwitch10, &AppSettings::DebugSwitch11, &AppSettings::DebugSwitch12,
                              &AppSettings::DebugSwitch13, &AppSettings::DebugSwitch14, &AppSettings::DebugSwitch15,
                              &AppSettings::CheatMenuEnabled, &AppSettings::DebugConsoleEnabled, &AppSettings::HudDebugEnabled,
                              &OverlayBanner::Asked()};
    if (n < 1 || n > static_cast<int32_t>(std::size(switches)))
        ThrowArgument("There is no debug switch " + std::to_string(n) + ".");
    // The array is local but holds addresses of static flags, so the returned reference outlives
    // the call.
    return *switches[n - 1];
}

int32_t SettingsOps::DebugSwitchNumber(const std::string& word)
{
    struct Named
    {
        const char* name;
        int32_t number;
    };
    static constexpr Named kNamed[] = {{"cheats", 16}, {"console", 17}, {"hud", 18}, {"timers", 13}, {OverlayBanner::kSwitchName, 19}};
    const std::string lower = ToLowerInvariant(word);
    for (const Named& named : kNamed)
        if (lower == named.name)
            return named.number;
    const int32_t n = ParseInt32(word);
    // Called only for its range check, which throws for a number without a switch; the reference
    // is dropped.
    DebugSwitch(n);
    return n;
}

void ToggleDebugSwitchNow(int32_t n)
{
    // Must stay a reference: a copy would flip and log without changing the setting.
    bool& on = SettingsOps::DebugSwitch(n);
    on = !on;
    Log("Debug switch " + std::to_string(n) + (on ? " on" : " off"));
}

void SetQualityTierNow(int32_t tier) { SettingsOps::SetQualityTier(tier); }
void SetLanguageNow(OrvanEngine::SystemLanguage language) { SettingsOps::SetLanguage(language); }
void SimulateAbsenceNow(int32_t minutes) { ProgressOps::SimulateAbsence(minutes); }
} // namespace Game
