/*
 * Implements the player record, whose main job is to decide whether a value comes from the record
 * itself or from the active mode run. The run is looked up on each call, so starting or ending one
 * redirects coins, floor, counters and bonuses at once without copying anything. The rest are
 * lookups in the stored lists, the random seed, a loadout snapshot that is taken and later
 * restored, and the goal code's view of the player.
 */
#include "Game/Gameplay/Player/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{

void StreakRecord::Describe(JsonFields<StreakRecord>& f)
{
    // The quoted names are the keys under which the values are stored; renaming one separates the
    // field from what existing saves hold.
    f("active", &StreakRecord::active)("startFloorNumber", &StreakRecord::startFloorNumber)("floorsLeft", &StreakRecord::floorsLeft)(
        "floorsGranted", &StreakRecord::floorsGranted)("targetLevel", &StreakRecord::targetLevel)("floorCounter", &StreakRecord::floorCounter);
}

void OfflineGain::Describe(JsonFields<OfflineGain>& f)
{
    f("coins", &OfflineGain::coins)("bonusFloors", &OfflineGain::bonusFloors)("floorsPassed", &OfflineGain::floorsPassed)(
        "floorsAdvanced", &OfflineGain::floorsAdvanced)("uses", &OfflineGain::uses)("extra", &OfflineGain::extra);
}

Player::Player() { CreateOwnerLink(); }

// The link carries this object's address, so a link taken over from another record would keep
// leading to that record until this is called.
void Player::CreateOwnerLink() { ownerLink = std::make_shared<PlayerOwnerLink>(this); }

// Chooses between the run's bonuses and the player's purchases at the moment of the call. A
// reference kept across the start or end of a run would go on answering from the former source.
ModifierSource& PlayerOwnerLink::GetModifierSource()
{
    Player& player = Deref(m_Player);
    if (ModeRunRecord* run = player.modeState.get_ActiveRun())
        return Deref(run->bonuses.get());
    return player.purchases;
}
Player::~Player() = default;

std::shared_ptr<Player> Player::LoadOrCreate() { return PlayerSaveLoader::Load(); }

// ---- Characters -----------------------------------------------------------------
Character* Player::get_ActiveCharacter() const { return At(characters, activeCharacterIndex).get(); }

bool Player::IsActiveCharacterOwner() const { return Deref(get_ActiveCharacter()).Owner == this; }

// Gives the first match and skips empty entries; -1 means that no character has the key.
int32_t Player::IndexOfCharacter(std::string_view key) const
{
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i] && characters[i]->PrototypeName == key)
            return static_cast<int32_t>(i);
    return -1;
}

// ---- Currencies -----------------------------------------------------------------
OrderedDict<std::string, double>& Player::GetCurrencyTable(bool mainTable)
{
    if (mainTable || !modeState.get_IsRunActive())
        return currencies;
    return modeState.get_ActiveRun()->currencies;
}

// A run's own table starts empty (a new run, or one a save brings): a kind it has not held yet is 0.
double Player::GetCurrency(CurrencyKind kind)
{
    // Only coins pass false here and can reach the run's table; every other kind reads the
    // player's own table even during a run. The kind's text is the key, and SetCurrency has to
    // choose table and key in the same way.
    const double* amount = GetCurrencyTable(kind != CurrencyKind::Coins).TryGet(EnumText(kind));
    return amount ? *amount : 0.0;
}

void Player::SetCurrency(CurrencyKind kind, double amount)
{
    // std::min keeps a NaN amount as it is (the comparison with NaN is false).
    double value = kLargestAmount < amount ? kLargestAmount : amount;
    if (std::isinf(value))
        value = kLargestAmount;
    // A finite amount up to kLargestAmount, negative ones included, is stored unchanged.
    GetCurrencyTable(kind != CurrencyKind::Coins).Set(EnumText(kind), value);
}

// ---- Record and run values --------------------------------------------------------
namespace
{
// The member pointer names the run's counterpart of the player's field. With an own floor index of
// 12 and a run's of 3, GetFloorIndex(false) gives 3 during the run and 12 after it, while
// GetFloorIndex(true) gives 12 in both cases.
template <class T, class R>
T RunOr(const ModeState& state, bool main, T own, R ModeRunRecord::*member)
{
    if (main || !state.get_IsRunActive())
        return own;
    return static_cast<T>(state.get_ActiveRun()->*member);
}
// Takes the own field by reference because it may be the target. A read followed by a write must
// use the same main flag, or the value of one store lands in the other.
template <class T, class R>
void SetRunOr(ModeState& state, bool main, T& own, R ModeRunRecord::*member, T value)
{
    if (main || !state.get_IsRunActive())
        own = value;
    else
        state.get_ActiveRun()->*member = static_cast<R>(value);
}
} // namespace

int32_t Player::GetFloorIndex(bool main) const { return RunOr(modeState, main, floorIndex, &ModeRunRecord::floorIndex); }
void Player::SetFloorIndex(int32_t index, bool main) { SetRunOr(modeState, main, floorIndex, &ModeRunRecord::floorIndex, index); }
int32_t Player::GetUseCount(bool main) const { return RunOr(modeState, main, runUseCount, &ModeRunRecord::useCount); }
void Player::SetUseCount(int32_t value, bool main) { SetRunOr(modeState, main, runUseCount, &ModeRunRecord::useCount, value); }
bool Player::GetRunFlag(bool main) const { return RunOr(modeState, main, runFlag, &ModeRunRecord::runFlag); }
void Player::SetRunFlag(bool value, bool main) { SetRunOr(modeState, main, runFlag, &ModeRunRecord::runFlag, value); }
// Has no main argument: while a run is active, the player's own option is neither read nor written
// through this pair. The floor toggle works the same way.
uint8_t Player::GetRunOption() const { return RunOr(modeState, false, runOptions.option, &ModeRunRecord::option); }
void Player::SetRunOption(uint8_t value) { SetRunOr(modeState, false, runOptions.option, &ModeRunRecord::option, value); }
int32_t Player::GetOfferCount(bool main) const { return RunOr(modeState, main, offerCount, &ModeRunRecord::offerCount); }
void Player::SetOfferCount(int32_t value, bool main) { SetRunOr(modeState, main, offerCount, &ModeRunRecord::offerCount, value); }
int32_t Player::GetAmountSteps(bool main) const { return RunOr(modeState, main, amountSteps, &ModeRunRecord::amountSteps); }
void Player::SetAmountSteps(int32_t value, bool main) { SetRunOr(modeState, main, amountSteps, &ModeRunRecord::amountSteps, value); }
int32_t Player::GetKillCount(bool main) const { return RunOr(modeState, main, killCount, &ModeRunRecord::killCount); }
void Player::SetKillCount(int32_t value, bool main) { SetRunOr(modeState, main, killCount, &ModeRunRecord::killCount, value); }
bool Player::GetFloorToggle() const { return RunOr(modeState, false, floorToggle, &ModeRunRecord::floorToggle); }
void Player::SetFloorToggle(bool value) { SetRunOr(modeState, false, floorToggle, &ModeRunRecord::floorToggle, value); }

// The runFlag parameter hides the player's field of that name, so callers pass the flag they want,
// usually from GetRunFlag. The list is tested for being empty before the active character is
// looked up by index.
int32_t Player::GetRequiredKills(int32_t floorKind, bool fixedAllowance, bool runFlag)
{
    // The allowance reads the hero's bonus: a player without one has nothing to fight for.
    if (characters.empty() || !get_ActiveCharacter())
        return 0;
    return PlayerRules::GetAllowance(*this, floorKind, fixedAllowance, runFlag);
}

int32_t Player::GetRemainingKills(int32_t floorKind, bool fixedAllowance, bool runFlag)
{
    if (characters.empty() || !get_ActiveCharacter())
        return 0;
    return PlayerRules::GetRemainingAllowance(*this, floorKind, fixedAllowance, runFlag);
}

bool Player::IsBossReady(const FloorState& floor)
{
    // This comes before the debug switch, so the switch cannot make a boss ready on a floor that
    // has no definition or no named character.
    if (!floor.definition || PlayerRules::NamedCharacterOf(floor).empty())
        return false;
    if (PlayerRules::FloorDebug())
        return true;
    // With 3 kills remaining the boss is not ready; at 0 or below it is. The flag is the active
    // run's during a run and the player's otherwise.
    return GetRemainingKills(floor.definition->get_FloorKind(), false, GetRunFlag(false)) <= 0;
}

NullableText Player::GetRunId() const
{
    if (const ModeRunRecord* run = modeState.get_ActiveRun())
        return run->id;
    return std::nullopt;
}

// ---- Flags, settings, keys and ids ------------------------------------------------
bool& Player::UnlockEverything()
{
    static bool s_Unlocked = false;
    return s_Unlocked;
}

bool Player::HasFlag(std::string_view key) const
{
    // The stored flags stay untouched, so the real answers return once the switch is cleared.
    if (UnlockEverything())
        return true;
    return std::find(flags.begin(), flags.end(), key) != flags.end();
}

bool Player::HasAllFlags(const std::vector<std::string>& keys) const
{
    // An empty list of keys counts as fulfilled.
    return std::all_of(keys.begin(), keys.end(), [this](const std::string& key) { return HasFlag(key); });
}

bool Player::GetSetting(const std::string& key) const
{
    // A key that was never stored reads as false.
    const bool* value = settings.TryGet(key);
    return value && *value;
}

bool Player::HasSeenKey(std::string_view key) const { return std::find(seenKeys.begin(), seenKeys.end(), key) != seenKeys.end(); }
bool Player::HasCompletedRoutine(std::string_view name) const
{
    return AppSettings::DebugSwitch2 || std::find(completedRoutines.begin(), completedRoutines.end(), name) != completedRoutines.end();
}
bool Player::HasClaimedKey(std::string_view key) const { return std::find(claimedKeys.begin(), claimedKeys.end(), key) != claimedKeys.end(); }
// Id 0 stands for no requirement and is always held.
bool Player::HasUnlockId(int32_t id) const { return id == 0 || std::find(unlockIds.begin(), unlockIds.end(), id) != unlockIds.end(); }

int32_t Player::GetStoredInt(const std::string& key) const
{
    // A missing key and a stored 0 give the same answer.
    const int32_t* value = storedInts.TryGet(key);
    return value ? *value : 0;
}

// ---- Name and seed ----------------------------------------------------------------
void Player::ResetRandomSeed() { SetRandomSeed(GameRandom::RangeInt(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())); }

// The seed and the hasher's copy have to change together, so a new seed goes through here. The
// cast wraps negative seeds: -1 becomes 4294967295.
void Player::SetRandomSeed(int32_t seed)
{
    randomSeed = seed;
    hasher.seed = static_cast<uint32_t>(seed);
}

// ---- Loadout snapshot -------------------------------------------------------------
void Player::SnapshotLoadout()
{
    Character& active = Deref(get_ActiveCharacter());
    snapshotUnlockIds = std::make_shared<std::vector<int32_t>>(unlockIds);
    snapshotAbilities = std::make_shared<std::vector<AbilityEntryRef>>(active.Abilities);
    snapshotAbilityIds = std::make_shared<std::vector<int32_t>>(active.AbilityIds);
    snapshotRunestones = std::make_shared<RunestoneCollection>();
    snapshotRunestones->CopyFrom(runestones);
}

// Abilities go back to whichever character is active now, so the active character must be the same
// as when the snapshot was taken.
void Player::RestoreLoadout()
{
    CopyInto(snapshotUnlockIds, unlockIds);
    // The active character is needed only when abilities were saved; without this test, a call
    // with no snapshot would demand one.
    if (snapshotAbilities || snapshotAbilityIds)
    {
        Character& active = Deref(get_ActiveCharacter());
        CopyInto(snapshotAbilities, active.Abilities);
        CopyInto(snapshotAbilityIds, active.AbilityIds);
    }
    if (snapshotRunestones)
        runestones.CopyFrom(*snapshotRunestones);
    // Clearing the snapshot makes it good for one restore, so a later call cannot bring back an
    // outdated loadout.
    snapshotUnlockIds = nullptr;
    snapshotAbilities = nullptr;
    snapshotAbilityIds = nullptr;
    snapshotRunestones = nullptr;
}

// ---- Goals ------------------------------------------------------------------------
GoalList& PlayerGoalState::GetGoals(Player& player) { return player.goals; }
// The pointers lead into the player's missions, so the list is for immediate use and must not
// outlive them. Empty missions are left out.
std::vector<GoalList*> PlayerGoalState::GetPromotionGoalLists(Player& player)
{
    std::vector<GoalList*> lists;
    for (const auto& [key, mission] : player.missions.ByKey)
        if (mission)
            lists.push_back(&mission->Goals);
    return lists;
}
bool PlayerGoalState::HasGoalFlag(const Player& player) { return player.goalFlag; }
void PlayerGoalState::SetGoalFlag(Player& player) { player.goalFlag = true; }

bool PlayerGoalState::IsPastStart(const Player& player)
{
    // The empty test avoids indexing a list without characters; a player with no active character
    // is not past the start.
    const Character* active = player.characters.empty() ? nullptr : player.get_ActiveCharacter();
    return active && active->Int1 > 1;
}

void PlayerGoalState::Publish()
{
    // An instance already registered is kept, so repeated calls change nothing.
    if (!GameplaySeams::Players())
        GameplaySeams::Players() = std::make_shared<PlayerGoalState>();
}

// ---- The start-up's view ----------------------------------------------------------
NullableText Player::GetStoredLanguage() const
{
    // An empty stored text is reported as no value, which lets the caller tell "none chosen" from
    // a language.
    if (storedLanguage.empty())
        return std::nullopt;
    return storedLanguage;
}
} // namespace Game
