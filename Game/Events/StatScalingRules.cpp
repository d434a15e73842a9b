/*
 * Computes maximum health and attack as base value times a role factor, rounded down, then times a
 * bonus on standard floors, and at least 1. ScaleHealth and ScaleAttack take the base from the
 * subclass and share Scale. The current rules object is kept in one process-wide slot behind
 * BalanceStatics.
 */
#include "Game/Events/StatScalingRules.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/ContentUnlocks.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
StatScalingRules::StatScalingRules()
{
    // The values are copied, so a later change of configuration or unlocks reaches only rules
    // objects built after it.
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

namespace
{
// Without the gameplay's character facts (a character made for a rating, outside a floor) the
// character's own enemy mark decides; such a character is no boss.
bool ScaledAsBoss(const Character& c)
{
    const std::shared_ptr<ICharacterFacts>& facts = GameplaySeams::Characters();
    return facts && facts->IsBoss(c);
}

bool ScaledAsEnemy(const Character& c)
{
    const std::shared_ptr<ICharacterFacts>& facts = GameplaySeams::Characters();
    return facts ? facts->IsEnemy(c) : c.IsEnemy;
}
} // namespace

double StatScalingRules::GetHealthFactor(Character* character) const
{
    const Character& c = Deref(character);
    // Boss is tested first because a character may be marked both boss and enemy.
    return ScaledAsBoss(c) ? BossHealthFactor : ScaledAsEnemy(c) ? EnemyHealthFactor : HeroHealthFactor;
}

double StatScalingRules::GetAttackFactor(Character* character) const
{
    const Character& c = Deref(character);
    return ScaledAsBoss(c) ? BossAttackFactor : ScaledAsEnemy(c) ? EnemyAttackFactor : HeroAttackFactor;
}

// GetBaseValue runs before Scale checks the pointer, so subclasses are the first to meet a null
// character.
double StatScalingRules::ScaleHealth(Character* character) { return Scale(character, GetBaseValue(character), true); }
double StatScalingRules::ScaleAttack(Character* character) { return Scale(character, GetBaseValue(character), false); }

double StatScalingRules::Scale(Character* character, double base, bool health)
{
    const Character& c = Deref(character);
    // Rounded down before the bonus, so the final value may be fractional: base 101 with factor
    // 1.5 gives 151, and a bonus of 1.5 makes it 226.5.
    double value = std::floor(base * (health ? GetHealthFactor(character) : GetAttackFactor(character)));
    if (Deref(ServiceRegistry::get_Game()).IsStandardFloor())
    {
        // The boss flag plays no part here.
        const bool enemy = ScaledAsEnemy(c);
        value *= health ? (enemy ? EnemyHealthBonus : HeroHealthBonus) : (enemy ? EnemyAttackBonus : HeroAttackBonus);
    }
    // NaN is passed through on purpose: std::max(1.0, NaN) would return 1.0 and hide it. A value
    // of 0.4 or below zero becomes 1.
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
// Returns a shared pointer by value, so a caller keeps its rules alive even if others are
// installed meanwhile.
std::shared_ptr<StatScalingRules> BalanceStatics::GetCombatScaling() { return CurrentScaling(); }
} // namespace Game
