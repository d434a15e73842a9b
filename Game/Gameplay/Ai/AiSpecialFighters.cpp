/*
 * Drives two enemy fighters that break off ordinary attacks to use a special ability. The
 * constructors read the ability from the prototype's texts and pick an attacker by AI type. After
 * that, Tick advances the timers, while Act lets the chooser go first and then either uses the
 * ability or hands the pass to the attacker, not both. Describe parses the same kind of texts
 * without a character, to give the ability's localized line.
 */
#include "Game/Gameplay/Ai/AiSpecialFighters.h"

#include <algorithm>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
SpecialFighterTuning& SpecialFighterTuning::Current()
{
    // One mutable instance shared by all summoners; Act reads it afresh, so a change takes effect
    // on their next pass.
    static SpecialFighterTuning tuning;
    return tuning;
}

namespace
{
const std::vector<std::string>& SpecialTextsOf(Character& c) { return Deref(c.Prototype.get()).SpecialParameters; }
} // namespace

SpecialParameters SpecialParameters::Parse(const std::vector<std::string>& texts, bool withPerks)
{
    SpecialParameters p;
    // An empty first text still holds its place, so the perks start at the second text whether or
    // not an ability is named.
    if (!texts.empty() && !texts[0].empty())
        p.abilityKind = static_cast<int32_t>(ParseEnumText<SkillKind>(texts[0]));
    // Without perks the further texts are not parsed at all, so a wrong name among them raises
    // nothing.
    if (withPerks)
        for (size_t i = 1; i < texts.size(); ++i)
            if (!texts[i].empty())
                p.perkTypes.push_back(static_cast<int32_t>(ParseEnumText<PerkType>(texts[i])));
    return p;
}

AiBehaviourRef MakeSpecialAttacker(Character* c)
{
    // An AI type without a case of its own fights in melee, so the result is not null.
    switch (Deref(Deref(c).Prototype.get()).AiType)
    {
    case 15: return std::make_unique<RangedAttacker>(c);
    case 16: return std::make_unique<MixedAttacker>(c);
    case 18: return std::make_unique<AbilityCaster>(c, AiTuning::kHunterCasterAbility);
    default: return std::make_unique<MeleeAttacker>(c);
    }
}

namespace
{
bool SpecialTargetInRange(Character& c) { return c.Target && AiWorld::IsInReach(c, *c.Target); }
} // namespace

SummonerFighter::SummonerFighter(Character* c) : AiBehaviour(c), chooser(c)
{
    Character& ch = Deref(c);
    const SpecialParameters p = SpecialParameters::Parse(SpecialTextsOf(ch), true);
    abilityKind = p.abilityKind;
    perkTypes = p.perkTypes;
    attacker = MakeSpecialAttacker(c);
    // The perks become the character's own modifiers here, once per constructed fighter.
    for (int32_t perk : perkTypes)
        ch.OwnModifiers.Add(perk, ModifierDefinitions::GetFloatSetting(perk));
    // The first wait comes from the definition's Value2; later ones come from the character's
    // ability cooldown, read in Act.
    specialCooldown.Restart(TuningConfig::GetDefinition(static_cast<SkillKind>(abilityKind)).Value2);
}

int32_t SummonerFighter::UsedKind(int32_t abilityKind, const std::vector<int32_t>& perkTypes)
{
    // With kind 11, no perks or a list holding 112 gives 21, while a list of only other perks
    // leaves 11. Kind 20 stays 20 even with 112.
    const bool upgrade = perkTypes.empty() || std::find(perkTypes.begin(), perkTypes.end(), 112) != perkTypes.end();
    return abilityKind == 11 && upgrade ? 21 : abilityKind;
}

void SummonerFighter::Tick(float elapsed)
{
    Character& c = Self();
    // The cooldown stands still while the summoner is disabled or has no target in reach, and goes
    // on from there afterwards.
    if (!AiWorld::IsDisabled(c) && SpecialTargetInRange(c))
        specialCooldown.Tick(elapsed);
    chooser.Tick(elapsed);
    attacker->Tick(elapsed);
}

void SummonerFighter::Act(float elapsed)
{
    chooser.Act(elapsed);
    Character& c = Self();
    const bool ready = specialCooldown.get_IsFinished();
    // Only kind 20 heeds the limit. The count includes the summoner itself if it bears the enemy
    // flag: at a limit of 5, it summons beside three other active enemies but not beside four.
    const bool trigger = abilityKind == kSummonKind ? ready && AiWorld::CountActiveCharacters() < SpecialFighterTuning::Current().summonMaxActive : ready;
    if (!trigger)
    {
        attacker->Act(elapsed);
        return;
    }
    // Read before the use, so nothing the use changes can affect this wait. It is asked for the
    // configured kind, 11 even where 21 is used.
    const float cooldown = c.GetAbilityCooldown(abilityKind);
    AiActions::Use(c, UsedKind(abilityKind, perkTypes), nullptr, -1);
    specialCooldown.Restart(cooldown);
}

std::string SummonerFighter::Describe(const std::vector<std::string>& texts)
{
    const SpecialParameters p = SpecialParameters::Parse(texts, true);
    if (p.abilityKind == 0)
        return "";
    if (p.abilityKind == 18)
        return LocalizedText::Get("enemy.special.summon_swarm");
    if (p.abilityKind == 20)
        return LocalizedText::Get("enemy.special.summon_guard");
    const std::string ability = LocalizedText::Get(TuningConfig::GetDefinition(static_cast<SkillKind>(p.abilityKind)).Text1);
    if (p.perkTypes.empty())
        return LocalizedText::Get("enemy.special.summon") + " " + ability;
    // One perk that is unknown or belongs to another ability blanks the whole description.
    for (int32_t perk : p.perkTypes)
    {
        const ModifierDefinition* d = ModifierDefinitions::Find(perk);
        if (!d || d->AbilityKind != p.abilityKind)
            return "";
    }
    return LocalizedText::Get("enemy.special.summon_perk") + " " + ability;
}

ThresholdFighter::ThresholdFighter(Character* c) : AiBehaviour(c), chooser(c)
{
    abilityKind = SpecialParameters::Parse(SpecialTextsOf(Deref(c)), false).abilityKind;
    entry = TuningConfig::get_BehaviourSection().FindEntry(abilityKind);
    attacker = MakeSpecialAttacker(c);
    // The timer exists in mode 2 only, so each access to it must test the mode first.
    if (entry.mode == 2)
        triggerTimer = std::make_unique<CountdownTimer>(entry.period);
}

void ThresholdFighter::Tick(float elapsed)
{
    Character& c = Self();
    if (entry.mode == 2 && !AiWorld::IsDisabled(c) && SpecialTargetInRange(c))
        triggerTimer->Tick(elapsed);
    chooser.Tick(elapsed);
    attacker->Tick(elapsed);
}

void ThresholdFighter::Act(float elapsed)
{
    chooser.Act(elapsed);
    Character& c = Self();
    // In mode 1 with a value of 0.5, the ability fires at half health or below; uses then blocks
    // it for good, even after healing.
    const bool fire = (entry.mode == 2 && triggerTimer->get_IsFinished()) || (entry.mode == 1 && uses == 0 && c.get_HealthFraction() <= entry.value);
    // When the ally limit holds the ability back, neither uses nor the timer changes, so the
    // fighter attacks and the trigger is tested again on the next pass.
    if (fire && AiWorld::CountAllies(c) < TuningConfig::get_BehaviourSection().value1)
    {
        AiActions::Use(c, abilityKind, nullptr, -1);
        ++uses;
        // With a period of 3 and a value of 10, the first use is due after 3 seconds in reach and
        // the next 10 such seconds after that use.
        if (entry.mode == 2)
            triggerTimer->Restart(entry.value);
        return;
    }
    attacker->Act(elapsed);
}

std::string ThresholdFighter::Describe(const std::vector<std::string>& texts)
{
    return SpecialParameters::Parse(texts, false).abilityKind == 0 ? "" : LocalizedText::Get("enemy.special.threshold");
}
} // namespace Game
