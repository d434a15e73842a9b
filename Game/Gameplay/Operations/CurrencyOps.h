#pragma once
// Currency changes and store purchases. A change is rounded down before it is
// applied and an amount never goes below 0; event 37 carries the requested
// change and the change actually applied, so that listeners that count (the
// statistics, the level-up) never count more than the player got.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Player;

struct CurrencyOps
{
    // The experience currency: reaching the next level's price raises the level.
    static constexpr CurrencyKind kExperience = static_cast<CurrencyKind>(3);
    // Returns the change applied (after rounding down and the floor at 0).
    static double Add(Player* player, CurrencyKind kind, int32_t flag, const std::string& source, CurrencyContext extra, double amount);
    // The level-up step the progression publishes, run after every experience
    // change: while the player can level up it pays the price through Add.
    static std::function<void(Player&)>& LevelUpStep();
    // Count pickups of the amount each for the game model's player, one added at
    // a time, on the horizontal circle of radius 1 about the centre; nothing
    // while a mode run is active. Returns the pickups' places, in order.
    static std::vector<OrvanEngine::Vector3> Scatter(CurrencyKind kind, int32_t count, const std::string& source, OrvanEngine::Vector3 centre, double amount);
};

struct ProductOps
{
    static constexpr CurrencyKind kPriceKind = static_cast<CurrencyKind>(4);
    static void Buy(Player* player, const std::string& productId);
    static void Grant(Player* player, const std::string& productId);
};

// "gain <kind> <amount>": the kind by member name, its first letter upper-cased.
class AddCurrencyOperation final : public IGameOperation
{
public:
    AddCurrencyOperation(std::shared_ptr<Player> player, CurrencyKind kind, double amount) : m_Player(std::move(player)), m_Kind(kind), m_Amount(amount) {}
    explicit AddCurrencyOperation(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::shared_ptr<Player> m_Player;
    CurrencyKind m_Kind;
    double m_Amount;
};

void BuyProductNow(std::shared_ptr<Player> player, std::string productId);
void GrantProductNow(std::shared_ptr<Player> player, std::string productId);
using BuyProductOp = ImmediateOperation<&BuyProductNow, std::shared_ptr<Player>, std::string>;

// "vendor <product>": the game model's player, the product id with its first letter upper-cased.
class GrantProductOp final : public ImmediateOperation<&GrantProductNow, std::shared_ptr<Player>, std::string>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit GrantProductOp(const std::vector<std::string>& words);
};
} // namespace Game
