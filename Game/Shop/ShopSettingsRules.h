#pragma once
// What the shop settings may hold, shared by the game, which keeps its defaults
// for refused settings, and the data builder, which refuses the file: a milestone
// table of ascending floors from 1 with finite values (never empty), three starts
// of 0 or more and three intervals for kinds 1-3, a restart unlock floor of 1 or more.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Game::ShopSettingsRules
{
// The first problem, naming its field; empty when the settings are usable.
inline std::string Problem(const std::vector<std::pair<int64_t, double>>& table, const std::vector<int64_t>& starts, const std::vector<int64_t>& intervals,
                           int64_t restartUnlockFloor)
{
    if (table.empty())
        return "milestoneTable: the milestone table is empty";
    int64_t previous = 0;
    for (size_t j = 0; j < table.size(); ++j)
    {
        const std::string at = "milestoneTable[" + std::to_string(j) + "]";
        if (table[j].first < 1 || table[j].first <= previous || table[j].first > 1000000)
            return at + ".floor: floors count from 1 and ascend, not " + std::to_string(table[j].first);
        if (!std::isfinite(table[j].second))
            return at + ".value: not a finite number";
        previous = table[j].first;
    }
    if (starts.size() != 3)
        return "milestoneStarts: three starts (kinds 1, 2 and 3), not " + std::to_string(starts.size());
    if (intervals.size() != 3)
        return "milestoneIntervals: three intervals (kinds 1, 2 and 3), not " + std::to_string(intervals.size());
    for (size_t j = 0; j < 3; ++j)
    {
        if (starts[j] < 0 || starts[j] > 1000000)
            return "milestoneStarts[" + std::to_string(j) + "]: a floor index from 0 to 1000000, not " + std::to_string(starts[j]);
        if (intervals[j] > 1000000)
            return "milestoneIntervals[" + std::to_string(j) + "]: at most 1000000, not " + std::to_string(intervals[j]);
    }
    if (restartUnlockFloor < 1 || restartUnlockFloor > 1000000)
        return "restartUnlockFloor: a floor number from 1 to 1000000, not " + std::to_string(restartUnlockFloor);
    return {};
}

// The offers' numbers as read: slot prices and limits by position (three each),
// the shown slot count, the catalogue's unit price and the price table's rows.
struct OfferValues
{
    std::vector<int64_t> slotPrices;
    std::vector<int64_t> slotLimits;
    int64_t shownSlots = 3;
    double catalogUnitPrice = 10;
    struct Row
    {
        std::string key;
        double price = 0;
        int64_t maximum = 1;
        int64_t base = 1;
    };
    std::vector<Row> priceTable;
};

// The first problem of the offers, naming its field; a price-table key must be a
// slot offer's key when isSlotOfferKey is given.
inline std::string OfferProblem(const OfferValues& v, const std::function<bool(const std::string&)>& isSlotOfferKey)
{
    if (v.slotPrices.size() != 3 || v.slotLimits.size() != 3)
        return "offers: three slot prices and three slot limits";
    const char* positions[3] = {"first", "second", "third"};
    for (size_t j = 0; j < 3; ++j)
    {
        if (v.slotPrices[j] < 0 || v.slotPrices[j] > 1000000000)
            return std::string("offers.") + positions[j] + "SlotPrice: from 0 to 1000000000, not " + std::to_string(v.slotPrices[j]);
        if (v.slotLimits[j] < 1 || v.slotLimits[j] > 1000)
            return std::string("offers.") + positions[j] + "SlotLimit: from 1 to 1000, not " + std::to_string(v.slotLimits[j]);
    }
    if (v.shownSlots < 0 || v.shownSlots > 12)
        return "offers.shownSlots: from 0 to 12, not " + std::to_string(v.shownSlots);
    if (!std::isfinite(v.catalogUnitPrice) || v.catalogUnitPrice < 0)
        return "offers.catalogUnitPrice: a finite price of 0 or more";
    for (size_t j = 0; j < v.priceTable.size(); ++j)
    {
        const OfferValues::Row& row = v.priceTable[j];
        const std::string at = "offers.priceTable[" + std::to_string(j) + "]";
        if (row.key.empty() || (isSlotOfferKey && !isSlotOfferKey(row.key)))
            return at + ".key: \"" + row.key + "\" is no slot offer's key";
        if (!std::isfinite(row.price) || row.price < 0 || row.price > 1e9)
            return at + ".price: a finite price from 0 to 1000000000";
        if (row.maximum < 1 || row.maximum > 1000 || row.base < 0 || row.base > row.maximum)
            return at + ": a maximum from 1 to 1000 and a base from 0 to the maximum";
        for (size_t k = 0; k < j; ++k)
            if (v.priceTable[k].key == row.key)
                return at + ".key: \"" + row.key + "\" is listed twice";
    }
    return {};
}
// The quick-start pack: finite prices from 0 to 1000000000 and 1 to 1000 units in the all-units offer.
inline std::string QuickStartProblem(double priceOne, double priceAll, int64_t units)
{
    if (!std::isfinite(priceOne) || priceOne < 0 || priceOne > 1e9)
        return "quickStart.priceOne: a finite price from 0 to 1000000000";
    if (!std::isfinite(priceAll) || priceAll < 0 || priceAll > 1e9)
        return "quickStart.priceAll: a finite price from 0 to 1000000000";
    if (units < 1 || units > 1000)
        return "quickStart.units: from 1 to 1000, not " + std::to_string(units);
    return {};
}
// The exchange claim: 0 to 1000 claims a run, each paying a finite 1 to 1000000000 gems.
inline std::string ExchangeProblem(int64_t claims, double value)
{
    if (claims < 0 || claims > 1000)
        return "exchange.claims: from 0 to 1000, not " + std::to_string(claims);
    if (!std::isfinite(value) || value < 1 || value > 1e9)
        return "exchange.value: a finite amount from 1 to 1000000000";
    return {};
}
// The restart: a cost of 0 to 1000000000 gems, a paid-restart minimum floor of 1 or
// more, a finite factor above 0 and at most 1, and a step of 1 or more (the paid
// target floor is a multiple of the step).
inline std::string RestartProblem(int64_t cost, int64_t paidMinFloor, double paidFactor, int64_t paidStep)
{
    if (cost < 0 || cost > 1000000000)
        return "restart.cost: from 0 to 1000000000, not " + std::to_string(cost);
    if (paidMinFloor < 1 || paidMinFloor > 1000000)
        return "restart.paidMinFloor: a floor number from 1 to 1000000, not " + std::to_string(paidMinFloor);
    if (!std::isfinite(paidFactor) || paidFactor <= 0 || paidFactor > 1)
        return "restart.paidFactor: a finite factor above 0 and at most 1";
    if (paidStep < 1 || paidStep > 1000000)
        return "restart.paidStep: from 1 to 1000000, not " + std::to_string(paidStep);
    return {};
}
} // namespace Game::ShopSettingsRules
