/*
 * Computes a character's effective stats by scaling a base and adding summed bonuses, and turns
 * modifiers into effects on a target. Apply serves the double stats and ApplyFloat the float ones.
 * Each takes a one-pass route when bonuses count and the character reads a single modifier set,
 * and otherwise asks the character one question at a time. Both routes spell out the same rules,
 * so a bonus changed in one must be changed in the other, or the result depends on the route
 * taken.
 */
#include <array>
#include <limits>
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
// An additive stat takes its bonus as points, the others as a share of the base: a crit chance of
// 0.05 with a bonus of 0.1 becomes 0.15, not 0.055. Values outside 0 to 13 raise the missing-key
// error instead of counting as not additive.
bool CharacterStatFormula::IsAdditive(StatKind stat)
{
    const int32_t s = static_cast<int32_t>(stat);
    if (s < 0 || s > 13)
        ThrowKeyNotFound("The given key '" + std::to_string(s) + "' was not present in the dictionary.");
    return stat == StatKind::CritChance;
}

// The ids here are repeated in MultiplierId for the one-pass route, so the two switches have to
// agree.
double CharacterStatFormula::GetMultiplier(Character& c, StatKind stat)
{
    switch (stat)
    {
    case StatKind::MaxHealth: return static_cast<double>(1.0f + c.GetModifier(123));
    case StatKind::Attack: return static_cast<double>(1.0f + c.GetModifier(122));
    case StatKind::SkillPower: return static_cast<double>(1.0f + c.GetModifier(124));
    default: return 1.0;
    }
}

namespace
{
// Effect 161 adds its bonus once: from the buff service when buffs count, else
// from the character's own modifier.
float Effect161(Character& c, bool includeBuffs, bool includeBonuses, bool applies, float value)
{
    if (!applies)
        return 0.0f;
    if (includeBuffs && Character::Buffs().HasEffect(c, 161))
        return value;
    if (includeBonuses && c.GetTotalBonus(161) > 0)
        return value;
    return 0.0f;
}
} // namespace

namespace
{
// Marks an unused slot in the id arrays. The code below skips such a slot's sum instead of
// counting on it being zero.
constexpr int32_t kNoId = std::numeric_limits<int32_t>::min();
int32_t MultiplierId(StatKind stat)
{
    switch (stat)
    {
    case StatKind::MaxHealth: return 123;
    case StatKind::Attack: return 122;
    case StatKind::SkillPower: return 124;
    default: return kNoId;
    }
}

// An enemy's or a companion's stat reads one modifier set: one pass over it
// gathers every sum and count the formula asks for, where the general path
// below scans it once per question. Same sums, added in the same order.
double ApplyFromOneSet(Character& c, const ModifierSet& set, StatKind stat, bool includeBuffs, double base)
{
    const bool enemy = c.IsEnemy;
    // The asked ids: the multiplier, up to three more for the stat, 129, 161.
    std::array<int32_t, 6> ids{MultiplierId(stat), kNoId, kNoId, kNoId, 129, 161};
    // Slots are read by position: 0 is the multiplier, 1 to 3 are bonus sums, 4 and 5 are used as
    // counts. Slots 1 to 3 follow the order in which Apply adds the same ids, because float sums
    // can round differently in another order.
    if (stat == StatKind::MaxHealth && enemy)
        ids[1] = 152;
    else if (stat == StatKind::Attack)
        ids = {ids[0], enemy ? 155 : kNoId, 151, kNoId, 129, 161};
    else if (stat == StatKind::SkillPower)
        ids = {ids[0], 139, enemy ? 155 : kNoId, enemy ? 150 : kNoId, 129, 161};
    float bonus = 0;
    if (includeBuffs)
        bonus += Character::Buffs().GetStatBonus(c, stat);
    const auto g = set.GatherForStat(static_cast<int32_t>(stat), ids);
    const double scaled = (ids[0] == kNoId ? 1.0 : static_cast<double>(1.0f + g.sums[0])) * base;
    bonus += g.stat;
    for (size_t i = 1; i <= 3; ++i)
        if (ids[i] != kNoId)
            bonus += g.sums[i];
    // Owning 129 is a yes or no question: three of them add the tuning bonus once, just as one
    // does.
    if (g.counts[4] >= 1)
    {
        if (stat == StatKind::Attack)
            bonus += CharacterSeams::Tuning().BonusAttack;
        else if (stat == StatKind::MaxHealth)
            bonus += CharacterSeams::Tuning().BonusHealth;
    }
    float effect = 0.0f;
    if (stat == StatKind::MaxHealth && ((includeBuffs && Character::Buffs().HasEffect(c, 161)) || g.counts[5] > 0))
        effect = CharacterSeams::Tuning().EffectHealthBonus;
    bonus += effect;
    if (CharacterStatFormula::IsAdditive(stat))
        return scaled + bonus;
    // A share of zero would be zero, so with nothing to scale the bonus itself becomes the value.
    // Otherwise a base of 100 with a multiplier sum of 0.2 and a bonus of 0.1 gives 120 + 12 =
    // 132.
    if (scaled == 0)
        return bonus;
    return scaled + scaled * bonus;
}

float ApplyFloatFromOneSet(Character& c, const ModifierSet& set, StatKind stat, bool includeBuffs, float base)
{
    const bool enemy = c.IsEnemy;
    // The asked ids: 153, 21 (move speed) or 136 (attack rate), and 161.
    std::array<int32_t, 3> ids{kNoId, kNoId, 161};
    // For any other stat the first two slots stay empty, and only the stat's own bonus is added
    // from the set.
    if (stat == StatKind::MoveSpeed)
        ids = {enemy ? 153 : kNoId, 21, 161};
    else if (stat == StatKind::AttackRate)
        ids = {enemy ? 153 : kNoId, 136, 161};
    float bonus = 0;
    if (includeBuffs)
        bonus += Character::Buffs().GetStatBonus(c, stat);
    const auto g = set.GatherForStat(static_cast<int32_t>(stat), ids);
    bonus += g.stat;
    if (stat == StatKind::MoveSpeed)
    {
        if (enemy)
            bonus += g.sums[0];
        bonus += g.sums[1];
    }
    else if (stat == StatKind::AttackRate)
    {
        // The bonus grows as health is lost: at a health fraction of 0.25 a sum of 0.4 adds 0.75 *
        // 0.4 = 0.3, and at full health it adds nothing.
        if (g.counts[1] >= 1)
            bonus += (1.0f - c.get_HealthFraction()) * g.sums[1];
        if (enemy)
            bonus += g.sums[0];
    }
    float effect = 0.0f;
    if (stat == StatKind::AttackRate && ((includeBuffs && Character::Buffs().HasEffect(c, 161)) || g.counts[2] > 0))
        effect = CharacterSeams::Tuning().EffectAttackRateBonus;
    bonus += effect;
    if (CharacterStatFormula::IsAdditive(stat))
        return bonus + base;
    if (base == 0)
        return bonus;
    return bonus * base + base;
}
} // namespace

double CharacterStatFormula::Apply(Character& c, StatKind stat, bool includeBuffs, bool includeBonuses, double base)
{
    // The shortcut is open only when bonuses are wanted, because ApplyFromOneSet adds the set's
    // sums without asking.
    if (includeBonuses)
        if (const ModifierSet* set = c.GetSingleModifierSet())
            return ApplyFromOneSet(c, *set, stat, includeBuffs, base);
    // The multiplier counts even when includeBonuses is false; that flag governs only the added
    // bonuses.
    const double scaled = GetMultiplier(c, stat) * base;
    float bonus = 0;
    if (includeBuffs)
        bonus += Character::Buffs().GetStatBonus(c, stat);
    if (includeBonuses)
    {
        bonus += c.GetStatBonus(stat);
        if (stat == StatKind::MaxHealth && c.IsEnemy)
            bonus += c.GetModifier(152);
        else if (stat == StatKind::Attack)
        {
            if (c.IsEnemy)
                bonus += c.GetModifier(155);
            bonus += c.GetModifier(151);
        }
        else if (stat == StatKind::SkillPower)
        {
            bonus += c.GetModifier(139);
            if (c.IsEnemy)
            {
                bonus += c.GetModifier(155);
                bonus += c.GetModifier(150);
            }
        }
        if (c.GetTotalBonus(129) >= 1)
        {
            if (stat == StatKind::Attack)
                bonus += CharacterSeams::Tuning().BonusAttack;
            else if (stat == StatKind::MaxHealth)
                bonus += CharacterSeams::Tuning().BonusHealth;
        }
    }
    // Stands outside the bonus block because the buff service alone can grant this effect. The
    // flags are passed on so that each source is asked only when it counts.
    bonus += Effect161(c, includeBuffs, includeBonuses, stat == StatKind::MaxHealth, CharacterSeams::Tuning().EffectHealthBonus);
    if (IsAdditive(stat))
        return scaled + bonus;
    if (scaled == 0)
        return bonus;
    return scaled + scaled * bonus;
}

float CharacterStatFormula::ApplyFloat(Character& c, StatKind stat, bool includeBuffs, bool includeBonuses, float base)
{
    if (includeBonuses)
        if (const ModifierSet* set = c.GetSingleModifierSet())
            return ApplyFloatFromOneSet(c, *set, stat, includeBuffs, base);
    float bonus = 0;
    if (includeBuffs)
        bonus += Character::Buffs().GetStatBonus(c, stat);
    if (includeBonuses)
    {
        bonus += c.GetStatBonus(stat);
        if (stat == StatKind::MoveSpeed)
        {
            if (c.IsEnemy)
                bonus += c.GetModifier(153);
            bonus += c.GetModifier(21);
        }
        else if (stat == StatKind::AttackRate)
        {
            // Here 136 is added before 153, while move speed takes 153 first. ApplyFloatFromOneSet
            // keeps both orders, so the float sums match.
            if (c.GetTotalBonus(136) >= 1)
                bonus += (1.0f - c.get_HealthFraction()) * c.GetModifier(136);
            if (c.IsEnemy)
                bonus += c.GetModifier(153);
        }
    }
    bonus += Effect161(c, includeBuffs, includeBonuses, stat == StatKind::AttackRate, CharacterSeams::Tuning().EffectAttackRateBonus);
    if (IsAdditive(stat))
        return bonus + base;
    if (base == 0)
        return bonus;
    return bonus * base + base;
}

// Grows the value by one modifier's sum and nothing else: 50 with a sum of 0.2 becomes 60. It
// needs only a modifier source, not a whole character.
double CharacterStatFormula::ApplyModifierOnly(IModifierSource& c, int32_t id, double value)
{
    return value + value * static_cast<double>(c.GetModifier(id));
}

// Modifier 125 enlarges x first, and the category sum, 159 and optionally 42 then take their share
// of the enlarged amount. With x 100, 125 at 0.1 and the others totalling 0.5, base is 110, bonus
// 55 and total 165 at a factor of 1. The bonus is stored before the factor, so at another factor
// it is not the part contained in total.
CharacterStatFormula::Gain CharacterStatFormula::ComputeGain(Character& c, int32_t category, bool with42, double x)
{
    const double d = c.GetModifier(125);
    float f = c.GetModifierValueE(category) + c.GetModifier(159);
    if (with42)
        f += c.GetModifier(42);
    const double base = d * x + x;
    Gain g;
    g.bonus = base * static_cast<double>(f);
    g.factor = CharacterSeams::Tuning().GainFactor;
    g.total = (base + g.bonus) * g.factor;
    return g;
}

// Sets only factor and total; bonus keeps the value Gain starts with.
CharacterStatFormula::Gain CharacterStatFormula::ScaleByModifier126(Character& c, double x)
{
    const double b = c.GetModifier(126);
    Gain g;
    g.factor = CharacterSeams::Tuning().SecondFactor;
    g.total = (b * x + x) * g.factor;
    return g;
}

// Works in double throughout, unlike its float counterpart for 127: x 200 with a sum of 0.25 gives
// 250.
double CharacterStatFormula::ScaleByModifier102(IModifierSource& s, double x)
{
    const double b = s.GetModifier(102);
    return b * x + x;
}

float CharacterStatFormula::ScaleByModifier127(IModifierSource& s, float x)
{
    const float b = s.GetModifier(127);
    return b * x + x;
}

void CharacterStatFormula::ApplyModifierEffects(Character& source, Character& target, int32_t id)
{
    // A copy: an effect call may collect again and clear the shared list.
    const std::vector<ModifierRecord> entries = CharacterEffects::Collect(source, id);
    for (const ModifierRecord& r : entries)
    {
        const float duration = ModifierDefinitions::Require(r.Entry.id).Duration;
        // Each record is applied by itself, so two records of one id make two calls, each with its
        // own value times the source's equipment total.
        const double amount = static_cast<double>(r.Entry.value) * source.GetEquipmentStatTotal(true);
        Character::Buffs().ApplyEffect(target, r.Entry.id, r.Entry.id, source, duration, amount);
    }
}

// Every call returns the same list, emptied and refilled, so the result is good only until the
// next call. A caller that runs other game code while iterating has to copy it first. Clearing
// keeps the capacity, which spares most calls an allocation.
const std::vector<ModifierRecord>& CharacterEffects::Collect(Character& c, int32_t id)
{
    static auto* shared = [] {
        auto* list = new std::vector<ModifierRecord>();
        list->reserve(8);
        return list;
    }();
    shared->clear();
    static_cast<IModifierSource&>(c).CollectModifiers(id, *shared);
    return *shared;
}
} // namespace Game
