/*
 * Checks configuration data against the rules the game code relies on and returns the findings as
 * readable lines, an empty list when every rule holds. The checks collect problems and go on
 * instead of stopping at the first, except that CheckBalance leaves out its series probe once
 * something else has failed. CheckGameData and CheckCopy both start from the list of CheckBalance
 * and append to it, while the perk, content and perk settings checks stand alone. Content
 * definitions and products are not passed in but read from RewardBuilder, so those checks depend
 * on what it holds at the time of the call.
 */
#include "Game/Config/ConfigValidation.h"

#include <cmath>
#include <set>
#include <utility>

#include "Game/Base/Enum.h"
#include "Game/Base/Text.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Screens/Settings/LinkHandler.h"

namespace Game
{
using OrvanEngine::Ref;

namespace
{
// Gives at most one problem per table. The null or empty case is settled first, which also keeps
// TotalWeight from being called through a null reference. Entries whose weights add up to 0 leave
// a weighted draw nothing to pick, so they count as a problem too.
void CheckLayoutTable(const std::string& name, const TableRef& table, std::vector<std::string>& problems)
{
    if (!table || table->Entries.empty())
        problems.push_back("layouts: " + name + " has no entries");
    else if (table->TotalWeight() <= 0)
        problems.push_back("layouts: " + name + " has no weight");
}
} // namespace

// Tests the single values first and the series last, because the series are computed from values
// tested above. Independent fields are tested side by side, so one bad value does not hide the
// next.
std::vector<std::string> ConfigValidation::CheckBalance(const BalanceConfig& b)
{
    std::vector<std::string> problems;
    if (b.SeriesStepsPerUnit <= 0)
        problems.push_back("balance: SeriesStepsPerUnit " + std::to_string(b.SeriesStepsPerUnit) + " is not above 0");
    // The negated comparison matters for floating-point values: NaN compares false with
    // everything, so !(x > 1) reports it where x <= 1 would let it pass. A growth of exactly 1 is
    // refused as well.
    if (!(b.SeriesGrowth > 1))
        problems.push_back("balance: SeriesGrowth " + std::to_string(b.SeriesGrowth) + " is not above 1");
    if (!(b.SeriesSecondGrowth > 0))
        problems.push_back("balance: SeriesSecondGrowth " + std::to_string(b.SeriesSecondGrowth) + " is not above 0");
    if (!(b.PriceFactor > 0))
        problems.push_back("balance: PriceFactor is not above 0");
    // The player sync waits this long between uploads: 0 would upload every frame.
    if (!(b.SyncInterval > 0))
        problems.push_back("balance: SyncInterval is not above 0");
    if (b.KindAmount1 <= 0)
        problems.push_back("balance: a kill gives no coins (KindAmount1)");
    // The screens' outbound links: only web addresses are ever opened.
    const std::pair<const char*, const std::string*> links[] = {{"LinkText1", &b.LinkText1}, {"LinkText2", &b.LinkText2}, {"LinkText3", &b.LinkText3},
                                                               {"LinkText4", &b.LinkText4}, {"LinkText5", &b.LinkText5}, {"LinkText6", &b.LinkText6},
                                                               {"LinkText7", &b.LinkText7}};
    // Each address is tested on its own, so two bad links give two problems, each naming its field
    // and quoting the text.
    for (const auto& [field, address] : links)
        if (!LinkHandler::IsWebAddress(*address))
            problems.push_back(std::string("balance: ") + field + " \"" + *address + "\" is not an absolute http or https address");
    // A negative wait would put the next rating question before the answer that set it.
    if (b.RatingFirstDelay < 0 || b.RatingRepeatDelay < 0)
        problems.push_back("balance: RatingFirstDelay or RatingRepeatDelay is negative");
    if (b.KindAmount2 <= 0)
        problems.push_back("balance: a kill gives no experience (KindAmount2)");
    // A negative clear value would take coins or experience away on every clear.
    if (!(b.ClearCoinBase >= 0) || !(b.ClearCoinStep >= 0) || !(b.ClearExperienceBase >= 0) || !(b.ClearExperienceStep >= 0) ||
        !(b.ClearExperienceOffLevelFactor >= 0) || !(b.ClearExperienceFactor >= 0))
        problems.push_back("balance: a floor clear value is negative");
    // A survival cycle's scale is c0 + n c1 + n^2 c2: a base not above 0 or a falling term
    // would leave the enemies of some cycle with no strength at all.
    if (!(b.ModeScaleBase > 0) || !(b.ModeScalePerCycle >= 0) || !(b.ModeScalePerCycleSquared >= 0) || !std::isfinite(b.ModeScaleBase) ||
        !std::isfinite(b.ModeScalePerCycle) || !std::isfinite(b.ModeScalePerCycleSquared))
        problems.push_back("balance: ModeScaleBase is not above 0, or a survival scaling coefficient is negative or not finite");
    // The player record's offer values: a negative pause or gap would open slots or credit time at once.
    if (b.SlotDefaultPause < 0 || b.AwayMinimumGap < 0 || b.DealCount < 0 || b.DealRefreshInterval < 0)
        problems.push_back("balance: a slot pause, the away time's gap or a deal value is negative");
    // The progress rules: a cap below 1 stops every level-up; the time away spends its budget use by
    // use, so a use must cost something, and no count or cost of the walk may be negative.
    // The level-up price is ExponentialBase x ExponentialGrowth^level: a price not above 0 would buy
    // every level for nothing, a falling one levels faster the higher the level.
    if (b.ExponentialBase <= 0)
        problems.push_back("balance: ExponentialBase " + std::to_string(b.ExponentialBase) + " is not above 0");
    // Exactly 1 is accepted and gives a price that stays flat, while 0.5 would halve it at each
    // level. Infinity passes the >= 1 test, so isfinite has to catch it.
    if (!(b.ExponentialGrowth >= 1) || !std::isfinite(b.ExponentialGrowth))
        problems.push_back("balance: ExponentialGrowth " + std::to_string(b.ExponentialGrowth) + " is below 1");
    if (b.PlayerLevelCap < 1)
        problems.push_back("balance: PlayerLevelCap " + std::to_string(b.PlayerLevelCap) + " is not above 0");
    // A run started from a counter covers at least one floor; a ticket's level is a level.
    if (b.CounterRunFloors < 1)
        problems.push_back("balance: CounterRunFloors " + std::to_string(b.CounterRunFloors) + " is not above 0");
    if (b.LevelMilestoneLevel < 1)
        problems.push_back("balance: LevelMilestoneLevel " + std::to_string(b.LevelMilestoneLevel) + " is not above 0");
    if (b.CounterTicketLevel < 0)
        problems.push_back("balance: CounterTicketLevel " + std::to_string(b.CounterTicketLevel) + " is negative");
    // -1 refreshes the promotions at every floor, 0 at the first only; below that means nothing.
    if (b.PromotionRefreshFloors < -1)
        problems.push_back("balance: PromotionRefreshFloors " + std::to_string(b.PromotionRefreshFloors) + " is below -1");
    if (!(b.DailyLimit >= 0) || b.OfferInterval < 0 || b.OfferMinimumFloor < 0 || b.OfferLimitMain < 0 || b.OfferLimitRun < 0)
        problems.push_back("balance: the daily limit or an offer value is negative");
    // Strictly above 0, unlike the values tested next, where 0 is accepted. Infinity would pass
    // the first comparison and needs the second one.
    if (!(b.ProgressUseCost > 0) || !std::isfinite(b.ProgressUseCost))
        problems.push_back("balance: ProgressUseCost is not a positive number");
    if (b.ProgressRewardedUses < 0 || !(b.ProgressFloorPassCost >= 0) || b.ProgressFloorPasses < 0 || !(b.ProgressRewardMultiplier >= 0) ||
        b.ProgressItemAmountPerFloor < 0)
        problems.push_back("balance: a value of the time-away walk is negative");
    // The tier rows rise by threshold and grant one of the two reward kinds.
    for (size_t i = 0; i < b.ModeTiers.size(); ++i)
    {
        const ModeTierRow& row = b.ModeTiers[i];
        // Each row is compared with the one just before it, and equal thresholds fail. Thresholds
        // of 100, 50 and 80 report the second row only, since 80 is above 50. The first row has no
        // predecessor, so its threshold is not tested.
        if (i > 0 && row.Threshold <= b.ModeTiers[i - 1].Threshold)
            problems.push_back("balance: the threshold of hunt tier " + std::to_string(row.Tier) + " does not rise");
        if (row.RewardKey != ModeTierRow::kCurrencyKey && row.RewardKey != ModeTierRow::kContentKey)
            problems.push_back("balance: hunt tier " + std::to_string(row.Tier) + " grants the unknown reward " + row.RewardKey);
    }
    if (!(b.AugmentPremiumChance >= 0 && b.AugmentPremiumChance <= 1))
        problems.push_back("balance: AugmentPremiumChance is not between 0 and 1");
    // An ascension must never take away what it is meant to pay, and starts on a real floor.
    if (!(b.AscensionBestItemFactor >= 0) || !(b.AscensionItemCountPerFloor >= 0) || !(b.AscensionMultiplierStep >= 0) || !(b.AscensionKeptCoins >= 0))
        problems.push_back("balance: an ascension value is negative");
    if (b.AscensionStartFloor < 1)
        problems.push_back("balance: AscensionStartFloor " + std::to_string(b.AscensionStartFloor) + " is below 1");
    for (const auto& [name, table] : {std::pair{"AscensionKind2Keys", &b.AscensionKind2Keys}, std::pair{"AscensionKind5Keys", &b.AscensionKind5Keys}})
    {
        // A missing or empty table is accepted; the default key becomes required once the table
        // has at least one entry.
        if (!*table || (*table)->Count() == 0)
            continue;
        // A reward whose own key is not listed takes the default one.
        if (!(*table)->ContainsKey(BalanceConfig::kAscensionDefaultKey))
            problems.push_back(std::string("balance: ") + name + " has no " + BalanceConfig::kAscensionDefaultKey + " key");
        // Runs even when the default key is absent, so one table can show both kinds of problem.
        // An amount of 0 is allowed, a negative one or NaN is reported for its key.
        for (int32_t i = 0; i < (*table)->Count(); ++i)
            if (!((*table)->EntryAt(i).second >= 0))
                problems.push_back(std::string("balance: ") + name + " holds a negative amount for " + (*table)->EntryAt(i).first);
    }
    // A re-roll costs its rarity's base plus a step per earlier re-roll: a rarity
    // priced in one table and not the other fails at the re-roll.
    if (!(b.CatchUpCost >= 0))
        problems.push_back("balance: CatchUpCost is negative");
    // Takes the place of a missing table, so both loops below run without null tests. If just one
    // table is missing, every rarity of the other is reported as lacking its counterpart.
    const IntDoubleMap none;
    const IntDoubleMap& bases = b.RerollBaseCost ? *b.RerollBaseCost : none;
    const IntDoubleMap& rerollSteps = b.RerollStepCost ? *b.RerollStepCost : none;
    // Looks from the bases to the steps. The amounts are compared only when both exist, so Get is
    // not called for an absent rarity.
    for (const auto& [rarity, cost] : bases)
        if (!rerollSteps.ContainsKey(rarity))
            problems.push_back("balance: rarity " + std::to_string(rarity) + " has a re-roll base cost and no step");
        else if (!(cost >= 0) || !(rerollSteps.Get(rarity) >= 0))
            problems.push_back("balance: the re-roll cost of rarity " + std::to_string(rarity) + " is negative");
    // The opposite direction, which the first loop cannot see: with bases for rarities 1 and 2 and
    // steps for 2 and 3, the first loop reports 1 and this one reports 3.
    for (const auto& [rarity, step] : rerollSteps)
        if (!bases.ContainsKey(rarity))
            problems.push_back("balance: rarity " + std::to_string(rarity) + " has a re-roll step and no base cost");
    // Stops on any problem, even one unrelated to the series, because the probes below count on
    // positive steps per unit and valid growth factors. A series problem therefore shows only once
    // everything above passes.
    if (!problems.empty())
        return problems;
    // The series grow and their inverse gives the steps back.
    const int32_t steps = 5 * b.SeriesStepsPerUnit;
    // Probes one point, five units up: with 10 steps per unit that is step 50, whose sum must be
    // finite and larger than the sum of step 49. Before the inversion the sum is raised by a
    // billionth, so that rounding is less likely to put it just under the step, and an answer from
    // 49 to 51 is accepted.
    const double sum = b.GetSeriesSum(steps);
    if (!std::isfinite(sum) || !(sum > b.GetSeriesSum(steps - 1)))
        problems.push_back("balance: the series sum does not grow");
    else if (std::abs(b.GetSeriesSteps(sum + 1e-9 * sum) - steps) > 1)
        problems.push_back("balance: the series steps do not invert the sum");
    if (!std::isfinite(b.GetCompoundSeriesSum(steps)))
        problems.push_back("balance: the compound series is not finite");
    return problems;
}

// Adds the checks that span several tables, where a name used by a layout has to exist in the
// catalogue, the balance or the content definitions. They run even if the balance has already
// failed.
std::vector<std::string> ConfigValidation::CheckGameData(const GameConfig& config, const KindCatalog& kinds, const SkillTable& skills)
{
    std::vector<std::string> problems = CheckBalance(config.Balance);
    const AreaLayouts& layouts = config.Layouts;
    if (!layouts.TablesByKind || layouts.TablesByKind->Count() == 0)
        problems.push_back("layouts: no kind has a table");
    else
        for (const auto& [kind, table] : *layouts.TablesByKind)
        {
            const std::string name = EnumText(kind);
            // Both checks run for each kind, so one without a catalogue entry and with an empty
            // table is listed twice.
            if (!kinds.ContainsKey(kind))
                problems.push_back("layouts: the kind " + name + " has no catalogue entry");
            CheckLayoutTable("the table of " + name, table, problems);
        }
    CheckLayoutTable("Kind16Table1", layouts.Kind16Table1, problems);
    CheckLayoutTable("Kind16Table2", layouts.Kind16Table2, problems);
    CheckLayoutTable("Kind16Table3", layouts.Kind16Table3, problems);
    // Items and coin contents the layouts draw are priced by their item factor.
    const TableRef* items[] = {nullptr, nullptr, nullptr};
    if (layouts.TablesByKind)
    {
        items[0] = layouts.TablesByKind->TryGet(ContentKind::Equipment);
        items[1] = layouts.TablesByKind->TryGet(ContentKind::Potion);
        items[2] = layouts.TablesByKind->TryGet(ContentKind::Coins);
    }
    // A kind without a table is passed over. Names are tested per entry, so an item listed twice
    // is reported twice, and without any ItemFactorByName table every entry of these tables is
    // reported.
    for (const TableRef* table : items)
        if (table && *table)
            for (const WeightedTable::Entry& e : (*table)->Entries)
                if (!config.Balance.ItemFactorByName || !config.Balance.ItemFactorByName->ContainsKey(e.Name))
                    problems.push_back("balance: the item " + e.Name + " has no ItemFactorByName entry");
    // A chest is opened by its amount in the balance's chest table, which must hold something.
    const auto checkChestAmount = [&](const std::string& name, const ContentDefinition& chest) {
        // Tells a chest without an amount from one whose amount is useless: 0.5 or NaN fails the
        // >= 1 test, exactly 1 passes. The layout chests and the extra rewards below share this
        // test.
        const std::optional<double> amount = RewardBuilder::GetChestAmount(config.Balance, chest);
        if (!amount)
            problems.push_back("balance: the chest " + name + " has no amount in Setting131");
        else if (!(*amount >= 1))
            problems.push_back("balance: the chest " + name + " holds nothing (amount " + ToText(*amount) + ")");
    };
    // A chest the layouts draw is opened by its content definition.
    if (const TableRef* chests = layouts.TablesByKind ? layouts.TablesByKind->TryGet(ContentKind::Chest) : nullptr; chests && *chests)
        for (const WeightedTable::Entry& e : (*chests)->Entries)
        {
            // The definition is looked up by name, then its type is tested, then its amount. Each
            // failure skips the later steps, so an entry gives at most one problem and a null
            // definition is not dereferenced.
            const ContentDefinition* chest = RewardBuilder::FindDefinition(e.Name);
            if (!chest)
            {
                problems.push_back("layouts: the chest " + e.Name + " names no content definition");
                continue;
            }
            if (chest->Type != RewardBuilder::kChestType)
            {
                problems.push_back("layouts: the chest " + e.Name + " names a content definition of type " + std::to_string(chest->Type));
                continue;
            }
            checkChestAmount(e.Name, *chest);
        }
    // A floor clear's extra reward is the content definition the second special table names.
    if (layouts.SpecialTable2)
        for (const WeightedTable::Entry& e : layouts.SpecialTable2->Entries)
        {
            // Unlike the layout chests, a definition of another type is accepted here; only one of
            // the chest type must also have a usable amount.
            const ContentDefinition* extra = RewardBuilder::FindDefinition(e.Name);
            if (!extra)
                problems.push_back("layouts: the extra reward " + e.Name + " names no content definition");
            else if (extra->Type == RewardBuilder::kChestType)
                checkChestAmount(e.Name, *extra);
        }
    // The numbers are SkillKind values, cast back to look up their rows: 2 is Whirl, 1 is Cleave,
    // 14 is Totem. This list has to be kept in step with the default order, or a missing row could
    // go unreported.
    for (int32_t k : {2, 1, 14, 11, 10, 13})
        if (!skills.ContainsKey(static_cast<SkillKind>(k)))
            problems.push_back("skills: the skill " + EnumText(static_cast<SkillKind>(k)) + " of the default order has no row");
    return problems;
}
std::vector<std::string> ConfigValidation::CheckPerks(const PerkTable& perks, const RunestoneTable& runestones)
{
    std::vector<std::string> problems;
    // InItemPool is indexed from 0 while the message counts from 1, so a failure at index 2 reads
    // as item category 3. With an empty perk table all three categories are reported.
    for (int32_t category = 0; category < 3; ++category)
    {
        bool any = false;
        for (const auto& [type, d] : perks)
            any = any || d.InItemPool[category];
        if (!any)
            problems.push_back("perks: the item category " + std::to_string(category + 1) + " has no perk to roll");
    }
    for (const auto& [name, stone] : runestones)
    {
        // A runestone without a perk passes. With one, the numeric id is cast to PerkType and must
        // be a key of the perk table. The unlock is tested independently, so one stone can be
        // reported for both.
        if (stone.Perk && !perks.ContainsKey(static_cast<PerkType>(stone.Perk->id)))
            problems.push_back("runestones: " + name + " grants a perk the perk table lacks");
        if (stone.Unlock == UnlockId::None)
            problems.push_back("runestones: " + name + " belongs to no unlock");
    }
    return problems;
}

std::vector<std::string> ConfigValidation::CheckContent()
{
    std::vector<std::string> problems;
    std::set<std::string> ids;
    const std::vector<ContentDefinition>& products = RewardBuilder::Products();
    // The empty test has to come first, because front() on an empty vector is undefined. An empty
    // product list is reported with this same message.
    if (products.empty() || products.front().Id != RewardBuilder::SpecialId)
        problems.push_back("content: the special product is not the first product");
    // Definitions and products share one set of ids, so an id used in both lists is a duplicate.
    // Definitions go first, so it is the product that gets reported.
    for (const std::vector<ContentDefinition>* rows : {&RewardBuilder::Definitions(), &products})
        for (const ContentDefinition& d : *rows)
        {
            // The second member of insert's result is false for an id already in the set: the
            // first holder passes and each later one is reported. An empty id is reported without
            // being inserted.
            if (d.Id.empty() || !ids.insert(d.Id).second)
                problems.push_back("content: the id '" + d.Id + "' is empty or not unique");
            if ((d.Type == 3 || d.Type == 4) && d.Text.empty())
                problems.push_back("content: " + d.Id + " has no text key");
        }
    // Zero, negative and NaN prices all fail. Only products are held to this; a definition outside
    // that list may have no price.
    for (const ContentDefinition& p : products)
        if (!(p.Price > 0))
            problems.push_back("content: the product " + p.Id + " has no price");
    return problems;
}

std::vector<std::string> ConfigValidation::CheckItemFactors(const BalanceConfig& balance)
{
    std::vector<std::string> problems;
    // A missing table gives no problems here; CheckGameData reports its absence through the items
    // the layouts draw.
    if (!balance.ItemFactorByName)
        return problems;
    for (const ContentDefinition& d : RewardBuilder::Definitions())
        if (d.Type == 0 && !balance.FindItemFactor(d.Id))
            problems.push_back("balance: the coin content " + d.Id + " has no finite ItemFactorByName entry");
    return problems;
}

std::vector<std::string> ConfigValidation::CheckValues(const GameConfig& config)
{
    std::vector<std::string> problems;
    // IsNumber guards AsNumber, so a value of another type, such as a list, is reported without
    // being read as a number. The message keeps at most 64 characters of the key, so an overlong
    // key cannot flood it.
    for (const auto& [key, value] : config.Values)
        if (!value.IsString() && !value.IsBool() && !(value.IsNumber() && std::isfinite(value.AsNumber())))
            problems.push_back("values: " + key.substr(0, 64) + " is not a text, finite number or flag");
    return problems;
}

// Joins the checks that need only the configuration and the content definitions. The cross-checks
// of CheckGameData against the kind catalogue and the skill table are not run.
std::vector<std::string> ConfigValidation::CheckCopy(const GameConfig& config)
{
    std::vector<std::string> problems = CheckBalance(config.Balance);
    // The returned list lives until its loop ends and nobody else holds it, so its strings can be
    // moved out instead of copied.
    for (std::string& p : CheckItemFactors(config.Balance))
        problems.push_back(std::move(p));
    for (std::string& p : CheckValues(config))
        problems.push_back(std::move(p));
    return problems;
}

std::vector<std::string> ConfigValidation::CheckPerkSettings(const ConfigPerksData& settings, const ConfigRunestonesData& runestoneSettings,
                                                              const PerkTable& perks)
{
    std::vector<std::string> problems;
    // The pairs hold the addresses of the references, hence the double dereference below: *section
    // is the reference itself and is tested for null before its fields are read.
    const std::pair<const char*, const Ref<PerkCategorySection>*> categories[] = {{"FirstCategory", &settings.FirstCategory},
                                                                                 {"SecondCategory", &settings.SecondCategory}};
    for (const auto& [name, section] : categories)
    {
        PerkCategory category = PerkCategory::None;
        // A missing section or category becomes an empty text that the message can still quote.
        // None is refused even when it is spelled correctly, and a refused category skips the perk
        // search, which would have nothing to look for.
        const std::string text = *section && (*section)->category ? OrvanEngine::ToUTF8((*section)->category) : std::string();
        if (!*section || !TryParseEnumName(text, category) || category == PerkCategory::None)
        {
            problems.push_back(std::string("perk settings: ") + name + " '" + text + "' is not a perk category");
            continue;
        }
        // The stat descriptors and effects look for it among the perks.
        bool any = false;
        for (const auto& [type, d] : perks)
            any = any || d.Category == category;
        if (!any)
            problems.push_back(std::string("perk settings: no perk of the ") + name + " " + text);
    }
    const std::pair<const char*, const Ref<PerkRangeSection>*> ranges[] = {{"ChanceHitMultiplier", &settings.ChanceHitMultiplier},
                                                                           {"ForcedHitMultiplier", &settings.ForcedHitMultiplier}};
    // Equal bounds are accepted and give a fixed multiplier. The negated <= also reports bounds
    // that do not compare, such as NaN.
    for (const auto& [name, section] : ranges)
        if (!*section || !((*section)->min <= (*section)->max))
            problems.push_back(std::string("perk settings: ") + name + " is missing or its minimum is above its maximum");
    // A repeat count may start at 0, while the split count below must start at 1 or more. A range
    // of 0 to 2 passes here and 3 to 2 fails; the null test comes first because the bounds are
    // read through the reference.
    if (!settings.RepeatCount || settings.RepeatCount->range.Min < 0 || settings.RepeatCount->range.Min > settings.RepeatCount->range.Max)
        problems.push_back("perk settings: RepeatCount is missing, negative or its minimum is above its maximum");
    // A hit is divided by the split count: zero would divide by zero.
    if (!settings.SplitCount || settings.SplitCount->range.Min < 1 || settings.SplitCount->range.Min > settings.SplitCount->range.Max)
        problems.push_back("perk settings: SplitCount is missing, below 1 or its minimum is above its maximum");
    // Only the presence of these sections is tested, not their values, and the message does not
    // say which one is missing; two missing sections give the same line twice.
    for (const Ref<PerkValueSection>* s : {&settings.Radius1, &settings.Radius2, &settings.Radius3, &settings.Radius4, &settings.Radius5,
                                           &settings.EffectValue1, &settings.Radius6})
        if (!*s)
            problems.push_back("perk settings: a one-value section is missing");
    if (!settings.EffectSection || !settings.OffsetSection)
        problems.push_back("perk settings: EffectSection or OffsetSection is missing");
    if (!settings.WeightsByIndex || settings.WeightsByIndex->Count() == 0)
        problems.push_back("perk settings: WeightsByIndex is empty");

    // Each kind's sprite once, with a name.
    std::set<int32_t> kinds;
    const Ref<RunestoneSpriteTable>& sprites = runestoneSettings.Sprites;
    if (!sprites || !sprites->entries || sprites->entries->Count() == 0)
        problems.push_back("runestone settings: the sprite table is empty");
    else
        for (int32_t i = 0; i < sprites->entries->Count(); ++i)
        {
            // A null entry is caught before its kind is read. If entries 1 and 3 share a kind,
            // entry 3 is reported, and its sheet and sprite names are then not looked at, so it
            // gives one problem at most.
            const Ref<BasicRunestoneSpritesDataContainer>& e = (*sprites->entries)[i];
            if (!e || !kinds.insert(e->Kind).second)
                problems.push_back("runestone settings: sprite entry " + std::to_string(i) + " is missing or repeats its kind");
            else if (!e->Sprite || OrvanEngine::ToUTF8(e->Sprite).empty() || !e->Sheet || OrvanEngine::ToUTF8(e->Sheet).empty())
                problems.push_back("runestone settings: the sprite of kind " + std::to_string(e->Kind) + " names no sheet and sprite");
        }
    if (!runestoneSettings.Kinds || runestoneSettings.Kinds->Count() == 0)
        problems.push_back("runestone settings: Kinds is empty");
    return problems;
}
} // namespace Game
