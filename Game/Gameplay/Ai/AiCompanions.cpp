// The player's side: companions keep close to the hero, help against what it
// attacks, heal it when it is badly hurt and otherwise fight the nearest
// opponent; allies do the same a little closer and with their own strikes.
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Ai/AiBehaviours.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The heal and reposition times are absolute times on this clock, not countdowns, so they come due
// even if the character has not been thinking.
float AllyNow() { return OrvanEngine::Time::get_fixedTime(); }

// Walk on: still heading for a target point more than the arrival distance away.
// A point the character has come no closer to for a while is given up (the
// think goes on as if it had arrived).
bool AllyWalkOn(Character& c, PathMover& mover, WalkOnWatch& watch, float elapsed)
{
    if (c.TargetPoint == OrvanEngine::Vector3::get_zero())
        return false;
    const float distance = OrvanEngine::Vector3::Distance(AiWorld::PositionOf(c), c.TargetPoint);
    // On arrival the point stays set; the chooser, which applies the same distance, replaces it
    // later in the think.
    if (distance <= AllyTuning::kArrivalDistance)
        return false;
    if (watch.point != c.TargetPoint)
        watch = WalkOnWatch{c.TargetPoint, distance, 0.0f};
    else if (distance < watch.closest - WalkOnWatch::kHeadway)
    {
        watch.closest = distance;
        watch.waited = 0;
    }
    else if ((watch.waited += elapsed) > WalkOnWatch::kPatience)
    {
        watch = WalkOnWatch{};
        // The point has to be cleared along with the watch. If it stayed, the next think would
        // take it for a new one and start the same walk again with fresh patience. The target is
        // kept.
        CharacterOps::SetTarget(&c, c.Target, OrvanEngine::Vector3::get_zero());
        return false;
    }
    mover.Act(elapsed);
    return true;
}

// Heal: true when this think went to the hero (turning to it or healing it).
bool AllyHeal(Character& c, Character* hero, float& nextHealTime)
{
    // A hero at exactly half health is healed.
    if (!hero || hero->IsDead || hero->get_HealthFraction() > AllyTuning::kHealFraction || AllyNow() < nextHealTime)
        return false;
    // The hero becomes the target because IsFacingTarget below measures against the current
    // target.
    if (c.Target != hero)
        CharacterOps::SetTarget(&c, hero, OrvanEngine::Vector3::get_zero());
    // Turn to the hero first; the heal goes on a later think.
    const OrvanEngine::Vector3 toHero = FlatDirection(AiWorld::PositionOf(c), AiWorld::PositionOf(*hero));
    // Standing on the hero's spot gives no direction and counts as facing it.
    const bool towardHero = toHero == OrvanEngine::Vector3::get_zero() || OrvanEngine::Vector3::Dot(c.Orientation.get_normalized(), toHero) >= CharacterMover::kFacingThreshold;
    // Both the character's orientation and its mover must point at the hero. When only the mover
    // lags, the think just waits, since the right facing has already been ordered.
    if (!towardHero || !Deref(c.Mover).IsFacingTarget())
    {
        if (!towardHero)
            CharacterOps::SetPlacement(&c, 0, 0, 0, toHero.x, toHero.y, toHero.z);
        return true;
    }
    AiActions::Use(c, AllyTuning::kHealAbility, nullptr, -1);
    // With a cooldown of 5 s, a heal at 12.0 allows the next one at 17.0.
    nextHealTime = AllyNow() + c.GetAbilityCooldown(AllyTuning::kHealAbility);
    return true;
}

// The hero is after something far from it, or walking to a point.
bool AllyHeroIsAway(Character& hero, float distance)
{
    return (hero.Target && AiWorld::Distance(hero, *hero.Target) > distance) || hero.TargetPoint != OrvanEngine::Vector3::get_zero();
}

void AllyFollow(Character& c, Character& hero, PathMover& mover, float elapsed)
{
    // Copying the hero's orders makes the character fight the hero's target or walk to the hero's
    // point. They are set only when they differ from its own.
    if (c.Target != hero.Target || c.TargetPoint != hero.TargetPoint)
        CharacterOps::SetTarget(&c, hero.Target, hero.TargetPoint);
    mover.Act(elapsed);
}

void AllyMeleeStrike(Character& c, PathMover& mover, float elapsed)
{
    // The mover runs first, since the strike depends on the range flag it sets for the current
    // target.
    mover.Act(elapsed);
    c.IsMoving = c.Target && mover.inRange && Deref(c.Mover).IsFacingTarget() && AiActions::StartMelee(c, *c.Target);
}

void AllyRangedStrike(Character& c, PathMover& mover, float elapsed)
{
    mover.Act(elapsed);
    c.IsMoving = c.Target && mover.inRange && mover.hasLineOfSight && Deref(c.Mover).IsFacingTarget() &&
                 AiActions::StartRanged(c, AiWorld::PositionOf(*c.Target));
}

OrvanEngine::Vector3 AllyCirclePoint()
{
    // The random point in the circle is laid on the ground: its second coordinate becomes z.
    const OrvanEngine::Vector2 p = OrvanEngine::Random::get_insideUnitCircle();
    return {p.x, 0.0f, p.y};
}
} // namespace

// ---- Companions ------------------------------------------------------------------------

CompanionBehaviour::CompanionBehaviour(Character* c, bool heals) : AiBehaviour(c), nextHealTime(AllyNow()), chooser(c), mover(c), heals(heals) {}

void CompanionBehaviour::Act(float elapsed)
{
    Character& c = Self();
    // Only the healing companion checks this for itself.
    if (heals && AiWorld::IsDisabled(c))
        return;
    // A walk under way comes before healing and following, so a point copied from the hero is
    // walked to the end, or given up, before the hero is looked at again.
    if (AllyWalkOn(c, mover, walk, elapsed))
        return;
    Character* hero = FloorFight::ActiveHero();
    if (heals && AllyHeal(c, hero, nextHealTime))
        return;
    if (!hero)
        return;
    if (AllyHeroIsAway(*hero, AllyTuning::kCompanionFollowDistance))
    {
        AllyFollow(c, *hero, mover, elapsed);
        // After following the hero, the next opponent is approached from behind again.
        flanking = true;
        return;
    }
    chooser.Act(elapsed);
    if (flanking)
    {
        if (c.Target)
        {
            // For a target at z 10 that faces toward z 0, the spot behind it is at z 11.5.
            const OrvanEngine::Vector3 behind = AiWorld::PositionOf(*c.Target) - AiWorld::ForwardOf(*c.Target) * AllyTuning::kFlankOffset;
            // The target is swapped for the point, so the next thinks walk there. On arrival the
            // chooser picks an opponent again and, with flanking now off, the companion strikes.
            // Without an opponent, flanking stays on for the first one that turns up.
            CharacterOps::SetTarget(&c, nullptr, AiWorld::FindFreePointNear(behind, AllyTuning::kCompanionFreeRadius));
            flanking = false;
        }
        return;
    }
    AllyMeleeStrike(c, mover, elapsed);
}

RangedHealerCompanion::RangedHealerCompanion(Character* c) : AiBehaviour(c), nextHealTime(AllyNow()), chooser(c), mover(c), nextRepositionTime(AllyNow()) {}

void RangedHealerCompanion::Act(float elapsed)
{
    Character& c = Self();
    if (AiWorld::IsDisabled(c))
        return;
    if (AllyWalkOn(c, mover, walk, elapsed))
    {
        // Pushed ahead on every step of the walk, so the character gets 2 to 2.5 s at its new
        // place before it moves again.
        nextRepositionTime = AllyNow() + GameRandom::Range(AllyTuning::kRepositionLow, AllyTuning::kRepositionHigh);
        return;
    }
    Character* hero = FloorFight::ActiveHero();
    if (AllyHeal(c, hero, nextHealTime) || !hero)
        return;
    if (AllyHeroIsAway(*hero, AllyTuning::kCompanionFollowDistance))
    {
        AllyFollow(c, *hero, mover, elapsed);
        // Makes a reposition due as soon as the hero no longer has to be followed.
        nextRepositionTime = AllyNow();
        return;
    }
    // Zero means that no reposition is planned. The walk that follows a reposition sets the next
    // time.
    if (nextRepositionTime > 0 && AllyNow() >= nextRepositionTime)
    {
        Reposition();
        nextRepositionTime = 0;
        return;
    }
    const float range = c.GetAttackRange(true);
    // An opponent closer than half the range, under 4 for a range of 8, makes a reposition due,
    // and the next think carries it out.
    if (Character* nearest = AiWorld::FindNearestEnemy(c, false); nearest && AiWorld::Distance(c, *nearest) < range * 0.5f)
    {
        nextRepositionTime = AllyNow();
        return;
    }
    chooser.Act(elapsed);
    AllyRangedStrike(c, mover, elapsed);
}

void RangedHealerCompanion::Reposition()
{
    Character& c = Self();
    Character* t = AiWorld::FindNearestEnemy(c, false);
    // With no opponent nothing is ordered, and the caller still clears the planned time.
    if (!t)
        return;
    const float range = c.GetAttackRange(true);
    // For a range of 8 the spots lie 6 from the opponent, to its left, its right or behind it but
    // not in front, each shifted by up to 0.5.
    const float d = 0.75f * range;
    // The sight line to the opponent is the same for every candidate point.
    const bool seesTarget = AiWorld::HasLineOfSight(c, *t);
    OrvanEngine::Vector3 chosen{};
    for (int32_t i = 0; i < AllyTuning::kRepositionCandidates; ++i)
    {
        const OrvanEngine::Vector3 offset = AllyCirclePoint() * 0.5f;
        const OrvanEngine::Transform& tt = Deref(Deref(t->Mover).get_Transform());
        const OrvanEngine::Vector3 tp = tt.get_position();
        OrvanEngine::Vector3 side;
        switch (GameRandom::RangeInt(0, 3))
        {
        case 0: side = tp - tt.get_right() * d; break;
        case 1: side = tp + tt.get_right() * d; break;
        default: side = tp - tt.get_forward() * d; break;
        }
        chosen = AiWorld::FindFreePointNear(side + offset, AllyTuning::kCompanionFreeRadius);
        // The last candidate is taken untested, so a point is chosen even when none passes.
        // Without sight of the opponent none can pass, and the last one is used.
        if (i == AllyTuning::kRepositionCandidates - 1)
            break;
        if (seesTarget && AiWorld::FindOpponentsInRange(c, chosen, range * 0.5f).empty())
            break;
    }
    CharacterOps::SetTarget(&c, nullptr, chosen);
}

// ---- Allies -----------------------------------------------------------------------------

AllyFighter::AllyFighter(Character* c, const std::vector<int32_t>& extraModifiers)
    : AiBehaviour(c), chooser(c), mover(c), nextRepositionTime(AllyNow()), nextHealTime(AllyNow())
{
    Character& ch = Deref(c);
    // The modifiers are granted when the behaviour is made; AI type 13 is the one that passes any.
    for (int32_t id : extraModifiers)
        ch.GrantedModifiers.Add(id, ModifierDefinitions::GetFloatSetting(id));
}

bool AllyFighter::ActShared(float elapsed)
{
    Character& c = Self();
    Character* hero = FloorFight::ActiveHero();
    // The bonus has to be positive, and the modifier's value is then the health fraction at or
    // below which the hero is healed. Unlike the companions' heal, this one neither turns the
    // character nor changes its target, and the think goes on.
    if (hero && c.GetTotalBonus(AllyTuning::kHealBonusModifier) > 0 && !hero->IsDead &&
        hero->get_HealthFraction() <= c.GetModifier(AllyTuning::kHealBonusModifier) && AllyNow() >= nextHealTime)
    {
        AiActions::Use(c, AllyTuning::kHealAbility, hero, -1);
        nextHealTime = AllyNow() + c.GetAbilityCooldown(AllyTuning::kHealAbility);
    }
    if (!hero)
        return false;
    // The ally may be the active hero itself, which must not follow itself. Following comes before
    // the ally's own walk here, so a hero that moves off interrupts it.
    if (hero != &c && AllyHeroIsAway(*hero, AllyTuning::kAllyFollowDistance))
    {
        AllyFollow(c, *hero, mover, elapsed);
        nextRepositionTime = AllyNow();
        return false;
    }
    if (AllyWalkOn(c, mover, walk, elapsed))
    {
        nextRepositionTime = AllyNow() + GameRandom::Range(AllyTuning::kRepositionLow, AllyTuning::kRepositionHigh);
        return false;
    }
    if (hero != &c)
    {
        const OrvanEngine::Vector3 escort = AiWorld::PositionOf(*hero) + AiWorld::ForwardOf(*hero) * AllyTuning::kEscortDistance;
        // An ally 12 or more from the spot 2 ahead of the hero asks to catch up, unless it is held
        // or has a routine running. The request is a slot that may be empty, so it is tested
        // before the call.
        if (!c.IsHeld && !c.RoutineHandle && OrvanEngine::Vector3::Distance(AiWorld::PositionOf(c), escort) >= AllyTuning::kCatchUpDistance &&
            AiActions::CatchUpRequest())
        {
            AiActions::CatchUpRequest()(c, escort, AllyTuning::kCatchUpArgument);
            return false;
        }
    }
    const float range = c.GetAttackRange(true);
    if (nextRepositionTime > 0 && AllyNow() >= nextRepositionTime)
    {
        if (Character* t = AiWorld::FindNearestEnemy(c, false))
        {
            // Whether some opponent is in sight does not depend on the candidate point:
            // asked once, up to the first one seen, not for every candidate.
            bool seen = false;
            // Entries can be null, and the character itself is in the list.
            for (const CharacterRef& o : AiWorld::Field().characters)
                if (o && o.get() != &c && !o->IsDead && !c.IsAllyOf(*o) && AiWorld::HasLineOfSight(c, *o))
                {
                    seen = true;
                    break;
                }
            for (int32_t i = 0; i < AllyTuning::kRepositionCandidates; ++i)
            {
                // Normalizing puts the candidate on the ring at full range around the opponent.
                // The free point found near it may lie closer in, so it is measured again: for a
                // range of 6, one at 2.5 is refused and one at 3 is taken.
                const OrvanEngine::Vector3 point =
                    AiWorld::FindFreePointNear(AiWorld::PositionOf(*t) + AllyCirclePoint().get_normalized() * range, AllyTuning::kAllyFreeRadius, 1.0f, 0.25f);
                if (seen && OrvanEngine::Vector3::Distance(AiWorld::PositionOf(*t), point) >= range * 0.5f)
                {
                    CharacterOps::SetTarget(&c, nullptr, point);
                    break;
                }
            }
        }
        // Cleared even when no point was found, so a failed search does not repeat on every think.
        // The old target then stays.
        nextRepositionTime = 0;
        return false;
    }
    if (Character* nearest = AiWorld::FindNearestEnemy(c, false); nearest && AiWorld::Distance(c, *nearest) < range * 0.5f)
    {
        nextRepositionTime = AllyNow();
        return false;
    }
    // The chooser runs before the mover, so the flags Strike reads belong to the target just
    // chosen.
    chooser.Act(elapsed);
    mover.Act(elapsed);
    return true;
}

void AllyFighter::Act(float elapsed)
{
    // Strike runs only when the shared part reached its end; following, walking and repositioning
    // use up the think.
    if (ActShared(elapsed))
        Strike();
}

void AllyMeleeFighter::Strike()
{
    Character& c = Self();
    c.IsMoving = c.Target && mover.inRange && Deref(c.Mover).IsFacingTarget() && AiActions::StartMelee(c, *c.Target);
    // A melee ally changes its place after each attack it starts; the ranged ally stays where it
    // is.
    if (c.IsMoving)
        nextRepositionTime = AllyNow();
}

void AllyRangedFighter::Strike()
{
    Character& c = Self();
    c.IsMoving = c.Target && mover.inRange && mover.hasLineOfSight && Deref(c.Mover).IsFacingTarget() &&
                 AiActions::StartRanged(c, AiWorld::PositionOf(*c.Target));
}

AllyAbilityFighter::AllyAbilityFighter(Character* c, int32_t abilityKind, bool requiresLineOfSight, const std::vector<int32_t>& extraModifiers)
    : AllyFighter(c, extraModifiers), cooldown(1.0f / Deref(c).GetAttackRate(true)), abilityKind(abilityKind), requiresLineOfSight(requiresLineOfSight)
{
}

void AllyAbilityFighter::Tick(float elapsed)
{
    // Ticking here keeps the cooldown running on thinks that end before Strike, such as those
    // spent walking.
    if (!AiWorld::IsDisabled(Self()))
        cooldown.Tick(elapsed);
}

void AllyAbilityFighter::Strike()
{
    Character& c = Self();
    // The mover tests sight for ranged characters only, so its flag can be false for an ally that
    // does see the target. The direct test covers that case and is skipped when sight is not
    // required.
    if (c.Target && cooldown.get_IsFinished() && mover.inRange && (!requiresLineOfSight || mover.hasLineOfSight || AiWorld::HasLineOfSight(c, *c.Target)) &&
        Deref(c.Mover).IsFacingTarget())
    {
        AiActions::Use(c, abilityKind, nullptr, -1);
        cooldown.Restart();
        // As with the melee ally, a used ability is followed by a change of place on a later
        // think.
        nextRepositionTime = AllyNow();
    }
}
} // namespace Game
