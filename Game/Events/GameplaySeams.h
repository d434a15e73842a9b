#pragma once
// What the event-side gameplay classes (the stat scaling rules, the character
// perk list, the movement effect, goals and the goal keeper) need of the
// classes of later subsystems: the smallest interfaces those subsystems
// implement, and where they are published. An interface nobody has published
// yet reads as the null-reference error where a rule needs it.
#include <cstdint>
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
    // Every entry back to none.
    static void Clear();
};
} // namespace Game
