#pragma once
// What the configuration's tables read of the gameplay model, answered by the
// characters, prototypes and the player record: the stat descriptors' progress
// records, the encounter rating's hero and reference enemy, a character's perk,
// and the item roll's perks. The gameplay set-up publishes them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Config/LevelTables.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
class IGameEvents;
class LevelRecord;

// The progress counters of a statistics record, field for field in record order.
ProgressRecord ToProgressRecord(const LevelRecord& record);

class GameplayStatFacts final : public IStatFacts
{
public:
    // Each answer is a copy made at the call, kept until the next call of the same kind.
    ProgressRecord* GetPlayerRecord(Player& player) override;
    ProgressRecord* GetActiveCharacterRecord(Player& player) override;
    // Mode runs keep no statistics record yet: none.
    ProgressRecord* GetActiveRunRecord() override { return nullptr; }
    // The active character's state values are its first two state integers.
    int32_t GetActiveCharacterStateA(Player& player) override;
    int32_t GetActiveCharacterStateB(Player& player) override;
    bool HasUnlockId(Player& player, int32_t unlockId) override;
    std::vector<std::string> GetOwnedRunestones(Player& player) override;

private:
    ProgressRecord m_Player, m_Character;
};

class GameplayEncounterFacts final : public IEncounterFacts
{
public:
    RatingInputs GatherRatingInputs(Player& player, int32_t level, bool boss, const std::string& prototype) override;
    bool HasEnemyFlag(const Character& character) override;
    bool HasFlagAfterEnemy(const Character& character) override;
    int32_t GetPrototypeNumber(const Character& character) override;
};

class GameplayCharacterPerkFacts final : public ICharacterPerkFacts
{
public:
    // The prototype's modifier is its perk; its tag names the perk pool.
    bool FindPrototype(const std::string& name, PerkType& perk, int32_t& poolKind) override;
    // The first counter of the player's lifetime record.
    int32_t GetProgressCounter0(Player& player) override;
};

// An item's perk roll: the "item" is the modifier set rolled for it so far.
class GameplayPerkRollFacts final : public IPerkRollFacts
{
public:
    bool ItemHasPerk(const EquipmentItem& item, PerkType type) override;
    bool HasUnlockId(Player& player, UnlockId unlock) override;
    // The player record keeps no requirement records yet: perks with a requirement are not rolled.
    bool HasRequirement(Player& player, PerkRequirement requirement) override;
};

// The item catalogue's groups as the area layouts draw from them: one table per group kind,
// its entries the group's item ids, made again when the catalogue or the group changed.
class GameplayInventoryTables final : public IInventoryTables
{
public:
    // A kind the catalogue has no group of: the missing-key error.
    std::shared_ptr<WeightedTable> GetTypeGroup(int32_t kind) override;
    // The item's definition's least level (the key of the weights by definition value).
    int32_t GetDefinitionValue(const std::string& itemName) override;

private:
    struct Made
    {
        const void* inventory = nullptr;
        std::shared_ptr<WeightedTable> table;
    };
    std::map<int32_t, Made> m_Tables;
};

// The numbered floors of the registry's dungeon levels (read at each call), in floor order.
class GameplayFloorLevels final : public IFloorLevels
{
public:
    // Made again only when the registry or its floor list changed.
    const std::vector<std::string>& LevelKeys() override;
    // An unknown key is the missing-key error.
    bool HasEntries(const std::string& key) override;
    // The floor's fixed-entry mark while the progress walk counts marks.
    bool IsMarked(const std::string& key) override;
    bool CurrentFloorIsModeRun() override;

private:
    const void* m_Registry = nullptr;
    const void* m_Floors = nullptr;
    size_t m_Count = 0;
    std::vector<std::string> m_Keys;
};

// What the balance formulas read of the player record. The active character's
// three progress integers (Int1 to Int3) are the step key, the cost level and the
// level its step sums start from.
class GameplayBalanceFacts final : public IBalanceFacts
{
public:
    // The first counter of the lifetime record plus the active character's.
    int32_t GetProgressCounterSum(Player& player) override;
    int32_t GetFloorNumber(Player& player) override;
    // The record keeps no purchase counters, progress totals, stat modifier or
    // milestone quantities yet: these raise the not-supported error.
    int32_t GetPurchaseCounter(Player& player) override;
    int32_t GetPurchaseLevel(Player& player) override;
    double GetAmountMultiplier(Player* player) override;
    double GetCurrency(Player& player, CurrencyKind kind) override;
    double SumStepValues(Player& player, int32_t bonusLevels, double factor) override;
    int32_t CountAffordableSteps(Player& player, double amount) override;
    double GetStatModifier(Character& character) override;
    bool TryGetProductPrice(const std::string& id, double& price) override;
    double GetProgressQuantity(Player& player, int32_t quantity) override;
};

struct GameplayFacts
{
    // Publishes the facts above, the floor levels, the item stacks' modifier roll, and the main
    // game's cost calculator once the game is ready (on the hub given).
    static void Publish(IGameEvents& events);
};
} // namespace Game
