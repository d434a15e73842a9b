#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"

namespace Game
{
bool CharacterStatFormula::IsAdditive(StatKind stat)
{
    const int32_t s = static_cast<int32_t>(stat);
    if (s < 0 || s > 13)
        ThrowKeyNotFound("The given key '" + std::to_string(s) + "' was not present in the dictionary.");
    return stat == StatKind::CritChance;
}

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

double CharacterStatFormula::Apply(Character& c, StatKind stat, bool includeBuffs, bool includeBonuses, double base)
{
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
    bonus += Effect161(c, includeBuffs, includeBonuses, stat == StatKind::MaxHealth, CharacterSeams::Tuning().EffectHealthBonus);
    if (IsAdditive(stat))
        return scaled + bonus;
    if (scaled == 0)
        return bonus;
    return scaled + scaled * bonus;
}

float CharacterStatFormula::ApplyFloat(Character& c, StatKind stat, bool includeBuffs, bool includeBonuses, float base)
{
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

double CharacterStatFormula::ApplyModifierOnly(IModifierSource& c, int32_t id, double value)
{
    return value + value * static_cast<double>(c.GetModifier(id));
}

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

CharacterStatFormula::Gain CharacterStatFormula::ScaleByModifier126(Character& c, double x)
{
    const double b = c.GetModifier(126);
    Gain g;
    g.factor = CharacterSeams::Tuning().SecondFactor;
    g.total = (b * x + x) * g.factor;
    return g;
}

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
        const double amount = static_cast<double>(r.Entry.value) * source.GetEquipmentStatTotal(true);
        Character::Buffs().ApplyEffect(target, r.Entry.id, r.Entry.id, source, duration, amount);
    }
}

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
