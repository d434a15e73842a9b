/*
 * Turns progress records into numbers, goal fractions and display texts. A static row table is
 * expanded once into shared descriptors, each built by the factory from its kind and parameter,
 * and goals reach them by key through the seam at the end. A descriptor reads its quantity through
 * one summing helper, which takes either the record it is given or the player's and the active
 * character's records together. Descriptors keep no per-player state, so one instance serves all
 * callers. The reward icon and text of a goal are worked out separately, from the goal's reward
 * key or amount.
 */
#include "Game/Config/StatDescriptors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/MilestoneTable.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Config/UiStyle.h"
#include "Game/Events/Goals.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// Looked up afresh on each call, so nothing here holds on to an earlier seam; with none published,
// Deref raises the null-reference error.
IStatFacts& StatFactsSeam() { return Deref(GameplaySeams::StatFacts()); }

// Integer quantities add as integers (64-bit, so two records never overflow).
template <class F>
double SumBoth(Player& player, ProgressRecord* record, F read)
{
    // A given record answers alone, and the seam is not needed for it.
    if (record)
        return static_cast<double>(read(*record));
    IStatFacts& facts = StatFactsSeam();
    ProgressRecord& own = Deref(facts.GetPlayerRecord(player));
    ProgressRecord& hero = Deref(facts.GetActiveCharacterRecord(player));
    return static_cast<double>(read(own) + read(hero));
}

// Covers the kinds that map straight to one record field and need no parameter.
class FieldStat final : public StatDescriptor
{
public:
    FieldStat(StatDescriptorKind kind) : m_Kind(kind) {}
    bool IsAvailable(Player& player) override
    {
        // Counter4 and Counter5 share one condition on the active character and Counter6 has its
        // own; the remaining kinds are available to everyone.
        switch (m_Kind)
        {
        case StatDescriptorKind::Counter4:
        case StatDescriptorKind::Counter5: return StatFactsSeam().GetActiveCharacterStateA(player) > 0;
        case StatDescriptorKind::Counter6: return StatFactsSeam().GetActiveCharacterStateB(player) > 0;
        default: return true;
        }
    }
    double GetValue(Player& player, ProgressRecord* record) override
    {
        switch (m_Kind)
        {
        case StatDescriptorKind::Counter1: return SumBoth(player, record, [](const ProgressRecord& r) { return int64_t{r.Counter1}; });
        case StatDescriptorKind::Counter2: return SumBoth(player, record, [](const ProgressRecord& r) { return int64_t{r.Counter2}; });
        case StatDescriptorKind::Counter3: return SumBoth(player, record, [](const ProgressRecord& r) { return int64_t{r.Counter3}; });
        case StatDescriptorKind::Counter4: return SumBoth(player, record, [](const ProgressRecord& r) { return int64_t{r.Counter4}; });
        case StatDescriptorKind::Counter5: return SumBoth(player, record, [](const ProgressRecord& r) { return int64_t{r.Counter5}; });
        case StatDescriptorKind::Counter6: return SumBoth(player, record, [](const ProgressRecord& r) { return int64_t{r.Counter6}; });
        case StatDescriptorKind::Total1: return SumBoth(player, record, [](const ProgressRecord& r) { return r.Total1; });
        // Total2 is the kind left over. A new field kind added to the enum without a case above
        // would silently read Total2 as well.
        default: return SumBoth(player, record, [](const ProgressRecord& r) { return r.Total2; });
        }
    }

private:
    StatDescriptorKind m_Kind;
};

class ParameterStat : public StatDescriptor
{
public:
    explicit ParameterStat(int32_t parameter) : Parameter(parameter) {}
    // The meaning depends on the subclass: an UnlockId for the named stats, 1 to 3 for the kind
    // count, the first index for the range.
    int32_t Parameter;
};

class NamedCountStat final : public ParameterStat
{
public:
    using ParameterStat::ParameterStat;
    bool IsAvailable(Player& player) override { return StatFactsSeam().HasUnlockId(player, Parameter); }
    double GetValue(Player& player, ProgressRecord* record) override
    {
        // The records are keyed by the enum's text, not its number, so renaming an UnlockId value
        // would cut the stat off from counts stored under the old name.
        const std::string name = EnumText(static_cast<UnlockId>(Parameter));
        return SumBoth(player, record, [&](const ProgressRecord& r) {
            // A name the record has never counted reads as 0, and find leaves the record
            // unchanged.
            auto it = r.CountsByName.find(name);
            return int64_t{it == r.CountsByName.end() ? 0 : it->second};
        });
    }
};

class NamedAmountStat final : public ParameterStat
{
public:
    using ParameterStat::ParameterStat;
    bool IsAvailable(Player& player) override { return StatFactsSeam().HasUnlockId(player, Parameter); }
    double GetValue(Player& player, ProgressRecord* record) override
    {
        const std::string name = EnumText(static_cast<UnlockId>(Parameter));
        // A record passed in stands for the run: the active run's record is read.
        ProgressRecord* source = record ? &Deref(StatFactsSeam().GetActiveRunRecord()) : nullptr;
        // With no record passed, source is null and SumBoth adds the player's and the active
        // character's amounts. With one passed, it acts only as a switch: its own AmountsByName is
        // not read.
        return SumBoth(player, source, [&](const ProgressRecord& r) {
            auto it = r.AmountsByName.find(name);
            return it == r.AmountsByName.end() ? 0.0 : it->second;
        });
    }
};

// Counts perks by kind: 1 and 2 stand for two configured categories, 3 for marked perks of
// whatever category. Other parameters are never available and have the value 0.
class KindCountStat final : public ParameterStat
{
public:
    using ParameterStat::ParameterStat;
    bool IsAvailable(Player& player) override
    {
        if (Parameter < 1 || Parameter > 3)
            return false;
        // Kinds 1 and 2 look for the perk settings' first and second category.
        const PerkCategory wanted = Parameter == 1   ? PerkCatalog::GetFirstCategory().get_Category().get_Value()
                                    : Parameter == 2 ? PerkCatalog::GetSecondCategory().get_Category().get_Value()
                                                     : PerkCategory::None;
        // Goes from each owned runestone to its perk and then to the perk's definition, and the
        // first match settles the answer. A rune without a perk, or with a perk that has no
        // definition, is skipped; a name that yields no catalogue entry raises the null-reference
        // error.
        for (const std::string& name : StatFactsSeam().GetOwnedRunestones(player))
        {
            const RunestoneDefinition& rune = Deref(RunestoneCatalog::FindEntry(name));
            if (!rune.Perk)
                continue;
            const PerkType type = static_cast<PerkType>(rune.Perk->id);
            if (!PerkCatalog::Definitions().ContainsKey(type))
                continue;
            const PerkDefinition& perk = PerkCatalog::Definitions().Get(type);
            // The test for 3 in the second half matters: wanted is None for that kind, so without
            // it an unmarked perk of category None would count as a match.
            if ((Parameter == 3 && perk.IsMarked) || (Parameter != 3 && perk.Category == wanted))
                return true;
        }
        return false;
    }
    double GetValue(Player& player, ProgressRecord* record) override
    {
        // Keeps the slot below within 0 to 2, since KindCounts is indexed without a check of its
        // own.
        if (Parameter < 1 || Parameter > 3)
            return 0;
        const int32_t slot = Parameter - 1;
        return SumBoth(player, record, [slot](const ProgressRecord& r) { return int64_t{r.KindCounts[slot]}; });
    }
};

// Sums the counts of all indexes from Parameter up to a configured end, both included.
class IndexRangeStat final : public ParameterStat
{
public:
    using ParameterStat::ParameterStat;
    bool IsAvailable(Player&) override { return true; }
    static int32_t EndIndex()
    {
        const std::shared_ptr<GameConfig>& config = ConfigProvider::Current().get_Config();
        // Without a loaded config the setting counts as 8. The larger of it and the Range2 maximum
        // wins, so a setting of 8 with a maximum of 12 ends the range at 12.
        const int32_t setting = config ? config->Balance.Setting151 : 8;
        return std::max(setting, GameplayConstants::Range2().Max);
    }
    double GetValue(Player& player, ProgressRecord* record) override
    {
        const int32_t start = Parameter, end = EndIndex();
        // An empty range answers 0 before any record is looked up.
        if (start > end)
            return 0;
        // Walk the stored indexes in range, not every index of the range.
        return SumBoth(player, record, [start, end](const ProgressRecord& r) {
            int64_t sum = 0;
            // Relies on the map being ordered by index. With start 5, end 8 and stored indexes 3,
            // 5, 7 and 9, the walk begins at 5, adds 5 and 7, and stops at 9.
            for (auto it = r.CountsByIndex.lower_bound(start); it != r.CountsByIndex.end() && it->first <= end; ++it)
                sum += it->second;
            return sum;
        });
    }
    std::string GetDescription(bool highlight, const std::optional<std::string>& textTemplate, double value) override
    {
        const std::string text = textTemplate ? *textTemplate : LocalizedText::Get(DescriptionKey);
        // The start index goes in first, and the result is handed on as the template, so the base
        // method fills in the value without looking up DescriptionKey again.
        return StatDescriptor::GetDescription(highlight, ReplaceAll(text, kStartPlaceholder, ToText(Parameter)), value);
    }
};
} // namespace

float StatDescriptor::GetProgress(Player& player, double& current, double start, double target)
{
    // Set before the target is checked, so the caller gets it even when the fraction is 0. It is
    // not clamped: a value of 130 with start 100 and target 50 gives 30 and a fraction of 0.6,
    // while a value of 90 gives -10 and a fraction of 0.
    current = GetValue(player, nullptr) - start;
    // Written as a negation so that a NaN target also ends here and not in the division.
    if (!(target > 0))
        return 0;
    return static_cast<float>(std::clamp(current / target, 0.0, 1.0));
}

std::string StatDescriptor::FormatValue(double value)
{
    // Infinity and NaN have no digits to group, so they skip the comma loop.
    if (!std::isfinite(value))
        return ToText(value);
    // The largest finite double has 309 digits before the point, so the buffer holds any value
    // that gets this far.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    const std::string plain = digits;
    // The sign is decided after rounding: -0.4 becomes "0", not "-0".
    std::string out = value < 0 && plain != "0" ? "-" : "";
    for (size_t i = 0; i < plain.size(); ++i)
    {
        // A comma goes in where the digits left are a multiple of three: "1234567" gets one with 6
        // left and one with 3 left, giving "1,234,567". Testing i first keeps "123456" from
        // starting with a comma.
        if (i && (plain.size() - i) % 3 == 0)
            out += ',';
        out += plain[i];
    }
    return out;
}

std::string StatDescriptor::GetDescription(bool highlight, const std::optional<std::string>& textTemplate, double value)
{
    // Only an absent template falls back to the localised text; an empty one is used as it is and
    // gives an empty description.
    const std::string text = textTemplate ? *textTemplate : LocalizedText::Get(DescriptionKey);
    std::string number = FormatValue(value);
    // The tags go around the finished number, so the comma grouping never sees them.
    if (highlight)
        number = "<color=#" + UiStyle::HighlightHex() + ">" + number + kHighlightClose;
    return ReplaceAll(text, kValuePlaceholder, number);
}

std::shared_ptr<StatDescriptor> MakeStatDescriptor(StatDescriptorKind kind, int32_t parameter)
{
    switch (kind)
    {
    case StatDescriptorKind::NamedCount: return std::make_shared<NamedCountStat>(parameter);
    case StatDescriptorKind::NamedAmount: return std::make_shared<NamedAmountStat>(parameter);
    case StatDescriptorKind::KindCount: return std::make_shared<KindCountStat>(parameter);
    case StatDescriptorKind::IndexRange: return std::make_shared<IndexRangeStat>(parameter);
    // The field kinds take no parameter, so one passed with them is dropped.
    default: return std::make_shared<FieldStat>(kind);
    }
}

const SpriteRef& StatDescriptorTable::DefaultIcon()
{
    static const SpriteRef s_Icon(SpriteRef::kMainSheet, "goal_default");
    return s_Icon;
}

const SpriteRef& StatDescriptorTable::DefaultSmallIcon()
{
    static const SpriteRef s_Icon(SpriteRef::kMainSheet, "goal_default_small");
    return s_Icon;
}

namespace
{
struct StatRow
{
    const char* key;
    // Sets the descriptor's Group and also picks its icon names.
    int32_t group;
    StatDescriptorKind kind;
    // Stays 0 in the rows whose kind reads no parameter.
    int32_t parameter;
};
const StatRow kStatRows[] = {
    {MilestoneTable::kKillsKey, 1, StatDescriptorKind::Counter1, 0},
    {MilestoneTable::kFloorsKey, 1, StatDescriptorKind::Counter2, 0},
    {"stat.chests", 1, StatDescriptorKind::Counter3, 0},
    {"stat.bosses", 1, StatDescriptorKind::Counter4, 0},
    {"stat.named.blade", 3, StatDescriptorKind::NamedCount, 1},
    {"stat.named.eleven", 3, StatDescriptorKind::NamedCount, 11},
    {"stat.named.bow", 3, StatDescriptorKind::NamedCount, 2},
    {"stat.elites", 2, StatDescriptorKind::Counter5, 0},
    {"stat.revives", 2, StatDescriptorKind::Counter6, 0},
    {"stat.coins", 2, StatDescriptorKind::Total1, 0},
    {"stat.amount.blade", 3, StatDescriptorKind::NamedAmount, 1},
    {"stat.amount.ten", 3, StatDescriptorKind::NamedAmount, 10},
    {"stat.amount.eleven", 3, StatDescriptorKind::NamedAmount, 11},
    {"stat.amount.bow", 3, StatDescriptorKind::NamedAmount, 2},
    {"stat.kind.first", 3, StatDescriptorKind::KindCount, 1},
    {"stat.kind.marked", 3, StatDescriptorKind::KindCount, 3},
    {"stat.deep.floors", 2, StatDescriptorKind::IndexRange, 5},
    {"stat.gems", 2, StatDescriptorKind::Total2, 0},
};
} // namespace

// Built on the first call and kept for the rest of the program. The dictionary is const but the
// descriptors behind its pointers are not, so a change made through one is seen by every user of
// that key.
const OrderedDict<std::string, std::shared_ptr<StatDescriptor>>& StatDescriptorTable::DescriptorsByKey()
{
    static const OrderedDict<std::string, std::shared_ptr<StatDescriptor>> s_Table = [] {
        OrderedDict<std::string, std::shared_ptr<StatDescriptor>> d;
        for (const StatRow& row : kStatRows)
        {
            std::shared_ptr<StatDescriptor> s = MakeStatDescriptor(row.kind, row.parameter);
            s->Group = row.group;
            // Icons come from the group, texts from the key: "stat.elites" in group 2 gets
            // "goal_group2", "goal_group2_small", "stat.elites.text" and "stat.elites.title".
            const std::string group = "goal_group" + ToText(row.group);
            s->Icon = SpriteRef(SpriteRef::kMainSheet, group);
            s->SmallIcon = SpriteRef(SpriteRef::kMainSheet, group + "_small");
            s->DescriptionKey = std::string(row.key) + ".text";
            s->TitleKey = std::string(row.key) + ".title";
            // Has to come last, because the move leaves s empty.
            d.Set(row.key, std::move(s));
        }
        return d;
    }();
    return s_Table;
}

StatDescriptor* StatDescriptorTable::Find(const std::string& key)
{
    if (key.empty())
        return nullptr;
    const std::shared_ptr<StatDescriptor>* found = DescriptorsByKey().TryGet(key);
    // The table keeps ownership; the raw pointer stays valid as long as the table and must not be
    // deleted by the caller.
    return found ? found->get() : nullptr;
}

OrvanEngine::Ref<OrvanEngine::Object> StatDescriptorTable::GetRewardIcon(const Goal* goal)
{
    const Goal& g = Deref(goal);
    OptionalSprite sprite;
    if (g.RewardKey.empty())
    {
        // A goal with neither a key nor a positive amount gives nothing, which is not an error and
        // logs no warning.
        if (!(g.RewardAmount > 0))
            return nullptr;
        sprite = UiStyle::RewardIconsAlt().at(2);
    }
    else
        sprite = UiStyle::GetDefinitionIcon(g.RewardKey);
    if (!sprite)
        return nullptr;
    // Without a sprite source (no screens running) the goal shows no icon; one warning per stretch without it.
    static bool s_WarnedNoSprites = false;
    ILoadedSprites* sprites = PresentationSeams::Sprites().get();
    if (!sprites)
    {
        if (!s_WarnedNoSprites)
            LogWarning("Goal reward icon: no sprite source, " + sprite->Sheet() + "/" + sprite->Sprite() + " not shown");
        s_WarnedNoSprites = true;
        return nullptr;
    }
    s_WarnedNoSprites = false;
    return sprites->GetLoadedSpriteByRef(*sprite);
}

std::optional<std::string> StatDescriptorTable::GetRewardText(const Goal* goal)
{
    const Goal& g = Deref(goal);
    if (g.RewardKey.empty())
    {
        if (!(g.RewardAmount > 0))
            return std::nullopt;
        return ToText(g.RewardAmount);
    }
    // A key takes precedence over RewardAmount, which is not read in that case. A key without a
    // definition raises the null-reference error.
    const ContentDefinition& d = Deref(RewardBuilder::FindDefinition(g.RewardKey));
    std::optional<std::string> amount = Deref(PresentationSeams::AmountTexts().get()).GetAmountText(d);
    if (!amount || amount->empty())
        return std::string(kNoAmountText);
    const std::string removed = kRemovedFromAmountText;
    // After an erase the rest moves left, so the search resumes at the same position; stepping
    // past it would miss the second sign in "++5".
    for (size_t at = amount->find(removed); at != std::string::npos; at = amount->find(removed, at))
        amount->erase(at, removed.size());
    return amount;
}

bool StatDescriptorSeam::TryGetProgress(const std::string& key, Player* player, double& current, double start, double target, float& progress)
{
    StatDescriptor* descriptor = StatDescriptorTable::Find(key);
    // For an unknown key, current and progress keep what the caller had in them, so they may be
    // used only after a true result. The player is dereferenced later, so a null one raises its
    // error only for a known key.
    if (!descriptor)
        return false;
    progress = descriptor->GetProgress(Deref(player), current, start, target);
    return true;
}
} // namespace Game
