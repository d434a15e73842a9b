// The six-degree joint over Bullet's generic spring constraint: per-axis limits
// (locked when both ends meet, free when they cross), springs for the drives,
// breaking by impulse (the break force times the step) and the applied force
// read back through Bullet's joint feedback. The swing cone is two independent
// angle limits and the slerp drive three angular springs: approximations.
#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace physkit
{
D6Joint* D6Joint::Create(Scene& scene, Actor* actor0, const Pose& frame0, Actor* actor1, const Pose& frame1)
{
    D6Joint* j = new D6Joint();
    j->m_Impl = new Impl();
    j->m_Scene = &scene;
    j->m_Actors[0] = actor0;
    j->m_Actors[1] = actor1;
    j->m_Frames[0] = frame0;
    j->m_Frames[1] = frame1;
    scene.GetImpl()->joints.insert(j);
    j->Rebuild();
    return j;
}

D6Joint::~D6Joint()
{
    if (m_Impl->constraint)
    {
        m_Scene->GetImpl()->world.removeConstraint(m_Impl->constraint);
        delete m_Impl->constraint;
    }
    delete m_Impl;
}

void D6Joint::Release()
{
    m_Scene->GetImpl()->joints.erase(this);
    auto& broken = m_Scene->GetImpl()->brokenJoints;
    broken.erase(std::remove(broken.begin(), broken.end(), this), broken.end());
    delete this;
}

void D6Joint::SetActors(Actor* actor0, Actor* actor1)
{
    m_Actors[0] = actor0;
    m_Actors[1] = actor1;
    Rebuild();
}

void D6Joint::SetLocalPose(int i, const Pose& pose)
{
    m_Frames[i] = pose;
    if (m_Impl->constraint && !(m_Flags & kConstraintBroken))
    {
        const Actor* a = m_Actors[i];
        const Pose frame = a ? Multiply(Inverse(a->GetCenterOfMassPose()), pose) : pose;
        btTransform fa = m_Impl->constraint->getFrameOffsetA(), fb = m_Impl->constraint->getFrameOffsetB();
        (i == 0 ? fa : fb) = ToBt(frame);
        m_Impl->constraint->setFrames(fa, fb);
    }
}

namespace
{
void KitApplyAxis(btGeneric6DofSpring2Constraint& c, int axis, D6Motion motion, float lower, float upper)
{
    if (motion == kMotionLocked)
        c.setLimit(axis, 0, 0);
    else if (motion == kMotionFree)
        c.setLimit(axis, 1, -1);
    else
        c.setLimit(axis, lower, upper);
}
} // namespace

void D6Joint::DropConstraint()
{
    if (m_Impl->constraint)
    {
        m_Scene->GetImpl()->world.removeConstraint(m_Impl->constraint);
        delete m_Impl->constraint;
        m_Impl->constraint = nullptr;
    }
}

void D6Joint::Rebuild()
{
    btDiscreteDynamicsWorld& world = m_Scene->GetImpl()->world;
    DropConstraint();
    if (m_Flags & kConstraintBroken)
        return;
    Actor* a0 = m_Actors[0];
    Actor* a1 = m_Actors[1];
    if ((!a0 || !a0->GetImpl()->body) && (!a1 || !a1->GetImpl()->body))
        return;
    btRigidBody& b0 = a0 && a0->GetImpl()->body ? *a0->GetImpl()->body : btTypedConstraint::getFixedBody();
    btRigidBody& b1 = a1 && a1->GetImpl()->body ? *a1->GetImpl()->body : btTypedConstraint::getFixedBody();
    // Frames relative to each body's centre of mass; the world's frame as it is.
    const Pose f0 = a0 ? Multiply(Inverse(a0->GetCenterOfMassPose()), m_Frames[0]) : m_Frames[0];
    const Pose f1 = a1 ? Multiply(Inverse(a1->GetCenterOfMassPose()), m_Frames[1]) : m_Frames[1];
    btGeneric6DofSpring2Constraint* c = new btGeneric6DofSpring2Constraint(b0, b1, ToBt(f0), ToBt(f1), RO_XYZ);
    c->setUserConstraintPtr(this);
    c->setJointFeedback(&m_Impl->feedback);
    c->enableFeedback(true);
    m_Impl->constraint = c;
    m_Impl->wasEnabled = true;
    const float lin = m_Linear.value;
    for (int axis = 0; axis < 3; ++axis)
        KitApplyAxis(*c, axis, m_Motion[axis], -lin, lin);
    KitApplyAxis(*c, 3, m_Motion[kAxisTwist], m_TwistLower, m_TwistUpper);
    KitApplyAxis(*c, 4, m_Motion[kAxisSwing1], -m_SwingY, m_SwingY);
    KitApplyAxis(*c, 5, m_Motion[kAxisSwing2], -m_SwingZ, m_SwingZ);
    // Drives: springs towards the drive pose.
    const int driveAxis[6] = {0, 1, 2, 4, 3, -1};
    for (int d = 0; d < 5; ++d)
    {
        const JointDriveParams& p = m_Drives[d];
        const int axis = driveAxis[d];
        const bool on = p.stiffness > 0 || p.damping > 0;
        c->enableSpring(axis, on);
        if (on)
        {
            c->setStiffness(axis, p.stiffness);
            c->setDamping(axis, p.damping);
        }
    }
    if (m_Drives[3].stiffness > 0)
        c->enableSpring(5, true), c->setStiffness(5, m_Drives[3].stiffness), c->setDamping(5, m_Drives[3].damping);
    if (m_Drives[5].stiffness > 0 || m_Drives[5].damping > 0)
        for (int axis = 3; axis < 6; ++axis)
            c->enableSpring(axis, true), c->setStiffness(axis, m_Drives[5].stiffness), c->setDamping(axis, m_Drives[5].damping);
    c->setEquilibriumPoint(0, m_DrivePose.p.x);
    c->setEquilibriumPoint(1, m_DrivePose.p.y);
    c->setEquilibriumPoint(2, m_DrivePose.p.z);
    world.addConstraint(c, !(m_Flags & kConstraintCollisionEnabled));
    if (a0)
        a0->WakeUp();
    if (a1)
        a1->WakeUp();
}

void D6Joint::SetMotion(D6Axis axis, D6Motion motion)
{
    m_Motion[axis] = motion;
    Rebuild();
}
void D6Joint::SetLinearLimit(const JointLimit& limit)
{
    m_Linear = limit;
    Rebuild();
}
void D6Joint::SetTwistLimit(float lower, float upper, const JointLimit& params)
{
    m_TwistLower = lower;
    m_TwistUpper = upper;
    m_Twist = params;
    Rebuild();
}
void D6Joint::SetSwingLimit(float y, float z, const JointLimit& params)
{
    m_SwingY = y;
    m_SwingZ = z;
    m_Swing = params;
    Rebuild();
}
void D6Joint::SetDrive(int index, const JointDriveParams& drive)
{
    if (index < 0 || index >= 6)
        return;
    m_Drives[index] = drive;
    Rebuild();
}
void D6Joint::SetDrivePosition(const Pose& pose)
{
    m_DrivePose = pose;
    if (btGeneric6DofSpring2Constraint* c = m_Impl->constraint)
    {
        c->setEquilibriumPoint(0, pose.p.x);
        c->setEquilibriumPoint(1, pose.p.y);
        c->setEquilibriumPoint(2, pose.p.z);
    }
}
void D6Joint::SetDriveVelocity(const Vec3& linear, const Vec3& angular)
{
    m_DriveLinear = linear;
    m_DriveAngular = angular;
}

void D6Joint::SetBreakForce(float force, float torque)
{
    m_BreakForce = force;
    m_BreakTorque = torque;
}

void D6Joint::SetConstraintFlag(uint32_t flag, bool on)
{
    const uint32_t old = m_Flags;
    m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag);
    if ((old ^ m_Flags) & kConstraintCollisionEnabled)
        Rebuild();
}

void D6Joint::GetConstraintForce(Vec3& linear, Vec3& angular) const
{
    linear = FromBt(m_Impl->feedback.m_appliedForceBodyA);
    angular = FromBt(m_Impl->feedback.m_appliedTorqueBodyA);
}
} // namespace physkit
