#pragma once
// Enemies with a special ability besides their attack: the summoner uses it
// while the fight is thin and its cooldown ran out with a target in range; the
// threshold fighter when its health falls to a threshold (once) or each time
// its timer runs out. Both choose targets with the keep-away chooser and fight
// with the attacker of their AI type between uses.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Config/SkillSections.h"
#include "Game/Gameplay/Ai/AiBehaviours.h"

namespace Game
{
// The summoner's limit of active characters, which the tuning data does not carry yet.
struct SpecialFighterTuning
{
    int32_t summonMaxActive = 5;
    static SpecialFighterTuning& Current();
};

struct SpecialParameters
{
    int32_t abilityKind = 0;
    std::vector<int32_t> perkTypes;
    // The first text by ability-kind name (none or empty: 0); for the summoner the
    // rest by perk-type name, empty ones skipped. A text that is no name: the argument error.
    static SpecialParameters Parse(const std::vector<std::string>& texts, bool withPerks);
};

AiBehaviourRef MakeSpecialAttacker(Character* c);

class SummonerFighter final : public AiBehaviour
{
public:
    static constexpr int32_t kSummonKind = 20;
    explicit SummonerFighter(Character* c);
    void Tick(float elapsed) override;
    void Act(float elapsed) override;
    // The ability the trigger uses: kind 11 becomes 21 when the perks ask for it or are none.
    static int32_t UsedKind(int32_t abilityKind, const std::vector<int32_t>& perkTypes);
    static std::string Describe(const std::vector<std::string>& texts);

    AiBehaviourRef attacker;
    int32_t abilityKind;
    std::vector<int32_t> perkTypes;
    CountdownTimer specialCooldown;
    KeepAwayTargetChooser chooser;
};

class ThresholdFighter final : public AiBehaviour
{
public:
    static constexpr int32_t kThresholdKind = 19;
    explicit ThresholdFighter(Character* c);
    void Tick(float elapsed) override;
    void Act(float elapsed) override;
    static std::string Describe(const std::vector<std::string>& texts);

    AiBehaviourRef attacker;
    int32_t abilityKind;
    // The threshold section's entry for the ability: mode 1 a health fraction
    // (value), mode 2 a timer repeating every value seconds after a first delay (period).
    SkillBehaviourSettings entry;
    int32_t uses = 0;
    std::unique_ptr<CountdownTimer> triggerTimer;
    KeepAwayTargetChooser chooser;
};
} // namespace Game
