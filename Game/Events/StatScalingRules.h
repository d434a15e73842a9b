#pragma once
// Turns a character's base power into its maximum health and attack strength:
// separate factors for player-side characters, enemies and bosses, and an extra
// factor on standard floors. Subclasses supply the base power; one rules object
// is current at a time.
#include <memory>

#include "Game/Events/GameEventList.h"

namespace Game
{
class StatScalingRules
{
public:
    // Reads the factors from the balance configuration (the null-reference error
    // when none is loaded) and the bonuses from the content unlocks, once.
    StatScalingRules();
    virtual ~StatScalingRules() = default;

    virtual double GetBaseValue(Character* character) = 0;

    double ScaleHealth(Character* character);
    double ScaleAttack(Character* character);
    // Boss flag first, then enemy flag, else the hero factor.
    double GetHealthFactor(Character* character) const;
    double GetAttackFactor(Character* character) const;

    double HeroHealthFactor, HeroAttackFactor, EnemyHealthFactor, EnemyAttackFactor, BossHealthFactor, BossAttackFactor;
    double HeroHealthBonus, HeroAttackBonus, EnemyHealthBonus, EnemyAttackBonus;

private:
    double Scale(Character* character, double base, bool health);
};

// The balance statics' current rules (none until the start-up installs them).
struct BalanceStatics
{
    static void SetCombatScaling(std::shared_ptr<StatScalingRules> rules);
    static std::shared_ptr<StatScalingRules> GetCombatScaling();
};
} // namespace Game
