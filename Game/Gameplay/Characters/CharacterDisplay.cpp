// The texts the hero details menu shows of a character, and strike records.
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// A whole number, halves to even, no grouping.
std::string NumberText(double value) { return ToText(std::nearbyint(value)); }
// value x 100 with a '%' sign; a '+' before a positive value when asked.
std::string PercentText(bool plus, double value)
{
    // Halves go to the even neighbour under the default rounding mode: 0.125 becomes 12.5 and then
    // 12%. The sign is decided on the unrounded value, so with plus set 0.001 still gets a '+'
    // before its rounded 0.
    const double percent = std::nearbyint(value * 100.0);
    return (plus && value > 0 ? "+" : "") + ToText(percent) + "%";
}
// Rounds by scaling: 1.239 becomes 123.9, then 124, then 1.24. How trailing zeros print is left to
// ToText.
std::string TwoDecimals(double value) { return ToText(std::nearbyint(value * 100.0) / 100.0); }
constexpr const char* kUnitKey = "stats.unit.perSecond";
} // namespace

// The keys follow the order of the first seven values of GetStatLines. The eighth value there, the
// comparison, has no key here, so a change to either list must keep the positions aligned.
const std::vector<std::string>& Character::AttackLabels()
{
    static const std::vector<std::string> s{"hero.attack", "hero.attackBonus", "hero.attackStatBonus", "hero.attackRate", "hero.splash", "hero.critChance", "hero.critMultiplier"};
    return s;
}
const std::vector<std::string>& Character::HealthLabels()
{
    // Same order and length as the values of GetHealthLines.
    static const std::vector<std::string> s{"hero.health", "hero.healthBonus", "hero.healthExtra", "hero.healthRegen"};
    return s;
}
const std::vector<std::string>& Character::PowerLabels()
{
    // Same order and length as the eight values of GetPowerLines.
    static const std::vector<std::string> s{"hero.power", "hero.powerBonus", "hero.powerRate", "hero.powerRateBonus",
                                            "hero.powerValue", "hero.powerValueBonus", "hero.gainBonus", "hero.extraBonus"};
    return s;
}

std::vector<std::string> Character::GetStatLines()
{
    // The comparison first: it needs the game model and its player.
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    Character* selected = Deref(CharacterSeams::Owners().get()).GetSelectionCharacter(player);
    // Without a selected character the line falls back to the fixed kNoComparison text, so the
    // list keeps its eight entries either way.
    const std::string comparison = selected ? NumberText(selected->ComputeStat(false)) : std::string(kNoComparison);
    return {NumberText(ComputeStat(false)),
            PercentText(true, GetModifier(122)),
            PercentText(true, GetStatBonus(StatKind::Attack)),
            TwoDecimals(GetAttackRate(false)),
            PercentText(false, GetSplashFraction(false)),
            PercentText(false, GetCritChance(false)),
            PercentText(false, GetCritMultiplier(false)),
            comparison};
}

std::vector<std::string> Character::GetHealthLines()
{
    return {NumberText(GetMaxHealth(false)), PercentText(true, GetModifier(123)), PercentText(true, GetModifier(20)), PercentText(false, GetModifier(137))};
}

std::vector<std::string> Character::GetPowerLines()
{
    // The reference is held in a local so that the service stays alive while s is used below.
    OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    StateService& s = Deref(state);
    // Appended directly to the number, so any space between the two must come from the localized
    // text itself.
    const std::string unit = LocalizedText::Get(kUnitKey);
    return {NumberText(GetEquipmentStatTotal(false)),
            PercentText(true, GetModifier(124)),
            TwoDecimals(s.GetValueFor(*this)) + unit,
            PercentText(true, GetModifier(127)),
            TwoDecimals(s.GetValue()) + unit,
            PercentText(true, GetModifier(126)),
            PercentText(true, GetModifier(125)),
            PercentText(true, GetModifier(42))};
}

// Reads the tuning at the moment of construction and hands over to the constructor below, which
// takes the same values explicitly.
AttackStrike::AttackStrike(Character& source)
    : AttackStrike(source, CharacterSeams::Tuning().StrikeCount, CharacterSeams::Tuning().StrikeAmountFactor, CharacterSeams::Tuning().StrikeFirstValue,
                   CharacterSeams::Tuning().StrikeSecondValue)
{
}

// The amount is worked out once, here: a stat of 200 with a factor of 1.5 passes on 300. It uses
// ComputeStat(true), whereas the menu lines above use ComputeStat(false), so the two figures need
// not agree.
AttackStrike::AttackStrike(Character& source, int32_t count, float amountFactor, float first, float second)
    : StrikeRecord(&source, source.get_Transform(), count, kAttackKind, source.ComputeStat(true) * amountFactor, first, second)
{
}
} // namespace Game
