/*
 * Splits the physics API into two kinds of type. The components hold no data of their own: their
 * methods ask the engine about the object on each call. The records and small structs do hold
 * data, filled in by the engine or the caller and read back through getters. Physics ties them
 * together: its static queries take vectors or a ray, a layer mask and a trigger rule, and answer
 * with a bool, a filled RaycastHit or an array. Enum values and struct layouts are shared with the
 * engine, so they can't be rearranged freely.
 */
#pragma once
// The 3D physics types of the script API: the collider, body, controller, joint
// and cloth components, the query functions of Physics, and the records the
// engine hands to queries and collision messages. Records that hold references
// are sealed classes here, since value types are plain data.
#include <cstdint>
#include <limits>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
// Mesh and Rigidbody are needed only inside Ref types here, so a declaration is enough. Rigidbody
// is defined further down, after Collider has already named it.
class Mesh;
class Rigidbody;

// Passed to the engine by number, so the values must stay as they are. They aren't consecutive (2
// is followed by 5) and can't serve as an array index.
enum class ForceMode : int32_t
{
    Force = 0,
    Impulse = 1,
    VelocityChange = 2,
    Acceleration = 5,
};
// Says whether a query sees trigger colliders. UseGlobal is the default of the queries in Physics;
// Ignore and Collide decide it for a single call.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};
enum class ConfigurableJointMotion : int32_t
{
    Locked = 0,
    Limited = 1,
    Free = 2,
};
// Unscoped, unlike the other enums here, so that a result can be tested with & and no cast, as in
// (flags & CollisionFlagsBelow) != 0. The values are single bits and can occur together: 6 means
// above and below. The long names make up for the missing scope.
enum CollisionFlags : int32_t
{
    CollisionFlagsNone = 0,
    CollisionFlagsSides = 1,
    CollisionFlagsAbove = 2,
    CollisionFlagsBelow = 4,
};

// Handed to the engine by address, so it must stay plain data with these three floats in this
// order.
struct JointDrive
{
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    // The largest finite float, so a drive has practically no force limit until one is set.
    float maximumForce = std::numeric_limits<float>::max();

    void set_positionSpring(float v) { positionSpring = v; }
    void set_positionDamper(float v) { positionDamper = v; }
    void set_maximumForce(float v) { maximumForce = v; }
};

// A plane through a point: the normal is normalised, and the distance is taken
// along the normalised normal, so the point lies on the plane whatever the
// length of the normal given.
struct Plane
{
    // The plane is the set of points p with Dot(normal, p) + distance = 0. The sign is easy to get
    // wrong: the plane y = 3 with an upward normal has distance -3. Writing the fields directly
    // skips the normalising that the constructor does.
    Vector3 normal{};
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint);
    Vector3 get_normal() const { return normal; }
    float get_distance() const { return distance; }
    // Where the ray meets the plane (enter, also behind the origin); false when
    // parallel or behind.
    bool Raycast(const Ray& ray, float& enter) const;
};

class Collider : public Component
{
public:
    bool get_enabled() const;
    void set_enabled(bool value);
    // Null for a collider that belongs to no body; RaycastHit::get_transform depends on that to
    // fall back to the collider.
    Ref<Rigidbody> get_attachedRigidbody() const;
    bool get_isTrigger() const;
    void set_isTrigger(bool value);
    Bounds get_bounds() const;
};

class BoxCollider : public Collider
{
public:
    Vector3 get_center() const;
    void set_center(const Vector3& value);
    Vector3 get_size() const;
    void set_size(const Vector3& value);
};

class SphereCollider : public Collider
{
public:
    Vector3 get_center() const;
    float get_radius() const;
    void set_radius(float value);
};

class CapsuleCollider : public Collider
{
public:
    Vector3 get_center() const;
    float get_radius() const;
    float get_height() const;
};

class MeshCollider : public Collider
{
public:
    // Callers that use the mesh itself need to include Mesh.h, as the type is incomplete here.
    Ref<Mesh> get_sharedMesh() const;
};

// Being a Collider, it also has the enabled, trigger and bounds members, and fits wherever a
// Ref<Collider> is held.
class CharacterController : public Collider
{
public:
    bool SimpleMove(const Vector3& speed);
    // The result is a set of bits, so compare it with & and not with ==, unless exactly one kind
    // of contact is meant.
    CollisionFlags Move(const Vector3& motion);
    Vector3 get_velocity() const;
    void set_radius(float value);
    float get_height() const;
    void set_height(float value);
};

class Rigidbody : public Component
{
public:
    Vector3 get_velocity() const;
    void set_velocity(const Vector3& value);
    void set_useGravity(bool value);
    void set_isKinematic(bool value);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void set_detectCollisions(bool value);
    void MovePosition(const Vector3& position);
};

class Joint : public Component
{
public:
    void set_connectedBody(const Ref<Rigidbody>& body);
};

// Motion is set separately for each linear and angular axis, while the drives here cover the three
// linear axes only.
class ConfigurableJoint : public Joint
{
public:
    void set_xMotion(ConfigurableJointMotion m);
    void set_yMotion(ConfigurableJointMotion m);
    void set_zMotion(ConfigurableJointMotion m);
    void set_angularXMotion(ConfigurableJointMotion m);
    void set_angularYMotion(ConfigurableJointMotion m);
    void set_angularZMotion(ConfigurableJointMotion m);
    void set_targetPosition(const Vector3& value);
    void set_xDrive(const JointDrive& drive);
    void set_yDrive(const JointDrive& drive);
    void set_zDrive(const JointDrive& drive);
};

// A Behaviour and not a Collider, so it shares none of the collider's members and brings its own
// set_enabled.
class Cloth : public Behaviour
{
public:
    void set_damping(float value);
    void set_externalAcceleration(const Vector3& value);
    void set_randomAcceleration(const Vector3& value);
    void set_useGravity(bool value);
    void set_enabled(bool value);
    void set_worldVelocityScale(float value);
    void set_worldAccelerationScale(float value);
};

// A class and not a struct because it holds references. Both start out null.
class ClothSphereColliderPair : public ScriptObject
{
public:
    Ref<SphereCollider> first;
    Ref<SphereCollider> second;
};

// A reference type: copying the Ref shares the record, and passing it to another query changes it
// for every holder. Code that keeps a hit while casting again should use a fresh Ref for the next
// cast.
class RaycastHit : public ScriptObject
{
public:
    Vector3 get_point() const { return m_Point; }
    void set_point(const Vector3& v) { m_Point = v; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    void set_distance(float d) { m_Distance = d; }
    // The collider's body, else null; its transform, else the collider's.
    Ref<Rigidbody> get_rigidbody() const;
    Ref<Transform> get_transform() const;
    int32_t get_triangleIndex() const { return m_FaceIndex; }
    Ref<Collider> get_collider() const { return m_Collider; }

    // Public because the registration takes pointers to these members from a free function.
    Vector3 m_Point{};
    Vector3 m_Normal{};
    // -1 stands for no triangle, since 0 is a valid index.
    int32_t m_FaceIndex = -1;
    float m_Distance = 0.0f;
    Vector2 m_UV{};
    // Null until the record is filled; get_rigidbody and get_transform test for that.
    Ref<Collider> m_Collider;
};

class ContactPoint : public ScriptObject
{
public:
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Ref<Collider> get_thisCollider() const { return m_ThisCollider; }
    Ref<Collider> get_otherCollider() const { return m_OtherCollider; }

    Vector3 m_Point{};
    Vector3 m_Normal{};
    float get_separation() const { return m_Separation; }

    Ref<Collider> m_ThisCollider;
    Ref<Collider> m_OtherCollider;
    float m_Separation = 0.0f;
};

class Collision : public ScriptObject
{
public:
    Vector3 get_totalImpulse() const { return m_Impulse; }
    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    // The deprecated getters warn at compile time but still work; this one returns the same value
    // as get_relativeVelocity.
    [[deprecated("Use Collision.relativeVelocity instead.")]] Vector3 get_legacyVelocity() const { return m_RelativeVelocity; }
    [[deprecated("Will always return zero.")]] Vector3 get_legacyZero() const { return Vector3(0, 0, 0); }
    [[deprecated("Please use Collision.rigidbody, Collision.transform or Collision.collider instead")]] Ref<Component> get_legacyBody() const;
    Ref<Rigidbody> get_rigidbody() const { return m_Rigidbody; }
    Ref<Collider> get_collider() const { return m_Collider; }
    // Hands out the record's own array and not a copy, so a change made through it shows in the
    // record.
    Ref<Array<Ref<ContactPoint>>> get_contacts() const { return m_Contacts; }
    // The rigid body's, else the collider's.
    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const;

    Vector3 m_Impulse{};
    Vector3 m_RelativeVelocity{};
    // May be null when the other object has no body; m_Collider is then what get_transform and
    // get_gameObject use.
    Ref<Rigidbody> m_Rigidbody;
    Ref<Collider> m_Collider;
    Ref<Array<Ref<ContactPoint>>> m_Contacts;
};

class ControllerColliderHit : public ScriptObject
{
public:
    Ref<CharacterController> get_controller() const { return m_Controller; }
    Ref<Collider> get_collider() const { return m_Collider; }
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    bool get_push() const { return m_Push != 0; }
    void set_push(bool on) { m_Push = on ? 1 : 0; }
    // The collider's (a null collider raises NullReferenceException).
    Ref<Rigidbody> get_rigidbody() const;
    Ref<GameObject> get_gameObject() const;
    Ref<Transform> get_transform() const;

    Ref<CharacterController> m_Controller;
    Ref<Collider> m_Collider;
    Vector3 m_Point{};
    Vector3 m_Normal{};
    Vector3 m_MoveDirection{};
    float m_MoveLength = 0.0f;
    // Kept as an integer in the record: set_push writes 1 or 0, and get_push takes any other value
    // than 0 as true.
    int32_t m_Push = 0;
};

class Physics
{
public:
    // Masks have one bit per layer. Layer 2 is bit value 4, so DefaultRaycastLayers is ~4, which
    // is -5: every layer but that one. AllLayers has all 32 bits set.
    static constexpr int32_t IgnoreRaycastLayer = 1 << 2;
    static constexpr int32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int32_t AllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector3 get_gravity();
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    // With the nearest hit written into hit (a new record when null).
    static bool Raycast(const Vector3& origin, const Vector3& direction, Ref<RaycastHit>& hit, float maxDistance = kInfinity,
                        int32_t layerMask = DefaultRaycastLayers, QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, Ref<RaycastHit>& hit, float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    // The distance and mask must be given here, while the form with origin and direction below has
    // defaults for them.
    static Ref<Array<Ref<RaycastHit>>> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                                  QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    // The segment from start to end (a segment of no length never hits).
    static bool Linecast(const Vector3& start, const Vector3& end, int32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, Ref<RaycastHit>& hit, int32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    // Capsule casts of no length.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, Ref<RaycastHit>& hit, float maxDistance = kInfinity,
                           int32_t layerMask = DefaultRaycastLayers, QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    // For callers that need only the bool; the hit record is made internally and thrown away.
    static bool SphereCast(const Ray& ray, float radius, float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, Ref<RaycastHit>& hit, float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static Ref<Array<Ref<RaycastHit>>> SphereCastAll(const Ray& ray, float radius, float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                                                     QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static Ref<Array<Ref<RaycastHit>>> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                                  int32_t layerMask = DefaultRaycastLayers, QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    // The one query here that defaults to AllLayers, so it also finds colliders on the layer that
    // the others skip by default.
    static Ref<Array<Ref<Collider>>> OverlapSphere(const Vector3& position, float radius, int32_t layerMask = AllLayers,
                                                   QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    // point1 and point2 are the centres of the capsule's end spheres, which is why equal points
    // make a sphere. hit follows the same rule as in Raycast: created when null.
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction, Ref<RaycastHit>& hit,
                            float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static Ref<Array<Ref<RaycastHit>>> CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                                                      float maxDistance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                                                      QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, int32_t layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
    static bool CheckCapsule(const Vector3& start, const Vector3& end, float radius, int32_t layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction rule = QueryTriggerInteraction::UseGlobal);
};

// Takes the builder by reference, so the forward declaration above is all this header needs.
void RegisterPhysicsClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
