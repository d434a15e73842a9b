#pragma once
// The 2D physics types script code meets in collision messages: the rigid body and
// collider components, and the collision record the engine hands to
// OnCollisionEnter2D and its siblings. Records that hold references are sealed
// classes here, since value types are plain data.
#include <cmath>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class ScriptImageBuilder;

class Rigidbody2D : public Component
{
};

class Collider2D : public Behaviour
{
public:
    // The collider's 2D body (searched on its object and ancestors), or null.
    Ref<Rigidbody2D> get_attachedRigidbody() const;
};

// One hit of a 2D query. It holds a reference, so it is a sealed class here; the
// engine fills the fields in the order of its own record.
class RaycastHit2D final : public ScriptObject
{
public:
    Vector2 m_Centroid{};
    Vector2 m_Point{};
    Vector2 m_Normal{};
    float m_Distance = 0;
    float m_Fraction = 0;
    Ref<Collider2D> m_Collider;

    Vector2 get_centroid() const { return m_Centroid; }
    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    float get_fraction() const { return m_Fraction; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
};

// The 2D queries. Depths bound the z of the colliders' positions.
class Physics2D final : public ScriptObject
{
public:
    static constexpr int32_t kDefaultRaycastLayers = -5;   // every layer but "Ignore Raycast"
    // Each single-hit query answers a record whose collider is null when nothing was hit.
    static Ref<RaycastHit2D> Linecast(Vector2 start, Vector2 end, int32_t layerMask = kDefaultRaycastLayers, float minDepth = -INFINITY,
                                 float maxDepth = INFINITY);
    static Ref<RaycastHit2D> Raycast(Vector2 origin, Vector2 direction, float distance = INFINITY, int32_t layerMask = kDefaultRaycastLayers,
                                float minDepth = -INFINITY, float maxDepth = INFINITY);
    static Ref<RaycastHit2D> CircleCast(Vector2 origin, float radius, Vector2 direction, float distance = INFINITY,
                                   int32_t layerMask = kDefaultRaycastLayers, float minDepth = -INFINITY, float maxDepth = INFINITY);
    static Ref<Array<Ref<RaycastHit2D>>> GetRayIntersectionAll(Ray ray, float distance = INFINITY, int32_t layerMask = kDefaultRaycastLayers);
    static Ref<Collider2D> OverlapPoint(Vector2 point, int32_t layerMask = -1, float minDepth = -INFINITY, float maxDepth = INFINITY);
    static Ref<Collider2D> OverlapCircle(Vector2 point, float radius, int32_t layerMask = -1, float minDepth = -INFINITY, float maxDepth = INFINITY);
};

// One point of contact of a 2D collision.
class ContactPoint2D : public ScriptObject
{
public:
    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Ref<Collider2D> get_otherCollider() const { return m_OtherCollider; }

    Vector2 m_Point{};
    Vector2 m_Normal{};
    Ref<Collider2D> m_Collider;       // the collision record's collider
    Ref<Collider2D> m_OtherCollider;
};

class Collision2D : public ScriptObject
{
public:
    bool get_enabled() const { return m_Enabled; }
    Ref<Rigidbody2D> get_rigidbody() const { return m_Rigidbody; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Ref<Array<Ref<ContactPoint2D>>> get_contacts() const { return m_Contacts; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    // The rigid body's, while it is alive, else the collider's (a null collider
    // raises NullReferenceException).
    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const;

    Ref<Rigidbody2D> m_Rigidbody;
    Ref<Collider2D> m_Collider;
    Ref<Array<Ref<ContactPoint2D>>> m_Contacts;
    Vector2 m_RelativeVelocity{};
    bool m_Enabled = false;
};

void RegisterPhysics2DClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
