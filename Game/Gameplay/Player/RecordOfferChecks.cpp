// The data checks of the player record's tables: slot definitions, the deal pool and the goals.
#include <set>

#include "Game/Base/Errors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Gameplay/Operations/DealOps.h"
#include "Game/Gameplay/Player/GoalEvaluators.h"
#include "Game/Gameplay/Player/GoalProgress.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/SlotRequirements.h"

namespace Game
{
// Collects every problem as text instead of stopping at the first, so one run can report several
// bad rows. An empty list means that none of these checks failed.
std::vector<std::string> ConfigValidation::CheckRecordOffers(const BalanceConfig& b)
{
    std::vector<std::string> problems;
    for (const auto& [key, stored] : b.SlotDefinitions)
    {
        const std::string where = "slot " + key + ": ";
        SlotDefinition d;
        try
        {
            // Writing the stored slot out and reading it back puts it through the JSON reader, so
            // a field it rejects surfaces here as an exception. The condition is parsed a second
            // time as a requirement list, because reading the slot leaves it as plain JSON. After
            // a failure d may be incomplete, so the remaining checks of this slot are skipped.
            d = JsonRead<SlotDefinition>(JsonWrite(stored));
            if (!d.condition.IsNull())
                (void)JsonRead<UnlockRequirementList>(JsonWrite(d.condition));
        }
        catch (const std::exception& e)
        {
            problems.push_back(where + "does not read: " + ErrorMessage(e));
            continue;
        }
        // An empty productId selects the reward-item form, where one to three items are accepted:
        // four items give one problem here, and each unknown item adds its own below. With a
        // product set, the reward items are not looked at.
        if (d.productId.empty())
        {
            if (d.rewardItems.empty() || d.rewardItems.size() > 3 || d.countCheck < 0)
                problems.push_back(where + "offers neither a product nor one to three reward items");
            for (const std::string& item : d.rewardItems)
                if (!RewardBuilder::FindDefinition(item))
                    problems.push_back(where + "the reward item " + item + " is no content definition");
        }
        else if (!RewardBuilder::FindProduct(d.productId))
            problems.push_back(where + "the product " + d.productId + " is not in the store");
        // A pause of 0 passes, while a duration of 0 is reported.
        if (d.duration <= 0 || d.pauseAfter < 0)
            problems.push_back(where + "it is never open or its pause is negative");
    }
    std::set<std::string> ids;
    for (const BalanceDealOffer& offer : b.DealPool)
    {
        // insert reports false for an id already in the set, so an id listed three times yields
        // two problems.
        if (!ids.insert(offer.id).second)
            problems.push_back("deal pool: " + offer.id + " is listed twice");
        if (offer.amount < 0)
            problems.push_back("deal pool: " + offer.id + " has a negative amount");
    }
    // The signed cast keeps a negative DealCount from turning into a huge unsigned number in the
    // comparison. With 5 usable offers a DealCount of 6 is reported and 5 passes.
    const size_t usable = DealOps::UsableOffers(b.DealPool, b.DealAllowKind13).size();
    if (static_cast<int64_t>(usable) < b.DealCount)
        problems.push_back("deal pool: " + std::to_string(usable) + " usable deals for a list of " + std::to_string(b.DealCount));
    return problems;
}

namespace
{
// Ties a content type to one table of the balance data. The pointer to member names a field rather
// than an object, so the constant rows work with whichever BalanceConfig is passed in.
struct DealValueTable
{
    int32_t contentType;
    const char* name;
    TextDoubleMapRef BalanceConfig::*table;
};

// As ShopOffer::UnitValueOf reads them.
constexpr DealValueTable kDealValueTables[] = {
    {8, "Setting131", &BalanceConfig::Setting131}, {9, "Setting063", &BalanceConfig::Setting063}, {10, "Setting064", &BalanceConfig::Setting064},
    {11, "Setting067", &BalanceConfig::Setting067}, {16, "Setting071", &BalanceConfig::Setting071}, {19, "Setting070", &BalanceConfig::Setting070}};

const DealValueTable* DealValueTableOf(int32_t contentType)
{
    for (const DealValueTable& t : kDealValueTables)
        if (t.contentType == contentType)
            return &t;
    return nullptr;
}
} // namespace

// Null for a type without a row in kDealValueTables, so test the result before using it as text.
const char* ConfigValidation::DealValueTableName(int32_t contentType)
{
    const DealValueTable* t = DealValueTableOf(contentType);
    return t ? t->name : nullptr;
}

std::vector<std::string> ConfigValidation::CheckDealValues(const BalanceConfig& b)
{
    std::vector<std::string> problems;
    for (const BalanceDealOffer& offer : b.DealPool)
    {
        const ContentDefinition* definition = RewardBuilder::FindDefinition(offer.id);
        const DealValueTable* t = definition ? DealValueTableOf(definition->Type) : nullptr;
        // Two cases end here without a report: an id that has no content definition, and a
        // definition whose type has no row above.
        if (!t)
            continue;
        const TextDoubleMapRef& table = b.*(t->table);
        // The table reference itself may be unset, so it is tested before the lookup; a missing
        // table and a missing row give the same message. An offer of type 16, for example, needs a
        // row under its id in Setting071.
        if (!table || !table->ContainsKey(offer.id))
            problems.push_back("deal pool: " + offer.id + " takes its value from " + t->name + ", which has no row for it");
    }
    return problems;
}

std::vector<std::string> ConfigValidation::CheckGoals(const BalanceConfig& b)
{
    std::vector<std::string> problems;
    // The level count matters only once goals exist, so an empty goal table passes with any
    // GoalMaxLevel.
    if (b.GoalDefinitions.Count() > 0 && b.GoalMaxLevel < 1)
        problems.push_back("goals: the level count " + std::to_string(b.GoalMaxLevel) + " is not above 0");
    for (const auto& [key, goal] : b.GoalDefinitions)
    {
        if (!GoalEvaluators::Get(goal.evaluator))
            problems.push_back("goal " + key + ": the evaluator " + std::to_string(goal.evaluator) + " is unknown");
        // Targets are counted one per level: with GoalMaxLevel 3, a goal needs exactly three.
        if (static_cast<int64_t>(goal.targets.size()) != b.GoalMaxLevel)
            problems.push_back("goal " + key + ": " + std::to_string(goal.targets.size()) + " targets for " + std::to_string(b.GoalMaxLevel) + " levels");
        // Each target must be above 0 and strictly above the one before it, so 5, 10, 10 fails at
        // index 2. The i > 0 test keeps i - 1 from wrapping at the first target, and the break
        // limits a goal to one such report.
        for (size_t i = 0; i < goal.targets.size(); ++i)
            if (!(goal.targets[i] > 0) || (i > 0 && !(goal.targets[i] > goal.targets[i - 1])))
            {
                problems.push_back("goal " + key + ": the targets are not positive and rising");
                break;
            }
    }
    return problems;
}
} // namespace Game
