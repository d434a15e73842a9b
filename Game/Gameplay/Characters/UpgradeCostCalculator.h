#pragma once
// Upgrade prices. The balance tables hold one current calculator: the main
// game's, made for the player once the game is ready; a mode may install its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Game
{
class Player;
class FloorState;
class FloorDefinition;

// An upgrade whose next level is priced.
struct UpgradeEntry
{
    int32_t Level = 0;
    bool FixedPrice = false;
};

class CostCalculator
{
public:
    // Reads the balance section's growth and default price factor.
    CostCalculator();
    virtual ~CostCalculator() = default;
    virtual double GetCost(const UpgradeEntry& entry) = 0;
    // f^p (g^p - 1) / (g - 1).
    double GeometricCost(double f, int32_t p) const;

    double Growth = 0;
    double DefaultFactor = 1;

    // None until one is installed.
    static std::shared_ptr<CostCalculator>& Current();
};

class UpgradeCostCalculator final : public CostCalculator
{
public:
    // Holders of this flag pay every upgrade as its first level.
    static constexpr const char* kFirstPriceFlag = "upgrades.firstPrice";
    static constexpr int32_t kFixedPriceLevels = 21;

    explicit UpgradeCostCalculator(std::shared_ptr<Player> player) : m_Player(std::move(player)) {}
    // Levels up to 20 with the fixed-price flag take the fixed table while the
    // player's record has completed nothing; everything else the geometric cost.
    double GetCost(const UpgradeEntry& entry) override;
    // The floor number the per-level balance entry is read for: max(floor index + 1, 1).
    int32_t GetLevelNumber() const;
    // The dungeon registry's floor of that number, the last one past its list;
    // none without a registry or floors.
    std::shared_ptr<FloorDefinition> GetLevelEntry() const;

    static const double (&FixedPrices())[kFixedPriceLevels];
    // The price factor of the current floor's mode run; none: the default factor.
    static std::function<std::optional<double>(const FloorState&)>& RunPriceFactor();
    // Installs the main game's calculator for the game model's player.
    static void InstallForModelPlayer();

private:
    std::shared_ptr<Player> m_Player;
};
} // namespace Game
