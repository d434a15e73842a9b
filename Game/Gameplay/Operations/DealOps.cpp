/*
 * Fills and renews a player's deal list from the balance's pool. Refresh filters the pool through
 * UsableOffers, then either rebuilds the whole list or swaps out its used entries. Both ways draw
 * through DrawDealOffer, which looks at the list as it stands at that moment, so every draw sees
 * the entries placed before it. Publish hands Refresh to PlayerDeals as a function pointer, which
 * is how the list reaches this code.
 */
#include "Game/Gameplay/Operations/DealOps.h"

#include <algorithm>
#include <ctime>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
namespace
{
bool DealListHolds(const PlayerDeals& deals, const std::string& id)
{
    return std::any_of(deals.entries.begin(), deals.entries.end(), [&](const DealEntryRef& e) { return e && e->id == id; });
}

// A uniform draw among the usable offers the list does not hold yet; none when every one is listed.
const BalanceDealOffer* DrawDealOffer(const std::vector<BalanceDealOffer>& offers, const PlayerDeals& deals)
{
    // Holds pointers into offers, so the drawn result is valid only while the caller keeps that
    // vector alive and unchanged.
    std::vector<const BalanceDealOffer*> open;
    for (const BalanceDealOffer& offer : offers)
        if (!DealListHolds(deals, offer.id))
            open.push_back(&offer);
    return open.empty() ? nullptr : CollectionUtil::PickRandom(open);
}
} // namespace

std::vector<BalanceDealOffer> DealOps::UsableOffers(const DealOfferList& pool, bool allowKind13)
{
    std::vector<BalanceDealOffer> usable;
    for (const BalanceDealOffer& offer : pool)
    {
        const ContentDefinition* definition = RewardBuilder::FindDefinition(offer.id);
        // An id without a definition is dropped here, so it can never take up a place in the list.
        if (!definition || (definition->Type == 13 && !allowKind13) || (definition->Type == 6 && offer.amount == 0))
            continue;
        if (std::none_of(usable.begin(), usable.end(), [&](const BalanceDealOffer& u) { return u.id == offer.id; }))
            usable.push_back(offer);
    }
    return usable;
}

void DealOps::Refresh(Player* player, bool replaceUsed)
{
    Player& p = Deref(player);
    PlayerDeals& deals = p.deals;
    const DealSettings& settings = DealSettings::Current();
    const std::vector<BalanceDealOffer> offers = UsableOffers(Core::ServiceRegistry::get_Balance().DealPool, settings.allowKind13);
    // A rebuild sets lastRefresh but raises no event and leaves refreshCounter alone; the
    // replacing path below does the reverse.
    if (!replaceUsed)
    {
        deals.entries.clear();
        // The list grows by one per pass, so each draw excludes the earlier ones. With 3 usable
        // offers and a dealCount of 5, the fourth draw finds nothing, the error is logged and the
        // list stays at 3 entries.
        while (static_cast<int32_t>(deals.entries.size()) < settings.dealCount)
        {
            const BalanceDealOffer* offer = DrawDealOffer(offers, deals);
            if (!offer)
            {
                // A balance without deals offers none; one with too few is a data fault.
                if (!offers.empty())
                    LogError("Deals: the deal pool holds " + std::to_string(offers.size()) + " usable deals for a list of " +
                             std::to_string(settings.dealCount));
                break;
            }
            deals.entries.push_back(std::make_shared<DealEntry>(offer->id, offer->amount));
        }
        // The server clock once the app services are up, the device's before.
        const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
        deals.lastRefresh = clock ? clock->GetUnixTime() : static_cast<int64_t>(std::time(nullptr));
        return;
    }
    bool replaced = false;
    for (DealEntryRef& entry : deals.entries)
    {
        if (!entry || !entry->used)
            continue;
        // The used entry is still in the list during the draw, so a deal is never replaced by
        // itself. When nothing is left to draw, this entry and the used ones after it stay as they
        // are.
        const BalanceDealOffer* offer = DrawDealOffer(offers, deals);
        if (!offer)
            break;
        entry = std::make_shared<DealEntry>(offer->id, offer->amount);
        replaced = true;
    }
    if (!replaced)
        return;
    deals.refreshCounter = 0;
    Deref(ServiceRegistry::get_Events()).RaiseRotatingSlotsRefreshed(player);
}

void DealOps::Publish()
{
    if (!PlayerDeals::RefreshOperation())
        PlayerDeals::RefreshOperation() = &DealOps::Refresh;
}
} // namespace Game
