/*
 * Sells units of a mode entry for gems and turns them into pending rewards. Purchase refuses bad
 * input and unknown keys before it touches the balance, then charges, records the units and queues
 * the rewards in one pass. The catalogue behind it is replaceable; the built-in one logs tracking
 * and reporting calls instead of carrying them out.
 */
#include "Game/Gameplay/Operations/ModePurchase.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
namespace
{
constexpr CurrencyKind kPurchaseKind = static_cast<CurrencyKind>(2);
} // namespace

std::shared_ptr<IModePurchaseCatalog>& IModePurchaseCatalog::Current()
{
    // Starts with the built-in catalogue, so purchases find one even if no other was set.
    static std::shared_ptr<IModePurchaseCatalog> current = std::make_shared<BuiltInModePurchaseCatalog>();
    return current;
}

void BuiltInModePurchaseCatalog::Track(Player&, const std::string& key, int32_t count, int32_t current)
{
    Log("Mode purchase: no tracking service; " + std::to_string(count) + " of " + key + " at count " + std::to_string(current) + " not tracked");
}

std::shared_ptr<RewardModifierChoice> BuiltInModePurchaseCatalog::BuildModifierChoice(Player&, int32_t entries)
{
    Log("Mode purchase: no modifier choice service; a choice of " + std::to_string(entries) + " entries is left empty");
    // An empty choice is returned rather than null, so the reward still gets an object.
    return std::make_shared<RewardModifierChoice>();
}

void BuiltInModePurchaseCatalog::ReportPurchase(Player&, int32_t count, double price)
{
    Log("Mode purchase: no purchase tracking; " + std::to_string(count) + " bought for " + std::to_string(price) + " gems not reported");
}

void ModeOps::Purchase(Player* player, const std::string& key, int32_t count, double price)
{
    Player& p = Deref(player);
    // A count or price no screen can offer would pay gems back or fill the pending list without end.
    if (count < 1 || count > ModePurchase::kMaxUnits || !std::isfinite(price) || price < 0)
    {
        LogError("Mode purchase: " + std::to_string(count) + " units for " + ToText(price) + " gems is no purchase; nothing is taken");
        return;
    }
    ModeRunRecord* entry = p.modeState.TryGetEntry(key);
    if (!entry)
    {
        LogError("Mode purchase: the mode state holds no entry " + key);
        return;
    }
    IModePurchaseCatalog& catalog = Deref(IModePurchaseCatalog::Current().get());
    // Read before the purchase is added, and kept as a copy. With a count of 2 and three units
    // bought, the tracking call and all three modifier choices receive 2.
    const std::optional<int32_t> current = catalog.FindCount(key);
    if (!current)
    {
        LogError("Mode purchase: the content catalogue has no entry " + key);
        return;
    }
    // A price equal to the balance is accepted: 50 gems pay a price of 50.
    if (price > p.GetCurrency(kPurchaseKind))
        LogError("Mode purchase: the price is more than the player's gems");
    else
    {
        // The price covers the whole purchase and is taken once, as a negative amount; it is not
        // multiplied by the count.
        CurrencyOps::Add(&p, kPurchaseKind, 0, std::string(), CurrencyContext{}, -price);
        if (catalog.IsTracking())
            catalog.Track(p, key, count, *current);
        catalog.AddPurchased(p, key, count);
        for (int32_t i = 0; i < count; ++i)
        {
            // Each unit gets its own reward object, so three units add three entries to the
            // player's list.
            auto reward = std::make_shared<Reward>();
            reward->origin = ModePurchase::kRewardOrigin;
            reward->originRef = catalog.OriginRef(p);
            reward->type = ModePurchase::kRewardType;
            reward->modifierChoice = catalog.BuildModifierChoice(p, *current);
            p.rewards.push_back(reward);
        }
        catalog.ReportPurchase(p, count, price);
    }
    // Raised for a refused price as well: the shop shows the outcome.
    Deref(ServiceRegistry::get_Events()).RaiseModeEntryBought(&p, entry, count, price);
}

void PurchaseModeEntryNow(std::shared_ptr<Player> player, std::string key, int32_t count, double price)
{
    ModeOps::Purchase(player.get(), key, count, price);
}
} // namespace Game
