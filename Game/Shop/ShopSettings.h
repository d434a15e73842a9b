#pragma once
// The shop's numbers from the data (Config/ShopSettings): whether the augment
// shop shows, the restart unlock floor, and the floor milestones' table, starts
// and intervals. One rule refuses what the shop cannot use, for the game (which
// logs and keeps the defaults) and for the data builder (which refuses the file).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Json.h"

namespace Game
{
struct MilestoneTableRow
{
    int32_t floor = 0;
    double value = 0;
    static void Describe(JsonFields<MilestoneTableRow>& f) { f("floor", &MilestoneTableRow::floor)("value", &MilestoneTableRow::value); }
};

// One entry of the offer slots' price table.
struct OfferPriceRow
{
    std::string key;
    double price = 0;
    int32_t maximum = 1;   // most purchases of the key in one slot
    std::string caption;
    int32_t base = 1;      // purchases allowed before the key's counter raises them
    static void Describe(JsonFields<OfferPriceRow>& f)
    {
        f("key", &OfferPriceRow::key)("price", &OfferPriceRow::price)("maximum", &OfferPriceRow::maximum)("caption", &OfferPriceRow::caption)(
            "base", &OfferPriceRow::base);
    }
};

// The offers screen's numbers: slot prices (currency kind 2) and limits by
// position, the free first slot, the price table and the catalogue's unit price.
struct OfferBalance
{
    int32_t shownSlots = 3;
    int64_t refreshPeriod = 86400;
    bool freeFirstSlot = false;
    int32_t freeClaimLimit = 1;
    int32_t firstSlotPrice = 50, secondSlotPrice = 100, thirdSlotPrice = 150;
    int32_t firstSlotLimit = 1, secondSlotLimit = 1, thirdSlotLimit = 1;
    bool fixedLimits = false;
    bool directBuyFree = false;
    bool hideProducts = false;
    double catalogUnitPrice = 10;
    std::vector<OfferPriceRow> priceTable;
    // The featured section: shown when both are on, the entries of up to three keys.
    bool featured = true;
    bool featuredDefault = true;
    std::vector<std::string> featuredKeys;

    const OfferPriceRow* FindPrice(const std::string& key) const
    {
        for (const OfferPriceRow& row : priceTable)
            if (row.key == key)
                return &row;
        return nullptr;
    }

    static void Describe(JsonFields<OfferBalance>& f)
    {
        f("shownSlots", &OfferBalance::shownSlots)("refreshPeriod", &OfferBalance::refreshPeriod)("freeFirstSlot", &OfferBalance::freeFirstSlot)(
            "freeClaimLimit", &OfferBalance::freeClaimLimit)("firstSlotPrice", &OfferBalance::firstSlotPrice)("secondSlotPrice", &OfferBalance::secondSlotPrice)(
            "thirdSlotPrice", &OfferBalance::thirdSlotPrice)("firstSlotLimit", &OfferBalance::firstSlotLimit)("secondSlotLimit", &OfferBalance::secondSlotLimit)(
            "thirdSlotLimit", &OfferBalance::thirdSlotLimit)("fixedLimits", &OfferBalance::fixedLimits)("directBuyFree", &OfferBalance::directBuyFree)(
            "hideProducts", &OfferBalance::hideProducts)("catalogUnitPrice", &OfferBalance::catalogUnitPrice)("priceTable", &OfferBalance::priceTable)(
            "featured", &OfferBalance::featured)("featuredDefault", &OfferBalance::featuredDefault)("featuredKeys", &OfferBalance::featuredKeys);
    }
};

// The quick-start pack the augment tab screen offers: units of character value
// kind 4 for gems (currency kind 2), one at a time or several at once.
struct QuickStartPack
{
    double priceOne = 20;
    double priceAll = 90;
    int32_t units = 5;
    static void Describe(JsonFields<QuickStartPack>& f)
    {
        f("priceOne", &QuickStartPack::priceOne)("priceAll", &QuickStartPack::priceAll)("units", &QuickStartPack::units);
    }
};

// The restart content's numbers: the paid restart's cost in gems (currency kind 2),
// the floor number it needs, and the factor and step that give its target floor.
struct RestartBalance
{
    int32_t cost = 50;
    int32_t paidMinFloor = 10;
    float paidFactor = 0.5f;
    int32_t paidStep = 5;
    static void Describe(JsonFields<RestartBalance>& f)
    {
        f("cost", &RestartBalance::cost)("paidMinFloor", &RestartBalance::paidMinFloor)("paidFactor", &RestartBalance::paidFactor)(
            "paidStep", &RestartBalance::paidStep);
    }
};

// The event page's exchange claim: the gems (currency kind 2) one claim pays and the claims one run may make.
struct ExchangeClaim
{
    int32_t claims = 3;
    double value = 25;
    static void Describe(JsonFields<ExchangeClaim>& f) { f("claims", &ExchangeClaim::claims)("value", &ExchangeClaim::value); }
};

struct ShopSettings
{
    static constexpr const char* kResourcePath = "Config/ShopSettings";

    bool shopEnabled = true;
    int32_t restartUnlockFloor = 5;
    std::vector<MilestoneTableRow> milestoneTable;
    std::vector<int32_t> milestoneStarts;     // kinds 1, 2 and 3
    std::vector<int32_t> milestoneIntervals;  // kinds 1, 2 and 3
    OfferBalance offers;
    QuickStartPack quickStart;
    RestartBalance restart;
    ExchangeClaim exchange;

    static void Describe(JsonFields<ShopSettings>& f)
    {
        f("shopEnabled", &ShopSettings::shopEnabled)("restartUnlockFloor", &ShopSettings::restartUnlockFloor)("milestoneTable", &ShopSettings::milestoneTable)(
            "milestoneStarts", &ShopSettings::milestoneStarts)("milestoneIntervals", &ShopSettings::milestoneIntervals)("offers", &ShopSettings::offers)(
            "quickStart", &ShopSettings::quickStart)("restart", &ShopSettings::restart)("exchange", &ShopSettings::exchange);
    }

    // The first problem, naming the field; empty when the settings are usable.
    std::string Problem() const;
    // The text's settings; a refused text logs its problem and gives the defaults.
    static ShopSettings FromText(std::string_view text, const std::string& source);
    // The resources' settings, read once.
    static const ShopSettings& Current();
    // Tests and tools: replaces the read settings.
    static void SetCurrent(ShopSettings settings);
};
} // namespace Game
