/*
 * Forwards the script API's physics calls to the engine and works out a few answers itself. A
 * wrapper holds a static InternalCall that pairs a C++ signature with the engine entry's name,
 * passes the object (where there is one) and pointers to its structs, and turns the result back
 * into API types. Among the queries, line casts reduce to Raycast and sphere casts to the capsule
 * casts, so only the basic forms reach the engine directly. Plane and the hit and collision
 * records do their work in C++, with the records falling back from body to collider.
 * RegisterPhysicsClasses describes the same classes to the script runtime, and has to stay in step
 * with their C++ members.
 */
#include "ScriptApi/Physics.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
namespace
{
using SelfCall = const ScriptObject*;
}

// ---- Collider
bool Collider::get_enabled() const
{
    // The static is built on the first call and reused by all later ones, for every collider
    // alike; the object itself travels as the first argument. The template signature and the
    // string describe the same entry, so a change to one needs the same change in the other.
    static InternalCall<bool(SelfCall)> ic{"OrvanEngine.Collider::get_enabled()"};
    return ic(this);
}
void Collider::set_enabled(bool value)
{
    static InternalCall<void(SelfCall, bool)> ic{"OrvanEngine.Collider::set_enabled(System.Boolean)"};
    ic(this, value);
}
Ref<Rigidbody> Collider::get_attachedRigidbody() const
{
    // The call is typed to return a plain ScriptObject reference, and As narrows it to the type
    // the API promises.
    static InternalCall<Ref<ScriptObject>(SelfCall)> ic{"OrvanEngine.Collider::get_attachedRigidbody()"};
    return ic(this).As<Rigidbody>();
}
bool Collider::get_isTrigger() const
{
    static InternalCall<bool(SelfCall)> ic{"OrvanEngine.Collider::get_isTrigger()"};
    return ic(this);
}
void Collider::set_isTrigger(bool value)
{
    static InternalCall<void(SelfCall, bool)> ic{"OrvanEngine.Collider::set_isTrigger(System.Boolean)"};
    ic(this, value);
}
Bounds Collider::get_bounds() const
{
    // A struct result comes back through an out pointer instead of the return value. The local is
    // value-initialised first, so it has defined contents before the engine fills it in.
    static InternalCall<void(SelfCall, Bounds*)> ic{"OrvanEngine.Collider::INTERNAL_get_bounds(OrvanEngine.Bounds&)"};
    Bounds b{};
    ic(this, &b);
    return b;
}

// ---- primitive and mesh colliders
Vector3 BoxCollider::get_center() const
{
    static InternalCall<void(SelfCall, Vector3*)> ic{"OrvanEngine.BoxCollider::INTERNAL_get_center(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(this, &v);
    return v;
}
void BoxCollider::set_center(const Vector3& value)
{
    // Property setters for structs hand the engine the address of a local copy, so the engine
    // never holds a pointer to the caller's own value. The copy lives until the method returns,
    // which covers the whole call.
    static InternalCall<void(SelfCall, const Vector3*)> ic{"OrvanEngine.BoxCollider::INTERNAL_set_center(OrvanEngine.Vector3&)"};
    Vector3 copy = value;
    ic(this, &copy);
}
Vector3 BoxCollider::get_size() const
{
    static InternalCall<void(SelfCall, Vector3*)> ic{"OrvanEngine.BoxCollider::INTERNAL_get_size(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(this, &v);
    return v;
}
void BoxCollider::set_size(const Vector3& value)
{
    static InternalCall<void(SelfCall, const Vector3*)> ic{"OrvanEngine.BoxCollider::INTERNAL_set_size(OrvanEngine.Vector3&)"};
    Vector3 copy = value;
    ic(this, &copy);
}
Vector3 SphereCollider::get_center() const
{
    static InternalCall<void(SelfCall, Vector3*)> ic{"OrvanEngine.SphereCollider::INTERNAL_get_center(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(this, &v);
    return v;
}
float SphereCollider::get_radius() const
{
    static InternalCall<float(SelfCall)> ic{"OrvanEngine.SphereCollider::get_radius()"};
    return ic(this);
}
void SphereCollider::set_radius(float value)
{
    static InternalCall<void(SelfCall, float)> ic{"OrvanEngine.SphereCollider::set_radius(System.Single)"};
    ic(this, value);
}
Vector3 CapsuleCollider::get_center() const
{
    static InternalCall<void(SelfCall, Vector3*)> ic{"OrvanEngine.CapsuleCollider::INTERNAL_get_center(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(this, &v);
    return v;
}
float CapsuleCollider::get_radius() const
{
    static InternalCall<float(SelfCall)> ic{"OrvanEngine.CapsuleCollider::get_radius()"};
    return ic(this);
}
float CapsuleCollider::get_height() const
{
    static InternalCall<float(SelfCall)> ic{"OrvanEngine.CapsuleCollider::get_height()"};
    return ic(this);
}
Ref<Mesh> MeshCollider::get_sharedMesh() const
{
    // Same pattern as get_attachedRigidbody: an untyped reference from the engine, narrowed here.
    // The As needs the full Mesh type, hence the include of Mesh.h, while the header gets by with
    // a forward declaration.
    static InternalCall<Ref<ScriptObject>(SelfCall)> ic{"OrvanEngine.MeshCollider::get_sharedMesh()"};
    return ic(this).As<Mesh>();
}

// ---- character controller
bool CharacterController::SimpleMove(const Vector3& speed)
{
    // The INTERNAL_CALL entries list the object as an explicit first parameter in their name,
    // where the property entries leave it out. The C++ side is the same for both: this goes first.
    // The vector is passed by the caller's address, without the copy that the property setters
    // make.
    static InternalCall<bool(SelfCall, const Vector3*)> ic{
        "OrvanEngine.CharacterController::INTERNAL_CALL_SimpleMove(OrvanEngine.CharacterController,OrvanEngine.Vector3&)"};
    return ic(this, &speed);
}
CollisionFlags CharacterController::Move(const Vector3& motion)
{
    // The engine answers with a plain integer whose bits are the CollisionFlags. A result of 5,
    // for example, is 1 + 4: touched at the sides and below.
    static InternalCall<int32_t(SelfCall, const Vector3*)> ic{
        "OrvanEngine.CharacterController::INTERNAL_CALL_Move(OrvanEngine.CharacterController,OrvanEngine.Vector3&)"};
    return static_cast<CollisionFlags>(ic(this, &motion));
}
Vector3 CharacterController::get_velocity() const
{
    static InternalCall<void(SelfCall, Vector3*)> ic{"OrvanEngine.CharacterController::INTERNAL_get_velocity(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(this, &v);
    return v;
}
void CharacterController::set_radius(float value)
{
    static InternalCall<void(SelfCall, float)> ic{"OrvanEngine.CharacterController::set_radius(System.Single)"};
    ic(this, value);
}
float CharacterController::get_height() const
{
    static InternalCall<float(SelfCall)> ic{"OrvanEngine.CharacterController::get_height()"};
    return ic(this);
}
void CharacterController::set_height(float value)
{
    static InternalCall<void(SelfCall, float)> ic{"OrvanEngine.CharacterController::set_height(System.Single)"};
    ic(this, value);
}

// ---- rigid body
Vector3 Rigidbody::get_velocity() const
{
    static InternalCall<void(SelfCall, Vector3*)> ic{"OrvanEngine.Rigidbody::INTERNAL_get_velocity(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(this, &v);
    return v;
}
void Rigidbody::set_velocity(const Vector3& value)
{
    static InternalCall<void(SelfCall, const Vector3*)> ic{"OrvanEngine.Rigidbody::INTERNAL_set_velocity(OrvanEngine.Vector3&)"};
    Vector3 copy = value;
    ic(this, &copy);
}
void Rigidbody::set_useGravity(bool value)
{
    static InternalCall<void(SelfCall, bool)> ic{"OrvanEngine.Rigidbody::set_useGravity(System.Boolean)"};
    ic(this, value);
}
void Rigidbody::set_isKinematic(bool value)
{
    static InternalCall<void(SelfCall, bool)> ic{"OrvanEngine.Rigidbody::set_isKinematic(System.Boolean)"};
    ic(this, value);
}
void Rigidbody::AddForce(const Vector3& force, ForceMode mode)
{
    // Enums cross the boundary as int32_t, so the engine sees the enumerator's number:
    // ForceMode::Acceleration arrives as 5. The numbers in the header are therefore part of the
    // call.
    static InternalCall<void(SelfCall, const Vector3*, int32_t)> ic{
        "OrvanEngine.Rigidbody::INTERNAL_CALL_AddForce(OrvanEngine.Rigidbody,OrvanEngine.Vector3&,OrvanEngine.ForceMode)"};
    ic(this, &force, static_cast<int32_t>(mode));
}
void Rigidbody::set_detectCollisions(bool value)
{
    static InternalCall<void(SelfCall, bool)> ic{"OrvanEngine.Rigidbody::set_detectCollisions(System.Boolean)"};
    ic(this, value);
}
void Rigidbody::MovePosition(const Vector3& position)
{
    // Takes the explicit-object form of the entry name, like AddForce, and passes the caller's
    // vector directly.
    static InternalCall<void(SelfCall, const Vector3*)> ic{"OrvanEngine.Rigidbody::INTERNAL_CALL_MovePosition(OrvanEngine.Rigidbody,OrvanEngine.Vector3&)"};
    ic(this, &position);
}

// ---- joints
void Joint::set_connectedBody(const Ref<Rigidbody>& body)
{
    // The engine gets the raw pointer inside the Ref; nothing here tests it for null, and the
    // caller's Ref keeps the body referenced during the call.
    static InternalCall<void(SelfCall, const ScriptObject*)> ic{"OrvanEngine.Joint::set_connectedBody(OrvanEngine.Rigidbody)"};
    ic(this, body.Get());
}
// Generates one setter per axis. The name is used twice, pasted into the method's name and turned
// into text inside the entry's name, so the two can't drift apart: xMotion gives set_xMotion in
// both places. Every expansion is a function of its own, with its own static call object.
#define ORVAN_JOINT_MOTION_SETTER(name)                                                                                              \
    void ConfigurableJoint::set_##name(ConfigurableJointMotion m)                                                                    \
    {                                                                                                                                \
        static InternalCall<void(SelfCall, int32_t)> ic{"OrvanEngine.ConfigurableJoint::set_" #name "(OrvanEngine.ConfigurableJointMotion)"}; \
        ic(this, static_cast<int32_t>(m));                                                                                           \
    }
// These names must match both the declarations in the header and the engine's property names,
// since the macro builds both from them.
ORVAN_JOINT_MOTION_SETTER(xMotion)
ORVAN_JOINT_MOTION_SETTER(yMotion)
ORVAN_JOINT_MOTION_SETTER(zMotion)
ORVAN_JOINT_MOTION_SETTER(angularXMotion)
ORVAN_JOINT_MOTION_SETTER(angularYMotion)
ORVAN_JOINT_MOTION_SETTER(angularZMotion)
#undef ORVAN_JOINT_MOTION_SETTER
void ConfigurableJoint::set_targetPosition(const Vector3& value)
{
    static InternalCall<void(SelfCall, const Vector3*)> ic{"OrvanEngine.ConfigurableJoint::INTERNAL_set_targetPosition(OrvanEngine.Vector3&)"};
    Vector3 copy = value;
    ic(this, &copy);
}
void ConfigurableJoint::set_xDrive(const JointDrive& drive)
{
    // The engine receives the address of the whole JointDrive, so the order and types of its three
    // floats matter here as much as the entry's name does. The three drive setters differ only in
    // the axis they name.
    static InternalCall<void(SelfCall, const JointDrive*)> ic{"OrvanEngine.ConfigurableJoint::INTERNAL_set_xDrive(OrvanEngine.JointDrive&)"};
    JointDrive copy = drive;
    ic(this, &copy);
}
void ConfigurableJoint::set_yDrive(const JointDrive& drive)
{
    static InternalCall<void(SelfCall, const JointDrive*)> ic{"OrvanEngine.ConfigurableJoint::INTERNAL_set_yDrive(OrvanEngine.JointDrive&)"};
    JointDrive copy = drive;
    ic(this, &copy);
}
void ConfigurableJoint::set_zDrive(const JointDrive& drive)
{
    static InternalCall<void(SelfCall, const JointDrive*)> ic{"OrvanEngine.ConfigurableJoint::INTERNAL_set_zDrive(OrvanEngine.JointDrive&)"};
    JointDrive copy = drive;
    ic(this, &copy);
}

// ---- cloth
void Cloth::set_damping(float value)
{
    static InternalCall<void(SelfCall, float)> ic{"OrvanEngine.Cloth::set_damping(System.Single)"};
    ic(this, value);
}
void Cloth::set_externalAcceleration(const Vector3& value)
{
    // Same copy-then-pass pattern as the other struct setters; the scalar and bool properties of
    // Cloth go by value and need no copy.
    static InternalCall<void(SelfCall, const Vector3*)> ic{"OrvanEngine.Cloth::INTERNAL_set_externalAcceleration(OrvanEngine.Vector3&)"};
    Vector3 copy = value;
    ic(this, &copy);
}
void Cloth::set_randomAcceleration(const Vector3& value)
{
    static InternalCall<void(SelfCall, const Vector3*)> ic{"OrvanEngine.Cloth::INTERNAL_set_randomAcceleration(OrvanEngine.Vector3&)"};
    Vector3 copy = value;
    ic(this, &copy);
}
void Cloth::set_useGravity(bool value)
{
    static InternalCall<void(SelfCall, bool)> ic{"OrvanEngine.Cloth::set_useGravity(System.Boolean)"};
    ic(this, value);
}
void Cloth::set_enabled(bool value)
{
    static InternalCall<void(SelfCall, bool)> ic{"OrvanEngine.Cloth::set_enabled(System.Boolean)"};
    ic(this, value);
}
void Cloth::set_worldVelocityScale(float value)
{
    static InternalCall<void(SelfCall, float)> ic{"OrvanEngine.Cloth::set_worldVelocityScale(System.Single)"};
    ic(this, value);
}
void Cloth::set_worldAccelerationScale(float value)
{
    static InternalCall<void(SelfCall, float)> ic{"OrvanEngine.Cloth::set_worldAccelerationScale(System.Single)"};
    ic(this, value);
}

// ---- records
Plane::Plane(const Vector3& inNormal, const Vector3& inPoint)
{
    // The normal has to be normalised before the distance is taken, because the distance uses the
    // stored normal. With normal (0, 2, 0) and point (0, 3, 0), normal becomes (0, 1, 0) and
    // distance -3; using the raw normal would give -6 and a plane that misses the point.
    normal = inNormal.get_normalized();
    distance = -Vector3::Dot(normal, inPoint);
}

// Solves Dot(origin + t * direction, normal) + distance = 0 for t, which gives t = b / a. For the
// plane y = 3 (distance -3) and a ray from (0, 10, 0) along (0, -1, 0), a is -1, b is -10 + 3 =
// -7, and enter is 7. The result counts in lengths of ray.direction, so it is a world distance
// only when that direction has unit length.
bool Plane::Raycast(const Ray& ray, float& enter) const
{
    const float a = Vector3::Dot(ray.direction, normal);
    const float b = -Vector3::Dot(ray.origin, normal) - distance;
    // A ray along the plane would divide by something close to zero. A ray lying inside the plane
    // ends here too and counts as no hit, with enter set to 0.
    if (Mathf::Approximately(a, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = b / a;
    // enter keeps its negative value when the plane is behind: from (0, 1, 0) downward against y =
    // 3, b is 2 and enter is -2, returned with false. An origin exactly on the plane gives 0 and
    // also false.
    return enter > 0.0f;
}

// Asks the collider each time instead of storing the body, so the answer is the collider's current
// one. A record without a collider, such as one no query has filled, gives an empty Ref instead of
// raising.
Ref<Rigidbody> RaycastHit::get_rigidbody() const
{
    return m_Collider != nullptr ? m_Collider->get_attachedRigidbody() : Ref<Rigidbody>();
}

// Prefers the body's transform, so a hit on a child collider of a compound body leads to the
// object that moves as a whole. The collider's own transform is the second choice, and a record
// with neither gives an empty Ref.
Ref<Transform> RaycastHit::get_transform() const
{
    const Ref<Rigidbody> body = get_rigidbody();
    if (body != nullptr)
        return body->get_transform();
    if (m_Collider != nullptr)
        return m_Collider->get_transform();
    return Ref<Transform>();
}

// Returns whichever of the two is present, as their common base Component. Unlike get_transform
// and get_gameObject it doesn't raise when both are null, but returns a null Ref.
Ref<Component> Collision::get_legacyBody() const
{
    if (m_Rigidbody != nullptr)
        return m_Rigidbody;
    return m_Collider;
}

// Unlike RaycastHit, a record of this type treats a missing collider as an error. The null checked
// for is the collider only: a collider without a body is an ordinary case and gives a null body.
Ref<Rigidbody> ControllerColliderHit::get_rigidbody() const
{
    // The dereference below relies on this call not returning when the collider is null.
    if (m_Collider == nullptr)
        RaiseNullException("%s", "");
    return m_Collider->get_attachedRigidbody();
}
Ref<GameObject> ControllerColliderHit::get_gameObject() const
{
    if (m_Collider == nullptr)
        RaiseNullException("%s", "");
    return m_Collider->get_gameObject();
}
// Gives the collider's own transform even when the collider belongs to a rigid body, which differs
// from RaycastHit and Collision, where the body comes first.
Ref<Transform> ControllerColliderHit::get_transform() const
{
    if (m_Collider == nullptr)
        RaiseNullException("%s", "");
    return m_Collider->get_transform();
}

// The body while it is alive (a destroyed one counts as none), else the collider.
Ref<Transform> Collision::get_transform() const
{
    if (m_Rigidbody != nullptr)
        return m_Rigidbody->get_transform();
    // Reached only when there is no live body, so the raise means that both references are gone.
    if (m_Collider == nullptr)
        RaiseNullException("%s", "");
    return m_Collider->get_transform();
}
// Follows the same order as get_transform, body first and then collider, so that both getters
// describe the same object.
Ref<GameObject> Collision::get_gameObject() const
{
    if (m_Rigidbody != nullptr)
        return m_Rigidbody->get_gameObject();
    if (m_Collider == nullptr)
        RaiseNullException("%s", "");
    return m_Collider->get_gameObject();
}

// ---- queries
Vector3 Physics::get_gravity()
{
    // Static entries take no object, so the out pointer is the only argument.
    static InternalCall<void(Vector3*)> ic{"OrvanEngine.Physics::INTERNAL_get_gravity(OrvanEngine.Vector3&)"};
    Vector3 v{};
    ic(&v);
    return v;
}
// The yes-or-no form goes to a separate engine entry that takes no hit record, so it suits callers
// that don't need the hit and would otherwise have a record created for them.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction rule)
{
    static InternalCall<bool(const Vector3*, const Vector3*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,System.Int32,"
        "OrvanEngine.QueryTriggerInteraction)"};
    return ic(&origin, &direction, maxDistance, layerMask, static_cast<int32_t>(rule));
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, Ref<RaycastHit>& hit, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction rule)
{
    static InternalCall<bool(const Vector3*, const Vector3*, RaycastHit*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_Internal_Raycast(OrvanEngine.Vector3&,OrvanEngine.Vector3&,OrvanEngine.RaycastHit&,System.Single,"
        "System.Int32,OrvanEngine.QueryTriggerInteraction)"};
    // hit is a reference to the caller's Ref, so a new record stays with the caller even when the
    // ray misses. Callers must go by the returned bool, since a non-null hit proves nothing. A
    // record passed in is reused, so other Refs to that same object see it change.
    if (hit == nullptr)
        hit = New<RaycastHit>();
    return ic(&origin, &direction, hit.Get(), maxDistance, layerMask, static_cast<int32_t>(rule));
}
bool Physics::Raycast(const Ray& ray, Ref<RaycastHit>& hit, float maxDistance, int32_t layerMask, QueryTriggerInteraction rule)
{
    // Unpacks the ray and leaves the handling of a null record to the overload above.
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, rule);
}
Ref<Array<Ref<RaycastHit>>> Physics::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction rule)
{
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, rule);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, int32_t layerMask, QueryTriggerInteraction rule)
{
    // Unnormalised: the engine normalises, and a direction of no length hits nothing.
    const Vector3 d = end - start;
    // The segment's length becomes the maximum distance, so the ray stops at end. From (0, 0, 0)
    // to (0, 0, 5) the direction is (0, 0, 5) and the limit 5; since the engine normalises the
    // direction, the limit is a world distance and isn't scaled by it.
    return Raycast(start, d, d.get_magnitude(), layerMask, rule);
}
bool Physics::Linecast(const Vector3& start, const Vector3& end, Ref<RaycastHit>& hit, int32_t layerMask, QueryTriggerInteraction rule)
{
    // Same reduction as the form without a record; a null hit is filled in by Raycast.
    const Vector3 d = end - start;
    return Raycast(start, d, hit, d.get_magnitude(), layerMask, rule);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, Ref<RaycastHit>& hit, float maxDistance, int32_t layerMask,
                         QueryTriggerInteraction rule)
{
    // A capsule whose two end points coincide is a sphere, so passing origin twice gives the
    // sphere cast without an engine entry of its own.
    return CapsuleCast(origin, origin, radius, direction, hit, maxDistance, layerMask, rule);
}
bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int32_t layerMask, QueryTriggerInteraction rule)
{
    // CapsuleCast needs somewhere to store its record. It creates one in this empty Ref, and the
    // record is released on return, so this form still costs an allocation per call.
    Ref<RaycastHit> dropped;
    return CapsuleCast(ray.origin, ray.origin, radius, ray.direction, dropped, maxDistance, layerMask, rule);
}
bool Physics::SphereCast(const Ray& ray, float radius, Ref<RaycastHit>& hit, float maxDistance, int32_t layerMask, QueryTriggerInteraction rule)
{
    return CapsuleCast(ray.origin, ray.origin, radius, ray.direction, hit, maxDistance, layerMask, rule);
}
Ref<Array<Ref<RaycastHit>>> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int32_t layerMask, QueryTriggerInteraction rule)
{
    // The same equal-points reduction, over the form that collects all hits.
    return CapsuleCastAll(ray.origin, ray.origin, radius, ray.direction, maxDistance, layerMask, rule);
}
Ref<Array<Ref<RaycastHit>>> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t layerMask,
                                                QueryTriggerInteraction rule)
{
    // The engine builds and returns the array itself, so no record is prepared here as it is for
    // the single-hit forms.
    static InternalCall<Ref<Array<Ref<RaycastHit>>>(const Vector3*, const Vector3*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_RaycastAll(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,System.Int32,"
        "OrvanEngine.QueryTriggerInteraction)"};
    return ic(&origin, &direction, maxDistance, layerMask, static_cast<int32_t>(rule));
}
Ref<Array<Ref<Collider>>> Physics::OverlapSphere(const Vector3& position, float radius, int32_t layerMask, QueryTriggerInteraction rule)
{
    // An overlap has no direction or distance, so the result is an array of colliders and not of
    // hit records.
    static InternalCall<Ref<Array<Ref<Collider>>>(const Vector3*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_OverlapSphere(OrvanEngine.Vector3&,System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)"};
    return ic(&position, radius, layerMask, static_cast<int32_t>(rule));
}
bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction, Ref<RaycastHit>& hit, float maxDistance,
                          int32_t layerMask, QueryTriggerInteraction rule)
{
    // The order of arguments is fixed by the entry's name: both end points, radius, direction,
    // record, distance, mask, trigger rule. The two floats and the two integers at the end would
    // swap without a compile error.
    static InternalCall<bool(const Vector3*, const Vector3*, float, const Vector3*, RaycastHit*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,OrvanEngine.Vector3&,"
        "OrvanEngine.RaycastHit&,System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)"};
    // Same rule as in Raycast: the record is created when missing and stays with the caller on a
    // miss. The sphere casts rely on this, as they pass their Ref on untested.
    if (hit == nullptr)
        hit = New<RaycastHit>();
    return ic(&point1, &point2, radius, &direction, hit.Get(), maxDistance, layerMask, static_cast<int32_t>(rule));
}
Ref<Array<Ref<RaycastHit>>> Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                                                    float maxDistance, int32_t layerMask, QueryTriggerInteraction rule)
{
    // Differs from CapsuleCast in having no record parameter; the hits come back as the returned
    // array.
    static InternalCall<Ref<Array<Ref<RaycastHit>>>(const Vector3*, const Vector3*, float, const Vector3*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_CapsuleCastAll(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,OrvanEngine.Vector3&,"
        "System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)"};
    return ic(&point1, &point2, radius, &direction, maxDistance, layerMask, static_cast<int32_t>(rule));
}
bool Physics::CheckSphere(const Vector3& position, float radius, int32_t layerMask, QueryTriggerInteraction rule)
{
    // Answers only whether something overlaps. The grid scan's probe uses it with
    // QueryTriggerInteraction::Ignore to keep triggers from blocking cells.
    static InternalCall<bool(const Vector3*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_CheckSphere(OrvanEngine.Vector3&,System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)"};
    return ic(&position, radius, layerMask, static_cast<int32_t>(rule));
}
bool Physics::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int32_t layerMask, QueryTriggerInteraction rule)
{
    // Takes the end points of the capsule's axis, with no direction, since nothing is swept.
    static InternalCall<bool(const Vector3*, const Vector3*, float, int32_t, int32_t)> ic{
        "OrvanEngine.Physics::INTERNAL_CALL_CheckCapsule(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,System.Int32,"
        "OrvanEngine.QueryTriggerInteraction)"};
    return ic(&start, &end, radius, layerMask, static_cast<int32_t>(rule));
}

// Describes each class by name, base and fields. A class declared here comes after those of its
// bases that are registered in this function, for example Collider before BoxCollider and Joint
// before ConfigurableJoint; Component and Behaviour are named as bases but registered elsewhere.
void RegisterPhysicsClasses(ScriptImageBuilder& img)
{
    img.Class<Collider>("OrvanEngine", "Collider").Base<Component>();
    // Sealing is stated only in this registration; the C++ classes aren't marked final. Collider,
    // CharacterController and Joint are the ones left unsealed.
    img.Class<BoxCollider>("OrvanEngine", "BoxCollider", kScriptClassSealed).Base<Collider>();
    img.Class<SphereCollider>("OrvanEngine", "SphereCollider", kScriptClassSealed).Base<Collider>();
    img.Class<CapsuleCollider>("OrvanEngine", "CapsuleCollider", kScriptClassSealed).Base<Collider>();
    img.Class<MeshCollider>("OrvanEngine", "MeshCollider", kScriptClassSealed).Base<Collider>();
    img.Class<CharacterController>("OrvanEngine", "CharacterController").Base<Collider>();
    img.Class<Rigidbody>("OrvanEngine", "Rigidbody", kScriptClassSealed).Base<Component>();
    img.Class<Joint>("OrvanEngine", "Joint").Base<Component>();
    img.Class<ConfigurableJoint>("OrvanEngine", "ConfigurableJoint", kScriptClassSealed).Base<Joint>();
    img.Class<Cloth>("OrvanEngine", "Cloth", kScriptClassSealed).Base<Behaviour>();
    // These two fields carry no private flag, unlike the fields of the records below.
    img.Class<ClothSphereColliderPair>("OrvanEngine", "ClothSphereColliderPair", kScriptClassSealed)
        .Field("first", &ClothSphereColliderPair::first)
        .Field("second", &ClothSphereColliderPair::second);
    // The fields are public in C++ but registered as private, so the getters are the script-side
    // way in. All data members are listed, in the order of declaration; a member added to the
    // class needs its line here as well, or the runtime isn't told about it. The same holds for
    // the three records below.
    img.Class<RaycastHit>("OrvanEngine", "RaycastHit", kScriptClassSealed)
        .Field("m_Point", &RaycastHit::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &RaycastHit::m_Normal, kScriptFieldPrivate)
        .Field("m_FaceIndex", &RaycastHit::m_FaceIndex, kScriptFieldPrivate)
        .Field("m_Distance", &RaycastHit::m_Distance, kScriptFieldPrivate)
        .Field("m_UV", &RaycastHit::m_UV, kScriptFieldPrivate)
        .Field("m_Collider", &RaycastHit::m_Collider, kScriptFieldPrivate);
    img.Class<ContactPoint>("OrvanEngine", "ContactPoint", kScriptClassSealed)
        .Field("m_Point", &ContactPoint::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ContactPoint::m_Normal, kScriptFieldPrivate)
        .Field("m_ThisCollider", &ContactPoint::m_ThisCollider, kScriptFieldPrivate)
        .Field("m_OtherCollider", &ContactPoint::m_OtherCollider, kScriptFieldPrivate)
        .Field("m_Separation", &ContactPoint::m_Separation, kScriptFieldPrivate);
    // Three of these fields hold references: the body, the collider and the contact array.
    // Registering them is how the runtime learns of them.
    img.Class<Collision>("OrvanEngine", "Collision", kScriptClassSealed)
        .Field("m_Impulse", &Collision::m_Impulse, kScriptFieldPrivate)
        .Field("m_RelativeVelocity", &Collision::m_RelativeVelocity, kScriptFieldPrivate)
        .Field("m_Rigidbody", &Collision::m_Rigidbody, kScriptFieldPrivate)
        .Field("m_Collider", &Collision::m_Collider, kScriptFieldPrivate)
        .Field("m_Contacts", &Collision::m_Contacts, kScriptFieldPrivate);
    // m_Push is registered as the int32_t it is stored as, and only its getter and setter turn it
    // into a bool.
    img.Class<ControllerColliderHit>("OrvanEngine", "ControllerColliderHit", kScriptClassSealed)
        .Field("m_Controller", &ControllerColliderHit::m_Controller, kScriptFieldPrivate)
        .Field("m_Collider", &ControllerColliderHit::m_Collider, kScriptFieldPrivate)
        .Field("m_Point", &ControllerColliderHit::m_Point, kScriptFieldPrivate)
        .Field("m_Normal", &ControllerColliderHit::m_Normal, kScriptFieldPrivate)
        .Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection, kScriptFieldPrivate)
        .Field("m_MoveLength", &ControllerColliderHit::m_MoveLength, kScriptFieldPrivate)
        .Field("m_Push", &ControllerColliderHit::m_Push, kScriptFieldPrivate);
}
} // namespace OrvanEngine
