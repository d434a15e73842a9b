/*
 * Folds one statistics record into another and turns a record into display text. Merge adds counts
 * and totals, keeps the larger of best values and unites the lists. GetStatisticValues formats the
 * values in a fixed order, finding the top category, action and damage kind in tallies keyed by
 * enum member names, and ToText joins the result into one string. The clock is read through the
 * app services, once at construction and again for the elapsed time.
 */
#include "Game/Gameplay/Statistics/LevelRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// Reads 0 while there are no app services, so a record both made and shown in that state has an
// elapsed time of 0.
int64_t NowSeconds()
{
    IAppServices* app = GameplaySeams::AppServices().get();
    return app ? app->GetUnixTime() : 0;
}
// Keeps the order already there and appends what is lacking: {a, b} with {b, c} gives {a, b, c}.
template <class T>
void Union(std::vector<T>& into, const std::vector<T>& from)
{
    for (const T& v : from)
        if (std::find(into.begin(), into.end(), v) == into.end())
            into.push_back(v);
}
// Keys found on one side only are kept: {x: 2} with {x: 3, y: 1} gives {x: 5, y: 1}.
template <class K, class V>
void SumPerKey(OrderedDict<K, V>& into, const OrderedDict<K, V>& from)
{
    for (const auto& [k, v] : from)
    {
        if (V* have = into.TryGet(k))
            *have += v;
        else
            into.Add(k, v);
    }
}
// Only a strictly greater value replaces the best, so the key met first wins a tie: a: 3, b: 5, c:
// 5 gives b. The result is null if no value lies above start, and otherwise points into the tally,
// so it must be used before the tally changes.
template <class V>
const std::string* TopKey(const OrderedDict<std::string, V>& tally, V start)
{
    const std::string* best = nullptr;
    V most = start;
    for (const auto& [k, v] : tally)
        if (v > most)
        {
            best = &k;
            most = v;
        }
    return best;
}
// An empty tally is an ordinary case and gives member 0 silently. A key that does not parse also
// gives 0, but is logged as an error.
template <class E, class V>
E TopMember(const OrderedDict<std::string, V>& tally, V start)
{
    if (tally.Count() == 0)
        return E(0);
    const std::string* key = TopKey(tally, start);
    E value{};
    if (!key || !TryParseEnumName<E>(*key, value))
    {
        LogError(std::string("A statistics tally holds a key that is no member of ") + EnumTypeName<E>() + ": " + (key ? *key : std::string()));
        return E(0);
    }
    return value;
}
// Under the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
std::string Formatted(double value) { return ToText(std::nearbyint(value)); }
// Member 0 is what an empty tally yields, so it shows the placeholder without a warning; a number
// the enum table lacks shows it with one.
template <class E>
std::string NameOf(E value, const char* prefix)
{
    if (value == E(0))
        return LevelRecord::kPlaceholder;
    const char* name = EnumTableOf<E>().NameOf(static_cast<int32_t>(value));
    if (!name)
    {
        LogWarning(std::string("A statistics value names no known ") + EnumTypeName<E>() + ": " + std::to_string(static_cast<int32_t>(value)));
        return LevelRecord::kPlaceholder;
    }
    return LocalizedText::Get(std::string(prefix) + name);
}
} // namespace

LevelRecord::LevelRecord() : StartedAt(NowSeconds()) {}

// StartedAt is left alone, so the merged record still counts elapsed time from its own start. A
// field added to the record needs a line here, or merging drops the other side's value.
void LevelRecord::Merge(const LevelRecord& o)
{
    Event6Count += o.Event6Count;
    PlaySeconds += o.PlaySeconds;
    DefeatCount += o.DefeatCount;
    Event57Total += o.Event57Total;
    CurrencyKind1Gained += o.CurrencyKind1Gained;
    Event42Count += o.Event42Count;
    Event40Count += o.Event40Count;
    OtherRewardCount += o.OtherRewardCount;
    ListedRewardCount += o.ListedRewardCount;
    CompletedCount += o.CompletedCount;
    // Bests are compared, not summed: floors 12 and 9 merge to 12.
    HighestFloor = std::max(HighestFloor, o.HighestFloor);
    Event61Count += o.Event61Count;
    Union(RewardTypeNames, o.RewardTypeNames);
    Union(ItemIds, o.ItemIds);
    Union(DefeatedCategories, o.DefeatedCategories);
    BestFactor = std::max(BestFactor, o.BestFactor);
    Floor2EnemySpawns = std::max(Floor2EnemySpawns, o.Floor2EnemySpawns);
    CurrencyKind4Gained += o.CurrencyKind4Gained;
    Event95Count += o.Event95Count;
    BestScore = std::max(BestScore, o.BestScore);
    Event57Max = std::max(Event57Max, o.Event57Max);
    BestFlaggedDamage = std::max(BestFlaggedDamage, o.BestFlaggedDamage);
    SumPerKey(ActionCountsByKind, o.ActionCountsByKind);
    SumPerKey(DamageByKind, o.DamageByKind);
    SumPerKey(DefeatsByCategory, o.DefeatsByCategory);
    DamageTotal += o.DamageTotal;
    LastEnemyDefeats += o.LastEnemyDefeats;
    FlaggedLastDefeats += o.FlaggedLastDefeats;
    FlaggedOtherDefeats += o.FlaggedOtherDefeats;
    SumPerKey(DefeatsByKind, o.DefeatsByKind);
    SpecialEffectACount += o.SpecialEffectACount;
    SpecialEffectBCount += o.SpecialEffectBCount;
    HoldingBuffCount += o.HoldingBuffCount;
    SumPerKey(Event57ValueCounts, o.Event57ValueCounts);
    Event108Count += o.Event108Count;
    Event109MatchCount += o.Event109MatchCount;
    Event110Count += o.Event110Count;
    SpecialRewardCount += o.SpecialRewardCount;
    SumPerKey(ItemsByLevel, o.ItemsByLevel);
    LastSubKindDefeats += o.LastSubKindDefeats;
    ExtraCount += o.ExtraCount;
    BonusValue += o.BonusValue;
    SumPerKey(ValuesByName, o.ValuesByName);
    ExtraTotal += o.ExtraTotal;
}

// Hours do not roll over into days, and leftover seconds are dropped: with the default units 93784
// seconds gives "26 h 3 min".
std::string LevelRecord::HoursAndMinutes(int64_t seconds)
{
    // A static initialiser, so the default unit texts are added once, before the first lookup
    // below.
    static const bool s_Defaults = [] {
        LocalizedText::AddDefault(kHoursKey, "h");
        LocalizedText::AddDefault(kMinutesKey, "min");
        return true;
    }();
    (void)s_Defaults;
    const int64_t hours = seconds / 3600;
    const int64_t minutes = (seconds % 3600) / 60;
    return Game::ToText(hours) + " " + LocalizedText::Get(kHoursKey) + " " + Game::ToText(minutes) + " " + LocalizedText::Get(kMinutesKey);
}

std::string LevelRecord::GetElapsedTimeText() const { return HoursAndMinutes(NowSeconds() - StartedAt); }

// Starting from the type's minimum lets a tally whose counts are all 0 still yield a key.
DefeatCategory LevelRecord::GetTopCategory() const { return TopMember<DefeatCategory>(DefeatsByCategory, std::numeric_limits<int32_t>::min()); }
ActionKind LevelRecord::GetTopActionKind() const { return TopMember<ActionKind>(ActionCountsByKind, std::numeric_limits<int32_t>::min()); }
// For a double, min() is the smallest positive normal number, so lowest() is needed here for
// damage of 0 to count.
ActionKind LevelRecord::GetTopDamageKind() const { return TopMember<ActionKind>(DamageByKind, std::numeric_limits<double>::lowest()); }

// The order matches GetStatisticValues entry by entry, 19 in each, so a statistic added or moved
// in one must be added or moved in the other.
const std::vector<std::string>& LevelRecord::StatisticLabels()
{
    static const std::vector<std::string> s_Labels{
        "stats.highestFloor", "stats.event6", "stats.playTime", "stats.elapsed", "stats.damage", "stats.defeats", "stats.event57Max",
        "stats.bestFlaggedDamage", "stats.topCategory", "stats.topAction", "stats.topDamageKind", "stats.coins", "stats.event42",
        "stats.event40", "stats.event95", "stats.rewards", "stats.completed", "stats.currency4", "stats.bestFactor"};
    return s_Labels;
}

std::vector<std::string> LevelRecord::GetStatisticValues(bool withCompletions) const
{
    std::vector<std::string> v;
    v.reserve(kValueCount);
    // The Game:: is needed: the plain name would find the member ToText, which takes a bool and
    // calls back into this method.
    v.push_back(Game::ToText(HighestFloor));
    v.push_back(Game::ToText(Event6Count));
    v.push_back(GetPlayTimeText());
    v.push_back(GetElapsedTimeText());
    v.push_back(Formatted(DamageTotal));
    v.push_back(Formatted(DefeatCount));
    v.push_back(Game::ToText(Event57Max));
    v.push_back(Formatted(BestFlaggedDamage));
    v.push_back(NameOf(GetTopCategory(), "category."));
    v.push_back(NameOf(GetTopActionKind(), "action."));
    v.push_back(NameOf(GetTopDamageKind(), "action."));
    v.push_back(Formatted(CurrencyKind1Gained));
    v.push_back(Formatted(Event42Count));
    v.push_back(Formatted(Event40Count));
    v.push_back(Formatted(Event95Count));
    // The cast makes the addition 64-bit, so the sum of two large counts does not overflow a
    // narrower type.
    v.push_back(Game::ToText(static_cast<int64_t>(OtherRewardCount) + ListedRewardCount));
    // The placeholder fills the slot, so the values after it keep their index and still match
    // their labels.
    v.push_back(withCompletions ? Game::ToText(CompletedCount) : std::string(kPlaceholder));
    v.push_back(Formatted(CurrencyKind4Gained));
    // Two decimals, halves to even.
    const double scaled = BestFactor * 100.0;
    // A factor of 1.237 is scaled to 123.7, rounded to 124 and shown as 1.24 after the prefix.
    v.push_back(std::string(kFactorPrefix) + Game::ToText(std::nearbyint(scaled) / 100.0));
    return v;
}

std::string LevelRecord::ToText(bool withCompletions) const
{
    std::string out;
    const std::vector<std::string> values = GetStatisticValues(withCompletions);
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            out += kLineSeparator;
        out += values[i];
    }
    return out;
}
} // namespace Game
