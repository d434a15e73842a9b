/*
 * Turns the shop's settings text into one checked value that the rest of the game reads. FromText
 * parses the text and passes the result through Problem, which hands the fields to the shared
 * rules. Current fills a single slot on its first call, and SetCurrent writes to that same slot,
 * so both work on one shared state.
 */
#include "Game/Shop/ShopSettings.h"

#include <optional>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Shop/ShopSettingsRules.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// Built on first use. An empty slot means nothing has been read or set yet, which is how Current
// knows it must load.
std::optional<ShopSettings>& ShopSettingsSlot()
{
    static std::optional<ShopSettings> s_Settings;
    return s_Settings;
}
} // namespace

// Checks run in a fixed order and stop at the first failure. Milestone floors 1, 5, 5 give
// "milestoneTable[2].floor: floors count from 1 and ascend, not 5", and the offers are then not
// looked at.
std::string ShopSettings::Problem() const
{
    std::vector<std::pair<int64_t, double>> table;
    for (const MilestoneTableRow& row : milestoneTable)
        table.emplace_back(row.floor, row.value);
    const std::string problem = ShopSettingsRules::Problem(table, std::vector<int64_t>(milestoneStarts.begin(), milestoneStarts.end()),
                                                           std::vector<int64_t>(milestoneIntervals.begin(), milestoneIntervals.end()), restartUnlockFloor);
    if (!problem.empty())
        return problem;
    ShopSettingsRules::OfferValues values;
    values.slotPrices = {offers.firstSlotPrice, offers.secondSlotPrice, offers.thirdSlotPrice};
    values.slotLimits = {offers.firstSlotLimit, offers.secondSlotLimit, offers.thirdSlotLimit};
    values.shownSlots = offers.shownSlots;
    values.catalogUnitPrice = offers.catalogUnitPrice;
    for (const OfferPriceRow& row : offers.priceTable)
        values.priceTable.push_back({row.key, row.price, row.maximum, row.base});
    // The keys are checked where the data is built, against the balance's deal pool.
    const std::string offerProblem = ShopSettingsRules::OfferProblem(values, nullptr);
    if (!offerProblem.empty())
        return offerProblem;
    const std::string packProblem = ShopSettingsRules::QuickStartProblem(quickStart.priceOne, quickStart.priceAll, quickStart.units);
    if (!packProblem.empty())
        return packProblem;
    const std::string restartProblem = ShopSettingsRules::RestartProblem(restart.cost, restart.paidMinFloor, restart.paidFactor, restart.paidStep);
    if (!restartProblem.empty())
        return restartProblem;
    return ShopSettingsRules::ExchangeProblem(exchange.claims, exchange.value);
}

// Settings are taken whole or not at all: one bad field also discards the good ones. Parse errors
// and rule failures end the same way, so no exception derived from std::exception leaves the
// parse.
ShopSettings ShopSettings::FromText(std::string_view text, const std::string& source)
{
    ShopSettings settings;
    try
    {
        settings = JsonRead<ShopSettings>(text);
    }
    catch (const std::exception& e)
    {
        LogError("Shop settings " + source + " refused: " + e.what());
        return ShopSettings();
    }
    const std::string problem = settings.Problem();
    if (!problem.empty())
    {
        LogError("Shop settings " + source + " refused: " + problem);
        return ShopSettings();
    }
    return settings;
}

// The slot is filled even when the asset is missing or refused, so the error is logged once and
// later calls return the defaults without another load.
const ShopSettings& ShopSettings::Current()
{
    std::optional<ShopSettings>& slot = ShopSettingsSlot();
    if (!slot)
    {
        OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
        if (asset)
            slot = FromText(asset->get_text()->ToUTF8(), kResourcePath);
        else
        {
            LogError(std::string("Shop settings are missing: ") + kResourcePath);
            slot = ShopSettings();
        }
    }
    return *slot;
}

// Called before the first Current, this keeps the resource from being loaded. A filled slot is
// assigned in place, so references from Current see the new values, but row pointers from
// FindPrice may dangle.
void ShopSettings::SetCurrent(ShopSettings settings) { ShopSettingsSlot() = std::move(settings); }
} // namespace Game
