// The 57 internal calls of 3D physics. Component calls fetch the native object
// first (dead or null: the null-reference error); queries normalise their
// direction and answer without querying when it is not longer than 1e-5.
#include "Runtime/Physics/PhysicsBindings.h"

#include <cmath>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/PhysicsCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Physics.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using SV3 = OrvanEngine::Vector3;
using SelfCall = const ScriptObject*;

// A null pointer reads as the zero vector, so the setters below treat a missing argument as (0, 0,
// 0) instead of failing.
Vector3f In(const SV3* v) { return v ? Vector3f(v->x, v->y, v->z) : Vector3f(0, 0, 0); }
// A null destination is skipped, so getters can pass the script's pointer on unchecked.
void Out(SV3* dst, const Vector3f& v)
{
    if (dst)
        *dst = SV3(v.x, v.y, v.z);
}

// The unit direction, or false when it is too short to have one.
bool PhysicsDirection(const SV3* d, Vector3f& out)
{
    // A null direction becomes zero here and is then refused as too short.
    const Vector3f v = In(d);
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated "greater than" so that a NaN length is refused too. On refusal out is
    // left untouched.
    if (!(len > 1e-5f))
        return false;
    // A direction of (0, 0, 2) has length 2 and becomes (0, 0, 1), so maxDistance doesn't depend
    // on how long the script's vector was.
    out = v / len;
    return true;
}

// May be null; each query tests for that and gives its own empty answer, such as false or an array
// of length 0.
PhysicsManager* PhysicsManagerForQueries() { return GetPhysicsManagerIfExists(); }

// A null collider becomes an empty reference, so a hit without a collider can still be written.
Ref<OrvanEngine::Collider> PhysicsScriptCollider(::Collider* c)
{
    return c ? GetScriptingObjectFor(c).As<OrvanEngine::Collider>() : Ref<OrvanEngine::Collider>();
}

// Overwrites an existing script object in place, which lets one routine fill both a caller's hit
// and the new ones in an array.
void PhysicsWriteHit(OrvanEngine::RaycastHit& dst, const ::RaycastHit& h)
{
    dst.m_Point = SV3(h.m_Point.x, h.m_Point.y, h.m_Point.z);
    dst.m_Normal = SV3(h.m_Normal.x, h.m_Normal.y, h.m_Normal.z);
    dst.m_FaceIndex = h.m_FaceIndex;
    dst.m_Distance = h.m_Distance;
    dst.m_UV = OrvanEngine::Vector2(h.m_UV.x, h.m_UV.y);
    dst.m_Collider = PhysicsScriptCollider(h.m_Collider);
}

// Returns an array in every case; with no hits its length is 0, so scripts can loop over it
// without a null test.
Ref<Array<Ref<OrvanEngine::RaycastHit>>> PhysicsHitArray(const std::vector<::RaycastHit>& hits)
{
    Ref<Array<Ref<OrvanEngine::RaycastHit>>> a = OrvanEngine::New<Array<Ref<OrvanEngine::RaycastHit>>>(int32_t(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // The array holds references, so each slot needs an object of its own; a shared one would
        // show the last hit in every slot.
        Ref<OrvanEngine::RaycastHit> h = OrvanEngine::New<OrvanEngine::RaycastHit>();
        PhysicsWriteHit(*h, hits[i]);
        (*a)[int32_t(i)] = h;
    }
    return a;
}

// ---- Physics
void Physics_get_gravity(SV3* out)
{
    PhysicsManager* m = PhysicsManagerForQueries();
    // Without a manager the answer is the usual earth gravity, 9.81 downwards, rather than zero.
    Out(out, m ? m->GetGravity() : Vector3f(0, -9.81f, 0));
}
Ref<Array<Ref<OrvanEngine::RaycastHit>>> Physics_RaycastAll(const SV3* origin, const SV3* direction, float maxDistance, int32_t mask, int32_t rule)
{
    Vector3f dir;
    PhysicsManager* m = PhysicsManagerForQueries();
    // The manager is tested first, and dir is filled only when PhysicsDirection returns true, so
    // it isn't read below otherwise.
    if (!m || !PhysicsDirection(direction, dir))
        return PhysicsHitArray({});
    // The mask comes as a signed number and is reinterpreted bit by bit: -1 becomes 0xFFFFFFFF,
    // with every layer bit set.
    return PhysicsHitArray(m->RaycastAll(In(origin), dir, maxDistance, uint32_t(mask), rule));
}
Ref<Array<Ref<OrvanEngine::Collider>>> Physics_OverlapSphere(const SV3* position, float radius, int32_t mask, int32_t rule)
{
    PhysicsManager* m = PhysicsManagerForQueries();
    std::vector<::Collider*> found;
    // Without a manager found stays empty, and the code below returns an array of length 0.
    if (m)
        found = m->OverlapSphere(In(position), radius, uint32_t(mask), rule);
    Ref<Array<Ref<OrvanEngine::Collider>>> a = OrvanEngine::New<Array<Ref<OrvanEngine::Collider>>>(int32_t(found.size()));
    // Order and count follow the native result exactly, with one script reference per collider
    // found.
    for (size_t i = 0; i < found.size(); ++i)
        (*a)[int32_t(i)] = PhysicsScriptCollider(found[i]);
    return a;
}
// The two end points and the radius are passed on as they come; only the direction is normalised,
// and a direction that is too short gives an empty array.
Ref<Array<Ref<OrvanEngine::RaycastHit>>> Physics_CapsuleCastAll(const SV3* p1, const SV3* p2, float radius, const SV3* direction, float maxDistance,
                                                                  int32_t mask, int32_t rule)
{
    Vector3f dir;
    PhysicsManager* m = PhysicsManagerForQueries();
    if (!m || !PhysicsDirection(direction, dir))
        return PhysicsHitArray({});
    return PhysicsHitArray(m->CapsuleCastAll(In(p1), In(p2), radius, dir, maxDistance, uint32_t(mask), rule));
}
bool Physics_CheckSphere(const SV3* position, float radius, int32_t mask, int32_t rule)
{
    PhysicsManager* m = PhysicsManagerForQueries();
    // The && both guards the null manager and turns its absence into "nothing there".
    return m && m->CheckSphere(In(position), radius, uint32_t(mask), rule);
}
bool Physics_CheckCapsule(const SV3* start, const SV3* end, float radius, int32_t mask, int32_t rule)
{
    PhysicsManager* m = PhysicsManagerForQueries();
    // Needs no direction, since the capsule is tested where it stands; a null end point counts as
    // the origin.
    return m && m->CheckCapsule(In(start), In(end), radius, uint32_t(mask), rule);
}
bool Physics_Internal_Raycast(const SV3* origin, const SV3* direction, OrvanEngine::RaycastHit* hit, float maxDistance, int32_t mask, int32_t rule)
{
    // Cleared before any early return, so a script that reuses its hit object doesn't find the
    // collider of an earlier ray after a miss. The other fields keep their old values in that
    // case.
    if (hit)
        hit->m_Collider = nullptr;
    Vector3f dir;
    PhysicsManager* m = PhysicsManagerForQueries();
    if (!m || !PhysicsDirection(direction, dir))
        return false;
    ::RaycastHit h;
    // The native hit is a local, and the script's object is written only after success.
    if (!m->Raycast(In(origin), dir, h, maxDistance, uint32_t(mask), rule))
        return false;
    // The hit object is optional; the return value alone tells whether something was struck.
    if (hit)
        PhysicsWriteHit(*hit, h);
    return true;
}
bool Physics_Internal_CapsuleCast(const SV3* p1, const SV3* p2, float radius, const SV3* direction, OrvanEngine::RaycastHit* hit, float maxDistance,
                                  int32_t mask, int32_t rule)
{
    // As in the ray version, a reused hit object must not keep its old collider when the cast
    // misses or can't be made.
    if (hit)
        hit->m_Collider = nullptr;
    Vector3f dir;
    PhysicsManager* m = PhysicsManagerForQueries();
    if (!m || !PhysicsDirection(direction, dir))
        return false;
    ::RaycastHit h;
    if (!m->CapsuleCast(In(p1), In(p2), radius, dir, h, maxDistance, uint32_t(mask), rule))
        return false;
    // Reached only after a hit, so h has been filled by the cast.
    if (hit)
        PhysicsWriteHit(*hit, h);
    return true;
}
bool Physics_Internal_RaycastTest(const SV3* origin, const SV3* direction, float maxDistance, int32_t mask, int32_t rule)
{
    Vector3f dir;
    PhysicsManager* m = PhysicsManagerForQueries();
    // The order of the operands matters: PhysicsDirection fills dir before RaycastTest reads it,
    // and the chain stops at the first false.
    return m && PhysicsDirection(direction, dir) && m->RaycastTest(In(origin), dir, maxDistance, uint32_t(mask), rule);
}

// ---- Rigidbody
void Rigidbody_get_velocity(SelfCall self, SV3* out) { Out(out, binding::NativeOf<::Rigidbody>(self).GetVelocity()); }
// A null vector stops the body, since In turns it into zero.
void Rigidbody_set_velocity(SelfCall self, const SV3* v) { binding::NativeOf<::Rigidbody>(self).SetVelocity(In(v)); }
void Rigidbody_set_useGravity(SelfCall self, bool on) { binding::NativeOf<::Rigidbody>(self).SetUseGravity(on); }
void Rigidbody_set_isKinematic(SelfCall self, bool on) { binding::NativeOf<::Rigidbody>(self).SetIsKinematic(on); }
// The mode number goes through unchanged; it is not checked at this level.
void Rigidbody_AddForce(SelfCall self, const SV3* force, int32_t mode) { binding::NativeOf<::Rigidbody>(self).AddForce(In(force), mode); }
void Rigidbody_set_detectCollisions(SelfCall self, bool on) { binding::NativeOf<::Rigidbody>(self).SetDetectCollisions(on); }
// A null position is read as the origin, so it moves the body there instead of being ignored.
void Rigidbody_MovePosition(SelfCall self, const SV3* p) { binding::NativeOf<::Rigidbody>(self).MovePosition(In(p)); }

// ---- joints
void Joint_set_connectedBody(SelfCall self, SelfCall body)
{
    ::ConfigurableJoint& j = binding::NativeOf<::ConfigurableJoint>(self);
    // A null body is passed as id 0. The result is dropped, so a script that connects a body to
    // itself sees the logged error while the old connection stays.
    j.SetConnectedBody(body ? ScriptingObjectGetInstanceID(body) : 0);
}
// One instance is registered for each motion property, with the axis fixed at compile time. The
// registered values 0 to 5 are exactly what SetMotion accepts.
template <int Axis>
void ConfigurableJoint_set_motion(SelfCall self, int32_t motion)
{
    binding::NativeOf<::ConfigurableJoint>(self).SetMotion(Axis, motion);
}
// SetTargetPosition clamps the vector and leaves the rotation target alone.
void ConfigurableJoint_set_targetPosition(SelfCall self, const SV3* v) { binding::NativeOf<::ConfigurableJoint>(self).SetTargetPosition(In(v)); }
// The axis is fixed per property as for the motions; the instances registered below are 0 to 2,
// the linear drives.
template <int Axis>
void ConfigurableJoint_set_drive(SelfCall self, const OrvanEngine::JointDrive* d)
{
    ::ConfigurableJoint& j = binding::NativeOf<::ConfigurableJoint>(self);
    // Starts with the native defaults: no spring, no damper and the largest force. A null argument
    // therefore switches the drive off instead of failing.
    JointDriveSettings s;
    if (d)
    {
        s.positionSpring = d->positionSpring;
        s.positionDamper = d->positionDamper;
        s.maximumForce = d->maximumForce;
    }
    // Range checks are left to SetDrive, which turns a negative spring into 0 and then configures
    // the joint again.
    j.SetDrive(Axis, s);
}

// ---- colliders
bool Collider_get_enabled(SelfCall self) { return binding::NativeOf<::Collider>(self).GetEnabled(); }
// Goes through SetEnabled, not straight to a field, so the collider itself carries out the change.
void Collider_set_enabled(SelfCall self, bool on) { binding::NativeOf<::Collider>(self).SetEnabled(on); }
Ref<ScriptObject> Collider_get_attachedRigidbody(SelfCall self)
{
    ::Rigidbody* b = binding::NativeOf<::Collider>(self).GetAttachedRigidbody();
    // A collider without a body gives the script a null reference.
    return b ? GetScriptingObjectFor(b) : Ref<ScriptObject>();
}
bool Collider_get_isTrigger(SelfCall self) { return binding::NativeOf<::Collider>(self).GetIsTrigger(); }
void Collider_set_isTrigger(SelfCall self, bool on) { binding::NativeOf<::Collider>(self).SetIsTrigger(on); }
void Collider_get_bounds(SelfCall self, OrvanEngine::Bounds* out)
{
    // The native collider is fetched even when out is null, so a dead self is still reported.
    Vector3f c, e;
    binding::NativeOf<::Collider>(self).GetBounds(c, e);
    if (out)
    {
        // Both values are handed over as centre and extents, with no conversion to corners.
        out->center = SV3(c.x, c.y, c.z);
        out->extents = SV3(e.x, e.y, e.z);
    }
}
void BoxCollider_get_center(SelfCall self, SV3* out) { Out(out, binding::NativeOf<::BoxCollider>(self).m_Center); }
// The getter reads the field directly, but writing goes through SetCenter; assigning m_Center here
// would bypass whatever the setter does beyond storing.
void BoxCollider_set_center(SelfCall self, const SV3* v) { binding::NativeOf<::BoxCollider>(self).SetCenter(In(v)); }
void BoxCollider_get_size(SelfCall self, SV3* out) { Out(out, binding::NativeOf<::BoxCollider>(self).m_Size); }
// A null size is read as (0, 0, 0) and passed to SetSize like any other value.
void BoxCollider_set_size(SelfCall self, const SV3* v) { binding::NativeOf<::BoxCollider>(self).SetSize(In(v)); }
void SphereCollider_get_center(SelfCall self, SV3* out) { Out(out, binding::NativeOf<::SphereCollider>(self).m_Center); }
// Returns the stored radius itself; nothing is computed from the transform here.
float SphereCollider_get_radius(SelfCall self) { return binding::NativeOf<::SphereCollider>(self).m_Radius; }
void SphereCollider_set_radius(SelfCall self, float r) { binding::NativeOf<::SphereCollider>(self).SetRadius(r); }
Ref<ScriptObject> MeshCollider_get_sharedMesh(SelfCall self)
{
    ::Mesh* mesh = binding::NativeOf<::MeshCollider>(self).GetSharedMesh();
    // No mesh assigned gives the script a null reference rather than an error.
    return mesh ? GetScriptingObjectFor(mesh) : Ref<ScriptObject>();
}
void CapsuleCollider_get_center(SelfCall self, SV3* out) { Out(out, binding::NativeOf<::CapsuleCollider>(self).m_Center); }
float CapsuleCollider_get_radius(SelfCall self) { return binding::NativeOf<::CapsuleCollider>(self).m_Radius; }
// Radius and height are read separately from their fields, so no relation between the two is
// applied here.
float CapsuleCollider_get_height(SelfCall self) { return binding::NativeOf<::CapsuleCollider>(self).m_Height; }

// ---- character controller
bool CharacterController_SimpleMove(SelfCall self, const SV3* speed) { return binding::NativeOf<::CharacterController>(self).SimpleMove(In(speed)); }
// The native result is returned to the script as a plain number, without being interpreted.
int32_t CharacterController_Move(SelfCall self, const SV3* motion) { return binding::NativeOf<::CharacterController>(self).Move(In(motion)); }
void CharacterController_get_velocity(SelfCall self, SV3* out) { Out(out, binding::NativeOf<::CharacterController>(self).GetVelocity()); }
void CharacterController_set_radius(SelfCall self, float r) { binding::NativeOf<::CharacterController>(self).SetRadius(r); }
// Read from the field, whereas the setter below goes through SetHeight.
float CharacterController_get_height(SelfCall self) { return binding::NativeOf<::CharacterController>(self).m_Height; }
void CharacterController_set_height(SelfCall self, float h) { binding::NativeOf<::CharacterController>(self).SetHeight(h); }

// ---- cloth
void Cloth_set_damping(SelfCall self, float d) { binding::NativeOf<::Cloth>(self).SetDamping(d); }
// Null stands for no acceleration, as In gives zero.
void Cloth_set_externalAcceleration(SelfCall self, const SV3* v) { binding::NativeOf<::Cloth>(self).SetExternalAcceleration(In(v)); }
void Cloth_set_randomAcceleration(SelfCall self, const SV3* v) { binding::NativeOf<::Cloth>(self).SetRandomAcceleration(In(v)); }
void Cloth_set_useGravity(SelfCall self, bool on) { binding::NativeOf<::Cloth>(self).SetUseGravity(on); }
void Cloth_set_enabled(SelfCall self, bool on) { binding::NativeOf<::Cloth>(self).SetEnabled(on); }
// This scale and the one for acceleration are separate settings; changing one leaves the other as
// it was.
void Cloth_set_worldVelocityScale(SelfCall self, float s) { binding::NativeOf<::Cloth>(self).SetWorldVelocityScale(s); }
void Cloth_set_worldAccelerationScale(SelfCall self, float s) { binding::NativeOf<::Cloth>(self).SetWorldAccelerationScale(s); }
} // namespace

// Ties each script method to its native function by name. The string is the only link, so a typing
// error isn't noticed by the compiler, and the parameters on both sides have to match in order and
// type.
void RegisterPhysicsBindings()
{
    using OrvanEngine::RegisterInternalCall;
    // The names follow a pattern: properties whose value travels by pointer have INTERNAL_ before
    // get or set, methods have INTERNAL_CALL_, and properties with simple or object values keep
    // their plain name.
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_get_gravity", &Physics_get_gravity);
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_RaycastAll);
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_OverlapSphere", &Physics_OverlapSphere);
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_CapsuleCastAll", &Physics_CapsuleCastAll);
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_CheckSphere", &Physics_CheckSphere);
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_CheckCapsule", &Physics_CheckCapsule);
    // The doubled "Internal" is no slip: the script method's own name already starts with
    // Internal_, and the prefix is added in front of it.
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_Internal_Raycast", &Physics_Internal_Raycast);
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", &Physics_Internal_CapsuleCast);
    RegisterInternalCall("OrvanEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", &Physics_Internal_RaycastTest);
    RegisterInternalCall("OrvanEngine.Rigidbody::INTERNAL_get_velocity", &Rigidbody_get_velocity);
    RegisterInternalCall("OrvanEngine.Rigidbody::INTERNAL_set_velocity", &Rigidbody_set_velocity);
    RegisterInternalCall("OrvanEngine.Rigidbody::set_useGravity", &Rigidbody_set_useGravity);
    RegisterInternalCall("OrvanEngine.Rigidbody::set_isKinematic", &Rigidbody_set_isKinematic);
    RegisterInternalCall("OrvanEngine.Rigidbody::INTERNAL_CALL_AddForce", &Rigidbody_AddForce);
    RegisterInternalCall("OrvanEngine.Rigidbody::set_detectCollisions", &Rigidbody_set_detectCollisions);
    RegisterInternalCall("OrvanEngine.Rigidbody::INTERNAL_CALL_MovePosition", &Rigidbody_MovePosition);
    RegisterInternalCall("OrvanEngine.Joint::set_connectedBody", &Joint_set_connectedBody);
    // The number in angle brackets is the index into m_Motion, so each name must go with its own:
    // x, y, z are 0, 1, 2.
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::set_xMotion", &ConfigurableJoint_set_motion<0>);
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::set_yMotion", &ConfigurableJoint_set_motion<1>);
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::set_zMotion", &ConfigurableJoint_set_motion<2>);
    // The angular motions continue the same numbering with 3, 4 and 5. A wrong number would
    // compile and quietly change another axis.
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::set_angularXMotion", &ConfigurableJoint_set_motion<3>);
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::set_angularYMotion", &ConfigurableJoint_set_motion<4>);
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::set_angularZMotion", &ConfigurableJoint_set_motion<5>);
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::INTERNAL_set_targetPosition", &ConfigurableJoint_set_targetPosition);
    // These use the numbering of m_Drives, which agrees with that of the motions for the three
    // linear axes only.
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::INTERNAL_set_xDrive", &ConfigurableJoint_set_drive<0>);
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::INTERNAL_set_yDrive", &ConfigurableJoint_set_drive<1>);
    RegisterInternalCall("OrvanEngine.ConfigurableJoint::INTERNAL_set_zDrive", &ConfigurableJoint_set_drive<2>);
    RegisterInternalCall("OrvanEngine.Collider::get_enabled", &Collider_get_enabled);
    RegisterInternalCall("OrvanEngine.Collider::set_enabled", &Collider_set_enabled);
    RegisterInternalCall("OrvanEngine.Collider::get_attachedRigidbody", &Collider_get_attachedRigidbody);
    RegisterInternalCall("OrvanEngine.Collider::get_isTrigger", &Collider_get_isTrigger);
    RegisterInternalCall("OrvanEngine.Collider::set_isTrigger", &Collider_set_isTrigger);
    RegisterInternalCall("OrvanEngine.Collider::INTERNAL_get_bounds", &Collider_get_bounds);
    RegisterInternalCall("OrvanEngine.BoxCollider::INTERNAL_get_center", &BoxCollider_get_center);
    RegisterInternalCall("OrvanEngine.BoxCollider::INTERNAL_set_center", &BoxCollider_set_center);
    RegisterInternalCall("OrvanEngine.BoxCollider::INTERNAL_get_size", &BoxCollider_get_size);
    RegisterInternalCall("OrvanEngine.BoxCollider::INTERNAL_set_size", &BoxCollider_set_size);
    RegisterInternalCall("OrvanEngine.SphereCollider::INTERNAL_get_center", &SphereCollider_get_center);
    RegisterInternalCall("OrvanEngine.SphereCollider::get_radius", &SphereCollider_get_radius);
    RegisterInternalCall("OrvanEngine.SphereCollider::set_radius", &SphereCollider_set_radius);
    RegisterInternalCall("OrvanEngine.MeshCollider::get_sharedMesh", &MeshCollider_get_sharedMesh);
    RegisterInternalCall("OrvanEngine.CapsuleCollider::INTERNAL_get_center", &CapsuleCollider_get_center);
    RegisterInternalCall("OrvanEngine.CapsuleCollider::get_radius", &CapsuleCollider_get_radius);
    RegisterInternalCall("OrvanEngine.CapsuleCollider::get_height", &CapsuleCollider_get_height);
    RegisterInternalCall("OrvanEngine.CharacterController::INTERNAL_CALL_SimpleMove", &CharacterController_SimpleMove);
    RegisterInternalCall("OrvanEngine.CharacterController::INTERNAL_CALL_Move", &CharacterController_Move);
    RegisterInternalCall("OrvanEngine.CharacterController::INTERNAL_get_velocity", &CharacterController_get_velocity);
    RegisterInternalCall("OrvanEngine.CharacterController::set_radius", &CharacterController_set_radius);
    RegisterInternalCall("OrvanEngine.CharacterController::get_height", &CharacterController_get_height);
    RegisterInternalCall("OrvanEngine.CharacterController::set_height", &CharacterController_set_height);
    RegisterInternalCall("OrvanEngine.Cloth::set_damping", &Cloth_set_damping);
    RegisterInternalCall("OrvanEngine.Cloth::INTERNAL_set_externalAcceleration", &Cloth_set_externalAcceleration);
    RegisterInternalCall("OrvanEngine.Cloth::INTERNAL_set_randomAcceleration", &Cloth_set_randomAcceleration);
    RegisterInternalCall("OrvanEngine.Cloth::set_useGravity", &Cloth_set_useGravity);
    RegisterInternalCall("OrvanEngine.Cloth::set_enabled", &Cloth_set_enabled);
    RegisterInternalCall("OrvanEngine.Cloth::set_worldVelocityScale", &Cloth_set_worldVelocityScale);
    RegisterInternalCall("OrvanEngine.Cloth::set_worldAccelerationScale", &Cloth_set_worldAccelerationScale);
}
