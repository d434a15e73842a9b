#pragma once
// What the event-side gameplay classes (the stat scaling rules, the character
// perk list, the movement effect, goals and the goal keeper) need of the
// classes of later subsystems: the smallest interfaces those subsystems
// implement, and where they are published. An interface nobody has published
// yet reads as the null-reference error where a rule needs it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class GoalList;

// The gameplay model: the player and the current floor state (gameplay core).
class IGameModel
{
public:
    virtual ~IGameModel() = default;
    virtual Player* get_Player() = 0;
    // Whether the current floor state is a standard floor; the null-reference
    // error when there is no floor state.
    virtual bool IsStandardFloor() = 0;
    // The floor being played; none before the first floor entry.
    virtual FloorState* get_CurrentFloor() { return nullptr; }
};

// The effect service's effect operation: (character, object or none, flag, flag, effect id).
class IEffectService
{
public:
    virtual ~IEffectService() = default;
    virtual void PlayEffect(Character* character, AnyObject source, bool first, bool second, int32_t effectId) = 0;
};

// The characters' facts these classes read (gameplay core).
class ICharacterFacts
{
public:
    virtual ~ICharacterFacts() = default;
    virtual bool IsEnemy(const Character& character) = 0;
    virtual bool IsBoss(const Character& character) = 0;
    // The character's mover's movement routine with the parameter; null without a mover.
    virtual OrvanEngine::Enumerator CreateMoveRoutine(Character& character, int32_t parameter) = 0;
};

// The player record's goal state (player record).
class IPlayerGoals
{
public:
    virtual ~IPlayerGoals() = default;
    virtual GoalList& GetGoals(Player& player) = 0;
    virtual bool HasGoalFlag(const Player& player) = 0;
    virtual void SetGoalFlag(Player& player) = 0;
    virtual bool NeedsGoalReassignment(const Player& player) = 0;
    // Progress counter above 1, or every id of the content unlocks' completion list owned.
    virtual bool IsPastStart(const Player& player) = 0;
    // The goal lists of the promotion event entries, in the collection's order.
    virtual std::vector<GoalList*> GetPromotionGoalLists(Player& player) = 0;
};

// The balance configuration's members these classes read.
class IBalanceConfig
{
public:
    virtual ~IBalanceConfig() = default;
    virtual double get_HeroHealthFactor() const = 0;
    virtual double get_HeroAttackFactor() const = 0;
    virtual double get_EnemyHealthFactor() const = 0;
    virtual double get_EnemyAttackFactor() const = 0;
    virtual double get_BossHealthFactor() const = 0;
    virtual double get_BossAttackFactor() const = 0;
    // The cap of a goal's claim wait, and the switch that turns the cap off.
    virtual int64_t get_Setting185() const = 0;
    virtual bool get_Setting191() const = 0;
    // The spawn slot panel marks a slot seen before setting up its cell (no new marker shows).
    virtual bool get_SpawnSlotsSeenFirst() const = 0;
    // The number of completions that finishes the player's goal list.
    virtual int32_t GetCountForPlayer(Player* player) = 0;
    // Whether the cycle table flags the name (its goals stay assigned).
    virtual bool IsNameFlagged(const std::string& name) = 0;
};

// The stat descriptor table (what a goal measures).
class IStatDescriptors
{
public:
    virtual ~IStatDescriptors() = default;
    // False when no descriptor has that name; else the descriptor's progress
    // (current value out) from start towards start + target.
    virtual bool TryGetProgress(const std::string& key, Player* player, double& current, double start, double target, float& progress) = 0;
};

// The goal operations (game operations): they raise the goal events.
class IGoalOps
{
public:
    virtual ~IGoalOps() = default;
    virtual void Assign(Player* player, Goal* goal) = 0;
    virtual void Complete(Player* player, Goal* goal, bool flag) = 0;
    // A mission goal that reached its target, found by the goal keeper.
    virtual void FinishReached(Player*, Goal*) {}
};

// What a goal adds to a reward (player record's reward).
class IRewardParts
{
public:
    virtual ~IRewardParts() = default;
    virtual void AddItem(Reward& reward, Player* player, const std::string& key) = 0;
    virtual void AddAmount(Reward& reward, CurrencyKind kind, double amount) = 0;
};

// The perk catalogue's character perks.
class IPerkCatalog
{
public:
    virtual ~IPerkCatalog() = default;
    // 0 when the character is entitled to none.
    virtual int32_t PickCharacterPerk(Player* player, const std::string& prototypeKey) = 0;
    virtual float GetFloatSetting(int32_t perkId) = 0;
};

// The app services: the server-adjusted clock and the configuration provider.
class IAppServices
{
public:
    virtual ~IAppServices() = default;
    virtual int64_t GetUnixTime() = 0;
    // Whether a game configuration is current.
    virtual bool HasConfig() = 0;
};

// What the balance formulas read of the player and its characters (player record, characters).
class IBalanceFacts
{
public:
    virtual ~IBalanceFacts() = default;
    // The player's progress counter plus its active character's.
    virtual int32_t GetProgressCounterSum(Player& player) = 0;
    virtual int32_t GetFloorNumber(Player& player) = 0;
    virtual int32_t GetPurchaseCounter(Player& player) = 0;
    virtual int32_t GetPurchaseLevel(Player& player) = 0;
    virtual double GetAmountMultiplier(Player* player) = 0;
    virtual double GetCurrency(Player& player, CurrencyKind kind) = 0;
    // The step sums of the active character's modifiers: the sum over its
    // levels raised by `bonusLevels` with the factor, and the steps an amount buys.
    virtual double SumStepValues(Player& player, int32_t bonusLevels, double factor) = 0;
    virtual int32_t CountAffordableSteps(Player& player, double amount) = 0;
    // The character's stat modifier (the stat scaling is (1 + modifier) x value x scale).
    virtual double GetStatModifier(Character& character) = 0;
    // A product's store price; false for an id the product registry lacks.
    virtual bool TryGetProductPrice(const std::string& id, double& price) = 0;
    // A progress quantity (0 to 14, the milestone table's order) of the player's
    // record plus its active character's.
    virtual double GetProgressQuantity(Player& player, int32_t quantity) = 0;
};

// The dungeon levels' registry: its ordered keys and what each floor holds (floors).
class IFloorLevels
{
public:
    virtual ~IFloorLevels() = default;
    virtual const std::vector<std::string>& LevelKeys() = 0;
    virtual bool HasEntries(const std::string& key) = 0;
    virtual bool IsMarked(const std::string& key) = 0;
    // Whether the current floor state belongs to a mode run (the null-reference
    // error without a game model).
    virtual bool CurrentFloorIsModeRun() = 0;
};

// The player's inventory as the area layouts draw from it (player record).
class IInventoryTables
{
public:
    virtual ~IInventoryTables() = default;
    // The inventory's weighted table of an item type (the same object each time).
    virtual std::shared_ptr<WeightedTable> GetTypeGroup(int32_t kind) = 0;
    // The first integer value of the named item's definition (a missing item: the null-reference error).
    virtual int32_t GetDefinitionValue(const std::string& itemName) = 0;
};

// The progress counters the player, each character and a mode run keep
// (gameplay model); the stat descriptors read them.
struct ProgressRecord
{
    int32_t Counter1 = 0;
    double Total1 = 0;
    int32_t Counter2 = 0, Counter3 = 0, Counter4 = 0, Counter5 = 0;
    std::map<std::string, int32_t> CountsByName;
    int32_t KindCounts[3] = {};   // kinds 1, 2, 3
    std::map<int32_t, int32_t> CountsByIndex;
    int32_t Counter6 = 0;
    double Total2 = 0;
    std::map<std::string, double> AmountsByName;
};

// What the stat descriptors read of the player, its characters and the mode state.
class IStatFacts
{
public:
    virtual ~IStatFacts() = default;
    // Null when there is none (the readers raise the null-reference error).
    virtual ProgressRecord* GetPlayerRecord(Player& player) = 0;
    virtual ProgressRecord* GetActiveCharacterRecord(Player& player) = 0;
    virtual ProgressRecord* GetActiveRunRecord() = 0;
    // The active character's state values A and B (the null-reference error without one).
    virtual int32_t GetActiveCharacterStateA(Player& player) = 0;
    virtual int32_t GetActiveCharacterStateB(Player& player) = 0;
    virtual bool HasUnlockId(Player& player, int32_t unlockId) = 0;
    // The names of the runestones the player owns, in the collection's order.
    virtual std::vector<std::string> GetOwnedRunestones(Player& player) = 0;
};

// Where the owning subsystems publish these interfaces.
struct GameplaySeams
{
    static std::shared_ptr<ICharacterFacts>& Characters();
    static std::shared_ptr<IPlayerGoals>& Players();
    static std::shared_ptr<IBalanceConfig>& Balance();
    static std::shared_ptr<IStatDescriptors>& StatDescriptors();
    static std::shared_ptr<IGoalOps>& GoalOps();
    static std::shared_ptr<IRewardParts>& Rewards();
    static std::shared_ptr<IPerkCatalog>& Perks();
    static std::shared_ptr<IAppServices>& AppServices();
    static std::shared_ptr<IBalanceFacts>& BalanceFacts();
    static std::shared_ptr<IFloorLevels>& FloorLevels();
    static std::shared_ptr<IInventoryTables>& Inventory();
    static std::shared_ptr<IStatFacts>& StatFacts();
    // Every entry back to none.
    static void Clear();
};
} // namespace Game
