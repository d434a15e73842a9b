#pragma once
// The AI behaviours: one object per computer-controlled fighter, which decides
// what the character does each time the host lets it think. Behaviours are
// composed: a fighter is a target chooser followed by an attacker, an attacker
// owns a path mover. They change the world only through the character model
// (target, placement, attacking flag, running action) and the attack and
// ability slots of AiActions; the mover moves the game object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;

struct AiTuning
{
    // Just below 1/15 s.
    static constexpr float kTickInterval = 0.066666603f;
    static constexpr float kPathLengthLimit = 20.0f;
    static constexpr int32_t kMovementEasing = 4;
    // How far a dormant fighter notices an opponent and a fighter holding its
    // place still chases its target: the game's engagement distance, which a
    // survival run replaces with its own.
    static float EngageDistance();
    static constexpr float kEngagedWakeRadius = 5.0f;
    static constexpr float kTargetHysteresis = 2.0f;
    static constexpr float kMixedMeleeDistance = 3.0f;
    static constexpr float kTimedCastWait = 1.0f, kTimedCastExtraWait = 2.5f;
    static constexpr int32_t kHunterCasterAbility = 22;
    static constexpr int32_t kTimedCasterAbility = 6;
    static constexpr float kKeepAwayPointDistance = 10.0f;
    // The modifier that makes a keep-away chooser take the nearest opponent.
    static constexpr int32_t kNearestTargetModifier = 173;
    // The keep-away distance while no configuration is loaded.
    static constexpr float kDefaultKeepAwayDistance = 3.0f;
};

class AiBehaviour
{
public:
    explicit AiBehaviour(Character* character) : character(character) {}
    virtual ~AiBehaviour() = default;
    virtual void Stop() {}
    virtual void Tick(float) {}
    virtual void Act(float elapsed) = 0;

    CountdownTimer countdown{AiTuning::kTickInterval};
    Character* character;

protected:
    Character& Self() const;
    // Zero velocity, own facing.
    void StopInPlace();
    // SetTarget with a zero target point.
    void SetTargetTo(Character* target);
};
using AiBehaviourRef = std::unique_ptr<AiBehaviour>;

class IdleBehaviour final : public AiBehaviour
{
public:
    using AiBehaviour::AiBehaviour;
    void Act(float) override {}
};

// Watches a walk to a target point: a point the character gets no closer to
// (a spot off its paths or behind a crowd) is given up, or the walk would hold
// the character there for good.
struct WalkOnWatch
{
    static constexpr float kPatience = 1.0f;   // seconds of thinking without headway
    static constexpr float kHeadway = 0.25f;   // what counts as closer
    OrvanEngine::Vector3 point;
    float closest = 0;
    float waited = 0;
};

class NearestTargetChooser final : public AiBehaviour
{
public:
    using AiBehaviour::AiBehaviour;
    // On the player's side a walk ordered to a point (no target) is kept until the
    // character arrives there or stops making headway; then the nearest opponent again.
    void Act(float elapsed) override;
    WalkOnWatch walk;
};

class KeepAwayTargetChooser final : public AiBehaviour
{
public:
    using AiBehaviour::AiBehaviour;
    void Act(float) override;
    // Shared by every chooser: keeping away until some opponent comes closer than the distance.
    static inline int32_t keepAwayActive = 0;
};

class PathMover final : public AiBehaviour
{
public:
    using AiBehaviour::AiBehaviour;
    void Act(float) override;
    bool inRange = false;
    bool hasLineOfSight = false;
};

class MeleeAttacker final : public AiBehaviour
{
public:
    explicit MeleeAttacker(Character* c) : AiBehaviour(c), mover(c) {}
    void Act(float elapsed) override;
    PathMover mover;
};

class RangedAttacker final : public AiBehaviour
{
public:
    explicit RangedAttacker(Character* c) : AiBehaviour(c), mover(c) {}
    void Act(float elapsed) override;
    PathMover mover;
};

class MixedAttacker final : public AiBehaviour
{
public:
    explicit MixedAttacker(Character* c) : AiBehaviour(c), melee(c), ranged(c) {}
    void Act(float elapsed) override;
    MeleeAttacker melee;
    RangedAttacker ranged;
};

class AbilityCaster final : public AiBehaviour
{
public:
    AbilityCaster(Character* c, int32_t abilityKind);
    void Tick(float elapsed) override;
    void Act(float elapsed) override;
    CountdownTimer cooldown;
    int32_t abilityKind;
};

class TimedAbilityCaster final : public AiBehaviour
{
public:
    explicit TimedAbilityCaster(Character* c);
    void Act(float elapsed) override;
    KeepAwayTargetChooser chooser;
    CountdownTimer castTimer;
};

// A target chooser, then an attacker, with the same elapsed time.
template <class First, class Second>
class TwoStepFighter final : public AiBehaviour
{
public:
    template <class... A>
    explicit TwoStepFighter(Character* c, A... secondArgs) : AiBehaviour(c), first(c), second(c, secondArgs...)
    {
    }
    void Tick(float elapsed) override
    {
        first.Tick(elapsed);
        second.Tick(elapsed);
    }
    void Act(float elapsed) override
    {
        first.Act(elapsed);
        second.Act(elapsed);
    }
    First first;
    Second second;
};
using NearestMeleeFighter = TwoStepFighter<NearestTargetChooser, MeleeAttacker>;
using NearestRangedFighter = TwoStepFighter<NearestTargetChooser, RangedAttacker>;
using HunterMeleeFighter = TwoStepFighter<KeepAwayTargetChooser, MeleeAttacker>;
using HunterRangedFighter = TwoStepFighter<KeepAwayTargetChooser, RangedAttacker>;
using HunterMixedFighter = TwoStepFighter<KeepAwayTargetChooser, MixedAttacker>;
using HunterCaster = TwoStepFighter<KeepAwayTargetChooser, AbilityCaster>;

// For AI types outside the factory's table: stays dormant until an opponent
// comes near, then runs the behaviour it chose for the character.
class DormantWrapper final : public AiBehaviour
{
public:
    explicit DormantWrapper(Character* c);
    void Tick(float elapsed) override;
    void Act(float elapsed) override;
    bool awake = false;
    AiBehaviourRef inner;
};

// ---- The player's side: companions and allies --------------------------------------

struct AllyTuning
{
    static constexpr float kArrivalDistance = 1.0f;
    static constexpr float kHealFraction = 0.5f;
    static constexpr int32_t kHealAbility = 4;
    static constexpr float kCompanionFollowDistance = 9.0f, kAllyFollowDistance = 6.0f;
    static constexpr float kFlankOffset = 1.5f;
    static constexpr float kCompanionFreeRadius = 6.0f, kAllyFreeRadius = 2.0f;
    static constexpr float kRepositionLow = 2.0f, kRepositionHigh = 2.5f;
    static constexpr float kEscortDistance = 2.0f;
    static constexpr float kCatchUpDistance = 12.0f;
    static constexpr float kCatchUpArgument = 0.6f;
    static constexpr int32_t kRepositionCandidates = 20;
    static constexpr int32_t kHealBonusModifier = 169;
};

class CompanionBehaviour : public AiBehaviour
{
public:
    CompanionBehaviour(Character* c, bool heals);
    void Act(float elapsed) override;
    float nextHealTime;
    NearestTargetChooser chooser;
    PathMover mover;
    bool flanking = true;
    const bool heals;
    WalkOnWatch walk;
};
class HealerCompanion final : public CompanionBehaviour
{
public:
    explicit HealerCompanion(Character* c) : CompanionBehaviour(c, true) {}
};
class MeleeCompanion final : public CompanionBehaviour
{
public:
    explicit MeleeCompanion(Character* c) : CompanionBehaviour(c, false) {}
};

class RangedHealerCompanion final : public AiBehaviour
{
public:
    explicit RangedHealerCompanion(Character* c);
    void Act(float elapsed) override;
    float nextHealTime;
    NearestTargetChooser chooser;
    PathMover mover;
    float nextRepositionTime;
    WalkOnWatch walk;

private:
    void Reposition();
};

class AllyFighter : public AiBehaviour
{
public:
    AllyFighter(Character* c, const std::vector<int32_t>& extraModifiers);
    void Act(float elapsed) override;
    NearestTargetChooser chooser;
    PathMover mover;
    float nextRepositionTime;
    float nextHealTime;
    WalkOnWatch walk;

protected:
    // The shared part; false when the think ends there.
    bool ActShared(float elapsed);
    virtual void Strike() {}
};
class AllyMeleeFighter final : public AllyFighter
{
public:
    explicit AllyMeleeFighter(Character* c) : AllyFighter(c, {}) {}

protected:
    void Strike() override;
};
class AllyRangedFighter final : public AllyFighter
{
public:
    explicit AllyRangedFighter(Character* c) : AllyFighter(c, {}) {}

protected:
    void Strike() override;
};
class AllyAbilityFighter final : public AllyFighter
{
public:
    AllyAbilityFighter(Character* c, int32_t abilityKind, bool requiresLineOfSight, const std::vector<int32_t>& extraModifiers = {});
    void Tick(float elapsed) override;
    int32_t get_AbilityKind() const { return abilityKind; }
    bool get_RequiresLineOfSight() const { return requiresLineOfSight; }
    CountdownTimer cooldown;
    int32_t abilityKind;
    bool requiresLineOfSight;

protected:
    void Strike() override;
};

// The behaviour the host makes for a character: by the prototype's AI type.
struct AiBehaviourFactory
{
    // None for AI type 0.
    static AiBehaviourRef Create(Character& character);
};
} // namespace Game
