/*
 * Turns and moves a character's body from two values of its model: Orientation, the facing wanted,
 * and Position, which is used here as a velocity. Update applies both each frame, while
 * FixedUpdate runs the action timer and brings a body back that has no ground under it. Knockback
 * and Spin are coroutines that do not move the body themselves; they write velocity and facing
 * through CharacterOps::SetPlacement and leave the motion to Update. Awake has to add the
 * controller first, and m_Character must be set before the updates or coroutines run.
 */
#include "Game/Gameplay/Characters/CharacterMover.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/PathFollower.h"
#include "Game/Gameplay/Characters/PhysicsQueries.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
FloorState* MoverFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}
} // namespace

OrvanEngine::Ref<Pathfinding::PathRequester> CharacterMover::get_PathRequester() const
{
    // The field is stored as a plain MonoBehaviour, so the getter casts it back and yields null if
    // it is empty or of another type.
    return OrvanEngine::Ref<Pathfinding::PathRequester>(dynamic_cast<Pathfinding::PathRequester*>(m_PathRequester.Get()));
}
void CharacterMover::set_PathRequester(OrvanEngine::Ref<Pathfinding::PathRequester> requester)
{
    m_PathRequester = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(requester.Get());
}
OrvanEngine::Ref<PathFollower> CharacterMover::get_Follower() const
{
    return OrvanEngine::Ref<PathFollower>(dynamic_cast<PathFollower*>(m_Follower.Get()));
}
void CharacterMover::set_Follower(OrvanEngine::Ref<PathFollower> follower) { m_Follower = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(follower.Get()); }

// A negative layer number falls back to layer 0, so the result can be given to set_layer.
int32_t CharacterMover::KnockbackLayer() { return Core::Layers::Layer07 >= 0 ? Core::Layers::Layer07 : 0; }

void CharacterMover::Awake()
{
    m_Transform = get_transform();
    OrvanEngine::Ref<OrvanEngine::GameObject> body = get_gameObject();
    m_Controller = Deref(ICharacterBodies::Current().get()).AddController(body);
    set_PathRequester(body->AddComponent<Pathfinding::PathRequester>());
    OrvanEngine::Ref<PathFollower> follower = body->AddComponent<PathFollower>();
    set_Follower(follower);
    // The follower gets a reference back to this mover, so the two components point at each other.
    if (follower)
        follower->set_Mover(OrvanEngine::Ref<CharacterMover>(this));
}

bool CharacterMover::IsFacingTarget()
{
    Character& c = Deref(m_Character);
    const OrvanEngine::Quaternion look = OrvanEngine::Quaternion::LookRotation(c.Orientation, OrvanEngine::Vector3::get_up());
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them: 60 degrees apart gives about 0.866,
    // and 1 means exactly aligned.
    return std::abs(OrvanEngine::Quaternion::Dot(Deref(get_Transform()).get_rotation(), look)) >= kFacingThreshold;
}

void CharacterMover::Update()
{
    FloorState* floor = MoverFloor();
    OrvanEngine::Ref<OrvanEngine::GameObject> body = get_gameObject();
    ICharacterBodies& bodies = Deref(ICharacterBodies::Current().get());
    if (!bodies.IsControllerEnabled(body))
        return;
    Character& c = Deref(m_Character);
    OrvanEngine::Transform& t = Deref(get_Transform());
    const bool snap = instantTurn;
    const OrvanEngine::Quaternion rot = t.get_rotation();
    const OrvanEngine::Vector3 pos = t.get_position();
    const OrvanEngine::Vector3 toLook = (pos + c.Orientation) - pos;
    // This is a fraction of the remaining turn, not an angle: a turnRate of 10 at a 0.02 s frame
    // covers 0.2 of what is left. A snapping mover covers all of it at once.
    const float turn = snap ? 1.0f : OrvanEngine::Time::get_deltaTime() * turnRate;
    // A zero direction has no look rotation, so the body keeps the one it has.
    const OrvanEngine::Quaternion target = toLook == OrvanEngine::Vector3::get_zero() ? rot : OrvanEngine::Quaternion::LookRotation(toLook, OrvanEngine::Vector3::get_up());
    t.set_rotation(OrvanEngine::Quaternion::Lerp(rot, target, turn));
    // Zero velocity means standing still; the turn above has already been applied.
    if (c.Position == OrvanEngine::Vector3::get_zero())
        return;
    // A character turns in place until it faces its facing closely enough.
    if (!IsFacingTarget())
        return;
    // A velocity of 3 at a 0.02 s frame gives a step of 0.06. The ground is probed from half a
    // unit above the spot the step leads to, and without a hit the whole step is dropped for this
    // frame. A hero with instantTurn set is probed as well.
    const OrvanEngine::Vector3 step = c.Position * OrvanEngine::Time::get_deltaTime();
    // Only the player's side may step off the walkable ground.
    if (snap || !c.IsHero)
        if (!PhysicsQueries::ProbeGround(PhysicsQueries::GroundMask(), pos + OrvanEngine::Vector3::get_up() * 0.5f + step, std::numeric_limits<float>::max()))
            return;
    bodies.Move(body, step);
    if (floor && floor->battlefield)
    {
        // Height is put back to the field's ground height after the move, whatever the controller
        // did to it.
        OrvanEngine::Vector3 moved = t.get_position();
        moved.y = floor->battlefield->groundHeight;
        t.set_position(moved);
    }
}

void CharacterMover::FixedUpdate()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> body = get_gameObject();
    if (!Deref(ICharacterBodies::Current().get()).IsControllerEnabled(body))
        return;
    Character& c = Deref(m_Character);
    // Restarted on every step spent standing, so the timer only builds up during unbroken
    // movement.
    if (c.Position == OrvanEngine::Vector3::get_zero())
        c.ActionTimer.Restart();
    c.ActionTimer.Tick(OrvanEngine::Time::get_fixedDeltaTime() * OrvanEngine::Time::get_timeScale());
    if (!kGroundRecovery || OrvanEngine::Time::get_fixedTime() < nextGroundCheck)
        return;
    FloorState* floor = MoverFloor();
    // Leaving here does not push nextGroundCheck forward, so the check is tried again on the next
    // fixed step.
    if (!floor || !floor->battlefield || floor->phase != 4)
        return;
    OrvanEngine::Transform& t = Deref(get_Transform());
    const OrvanEngine::Vector3 pos = t.get_position();
    if (!PhysicsQueries::ProbeGround(PhysicsQueries::GroundMask(), pos + OrvanEngine::Vector3::get_up() * 0.5f, std::numeric_limits<float>::max()))
    {
        // Two stages: first the nearest walkable point, then a free place near it.
        const OrvanEngine::Vector3 p = floor->battlefield->GetNearestWalkablePoint(pos);
        t.set_position(floor->battlefield->FindFreePointNear(p, OrvanEngine::Vector3::get_zero(), 1.0f, 1.0f, 6.0f));
    }
    // The next check falls between 0.5 and 1 second later; the random part keeps bodies from all
    // probing on the same step.
    nextGroundCheck = OrvanEngine::Time::get_fixedTime() + GameRandom::Range(1.0f, 2.0f) * 0.5f;
}

OrvanEngine::Enumerator CharacterMover::Knockback(float recovery)
{
    // The coroutine takes a counted reference to the mover as a parameter, so the mover is held
    // for as long as the coroutine's frame exists.
    return [](OrvanEngine::Ref<CharacterMover> self, float recovery) -> OrvanEngine::Enumerator {
        Character* model = Deref(self).m_Character;
        Character& c = Deref(model);
        OrvanEngine::Ref<OrvanEngine::GameObject> body = self->get_gameObject();
        const OrvanEngine::Vector3 direction = -Deref(Deref(c.Mover).get_Transform()).get_forward();
        const int32_t savedLayer = body->get_layer();
        OrvanEngine::Vector3 slide = direction * kKnockbackSpeed;
        float recorded = slide.get_magnitude();
        // The comparison uses the speed recorded one step earlier.
        while (recorded > kKnockbackStopSpeed)
        {
            body->set_layer(KnockbackLayer());
            // Taken before the slowdown, so one step below the limit still runs. With a start of
            // 10, a limit of 5 and 2 lost per step, the body slides at 10, 8, 6 and 4 before the
            // loop ends.
            recorded = slide.get_magnitude();
            // Orientation is passed back unchanged, so the body slides backwards while still
            // facing forwards.
            CharacterOps::SetPlacement(model, slide.x, slide.y, slide.z, c.Orientation.x, c.Orientation.y, c.Orientation.z);
            PhysicsQueries::Decelerate(slide, kKnockbackDeceleration, OrvanEngine::Time::get_fixedDeltaTime());
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        }
        body->set_layer(savedLayer);
        // Without this the last slide velocity would stay in the model and Update would go on
        // moving the body.
        CharacterOps::SetPlacement(model, 0, 0, 0, c.Orientation.x, c.Orientation.y, c.Orientation.z);
        if (!(recovery > 0))
            co_return;
        // Remembered so that new damage ends the wait early. The recovery argument only decides
        // whether to wait; the length is kRecoveryWait.
        const double health = c.Health;
        CountdownTimer wait(kRecoveryWait);
        while (!wait.get_IsFinished())
        {
            co_yield nullptr;
            wait.Tick(OrvanEngine::Time::get_deltaTime());
            if (c.Health < health)
                co_return;
        }
    }(OrvanEngine::Ref<CharacterMover>(this), recovery);
}

OrvanEngine::Enumerator CharacterMover::Spin(int32_t turns, int32_t easing, float duration)
{
    return [](OrvanEngine::Ref<CharacterMover> self, int32_t turns, int32_t easing, float duration) -> OrvanEngine::Enumerator {
        Character* model = Deref(self).m_Character;
        Character& c = Deref(model);
        self->spinning = true;
        const float totalAngle = static_cast<float>(turns) * 360.0f;
        CountdownTimer total(duration);
        // Zero turns would divide by zero, so the full duration is used instead.
        CountdownTimer perTurn(turns != 0 ? duration / static_cast<float>(turns) : duration);
        const OrvanEngine::Vector3 startForward = Deref(Deref(c.Mover).get_Transform()).get_forward();
        int32_t counted = 0;
        while (!total.get_IsFinished())
        {
            const float angle = Easing::Evaluate(easing, total.get_Progress()) * totalAngle;
            // The angle is measured from the starting direction each time, so rounding does not
            // build up. Two turns make 720 degrees, and an eased progress of 0.5 gives 360.
            const OrvanEngine::Vector3 facing = OrvanEngine::Quaternion::Euler(0, angle, 0) * startForward;
            // The current velocity is passed back, so the character can keep moving while it
            // spins.
            CharacterOps::SetPlacement(model, c.Position.x, c.Position.y, c.Position.z, facing.x, facing.y, facing.z);
            const float dt = OrvanEngine::Time::get_deltaTime();
            total.Tick(dt);
            if (perTurn.Tick(dt) && counted < turns)
            {
                ++counted;
                perTurn.Restart();
            }
            co_yield nullptr;
        }
        self->spinning = false;
    }(OrvanEngine::Ref<CharacterMover>(this), turns, easing, duration);
}
} // namespace Game
