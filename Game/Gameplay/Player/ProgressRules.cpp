/*
 * Answers the questions the game asks about a player's progress: stat modifiers, upgrade costs,
 * which floors, items, offers and prompts are open, and how far a budget carries the player by
 * itself. Nearly all of it is stateless and computed afresh from the Player record and the one
 * shared ProgressBalance, so a changed balance shows at the next call. Modifier queries add up the
 * owner's source, the runestones and the selected upgrade card. Many progress queries combine the
 * player's own level record with that of the active character. Outside services come through
 * replaceable slots, and PlayerOwnerFacts hands the same modifier answers to characters.
 */
#include "Game/Gameplay/Player/ProgressRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Config/LevelTables.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Generic/CollectionUtil.h"

namespace Game
{
namespace
{
constexpr int32_t kRulesMaxInt = std::numeric_limits<int32_t>::max();

// Negative results become 0 and large ones stop at the 32-bit maximum: -3 gives 0.
int32_t RulesClampCount(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kRulesMaxInt)); }

// The selected upgrade card's prototype table at the card's level; none without one.
const LevelPerkList* RulesCardTable(const Player& player, int32_t& level)
{
    // The level is written only when a table is returned, so callers must read it only after
    // testing the pointer. The table belongs to the card's prototype.
    const UpgradeCard* card = player.upgradeCards.get_Current();
    if (!card || !card->prototype || card->prototype->LevelModifiers.get_Count() == 0)
        return nullptr;
    level = card->level;
    return &card->prototype->LevelModifiers;
}

// A pending reward of the queue may be claimed outside a mode run.
bool RulesCanClaimPendingReward(const Player& player)
{
    return RewardQueue::GetPendingReward(player.rewards) != nullptr && !player.modeState.get_IsRunActive();
}

// Passing null to the modifier queries below therefore means the active character.
Character* RulesSubject(Player& player, Character* character) { return character ? character : player.get_ActiveCharacter(); }

// A used-up budget stays a number: the sums of the walk saturate instead of wrapping.
int32_t RulesInc(int32_t v) { return v == kRulesMaxInt ? v : v + 1; }
} // namespace

ProgressBalance& ProgressBalance::Current()
{
    // The single balance object, returned by mutable reference: configuration is written into it
    // and every rule reads it from here.
    static ProgressBalance s_Balance;
    return s_Balance;
}

AdjustedValue PlayerRules::GetAdjustedCharacterValue(Player& player, int32_t kind, int32_t count, double amount)
{
    // The product is formed in floating point, so count cannot overflow it: 3 times 1.5 goes in as
    // 4.5. Only the total is rounded down; factor and bonus come back as computed.
    const CharacterStatFormula::Gain gain = CharacterStatFormula::ComputeGain(Deref(player.get_ActiveCharacter()), kind, false, count * amount);
    return AdjustedValue{std::floor(gain.total), gain.factor, gain.bonus};
}

// These accessors fix which stored field each rule reads, which the names do not reveal: Level is
// the highest floor, ProgressKeys the reward type names, UnlockedKeys the item ids and Numbers the
// defeated categories.
int32_t LevelRecordParts::Count(const LevelRecord& record) { return record.CompletedCount; }
int32_t LevelRecordParts::Level(const LevelRecord& record) { return record.HighestFloor; }
const std::vector<std::string>& LevelRecordParts::ProgressKeys(const LevelRecord& record) { return record.RewardTypeNames; }
std::vector<std::string>& LevelRecordParts::ProgressKeys(LevelRecord& record) { return record.RewardTypeNames; }
const std::vector<std::string>& LevelRecordParts::UnlockedKeys(const LevelRecord& record) { return record.ItemIds; }
const std::vector<int32_t>& LevelRecordParts::Numbers(const LevelRecord& record) { return record.DefeatedCategories; }

// ---- Stat modifiers -------------------------------------------------------------------

ModifierSource& PlayerRules::GetModifierSource(Player& player) { return Deref(player.ownerLink.get()).GetModifierSource(); }

int32_t PlayerRules::GetIntModifier(Player& player, int32_t id, Character* character)
{
    Character* subject = RulesSubject(player, character);
    int64_t n = GetModifierSource(player).CountOf(id, subject) + player.runestones.CountOf(id, subject);
    int32_t level = 0;
    // Each unlocked perk with this id counts one, whatever its value. The card's share does not
    // depend on the character.
    if (const LevelPerkList* table = RulesCardTable(player, level))
        for (int32_t i = 0; i < table->get_Count(); ++i)
            n += table->IsUnlocked(level, i) && table->GetPerk(i).id == id ? 1 : 0;
    return static_cast<int32_t>(n);
}

// Adds values where GetIntModifier counts occurrences: 0.5 from the owner's source, 0.25 from the
// runestones and 0.25 from the card give 1.
float PlayerRules::GetFloatModifier(Player& player, int32_t id, Character* character)
{
    Character* subject = RulesSubject(player, character);
    float sum = GetModifierSource(player).SumOfId(id, subject) + player.runestones.SumOfId(id, subject);
    int32_t level = 0;
    if (const LevelPerkList* table = RulesCardTable(player, level))
        sum += table->SumUnlockedById(level, id);
    return sum;
}

float PlayerRules::SumMatching(Player& player, ModifierKey kind, int32_t key, Character* character)
{
    Character* subject = RulesSubject(player, character);
    float sum = GetModifierSource(player).SumMatching(kind, key, subject) + player.runestones.SumMatching(kind, key, subject);
    int32_t level = 0;
    if (const LevelPerkList* table = RulesCardTable(player, level))
        sum += table->SumUnlocked(level, kind, key);
    return sum;
}

int32_t PlayerRules::CountMatching(Player& player, ModifierKey kind, int32_t key, Character* character)
{
    Character* subject = RulesSubject(player, character);
    int32_t n = GetModifierSource(player).CountMatching(kind, key, subject) + player.runestones.CountMatching(kind, key, subject);
    int32_t level = 0;
    if (const LevelPerkList* table = RulesCardTable(player, level))
        n += table->CountUnlockedWith(level, kind, key);
    return n;
}

bool PlayerRules::HasModifier(Player& player, ModifierKey kind, int32_t key, Character* character)
{
    Character* subject = RulesSubject(player, character);
    // Stops at the first source that matches; the card's table is consulted only when the other
    // two have nothing.
    if (GetModifierSource(player).AnyMatching(kind, key, subject) || player.runestones.AnyMatching(kind, key, subject))
        return true;
    int32_t level = 0;
    const LevelPerkList* table = RulesCardTable(player, level);
    return table && table->CountUnlockedWith(level, kind, key) > 0;
}

// Hands the same list to the owner's source, the runestones and the card in that order. It does
// not clear the list first, so a caller that wants only this id must pass an empty one.
void PlayerRules::ApplyModifiers(Player& player, int32_t id, std::vector<ModifierRecord>& list, Character* character)
{
    Character* subject = RulesSubject(player, character);
    GetModifierSource(player).CollectInto(id, list, subject);
    player.runestones.CollectInto(id, list, subject);
    int32_t level = 0;
    if (const LevelPerkList* table = RulesCardTable(player, level))
        table->CollectUnlocked(level, id, list, table);
}

// Rounds towards minus infinity, so 2.7 gives 2 and -0.5 gives -1.
float PlayerRules::GetModifier43Floor(Player& player) { return std::floor(GetFloatModifier(player, 43, nullptr)); }

// The cast drops the fraction before the 1 is added: a sum of 2.9 gives 3, and no modifier at all
// gives 1.
int32_t PlayerRules::GetModifier97Count(Player& player) { return static_cast<int32_t>(GetFloatModifier(player, 97, nullptr)) + 1; }

// ---- Item upgrade costs -----------------------------------------------------------------

namespace
{
int32_t RulesItemType(const ItemStack& item) { return static_cast<int32_t>(Deref(item.get_Item().get()).Type); }
// Equipment (attack, health, skill power) is upgraded; materials are not.
bool RulesIsUpgradable(const ItemStack& item)
{
    const int32_t type = RulesItemType(item);
    return type >= 1 && type <= 3;
}
} // namespace

int32_t PlayerRules::GetItemCostLevel(Player& player, const ItemStack& item)
{
    const int32_t own = item.FloorLevel;
    // Any completed run, the global unlock or an active mode run ends the special early costs
    // below.
    if (LevelRecordParts::Count(player.levelRecord) > 0 || Player::UnlockEverything() || player.modeState.get_IsRunActive())
        return own;
    const int32_t f = player.GetFloorIndex(false);
    // At the first floor indices a fixed level replaces the stack's own one, higher or lower. A
    // type 3 stack of floor level 9 is costed at 4 at index 1 and at 9 from index 2 on; type 2 is
    // back to its own level from index 1.
    switch (RulesItemType(item))
    {
    case 2: return f == -1 ? 1 : f == 0 ? 2 : own;
    case 3: return f == -1 ? 1 : f == 0 ? 2 : f == 1 ? 4 : own;
    default: return own;
    }
}

// Requires an upgradable item worn by the active character, enough money for the next level and
// the flags that open upgrading. It only answers; no money is taken here.
bool PlayerRules::CanUpgradeItem(Player& player, const ItemStack* item, double money)
{
    if (!item || !RulesIsUpgradable(*item))
        return false;
    Character& active = Deref(player.get_ActiveCharacter());
    if (!active.IsEquipped(*item))
        return false;
    // ApplyModifier supplies the cost here, asked for the level after the current one. Money equal
    // to the cost is enough.
    const double cost = active.ApplyModifier(RulesItemType(*item), GetItemCostLevel(player, *item), item->UpgradeLevel + 1);
    if (money < cost)
        return false;
    // Types 2 and 3 need a flag of their own in addition to the general one at the end; type 1
    // needs only the general one.
    const int32_t type = RulesItemType(*item);
    if (type == 2 && !IsTypeTwoUpgradeOpen(player))
        return false;
    if (type == 3 && !IsTypeThreeUpgradeOpen(player))
        return false;
    return IsItemUpgradeOpen(player);
}

// Here level is the first level to buy, unlike fromLevel in GetUpgradeCost, which is the level
// already reached. With costs 10, 12 and 15 and money 25, the rest goes 15, 3, then below zero, so
// the answer is 2.
int32_t PlayerRules::CountAffordableUpgrades(Player& player, int32_t itemType, int32_t costLevel, int32_t level, double money)
{
    Character& active = Deref(player.get_ActiveCharacter());
    int32_t count = 0;
    while (money > 0)
    {
        money -= active.ApplyModifier(itemType, costLevel, level + count);
        if (money < 0)
            break;
        ++count;
        // Also what ends the loop when the levels cost nothing and the money does not shrink.
        if (count == kRulesMaxInt)
            break;
    }
    return count;
}

// Sums the levels after fromLevel, with a fractional last one charged in part. From level 3 for
// 2.5 levels, costs of 10, 12 and 15 for levels 4, 5 and 6 give 10 + 12 + 7.5, rounded down to 29.
double PlayerRules::GetUpgradeCost(Player& player, int32_t itemType, int32_t costLevel, int32_t fromLevel, double levels)
{
    Character& active = Deref(player.get_ActiveCharacter());
    const double whole = std::floor(levels);
    const int32_t n = static_cast<int32_t>(whole);
    double sum = 0;
    for (int32_t k = 1; k <= n; ++k)
        sum += active.ApplyModifier(itemType, costLevel, fromLevel + k);
    const double fraction = levels - whole;
    if (fraction > 0)
        sum += fraction * active.ApplyModifier(itemType, costLevel, fromLevel + n + 1);
    // Rounded once at the end; rounding each level would lose more.
    return std::floor(sum);
}

// The exact opposite of the upgrade test for a given stack: an item is either upgradable or
// fusible. Null is neither.
bool PlayerRules::CanFuseItem(const ItemStack* item) { return item && !RulesIsUpgradable(*item); }

// ---- Level and experience ------------------------------------------------------------------

namespace
{
double RulesLevelCost(const Player& player) { return Core::ServiceRegistry::get_Balance().GetExponentialValue(player.level); }
// Experience is currency kind 3.
double RulesExperience(Player& player) { return player.GetCurrency(static_cast<CurrencyKind>(3)); }
} // namespace

bool PlayerRules::CanLevelUp(Player& player) { return RulesExperience(player) >= RulesLevelCost(player); }

float PlayerRules::GetLevelProgress(Player& player)
{
    // Experience beyond the cost still shows as a full bar: 50 of 200 gives 0.25, and 300 of 200
    // gives 1.
    return std::clamp(static_cast<float>(RulesExperience(player) / RulesLevelCost(player)), 0.0f, 1.0f);
}

bool PlayerRules::IsAtLevelCap(const Player& player) { return player.level >= ProgressBalance::Current().levelCap; }

// Floor index 8 is not enough: without the global unlock or a level above 1, the index must be 9
// or more.
bool PlayerRules::IsPastIntro(const Player& player) { return Player::UnlockEverything() || player.level > 1 || player.GetFloorIndex(false) > 8; }

// The higher of two highest floors, the player's own and the active character's: 40 and 55 give
// 55. Despite the name no cap is applied here. Without a character it is 0, even when the player's
// record holds a floor.
int32_t PlayerRules::GetCappedLevel(const Player& player)
{
    const Character* active = player.characters.empty() ? nullptr : player.get_ActiveCharacter();
    if (!active)
        return 0;
    return std::max(LevelRecordParts::Level(player.levelRecord), LevelRecordParts::Level(active->Stats));
}

bool PlayerRules::HasRequiredCappedLevel(const Player& player) { return GetCappedLevel(player) >= ProgressBalance::Current().requiredCappedLevel; }

bool PlayerRules::HasConfiguredCappedLevel(const Player& player) { return GetCappedLevel(player) >= ProgressBalance::Current().configuredCappedLevel; }

bool PlayerRules::HasLevelProgress(const Player& player) { return LevelRecordParts::Count(player.levelRecord) > 0; }

bool PlayerRules::IsAbilityLearnable(const Player& player, int32_t abilityId, int32_t requiredLevel)
{
    if (player.level < requiredLevel)
        return false;
    const Character* active = player.get_ActiveCharacter();
    // The id is matched against the slot. An entry still at level 0 does not block learning; one
    // with a level above 0 does.
    for (const AbilityEntryRef& ability : Deref(active).Abilities)
        if (ability && ability->Slot == abilityId && ability->Level > 0)
            return false;
    return true;
}

// ---- Progress ids and keys ------------------------------------------------------------------

namespace
{
bool RulesListHas(const std::vector<std::string>& list, const std::string& key) { return std::find(list.begin(), list.end(), key) != list.end(); }
// Tests the list first, so that a player without characters does not reach get_ActiveCharacter.
const Character* RulesActiveOrNone(const Player& player) { return player.characters.empty() ? nullptr : player.get_ActiveCharacter(); }
} // namespace

// The ids "None" and "0" stand for no requirement and pass even without a character. Any other id
// needs a character first and may then be in either record.
bool PlayerRules::IsProgressIdUnlocked(const Player& player, const std::string& idName)
{
    if (idName == "None" || idName == "0")
        return true;
    const Character* active = RulesActiveOrNone(player);
    if (!active)
        return false;
    return RulesListHas(LevelRecordParts::ProgressKeys(active->Stats), idName) || RulesListHas(LevelRecordParts::ProgressKeys(player.levelRecord), idName);
}

// The result tells whether the id was there before: true means nothing changed, false that it was
// added just now. Only the active character's record is read and written, so an id held by the
// player's record alone is still added.
bool PlayerRules::UnlockProgressId(Player& player, const std::string& idName)
{
    std::vector<std::string>& keys = LevelRecordParts::ProgressKeys(Deref(player.get_ActiveCharacter()).Stats);
    if (RulesListHas(keys, idName))
        return true;
    keys.push_back(idName);
    return false;
}

bool PlayerRules::IsIntroFeatureOpen(const Player& player) { return player.HasFlag(kIntroFeatureFlag); }
bool PlayerRules::IsItemUpgradeOpen(const Player& player) { return player.HasFlag(kUpgradeFlag); }
bool PlayerRules::IsTypeTwoUpgradeOpen(const Player& player) { return player.HasFlag(kUpgradeTier2Flag); }
bool PlayerRules::IsTypeThreeUpgradeOpen(const Player& player) { return player.HasFlag(kEquipFlag); }
// The override opens equipping only; IsTypeThreeUpgradeOpen reads the same flag without it.
bool PlayerRules::IsEquipOpen(const Player& player) { return player.flagOverride || player.HasFlag(kEquipFlag); }
bool PlayerRules::IsTypeOneOpen(const Player& player) { return player.HasFlag(kTypeOneFlag); }
bool PlayerRules::HasCounterActionFlag(const Player& player) { return player.HasFlag(kCounterActionFlag); }
bool PlayerRules::HasRestartIntroFlag(const Player& player) { return player.HasFlag(kRestartIntroFlag); }
bool PlayerRules::IsNamedFlagSet(const Player& player) { return player.HasFlag(kSpecialButtonFlag); }
bool PlayerRules::HasFinishedIntro(const Player& player) { return player.HasFlag(kIntroFinishedFlag); }
// This query and the ability bar and side button ones below share one flag, so the three switch
// together.
bool PlayerRules::HasHudFlag(const Player& player) { return player.HasFlag(kHudFlag); }
bool PlayerRules::HasHeroWindowFlag(const Player& player) { return player.HasFlag(kHeroWindowFlag); }
bool PlayerRules::HasAbilityBarFlag(const Player& player) { return player.HasFlag(kHudFlag); }
bool PlayerRules::HasSideButtonsFlag(const Player& player) { return player.HasFlag(kHudFlag); }

bool PlayerRules::IsProgressIdAvailable(const std::string& idName)
{
    // An id without a definition counts as available; only an entry set to false closes it.
    const bool* enabled = ProgressBalance::Current().progressIdDefinitions.TryGet(idName);
    return !enabled || *enabled;
}

// Ids of the group follow the player's unlocks. Of the rest, a key missing from progressKeys is
// unrestricted, while a listed one is reached only if alwaysReachedKeys names it too.
bool PlayerRules::IsProgressIdReached(const Player& player, const std::string& idName)
{
    const ProgressBalance& b = ProgressBalance::Current();
    if (RulesListHas(b.progressIdGroup, idName))
        return IsProgressIdUnlocked(player, idName);
    if (!b.progressKeys.ContainsKey(idName))
        return true;
    return RulesListHas(b.alwaysReachedKeys, idName);
}

bool PlayerRules::HasAnyUnlockedOfGroup(const Player& player)
{
    for (const std::string& id : ProgressBalance::Current().progressIdGroup)
        if (IsProgressIdUnlocked(player, id))
            return true;
    return false;
}

// Keeps the order of the configured group and needs both tests: unlocked by the player and not
// switched off by the configuration.
std::vector<std::string> PlayerRules::GetAvailableProgressIds(const Player& player)
{
    std::vector<std::string> ids;
    for (const std::string& id : ProgressBalance::Current().progressIdGroup)
        if (IsProgressIdUnlocked(player, id) && IsProgressIdAvailable(id))
            ids.push_back(id);
    return ids;
}

int32_t PlayerRules::CountReachedOfGroup(const Player& player)
{
    int32_t n = 0;
    // All ids here come from the group, so this counts the unlocked ones, including any that the
    // configuration has switched off.
    for (const std::string& id : ProgressBalance::Current().progressIdGroup)
        n += IsProgressIdReached(player, id) ? 1 : 0;
    return n;
}

namespace
{
// The larger of the player's and the active character's value of one record field, chosen by the
// member pointer; zero without a character.
template <class T>
T RulesCappedMaximum(const Player& player, T LevelRecord::*field)
{
    const Character* active = player.characters.empty() ? nullptr : player.get_ActiveCharacter();
    return active ? std::max(player.levelRecord.*field, active->Stats.*field) : T{};
}
} // namespace

double PlayerRules::GetCappedBestFactor(const Player& player) { return RulesCappedMaximum(player, &LevelRecord::BestFactor); }
double PlayerRules::GetCappedBestScore(const Player& player) { return RulesCappedMaximum(player, &LevelRecord::BestScore); }
double PlayerRules::GetCappedBestFlaggedDamage(const Player& player) { return RulesCappedMaximum(player, &LevelRecord::BestFlaggedDamage); }
int32_t PlayerRules::GetCappedValueMaximum(const Player& player) { return RulesCappedMaximum(player, &LevelRecord::Event57Max); }

bool PlayerRules::IsUnderCharacterLimit(const Player& player, int32_t n)
{
    // Guards the indexing below, where n counts from 1 in the character's values but from 0 in the
    // limits: n of 3 reads Values[3] and characterLimits[2].
    if (n < 1 || n > 4)
        ThrowArgumentOutOfRange("A character limit is numbered 1 to 4.");
    const Character* active = RulesActiveOrNone(player);
    if (!active)
        return false;
    const ProgressBalance& b = ProgressBalance::Current();
    if (active->Items.Values[n] >= b.characterLimits[static_cast<size_t>(n - 1)])
        return false;
    const bool counted = LevelRecordParts::Count(player.levelRecord) > 0;
    // Conditions on top of the limit itself: 1 needs a completed run, 3 that and the feature
    // switch, 4 the required highest floor. Number 2 has none.
    switch (n)
    {
    case 1: return counted;
    case 3: return b.levelRecordFeature && counted;
    case 4: return HasRequiredCappedLevel(player);
    default: return true;
    }
}

bool PlayerRules::HasUnlockedKey(const Player& player, const std::string& key)
{
    const Character* active = RulesActiveOrNone(player);
    if (!active)
        return false;
    return RulesListHas(LevelRecordParts::UnlockedKeys(active->Stats), key) || RulesListHas(LevelRecordParts::UnlockedKeys(player.levelRecord), key);
}

bool PlayerRules::HasUnlockedNumber(const Player& player, int32_t n)
{
    // 0 means no requirement and passes before the character is looked up.
    if (n == 0)
        return true;
    const Character* active = RulesActiveOrNone(player);
    if (!active)
        return false;
    auto has = [n](const std::vector<int32_t>& list) { return std::find(list.begin(), list.end(), n) != list.end(); };
    return has(LevelRecordParts::Numbers(active->Stats)) || has(LevelRecordParts::Numbers(player.levelRecord));
}

// ---- Floors and allowances ---------------------------------------------------------------------

double PlayerRules::GetFloorFactor(const Player& player)
{
    const int32_t floorNumber = player.GetFloorNumber(false);
    // Starts at 1, so a row with a smaller factor cannot lower the result.
    double result = 1;
    // Rows must be sorted by floor, since the loop stops at the first one beyond the player. The
    // largest factor passed is kept: rows 10 at 1.5, 20 at 1.2 and 30 at 2 give 1.5 on floor 25.
    for (const ProgressBalance::FactorRow& row : ProgressBalance::Current().factorRows)
    {
        if (row.floorNumber > floorNumber)
            break;
        result = std::max(result, row.factor);
    }
    return result;
}

// A row on the floor itself counts as the next step: with rows 10 and 20, floor 10 gives 10, floor
// 11 gives 20, and floor 21 gives -1 with value 0. The early exit looks at the last row and so
// relies on ascending order.
void PlayerRules::GetNextFactorStep(int32_t floorNumber, int32_t& rowFloor, double& rowValue)
{
    const std::vector<ProgressBalance::FactorRow>& rows = ProgressBalance::Current().factorRows;
    rowFloor = -1;
    rowValue = 0;
    if (rows.empty() || rows.back().floorNumber < floorNumber)
        return;
    for (const ProgressBalance::FactorRow& row : rows)
        if (row.floorNumber >= floorNumber)
        {
            rowFloor = row.floorNumber;
            rowValue = row.factor;
            return;
        }
}

int32_t PlayerRules::GetAllowance(Player& player, int32_t floorKind, bool fixedAllowance, bool runFlag)
{
    const ProgressBalance& balance = ProgressBalance::Current();
    // The fixed allowance is returned as configured, without the character's bonus.
    if (fixedAllowance)
        return balance.fixedAllowance;
    // Kinds 1 to 5 use entries 0 to 4, and any other number the sixth entry. The run flag removes
    // the base only; the bonus below still counts.
    const int64_t base = runFlag ? 0 : balance.allowances[floorKind >= 1 && floorKind <= 5 ? static_cast<size_t>(floorKind - 1) : 5u];
    const double bonus = Deref(player.get_ActiveCharacter()).GetModifier(15);
    // Limited before the cast because converting a double beyond the integer range is undefined.
    // The fraction is dropped: base 10 with a bonus of 2.7 gives 12, and with -15 the final clamp
    // gives 0.
    const int64_t extra = std::isfinite(bonus) ? static_cast<int64_t>(std::clamp<double>(bonus, -1e15, 1e15)) : 0;
    return RulesClampCount(base + extra);
}

int32_t PlayerRules::GetRemainingAllowance(Player& player, int32_t floorKind, bool fixedAllowance, bool runFlag)
{
    // Overuse is not reported as a negative number: 12 allowed and 15 used leaves 0.
    return RulesClampCount(static_cast<int64_t>(GetAllowance(player, floorKind, fixedAllowance, runFlag)) - player.GetUseCount(false));
}

bool PlayerRules::IsFloorOpen(const Player& player, int32_t floorNumber, int32_t bound, bool checkBounds)
{
    const ProgressBalance& balance = ProgressBalance::Current();
    if (floorNumber > balance.highestFloorNumber)
        return false;
    // From the boundary floor upward a floor opens only during a mode run or with a pending reward
    // to claim.
    if (floorNumber >= balance.boundaryFloorNumber && !RulesCanClaimPendingReward(player) &&
        !player.modeState.get_IsRunActive())
        return false;
    if (!checkBounds)
        return true;
    // Looked up only when bounds are checked, after the tests on the floor number; both ends of
    // the range are included.
    const IntRange& bounds = balance.floorBounds.Get(floorNumber);
    return bounds.Min <= bound && bound <= bounds.Max;
}

// Scans downwards, so the result is the highest open floor not above start. 0 means none, which is
// also the answer when start lies below lowest.
int32_t PlayerRules::FindOpenFloor(const Player& player, int32_t lowest, int32_t start, int32_t bound, bool checkBounds)
{
    for (int32_t n = start; n >= lowest; --n)
        if (IsFloorOpen(player, n, bound, checkBounds))
            return n;
    return 0;
}

bool PlayerRules::IsAllowanceSpent(Player& player, int32_t floorKind, bool fixedAllowance)
{
    return GetRemainingAllowance(player, floorKind, fixedAllowance, player.GetRunFlag(false)) <= 0;
}

bool& PlayerRules::FloorDebug()
{
    static bool s_On = false;
    return s_On;
}

// The floor's own name wins; a built-in floor without one has none, and others fall back to the
// boss key. The reference points into the floor or to a static string, so it must not outlive the
// floor.
const std::string& PlayerRules::NamedCharacterOf(const FloorState& floor)
{
    static const std::string s_None;
    if (floor.get_HasName())
        return floor.name;
    if (floor.definition && floor.definition->get_FloorKind() == static_cast<int32_t>(FloorKind::BuiltIn))
        return s_None;
    return floor.bossKey;
}

bool PlayerRules::IsFloorAllowanceSpent(Player& player, const NullableText& floorName, int32_t floorKind, bool fixedAllowance)
{
    // Without a name the answer is no, even while the debug switch is on; with a name that switch
    // makes every allowance count as spent.
    if (!floorName)
        return false;
    return FloorDebug() || IsAllowanceSpent(player, floorKind, fixedAllowance);
}

bool PlayerRules::HasRepeatedLevelProgress(const Player& player) { return LevelRecordParts::Count(player.levelRecord) > 1; }

// Either a second completed run or all flags of base list 5 finish the intro, so a repeat player
// passes whatever the flags say.
bool PlayerRules::IsIntroComplete(const Player& player)
{
    return HasRepeatedLevelProgress(player) || player.HasAllFlags(At(FlagSetup::BaseFlagLists(), 5));
}

int32_t PlayerRules::CountUnlockedInventoryKeys(const Player& player)
{
    Inventory& inventory = Deref(ServiceRegistry::get_Inventory());
    int32_t count = 0;
    for (int32_t list = 0; list < 3; ++list)
        for (const int32_t kind : ItemTables::KindList(list))
            for (const GroupEntry& entry : inventory.GetTypeGroup(static_cast<ItemGroupKind>(kind)).Entries)
                count += HasUnlockedKey(player, entry.ItemId) ? 1 : 0;
    return count;
}

// Every gate must pass: a level range, the minimum floor for gated types, at least one open floor
// in the range, the progress id, the minimum highest floor and the floor limit.
bool PlayerRules::CanUseItemType(const Player& player, int32_t itemType, bool checkBounds)
{
    const ProgressBalance& b = ProgressBalance::Current();
    const Inventory& inventory = Deref(ServiceRegistry::get_Inventory());
    const auto kind = static_cast<ItemGroupKind>(itemType);
    const int32_t f = player.GetFloorIndex(false);
    if (!inventory.HasLevelRange(kind))
        return false;
    const bool gated = std::find(b.floorGatedItemTypes.begin(), b.floorGatedItemTypes.end(), itemType) != b.floorGatedItemTypes.end();
    // The index is one below the floor number, hence the 1 added: with a minimum of 10, index 8 is
    // refused and 9 passes.
    if (gated && static_cast<int64_t>(f) + 1 < b.gatedItemMinimumFloor)
        return false;
    const IntRange& range = inventory.GetLevelRange(kind);
    if (range.Max < range.Min)
        return false;
    // No floor above the highest one is open, so the scan stops there.
    const int64_t last = std::min<int64_t>(range.Max, b.highestFloorNumber);
    const int32_t bound = RulesInc(f);
    bool open = false;
    // The counter is 64 bits wide so that a range ending at the 32-bit maximum still terminates;
    // the first open floor ends the scan.
    for (int64_t n = range.Min; n <= last && !open; ++n)
        open = IsFloorOpen(player, static_cast<int32_t>(n), bound, checkBounds);
    if (!open)
        return false;
    if (!IsProgressIdReached(player, EnumText(kind)))
        return false;
    // A type without an entry here has no minimum; likewise a type without a floor limit below is
    // allowed.
    if (const int32_t* minimum = b.itemTypeMinimumCappedLevel.TryGet(itemType); minimum && GetCappedLevel(player) < *minimum)
        return false;
    // The limit is exclusive and applies to the index: a limit of 5 allows indices up to 4.
    if (const int32_t* limit = b.itemTypeFloorLimit.TryGet(itemType))
        return f < *limit;
    return true;
}

bool PlayerRules::CanUseLevelRecordFeature(const Player& player, int32_t value)
{
    const ProgressBalance& balance = ProgressBalance::Current();
    if (!balance.levelRecordFeature)
        return false;
    // An active run skips the completed-run and value tests, but not the configuration switch
    // above.
    if (player.modeState.get_IsRunActive())
        return true;
    if (LevelRecordParts::Count(player.levelRecord) < 2)
        return false;
    if (balance.levelRecordFeatureAlways)
        return true;
    return value < GetCappedLevel(player);
}

bool PlayerRules::IsLevelRecordFeatureOpen(const Player& player, int32_t value)
{
    // The player's gate overrides everything below, including the configuration switch. Otherwise
    // a run option must be chosen as well.
    if (player.levelGateOpen)
        return true;
    return CanUseLevelRecordFeature(player, value) && player.GetRunOption() != 0;
}

bool PlayerRules::HasOptionReference(const Player& player)
{
    return ProgressBalance::Current().optionReferenceSwitch && player.runOptions.reference.has_value();
}

void PlayerRules::ClearOptionFor(Player& player, const Character* character)
{
    // Compared by identity: the option is cleared only when this very object is the active
    // character.
    if (character && !player.characters.empty() && character == player.get_ActiveCharacter())
        player.SetRunOption(0);
}

// Index 72 clear and index 71 set.
bool PlayerRules::IsPromptPending(const Player& player) { return !player.promptFlag4 && player.promptFlag3; }

// ---- Offers, limits, counters and timers ---------------------------------------------------------

bool PlayerRules::IsUnderDailyLimit(const Player& player) { return !(player.dailyTotal >= ProgressBalance::Current().dailyLimit); }

// The three slots hold whatever service was installed and may be empty. Without a busy query
// nothing counts as busy; without a provider no offer can be taken, and without a prompt service
// no prompt appears.
std::shared_ptr<IGameplayBusyQuery>& OfferSources::Busy()
{
    static auto* busy = new std::shared_ptr<IGameplayBusyQuery>();
    return *busy;
}

std::shared_ptr<IOfferProvider>& OfferSources::Provider()
{
    static auto* provider = new std::shared_ptr<IOfferProvider>();
    return *provider;
}

std::shared_ptr<IPromptService>& OfferSources::Prompt()
{
    static auto* prompt = new std::shared_ptr<IPromptService>();
    return *prompt;
}

bool PlayerRules::ShouldShowPrompt(const Player& player)
{
    const ProgressBalance& balance = ProgressBalance::Current();
    if (!balance.promptEnabled || player.promptFlag1 || player.modeRequirementFlag)
        return false;
    if (LevelRecordParts::Count(player.levelRecord) < 1)
        return false;
    // The copied pointer keeps the service alive during the two calls, even if the slot is
    // replaced meanwhile.
    const std::shared_ptr<IPromptService> prompt = OfferSources::Prompt();
    if (!prompt || !prompt->IsPromptAvailable() || !prompt->MayRequestPrompt())
        return false;
    return player.GetFloorNumber(true) >= balance.promptMinimumFloor;
}

bool PlayerRules::IsIntervalOfferDue(const Player& player)
{
    // An interval reward still held by the player blocks the next offer, so they do not pile up.
    if (PlayerRewards::CountIntervalRewards(player) > 0)
        return false;
    if (const std::shared_ptr<IGameplayBusyQuery> busy = OfferSources::Busy(); busy && busy->IsGameplayBusy())
        return false;
    const ProgressBalance& balance = ProgressBalance::Current();
    if (player.GetFloorNumber(false) < balance.offerMinimumFloor)
        return false;
    // The offer falls due exactly when the interval has passed: with a start of 10000 and an
    // interval of 3600, from 13600 on.
    const int64_t now = Deref(GameplaySeams::AppServices().get()).GetUnixTime();
    // Compared without a difference, so a stored start far off either way cannot overflow it.
    return player.cooldownStart <= now - balance.offerInterval;
}

bool PlayerRules::CanTakeOffer(const Player& player)
{
    const std::shared_ptr<IOfferProvider> provider = OfferSources::Provider();
    if (!provider || !provider->IsOfferReady())
        return false;
    const ProgressBalance& balance = ProgressBalance::Current();
    const bool inRun = player.modeState.get_IsRunActive();
    // The same count is held against one of two limits, depending on whether a run is active. With
    // a limit of 5, a count of 4 still allows an offer and 5 does not.
    return player.GetOfferCount(false) < (inRun ? balance.offerLimitRun : balance.offerLimitMain);
}

int32_t PlayerRules::GetConfiguredOfferCount() { return ProgressBalance::Current().offerLimitMain; }

int32_t PlayerRules::CountPendingGrants(const Player& player)
{
    return static_cast<int32_t>(player.pendingUnlockIds.size() + player.pendingKeys.size()) + player.pendingLevelGrants;
}

bool PlayerRules::HasUpgradeCards(const Player& player) { return player.upgradeCards.Count() > 0; }

double PlayerRules::GetItemBaseAmount(const Player& player, const std::string& key)
{
    const ProgressBalance& balance = ProgressBalance::Current();
    const int32_t steps = player.GetAmountSteps(false);
    // Falls by a fixed step down to a floor value: base 10, step 0.5 and minimum 2 give 8 after 4
    // steps, and 2 after 20.
    return std::max(balance.baseValues.Get(key) - steps * balance.valueStep, balance.valueMinimum);
}

// An unknown key gives -1. Otherwise the base is the ceiling: with base 10 and offset 2, a stored
// 5 gives 7 and a stored 20 gives 10; pinned counters show the base itself.
int32_t PlayerRules::GetCounterValue(const Player& player, const std::string& key)
{
    const ProgressBalance& balance = ProgressBalance::Current();
    const ProgressBalance::Counter* definition = balance.counters.TryGet(key);
    if (!definition)
        return -1;
    if (balance.pinCounters)
        return definition->base;
    const int32_t* stored = player.counters.TryGet(key);
    const int64_t value = static_cast<int64_t>(stored ? *stored : 0) + definition->offset;
    return static_cast<int32_t>(std::min<int64_t>(value, definition->base));
}

void PlayerRules::IncrementCounter(Player& player, const std::string& key)
{
    // The raw count is kept without regard to a definition or its base; GetCounterValue applies
    // offset and ceiling on reading.
    const int32_t* stored = player.counters.TryGet(key);
    // Stored counts saturate rather than wrap.
    player.counters.Set(key, stored ? RulesInc(*stored) : 1);
}

bool PlayerRules::HasTimer(const Player& player, const std::string& kind) { return player.timers.Count() > 0 && player.timers.ContainsKey(kind); }

float PlayerRules::GetTimerRemaining(const Player& player, const std::string& kind)
{
    if (!HasTimer(player, kind))
        return 0;
    const int64_t now = Deref(GameplaySeams::AppServices().get()).GetUnixTime();
    // Converted before subtracting, so extreme stored times cannot overflow an integer. A start of
    // 1000 lasting 60 leaves 15 at 1045 and 0 at 1100; a clock behind the start, at 990, leaves
    // 70.
    const double elapsed = static_cast<double>(now) - static_cast<double>(player.timers.Get(kind));
    const double left = static_cast<double>(ProgressBalance::Current().timerDurations.Get(kind)) - elapsed;
    return static_cast<float>(std::clamp<double>(left, 0.0, std::numeric_limits<float>::max()));
}

// ---- The next progress kind -------------------------------------------------------------------------

std::function<bool(int32_t)>& PlayerRules::FloorExcludes()
{
    // Empty until something is installed, and IsKindAllowed then treats no kind as excluded.
    static std::function<bool(int32_t)> s_Excludes;
    return s_Excludes;
}

bool PlayerRules::IsKindAllowed(const Player& player, int32_t kind, bool ignoreHistory)
{
    // Kinds 1, 2 and 3 are asked about as exclusions 27, 28 and 29; any other kind asks with 0.
    const int32_t exclusion = kind == 1 ? 27 : kind == 2 ? 28 : kind == 3 ? 29 : 0;
    if (FloorExcludes() && FloorExcludes()(exclusion))
        return false;
    if (ignoreHistory || player.recentKinds.empty())
        return true;
    // Only the latest kind is barred, so a kind may return after one other.
    return kind != player.recentKinds.back();
}

void PlayerRules::RecordKind(Player& player, const std::string& itemName, int32_t itemType)
{
    player.lastKindName = itemName;
    player.recentKinds.push_back(itemType);
    // A negative cap acts as 0 and empties the history. Otherwise the oldest go first: with a cap
    // of 3, adding 1 to 1, 2, 3 leaves 2, 3, 1.
    const size_t cap = static_cast<size_t>(std::max(0, ProgressBalance::Current().kindHistoryCap));
    while (player.recentKinds.size() > cap)
        player.recentKinds.erase(player.recentKinds.begin());
}

// Returns the missing kind itself, or 0 for none. It waits until the history is full: with a cap
// of 4 and kinds 1, 2, 3, the history 1, 2, 1, 2 gives 3. If several are missing, the first in
// configured order wins.
int32_t PlayerRules::HasMissingKind(const Player& player)
{
    const ProgressBalance& balance = ProgressBalance::Current();
    if (static_cast<int64_t>(player.recentKinds.size()) < balance.kindHistoryCap)
        return 0;
    for (int32_t kind : balance.progressKinds)
        if (std::find(player.recentKinds.begin(), player.recentKinds.end(), kind) == player.recentKinds.end())
            return kind;
    return 0;
}

int32_t PlayerRules::PickNextKind(Player& player)
{
    // A missing kind is returned at once, without asking IsKindAllowed and without touching the
    // queue.
    if (const int32_t missing = HasMissingKind(player))
        return missing;
    const std::vector<int32_t>& kinds = ProgressBalance::Current().progressKinds;
    player.kindQueue.clear();
    for (int32_t kind : kinds)
        if (IsKindAllowed(player, kind, false))
            player.kindQueue.push_back(kind);
    // Happens when each kind is excluded or was the latest, for instance with a single configured
    // kind. The pick then ignores both rules so that progress can go on.
    if (player.kindQueue.empty())
    {
        LogError(kEmptyKindQueueError);
        return CollectionUtil::PickRandom(kinds);
    }
    return CollectionUtil::PickRandom(player.kindQueue);
}

// ---- Self-running progress -----------------------------------------------------------------------------

ProgressResult PlayerRules::ComputeProgressResult(Player& player, int32_t startFloorNumber, int64_t budget, bool stopWithoutReward)
{
    // Simulates spending a budget floor by floor and reports the outcome without storing it in the
    // player. With use cost 2, allowance 5, pass cost 10, budget 25 and no earlier uses, floor one
    // takes 5 uses and the pass, and floor two 2 more uses. One is left over, and the result is
    // one floor advanced with 12 uses, 5 of them from the pass.
    const ProgressBalance& balance = ProgressBalance::Current();
    ProgressResult result;
    double f = static_cast<double>(budget);
    const double e = balance.useCost;
    int64_t paid = balance.rewardedUses;
    int32_t passes = balance.floorPasses;
    bool runFlag = player.GetRunFlag(false);
    int32_t floorUses = player.GetUseCount(false);
    int32_t i = startFloorNumber;
    auto useReward = [&](int32_t floorNumber) { return balance.useReward ? balance.useReward(floorNumber) : 0.0; };
    // Only the first rewardedUses uses earn; afterwards the counter runs on below 1 and the uses
    // go unrewarded.
    auto payUse = [&](double r) {
        if (paid >= 1)
            result.reward += r;
        --paid;
    };

    if (f >= 1)
    {
        IFloorLevels& floors = Deref(GameplaySeams::FloorLevels().get());
        // Looked up once, so the same highest floor and claim right hold for the whole walk.
        const int32_t cappedLevel = GetCappedLevel(player);
        const bool canClaim = RulesCanClaimPendingReward(player);
        for (;;)
        {
            // The level list's key of the floor number: beyond the list it wraps, and 0 is its last floor.
            if (floors.LevelKeys().empty())
                ThrowNullReference("The floor " + std::to_string(i) + " has no definition");
            const std::string key = LevelTables::GetLevelKey(i);
            const double r = useReward(i);
            int64_t allowance = GetAllowance(player, i, false, runFlag);
            // On the player's current floor, the uses already made come off the allowance: 10
            // allowed and 4 used leave 6. A result below 0 just skips the loop.
            if (i == player.GetFloorIndex(false) + 1)
                allowance -= player.GetUseCount(false);
            bool spent = false;
            for (int64_t k = 0; k < allowance; ++k)
            {
                if (f < e)
                {
                    // The budget ran out inside the allowance, so the walk must end on this floor
                    // instead of going on to the pass.
                    spent = true;
                    break;
                }
                result.uses = RulesInc(result.uses);
                result.allowanceUses = RulesInc(result.allowanceUses);
                floorUses = RulesInc(floorUses);
                payUse(r);
                f -= e;
            }
            if (spent)
                break;
            // A floor without entries is walked through without cost and without using up a pass.
            if (floors.HasEntries(key))
            {
                // Stops before the floor number rises: at the player's highest floor, without
                // passes left, or without the price of one. What remains of the budget goes to the
                // loop after the walk.
                if (i >= cappedLevel || passes == 0 || f < balance.floorPassCost)
                    break;
                if (canClaim)
                {
                    if (balance.extraValue)
                        result.extraReward += balance.extraValue(i, player.characters.empty() ? nullptr : player.get_ActiveCharacter());
                    if (balance.bonusCountEnabled && floors.IsMarked(key))
                        result.bonusFloors = RulesInc(result.bonusFloors);
                }
                result.floorsPassed = RulesInc(result.floorsPassed);
                --passes;
                f -= balance.floorPassCost;
                // A zero use cost would count forever: the pass then counts no uses.
                for (double E = balance.floorPassCost; e > 0 && E >= e; E -= e)
                {
                    // Uses covered by a pass count in the total and may earn this floor's reward,
                    // but they enter neither allowanceUses nor the uses on the last floor.
                    result.uses = RulesInc(result.uses);
                    if (paid >= 1)
                    {
                        result.reward += r;
                        --paid;
                    }
                }
            }
            // The next floor starts fresh; the player's use count and run flag belonged to the
            // starting floor only.
            floorUses = 0;
            runFlag = false;
            ++i;
            if (!(f > 0))
                break;
        }
    }

    // The floor where the walk stopped sets the reward for the remaining uses.
    const double r = useReward(i);
    // Strictly greater, so a rest equal to one use stays unspent: with cost 2, a rest of 6 gives
    // two uses. These count as uses on the last floor, not as allowance uses.
    while (f > e)
    {
        if (paid >= 1)
        {
            result.reward += r;
            --paid;
        }
        else if (stopWithoutReward)
            break;
        result.uses = RulesInc(result.uses);
        floorUses = RulesInc(floorUses);
        f -= e;
        // Spending nothing per use would never end.
        if (!(e > 0))
            break;
    }

    // The order matters: multiplier first, then at least 1, then the character's gain. Even a
    // budget that buys nothing therefore enters the gain as 1.
    result.reward = std::max(result.reward * balance.rewardMultiplier, 1.0);
    if (!player.characters.empty() && player.get_ActiveCharacter())
        result.reward = GetAdjustedCharacterValue(player, 0, 1, result.reward).value;
    // The gain is already whole; this rounds the reward of a player without a character.
    result.reward = std::floor(result.reward);
    result.floorsAdvanced = i - startFloorNumber;
    result.usesOnLastFloor = floorUses;
    return result;
}
// ---- The owner's facts for characters ------------------------------------------------------

Character* PlayerOwnerFacts::GetActiveCharacter(Player& player) { return player.get_ActiveCharacter(); }
int32_t PlayerOwnerFacts::GetItemLevel(Player&, const ItemStack& stack) { return stack.ItemLevel; }
// A character is given by reference here and below, so the fallback to the active one does not
// come into play.
int32_t PlayerOwnerFacts::CountModifiers(Player& player, int32_t id, Character& character) { return PlayerRules::GetIntModifier(player, id, &character); }
float PlayerOwnerFacts::SumModifiers(Player& player, int32_t id, Character& character) { return PlayerRules::GetFloatModifier(player, id, &character); }
float PlayerOwnerFacts::SumMatching(Player& player, ModifierKey kind, int32_t key, Character& character)
{
    return PlayerRules::SumMatching(player, kind, key, &character);
}
int32_t PlayerOwnerFacts::CountMatching(Player& player, ModifierKey kind, int32_t key, Character& character)
{
    return PlayerRules::CountMatching(player, kind, key, &character);
}
bool PlayerOwnerFacts::HasMatching(Player& player, ModifierKey kind, int32_t key, Character& character)
{
    return PlayerRules::HasModifier(player, kind, key, &character);
}
void PlayerOwnerFacts::CollectModifiers(Player& player, int32_t id, std::vector<ModifierRecord>& list, Character& character)
{
    PlayerRules::ApplyModifiers(player, id, list, &character);
}
double PlayerOwnerFacts::GetStatisticsValue(Player& player) { return player.levelRecord.BestFactor; }
} // namespace Game
