#pragma once
// Ascension: the player starts again from a lower floor and keeps lasting
// rewards. The floor reached and the run's rewards go into the statistics and
// the pending reward, the hero is made anew from the starting template but
// keeps its abilities, name and statistics, and the equipment and the rewards'
// items and amounts are worked out again for the new start floor. Event 60.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/BalanceConfig.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
class Reward;

// The ascension's values and formulas; the balance section holds their numbers.
struct AscensionRules
{
    // The key a reward takes when its own is not in a key table.
    static constexpr const char* kDefaultKey = BalanceConfig::kAscensionDefaultKey;
    // The coins the player keeps through an ascension.
    static double KeptAmount(const Player& player);
    // Grows with every ascension done.
    static double Multiplier(const Player& player);
    // What an ascension now scores: the pending rewards' kind-5 total and the
    // hero's bonus value, times the multiplier, rounded down.
    static double Payout(const Player& player);
    // Where the player starts again when no floor is asked for (at least 1).
    static int32_t StartFloor(const Player& player);
    // Copies an item stack should hold for the start floor.
    static int32_t ItemCount(const Player& player, int32_t itemKind, int32_t startFloor, double perFloor);
    // A kind-2 reward amount for the floor number reached and the best item's
    // copies (the running sum of the amounts before it is not used by this game).
    static double Kind2Amount(int32_t bestItemCount, const Player& player, int32_t floorNumberReached, const std::string& key, double runningSum);
    static double Kind5Amount(const Player& player, const std::string& key);
    // The reward's own key when the table has it, else the default key.
    static std::string KeyFor(const Reward& reward, bool kind2);
};

struct AscensionOps
{
    // No start floor: the player's own (AscensionRules::StartFloor); a given one
    // also marks the ascension as targeted.
    static void Ascend(Player* player, std::optional<int32_t> startFloor);
    static constexpr const char* kLogPrefix = "Ascension: ";
};

class AscendOperation final : public IGameOperation
{
public:
    AscendOperation(std::shared_ptr<Player> player, std::optional<int32_t> startFloor) : m_Player(std::move(player)), m_StartFloor(startFloor) {}
    static constexpr int32_t kLargestConsoleStartFloor = 100000;
    // Console form: the game model's player; word 1, when typed, the start floor (1 to the
    // largest above, else the argument error with the usage).
    explicit AscendOperation(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::shared_ptr<Player> m_Player;
    std::optional<int32_t> m_StartFloor;
};
} // namespace Game
