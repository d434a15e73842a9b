#pragma once
// The questions menus and operations ask of the player record: the stat
// modifiers summed over the player's three bonus sources, item upgrade costs,
// level and experience, progress ids, floors, allowances, offers, counters,
// timers, the next progress kind, and the arithmetic of self-running progress.
// Everything is read at call time from the record, the balance values below
// and the active character; nothing is cached.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Config/MathUtil.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Items/ModifierSet.h"

namespace Game
{
class Player;
class Character;
class FloorState;
class ItemStack;
class LevelRecord;
class ModifierSource;

// The balance values the rules read, by role.
struct ProgressBalance
{
    struct FactorRow
    {
        int32_t floorNumber = 0;
        double factor = 1;
    };
    struct Counter
    {
        int32_t base = 0;
        int32_t offset = 0;
    };

    int32_t levelCap = 50;
    double dailyLimit = 0;
    int64_t offerInterval = 0;
    int32_t offerMinimumFloor = 0;
    int32_t offerLimitMain = 0;
    int32_t offerLimitRun = 0;
    // Uses per floor kind 1 to 5, then one for every other kind.
    std::array<int32_t, 6> allowances{};
    int32_t fixedAllowance = 1;
    std::vector<FactorRow> factorRows;   // ascending by floor number
    OrderedDict<std::string, double> baseValues;
    double valueStep = 0;
    double valueMinimum = 0;
    OrderedDict<std::string, Counter> counters;
    bool pinCounters = false;
    int32_t requiredCappedLevel = 0;
    int32_t configuredCappedLevel = 0;
    std::vector<int32_t> progressKinds{1, 2, 3};
    int32_t kindHistoryCap = 3;
    OrderedDict<std::string, float> timerDurations;   // by timer kind name
    // Floors: the highest floor number, the boundary floor (from it on a floor
    // needs a claimable pending reward outside a mode run) and the bounds per floor number.
    int32_t highestFloorNumber = 0;
    int32_t boundaryFloorNumber = 0;
    OrderedDict<int32_t, IntRange> floorBounds;
    // The level-record feature's two switches and the option reference switch.
    bool levelRecordFeature = false;
    bool levelRecordFeatureAlways = false;
    bool optionReferenceSwitch = false;
    // Progress ids by name: the static group the group queries walk, the ids
    // with a definition (true: enabled), the balance's progress keys and the
    // keys that count as reached whatever the balance holds.
    std::vector<std::string> progressIdGroup;
    OrderedDict<std::string, bool> progressIdDefinitions;
    OrderedDict<std::string, double> progressKeys;
    std::vector<std::string> alwaysReachedKeys;
    // The limits of the active character's progress counters 1 to 4.
    std::array<int32_t, 4> characterLimits{};
    // Item types: those gated by the floor and the floor number they need, the
    // lowest capped level per type, and the floor index each type stops before.
    std::vector<int32_t> floorGatedItemTypes;
    int32_t gatedItemMinimumFloor = 0;
    OrderedDict<int32_t, int32_t> itemTypeMinimumCappedLevel;
    OrderedDict<int32_t, int32_t> itemTypeFloorLimit;
    // The prompt gate: its switch and the floor number (the record's own) it needs.
    bool promptEnabled = false;
    int32_t promptMinimumFloor = 0;

    // Self-running progress.
    double useCost = 1;
    int32_t rewardedUses = 0;
    std::function<double(int32_t floorNumber)> useReward;
    float floorPassCost = 0;
    int32_t floorPasses = 0;
    double rewardMultiplier = 1;
    std::function<double(int32_t floorNumber, Character* character)> extraValue;
    bool bonusCountEnabled = false;
    // Collecting it: the bonus copies each equipped stack gains per floor passed.
    int32_t itemAmountPerFloor = 0;

    static ProgressBalance& Current();
};

// The active character's adjustment of an amount: the adjusted amount rounded
// down, the factor it was scaled by and the bonus share before the factor.
struct AdjustedValue
{
    double value = 0;
    double factor = 0;
    double bonus = 0;
};

// The gameplay state service's busy query: while it answers true no interval
// offer is due. The state service will implement it; until one is registered,
// gameplay counts as never busy.
class IGameplayBusyQuery
{
public:
    virtual ~IGameplayBusyQuery() = default;
    virtual bool IsGameplayBusy() const = 0;
};

// The readiness of the app services' offer provider: an offer can be taken only
// while it has one ready. The provider will implement it; until one is
// registered, no offer is ready.
class IOfferProvider
{
public:
    virtual ~IOfferProvider() = default;
    virtual bool IsOfferReady() const = 0;
};

// The app services' prompt service: whether it is there and whether it may ask
// now. The service will implement it; until one is registered, no prompt shows.
class IPromptService
{
public:
    virtual ~IPromptService() = default;
    virtual bool IsPromptAvailable() const = 0;
    virtual bool MayRequestPrompt() const = 0;
};

struct OfferSources
{
    static std::shared_ptr<IGameplayBusyQuery>& Busy();
    static std::shared_ptr<IOfferProvider>& Provider();
    static std::shared_ptr<IPromptService>& Prompt();
};

// The parts of a statistics record the rules read.
struct LevelRecordParts
{
    static int32_t Count(const LevelRecord& record);
    static int32_t Level(const LevelRecord& record);
    static const std::vector<std::string>& ProgressKeys(const LevelRecord& record);
    static std::vector<std::string>& ProgressKeys(LevelRecord& record);
    static const std::vector<std::string>& UnlockedKeys(const LevelRecord& record);
    static const std::vector<int32_t>& Numbers(const LevelRecord& record);
};

struct ProgressResult
{
    int32_t bonusFloors = 0;
    int32_t floorsPassed = 0;
    int32_t floorsAdvanced = 0;
    int32_t uses = 0;
    int32_t allowanceUses = 0;
    int32_t usesOnLastFloor = 0;
    double reward = 0;
    double extraReward = 0;
};

struct PlayerRules
{
    // ---- Stat modifiers over the three sources -----------------------------------
    // The purchases, or the active run's bonuses.
    static ModifierSource& GetModifierSource(Player& player);
    static int32_t GetIntModifier(Player& player, int32_t id, Character* character);
    static float GetFloatModifier(Player& player, int32_t id, Character* character);
    static float SumMatching(Player& player, ModifierKey kind, int32_t key, Character* character);
    static int32_t CountMatching(Player& player, ModifierKey kind, int32_t key, Character* character);
    static bool HasModifier(Player& player, ModifierKey kind, int32_t key, Character* character);
    static void ApplyModifiers(Player& player, int32_t id, std::vector<ModifierRecord>& list, Character* character);
    static float GetModifier43Floor(Player& player);
    static int32_t GetModifier97Count(Player& player);

    // ---- Item upgrade costs -------------------------------------------------------
    static int32_t GetItemCostLevel(Player& player, const ItemStack& item);
    static bool CanUpgradeItem(Player& player, const ItemStack* item, double money);
    static int32_t CountAffordableUpgrades(Player& player, int32_t itemType, int32_t costLevel, int32_t level, double money);
    static double GetUpgradeCost(Player& player, int32_t itemType, int32_t costLevel, int32_t fromLevel, double levels);
    static bool CanFuseItem(const ItemStack* item);
    static bool IsItemBlocked(const ItemStack*) { return false; }

    // ---- Named flags: each the record's flag of a fixed key -----------------------
    // Item upgrades (every item), upgrades of type-2 items, and equipping, which
    // upgrades of type-3 items share. Equipping also opens with the record's
    // flag override.
    static constexpr const char* kUpgradeFlag = "feature.upgrades";
    static constexpr const char* kUpgradeTier2Flag = "feature.upgrades.type2";
    static constexpr const char* kEquipFlag = "feature.inventory";
    static bool IsItemUpgradeOpen(const Player& player);
    static bool IsTypeTwoUpgradeOpen(const Player& player);
    static bool IsTypeThreeUpgradeOpen(const Player& player);
    static bool IsEquipOpen(const Player& player);
    // The item tab of type 1, the counter action, the restart feature, the HUD's
    // special button, the finished intro and the HUD itself.
    static constexpr const char* kTypeOneFlag = "feature.items.type1";
    static constexpr const char* kCounterActionFlag = "feature.counters";
    static constexpr const char* kRestartIntroFlag = "feature.restart";
    static constexpr const char* kSpecialButtonFlag = "feature.special";
    static constexpr const char* kIntroFinishedFlag = "tutorial.completed";
    static constexpr const char* kHudFlag = "feature.hud";
    static bool IsTypeOneOpen(const Player& player);
    static bool HasCounterActionFlag(const Player& player);
    static bool HasRestartIntroFlag(const Player& player);
    static bool IsNamedFlagSet(const Player& player);
    static bool HasFinishedIntro(const Player& player);
    static bool HasHudFlag(const Player& player);
    // The HUD's hero window opens with the heroes feature of the base flags; its
    // ability bar and side buttons come with the HUD.
    static constexpr const char* kHeroWindowFlag = "feature.heroes";
    static bool HasHeroWindowFlag(const Player& player);
    static bool HasAbilityBarFlag(const Player& player);
    static bool HasSideButtonsFlag(const Player& player);

    // ---- Level and experience -----------------------------------------------------
    static bool CanLevelUp(Player& player);
    static float GetLevelProgress(Player& player);
    static bool IsAtLevelCap(const Player& player);
    static bool IsBelowLevelCap(const Player& player) { return !IsAtLevelCap(player); }
    // The intro feature's named flag.
    static constexpr const char* kIntroFeatureFlag = "IntroFeature";
    static bool IsIntroFeatureOpen(const Player& player);
    static bool IsPastIntro(const Player& player);
    static int32_t GetCappedLevel(const Player& player);
    static bool HasRequiredCappedLevel(const Player& player);
    static bool HasConfiguredCappedLevel(const Player& player);
    static bool HasLevelProgress(const Player& player);
    static bool HasNoLevelProgress(const Player& player) { return !HasLevelProgress(player); }
    static bool HasRepeatedLevelProgress(const Player& player);
    // More than one level-record count, or every key of the sixth base flag list set.
    static bool IsIntroComplete(const Player& player);
    static bool IsAbilityLearnable(const Player& player, int32_t abilityId, int32_t requiredLevel);
    // The active character's gain on count x amount for the kind (the range error
    // without characters).
    static AdjustedValue GetAdjustedCharacterValue(Player& player, int32_t kind, int32_t count, double amount);

    // ---- Progress ids and keys ------------------------------------------------------
    static bool IsProgressIdUnlocked(const Player& player, const std::string& idName);
    static bool UnlockProgressId(Player& player, const std::string& idName);
    static bool HasUnlockedKey(const Player& player, const std::string& key);
    static bool HasUnlockedNumber(const Player& player, int32_t n);
    // Over the three item kind lists: the entries of each kind's inventory group whose
    // item is an unlocked key (a kind without a group: the missing-key error).
    static int32_t CountUnlockedInventoryKeys(const Player& player);
    // An id without a definition, or with an enabled one.
    static bool IsProgressIdAvailable(const std::string& idName);
    // Ids of the group by their unlock; others when the balance has no key for
    // them or they are always reached.
    static bool IsProgressIdReached(const Player& player, const std::string& idName);
    static bool HasAnyUnlockedOfGroup(const Player& player);
    static std::vector<std::string> GetAvailableProgressIds(const Player& player);
    static int32_t CountReachedOfGroup(const Player& player);

    // ---- The maxima of the player's and the active character's records (0 without one)
    static double GetCappedBestFactor(const Player& player);
    static double GetCappedBestScore(const Player& player);
    static double GetCappedBestFlaggedDamage(const Player& player);
    static int32_t GetCappedValueMaximum(const Player& player);
    // The active character's progress counter n (1 to 4) below its limit, with
    // the counter's own condition; false without an active character.
    static bool IsUnderCharacterLimit(const Player& player, int32_t n);

    // ---- Floors and allowances ---------------------------------------------------------
    static double GetFloorFactor(const Player& player);
    // rowFloor -1 when every row is below the floor number.
    static void GetNextFactorStep(int32_t floorNumber, int32_t& rowFloor, double& rowValue);
    static bool IsFloorOpen(const Player& player, int32_t floorNumber, int32_t bound, bool checkBounds);
    // From start down to lowest; 0 when none is open or start is below lowest.
    static int32_t FindOpenFloor(const Player& player, int32_t lowest, int32_t start, int32_t bound, bool checkBounds);
    static int32_t GetAllowance(Player& player, int32_t floorKind, bool fixedAllowance, bool runFlag);
    static int32_t GetRemainingAllowance(Player& player, int32_t floorKind, bool fixedAllowance, bool runFlag);
    // The inventory knows the type, a floor of its range is open, its progress id
    // is reached, the capped level and the floor index (run-aware) suit it.
    static bool CanUseItemType(const Player& player, int32_t itemType, bool checkBounds);

    // ---- Offers, limits, counters and timers ----------------------------------------------
    static bool IsAllowanceSpent(Player& player, int32_t floorKind, bool fixedAllowance);
    // A floor without a name never; every named floor while the floor debug switch is on.
    static bool IsFloorAllowanceSpent(Player& player, const NullableText& floorName, int32_t floorKind, bool fixedAllowance);
    static bool& FloorDebug();
    // The character a floor is named for: its name, or the boss its entry picked; none on
    // the intro level (a built-in floor), which ends as its group falls.
    static const std::string& NamedCharacterOf(const FloorState& floor);
    static bool CanUseLevelRecordFeature(const Player& player, int32_t value);
    static bool IsLevelRecordFeatureOpen(const Player& player, int32_t value);
    static bool HasOptionReference(const Player& player);
    static void ClearOptionFor(Player& player, const Character* character);
    static bool IsPromptPending(const Player& player);
    // The gate is on, the record has not answered or refused, it has level
    // progress, the prompt service may ask and the record's floor is far enough.
    static bool ShouldShowPrompt(const Player& player);
    static bool IsUnderDailyLimit(const Player& player);
    // No reward of the interval group waits, gameplay is not busy, the floor number
    // (run-aware) reaches the offer's minimum and the interval has passed since `cooldownStart`.
    static bool IsIntervalOfferDue(const Player& player);
    // The provider has an offer ready and the offer count (the run's in a mode run)
    // is below the limit of the run or of the main game.
    static bool CanTakeOffer(const Player& player);
    // How many offers the screens list: the main game's offer limit.
    static int32_t GetConfiguredOfferCount();
    static int32_t CountPendingGrants(const Player& player);
    static bool HasUpgradeCards(const Player& player);
    static double GetItemBaseAmount(const Player& player, const std::string& key);
    static int32_t GetCounterValue(const Player& player, const std::string& key);
    static void IncrementCounter(Player& player, const std::string& key);
    static bool HasTimer(const Player& player, const std::string& kind);
    static float GetTimerRemaining(const Player& player, const std::string& kind);

    // ---- The next progress kind -------------------------------------------------------------
    static int32_t PickNextKind(Player& player);
    static bool IsKindAllowed(const Player& player, int32_t kind, bool ignoreHistory);
    static void RecordKind(Player& player, const std::string& itemName, int32_t itemType);
    static int32_t HasMissingKind(const Player& player);
    // The floor's exclusions (the game model's floor); none: nothing excluded.
    static std::function<bool(int32_t exclusionId)>& FloorExcludes();
    static constexpr const char* kEmptyKindQueueError = "No progress kind is allowed; any kind may come next";

    // ---- Self-running progress -------------------------------------------------------------------
    static ProgressResult ComputeProgressResult(Player& player, int32_t startFloorNumber, int64_t budget, bool stopWithoutReward);
};

// What characters read of the player that owns them: the active hero, item
// levels and the player's modifier sums; the gameplay set-up publishes it.
class PlayerOwnerFacts final : public IOwnerFacts
{
public:
    Character* GetActiveCharacter(Player& player) override;
    int32_t GetItemLevel(Player& player, const ItemStack& stack) override;
    int32_t CountModifiers(Player& player, int32_t id, Character& character) override;
    float SumModifiers(Player& player, int32_t id, Character& character) override;
    float SumMatching(Player& player, ModifierKey kind, int32_t key, Character& character) override;
    int32_t CountMatching(Player& player, ModifierKey kind, int32_t key, Character& character) override;
    bool HasMatching(Player& player, ModifierKey kind, int32_t key, Character& character) override;
    void CollectModifiers(Player& player, int32_t id, std::vector<ModifierRecord>& list, Character& character) override;
    // No boss hunt run keeps equipment of its own in this record.
    std::vector<std::shared_ptr<EquipmentSlot>>* GetRunEquipment(Player&) override { return nullptr; }
    ItemCollection* GetRunItems(Player&) override { return nullptr; }
    double GetStatisticsValue(Player& player) override;
};
} // namespace Game
