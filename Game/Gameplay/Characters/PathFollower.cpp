/*
 * Keeps a character's path to its target, or else to its target point, up to date. A timer in
 * FixedUpdate and several game events lead to Replan, which picks the destination and has
 * RequestPath ask for a path. The answer arrives later in OnPathComplete, which swaps it in and
 * sets the waypoint to head for. A delivered path is claimed there and given up in ReleasePath, so
 * the two calls must stay paired.
 */
#include "Game/Gameplay/Characters/PathFollower.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Online/VectorExtensions.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
OrvanEngine::Vector3 FollowerFlat(OrvanEngine::Vector3 v) { return Online::VectorExtensions::Flatten(v); }
} // namespace

OrvanEngine::Ref<CharacterMover> PathFollower::get_Mover() const { return m_Mover.Lock(); }
void PathFollower::set_Mover(const OrvanEngine::Ref<CharacterMover>& mover) { m_Mover = mover; }

// Null when the mover is gone or has no character; callers either test for that or let Deref raise
// the error.
Character* PathFollower::Model() const
{
    OrvanEngine::Ref<CharacterMover> mover = m_Mover.Lock();
    return mover ? mover->get_Character() : nullptr;
}

void PathFollower::ReleasePath()
{
    // The claim is given up while path still points to its object. Clearing the pointer first
    // would leave the claim held with no way to release it.
    if (path)
        path->ReleaseClaim(OrvanEngine::Ref<OrvanEngine::ScriptObject>(this));
    currentWaypoint = 0;
    path = nullptr;
    waypoints.clear();
}

void PathFollower::ScheduleReplan()
{
    const bool playerSide = Deref(Model()).IsHero;
    // The random delay keeps followers that planned in the same step from all planning together
    // again.
    nextReplanTime = OrvanEngine::Time::get_fixedTime() + (playerSide ? GameRandom::Range(kPlayerSideLow, kPlayerSideHigh) : GameRandom::Range(kOtherLow, kOtherHigh));
}

void PathFollower::FixedUpdate()
{
    if (!Model())
        return;
    if (OrvanEngine::Time::get_fixedTime() >= nextReplanTime)
        Replan();
}

// A target wins over a target point, and a point at exactly zero counts as none. With neither, no
// request is made and the timer is not moved, so once it is due FixedUpdate asks again at every
// step until a destination appears.
void PathFollower::Replan()
{
    Character& c = Deref(Model());
    if (c.Target)
    {
        const OrvanEngine::Vector3 p = Deref(Deref(c.Target->Mover).get_Transform()).get_position();
        RequestPath(p.x, p.y, p.z);
    }
    else if (c.TargetPoint != OrvanEngine::Vector3::get_zero())
        RequestPath(c.TargetPoint.x, c.TargetPoint.y, c.TargetPoint.z);
}

void PathFollower::RequestPath(float x, float y, float z)
{
    // Scheduled before the early return, so a follower without an active graph also waits out its
    // interval instead of trying at every step.
    ScheduleReplan();
    // Without a walkable graph there is nothing to plan on: movers head straight.
    if (!Pathfinding::PathfindingSystem::get_active())
        return;
    OrvanEngine::Ref<CharacterMover> mover = m_Mover.Lock();
    OrvanEngine::Ref<Pathfinding::PathRequester> requester = Deref(mover).get_PathRequester();
    const OrvanEngine::Vector3 from = Deref(mover->get_Transform()).get_position();
    // The callback holds only a weak reference, so a pending request does not keep the follower
    // alive.
    OrvanEngine::WeakRef<PathFollower> self(OrvanEngine::Ref<PathFollower>(this));
    Deref(requester).StartPath(from, OrvanEngine::Vector3(x, y, z), Pathfinding::OnPathDelegate([self](OrvanEngine::Ref<Pathfinding::Path> p) {
                                   // A follower gone before its path came back takes nothing.
                                   if (OrvanEngine::Ref<PathFollower> follower = self.Lock())
                                       follower->OnPathComplete(p);
                               }));
}

void PathFollower::OnPathComplete(const OrvanEngine::Ref<Pathfinding::Path>& delivered)
{
    // The old path stays in use until an answer arrives, then goes even if that answer is an
    // error, which leaves no waypoints.
    ReleasePath();
    if (!delivered || delivered->get_error())
        return;
    path = delivered;
    path->Claim(OrvanEngine::Ref<OrvanEngine::ScriptObject>(this));
    const OrvanEngine::Vector3 start = path->get_startPoint();
    OrvanEngine::Ref<CharacterMover> mover = m_Mover.Lock();
    const OrvanEngine::Vector3 pos = Deref(Deref(mover).get_Transform()).get_position();
    // The flat offset from the requested start to where the character stands now.
    const OrvanEngine::Vector3 offset(pos.x - start.x, 0.0f, pos.z - start.z);
    const float travelled = offset.get_magnitude();
    waypoints = path->get_vectorPath();
    currentWaypoint = 0;
    if (waypoints.empty())
        return;
    const OrvanEngine::Vector3 direction = travelled > 0 ? offset / travelled : OrvanEngine::Vector3::get_zero();
    const float last = static_cast<float>(waypoints.size() - 1);
    // Skip the waypoints the character already passed since the request.
    for (float s = 0; s <= travelled; s += 0.6f * waypointRadius)
    {
        const OrvanEngine::Vector3 sample = FollowerFlat(start + direction * s);
        // Stops at the last waypoint, so the index stays valid and the end of the path is never
        // skipped.
        while (static_cast<float>(currentWaypoint) < last &&
               (FollowerFlat(waypoints[static_cast<size_t>(currentWaypoint)]) - sample).get_magnitude() < waypointRadius)
            ++currentWaypoint;
    }
}

void PathFollower::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<PathFollower> self(this);
    events->add_CharacterTargetChanged(GameEvent024Handler::Bind<&PathFollower::OnCharacterEvent>(self));
    events->add_StatusEffectEnded(GameEvent030Handler::Bind<&PathFollower::OnCharacterChanged>(self));
    events->add_PathRefreshRequested(GameEvent068Handler::Bind<&PathFollower::OnHeroRefresh>(self));
    events->add_FloorEntered(GameEvent001Handler::Bind<&PathFollower::OnHeroReset>(self));
    events->add_FloorExited(GameEvent004Handler::Bind<&PathFollower::OnFloorEvent>(self));
    m_Subscribed = true;
}

void PathFollower::OnDisable()
{
    // Removal binds new handlers, so it relies on handlers for the same method and object
    // comparing equal. The path is released even if nothing was subscribed.
    if (m_Subscribed)
        if (IGameEvents* events = ServiceRegistry::get_Events())
        {
            const OrvanEngine::Ref<PathFollower> self(this);
            events->remove_CharacterTargetChanged(GameEvent024Handler::Bind<&PathFollower::OnCharacterEvent>(self));
            events->remove_StatusEffectEnded(GameEvent030Handler::Bind<&PathFollower::OnCharacterChanged>(self));
            events->remove_PathRefreshRequested(GameEvent068Handler::Bind<&PathFollower::OnHeroRefresh>(self));
            events->remove_FloorEntered(GameEvent001Handler::Bind<&PathFollower::OnHeroReset>(self));
            events->remove_FloorExited(GameEvent004Handler::Bind<&PathFollower::OnFloorEvent>(self));
        }
    m_Subscribed = false;
    ReleasePath();
}

void PathFollower::OnCharacterEvent(Character* character, Character*)
{
    if (character && character == Model())
        Replan();
}

void PathFollower::OnCharacterChanged(Character* character, SkillKind, OrvanEngine::ScriptObject*)
{
    // The end of an effect on any enemy makes every follower with a character replan, not only
    // that enemy's own.
    if (character && (character->IsEnemy || character == Model()))
        Replan();
}

void PathFollower::OnFloorEvent(FloorState*) { ReleasePath(); }

void PathFollower::OnHeroRefresh()
{
    if (Character* c = Model(); c && c->IsHero)
        Replan();
}

void PathFollower::OnHeroReset(FloorState*)
{
    if (Character* c = Model(); c && c->IsHero)
    {
        // Replan alone would leave the old waypoints in place until the new path arrives, or for
        // good if no request is made.
        ReleasePath();
        Replan();
    }
}
} // namespace Game
