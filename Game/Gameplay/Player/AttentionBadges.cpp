/*
 * Answers from the player record which buttons deserve a marker. The shop marker is a stored
 * result: the constructor and both marking methods end by recomputing it from the products' seen
 * marks and what the player can afford, so a change of money or purchases leaves it as it was
 * until UpdateShopBadge runs again. The item, slot, ability and runestone answers are worked out
 * afresh on each call and go through the owner.
 */
#include "Game/Gameplay/Player/AttentionBadges.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
int32_t BadgeItemType(const ItemStack& item) { return static_cast<int32_t>(Deref(item.get_Item().get()).Type); }
} // namespace

int32_t& PlayerBadges::SlotUpgradeThreshold()
{
    static int32_t s_Threshold = 3;
    return s_Threshold;
}

std::vector<int32_t>& PlayerBadges::WatchedAbilityIds()
{
    static std::vector<int32_t> s_Ids;
    return s_Ids;
}

// Each product of the current catalogue starts unseen, keyed by the address of its entry. The
// badge update at the end already asks the player's purchases, so these must be usable by the time
// this runs.
PlayerBadges::PlayerBadges(Player* player) : m_Owner(player)
{
    if (const Products* products = Products::Current())
        for (const ProductEntryRef& product : products->get_All())
            m_SeenProducts.Set(product.get(), false);
    UpdateShopBadge();
}

// A product without a mark counts as unseen, just like one marked false.
bool PlayerBadges::IsSeen(const ProductEntry& product) const
{
    const bool* seen = m_SeenProducts.TryGet(&product);
    return seen && *seen;
}

bool PlayerBadges::IsNewAffordable(const ProductEntry& product) const
{
    if (IsSeen(product))
        return false;
    return Deref(m_Owner).purchases.CanAfford(product.id);
}

// The first seven products the player does not own, in catalogue order; f
// returns false to stop early.
template <class F>
void PlayerBadges::ForShopWindow(F&& f) const
{
    const Products* products = Products::Current();
    if (!products)
        return;
    int32_t counted = 0;
    for (const ProductEntryRef& product : products->get_All())
    {
        // Owned products are passed over before the count: with ten products and the first two
        // owned, the window is the third to the ninth.
        if (Deref(m_Owner).purchases.IsOwned(product->id))
            continue;
        if (!f(*product))
            return;
        if (++counted >= kShopWindow)
            return;
    }
}

// One new product is enough, so the walk stops at the first. With an empty window or no catalogue
// found stays false, and shopFlag becomes true: nothing new.
void PlayerBadges::UpdateShopBadge()
{
    bool found = false;
    ForShopWindow([&](const ProductEntry& product) {
        found = IsNewAffordable(product);
        return !found;
    });
    shopFlag = !found;
}

void PlayerBadges::MarkAffordableSeen()
{
    ForShopWindow([&](const ProductEntry& product) {
        if (Deref(m_Owner).purchases.CanAfford(product.id))
            m_SeenProducts.Set(&product, true);
        // Going on after a hit lets the whole window be marked, not just its first affordable
        // product.
        return true;
    });
    UpdateShopBadge();
}

// Takes seen marks away, despite its name.
void PlayerBadges::MarkUnaffordableSeen()
{
    // Unaffordable ones count as new again once they become affordable.
    ForShopWindow([&](const ProductEntry& product) {
        if (!Deref(m_Owner).purchases.CanAfford(product.id))
            m_SeenProducts.Set(&product, false);
        return true;
    });
    UpdateShopBadge();
}

bool PlayerBadges::HasNewRunestones() const { return Deref(m_Owner).runestones.CountUnseen() > 0; }

// Type 0 stands for any type. Each item is tested against the full amount of money, so a result of
// 3 means that each of the three could be upgraded, not that the money covers them together.
int32_t PlayerBadges::CountUpgradableOfType(int32_t itemType) const
{
    Player& owner = Deref(m_Owner);
    Character& active = Deref(owner.get_ActiveCharacter());
    const double money = owner.GetCurrency(static_cast<CurrencyKind>(1));
    int32_t n = 0;
    for (const EquipmentSlotRef& slot : active.get_EquipmentList())
    {
        const ItemStack* item = slot ? slot->Stack.get() : nullptr;
        if (!item || (itemType != 0 && BadgeItemType(*item) != itemType))
            continue;
        n += PlayerRules::CanUpgradeItem(owner, item, money) ? 1 : 0;
    }
    return n;
}

int32_t PlayerBadges::CountUpgradableItems() const { return CountUpgradableOfType(0); }

// The best single slot, not a sum: counts of 2, 0 and 4 give 4. An empty slot counts 0.
int32_t PlayerBadges::GetMaxAffordableSlotUpgrades() const
{
    Player& owner = Deref(m_Owner);
    Character& active = Deref(owner.get_ActiveCharacter());
    const double money = owner.GetCurrency(static_cast<CurrencyKind>(1));
    int32_t best = 0;
    // Equipment slots 1 to 3 are the slot kinds after the first.
    for (int32_t slot = 1; slot <= 3; ++slot)
    {
        const ItemStackRef item = active.GetEquippedInSlot(static_cast<EquipmentSlotKind>(slot - 1));
        const int32_t count = item ? PlayerRules::CountAffordableUpgrades(owner, slot, PlayerRules::GetItemCostLevel(owner, *item), item->UpgradeLevel, money) : 0;
        best = std::max(best, count);
    }
    return best;
}

// With the starting threshold of 3, a best slot of 2 upgrades leaves the badge off and 3 turns it
// on.
bool PlayerBadges::IsSlotUpgradeBadgeOn() const { return GetMaxAffordableSlotUpgrades() >= SlotUpgradeThreshold(); }

// Looks through the secondary list as well as the equipment, unlike the upgrade count. Type 0
// again takes any type.
int32_t PlayerBadges::CountFusableOfType(int32_t itemType) const
{
    Character& active = Deref(Deref(m_Owner).get_ActiveCharacter());
    int32_t n = 0;
    auto count = [&](const ItemStack* item) {
        if (item && (itemType == 0 || BadgeItemType(*item) == itemType))
            n += PlayerRules::CanFuseItem(item) ? 1 : 0;
    };
    for (const EquipmentSlotRef& slot : active.get_EquipmentList())
        count(slot ? slot->Stack.get() : nullptr);
    for (const ItemStackRef& item : active.get_SecondaryList())
        count(item.get());
    return n;
}

int32_t PlayerBadges::CountFusableItems() const { return CountFusableOfType(0); }

int32_t PlayerBadges::CountNewAbilities() const
{
    const Player& owner = Deref(m_Owner);
    // The list is checked first, so the active character is not asked for while the player has
    // none.
    const Character* active = owner.characters.empty() ? nullptr : owner.get_ActiveCharacter();
    if (!active)
        return 0;
    int32_t n = 0;
    for (int32_t id : WatchedAbilityIds())
    {
        bool unseenAbility = false;
        for (const AbilityEntryRef& ability : active->Abilities)
            if (ability && ability->Slot == id && !ability->Seen)
                unseenAbility = true;
        // An id adds at most 1, even with both an unseen ability and unseen runestones. While the
        // watched list is empty the result is 0.
        n += unseenAbility || owner.runestones.CountUnseenForAbility(id) > 0 ? 1 : 0;
    }
    return n;
}
} // namespace Game
