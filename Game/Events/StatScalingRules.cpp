#include "Game/Events/StatScalingRules.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/ContentUnlocks.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
StatScalingRules::StatScalingRules()
{
    const IBalanceConfig& balance = Deref(GameplaySeams::Balance());
    HeroHealthFactor = balance.get_HeroHealthFactor();
    HeroAttackFactor = balance.get_HeroAttackFactor();
    EnemyHealthFactor = balance.get_EnemyHealthFactor();
    EnemyAttackFactor = balance.get_EnemyAttackFactor();
    BossHealthFactor = balance.get_BossHealthFactor();
    BossAttackFactor = balance.get_BossAttackFactor();
    HeroHealthBonus = ContentUnlocks::FractionE;
    HeroAttackBonus = ContentUnlocks::FractionF;
    EnemyHealthBonus = ContentUnlocks::FractionC;
    EnemyAttackBonus = ContentUnlocks::FractionD;
}

double StatScalingRules::GetHealthFactor(Character* character) const
{
    ICharacterFacts& facts = Deref(GameplaySeams::Characters());
    const Character& c = Deref(character);
    return facts.IsBoss(c) ? BossHealthFactor : facts.IsEnemy(c) ? EnemyHealthFactor : HeroHealthFactor;
}

double StatScalingRules::GetAttackFactor(Character* character) const
{
    ICharacterFacts& facts = Deref(GameplaySeams::Characters());
    const Character& c = Deref(character);
    return facts.IsBoss(c) ? BossAttackFactor : facts.IsEnemy(c) ? EnemyAttackFactor : HeroAttackFactor;
}

double StatScalingRules::ScaleHealth(Character* character) { return Scale(character, GetBaseValue(character), true); }
double StatScalingRules::ScaleAttack(Character* character) { return Scale(character, GetBaseValue(character), false); }

double StatScalingRules::Scale(Character* character, double base, bool health)
{
    const Character& c = Deref(character);
    double value = std::floor(base * (health ? GetHealthFactor(character) : GetAttackFactor(character)));
    if (Deref(ServiceRegistry::get_Game()).IsStandardFloor())
    {
        // The boss flag plays no part here.
        const bool enemy = Deref(GameplaySeams::Characters()).IsEnemy(c);
        value *= health ? (enemy ? EnemyHealthBonus : HeroHealthBonus) : (enemy ? EnemyAttackBonus : HeroAttackBonus);
    }
    return std::isnan(value) ? value : std::max(1.0, value);
}

namespace
{
std::shared_ptr<StatScalingRules>& CurrentScaling()
{
    // Never destroyed: readers may run while the process exits.
    static auto* rules = new std::shared_ptr<StatScalingRules>();
    return *rules;
}
} // namespace

void BalanceStatics::SetCombatScaling(std::shared_ptr<StatScalingRules> rules) { CurrentScaling() = std::move(rules); }
std::shared_ptr<StatScalingRules> BalanceStatics::GetCombatScaling() { return CurrentScaling(); }
} // namespace Game
