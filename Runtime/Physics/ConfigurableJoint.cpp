#include "Runtime/Physics/ConfigurableJoint.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(Joint)

template <class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    SettingsVector3 anchor{m_Anchor.x, m_Anchor.y, m_Anchor.z};
    transfer.Transfer(anchor, "m_Anchor");
    m_Anchor = Vector3f(anchor.x, anchor.y, anchor.z);
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_Motion[0], "m_XMotion");
    transfer.Transfer(m_Motion[1], "m_YMotion");
    transfer.Transfer(m_Motion[2], "m_ZMotion");
    transfer.Transfer(m_Motion[3], "m_AngularXMotion");
    transfer.Transfer(m_Motion[4], "m_AngularYMotion");
    transfer.Transfer(m_Motion[5], "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
}
ORVAN_IMPLEMENT_SERIALIZE(ConfigurableJoint)

ConfigurableJoint::~ConfigurableJoint() {}

void ConfigurableJoint::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    Create();
}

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

void ConfigurableJoint::Release()
{
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->RemoveJoint(*this);
    if (m_Joint)
        m_Joint->Release();
    m_Joint = nullptr;
}

void ConfigurableJoint::Create()
{
    Release();
    physkit::Scene* scene = GetPhysicsScene();
    Rigidbody* own = QueryComponent<Rigidbody>();
    if (!scene || !IsActive() || !own || !own->GetActor())
        return;
    Object* connectedObject = m_ConnectedBody;
    Rigidbody* connected = connectedObject && connectedObject->Is<Rigidbody>() ? static_cast<Rigidbody*>(connectedObject) : nullptr;
    physkit::Actor* a0 = own->GetActor();
    physkit::Actor* a1 = connected ? connected->GetActor() : nullptr;
    // Frames: the anchor in the body's frame, and the same world point in the other's.
    const physkit::Pose frame0(ToKit(m_Anchor), physkit::Quat());
    const physkit::Pose world = physkit::Multiply(a0->GetGlobalPose(), frame0);
    const physkit::Pose frame1 = a1 ? physkit::Multiply(physkit::Inverse(a1->GetGlobalPose()), world) : world;
    m_Joint = physkit::D6Joint::Create(*scene, a0, frame0, a1, frame1);
    if (!m_Joint)
        return;
    m_Joint->userData = this;
    for (int axis = 0; axis < 6; ++axis)
        m_Joint->SetMotion(physkit::D6Axis(axis), physkit::D6Motion(std::clamp(m_Motion[axis], 0, 2)));
    physkit::JointLimit limit;
    limit.value = m_LinearLimit;
    m_Joint->SetLinearLimit(limit);
    for (int i = 0; i < 3; ++i)
        SetDrive(i, m_Drives[i]);
    m_Joint->SetDrivePosition(physkit::Pose(ToKit(m_TargetPosition), physkit::Quat()));
    m_Joint->SetBreakForce(m_BreakForce, m_BreakTorque);
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->AddJoint(*this);
}

bool ConfigurableJoint::SetConnectedBody(InstanceID bodyID)
{
    Object* o = ResolveInstanceID(bodyID);
    if (o && o == static_cast<Object*>(QueryComponent<Rigidbody>()))
    {
        ErrorStringObject("A joint can't connect the body to itself.", GetInstanceID());
        return false;
    }
    m_ConnectedBody = PPtr<Object>(o);
    Create();
    return true;
}

void ConfigurableJoint::SetMotion(int axis, int32_t motion)
{
    if (axis < 0 || axis > 5)
        return;
    m_Motion[axis] = std::clamp(motion, 0, 2);
    if (m_Joint)
        m_Joint->SetMotion(physkit::D6Axis(axis), physkit::D6Motion(m_Motion[axis]));
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& target)
{
    m_TargetPosition = target;
    if (m_Joint)
        m_Joint->SetDrivePosition(physkit::Pose(ToKit(target), physkit::Quat()));
}

void ConfigurableJoint::SetDrive(int axis, const JointDriveSettings& drive)
{
    if (axis < 0 || axis > 2)
        return;
    m_Drives[axis] = drive;
    if (m_Joint)
    {
        physkit::JointDriveParams p;
        // Mode bit 1 drives the position; without it the drive has no spring.
        p.stiffness = (drive.mode & 1) ? std::max(drive.positionSpring, 0.0f) : 0.0f;
        p.damping = std::max(drive.positionDamper, 0.0f);
        p.forceLimit = std::max(drive.maximumForce, 0.0f);
        m_Joint->SetDrive(axis, p);
    }
}

void ConfigurableJoint::SetBreakForce(float force)
{
    m_BreakForce = force;
    if (m_Joint)
        m_Joint->SetBreakForce(m_BreakForce, m_BreakTorque);
}
