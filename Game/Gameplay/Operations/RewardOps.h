#pragma once
// Handing a reward's contents to the player, in one fixed order: currencies,
// items, runestones, the timer, character values, experience, item lines,
// follow-up rewards and mode modifiers, then event 47. Also the player's
// level-up paid in experience, the timers a reward starts and the tiers of a
// keyed track the player claims.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
class Character;
class Reward;
enum class TimedEffectKind : int32_t;

// What the grant reads of the configuration beside the balance.
struct RewardRules
{
    // A runestone the player has already is paid as 5 x its bonus value of kind 4.
    static bool& ConvertDuplicateRunestones();
    // One experience step is floor(level price x this factor).
    static double& ExperienceGrantFactor();
    // A reward from this source opens the second offer gate.
    static std::string& OfferGateSourceId();
    // Back to the defaults.
    static void Reset();
};

struct RewardOps
{
    static constexpr int32_t kConvertedType = 6;
    static constexpr int32_t kConvertibleType = 7;
    // The reward's contents to the player; a null target means the active character.
    static void Grant(Player* player, Reward* reward, bool removeFromList, const std::string& source, Character* target);
    // A reward of type 7 becomes type 6 holding a floor-scaled kind-1 amount; anything else stays.
    static void Convert(Player* player, Reward* reward, int32_t targetType);
    // The kind-1 amount a converted reward holds for a floor number; unset: the balance's floor amount.
    static std::function<double(Player&, int32_t floorNumber)>& ConvertedAmount();

    static constexpr double kTestPendingAmount = 100;
    // A pending reward to test with: 100 of kind 4 on the pending reward when it
    // holds none, or a new pending reward of 100 when there is none; nothing
    // while the menus open or close one.
    static void AddTestPendingReward(Player* player);
    // A test chest: a pending reward holding the chest amount of floor 50 when the
    // model's player has none, and Energy content dropped at the active character.
    static void SpawnTestChest();
};

struct LevelOps
{
    // Pays the current level's price in experience and raises the level up to the
    // cap, then buys what further levels the rest affords; the ability slots whose skill unlocks at the new level become pending,
    // and a level that opens none counts as a spare level.
    static void LevelUp(Player* player, int32_t reason);
    // The level-up step CurrencyOps runs after experience changes: level-ups one
    // after another while the experience reaches the current level's price, the
    // price is above 0 and the level is below the cap.
    static void LevelUpWhileAffordable(Player& player);
    // True while a level-up pays its price: the experience it takes is the level's, not a loss.
    static bool IsLevellingUp();
};

struct TimerOps
{
    static void Start(Player* player, TimedEffectKind kind, const std::string& text);
    // Takes the stored timer of the kind off the player and raises event 63; nothing when none is stored.
    static void Clear(Player* player, TimedEffectKind kind);
};

struct TierOps
{
    static constexpr const char* kClaimSource = "TierClaim";
    // Track key -> the currency kind the track pays.
    static OrderedDict<std::string, int32_t>& Tracks();
    // Tier -> the amount the tier pays.
    static std::map<int32_t, double>& TierAmounts();
    // Grants the tier's amount once: a tier at or below the one claimed for the
    // key before only logs a warning and returns 0.
    static double Claim(Player* player, const std::string& key, int32_t tier, bool quiet);
    // Sets or adds the tier in the second tier table.
    static void Record(Player* player, const std::string& key, int32_t tier);
};

void GrantRewardNow(std::shared_ptr<Player> player, std::shared_ptr<Reward> reward, int32_t removeFromList, std::string source);
void ConvertRewardNow(std::shared_ptr<Player> player, std::shared_ptr<Reward> reward, int32_t targetType);
void ClaimTierNow(std::shared_ptr<Player> player, std::string key, int32_t tier, bool quiet);
void LevelUpNow(std::shared_ptr<Player> player, int32_t reason);
// The game model's player's test reward (the console form takes no words).
void AddTestPendingRewardNow();
using AddTestPendingRewardOp = ImmediateOperation<&AddTestPendingRewardNow>;
void StartTimerNow(std::shared_ptr<Player> player, TimedEffectKind kind, std::string text);

using GrantRewardOp = ImmediateOperation<&GrantRewardNow, std::shared_ptr<Player>, std::shared_ptr<Reward>, int32_t, std::string>;
using ConvertRewardOp = ImmediateOperation<&ConvertRewardNow, std::shared_ptr<Player>, std::shared_ptr<Reward>, int32_t>;
using ClaimTierOp = ImmediateOperation<&ClaimTierNow, std::shared_ptr<Player>, std::string, int32_t, bool>;

// Console form: the game model's player, reason 1.
class LevelUpOperation final : public ImmediateOperation<&LevelUpNow, std::shared_ptr<Player>, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit LevelUpOperation(const std::vector<std::string>& words);
};

// Console form: the kind by member name, its first letter upper-cased; no text.
class StartTimerOp final : public ImmediateOperation<&StartTimerNow, std::shared_ptr<Player>, TimedEffectKind, std::string>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit StartTimerOp(const std::vector<std::string>& words);
};

// The game model's player, shared so that an operation may hold it while it waits.
std::shared_ptr<Player> OperationModelPlayer();

class SpawnTestChestOp final : public ImmediateOperation<&RewardOps::SpawnTestChest>
{
public:
    SpawnTestChestOp() = default;
    explicit SpawnTestChestOp(const std::vector<std::string>&) {}
};
} // namespace Game
