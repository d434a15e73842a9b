#pragma once
// The loot rolls' view of the game model's player record, the configuration and
// the reward queue, published by the model's operations. Checks the record has
// no data for (forced drops, caps, locked kinds) let everything through; the
// granting service grants a content definition, an inventory item (its bonus
// count rolled for the floor, FloorRollContext) or, as the fallback, an item of
// the inventory drawn at random.
#include <memory>

#include "Game/Gameplay/Floors/FloorRollContext.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemRoller.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Rewards/ContentGrants.h"

namespace Game
{
class PlayerLootFacts final : public ILootFacts
{
public:
    std::optional<ForcedDrop> GetForcedDrop(Player&) override { return std::nullopt; }
    double GetActiveModifier(Player& player, int32_t id) override;
    int32_t GetActiveBonus(Player& player, int32_t id) override;
    int32_t GetFloorNumber(Player& player) override;
    bool CanReceiveItemKind(Player&, const Item&) override { return true; }
    bool IsItemLevelAllowed(Player&, const Item&, int32_t, bool) override { return true; }
    int32_t GetLockedItemKind(Player&) override { return 0; }
    bool IsInLoadout(Player& player, const std::string& id) override;
    bool PassesFeatureCheck(Player& player, int32_t definitionType) override;
    bool CanDropItemKind(Player&, int32_t, bool) override { return true; }
    bool OwnsItemKind(Player&, int32_t) override { return false; }
    // As the interval offer: no interval reward waiting, gameplay not busy, the
    // balance's first floor reached and its interval past the stamp a special drop writes.
    bool IsSpecialDropDue(Player& player) override;
    bool IsSpecialDropHeld(Player&) override { return false; }
    bool IsHeroAvailable(Player& player, const std::string& key) override;
    std::optional<int32_t> GetDefinitionType(const std::string& id) override;
    std::string get_BoostableItemId() override { return std::string(); }
    std::string get_SpecialId() override { return std::string(); }
    bool IsEnabledHero(const std::string& key) override;
    std::string get_DefaultHeroKey() override;
    bool IsSpecialKind(int32_t) override { return false; }
    void GrantById(Reward& reward, const std::string& id, int32_t floorNumber, bool strict, Player& player, int32_t kind,
                   const PopulateContext& context) override;
    void GrantFallback(Reward& reward, int32_t floorNumber, WeightedTable& table, bool strict, Player& player, int32_t kind,
                       const PopulateContext& context) override;
    std::shared_ptr<Reward> NewReward(Player& player) override;
    int32_t GetKind(const Reward& reward) override;
    void SetKindAndLevel(Reward& reward, int32_t kind, int32_t level) override;
    bool HasItems(const Reward& reward) override;
    double GetKind2Total(const Reward& reward) override;
    void AddToRunningTotal(Player& player, double amount) override;
    void StampSpecialDrop(Player& player) override;
    void QueuePending(Player& player, const std::shared_ptr<Reward>& reward) override;
    void GrantNow(Player& player, const std::shared_ptr<Reward>& reward, const std::string& source) override;
};
// What a content grant reads of the record: content definitions are added by
// id; there is no entry table; an item type is allowed unless it repeats the
// last one received (a forced grant allows it); the level cap is the highest
// level an item of the inventory has.
class PlayerContentGrantFacts final : public IContentGrantFacts
{
public:
    bool MatchesDefinition(const std::string& id) override;
    void ApplyDefinition(Reward& reward, const std::string& id, int32_t floorNumber, bool flag, Player& player) override;
    bool MatchesEntry(const std::string&) override { return false; }
    void ApplyEntry(Reward&, const std::string&, int32_t, bool, Player&) override {}
    bool IsItemTypeAllowed(Player& player, ItemType type, bool forced) override;
    int32_t ItemLevelCap() override;
};

// The item rolls' view of the record: every level of an item's span is allowed
// (as the loot's level check allows it), and a stack received is the last kind received.
class PlayerItemRollFacts final : public IItemRollFacts
{
public:
    bool IsItemLevelAllowed(Player&, int32_t, int32_t, bool) override { return true; }
    void RecordReceivedItem(Player& player, const ItemStack& stack) override;
};

// The item picks' view of the record: unlock ids are the record's own; it keeps
// no per-group availability, so every group is available (limited items are
// never picked).
class PlayerItemFacts final : public IItemPlayerFacts
{
public:
    bool IsKindAvailable(Player&, int32_t) override { return true; }
    bool HasUnlockId(Player& player, int32_t unlockId) override;
};

// The floor roll's view of the record: no floor list exempts a floor and no drop
// is forced; the offset spans the created stacks' bonus range.
class PlayerFloorRollFacts final : public IFloorRollFacts
{
public:
    bool IsInSecondFloorList(int32_t) override { return false; }
    int32_t get_RollOffsetMin() override;
    int32_t get_RollOffsetMax() override;
    std::optional<ForcedDrop> GetForcedDrop(Player&) override { return std::nullopt; }
    Character* GetActiveCharacter(Player& player) override;
};
} // namespace Game
