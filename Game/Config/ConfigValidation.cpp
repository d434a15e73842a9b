#include "Game/Config/ConfigValidation.h"

#include <cmath>
#include <set>

#include "Game/Base/Enum.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/StatDescriptors.h"

namespace Game
{
namespace
{
void CheckLayoutTable(const std::string& name, const TableRef& table, std::vector<std::string>& problems)
{
    if (!table || table->Entries.empty())
        problems.push_back("layouts: " + name + " has no entries");
    else if (table->TotalWeight() <= 0)
        problems.push_back("layouts: " + name + " has no weight");
}
} // namespace

std::vector<std::string> ConfigValidation::CheckBalance(const BalanceConfig& b)
{
    std::vector<std::string> problems;
    if (b.SeriesStepsPerUnit <= 0)
        problems.push_back("balance: SeriesStepsPerUnit " + std::to_string(b.SeriesStepsPerUnit) + " is not above 0");
    if (!(b.SeriesGrowth > 1))
        problems.push_back("balance: SeriesGrowth " + std::to_string(b.SeriesGrowth) + " is not above 1");
    if (!(b.SeriesSecondGrowth > 0))
        problems.push_back("balance: SeriesSecondGrowth " + std::to_string(b.SeriesSecondGrowth) + " is not above 0");
    if (!(b.PriceFactor > 0))
        problems.push_back("balance: PriceFactor is not above 0");
    if (b.KindAmount1 <= 0)
        problems.push_back("balance: a kill gives no coins (KindAmount1)");
    if (b.KindAmount2 <= 0)
        problems.push_back("balance: a kill gives no experience (KindAmount2)");
    if (!problems.empty())
        return problems;
    // The series grow and their inverse gives the steps back.
    const int32_t steps = 5 * b.SeriesStepsPerUnit;
    const double sum = b.GetSeriesSum(steps);
    if (!std::isfinite(sum) || !(sum > b.GetSeriesSum(steps - 1)))
        problems.push_back("balance: the series sum does not grow");
    else if (std::abs(b.GetSeriesSteps(sum + 1e-9 * sum) - steps) > 1)
        problems.push_back("balance: the series steps do not invert the sum");
    if (!std::isfinite(b.GetCompoundSeriesSum(steps)))
        problems.push_back("balance: the compound series is not finite");
    return problems;
}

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
            if (!kinds.ContainsKey(kind))
                problems.push_back("layouts: the kind " + name + " has no catalogue entry");
            CheckLayoutTable("the table of " + name, table, problems);
        }
    CheckLayoutTable("Kind16Table1", layouts.Kind16Table1, problems);
    CheckLayoutTable("Kind16Table2", layouts.Kind16Table2, problems);
    CheckLayoutTable("Kind16Table3", layouts.Kind16Table3, problems);
    // Items the layouts draw are priced by their item factor.
    const TableRef* items[] = {nullptr, nullptr};
    if (layouts.TablesByKind)
    {
        items[0] = layouts.TablesByKind->TryGet(ContentKind::Equipment);
        items[1] = layouts.TablesByKind->TryGet(ContentKind::Potion);
    }
    for (const TableRef* table : items)
        if (table && *table)
            for (const WeightedTable::Entry& e : (*table)->Entries)
                if (!config.Balance.ItemFactorByName || !config.Balance.ItemFactorByName->ContainsKey(e.Name))
                    problems.push_back("balance: the item " + e.Name + " has no ItemFactorByName entry");
    for (int32_t k : {2, 1, 14, 11, 10, 13})
        if (!skills.ContainsKey(static_cast<SkillKind>(k)))
            problems.push_back("skills: the skill " + EnumText(static_cast<SkillKind>(k)) + " of the default order has no row");
    return problems;
}
std::vector<std::string> ConfigValidation::CheckPerks(const PerkTable& perks, const RunestoneTable& runestones)
{
    std::vector<std::string> problems;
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
        if (stone.Perk && !perks.ContainsKey(static_cast<PerkType>(stone.Perk->id)))
            problems.push_back("runestones: " + name + " grants a perk the perk table lacks");
        if (stone.Unlock == UnlockId::None)
            problems.push_back("runestones: " + name + " belongs to no unlock");
    }
    return problems;
}

std::vector<std::string> ConfigValidation::CheckContent(const PerkTable& perks)
{
    std::vector<std::string> problems;
    std::set<std::string> ids;
    const std::vector<ContentDefinition>& products = RewardBuilder::Products();
    if (products.empty() || products.front().Id != RewardBuilder::SpecialId)
        problems.push_back("content: the special product is not the first product");
    for (const std::vector<ContentDefinition>* rows : {&RewardBuilder::Definitions(), &products})
        for (const ContentDefinition& d : *rows)
        {
            if (d.Id.empty() || !ids.insert(d.Id).second)
                problems.push_back("content: the id '" + d.Id + "' is empty or not unique");
            if ((d.Type == 3 || d.Type == 4) && d.Text.empty())
                problems.push_back("content: " + d.Id + " has no text key");
        }
    for (const ContentDefinition& p : products)
        if (!(p.Price > 0))
            problems.push_back("content: the product " + p.Id + " has no price");
    for (PerkCategory category : {StatDescriptorTable::FirstCategory, StatDescriptorTable::SecondCategory})
    {
        bool any = false;
        for (const auto& [type, d] : perks)
            any = any || d.Category == category;
        if (!any)
            problems.push_back("stat descriptors: no perk of the category " + EnumText(category));
    }
    return problems;
}
} // namespace Game
