#pragma once
// The markers the base screens put on their buttons when something new can be
// done: a product that became affordable, an item to upgrade or fuse, an
// ability or runestone not looked at yet. Computed from the player record.
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Gameplay/Player/ProductRegistry.h"

namespace Game
{
class Player;
class ItemStack;

class PlayerBadges
{
public:
    // The shop considers the first seven products the player does not own.
    static constexpr int32_t kShopWindow = 7;

    bool flag1 = true, flag2 = true, flag3 = true;
    // True: no new affordable product among the ones the shop shows first.
    bool shopFlag = true;

    explicit PlayerBadges(Player* player);

    bool IsNewAffordable(const ProductEntry& product) const;
    void UpdateShopBadge();
    void MarkAffordableSeen();
    void MarkUnaffordableSeen();
    bool IsSeen(const ProductEntry& product) const;
    bool HasNewRunestones() const;
    int32_t CountUpgradableItems() const;
    bool HasUpgradableItems() const { return CountUpgradableItems() > 0; }
    int32_t CountUpgradableOfType(int32_t itemType) const;
    int32_t GetMaxAffordableSlotUpgrades() const;
    bool IsSlotUpgradeBadgeOn() const;
    int32_t CountFusableItems() const;
    int32_t CountFusableOfType(int32_t itemType) const;
    int32_t CountNewAbilities() const;

    // The badge threshold of slot upgrades and the ability ids the new-ability count looks at.
    static int32_t& SlotUpgradeThreshold();
    static std::vector<int32_t>& WatchedAbilityIds();

private:
    template <class F>
    void ForShopWindow(F&& f) const;
    Player* m_Owner = nullptr;
    OrderedDict<const ProductEntry*, bool> m_SeenProducts;
};
} // namespace Game
