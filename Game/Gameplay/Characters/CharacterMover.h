#pragma once
// The behaviour that carries a character's game object and turns the model's
// numbers into motion: each frame it turns the object toward the model's facing
// and, once it faces it closely enough, moves it by the model's velocity with
// the character controller; each fixed step it keeps the model's movement timer
// and puts a character that lost the ground back onto the walkable area. Its
// transform is the character's position, and the character's coroutines run on it.
#include <cstdint>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Pathfinding
{
class PathRequester;
}

namespace Game
{
class Character;
class PathFollower;

class CharacterMover : public OrvanEngine::MonoBehaviour
{
public:
    // At most about 51.7 degrees between the rotation and the facing.
    static constexpr float kFacingThreshold = 0.9f;
    static constexpr bool kGroundRecovery = true;
    static constexpr float kKnockbackSpeed = 35.0f;
    static constexpr float kKnockbackStopSpeed = 25.0f;
    static constexpr float kKnockbackDeceleration = 5.0f;
    static constexpr float kRecoveryWait = 0.1f;
    static constexpr float kDefaultTurnRate = 10.0f;

    // The character is owned by the pool; the mover only refers to it.
    Character* get_Character() const { return m_Character; }
    void set_Character(Character* character) { m_Character = character; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Transform() { return m_Transform ? m_Transform : get_transform(); }
    void set_Transform(OrvanEngine::Ref<OrvanEngine::Transform> t) { m_Transform = std::move(t); }
    OrvanEngine::Ref<OrvanEngine::CharacterController> get_Controller() const { return m_Controller; }
    void set_Controller(OrvanEngine::Ref<OrvanEngine::CharacterController> c) { m_Controller = std::move(c); }
    OrvanEngine::Ref<Pathfinding::PathRequester> get_PathRequester() const;
    void set_PathRequester(OrvanEngine::Ref<Pathfinding::PathRequester> requester);
    OrvanEngine::Ref<PathFollower> get_Follower() const;
    void set_Follower(OrvanEngine::Ref<PathFollower> follower);

    void Awake();
    void Update();
    void FixedUpdate();

    bool IsFacingTarget();
    // A slide backwards from the character's forward, 35 units a second slowing
    // by 5 a second each fixed step until 25 or less; with recovery above 0 it then
    // waits up to 0.1 s, ending early when the character loses health.
    OrvanEngine::Enumerator Knockback(float recovery);
    // Turns the facing through turns x 360 degrees over the duration along the easing curve.
    OrvanEngine::Enumerator Spin(int32_t turns, int32_t easing, float duration);

    // Fixed time of the next ground recovery check.
    float nextGroundCheck = 0;
    // The character's movement flags: the rotation snaps to the facing; a spin is
    // turning the facing; the character keeps its place unless a target comes
    // within its leash.
    bool instantTurn = false;
    bool spinning = false;
    bool holdsPosition = false;
    // Fraction of the remaining turn toward the facing made per second.
    float turnRate = kDefaultTurnRate;

    // The layer a sliding character is put on (a build setting).
    static int32_t KnockbackLayer();

private:
    Character* m_Character = nullptr;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Ref<OrvanEngine::CharacterController> m_Controller;
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_PathRequester;
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_Follower;
};
} // namespace Game
