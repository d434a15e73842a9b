/*
 * Turns the stored joint settings into a live kit joint and keeps the two in step. Create is where
 * the kit joint is made: it releases the old one, attaches the bodies, sends motions, limits and
 * drives through Configure, places both local frames through ApplyFrames and registers with the
 * physics manager. Setters store their value first and touch the kit joint only while
 * KitJointUsable holds, so they also work when no joint exists. CheckConsistency brings the fields
 * into the ranges Configure works with. Release undoes Create and runs before the component is
 * deactivated or destroyed.
 */
#include "Runtime/Physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// The largest finite float; break force and torque are capped here, so an infinite setting reaches
// the kit as a finite number.
constexpr float kJointLargest = 3.4028235e38f;
// Just under the largest float, the upper bound for springs, dampers, forces and targets. The
// default maximumForce of 3.4028235e38 is therefore lowered slightly when it is clamped.
constexpr float kJointBelowLargest = 3.4028233e38f;

// Degrees to radians by way of the fraction of a full turn: 90 gives 0.25, then 0.5, then
// 1.5707964.
float JointRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }
// Comparisons with NaN are false, so std::clamp would hand a NaN straight back; here it becomes
// the upper bound instead.
float JointClamp(float v, float lo, float hi) { return std::isnan(v) ? hi : std::clamp(v, lo, hi); }
// Clamps each component by itself, so one infinite or NaN component leaves the other two as they
// were.
Vector3f JointClamp(const Vector3f& v) { return Vector3f(JointClamp(v.x, -kJointBelowLargest, kJointBelowLargest), JointClamp(v.y, -kJointBelowLargest, kJointBelowLargest), JointClamp(v.z, -kJointBelowLargest, kJointBelowLargest)); }

// Goes through a SettingsVector3 and copies the result back, so the same code serves reading and
// writing: a read brings new values into v, a write returns the ones it had.
template <class T>
void JointTransferVector3(T& transfer, Vector3f& v, const char* name)
{
    SettingsVector3 s{v.x, v.y, v.z};
    transfer.Transfer(s, name);
    v = Vector3f(s.x, s.y, s.z);
}

// The serialized shape of m_TargetRotation: four named floats under the type string "Quaternionf".
// The defaults form the identity rotation.
struct JointQuaternion
{
    float x = 0, y = 0, z = 0, w = 1;
    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// With zeroStays a limit of exactly 0 is kept, because Configure reads 0 as "lock this axis if it
// is limited". Other values are pulled into range: with bounds 3 and 177, a limit of 1 becomes 3
// and 0 stays 0.
void JointClampLimit(SoftJointLimit& l, float lo, float hi, bool zeroStays)
{
    if (!(zeroStays && l.limit == 0))
        l.limit = JointClamp(l.limit, lo, hi);
    l.bounciness = JointClamp(l.bounciness, 0, 1);
    l.contactDistance = JointClamp(l.contactDistance, 0, kJointBelowLargest);
}

// The orthonormal vector the secondary axis becomes when it runs along the primary.
Vector3f JointOrthoNormalVector(const Vector3f& n)
{
    // Expects a unit vector. The branch picks the pair of components whose squares sum to about
    // one half or more, so the square root below is never near zero. For (0, 0, 1) the result is
    // (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0, -n.z * k, n.y * k);
    }
    // Here z is at most 0.7071 in size, so x and y hold at least half of the squared length. For
    // (1, 0, 0) the result is (0, 1, 0).
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0);
}

// Builds a rotation from two axes and their cross product; x and y must be orthonormal, which
// CalculateFrameVectors provides.
physkit::Quat JointFrameRotation(const Vector3f& x, const Vector3f& y)
{
    const Matrix3x3f m(x, y, Cross(x, y));
    const Quaternionf q = MatrixToQuaternion(m);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Divides out rounding error so the kit gets a unit quaternion. A zero or NaN length fails the
    // test and gives the kit's default rotation.
    return n > 0 ? physkit::Quat(q.x / n, q.y / n, q.z / n, q.w / n) : physkit::Quat();
}
} // namespace

// Adds no fields of its own: the connected body, anchors and break settings are transferred by
// ConfigurableJoint, in the places the layout wants them.
template <class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(Joint)

template <class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    // The order of the calls below and their name strings are the stored layout, so moving or
    // renaming one changes the format of saved data.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The joint's first group.
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    JointTransferVector3(transfer, m_Anchor, "m_Anchor");
    JointTransferVector3(transfer, m_Axis, "m_Axis");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    // Pads after the single bool so that the vector that follows starts aligned; the pair of bools
    // further down is treated the same way.
    transfer.Align();
    JointTransferVector3(transfer, m_ConnectedAnchor, "m_ConnectedAnchor");
    // The configurable joint's own fields.
    JointTransferVector3(transfer, m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_Motion[0], "m_XMotion");
    transfer.Transfer(m_Motion[1], "m_YMotion");
    transfer.Transfer(m_Motion[2], "m_ZMotion");
    transfer.Transfer(m_Motion[3], "m_AngularXMotion");
    transfer.Transfer(m_Motion[4], "m_AngularYMotion");
    transfer.Transfer(m_Motion[5], "m_AngularZMotion");
    transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    JointTransferVector3(transfer, m_TargetPosition, "m_TargetPosition");
    JointTransferVector3(transfer, m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_Drives[0], "m_XDrive");
    transfer.Transfer(m_Drives[1], "m_YDrive");
    transfer.Transfer(m_Drives[2], "m_ZDrive");
    // Copied into the local shape and back, as with the vectors; without the assignment after the
    // transfer, a loaded rotation would be lost.
    JointQuaternion rotation{m_TargetRotation.x, m_TargetRotation.y, m_TargetRotation.z, m_TargetRotation.w};
    transfer.Transfer(rotation, "m_TargetRotation", 0x200000);
    m_TargetRotation = Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w);
    JointTransferVector3(transfer, m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_Drives[3], "m_AngularXDrive");
    transfer.Transfer(m_Drives[4], "m_AngularYZDrive");
    transfer.Transfer(m_Drives[5], "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    transfer.Align();
    // The joint's last group.
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
}
ORVAN_IMPLEMENT_SERIALIZE(ConfigurableJoint)

ConfigurableJoint::~ConfigurableJoint() {}

// Sets fields only. A kit joint that already exists keeps its old settings until Configure,
// ApplyFrames or Create runs again.
void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0, 0, 0);
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
    m_SecondaryAxis = Vector3f(0, 1, 0);
    // 2 is free, so a fresh joint restrains no axis until a motion is changed.
    for (int32_t& m : m_Motion)
        m = 2;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring{};
    // All limits start at 0, so an axis later switched to limited is locked until it gets a limit
    // of its own.
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit{};
    for (JointDriveSettings& d : m_Drives)
        d = JointDriveSettings{};
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
}

void ConfigurableJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint can't tie a body to itself, so such a reference is dropped here. SetConnectedBody
    // refuses the same case at run time with an error.
    if (Rigidbody* own = QueryComponent<Rigidbody>(); own && static_cast<Object*>(m_ConnectedBody) == static_cast<Object*>(own))
        m_ConnectedBody = PPtr<Object>();
    JointClampLimit(m_LinearLimit, 0.001f, kJointBelowLargest, true);
    // The twist pair: each within 177 degrees, the low one no higher than the high one.
    m_LowAngularXLimit.limit = JointClamp(m_LowAngularXLimit.limit, -177, 177);
    m_HighAngularXLimit.limit = JointClamp(m_HighAngularXLimit.limit, -177, 177);
    // When the two cross, the high limit wins: low 50 and high 20 become 20 and 20. Configure then
    // sees equal limits and locks a limited twist.
    m_LowAngularXLimit.limit = std::min(m_LowAngularXLimit.limit, m_HighAngularXLimit.limit);
    m_HighAngularXLimit.limit = std::max(m_LowAngularXLimit.limit, m_HighAngularXLimit.limit);
    for (SoftJointLimit* l : {&m_LowAngularXLimit, &m_HighAngularXLimit})
    {
        l->bounciness = JointClamp(l->bounciness, 0, 1);
        l->contactDistance = JointClamp(l->contactDistance, 0, kJointBelowLargest);
    }
    // The swing limits stay between 3 and 177 degrees, apart from 0, which keeps its meaning of
    // locked.
    JointClampLimit(m_AngularYLimit, 3, 177, true);
    JointClampLimit(m_AngularZLimit, 3, 177, true);
    for (SoftJointLimitSpring* s : {&m_LinearLimitSpring, &m_AngularXLimitSpring, &m_AngularYZLimitSpring})
    {
        s->spring = JointClamp(s->spring, 0, kJointBelowLargest);
        s->damper = JointClamp(s->damper, 0, kJointBelowLargest);
    }
    // Negative springs, dampers and forces become 0.
    for (JointDriveSettings& d : m_Drives)
    {
        d.positionSpring = JointClamp(d.positionSpring, 0, kJointBelowLargest);
        d.positionDamper = JointClamp(d.positionDamper, 0, kJointBelowLargest);
        d.maximumForce = JointClamp(d.maximumForce, 0, kJointBelowLargest);
    }
    m_ProjectionDistance = JointClamp(m_ProjectionDistance, 0, kJointBelowLargest);
    m_ProjectionAngle = JointClamp(m_ProjectionAngle, 0, 180);
    m_TargetPosition = JointClamp(m_TargetPosition);
    m_TargetVelocity = JointClamp(m_TargetVelocity);
    m_TargetAngularVelocity = JointClamp(m_TargetAngularVelocity);
    const Quaternionf& q = m_TargetRotation;
    // One bad component makes the whole rotation unusable, so it is replaced by the identity
    // rather than repaired part by part.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        m_TargetRotation = Quaternionf(0, 0, 0, 1);
}

// Rebuilds the kit joint from the fields on every call while active, so changed or newly loaded
// settings take effect. When inactive, any joint left over is released.
void ConfigurableJoint::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (IsActive())
        Create();
    else
        Release();
}

// The kit joint goes first, while the base class has not yet done its own deactivation.
void ConfigurableJoint::Deactivate(int deactivateOperation)
{
    Release();
    Super::Deactivate(deactivateOperation);
}

void ConfigurableJoint::CleanupBeforeDestroy()
{
    Release();
    Super::CleanupBeforeDestroy();
}

// m_ConnectedBody can refer to any Object, so the type is checked before the cast; an unset
// reference or another kind of object counts as no connected body.
Rigidbody* ConfigurableJoint::ConnectedBody() const
{
    Object* o = m_ConnectedBody;
    return o && o->Is<Rigidbody>() ? static_cast<Rigidbody*>(o) : nullptr;
}

// A broken joint keeps its pointer until Release but takes no more settings, so callers test this
// rather than m_Joint alone.
bool ConfigurableJoint::KitJointUsable() const { return m_Joint && !(m_Joint->GetConstraintFlags() & physkit::kConstraintBroken); }

// May be called repeatedly: the pointer is cleared after the first release, and later calls return
// early.
void ConfigurableJoint::Release()
{
    // Taken off the manager's books before the kit joint is freed. The manager may be gone
    // already, for instance during shutdown, hence the test.
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->RemoveJoint(*this);
    if (!m_Joint)
        return;
    m_Joint->Release();
    m_Joint = nullptr;
    // Both bodies may move freely now.
    if (Rigidbody* connected = ConnectedBody(); connected && connected->GetActor())
        connected->GetActor()->WakeUp();
    // A sleeping body would otherwise stay where the joint had held it.
    if (Rigidbody* own = QueryComponent<Rigidbody>(); own && own->GetActor())
        own->GetActor()->WakeUp();
}

void ConfigurableJoint::CalculateFrameVectors(Vector3f& anchor, Vector3f& primary, Vector3f& secondary)
{
    // An axis shorter than about 0.003 (squared length under 1e-5) has no dependable direction, so
    // X is used.
    Vector3f x = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    const float xl = Magnitude(x);
    x = xl > 1e-5f ? x / xl : Vector3f(1, 0, 0);
    // Removes the part of the secondary axis that lies along the primary. With primary (1, 0, 0)
    // and secondary (1, 1, 0), (0, 1, 0) is left.
    Vector3f y = m_SecondaryAxis - x * Dot(x, m_SecondaryAxis);
    const float yl = Magnitude(y);
    // Almost nothing is left when the two axes are parallel, and dividing by that would give
    // noise; any perpendicular vector is taken instead.
    y = yl >= 1e-5f ? y / yl : JointOrthoNormalVector(x);
    const Transform& t = GetComponentTransform();
    anchor = t.TransformPoint(m_Anchor);
    // With m_ConfiguredInWorldSpace the axes are already world directions and must not be turned
    // by the transform. The anchor is local in both cases.
    primary = m_ConfiguredInWorldSpace ? x : t.TransformDirection(x);
    secondary = m_ConfiguredInWorldSpace ? y : t.TransformDirection(y);
}

// m_ConnectedAnchor is in the connected body's local space, or in world space when there is no
// such body. Auto-configuration overwrites that field with the spot where the joint's own anchor
// lies now, so both anchors coincide.
Vector3f ConfigurableJoint::CalculateConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = ConnectedBody();
    const Transform* other = connected && connected->GetGameObjectPtr() ? &connected->GetComponentTransform() : nullptr;
    if (autoConfigure)
    {
        const Vector3f world = GetComponentTransform().TransformPoint(m_Anchor);
        m_ConnectedAnchor = other ? other->InverseTransformPoint(world) : world;
    }
    return other ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

// Updates the two local poses for the parts named in flags, so 3 does both. Everything is worked
// out in world space first and then expressed relative to each body.
void ConfigurableJoint::ApplyFrames(int flags)
{
    if (!KitJointUsable())
        return;
    Vector3f anchor, x, y;
    CalculateFrameVectors(anchor, x, y);
    // Runs for rotation-only updates too, so with auto-configuration on m_ConnectedAnchor is
    // refreshed by every call.
    const Vector3f connectedAnchor = CalculateConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Transform& own = GetComponentTransform();
    // Must agree with the actor order in Create: swapped, the joint's own body sits in slot 1 and
    // the connected one in slot 0.
    const int ownSlot = m_SwapBodies ? 1 : 0;
    // The current pose is read first so that the half not asked for is written back unchanged.
    physkit::Pose f0 = m_Joint->GetLocalPose(ownSlot);
    // The offset is measured in world space and turned as a direction, not as a point, so the
    // local pose keeps world distances.
    if (flags & 2)
        f0.p = ToKit(own.InverseTransformDirection(anchor - own.GetPosition()));
    if (flags & 1)
        f0.q = JointFrameRotation(own.InverseTransformDirection(x), own.InverseTransformDirection(y));
    m_Joint->SetLocalPose(ownSlot, f0);
    Rigidbody* connected = ConnectedBody();
    physkit::Pose f1 = m_Joint->GetLocalPose(1 - ownSlot);
    // The slot's kit actor is tested as well: Create leaves it null for an inactive connected
    // body, and the frame then has to be a world one.
    if (connected && connected->GetGameObjectPtr() && m_Joint->GetActor(1 - ownSlot))
    {
        const Transform& other = connected->GetComponentTransform();
        if (flags & 2)
            f1.p = ToKit(other.InverseTransformDirection(connectedAnchor - other.GetPosition()));
        if (flags & 1)
            f1.q = JointFrameRotation(other.InverseTransformDirection(x), other.InverseTransformDirection(y));
    }
    else
    {
        // With no actor in this slot the joint is fixed to the world, so world anchor and axes are
        // used as they are.
        if (flags & 2)
            f1.p = ToKit(connectedAnchor);
        if (flags & 1)
            f1.q = JointFrameRotation(x, y);
    }
    m_Joint->SetLocalPose(1 - ownSlot, f1);
}

void ConfigurableJoint::Create()
{
    // Comes before the checks, so a joint that no longer qualifies is still removed.
    Release();
    physkit::Scene* scene = GetPhysicsScene();
    Rigidbody* own = QueryComponent<Rigidbody>();
    // Without a scene or a live actor on its own body nothing is made and m_Joint stays null; the
    // settings wait in the fields for a later Create.
    if (!scene || !IsActive() || !own || !own->GetActor())
        return;
    Rigidbody* connected = ConnectedBody();
    // An inactive connected body counts as none, which ties the joint to the world.
    physkit::Actor* other = connected && connected->GetGameObjectPtr() && connected->GetGameObject().IsActiveInHierarchy() ? connected->GetActor() : nullptr;
    physkit::Actor* a0 = m_SwapBodies ? other : own->GetActor();
    physkit::Actor* a1 = m_SwapBodies ? own->GetActor() : other;
    // Both poses start as identity; ApplyFrames(3) below writes the real ones.
    m_Joint = physkit::D6Joint::Create(*scene, a0, physkit::Pose(), a1, physkit::Pose());
    if (!m_Joint)
        return;
    // Leads from the kit joint back to this component.
    m_Joint->userData = this;
    m_Joint->SetBreakForce(std::min(m_BreakForce, kJointLargest), std::min(m_BreakTorque, kJointLargest));
    SetEnablePreprocessing(m_EnablePreprocessing);
    m_Joint->SetConstraintFlag(physkit::kConstraintCollisionEnabled, m_EnableCollision);
    m_Joint->SetConstraintFlag(physkit::kConstraintVisualization, false);
    // Configure and ApplyFrames work through m_Joint, so they can run only once it is set.
    Configure();
    ApplyFrames(3);
    // Registered last, so the manager lists only joints that were made and fully set up.
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->AddJoint(*this);
}

void ConfigurableJoint::Configure()
{
    if (!KitJointUsable())
        return;
    physkit::D6Joint& j = *m_Joint;
    // Maps the index of m_Motion to the kit's axis: angular X is the twist, angular Y and Z are
    // the two swings.
    const physkit::D6Axis order[6] = {physkit::kAxisX, physkit::kAxisY, physkit::kAxisZ, physkit::kAxisTwist, physkit::kAxisSwing1, physkit::kAxisSwing2};
    // Clamped here because CheckConsistency leaves m_Motion alone, and a loaded number outside 0
    // to 2 is no valid motion. The zero-limit cases further down override what this loop sets, so
    // they must come after it.
    for (int axis = 0; axis < 6; ++axis)
        j.SetMotion(order[axis], physkit::D6Motion(std::clamp(m_Motion[axis], 0, 2)));
    // Contact distances: a bouncing limit takes a tiny one, a soft one at least 0.2.
    auto contact = [](float c, float bounciness) { return bounciness > 0 ? 1e-5f : std::max(c, 0.2f); };
    if (m_LinearLimit.limit != 0)
    {
        physkit::JointLimit l;
        l.value = m_LinearLimit.limit;
        l.restitution = m_LinearLimit.bounciness;
        l.stiffness = m_LinearLimitSpring.spring;
        l.damping = m_LinearLimitSpring.damper;
        // An unset distance counts as 0.01, which contact then raises to 0.2 without bounce or
        // replaces by 1e-5 with bounce.
        l.contactDistance = contact(m_LinearLimit.contactDistance > 0 ? m_LinearLimit.contactDistance : 0.01f, m_LinearLimit.bounciness);
        j.SetLinearLimit(l);
    }
    else
        for (int axis = 0; axis < 3; ++axis)
            if (m_Motion[axis] == 1)
                j.SetMotion(order[axis], physkit::kMotionLocked);
    // The swing cone.
    {
        // A limit of 0 can't describe a cone, so a quarter turn is passed for it; a limited axis
        // is locked below, which makes the angle irrelevant.
        const float yAngle = m_AngularYLimit.limit != 0 ? JointRadians(m_AngularYLimit.limit) : 1.5707964f;
        const float zAngle = m_AngularZLimit.limit != 0 ? JointRadians(m_AngularZLimit.limit) : 1.5707964f;
        physkit::JointLimit l;
        // The cone takes one JointLimit for both angles, and its bounciness and contact distance
        // come from m_AngularYLimit.
        l.restitution = m_AngularYLimit.bounciness;
        l.stiffness = m_AngularYZLimitSpring.spring;
        l.damping = m_AngularYZLimitSpring.damper;
        // An unset distance is at most 0.1 and stays under half of the smaller angle. For two
        // limits of 90 degrees that is min(0.1, 0.77) = 0.1, which contact lifts to 0.2 when there
        // is no bounce.
        const float c = m_AngularYLimit.contactDistance > 0 ? JointRadians(m_AngularYLimit.contactDistance) : std::min(0.1f, 0.49f * std::min(yAngle, zAngle));
        l.contactDistance = contact(c, m_AngularYLimit.bounciness);
        j.SetSwingLimit(yAngle, zAngle, l);
        // Only a limited swing is locked; a free one stays free even with a limit of 0.
        if (m_AngularYLimit.limit == 0 && m_Motion[4] == 1)
            j.SetMotion(physkit::kAxisSwing1, physkit::kMotionLocked);
        if (m_AngularZLimit.limit == 0 && m_Motion[5] == 1)
            j.SetMotion(physkit::kAxisSwing2, physkit::kMotionLocked);
    }
    // The twist pair.
    {
        const float upper = JointRadians(m_HighAngularXLimit.limit), lower = JointRadians(m_LowAngularXLimit.limit);
        physkit::JointLimit l;
        l.restitution = m_LowAngularXLimit.bounciness;
        l.stiffness = m_AngularXLimitSpring.spring;
        l.damping = m_AngularXLimitSpring.damper;
        // A set distance can't exceed the range: 30 degrees with limits of -10 and 10 is cut from
        // 0.524 to 0.349.
        const float c = m_LowAngularXLimit.contactDistance > 0 ? std::min(JointRadians(m_LowAngularXLimit.contactDistance), upper - lower)
                                                              : std::min(0.1f, 0.49f * (upper - lower));
        l.contactDistance = contact(c, m_LowAngularXLimit.bounciness);
        j.SetTwistLimit(lower, upper, l);
        // Equal limits leave no room to twist, so the axis is locked. The exact comparison works
        // because CheckConsistency copies one limit into the other when they cross.
        if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_Motion[3] == 1)
            j.SetMotion(physkit::kAxisTwist, physkit::kMotionLocked);
    }
    // Drives: the linear three, then the slerp drive or the twist and swing drives.
    auto drive = [](const JointDriveSettings& d) {
        physkit::JointDriveParams p;
        p.stiffness = d.positionSpring;
        p.damping = d.positionDamper;
        p.forceLimit = d.maximumForce;
        return p;
    };
    for (int axis = 0; axis < 3; ++axis)
        j.SetDrive(axis, drive(m_Drives[axis]));
    // The mode not chosen is cleared: a mode switched at run time must not keep the other drives.
    const physkit::JointDriveParams none;
    if (m_RotationDriveMode != 0)
    {
        j.SetDrive(5, drive(m_Drives[5]));
        j.SetDrive(4, none);
        j.SetDrive(3, none);
    }
    else
    {
        // The kit numbers these two the other way round: its slot 4 takes the angular X drive from
        // m_Drives[3], and slot 3 the angular YZ drive from m_Drives[4].
        j.SetDrive(4, drive(m_Drives[3]));
        j.SetDrive(3, drive(m_Drives[4]));
        j.SetDrive(5, none);
    }
    j.SetDrivePosition(physkit::Pose(ToKit(m_TargetPosition), physkit::Quat(m_TargetRotation.x, m_TargetRotation.y, m_TargetRotation.z, m_TargetRotation.w)));
    j.SetDriveVelocity(ToKit(m_TargetVelocity), ToKit(m_TargetAngularVelocity));
    j.SetProjectionTolerances(m_ProjectionDistance, JointRadians(m_ProjectionAngle));
    // Projection is on for mode 1 only; any other stored value turns it off.
    j.SetConstraintFlag(physkit::kConstraintProjection, m_ProjectionMode == 1);
}

bool ConfigurableJoint::SetConnectedBody(InstanceID bodyID)
{
    // An unchanged id skips the lookup and the check, yet an active joint is still rebuilt below.
    if (bodyID != m_ConnectedBody.GetInstanceID())
    {
        Object* o = ResolveInstanceID(bodyID);
        // The refusal comes before the assignment, so the previous connection and its kit joint
        // stay in place.
        if (o && o == static_cast<Object*>(QueryComponent<Rigidbody>()))
        {
            ErrorString("It is illegal for a joint to connect a rigid body to itself.");
            return false;
        }
        m_ConnectedBody = PPtr<Object>(o);
    }
    // The kit joint gets its actors when it is created, so a new body needs a new joint.
    if (IsActive())
        Create();
    return true;
}

void ConfigurableJoint::SetMotion(int axis, int32_t motion)
{
    // An axis outside 0 to 5 is ignored, while a motion out of range is clamped: 7 becomes 2.
    if (axis < 0 || axis > 5)
        return;
    m_Motion[axis] = std::clamp(motion, 0, 2);
    // The whole configuration is sent again, since whether a limited axis ends up locked depends
    // on its limit as well.
    Configure();
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& target)
{
    m_TargetPosition = JointClamp(target);
    if (KitJointUsable())
    {
        // Position and rotation targets share one pose, so it is read back and only the position
        // replaced.
        physkit::Pose pose = m_Joint->GetDrivePosition();
        pose.p = ToKit(m_TargetPosition);
        m_Joint->SetDrivePosition(pose);
    }
}

void ConfigurableJoint::SetDrive(int axis, const JointDriveSettings& drive)
{
    if (axis < 0 || axis > 5)
        return;
    // Applies the same bounds as CheckConsistency, because values set at run time don't pass
    // through it here.
    JointDriveSettings d;
    d.positionSpring = JointClamp(drive.positionSpring, 0, kJointBelowLargest);
    d.positionDamper = JointClamp(drive.positionDamper, 0, kJointBelowLargest);
    d.maximumForce = JointClamp(drive.maximumForce, 0, kJointBelowLargest);
    m_Drives[axis] = d;
    Configure();
}

void ConfigurableJoint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes force and torque in one call, so the stored torque is sent along unchanged.
    if (KitJointUsable())
        m_Joint->SetBreakForce(std::min(m_BreakForce, kJointLargest), std::min(m_BreakTorque, kJointLargest));
}

// With auto-configuration on, the connected anchor moves along with this one.
void ConfigurableJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    if (IsActive())
        ApplyFrames(2);
}

// With auto-configuration on, ApplyFrames replaces the value stored here as soon as it runs on a
// live joint; turn it off first for the value to last.
void ConfigurableJoint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (IsActive())
        ApplyFrames(2);
}

// Stored as given, even when zero or not unit length; CalculateFrameVectors tidies it on use.
void ConfigurableJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    if (IsActive())
        ApplyFrames(1);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    if (IsActive())
        ApplyFrames(1);
}

// Turning it on recomputes the connected anchor at once. Turning it off keeps the last computed
// one.
void ConfigurableJoint::SetAutoConfigureConnectedAnchor(bool on)
{
    m_AutoConfigureConnectedAnchor = on;
    if (IsActive())
        ApplyFrames(3);
}

void ConfigurableJoint::SetEnableCollision(bool on)
{
    m_EnableCollision = on;
    if (KitJointUsable())
        m_Joint->SetConstraintFlag(physkit::kConstraintCollisionEnabled, on);
}

void ConfigurableJoint::SetEnablePreprocessing(bool on)
{
    m_EnablePreprocessing = on;
    if (KitJointUsable())
    {
        // The kit's flag is the negative one, hence the inversion. The response threshold goes
        // with it: 0 with preprocessing, 1e-8 without.
        m_Joint->SetConstraintFlag(physkit::kConstraintDisablePreprocessing, !on);
        m_Joint->SetMinResponseThreshold(on ? 0.0f : 1e-8f);
    }
}
