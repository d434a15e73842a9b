// What the record's parts read of the record that owns them: its currencies,
// its queued rewards and pending keys, its selected upgrade card, its capped level.
#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Generic/CollectionUtil.h"

namespace Game
{
bool PlayerPurchases::CanAfford(const std::string& id) const
{
    if (IsOwned(id))
        return false;
    // The scaled price of the balance, the price taken from this catalogue.
    const ProductEntry& product = *Deref(Products::Current()).Get(id);
    const double price = std::max(std::floor(product.price * Core::ServiceRegistry::get_Balance().PriceFactor), 1.0);
    return price <= Deref(m_Owner).GetCurrency(static_cast<CurrencyKind>(4));
}

bool SelectionList::IsUnlocked(const std::string& key) const
{
    if (Contains(key))
        return true;
    const UpgradeCardSettings::Entry* entry = UpgradeCardSettings::Find(key);
    return entry && PlayerRules::GetCappedLevel(Deref(m_Owner)) >= entry->unlockLevel;
}

NullableText SelectionList::GetCompleteMark(const Player* player, const std::string& key)
{
    const UpgradeCard* card = Deref(player).upgradeCards.Find(key);
    if (card && card->IsMaxed(true))
        return std::string(kCompleteMark);
    return std::nullopt;
}

bool RunestoneCollection::OwnerHolds(const Player& owner, const std::string& id)
{
    for (const RewardRef& reward : owner.rewards)
        if (reward && std::find(reward->runestoneIds.begin(), reward->runestoneIds.end(), id) != reward->runestoneIds.end())
            return true;
    return std::find(owner.pendingKeys.begin(), owner.pendingKeys.end(), id) != owner.pendingKeys.end();
}

const UpgradeCard* RunestoneCollection::SelectedCardOf(const Player& owner) { return owner.upgradeCards.get_Current(); }

void RunestoneRules::AddToReward(Reward& reward, const std::string& id, Player* player)
{
    const RunestoneDefinition* candidate = &Deref(RunestoneCatalog::FindEntry(id));
    const RunestoneCollection& collection = Deref(player).runestones;
    const int32_t group = candidate->Kind;
    if (collection.Contains(candidate->Name))
    {
        // Re-rolling within the group until a missing one comes up is a uniform
        // pick among the missing ones: drawn at once, it needs no unbounded loop.
        std::vector<const RunestoneDefinition*> missing;
        for (const auto& [name, definition] : RunestoneCatalog::Definitions())
            if (definition.Kind == group && !collection.Contains(name))
                missing.push_back(&definition);
        if (!missing.empty())
            candidate = CollectionUtil::PickRandom(missing);
    }
    reward.runestoneIds.push_back(candidate->Name);
}
} // namespace Game
