/*
 * Answers distance and ground questions with engine transforms and physics casts, and slows a
 * velocity in place. The functions keep no state between calls and can be called in any order.
 * Character and component arguments go through Deref before use, so a null one ends in the
 * null-reference error instead of a result.
 */
#include "Game/Gameplay/Characters/PhysicsQueries.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/Ray.h"

namespace Game
{
namespace
{
int32_t PhysicsQueryMask(int32_t layerMask) { return layerMask == -1 ? OrvanEngine::Physics::DefaultRaycastLayers : layerMask; }
} // namespace

bool PhysicsQueries::GroundCastUnder(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, const OrvanEngine::Ref<OrvanEngine::Collider>& collider,
                                     int32_t layerMask, float margin)
{
    // The ray starts at the transform's position, so the half height reaches the feet only if that
    // position is the collider's middle. A collider 2 units high with a margin of 0.1 gives a ray
    // of 1.1.
    const OrvanEngine::Vector3 origin = Deref(transform).get_position();
    const float halfHeight = Deref(collider).get_bounds().get_extents().y;
    return OrvanEngine::Physics::Raycast(origin, OrvanEngine::Vector3::get_down(), halfHeight + margin, PhysicsQueryMask(layerMask));
}

bool PhysicsQueries::CastDown(int32_t layerMask, OrvanEngine::Vector3 origin, float maxDistance, float radius)
{
    return OrvanEngine::Physics::SphereCast(OrvanEngine::Ray(origin, OrvanEngine::Vector3::get_down()), radius, maxDistance, layerMask);
}

// A character's position is its scene transform's (a character without one: the null-reference error).
float PhysicsQueries::DistanceBetween(const Character* a, const Character* b)
{
    return OrvanEngine::Vector3::Distance(Deref(a).GetPosition(), Deref(b).GetPosition());
}

float PhysicsQueries::DistanceTo(const Character* character, OrvanEngine::Vector3 point)
{
    return OrvanEngine::Vector3::Distance(Deref(character).GetPosition(), point);
}

bool PhysicsQueries::ProbeGround(int32_t layerMask, OrvanEngine::Vector3 point, float distance)
{
    return OrvanEngine::Physics::Raycast(point, OrvanEngine::Vector3::get_down(), distance, PhysicsQueryMask(layerMask));
}

void PhysicsQueries::Decelerate(OrvanEngine::Vector3& velocity, float factor, float dt)
{
    const float m = velocity.get_magnitude();
    // The lower clamp matters once factor x dt exceeds 1. Length 10, factor 2 and dt 0.1 leave 8;
    // a dt of 0.6 would give -2 and is held at 0.
    const float length = std::clamp(m - m * factor * dt, 0.0f, std::numeric_limits<float>::max());
    velocity = OrvanEngine::Vector3::ClampMagnitude(velocity, length);
}

int32_t PhysicsQueries::GroundMask()
{
    return Core::Layers::Layer03 >= 0 ? Core::Layers::Bit(Core::Layers::Layer03) : OrvanEngine::Physics::DefaultRaycastLayers;
}
} // namespace Game
