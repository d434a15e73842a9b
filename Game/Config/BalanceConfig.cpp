/*
 * Evaluates the balance formulas over the numbers read from the configuration, and keeps the kind
 * catalogue. Many costs and amounts rest on SeriesSum, which GetSeriesSteps and GetSeriesUnits
 * invert. Facts about the player come through the BalanceFacts seam, which has to be published
 * before a formula that reads them runs. The catalogue, the listed kinds and the override tokens
 * are statics shared by all instances: Initialize or ApplyCatalogOverrides replaces the catalogue
 * and then rebuilds the list that IsListedType searches. Two of the name pickers reuse static
 * scratch containers, so calls to the same picker must not overlap.
 */
#include "Game/Config/BalanceConfig.h"

#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/LevelTables.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/CollectionUtil.h"

namespace Game
{
namespace
{
// Folding keeps an overflow finite, so that the factors and floors applied afterwards still work
// on a number: 1e200 x 1e200 gives about 1.8e308. NaN equals neither infinity and passes through.
double SafeMultiplyOfBalance(double x, double y)
{
    const double p = x * y;
    if (p == std::numeric_limits<double>::infinity())
        return std::numeric_limits<double>::max();
    if (p == -std::numeric_limits<double>::infinity())
        return -std::numeric_limits<double>::max();
    return p;
}
// Max and Min of doubles: either argument NaN gives NaN.
double MaxOfBalance(double a, double b) { return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : (a > b ? a : b); }
double MinOfBalance(double a, double b) { return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : (a < b ? a : b); }
// (int) of a double as the platform truncates it; NaN and out of range give the smallest int.
int32_t TruncateOfBalance(double v)
{
    // The test must precede the cast, because converting an out-of-range double to an int is
    // undefined in C++. 2147483647.9 still passes and truncates to 2147483647.
    if (std::isnan(v) || v >= 2147483648.0 || v < -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}
IBalanceFacts& BalanceFactsSeam() { return Deref(GameplaySeams::BalanceFacts()); }
} // namespace

std::string BalanceConfig::DefaultStoreLink() { return ReplaceAll("https://store.orvan.example/app/{id}", "{id}", AppSettings::AppIdentifier); }

double BalanceConfig::SafeMultiply(double x, double y) { return SafeMultiplyOfBalance(x, y); }

void BalanceConfig::Describe(JsonFields<BalanceConfig>& f)
{
// Expands the same member list that declares the fields in the class, with each member's own name
// as its key, so an entry added to the list is both declared and read.
#define GAME_BALANCE_FIELD(type, name, value) f(#name, &BalanceConfig::name);
    GAME_BALANCE_MEMBERS(GAME_BALANCE_FIELD)
#undef GAME_BALANCE_FIELD
}

// ---- Series ------------------------------------------------------------------
double BalanceConfig::GetSeriesFactor() const { return 1.0 / (SeriesGrowth - 1.0); }
// The closed form of a geometric sum: for whole u it equals 1 + b + ... + b^(u-1). With b = 2, c
// is 1 and S(3) = 8 - 1 = 7; S(0) is 0.
double BalanceConfig::SeriesSum(double units) const
{
    const double c = GetSeriesFactor();
    return std::pow(SeriesGrowth, units) * c - c;
}
// Divides as doubles so that part units count: at K = 10, 25 steps are 2.5 units.
double BalanceConfig::GetSeriesSum(int32_t steps) const { return SeriesSum(static_cast<double>(steps) / static_cast<double>(SeriesStepsPerUnit)); }
// Solves S(u) = total for u and turns units into steps, dropping a step that is only partly
// covered. With b = 2, K = 10 and a total of 6, log2(7) is about 2.807, which gives 28 steps. With
// b above 1, a total of -c or less has no finite logarithm and comes out as the smallest int.
int32_t BalanceConfig::GetSeriesSteps(double total) const
{
    const double c = GetSeriesFactor();
    return TruncateOfBalance(std::log((c + total) / c) / std::log(SeriesGrowth) * SeriesStepsPerUnit);
}
double BalanceConfig::GetSeriesUnits(double total) const
{
    const double c = GetSeriesFactor();
    return std::log((c + total) / c) / std::log(SeriesGrowth);
}
double BalanceConfig::GetScaledSeriesSum(double units, double scaleBase) const { return std::pow(scaleBase, units) * SeriesSum(units); }
// S(p) x b2^p, with p the steps in units; the product is folded so that a high step count stays
// finite. With b = 2, b2 = 3 and p = 2 it is 3 x 9 = 27.
double BalanceConfig::GetCompoundSeriesSum(int32_t steps) const
{
    const double p = static_cast<double>(steps) / static_cast<double>(SeriesStepsPerUnit);
    return SafeMultiplyOfBalance(SeriesSum(p), std::pow(SeriesSecondGrowth, p));
}
double BalanceConfig::GetCompoundSeriesSumAt(double units) const { return SafeMultiplyOfBalance(SeriesSum(units), std::pow(SeriesSecondGrowth, units)); }
// Here n is in whole units, not in steps as in GetSeriesSum.
double BalanceConfig::GetSeriesCost(int32_t n, bool on) const { return std::floor((on ? SeriesCostScaleOn : SeriesCostScaleOff) * SeriesSum(n)); }
// The minimum of 1 matters at n = 0, where S(0) is 0 and nothing would be given.
double BalanceConfig::GetSeriesAmount(int32_t n) const { return MaxOfBalance(1, std::floor(SeriesAmountScale * SeriesSum(n))); }
double BalanceConfig::GetSeriesAmountTimes(int32_t a, int32_t n) const { return a * GetSeriesAmount(n); }
double BalanceConfig::GetKindMultiplier(int32_t kind) const
{
    switch (kind)
    {
    case 1: return KindMultiplier1;
    case 2: return KindMultiplier2;
    case 3: return KindMultiplier3;
    default: return 1;
    }
}
// Both a and b are steps; they are added before the conversion to units, so only their sum
// matters.
double BalanceConfig::GetKindSeriesValue(int32_t kind, int32_t a, int32_t b) const
{
    return std::floor(SeriesSum(static_cast<double>(a + b) / SeriesStepsPerUnit) * GetKindMultiplier(kind));
}
// Undoes GetKindSeriesValue apart from its rounding: the kind's multiplier is divided out first,
// then the series is inverted as in GetSeriesSteps. With multiplier 2, b = 2 and K = 10, a total
// of 12 becomes 6 and gives 28 steps.
int32_t BalanceConfig::GetKindSeriesSteps(int32_t kind, double total) const
{
    const double c = GetSeriesFactor();
    return TruncateOfBalance(std::log((total / GetKindMultiplier(kind) + c) / c) / std::log(SeriesGrowth) * SeriesStepsPerUnit);
}
// Each product is folded separately, so no intermediate overflow reaches the next factor as
// infinity. With b = 2, b2 = 1.5, p = 2 and a scale of 10, the cost for key 0 is 3 x 2.25 x 10 =
// 67.5, floored to 67. KindWeights holds keys 0 to 3; another key raises the missing-key error.
double BalanceConfig::GetUpgradeCost(int32_t key, int32_t a, int32_t b) const
{
    const double p = static_cast<double>(a + b) / SeriesStepsPerUnit;
    const double weight = KindWeights().Get(key);
    return std::floor(SafeMultiplyOfBalance(SafeMultiplyOfBalance(SafeMultiplyOfBalance(SeriesSum(p), std::pow(SeriesSecondGrowth, p)), UpgradeCostScale), weight));
}
double BalanceConfig::GetUpgradeCostFor(Character*, int32_t key, int32_t offsetKey, int32_t a, int32_t b, double& o1, double& o2) const
{
    const double e = Deref(UpgradeOffsetByKey).Get(offsetKey);
    // The offset loses its fraction towards zero, and the shifted step count is held at 0 or more:
    // b = 1 with an offset of -2.7 gives -1, which is priced as 0.
    const int32_t shifted = b + TruncateOfBalance(e);
    const double v = std::floor(GetUpgradeCost(key, a, shifted > 0 ? shifted : 0) * ResultScale);
    // o2 repeats the returned cost and o1 is set to 0 on each call, so callers need not initialise
    // either.
    o2 = v;
    o1 = 0;
    return v;
}

// ---- Amounts -------------------------------------------------------------------
double BalanceConfig::GetExponentialValue(int32_t n) const
{
    return static_cast<double>(std::floor(static_cast<float>(ExponentialBase) * std::pow(ExponentialGrowth, static_cast<float>(n))));
}
double BalanceConfig::GetRerollCost(int32_t rarity, int32_t rerolls) const
{
    return Deref(RerollBaseCost.get()).Get(rarity) + static_cast<double>(rerolls) * Deref(RerollStepCost.get()).Get(rarity);
}
double BalanceConfig::GetBaseAmount() const { return static_cast<double>(std::floor(static_cast<float>(BaseAmount) * OutputScale)); }
double BalanceConfig::GetLinearAmount(int32_t n, bool skipFactor) const
{
    // The factor is applied before the floor: base 10, step 2 and n = 5 make 20, and a factor of
    // 0.5 with an output scale of 1 leaves 10.
    return std::floor((LinearBase + n * LinearStep) * (skipFactor ? 1.0 : LinearScaledFactor) * OutputScale);
}
double BalanceConfig::GetClearExperience(int32_t level, bool atCappedLevel) const
{
    const double g = atCappedLevel ? 1.0 : ClearExperienceOffLevelFactor;
    return std::floor((ClearExperienceBase + level * ClearExperienceStep) * g * ClearExperienceFactor);
}
double BalanceConfig::GetKeyedLinearValue(int32_t key, int32_t n) const
{
    return Deref(BaseValueByKey).Get(key) + n * Deref(StepValueByKey).Get(key);
}
double BalanceConfig::GetKeyedFactor(int32_t key, int32_t level) const
{
    // The key's factor counts only at level 0 or below; from level 1 on, or without an entry, the
    // result is the neutral 1.
    if (level <= 0 && FactorByKey && FactorByKey->ContainsKey(key))
        return FactorByKey->Get(key);
    return 1;
}
int32_t BalanceConfig::GetKindAmount(int32_t kind, bool zero) const
{
    if (zero)
        return 0;
    switch (kind)
    {
    case 1: return KindAmount1;
    case 2: return KindAmount2;
    case 3: return KindAmount3;
    case 4: return KindAmount4;
    case 5: return KindAmount5;
    default: return KindAmountDefault;
    }
}
double BalanceConfig::GetScaledPrice(const std::string& id) const
{
    double price = 0;
    if (!BalanceFactsSeam().TryGetProductPrice(id, price))
        ThrowKeyNotFound("The product '" + id + "' is not in the product registry.");
    // Rounding down comes before the minimum, so a scaled price of 0.4 becomes 0 and then 1.
    return MaxOfBalance(std::floor(price * PriceFactor), 1);
}
int32_t BalanceConfig::GetRoundedFloorAmount(Player& player) const
{
    const int32_t n = BalanceFactsSeam().GetFloorNumber(player);
    // Takes a share of the floor number and rounds it down to a multiple of RoundingUnit. Floor 47
    // with a share of 0.5 and a unit of 5 gives 23.5 / 5 = 4.7, then 4, then 20.
    return RoundingUnit * static_cast<int32_t>(std::floor(static_cast<float>(n) * RoundingShare / static_cast<float>(RoundingUnit)));
}
int32_t BalanceConfig::GetPurchaseCap(Player& player) const
{
    IBalanceFacts& facts = BalanceFactsSeam();
    // While the counter is 0 or less the level is not consulted. Afterwards the level can raise
    // the cap but not lower it: with a cap of 10, level 14 gives 14 and level 6 gives 10.
    if (facts.GetPurchaseCounter(player) <= 0)
        return PurchaseCap;
    const int32_t level = facts.GetPurchaseLevel(player);
    return level > PurchaseCap ? level : PurchaseCap;
}
int32_t BalanceConfig::GetCountForPlayer(Player* player) { return BalanceFactsSeam().GetProgressCounterSum(Deref(player)) == 0 ? CountWhenZero : CountWhenNonZero; }
double BalanceConfig::GetScaledStat(Character& character) const
{
    return (1 + BalanceFactsSeam().GetStatModifier(character)) * Setting101 * StatScale;
}
int32_t BalanceConfig::GetRandomizedLevel(int32_t a) const { return a + GameRandom::RangeInt(RandomLevelLow, RandomLevelHigh + 1); }
float BalanceConfig::GetHalfAboveOne(int32_t a)
{
    // Half a point for each level above 1: 4 gives 1.5, and 1 or less gives 0.
    const float v = static_cast<float>(a - 1) * 0.5f;
    return v > 0 ? v : 0.0f;
}
std::optional<double> BalanceConfig::FindItemFactor(const std::string& name) const
{
    double f = 0;
    if (!ItemFactorByName || !ItemFactorByName->TryGetValue(name, f) || !std::isfinite(f))
        return std::nullopt;
    return f;
}
double BalanceConfig::GetItemAmountForPlayer(Player& player, int32_t a, const std::string& name, double x) const
{
    const std::optional<double> factor = FindItemFactor(name);
    if (!factor)
        return 0;
    const double f = *factor;
    // Items on this list are valued by the series at a; x and the cap table play no part for them.
    for (const std::string& n : SeriesItemNames)
        if (n == name)
            return GetItemSeriesAmount(a, player, f);
    // Other items follow the player's own progress, with x counted as extra coins.
    const double r = GetItemAmountForLevel(player, f, x);
    double cap = 0;
    // The cap entry is itself a factor, turned into an amount by the series at a. If the item
    // comes to 500 and the capped series to 320, 320 is paid. A name without a cap entry is not
    // limited.
    if (ItemCapEnabled && ItemCapByName && ItemCapByName->TryGetValue(name, cap))
        return MinOfBalance(r, GetItemSeriesAmount(a, player, cap));
    return r;
}
double BalanceConfig::GetItemSeriesAmount(int32_t n, Player& player, double f) const
{
    const double m = MaxOfBalance(1, std::floor(SeriesAmountScale * SeriesSum(n)));
    const double v = m * BalanceFactsSeam().GetAmountMultiplier(&player) * f;
    // A tiny factor still yields 1, and an infinite product comes down to the largest finite
    // double.
    return Core::MathUtil::Clamp(v, 1, std::numeric_limits<double>::max());
}
double BalanceConfig::GetItemAmountForLevel(Player& player, double f, double x) const
{
    IBalanceFacts& facts = BalanceFactsSeam();
    // Counts the steps the player could afford if x were added to the coins already held, so the
    // item is valued as if those steps were taken. With the switch off the bonus is 0.
    const int32_t bonus = UseBonusLevels ? facts.CountAffordableSteps(player, facts.GetCurrency(player, CurrencyKind::Coins) + x) : 0;
    const double s = facts.SumStepValues(player, bonus, f);
    // The minimum scales with the item's factor, so an item keeps some value when the step sum is
    // small.
    return std::floor(MaxOfBalance(s, ItemAmountMinimumScale * f));
}
std::shared_ptr<IStepCostFacts>& BalanceConfig::StepCostFacts()
{
    // Allocated once and not deleted, so the reference stays valid while other statics are
    // destroyed at exit. It holds null until the facts are published.
    static auto* s_Facts = new std::shared_ptr<IStepCostFacts>();
    return *s_Facts;
}
int32_t BalanceConfig::GetAffordableSteps(Player& player, int32_t kind, int32_t n, double base) const
{
    const int32_t stat = kind == 1 ? 4 : kind == 2 ? 1 : kind == 3 ? 12 : 0;
    IStepCostFacts& facts = Deref(StepCostFacts());
    const double v = facts.GetPrototypeStat(player, stat);
    const double w = facts.GetScaledStat(player, stat);
    // Finds the t at which v + w x t reaches the scaled target: with a target of 100, a prototype
    // stat of 40 and a scaled stat of 3, t is 20. GetKindSeriesSteps then turns t into steps,
    // dividing the kind multiplier out of it.
    const double t = (std::pow(base, n) * SeriesSum(n) * GetKindMultiplier(kind) * StepCostScale - v) / w;
    return GetKindSeriesSteps(kind, t);
}
int32_t BalanceConfig::GetPerUnitTotal(const UnitValues& record, int32_t a, bool second)
{
    // Multiplying in 64 bits avoids signed overflow, which is undefined, and the casts below keep
    // the low 32 bits: 65536 x 65536 gives 0.
    const int64_t product = static_cast<int64_t>(a) * (second ? record.Second : record.First);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product)));
}
double BalanceConfig::GetRewardAmountA(Player& player) const
{
    // The valuation of GetItemAmountForLevel with no bonus steps and a fixed factor.
    return std::floor(MaxOfBalance(BalanceFactsSeam().SumStepValues(player, 0, RewardAmountFactorA), RewardAmountFactorA * ItemAmountMinimumScale));
}
double BalanceConfig::GetRewardAmountB(Player& player) const
{
    return std::floor(MaxOfBalance(BalanceFactsSeam().SumStepValues(player, 0, RewardAmountFactorB), RewardAmountFactorB * ItemAmountMinimumScale));
}
double BalanceConfig::GetOfferValue(Player* player, const std::string& name)
{
    // Static, so the tables come from the registry's current balance. Both tables must hold the
    // name, and the minimum is applied before the rounding, so the minimum is rounded as well.
    const BalanceConfig& b = Core::ServiceRegistry::get_Balance();
    return Core::MathUtil::RoundToSignificant(2, MaxOfBalance(Deref(b.PriceByName).Get(name) * BalanceFactsSeam().GetAmountMultiplier(player),
                                                       Deref(b.MinimumPriceByName).Get(name)));
}
double BalanceConfig::GetOfferTotalValue(double offerTotal, Player* player)
{
    // Without this an empty offer would be raised to the minimum of 1.
    if (offerTotal == 0)
        return 0;
    return Core::MathUtil::RoundToSignificant(2, MaxOfBalance(BalanceFactsSeam().GetAmountMultiplier(player) * offerTotal, 1));
}

// ---- Milestones ------------------------------------------------------------------
int32_t BalanceConfig::NextMilestoneLevel(int32_t level, int32_t start, int32_t step) const
{
    // Tested before the step, so the start level stays a milestone even when no further ones are
    // configured.
    if (MilestoneStartLevel >= level)
        return MilestoneStartLevel;
    // A step of 0 or less could not move the loop forward; the largest int stands for no further
    // milestone, so the IsMilestoneLevel tests fail for ordinary levels.
    if (step <= 0)
        return 2147483647;
    for (int32_t l = start;;)
    {
        const int32_t r = LevelTables::FirstPopulatedLevelFrom(l);
        if (r >= level)
            return r;
        // The next step counts from the level found, not from the nominal one, so a shift carries
        // over. With start 20 and step 10, if 30 is moved to 31, the next candidate is 41 and not
        // 40.
        l = r + step;
    }
}
// Walks like NextMilestoneLevel but without the MilestoneStartLevel shortcut: the first candidate
// comes from MilestoneCStart.
int32_t BalanceConfig::NextMilestoneLevelC(int32_t level) const
{
    if (MilestoneCStep <= 0)
        return 2147483647;
    for (int32_t l = MilestoneCStart;;)
    {
        const int32_t r = LevelTables::FirstPopulatedLevelFrom(l);
        if (r >= level)
            return r;
        l = r + MilestoneCStep;
    }
}
double BalanceConfig::GetMilestoneAmount(Character& character, int32_t level) const
{
    const double scale = (1 + BalanceFactsSeam().GetStatModifier(character)) * StatScale;
    // Up to level 19 the amount is flat and ignores the level and the milestone settings.
    if (level <= 19)
        return std::floor(scale * 2.0);
    // Grows by MilestoneStep for each level past the start and is then scaled: scale 1.5, minimum
    // 10, step 2 and five levels past the start give 1.5 x 20 = 30. The minimum below is compared
    // unscaled.
    const double v = scale * (MilestoneMinimum + MilestoneStep * (level - MilestoneStartLevel));
    return MaxOfBalance(std::floor(v < MilestoneMinimum ? MilestoneMinimum : v), 1);
}

// ---- Tables and named entries -----------------------------------------------------
int32_t BalanceConfig::GetTableValue(const std::string& key, int32_t level) const
{
    if (level == 0)
        return 0;
    // A key without a table of its own reads the default table.
    const std::vector<int32_t>* table = &DefaultLevelTable;
    const BalanceLevelTable* own = nullptr;
    if ((own = LevelTableByKey.TryGet(key)) != nullptr)
        table = &own->values;
    const int32_t count = static_cast<int32_t>(table->size());
    // Levels past the end repeat the last value: level 8 in a table of five reads the fifth.
    if (level > count)
        level = count;
    // Reached by negative levels and also by an empty table, where the line above has brought the
    // level down to 0.
    if (level - 1 < 0)
        ThrowIndexOutOfRange();
    return (*table)[static_cast<size_t>(level - 1)];
}
// The pointer leads into NamedEntries, so it holds only while that list is unchanged. Of entries
// sharing a name the first is returned.
const BalanceNamedEntry* BalanceConfig::FindEntryByName(const std::string& name) const
{
    for (const BalanceNamedEntry& e : NamedEntries)
        if (e.name == name)
            return &e;
    return nullptr;
}
bool BalanceConfig::IsFlaggedEntryName(const std::string& name) const
{
    // Flag and name are tested together, so a flagged entry counts even if an unflagged one of the
    // same name precedes it.
    for (const BalanceNamedEntry& e : NamedEntries)
        if (e.flag && e.name == name)
            return true;
    return false;
}
std::string BalanceConfig::PickFlaggedEntryName() const
{
    // Kept between calls to reuse its memory, so it must be cleared before filling or names from
    // an earlier call could be drawn.
    static std::vector<std::string> s_NameScratch;
    s_NameScratch.clear();
    for (const BalanceNamedEntry& e : NamedEntries)
        if (e.flag)
            s_NameScratch.push_back(e.name);
    if (s_NameScratch.empty())
        return "Wanderer";
    return CollectionUtil::PickRandom(s_NameScratch);
}
void BalanceConfig::CollectFlaggedNames(std::vector<std::string>& holder) const
{
    // The caller's list is replaced, not extended. The names come from the cycle tables, not from
    // NamedEntries.
    holder.clear();
    for (const auto& [name, record] : CycleTableByName)
        if (record.flag)
            holder.push_back(name);
}
bool BalanceConfig::IsNameFlagged(const std::string& name)
{
    const BalanceCycleTable* record = nullptr;
    return (record = CycleTableByName.TryGet(name)) != nullptr && record->flag;
}
double BalanceConfig::GetCycleValue(const std::string& name, int32_t i) const
{
    const BalanceCycleTable* record = nullptr;
    // An unknown name gives 1, which leaves a product unchanged; a known name with no values
    // raises instead.
    if ((record = CycleTableByName.TryGet(name)) == nullptr)
        return 1;
    // Must come before the remainder, since dividing by a size of 0 is undefined.
    if (record->values.empty())
        ThrowIndexOutOfRange();
    // The values repeat: with three of them, i = 7 reads index 1. A negative i keeps its sign in
    // the remainder, so -1 raises while -3 reads index 0.
    const int32_t at = i % static_cast<int32_t>(record->values.size());
    if (at < 0)
        ThrowIndexOutOfRange();
    return record->values[static_cast<size_t>(at)];
}
const JsonValue* BalanceConfig::FindNamedEntry(const std::string& name) const
{
    const JsonValue* v = nullptr;
    return EntryByName && (v = EntryByName->TryGet(name)) != nullptr ? v : nullptr;
}
const BalanceWeightedEntry* BalanceConfig::FindWeightedEntry(const std::string& name) const
{
    const BalanceWeightedEntry* v = nullptr;
    return WeightedEntries && (v = WeightedEntries->TryGet(name)) != nullptr ? v : nullptr;
}
float BalanceConfig::GetWeightedEntryValue(const std::string& name, bool flagged, int32_t a) const
{
    const BalanceWeightedEntry* e = FindWeightedEntry(name);
    if (!e)
        return 0;
    const float v = flagged ? e->flaggedValue : e->value;
    // Growth is a fraction of the chosen value, added linearly: value 10, growth 0.1 and a = 3
    // give 13.
    return v + static_cast<float>(a) * (v * e->growth);
}
NullableText BalanceConfig::PickWeightedName() const
{
    if (!WeightedEntries || WeightedEntries->Count() == 0)
        return std::nullopt;
    static OrderedDict<std::string, int32_t> s_WeightScratch;
    s_WeightScratch.Clear();
    // Entries whose count is 0 or less are left out of the draw, whatever their weight.
    for (const auto& [name, e] : *WeightedEntries)
        if (e.count > 0)
            s_WeightScratch.Set(name, e.weight);
    // Entries may exist with none of them eligible; returning here keeps an empty table from
    // reaching the draw.
    if (s_WeightScratch.Count() == 0)
        return std::nullopt;
    return CollectionUtil::PickWeighted(s_WeightScratch);
}
const BalanceSizedEntry* BalanceConfig::FindEntryBySize(int32_t size) const
{
    for (const BalanceSizedEntry& e : SizedEntries)
        if (e.size == size)
            return &e;
    return nullptr;
}

// ---- Statics --------------------------------------------------------------------------
std::shared_ptr<KindCatalog>& BalanceConfig::Catalog()
{
    // Null until Initialize or ApplyCatalogOverrides runs; KindIdsOf raises the null-reference
    // error before that.
    static std::shared_ptr<KindCatalog> s_Catalog;
    return s_Catalog;
}
std::shared_ptr<std::vector<int32_t>>& BalanceConfig::ListedKinds()
{
    static std::shared_ptr<std::vector<int32_t>> s_Listed;
    return s_Listed;
}
std::vector<std::string>& BalanceConfig::OverrideTokens()
{
    static std::vector<std::string> s_Tokens;
    return s_Tokens;
}
const OrderedDict<int32_t, IntRange>& BalanceConfig::DefinitionRanges()
{
    static const OrderedDict<int32_t, IntRange> s_Ranges = [] {
        OrderedDict<int32_t, IntRange> d;
        // Four ranges of a single value each, 0 to 0 up to 3 to 3, so the top range's Max is 3.
        for (int32_t i = 0; i < 4; ++i)
            d.Set(i, IntRange(i, i));
        return d;
    }();
    return s_Ranges;
}
const IntRange& BalanceConfig::TopDefinitionRange() { return DefinitionRanges().Get(3); }
const std::vector<int32_t>& BalanceConfig::LevelSteps()
{
    static const std::vector<int32_t> s_Steps{1, 2, 3};
    return s_Steps;
}
const OrderedDict<int32_t, double>& BalanceConfig::KindWeights()
{
    static const OrderedDict<int32_t, double> s_Weights = [] {
        OrderedDict<int32_t, double> d;
        d.Set(0, 1.0);
        d.Set(1, 0.8);
        d.Set(2, 1.0);
        d.Set(3, 1.2);
        return d;
    }();
    return s_Weights;
}

void BalanceConfig::Initialize()
{
    // The catalogue has to be in place first, because the rebuild reads it through KindIdsOf.
    Catalog() = std::make_shared<KindCatalog>();
    RebuildListedKinds();
}

void BalanceConfig::RebuildListedKinds()
{
    auto listed = std::make_shared<std::vector<int32_t>>();
    // The list is grouped in this category order, with catalogue order inside each group.
    for (KindCategory c : {KindCategory::Item, KindCategory::Gear, KindCategory::Collectible})
        for (int32_t id : KindIdsOf(c))
            listed->push_back(id);
    // The finished list replaces the old one in a single assignment; a holder of the old pointer
    // keeps the old kinds.
    ListedKinds() = std::move(listed);
}

std::vector<int32_t> BalanceConfig::KindIdsOf(KindCategory category)
{
    std::vector<int32_t> ids;
    for (const auto& [kind, entry] : Deref(Catalog()))
        if (entry.Category == category)
            ids.push_back(static_cast<int32_t>(kind));
    return ids;
}

bool BalanceConfig::IsInCategory(KindCategory category, int32_t value)
{
    for (int32_t id : KindIdsOf(category))
        if (id == value)
            return true;
    return false;
}

bool BalanceConfig::IsListedType(int32_t kind)
{
    // Before a balance is read no kind is listed.
    if (!ListedKinds())
        return false;
    for (int32_t id : *ListedKinds())
        if (id == kind)
            return true;
    return false;
}

void BalanceConfig::ApplyCatalogOverrides() const
{
    // Without override names the current catalogue and list stay as they are.
    if (OverrideNames.empty())
        return;
    // A fresh catalogue read from the kind table, so overrides never accumulate across runs
    // and the table's own kinds stay listed.
    Catalog() = std::make_shared<KindCatalog>();
    // Spaces are removed before splitting, so "A, B" yields the tokens A and B, which can match
    // the override keys.
    OverrideTokens() = Split(ReplaceAll(OverrideNames, kOverrideSeparatorLiteral, ""), ',');
    for (const std::string& token : OverrideTokens())
    {
        // The value is looked up before the name is parsed, so a token that fails both gets just
        // the warning. A failed token is skipped and the rest still apply.
        const KindEntry* value = nullptr;
        if ((value = OverrideValues.TryGet(token)) == nullptr)
        {
            LogWarning("The catalogue override '" + token + "' has no value; skipped.");
            continue;
        }
        ContentKind kind{};
        if (!TryParseEnumName<ContentKind>(token, kind))
        {
            LogError("The catalogue override '" + token + "' is not a content kind.");
            continue;
        }
        Catalog()->Set(kind, *value);
    }
    // Has to follow the loop: an override can move a kind into or out of a listed category, and
    // IsListedType sees that only after the rebuild.
    RebuildListedKinds();
}
} // namespace Game
