#pragma once
// Loot: the weighted drop tables of a loot kind rolled for the player into a
// reward (FloorOps::Populate), one table of a defeated enemy or a chest rolled,
// booked and announced with event 46 (LootOps::DropAt), and a hero rolled among
// those the player may have (LootOps::RollHero). Tables are fitted to the
// player for one roll and back to their configured weights after it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/AreaLayouts.h"
#include "Game/Gameplay/Floors/FloorRollContext.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Character;
class CharacterPrototypeRegistry;
class Inventory;
class Item;
class Player;
class Reward;

// The loot kind and player one population fills for; made when the caller has none.
struct PopulateContext
{
    int32_t Kind = 0;
    Player* PlayerRecord = nullptr;
};

// What the loot rolls read of the player record, the configuration and the
// rewards, and the granting service they grant through.
class ILootFacts
{
public:
    virtual ~ILootFacts() = default;
    // Player record.
    virtual std::optional<ForcedDrop> GetForcedDrop(Player& player) = 0;
    // The active character's modifier and bonus count of an id (0 without an active character).
    virtual double GetActiveModifier(Player& player, int32_t id) = 0;
    virtual int32_t GetActiveBonus(Player& player, int32_t id) = 0;
    virtual int32_t GetFloorNumber(Player& player) = 0;
    virtual bool CanReceiveItemKind(Player& player, const Item& item) = 0;
    virtual bool IsItemLevelAllowed(Player& player, const Item& item, int32_t floorNumber, bool strict) = 0;
    virtual int32_t GetLockedItemKind(Player& player) = 0;
    virtual bool IsInLoadout(Player& player, const std::string& id) = 0;
    // The player's check paired with a definition type (11, 5, 9, 13, 8, 12); true for other types.
    virtual bool PassesFeatureCheck(Player& player, int32_t definitionType) = 0;
    virtual bool CanDropItemKind(Player& player, int32_t kind, bool strict) = 0;
    virtual bool OwnsItemKind(Player& player, int32_t kind) = 0;
    virtual bool IsSpecialDropDue(Player& player) = 0;
    virtual bool IsSpecialDropHeld(Player& player) = 0;
    virtual bool IsHeroAvailable(Player& player, const std::string& key) = 0;
    // Configuration: the type of an id's content definition (none without one),
    // the boostable item, the special entry's id, the enabled heroes, the default hero.
    virtual std::optional<int32_t> GetDefinitionType(const std::string& id) = 0;
    virtual std::string get_BoostableItemId() = 0;
    virtual std::string get_SpecialId() = 0;
    virtual bool IsEnabledHero(const std::string& key) = 0;
    virtual std::string get_DefaultHeroKey() = 0;
    virtual bool IsSpecialKind(int32_t kind) = 0;
    // The granting service.
    virtual void GrantById(Reward& reward, const std::string& id, int32_t floorNumber, bool strict, Player& player, int32_t kind,
                           const PopulateContext& context) = 0;
    virtual void GrantFallback(Reward& reward, int32_t floorNumber, WeightedTable& table, bool strict, Player& player, int32_t kind,
                               const PopulateContext& context) = 0;
    // Rewards: a new one with the player's fields, its kind and level, its items
    // and kind-2 total, and where a dropped reward goes.
    virtual std::shared_ptr<Reward> NewReward(Player& player) = 0;
    virtual int32_t GetKind(const Reward& reward) = 0;
    virtual void SetKindAndLevel(Reward& reward, int32_t kind, int32_t level) = 0;
    virtual bool HasItems(const Reward& reward) = 0;
    virtual double GetKind2Total(const Reward& reward) = 0;
    virtual void AddToRunningTotal(Player& player, double amount) = 0;
    virtual void StampSpecialDrop(Player& player) = 0;
    virtual void QueuePending(Player& player, const std::shared_ptr<Reward>& reward) = 0;
    // The source names where the items came from (event 38's listeners tell a floor's clear apart).
    virtual void GrantNow(Player& player, const std::shared_ptr<Reward>& reward, const std::string& source) = 0;

    // Published by the player record; none: the null-reference error where it is read.
    static std::shared_ptr<ILootFacts>& Current();
};


struct LootOps
{
    static constexpr int32_t kHeroBoostModifier = 67;
    static constexpr int32_t kHeroBoostItemKind = 11;
    static constexpr int32_t kSpecialHeldItemKind = 7;
    // The grant source of a drop granted at once; a floor's clear content grants with the clear's.
    static constexpr const char* kLootSource = "loot";
    static std::shared_ptr<Reward> DropAt(const TableRef& table, Player* player, const NullableText& forcedId, int32_t level, double x, double y,
                                          double z);
    static void FillReward(Reward& reward, const std::string& id, Player& player, const TableRef& table, int32_t level, const PopulateContext* context);
    static std::string RollHero(const TableRef& table, Player* player);
    static void AdjustForDrop(const TableRef& table, Player& player);
    // The drops the content words and the layout sets reach: every layout set's
    // entry a content kind; that kind, Energy and Ticket each with a table whose
    // entries are content definitions, items of the inventory or character prototypes; a listed
    // kind instead a group of the inventory with items in it.
    static std::vector<std::string> CheckDropTables(const AreaLayouts& layouts, const Inventory* inventory,
                                                    const CharacterPrototypeRegistry* prototypes);
};

class PopulateOperation final : public IGameOperation
{
public:
    PopulateOperation(int32_t kind, std::shared_ptr<Player> player, bool strict, std::shared_ptr<Reward> reward, std::shared_ptr<std::vector<int32_t>> excluded)
        : m_Kind(kind), m_Player(std::move(player)), m_Reward(std::move(reward)), m_Excluded(std::move(excluded)), m_Strict(strict)
    {
    }
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_Kind;
    std::shared_ptr<Player> m_Player;
    std::shared_ptr<Reward> m_Reward;
    std::shared_ptr<std::vector<int32_t>> m_Excluded;
    bool m_Strict;
};

class DropLootOperation final : public IGameOperation
{
public:
    DropLootOperation(TableRef table, std::shared_ptr<Player> player, NullableText forcedId, float x, float y, float z)
        : m_Player(std::move(player)), m_X(x), m_Y(y), m_Z(z), m_Table(std::move(table)), m_ForcedId(std::move(forcedId))
    {
    }
    OrvanEngine::Enumerator Run() override;

private:
    std::shared_ptr<Player> m_Player;
    float m_X, m_Y, m_Z;
    TableRef m_Table;
    NullableText m_ForcedId;
};

class RollHeroOperation final : public IGameOperation
{
public:
    RollHeroOperation(TableRef table, std::shared_ptr<Player> player) : m_Table(std::move(table)), m_Player(std::move(player)) {}
    OrvanEngine::Enumerator Run() override;

private:
    TableRef m_Table;
    std::shared_ptr<Player> m_Player;
};
} // namespace Game
