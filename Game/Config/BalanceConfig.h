#pragma once
// The balance section of the game configuration: the members the JSON reader
// fills by name (BalanceMembers.inc, in declaration order) and the formulas the
// game's costs, prices, amounts, milestones and level tables come from; and the
// statics that do not come from the document (the kind catalogue and its
// category lists, fixed tables and numbers, the catalogue overrides).
//
// Series notation: K = SeriesStepsPerUnit, b = SeriesGrowth, b2 =
// SeriesSecondGrowth, c = 1 / (b - 1), S(u) = b^u c - c. The formulas do not
// guard K = 0 or b = 1: the IEEE results propagate (a data check refuses such a
// balance, ConfigValidation.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Config/BalanceMembers.inc"
#include "Game/Config/BossHuntTables.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/MathUtil.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/StatScalingRules.h"

namespace Game
{
struct BalanceNamedEntry
{
    std::string name;
    bool flag = false;
    static void Describe(JsonFields<BalanceNamedEntry>& f) { f("name", &BalanceNamedEntry::name)("flag", &BalanceNamedEntry::flag); }
};
struct BalanceLevelTable
{
    std::vector<int32_t> values;
    static void Describe(JsonFields<BalanceLevelTable>& f) { f("values", &BalanceLevelTable::values); }
};
struct BalanceCycleTable
{
    std::vector<double> values;
    bool flag = false;
    static void Describe(JsonFields<BalanceCycleTable>& f) { f("values", &BalanceCycleTable::values)("flag", &BalanceCycleTable::flag); }
};
struct BalanceWeightedEntry
{
    int32_t weight = 0;
    int32_t count = 0;
    float value = 0;
    float flaggedValue = 0;
    float growth = 0;
    static void Describe(JsonFields<BalanceWeightedEntry>& f)
    {
        f("weight", &BalanceWeightedEntry::weight)("count", &BalanceWeightedEntry::count)("value", &BalanceWeightedEntry::value)(
            "flaggedValue", &BalanceWeightedEntry::flaggedValue)("growth", &BalanceWeightedEntry::growth);
    }
};
struct BalanceSizedEntry
{
    int32_t size = 0;
    static void Describe(JsonFields<BalanceSizedEntry>& f) { f("size", &BalanceSizedEntry::size); }
};

// One deal the shop's rotating list may offer: a content definition and its amount.
struct BalanceDealOffer
{
    std::string id;
    int32_t amount = 0;
    static void Describe(JsonFields<BalanceDealOffer>& f) { f("id", &BalanceDealOffer::id)("amount", &BalanceDealOffer::amount); }
};
using DealOfferList = std::vector<BalanceDealOffer>;
// One goal: the evaluator of its current value (1 to 15) and its target by level, level 1 first.
struct BalanceGoalDefinition
{
    int32_t evaluator = 0;
    std::vector<double> targets;
    static void Describe(JsonFields<BalanceGoalDefinition>& f)
    {
        f("evaluator", &BalanceGoalDefinition::evaluator)("targets", &BalanceGoalDefinition::targets);
    }
};
using GoalDefinitionMap = OrderedDict<std::string, BalanceGoalDefinition>;
// A counter's definition: the value it starts from and the offset added to the stored count.
struct BalanceCounterDefinition
{
    int32_t base = 0;
    int32_t offset = 0;
    static void Describe(JsonFields<BalanceCounterDefinition>& f) { f("base", &BalanceCounterDefinition::base)("offset", &BalanceCounterDefinition::offset); }
};
using CounterDefinitionMap = OrderedDict<std::string, BalanceCounterDefinition>;
using IntIntMap = OrderedDict<int32_t, int32_t>;
// Per floor number: the lowest and highest bound a floor accepts.
using FloorBoundsMap = OrderedDict<int32_t, IntRange>;

using IntDoubleMap = OrderedDict<int32_t, double>;
// A text-keyed table of numbers from the configuration document (a server's copy):
// read through the dictionary converter, which refuses NaN, infinities and values
// that are no numbers by key, and an object past its size or depth limits.
struct TextDoubleMap : OrderedDict<std::string, double>
{
};
template <>
struct JsonCodec<TextDoubleMap>
{
    static void Read(const JsonIn& in, TextDoubleMap& d);
    static void Write(JsonOut& out, const TextDoubleMap& d);
};
using IntDoubleMapRef = std::shared_ptr<IntDoubleMap>;
using TextDoubleMapRef = std::shared_ptr<TextDoubleMap>;
using NamedEntryMapRef = std::shared_ptr<OrderedDict<std::string, JsonValue>>;
using TextRangeMapRef = std::shared_ptr<OrderedDict<std::string, IntRange>>;
using AnyMap = OrderedDict<std::string, JsonValue>;
using AnyList = std::vector<JsonValue>;
using TextList = std::vector<std::string>;
using IntList = std::vector<int32_t>;
using NamedEntryList = std::vector<BalanceNamedEntry>;
using LevelTableMap = OrderedDict<std::string, BalanceLevelTable>;
using CycleTableMap = OrderedDict<std::string, BalanceCycleTable>;
using WeightedEntryMapRef = std::shared_ptr<OrderedDict<std::string, BalanceWeightedEntry>>;
using SizedEntryList = std::vector<BalanceSizedEntry>;
using CatalogValueMap = OrderedDict<std::string, KindEntry>;

// What the affordable-step count reads of the active character (characters, prototypes).
class IStepCostFacts
{
public:
    virtual ~IStepCostFacts() = default;
    // The active character's prototype's stat, and the character's scaled stat.
    virtual double GetPrototypeStat(Player& player, int32_t stat) = 0;
    virtual double GetScaledStat(Player& player, int32_t stat) = 0;
};

// A record's two unit values (per-unit totals).
struct UnitValues
{
    int32_t First = 0;
    int32_t Second = 0;
};

class BalanceConfig final : public IBalanceConfig
{
public:
    static std::string DefaultStoreLink();
    // The ascension key tables' entry for rewards whose own key they lack.
    static constexpr const char* kAscensionDefaultKey = "Default";
#define GAME_BALANCE_DECLARE(type, name, value) type name = value;
    GAME_BALANCE_MEMBERS(GAME_BALANCE_DECLARE)
#undef GAME_BALANCE_DECLARE

    static void Describe(JsonFields<BalanceConfig>& f);

    // x y, an infinite product folded to the largest finite double (negated for minus infinity).
    static double SafeMultiply(double x, double y);

    // ---- Series ------------------------------------------------------------
    double GetSeriesFactor() const;
    double SeriesSum(double units) const;   // S(u)
    double GetSeriesSum(int32_t steps) const;
    double GetSeriesSumAt(double units) const { return SeriesSum(units); }
    int32_t GetSeriesSteps(double total) const;
    double GetSeriesUnits(double total) const;
    double GetScaledSeriesSum(double units, double scaleBase) const;
    double GetCompoundSeriesSum(int32_t steps) const;
    double GetCompoundSeriesSumAt(double units) const;
    double GetSeriesCost(int32_t n, bool on) const;
    double GetSeriesAmount(int32_t n) const;
    double GetSeriesAmountTimes(int32_t a, int32_t n) const;
    double GetKindMultiplier(int32_t kind) const;
    double GetKindSeriesValue(int32_t kind, int32_t a, int32_t b) const;
    int32_t GetKindSeriesSteps(int32_t kind, double total) const;
    double GetUpgradeCost(int32_t key, int32_t a, int32_t b) const;
    double GetUpgradeCostFor(Character* character, int32_t key, int32_t offsetKey, int32_t a, int32_t b, double& o1, double& o2) const;

    // ---- Amounts -----------------------------------------------------------
    double GetExponentialValue(int32_t n) const;
    // The price of an ability's level n, in souls: 5 n + 15.
    static double GetAbilityLevelCost(int32_t n) { return 5.0 * n + 15.0; }
    // The highest level an ability reaches.
    static int32_t GetMaxAbilityLevel() { return 10; }
    // The price of re-rolling an item of the rarity that has been re-rolled that
    // often: the rarity's base cost plus one step per re-roll (a rarity the
    // tables lack: the missing-key error).
    double GetRerollCost(int32_t rarity, int32_t rerolls) const;
    double GetBaseAmount() const;
    double GetLinearAmount(int32_t n, bool skipFactor) const;
    double GetKeyedLinearValue(int32_t key, int32_t n) const;
    double GetKeyedFactor(int32_t key, int32_t level) const;
    int32_t GetKindAmount(int32_t kind, bool zero) const;
    // Max(floor(price x PriceFactor), 1); an id no product has: the missing-key error.
    double GetScaledPrice(const std::string& id) const;
    static double GetOfferValue(Player* player, const std::string& name);
    static double GetOfferTotalValue(double offerTotal, Player* player);
    int32_t GetRoundedFloorAmount(Player& player) const;
    int32_t GetPurchaseCap(Player& player) const;
    int32_t GetCountForPlayer(Player* player) override;
    double GetScaledStat(Character& character) const;
    int32_t GetRandomizedLevel(int32_t a) const;
    static double GetTimesFive(int32_t a) { return static_cast<double>(a) * 5; }
    static double GetFivePlusFifteen(int32_t a) { return 5.0 * a + 15; }
    static float GetHalfAboveOne(int32_t a);
    static int32_t GetTwiceLessTwo(int32_t a) { return 2 * a - 2; }
    // The item's factor; none for a name the table lacks, or a factor that is not finite.
    std::optional<double> FindItemFactor(const std::string& name) const;
    // 0 for an item without a factor (FindItemFactor): the callers that pay by it decide what
    // such an item gives instead, and the data builder refuses such a balance where it enters.
    double GetItemAmountForPlayer(Player& player, int32_t a, const std::string& name, double x) const;
    double GetItemSeriesAmount(int32_t n, Player& player, double f) const;
    double GetItemAmountForLevel(Player& player, double f, double x) const;
    double GetRewardAmountA(Player& player) const;
    double GetRewardAmountB(Player& player) const;
    // A floor clear before its split: the coin value of the floor level, and
    // floor((base + level x step) x (1, or the off-level factor) x the global factor).
    double GetClearCoinValue(int32_t level) const { return ClearCoinBase + level * ClearCoinStep; }
    double GetClearExperience(int32_t level, bool atCappedLevel) const;
    // Published by the characters' subsystem; none: the null-reference error.
    static std::shared_ptr<IStepCostFacts>& StepCostFacts();
    // The steps of the kind's series that (base^n S(n) x kind multiplier x
    // StepCostScale - the prototype's stat) / the scaled stat buys; the stat is 4,
    // 1 or 12 for kinds 1 to 3, else 0.
    int32_t GetAffordableSteps(Player& player, int32_t kind, int32_t n, double base) const;
    // a x the second or first unit value, wrapping as 32-bit arithmetic does.
    static int32_t GetPerUnitTotal(const UnitValues& record, int32_t a, bool second);

    // ---- Milestones --------------------------------------------------------
    int32_t NextMilestoneLevel(int32_t level, int32_t start, int32_t step) const;
    int32_t NextMilestoneLevelA(int32_t level) const { return NextMilestoneLevel(level, MilestoneAStart, MilestoneAStep); }
    int32_t NextMilestoneLevelB(int32_t level) const { return NextMilestoneLevel(level, MilestoneBStart, MilestoneBStep); }
    int32_t NextMilestoneLevelC(int32_t level) const;
    bool IsMilestoneLevelA(int32_t level) const { return level == NextMilestoneLevelA(level); }
    bool IsMilestoneLevelB(int32_t level) const { return level == NextMilestoneLevelB(level); }
    bool IsMilestoneLevelC(int32_t level) const { return level == NextMilestoneLevelC(level); }
    double GetMilestoneAmount(Character& character, int32_t level) const;

    // ---- Tables and named entries ------------------------------------------
    int32_t GetTableValue(const std::string& key, int32_t level) const;
    const BalanceNamedEntry* FindEntryByName(const std::string& name) const;
    bool IsFlaggedEntryName(const std::string& name) const;
    std::string PickFlaggedEntryName() const;
    void CollectFlaggedNames(std::vector<std::string>& holder) const;
    bool IsNameFlagged(const std::string& name) override;
    double GetCycleValue(const std::string& name, int32_t i) const;
    const JsonValue* FindNamedEntry(const std::string& name) const;
    const BalanceWeightedEntry* FindWeightedEntry(const std::string& name) const;
    float GetWeightedEntryValue(const std::string& name, bool flagged, int32_t a) const;
    NullableText PickWeightedName() const;
    const BalanceSizedEntry* FindEntryBySize(int32_t size) const;
    double GetSetting027() const { return Setting027; }
    int32_t GetSetting031() const { return Setting031; }
    double GetSetting053() const { return Setting053; }
    double GetSetting126() const { return Setting126; }

    // ---- The stat-scaling rules' view ----------------------------------------
    double get_HeroHealthFactor() const override { return HeroHealthFactor; }
    double get_HeroAttackFactor() const override { return HeroAttackFactor; }
    double get_EnemyHealthFactor() const override { return EnemyHealthFactor; }
    double get_EnemyAttackFactor() const override { return EnemyAttackFactor; }
    double get_BossHealthFactor() const override { return BossHealthFactor; }
    double get_BossAttackFactor() const override { return BossAttackFactor; }
    int64_t get_Setting185() const override { return Setting185; }
    bool get_Setting191() const override { return Setting191; }
    bool get_SpawnSlotsSeenFirst() const override { return SpawnSlotsSeenFirst; }

    // ---- Statics (not from the document) -------------------------------------
    static inline bool FeatureFlag = true;
    static std::shared_ptr<KindCatalog>& Catalog();
    static std::shared_ptr<std::vector<int32_t>>& ListedKinds();
    static std::vector<std::string>& OverrideTokens();
    static const OrderedDict<int32_t, IntRange>& DefinitionRanges();
    static inline bool ItemMenuFlag1 = true, ItemMenuFlag2 = true;
    static inline int32_t ItemMenuLimit = 5, OffsetLow = -2, OffsetHigh = 4, RandomLevelLow = 0, RandomLevelHigh = 0, PlayerLimit = 2;
    static const IntRange& TopDefinitionRange();
    static int32_t TopDefinitionMax() { return TopDefinitionRange().Max; }
    static const std::vector<int32_t>& LevelSteps();
    static const OrderedDict<int32_t, double>& KindWeights();
    static inline int32_t SubscriberThreshold = 3;
    static inline bool GrantFlag = true;
    static inline int32_t CombatThreshold = 10;

    // Reads the kind table into a new catalogue and lists the kinds of categories 3 to 5.
    static void Initialize();
    static std::vector<int32_t> KindIdsOf(KindCategory category);
    static bool IsInCategory(KindCategory category, int32_t value);
    static bool IsListedType(int32_t kind);
    static void SetCombatScaling(std::shared_ptr<StatScalingRules> rules) { BalanceStatics::SetCombatScaling(std::move(rules)); }
    static std::shared_ptr<StatScalingRules> GetCombatScaling() { return BalanceStatics::GetCombatScaling(); }
    // Replaces the catalogue by one holding the override values the names list.
    void ApplyCatalogOverrides() const;
    static constexpr const char* kOverrideSeparatorLiteral = " ";
    // The kinds of categories 3 to 5 of the current catalogue.
    static void RebuildListedKinds();

    // ---- Boss hunt ---------------------------------------------------------
    // The tier row of the tier; none when absent.
    const ModeTierRow* GetTierRow(int32_t tier) const;
    const AugmentDefinition* FindAugment(const std::string& key) const { return Augments.TryGet(key); }
    // 0 without a definition, else base + level x base x growth (base of the kind).
    float GetAugmentValue(const std::string& key, int32_t kind, int32_t level) const;
    // A uniformly drawn augment key; empty without augments.
    std::string GetRandomAugmentKey() const;
};
} // namespace Game
