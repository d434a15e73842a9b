/*
 * Prices upgrades, either from a short fixed table or from a geometric formula fed by the balance
 * section, and finds the floor definition that matches the player's progress.
 * InstallForModelPlayer puts a calculator for the model's player into the shared slot behind
 * Current. GetCost then reads the player's flags and record, and the model's current floor, on
 * each call, so a price can change without a new calculator.
 */
#include "Game/Gameplay/Characters/UpgradeCostCalculator.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
CostCalculator::CostCalculator()
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    Growth = balance.SeriesGrowth;
    DefaultFactor = balance.PriceFactor;
}

double CostCalculator::GeometricCost(double f, int32_t p) const
{
    // The divisor requires Growth to differ from 1. With f = 1, g = 2 and p = 3 the result is 7,
    // the sum 1 + 2 + 4; p = 0 gives 0.
    const double g = Growth;
    return std::pow(f, p) * (std::pow(g, p) - 1) / (g - 1);
}

std::shared_ptr<CostCalculator>& CostCalculator::Current()
{
    // Allocated once and not deleted, so the slot stays usable while other statics are destroyed
    // at exit.
    static auto* current = new std::shared_ptr<CostCalculator>();
    return *current;
}

const double (&UpgradeCostCalculator::FixedPrices())[kFixedPriceLevels]
{
    // Early levels are cheap and round; past level 20 the geometric cost takes over.
    static const double prices[kFixedPriceLevels] = {0, 10, 20, 35, 50, 75, 100, 130, 170, 220, 280, 350, 430, 520, 620, 740, 880, 1040, 1220, 1420, 1650};
    return prices;
}

std::function<std::optional<double>(const FloorState&)>& UpgradeCostCalculator::RunPriceFactor()
{
    static auto* factor = new std::function<std::optional<double>(const FloorState&)>();
    return *factor;
}

double UpgradeCostCalculator::GetCost(const UpgradeEntry& entry)
{
    Player& player = Deref(m_Player.get());
    const int32_t p = player.HasFlag(kFirstPriceFlag) ? 1 : entry.Level;
    // The record's third counter after its five totals: the completed levels.
    if (p >= 0 && p <= 20 && entry.FixedPrice && player.levelRecord.CompletedCount <= 0)
        return FixedPrices()[p];
    double f = DefaultFactor;
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    // The run's factor replaces the default only on a mode-run floor, with a function installed
    // that returns a value.
    if (model && model->currentFloor && model->currentFloor->modeRun)
        if (const auto& runFactor = RunPriceFactor())
            if (std::optional<double> run = runFactor(*model->currentFloor))
                f = *run;
    return GeometricCost(f, p);
}

int32_t UpgradeCostCalculator::GetLevelNumber() const { return std::max(Deref(m_Player.get()).GetFloorIndex(false) + 1, 1); }

std::shared_ptr<FloorDefinition> UpgradeCostCalculator::GetLevelEntry() const
{
    const int32_t number = GetLevelNumber();
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    if (!levels || levels->get_Floors().empty())
        return nullptr;
    const auto& floors = levels->get_Floors();
    // The number is at least 1, so the subtraction cannot wrap. With 5 floors, number 8 picks
    // index 4.
    return floors[std::min(static_cast<size_t>(number - 1), floors.size() - 1)];
}

void UpgradeCostCalculator::InstallForModelPlayer()
{
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    // Without a model or player the slot keeps what it held; otherwise any calculator installed
    // earlier is replaced.
    if (model && model->player)
        CostCalculator::Current() = std::make_shared<UpgradeCostCalculator>(model->player);
}
} // namespace Game
