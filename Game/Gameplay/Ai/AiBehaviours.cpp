/*
 * Turns a character's situation into a target, a placement and an attack, one think at a time. A
 * chooser writes the character's target or target point; an attacker then runs its path mover,
 * which leaves a velocity, a facing and the two flags the attacker reads before it starts a
 * strike. The order matters, because each step hands its result on through the character and those
 * flags. The casters stand still and use an ability on a timer instead. The factory maps AI types
 * to these combinations and gives the types outside its table to a wrapper that sleeps until an
 * opponent is near.
 */
#include "Game/Gameplay/Ai/AiBehaviours.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/TypeName.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Ai/AiBehaviourHost.h"
#include "Game/Gameplay/Ai/AiSpecialFighters.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/PathFollower.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Utilities/Easing.h"
#include "Game/Online/VectorExtensions.h"

namespace Game
{
// Read from the settings at each call rather than kept, so a distance replaced during a run counts
// from the next think.
float AiTuning::EngageDistance() { return AppSettings::AiEngageDistance; }

namespace
{
void AiPlace(Character& c, OrvanEngine::Vector3 velocity, OrvanEngine::Vector3 facing)
{
    CharacterOps::SetPlacement(&c, velocity.x, velocity.y, velocity.z, facing.x, facing.y, facing.z);
}
OrvanEngine::Vector3 AiFlat(OrvanEngine::Vector3 v) { return Online::VectorExtensions::Flatten(v); }
} // namespace

Character& AiBehaviour::Self() const { return Deref(character); }
void AiBehaviour::StopInPlace() { AiPlace(Self(), OrvanEngine::Vector3::get_zero(), Self().Orientation); }
void AiBehaviour::SetTargetTo(Character* target) { CharacterOps::SetTarget(character, target, OrvanEngine::Vector3::get_zero()); }

// ---- Target choosers ---------------------------------------------------------------------

void NearestTargetChooser::Act(float elapsed)
{
    Character& c = Self();
    // A zero target point stands for no point, here and in the mover. The walk is kept only while
    // there is no target, so giving the character a target ends it.
    if (c.IsHero && !c.Target && c.TargetPoint != OrvanEngine::Vector3::get_zero())
    {
        const float distance = OrvanEngine::Vector3::Distance(AiWorld::PositionOf(c), c.TargetPoint);
        if (distance > AllyTuning::kArrivalDistance)
        {
            if (walk.point != c.TargetPoint)
                walk = WalkOnWatch{c.TargetPoint, distance, 0.0f};
            else if (distance < walk.closest - WalkOnWatch::kHeadway)
            {
                // The mark moves only when the distance drops by more than 0.25: from a closest of
                // 5.0, 4.9 still adds to the waiting time, while 4.7 becomes the new closest and
                // clears it.
                walk.closest = distance;
                walk.waited = 0;
            }
            else if ((walk.waited += elapsed) > WalkOnWatch::kPatience)
                walk = WalkOnWatch{};
            // Once patience has run out the watch holds a zero point, which cannot equal the point
            // tested here, so the think goes on to choose an opponent. SetTargetTo then passes a
            // zero point, which drops the walk.
            if (walk.point == c.TargetPoint)
                return;
        }
    }
    Character* candidate = AiWorld::FindNearestEnemy(c, true);
    if (!candidate)
        candidate = AiWorld::FindNearestEnemy(c, false);
    if (!candidate)
    {
        SetTargetTo(nullptr);
        return;
    }
    Character* current = c.Target;
    // Only a current target without IsHero can be kept. One with it gives way to the candidate at
    // once, which is how a companion lets go of the hero it turned to for a heal. Otherwise a
    // current target at 5.5 stays against a candidate at 4.0, a gap of 1.5, but one at 6.5 is
    // replaced.
    if (current && !current->IsHero)
    {
        if (current == candidate)
            return;
        // Hysteresis: a living target not much farther than the candidate stays.
        if (!current->IsDead && std::abs(AiWorld::Distance(c, *current) - AiWorld::Distance(c, *candidate)) <= AiTuning::kTargetHysteresis)
            return;
    }
    SetTargetTo(candidate);
}

void KeepAwayTargetChooser::Act(float)
{
    if (!ServiceRegistry::IsSet(GameService::StatusWatcher))
        return;
    Character& c = Self();
    Character* candidate = Character::Buffs().HasEffect(c, AiTuning::kNearestTargetModifier) ? AiWorld::FindNearestEnemy(c, false) : AiWorld::FindStrongestEnemy(c);
    // A dead pick counts as none: the target is cleared below and the keep-away state stays as it
    // was.
    if (candidate && candidate->IsDead)
        candidate = nullptr;
    if (keepAwayActive && candidate)
    {
        const OrvanEngine::Vector3 own = AiWorld::PositionOf(c);
        OrvanEngine::Vector3 v = AiWorld::PositionOf(*candidate) - own;
        if (v.get_magnitude() >= AiBehaviourHost::KeepAwayDistance())
        {
            // The point lies opposite the candidate, at least 10 away. A candidate 4 ahead gives a
            // vector stretched to 10 and a point 10 behind; one 12 ahead gives a point 12 behind.
            if (v.get_sqrMagnitude() < AiTuning::kKeepAwayPointDistance * AiTuning::kKeepAwayPointDistance)
                v = v.get_normalized() * AiTuning::kKeepAwayPointDistance;
            CharacterOps::SetTarget(&c, nullptr, own - v);
            return;
        }
        keepAwayActive = 0;
    }
    SetTargetTo(candidate);
}

// ---- Movement ------------------------------------------------------------------------------

void PathMover::Act(float)
{
    Character& c = Self();
    OrvanEngine::Vector3 destination;
    // A target wins over a target point when both are set.
    if (c.Target)
        destination = AiWorld::PositionOf(*c.Target);
    else if (c.TargetPoint != OrvanEngine::Vector3::get_zero())
        destination = c.TargetPoint;
    else
    {
        // Attackers read these flags right after the mover runs, so values from an earlier think
        // must not survive when there is nowhere to go.
        inRange = hasLineOfSight = false;
        if (c.Position != OrvanEngine::Vector3::get_zero())
            StopInPlace();
        return;
    }
    const OrvanEngine::Vector3 own = AiWorld::PositionOf(c);
    // The straight line is the default heading; a usable path replaces it below.
    OrvanEngine::Vector3 heading = AiFlat(destination);
    OrvanEngine::Vector3 facing = c.Orientation;
    bool stand = false;
    PathFollower& follower = Deref(Deref(c.Mover).get_Follower().Get());
    if (follower.path)
    {
        float length = 0;
        for (size_t i = 1; i < follower.waypoints.size(); ++i)
            length += OrvanEngine::Vector3::Distance(follower.waypoints[i - 1], follower.waypoints[i]);
        // The path is left for the straight line close to the goal (within 0.75 for a radius of
        // 0.5), and for a character without IsHero also when the path is longer than 20.
        if (FlatDistance(own, destination) > 1.5f * c.get_Radius() && (c.IsHero || length <= AiTuning::kPathLengthLimit) && !follower.waypoints.empty())
        {
            const float r2 = follower.waypointRadius * follower.waypointRadius;
            const int32_t last = static_cast<int32_t>(follower.waypoints.size()) - 1;
            // Waypoints are lifted or lowered to the character's height, so that a slope or step
            // does not keep it from coming within the waypoint radius.
            auto at = [&](int32_t i) {
                OrvanEngine::Vector3 p = follower.waypoints[static_cast<size_t>(i)];
                p.y = own.y;
                return p;
            };
            // Waypoints already reached are skipped, several in one think if need be, but not the
            // last one. The index lives in the follower, so progress carries over to the next
            // think.
            while (follower.currentWaypoint < last && (at(follower.currentWaypoint) - own).get_sqrMagnitude() < r2)
                ++follower.currentWaypoint;
            heading = AiFlat(at(std::min(follower.currentWaypoint, last)));
        }
    }
    else if (c.IsHero)
        stand = true;   // the player's side waits for its path
    OrvanEngine::Vector3 velocity = OrvanEngine::Vector3::get_zero();
    if (!stand)
    {
        const OrvanEngine::Vector3 dir = (heading - AiFlat(own)).get_normalized();
        velocity = dir * c.GetScaledFloatStat(true);
        // On the goal itself the direction is zero, and the old facing is kept.
        if (dir != OrvanEngine::Vector3::get_zero())
            facing = dir;
    }
    inRange = c.Target && AiWorld::IsInReach(c, *c.Target);
    hasLineOfSight = false;
    // A ranged character stops only when it is in reach and also sees the target; in reach behind
    // a wall it keeps walking. The sight test is made for ranged characters alone, so for others
    // the flag stays false whatever they can see.
    if (c.Target && AiWorld::IsRanged(c))
    {
        hasLineOfSight = AiWorld::HasLineOfSight(c, *c.Target);
        if (inRange && hasLineOfSight)
        {
            velocity = OrvanEngine::Vector3::get_zero();
            const OrvanEngine::Vector3 toward = FlatDirection(own, destination);
            if (toward != OrvanEngine::Vector3::get_zero())
                facing = toward;
        }
    }
    else if (inRange)
    {
        velocity = OrvanEngine::Vector3::get_zero();
        const OrvanEngine::Vector3 toward = FlatDirection(own, destination);
        if (toward != OrvanEngine::Vector3::get_zero())
            facing = toward;
    }
    // The easing follows the progress of the action timer, so the speed varies in the course of an
    // action while the facing is set in full.
    if (velocity == OrvanEngine::Vector3::get_zero())
        AiPlace(c, velocity, facing);
    else
        AiPlace(c, velocity * Easing::Evaluate(AiTuning::kMovementEasing, c.ActionTimer.get_Progress()), facing);
}

// ---- Attackers ----------------------------------------------------------------------------

void MeleeAttacker::Act(float elapsed)
{
    Character& c = Self();
    if (!c.Target && c.TargetPoint == OrvanEngine::Vector3::get_zero())
    {
        StopInPlace();
        c.IsMoving = false;
        return;
    }
    // A character holding its place leaves it only for a target within the engagement distance; a
    // target point alone does not move it.
    if (Deref(c.Mover).holdsPosition && !(c.Target && AiWorld::Distance(c, *c.Target) <= AiTuning::EngageDistance()))
    {
        StopInPlace();
        c.IsMoving = false;
        return;
    }
    mover.Act(elapsed);
    // The tests run from left to right, so StartMelee is called only for a target in reach that
    // the character faces, and IsMoving takes its answer.
    c.IsMoving = mover.inRange && c.Target && Deref(c.Mover).IsFacingTarget() && AiActions::StartMelee(c, *c.Target);
}

void RangedAttacker::Act(float elapsed)
{
    Character& c = Self();
    // Unlike the melee attacker, this one stands when it has a target point but no target.
    if (!c.Target)
    {
        StopInPlace();
        return;
    }
    mover.Act(elapsed);
    c.IsMoving = mover.inRange && mover.hasLineOfSight && c.Target && Deref(c.Mover).IsFacingTarget() && AiActions::StartRanged(c, AiWorld::PositionOf(*c.Target));
}

void MixedAttacker::Act(float elapsed)
{
    Character& c = Self();
    // Without a target the melee side runs, because it can walk to a target point. At exactly 3.0
    // the ranged side takes over. Each side has its own mover and runs it before reading its
    // flags.
    if (!c.Target || AiWorld::Distance(c, *c.Target) < AiTuning::kMixedMeleeDistance)
        melee.Act(elapsed);
    else
        ranged.Act(elapsed);
}

AbilityCaster::AbilityCaster(Character* c, int32_t abilityKind) : AiBehaviour(c), cooldown(1.0f / Deref(c).GetAttackRate(true)), abilityKind(abilityKind) {}

void AbilityCaster::Tick(float elapsed)
{
    // The cooldown pauses while the character is disabled.
    if (!AiWorld::IsDisabled(Self()))
        cooldown.Tick(elapsed);
}

void AbilityCaster::Act(float)
{
    Character& c = Self();
    if (AiWorld::IsDisabled(c))
        return;
    StopInPlace();
    // The caster does not approach: a target out of reach leaves the finished cooldown waiting
    // until it comes within reach.
    if (cooldown.get_IsFinished() && c.Target && AiWorld::IsInReach(c, *c.Target))
    {
        AiActions::Use(c, abilityKind, nullptr, 0.1f);
        cooldown.Restart();
    }
}

TimedAbilityCaster::TimedAbilityCaster(Character* c) : AiBehaviour(c), chooser(c), castTimer(AiTuning::kTimedCastWait + AiTuning::kTimedCastExtraWait)
{
    // Starts finished, so the first cast does not wait out the 3.5 s.
    castTimer.Finish();
}

void TimedAbilityCaster::Act(float elapsed)
{
    // This timer runs in Act, so it stands still on thinks where the character may not act. Until
    // it finishes no target is chosen either.
    castTimer.Tick(elapsed);
    if (!castTimer.get_IsFinished())
        return;
    chooser.Act(elapsed);
    Character& c = Self();
    if (!c.Target)
    {
        StopInPlace();
        return;
    }
    AiPlace(c, OrvanEngine::Vector3::get_zero(), FlatDirection(AiWorld::PositionOf(c), AiWorld::PositionOf(*c.Target)));
    if (AiWorld::IsInReach(c, *c.Target) && Deref(c.Mover).IsFacingTarget())
    {
        AiActions::Use(c, AiTuning::kTimedCasterAbility, nullptr, 1.0f);
        // Restarted only after a cast; while the target is out of reach or not yet faced, each
        // think tries again.
        castTimer.Restart();
    }
}

// ---- The dormant wrapper ----------------------------------------------------------------

DormantWrapper::DormantWrapper(Character* c) : AiBehaviour(c)
{
    Character& ch = Deref(c);
    const CharacterPrototype& prototype = Deref(ch.Prototype.get());
    // For enemies the special kind is looked at before the AI type, so a summoner with AI type 14
    // still becomes a SummonerFighter.
    if (ch.IsEnemy && prototype.SpecialKind == SummonerFighter::kSummonKind)
        inner = std::make_unique<SummonerFighter>(c);
    else if (ch.IsEnemy && prototype.SpecialKind == ThresholdFighter::kThresholdKind)
        inner = std::make_unique<ThresholdFighter>(c);
    else
        switch (prototype.AiType)
        {
        case 14: inner = std::make_unique<HunterMeleeFighter>(c); break;
        case 15: inner = std::make_unique<HunterRangedFighter>(c); break;
        case 16: inner = std::make_unique<HunterMixedFighter>(c); break;
        case 17: inner = std::make_unique<TimedAbilityCaster>(c); break;
        case 18: inner = std::make_unique<HunterCaster>(c, AiTuning::kHunterCasterAbility); break;
        default: LogError("AI: no behaviour for AI type " + std::to_string(prototype.AiType) + " of " + ch.Name); break;
        }
}

// Without a behaviour for its type (logged when made) the character stands: a raise here would
// end the host's update for every behaviour after it.
void DormantWrapper::Tick(float elapsed)
{
    // The inner behaviour ticks while asleep too, so its cooldown can be over by the time it
    // wakes.
    if (inner)
        inner->Tick(elapsed);
}

void DormantWrapper::Act(float elapsed)
{
    if (!inner)
        return;
    if (!awake)
    {
        Character& c = Self();
        const OrvanEngine::Vector3 own = AiWorld::PositionOf(c);
        const float wakeRadius = AiTuning::EngageDistance();
        // An opponent within the engagement distance wakes the character; failing that, one within
        // 5 that already has a target does. With an engagement distance of 3, an idle opponent at
        // 4 is ignored and a fighting one is not. Waking lasts, and the inner behaviour acts in
        // the same think.
        for (Character* o : AiWorld::FindOpponentsInRange(c, own, wakeRadius))
            if (FlatDistance(AiWorld::PositionOf(*o), own) <= wakeRadius)
                awake = true;
        if (!awake)
            for (Character* o : AiWorld::FindOpponentsInRange(c, own, AiTuning::kEngagedWakeRadius))
                if (o->Target && FlatDistance(AiWorld::PositionOf(*o), own) <= AiTuning::kEngagedWakeRadius)
                    awake = true;
        if (!awake)
            return;
    }
    inner->Act(elapsed);
}

// ---- The factory -------------------------------------------------------------------------

AiBehaviourRef AiBehaviourFactory::Create(Character& character)
{
    Character* c = &character;
    const int32_t type = Deref(character.Prototype.get()).AiType;
    // Types 14 to 18 have no entry here on purpose of the default branch: the wrapper picks their
    // behaviour itself.
    switch (type)
    {
    case 0: return nullptr;
    case 1: return std::make_unique<NearestMeleeFighter>(c);
    case 2: return std::make_unique<NearestRangedFighter>(c);
    case 3: return std::make_unique<HealerCompanion>(c);
    case 4: return std::make_unique<RangedHealerCompanion>(c);
    case 5: return std::make_unique<MeleeCompanion>(c);
    case 6: return std::make_unique<IdleBehaviour>(c);
    case 7: return std::make_unique<AllyRangedFighter>(c);
    case 8: return std::make_unique<AllyMeleeFighter>(c);
    case 9: return std::make_unique<AllyAbilityFighter>(c, 10, false);
    case 10: return std::make_unique<AllyAbilityFighter>(c, 2, false);
    case 11: return std::make_unique<AllyAbilityFighter>(c, 1, false);
    case 12: return std::make_unique<AllyAbilityFighter>(c, 26, true);
    case 13: return std::make_unique<AllyAbilityFighter>(c, 11, false, std::vector<int32_t>{113});
    default:
        if (character.IsHero)
            LogWarning("AI: AI type " + std::to_string(type) + " of " + character.Name + " on the player's side is dormant");
        return std::make_unique<DormantWrapper>(c);
    }
}
} // namespace Game
