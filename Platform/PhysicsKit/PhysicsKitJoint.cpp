// The six-degree joint over Bullet's generic spring constraint: per-axis limits
// (locked when both ends meet, free when they cross), springs for the drives,
// breaking by impulse (the break force times the step) and the applied force
// read back through Bullet's joint feedback. A limit with a spring has no stop,
// only that spring while the axis is beyond it; target velocities run the axes'
// motors, and projection moves a drifting body back after the step. The swing
// cone is two independent angle limits and the slerp drive three angular
// springs: approximations.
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
    // Limits bounce by their restitution; their springs soften them each step.
    for (int axis = 0; axis < 6; ++axis)
        c->setBounce(axis, std::clamp(KitLimitOf(axis).restitution, 0.0f, 1.0f));
    // Drives: springs towards the drive pose, motors towards the drive velocities.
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
    if (m_Drives[3].stiffness > 0 || m_Drives[3].damping > 0)
        c->enableSpring(5, true), c->setStiffness(5, m_Drives[3].stiffness), c->setDamping(5, m_Drives[3].damping);
    if (m_Drives[5].stiffness > 0 || m_Drives[5].damping > 0)
        for (int axis = 3; axis < 6; ++axis)
            c->enableSpring(axis, true), c->setStiffness(axis, m_Drives[5].stiffness), c->setDamping(axis, m_Drives[5].damping);
    ApplyDriveTargets();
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
    ApplyDriveTargets();
}
void D6Joint::SetDriveVelocity(const Vec3& linear, const Vec3& angular)
{
    m_DriveLinear = linear;
    m_DriveAngular = angular;
    ApplyDriveTargets();
}

const JointLimit& D6Joint::KitLimitOf(int axis) const { return axis < 3 ? m_Linear : (axis == 3 ? m_Twist : m_Swing); }

void D6Joint::ApplyDriveTargets()
{
    btGeneric6DofSpring2Constraint* c = m_Impl->constraint;
    if (!c)
        return;
    c->setEquilibriumPoint(0, m_DrivePose.p.x);
    c->setEquilibriumPoint(1, m_DrivePose.p.y);
    c->setEquilibriumPoint(2, m_DrivePose.p.z);
    // The target rotation as the constraint's own angles (x, then y, then z).
    btVector3 angles(0, 0, 0);
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(m_DrivePose.q)), angles);
    for (int i = 0; i < 3; ++i)
        c->setEquilibriumPoint(3 + i, angles[i]);
    // A drive with damping also pulls towards its target velocity, as hard as its
    // damping pulls from rest, within its force limit.
    const int driveOf[6] = {0, 1, 2, 4, 3, 3};
    const float velocity[6] = {m_DriveLinear.x, m_DriveLinear.y, m_DriveLinear.z, m_DriveAngular.x, m_DriveAngular.y, m_DriveAngular.z};
    for (int axis = 0; axis < 6; ++axis)
    {
        const JointDriveParams& slerp = m_Drives[5];
        const JointDriveParams& p = axis >= 3 && (slerp.stiffness > 0 || slerp.damping > 0) ? slerp : m_Drives[driveOf[axis]];
        const bool motor = velocity[axis] != 0 && p.damping > 0;
        c->enableMotor(axis, motor);
        if (motor)
        {
            c->setTargetVelocity(axis, velocity[axis]);
            c->setMaxMotorForce(axis, std::min(p.forceLimit, p.damping * std::fabs(velocity[axis])));
        }
    }
}

void D6Joint::PrepareStep(float dt)
{
    btGeneric6DofSpring2Constraint* c = m_Impl->constraint;
    if (!c || !(dt > 0))
        return;
    const float impulse = m_BreakForce >= 3.4e38f ? SIMD_INFINITY : m_BreakForce * dt;
    c->setBreakingImpulseThreshold(impulse);
    // A limit with a spring is soft: no stop, but a spring towards the limit
    // while the axis is beyond it (and the axis's drive, if any, within it).
    bool measured = false;
    for (int axis = 0; axis < 6; ++axis)
    {
        const JointLimit& l = KitLimitOf(axis);
        const D6Axis kitAxis = axis < 3 ? D6Axis(axis) : (axis == 3 ? kAxisTwist : (axis == 4 ? kAxisSwing1 : kAxisSwing2));
        if (m_Motion[kitAxis] != kMotionLimited || !(l.stiffness > 0 || l.damping > 0))
            continue;
        if (!measured)
        {
            c->calculateTransforms();
            measured = true;
        }
        float lo = -m_Linear.value, hi = m_Linear.value;
        if (axis == 3)
            lo = m_TwistLower, hi = m_TwistUpper;
        else if (axis == 4)
            lo = -m_SwingY, hi = m_SwingY;
        else if (axis == 5)
            lo = -m_SwingZ, hi = m_SwingZ;
        const float at = axis < 3 ? c->getRelativePivotPosition(axis) : c->getAngle(axis - 3);
        c->setLimit(axis, 1, -1);
        if (at < lo || at > hi)
        {
            c->enableSpring(axis, true);
            c->setStiffness(axis, std::max(l.stiffness, 0.0f));
            c->setDamping(axis, std::max(l.damping, 0.0f));
            c->setEquilibriumPoint(axis, std::clamp(at, lo, hi));
        }
        else
            ApplyAxisDrive(axis);
    }
}

void D6Joint::ApplyAxisDrive(int axis)
{
    btGeneric6DofSpring2Constraint* c = m_Impl->constraint;
    const JointDriveParams& slerp = m_Drives[5];
    const int driveOf[6] = {0, 1, 2, 4, 3, 3};
    const JointDriveParams& p = axis >= 3 && (slerp.stiffness > 0 || slerp.damping > 0) ? slerp : m_Drives[driveOf[axis]];
    const bool on = p.stiffness > 0 || p.damping > 0;
    c->enableSpring(axis, on);
    if (on)
    {
        c->setStiffness(axis, p.stiffness);
        c->setDamping(axis, p.damping);
    }
    ApplyDriveTargets();
}

void D6Joint::Project()
{
    if (!(m_Flags & kConstraintProjection) || !m_Impl->constraint || (m_Flags & kConstraintBroken))
        return;
    // The body that moves: actor 1 when it is free to, else actor 0.
    auto movable = [](Actor* a) { return a && a->IsDynamic() && !a->IsKinematic(); };
    const int moving = movable(m_Actors[1]) ? 1 : (movable(m_Actors[0]) ? 0 : -1);
    if (moving < 0)
        return;
    const int other = 1 - moving;
    const Pose otherPose = m_Actors[other] ? m_Actors[other]->GetGlobalPose() : Pose();
    const Pose target = Multiply(otherPose, m_Frames[other]);
    Actor& a = *m_Actors[moving];
    Pose pose = a.GetGlobalPose();
    Pose frame = Multiply(pose, m_Frames[moving]);
    bool moved = false;
    // Angular: with every rotation locked, turn the body about the joint point.
    if (m_Motion[3] == kMotionLocked && m_Motion[4] == kMotionLocked && m_Motion[5] == kMotionLocked)
    {
        Quat err = Multiply(target.q, Conjugate(frame.q));
        if (err.w < 0)
            err = Quat(-err.x, -err.y, -err.z, -err.w);
        const float angle = 2.0f * std::acos(std::min(err.w, 1.0f));
        if (angle > m_ProjectionAngular && angle > 1e-6f)
        {
            const float turn = angle - m_ProjectionAngular;
            const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - err.w * err.w));
            const float sh = std::sin(turn * 0.5f) / sinHalf;
            const Quat r(err.x * sh, err.y * sh, err.z * sh, std::cos(turn * 0.5f));
            const Vec3 rel = Rotate(r, Vec3(pose.p.x - frame.p.x, pose.p.y - frame.p.y, pose.p.z - frame.p.z));
            pose = Pose(Vec3(frame.p.x + rel.x, frame.p.y + rel.y, frame.p.z + rel.z), Multiply(r, pose.q));
            frame = Multiply(pose, m_Frames[moving]);
            moved = true;
        }
    }
    // Linear: with every translation locked, move the joint point back within the tolerance.
    if (m_Motion[0] == kMotionLocked && m_Motion[1] == kMotionLocked && m_Motion[2] == kMotionLocked)
    {
        const Vec3 d(target.p.x - frame.p.x, target.p.y - frame.p.y, target.p.z - frame.p.z);
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > m_ProjectionLinear && len > 0)
        {
            const float k = (len - m_ProjectionLinear) / len;
            pose.p = Vec3(pose.p.x + d.x * k, pose.p.y + d.y * k, pose.p.z + d.z * k);
            moved = true;
        }
    }
    if (moved)
        a.SetGlobalPose(pose, false);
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
