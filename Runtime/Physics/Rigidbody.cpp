/*
 * Ties a serialized body component to a dynamic actor in the kit's scene. The actor is made when
 * the active component awakes and released on deactivation or destruction; without one, getters
 * fall back to the transform or to zero, and pose, velocity and force calls change nothing. The
 * colliders' shapes depend on the actor, so creating or releasing it, or switching to kinematic,
 * rebuilds them, after which mass and constraints are applied again. For smooth drawing,
 * BeginInterpolationStep saves the pose that WriteInterpolated blends from, and RestorePose puts
 * the actor's own pose back into the transform.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// A value the kit cannot hold (not finite, or past its largest magnitude) never reaches the
// body: the pose would turn to NaN and stay so.
bool RigidbodyInputUsable(const Vector3f& v, const char* what, InstanceID id)
{
    const float m = physkit::kLargestMagnitude;
    // Written with <= so that NaN fails as well: comparisons with NaN are false, and a test for >
    // m would let it through.
    if (std::fabs(v.x) <= m && std::fabs(v.y) <= m && std::fabs(v.z) <= m)
        return true;
    ErrorStringObject(FormatString("Rigidbody.%s was given (%g, %g, %g), which is not finite or too large; it is ignored.", what, double(v.x), double(v.y),
                                   double(v.z))
                          .c_str(),
                      id);
    return false;
}

void RigidbodyTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    // The cast holds because InitializeClass registers this callback for the Rigidbody class.
    Rigidbody& body = *static_cast<Rigidbody*>(receiver);
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    // While the manager copies poses into transforms, the change came from the actor itself and
    // must not be sent back to it.
    if (!body.GetActor() || (manager && manager->IsWritingPoses()))
        return;
    Transform& t = body.GetComponentTransform();
    // The manager's own writes may arrive late: a pose the actor has already is no move.
    const physkit::Pose now = ToKitPose(t.GetPosition(), t.GetRotation());
    const physkit::Pose has = body.GetActor()->GetGlobalPose();
    // Adds up the differences of all seven pose components. Anything up to 1e-6 is taken as
    // rounding, so the actor is not disturbed.
    const float d = std::fabs(now.p.x - has.p.x) + std::fabs(now.p.y - has.p.y) + std::fabs(now.p.z - has.p.z) + std::fabs(now.q.x - has.q.x) +
                    std::fabs(now.q.y - has.q.y) + std::fabs(now.q.z - has.q.z) + std::fabs(now.q.w - has.q.w);
    if (d > 1e-6f)
    {
        // Moved by its transform: a teleport, not a pose to interpolate from.
        body.ResetInterpolation();
        body.GetActor()->SetGlobalPose(now);
    }
    // A kit pose holds position and rotation only, so a new scale can reach the actor only through
    // rebuilt shapes.
    if (static_cast<uint32_t>(data.intValue) & kTransformChangedScale)
        body.RecreateColliders();
}

// Every collider on the object and below it whose nearest body is this one.
void RigidbodyCollectColliders(Transform& t, Rigidbody& body, std::vector<Collider*>& out, int depth)
{
    GameObject& go = t.GetGameObject();
    // A child with a Rigidbody of its own ends this branch, and its colliders and everything below
    // belong to that body. At depth 0 the body found is the starting one, so the test is skipped.
    if (depth > 0 && go.QueryComponent<Rigidbody>())
        return;
    // An object may carry several colliders, so the loop goes through all components and does not
    // stop at the first.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvan::Component& c = go.GetComponentAtIndex(i);
        if (c.Is<Collider>())
            out.push_back(static_cast<Collider*>(&c));
    }
    for (size_t i = 0; i < t.GetChildCount(); ++i)
        RigidbodyCollectColliders(*t.GetChild(int(i)), body, out, depth + 1);
}
} // namespace

Rigidbody* FindAttachedRigidbody(GameObject& go)
{
    // The nearest body decides even when it is inactive: the search then gives null and does not
    // go on to an active body further up.
    for (Transform* t = go.GetTransform(); t; t = t->GetParent())
        if (Rigidbody* b = t->GetGameObject().QueryComponent<Rigidbody>())
            return b->IsActive() ? b : nullptr;
    return nullptr;
}

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    bool oldFreeze = false;
    // Decided at compile time, so StoredVersionAtMost is needed only from transfer types that read
    // by type tree. The others use the current layout.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        oldFreeze = transfer.StoredVersionAtMost(1);
    if (oldFreeze)
    {
        // Data from before the axis constraints froze all rotation or none.
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        // 112 is 16 + 32 + 64, the three rotation bits that ApplyConstraints tests.
        m_Constraints = freezeRotation ? 112 : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
ORVAN_IMPLEMENT_SERIALIZE(Rigidbody)

Rigidbody::~Rigidbody() {}

void Rigidbody::InitializeClass()
{
    RegisterMessageCallback(ClassID(Rigidbody), kMessageOnTransformChanged, &RigidbodyTransformChangedMessage, kMessageOnTransformChanged.parameterClassId);
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_Constraints = 0;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Checked for finiteness first, because clamp would pass NaN through. NaN and infinity become
    // 1, while a mass of 0 becomes 1e-7.
    m_Mass = std::clamp(std::isfinite(m_Mass) ? m_Mass : 1.0f, 1e-7f, 1e9f);
    m_Drag = std::max(m_Drag, 0.0f);
    m_AngularDrag = std::max(m_AngularDrag, 0.0f);
}

void Rigidbody::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Awaking can happen more than once; an actor that exists already is kept.
    if (IsActive() && !m_Actor)
        CreateActor();
}

void Rigidbody::Deactivate(int deactivateOperation)
{
    // Goes before the base class's part, because DestroyActor still walks the transform hierarchy.
    DestroyActor();
    Super::Deactivate(deactivateOperation);
}

void Rigidbody::CleanupBeforeDestroy()
{
    DestroyActor();
    Super::CleanupBeforeDestroy();
}

void Rigidbody::CreateActor()
{
    physkit::Scene* scene = GetPhysicsScene();
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    // Without a scene m_Actor stays null, which the other methods check for.
    if (!scene)
        return;
    Transform& t = GetComponentTransform();
    m_Actor = scene->CreateDynamic(ToKitPose(t.GetPosition(), t.GetRotation()));
    // Stored as an Object pointer, so whoever reads userData must cast the void pointer back to
    // Object first and only then to Rigidbody.
    m_Actor->userData = static_cast<Object*>(this);
    m_Actor->SetDamping(m_Drag, m_AngularDrag);
    m_Actor->SetGravityEnabled(m_UseGravity);
    m_Actor->SetKinematic(m_IsKinematic);
    // Any mode other than 0 turns continuous detection on.
    m_Actor->SetCCD(m_CollisionDetection != 0);
    if (manager)
    {
        m_Actor->SetSleepThreshold(manager->GetSleepThreshold());
        m_Actor->SetSolverIterations(uint32_t(manager->m_SolverIterationCount), uint32_t(manager->m_SolverVelocityIterations));
    }
    // A plain mass for now, as the actor has no shapes yet. The inertia follows from
    // RecreateColliders at the end.
    m_Actor->SetMass(m_Mass);
    scene->AddActor(*m_Actor);
    // Gives the blend a sensible starting pose. The reset flag also keeps WriteInterpolated quiet
    // until BeginInterpolationStep has run once.
    m_Previous = m_Actor->GetGlobalPose();
    m_InterpolationReset = true;
    if (manager)
        manager->AddBody(*this);
    // Comes last because UpdateMassDistribution, which it ends with, needs m_Actor and the
    // finished shapes.
    RecreateColliders();
}

void Rigidbody::DestroyActor()
{
    if (!m_Actor)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->RemoveBody(*this);
    physkit::Actor* actor = m_Actor;
    // Cleared before the colliders are touched, so that nothing they run can reach the dying actor
    // through this body. The local copy is kept for the release.
    m_Actor = nullptr;
    // The colliders' shapes go with the actor: they move to static actors of their own.
    std::vector<Collider*> colliders;
    RigidbodyCollectColliders(GetComponentTransform(), *this, colliders, 0);
    // The walk finds colliders by hierarchy, but only those really attached to this body have
    // shapes on its actor. They must let go before the actor is released.
    for (Collider* c : colliders)
        if (c->GetAttachedRigidbody() == this)
            c->Cleanup();
    actor->Release();
    // An active body that loses its actor still leaves its colliders in the scene; with an
    // inactive one they are not rebuilt here.
    if (IsActive())
        for (Collider* c : colliders)
            c->Create();
}

void Rigidbody::RecreateColliders()
{
    std::vector<Collider*> colliders;
    RigidbodyCollectColliders(GetComponentTransform(), *this, colliders, 0);
    for (Collider* c : colliders)
        c->Create();
    // Must follow the loop: the inertia is computed from the shapes just made.
    UpdateMassDistribution();
}

void Rigidbody::UpdateMassDistribution()
{
    if (!m_Actor)
        return;
    // Forces do not turn a kinematic body, so its mass is enough and neither inertia nor
    // constraints are worked out.
    if (m_IsKinematic)
    {
        m_Actor->SetMass(m_Mass);
        return;
    }
    // This works out all three moments anew and so undoes any that were zeroed to freeze an axis.
    // That is why the constraints are applied again straight after.
    m_Actor->SetMassAndUpdateInertia(m_Mass, nullptr, false);
    if (m_Constraints != 0)
        ApplyConstraints();
}

void Rigidbody::SetConstraints(int32_t constraints)
{
    if (constraints == m_Constraints)
        return;
    // A released axis may move again at once.
    if (m_Actor && (m_Constraints & ~constraints) != 0)
        m_Actor->WakeUp();
    // The test above finds bits that were set and no longer are: going from 6 to 4 gives 6 & ~4 =
    // 2 and wakes the body, while 4 to 6 gives 0. The new value must be stored before
    // UpdateMassDistribution, which reads it.
    m_Constraints = constraints;
    UpdateMassDistribution();
}

// Bits 2, 4 and 8 hold the position on x, y and z; bits 16, 32 and 64 hold the rotation. A held
// position is taken from the transform, not from the actor, so the body returns to where its
// object stands.
void Rigidbody::ApplyConstraints()
{
    if (!m_Actor)
        return;
    const physkit::Pose com = m_Actor->GetCenterOfMassPose();
    Transform& t = GetComponentTransform();
    const physkit::Pose held = ToKitPose(t.GetPosition(), t.GetRotation());
    const physkit::Pose actor = m_Actor->GetGlobalPose();
    // Positions are held at the centre of mass. This is where the centre would be if the actor
    // stood at the transform's pose; the next line is where it is now.
    const physkit::Vec3 heldCentre = physkit::Transform(held, com.p);
    const physkit::Vec3 actorCentre = physkit::Transform(actor, com.p);
    physkit::Vec3 v = m_Actor->GetLinearVelocity();
    physkit::Vec3 centre = actorCentre;
    if (m_Constraints & 2)
    {
        centre.x = heldCentre.x;
        v.x = 0;
    }
    if (m_Constraints & 4)
    {
        centre.y = heldCentre.y;
        v.y = 0;
    }
    if (m_Constraints & 8)
    {
        centre.z = heldCentre.z;
        v.z = 0;
    }
    if (!m_IsKinematic)
        m_Actor->SetLinearVelocity(v, false);
    if (m_Constraints & 112)
    {
        // The frozen rotation axes are those of the mass frame.
        const physkit::Quat frame = physkit::Multiply(actor.q, com.q);
        // The conjugate undoes the frame's rotation, which brings the world-space spin into the
        // same axes as the moments of inertia.
        physkit::Vec3 w = physkit::Rotate(physkit::Conjugate(frame), m_Actor->GetAngularVelocity());
        physkit::Vec3 inertia = m_Actor->GetMassSpaceInertia();
        bool changed = false;
        auto freeze = [&](int32_t bit, float& moment, float& spin) {
            // A moment of 0 marks an axis already frozen. Skipping it means a repeated call
            // changes nothing and does not write to the actor again.
            if ((m_Constraints & bit) && moment > 0)
            {
                moment = 0;
                spin = 0;
                changed = true;
            }
        };
        freeze(16, inertia.x, w.x);
        freeze(32, inertia.y, w.y);
        freeze(64, inertia.z, w.z);
        if (changed)
        {
            m_Actor->SetMassSpaceInertia(inertia);
            if (!m_IsKinematic)
                m_Actor->SetAngularVelocity(physkit::Rotate(frame, w), true);
        }
    }
    // Leads from the held centre back to the actor's origin. With the centre of mass at (0,1,0),
    // no rotation, the transform at x = 5 and the actor at x = 5.2, bit 2 sets centre.x to 5 and
    // the actor returns to x = 5.
    const physkit::Vec3 offset = physkit::Rotate(actor.q, com.p);
    m_Actor->SetGlobalPose(physkit::Pose(physkit::Vec3(centre.x - offset.x, centre.y - offset.y, centre.z - offset.z), actor.q), false);
}

Vector3f Rigidbody::GetVelocity() const { return m_Actor ? FromKit(m_Actor->GetLinearVelocity()) : Vector3f(0, 0, 0); }
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (!RigidbodyInputUsable(velocity, "velocity", GetInstanceID()))
        return;
    if (!m_Actor)
        return;
    // Held axes are dropped from the request: (1,2,3) with constraints 6 becomes (0,0,3).
    Vector3f v = velocity;
    if (m_Constraints & 2)
        v.x = 0;
    if (m_Constraints & 4)
        v.y = 0;
    if (m_Constraints & 8)
        v.z = 0;
    m_Actor->SetLinearVelocity(ToKit(v));
}
Vector3f Rigidbody::GetAngularVelocity() const { return m_Actor ? FromKit(m_Actor->GetAngularVelocity()) : Vector3f(0, 0, 0); }
void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (!RigidbodyInputUsable(velocity, "angularVelocity", GetInstanceID()))
        return;
    if (!m_Actor)
        return;
    Vector3f v = velocity;
    if (m_Constraints & 16)
        v.x = 0;
    if (m_Constraints & 32)
        v.y = 0;
    if (m_Constraints & 64)
        v.z = 0;
    m_Actor->SetAngularVelocity(ToKit(v));
}

void Rigidbody::SetKinematicTargetPosition(const Vector3f& p)
{
    if (!RigidbodyInputUsable(p, "MovePosition", GetInstanceID()))
        return;
    if (!m_Actor || !m_Actor->GetScene())
        return;
    physkit::Pose target;
    // Starts from a target already waiting, so that a new position keeps a rotation asked for
    // earlier. Only without one does the current pose fill in the rest.
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.p = ToKit(p);
    m_Actor->SetKinematicTarget(target);
}

// Does not check the length of q, so it must be a unit quaternion. MoveRotation tests that before
// it calls here.
void Rigidbody::SetKinematicTargetRotation(const Quaternionf& q)
{
    if (!m_Actor || !m_Actor->GetScene())
        return;
    physkit::Pose target;
    // As for the position: a waiting target keeps its position and gets only the new rotation.
    if (!m_Actor->GetKinematicTarget(target))
        target = m_Actor->GetGlobalPose();
    target.q = physkit::Quat(q.x, q.y, q.z, q.w);
    m_Actor->SetKinematicTarget(target);
}
Vector3f Rigidbody::GetPosition() const
{
    // The actor's pose is preferred because the transform may hold an interpolated one.
    return m_Actor ? FromKit(m_Actor->GetGlobalPose().p) : GetComponentTransform().GetPosition();
}
Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor ? FromKit(m_Actor->GetGlobalPose().q) : GetComponentTransform().GetRotation();
}

void Rigidbody::SetPosition(const Vector3f& p)
{
    if (!RigidbodyInputUsable(p, "position", GetInstanceID()))
        return;
    if (!m_Actor)
        return;
    physkit::Pose pose = m_Actor->GetGlobalPose();
    pose.p = ToKit(p);
    if (m_IsKinematic)
        m_Actor->SetKinematicTarget(pose);
    else
    {
        // A set position is a jump. The flag keeps WriteInterpolated from drawing the body
        // somewhere between the old and new place until the next step begins.
        m_InterpolationReset = true;
        m_Actor->SetGlobalPose(pose);
    }
}

bool Rigidbody::SetRotation(const Quaternionf& q)
{
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Accepts lengths within 0.01 of 1: 0.995 passes and 0.98 does not. The finiteness test is
    // needed because a NaN length would fail the comparison and slip past it.
    if (!std::isfinite(len) || std::fabs(len - 1.0f) >= 0.01f)
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return false;
    }
    // True means the rotation was valid, not that it was applied.
    if (!m_Actor)
        return true;
    physkit::Pose pose = m_Actor->GetGlobalPose();
    pose.q = physkit::Quat(q.x, q.y, q.z, q.w);
    if (m_IsKinematic)
        m_Actor->SetKinematicTarget(pose);
    else
    {
        m_InterpolationReset = true;
        m_Actor->SetGlobalPose(pose);
    }
    return true;
}

void Rigidbody::MovePosition(const Vector3f& p)
{
    if (!RigidbodyInputUsable(p, "MovePosition", GetInstanceID()))
        return;
    if (!m_Actor)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTargetPosition(p);
        return;
    }
    // Leaves m_InterpolationReset alone, unlike SetPosition, so the move can be smoothed between
    // steps.
    physkit::Pose pose = m_Actor->GetGlobalPose();
    pose.p = ToKit(p);
    m_Actor->SetGlobalPose(pose);
}

bool Rigidbody::MoveRotation(const Quaternionf& q)
{
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!std::isfinite(len) || std::fabs(len - 1.0f) >= 0.01f)
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return false;
    }
    // Answers true as SetRotation does: the input was valid, though there is no actor to turn.
    if (!m_Actor)
        return true;
    if (m_IsKinematic)
    {
        SetKinematicTargetRotation(q);
        return true;
    }
    physkit::Pose pose = m_Actor->GetGlobalPose();
    pose.q = physkit::Quat(q.x, q.y, q.z, q.w);
    m_Actor->SetGlobalPose(pose);
    return true;
}

void Rigidbody::SetUseGravity(bool on)
{
    // Kept even without an actor; CreateActor passes it on later.
    m_UseGravity = on;
    if (m_Actor)
        m_Actor->SetGravityEnabled(on);
}

void Rigidbody::SetIsKinematic(bool on)
{
    // Must be stored before RecreateColliders, since UpdateMassDistribution reads it to choose
    // between plain mass and full inertia.
    m_IsKinematic = on;
    if (m_Actor)
    {
        m_Actor->SetKinematic(on);
        // Concave mesh shapes exist only on kinematic bodies: the colliders decide again.
        RecreateColliders();
    }
}

// Not passed to the actor. Queries ask for it when they filter, as SegmentGatherFilter does, so a
// change shows in the next one.
void Rigidbody::SetDetectCollisions(bool on) { m_DetectCollisions = on; }

void Rigidbody::SetMass(float mass)
{
    // Uses the same limits as CheckConsistency, so a mass of 0 becomes 1e-7.
    m_Mass = std::clamp(mass, 1e-7f, 1e9f);
    UpdateMassDistribution();
}

void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    if (!RigidbodyInputUsable(force, "AddForce", GetInstanceID()))
        return;
    if (!m_Actor || m_IsKinematic)
        return;
    // Modes 2 and 5 ignore mass by multiplying it in beforehand: for a mass of 2, a velocity
    // change of (0,3,0) is sent as an impulse of (0,6,0), which alters the velocity by 3. An
    // unknown mode acts as a plain force.
    switch (mode)
    {
        case 1:   // impulse
            m_Actor->AddForce(ToKit(force), physkit::kImpulse);
            break;
        case 2:   // velocity change: an impulse of mass times the change
            m_Actor->AddForce(ToKit(force * m_Actor->GetMass()), physkit::kImpulse);
            break;
        case 5:   // acceleration
            m_Actor->AddForce(ToKit(force * m_Actor->GetMass()), physkit::kForce);
            break;
        default:
            m_Actor->AddForce(ToKit(force), physkit::kForce);
            break;
    }
}

// A body without an actor cannot move and counts as asleep.
bool Rigidbody::IsSleeping() const { return !m_Actor || m_Actor->IsSleeping(); }

// Counts the ancestors: 0 for a root object, 2 for a grandchild.
int32_t Rigidbody::GetDepth() const
{
    int32_t depth = 0;
    for (Transform* t = GetComponentTransform().GetParent(); t; t = t->GetParent())
        ++depth;
    return depth;
}

// Belongs before the simulation step, while the actor still has its old pose. Only mode 1 blends
// from m_Previous, so the other modes skip the copy.
void Rigidbody::BeginInterpolationStep()
{
    m_InterpolationReset = false;
    if (m_Actor && m_Interpolate == 1)
        m_Previous = m_Actor->GetGlobalPose();
}

// Mode 2 uses `elapsed` to run ahead of the actor, and any other mode but 0 uses `t` to blend from
// the previous pose to the current one. After a teleport, or while the body sleeps, the transform
// is left alone.
void Rigidbody::WriteInterpolated(float t, float elapsed)
{
    if (!m_Actor || m_Interpolate == 0 || m_InterpolationReset || m_Actor->IsSleeping())
        return;
    const physkit::Pose now = m_Actor->GetGlobalPose();
    physkit::Vec3 p;
    physkit::Quat q;
    if (m_Interpolate == 2)
    {
        // Ahead of the actor by its velocities over the time since the step.
        const physkit::Vec3 v = m_Actor->GetLinearVelocity(), w = m_Actor->GetAngularVelocity();
        p = physkit::Vec3(now.p.x + v.x * elapsed, now.p.y + v.y * elapsed, now.p.z + v.z * elapsed);
        const float wl = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        physkit::Quat turn;
        if (wl > 1e-5f)
        {
            // Builds the quaternion of a turn by angle elapsed * wl about w. Dividing by wl here
            // also normalises the axis, which is why very slow spins are kept out.
            const float s = std::sin(elapsed * wl * 0.5f) / wl;
            turn = physkit::Quat(w.x * s, w.y * s, w.z * s, std::cos(elapsed * wl * 0.5f));
            const float n = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z + turn.w * turn.w);
            turn = n < 1e-5f ? physkit::Quat() : physkit::Quat(turn.x / n, turn.y / n, turn.z / n, turn.w / n);
        }
        // The turn goes on the left because the angular velocity is in world space.
        q = physkit::Multiply(turn, now.q);
    }
    else
    {
        // Keeps the blend between the two poses: a t of 1.3 stays at the current one.
        const float a = std::clamp(t, 0.0f, 1.0f);
        p = physkit::Vec3(m_Previous.p.x + (now.p.x - m_Previous.p.x) * a, m_Previous.p.y + (now.p.y - m_Previous.p.y) * a,
                          m_Previous.p.z + (now.p.z - m_Previous.p.z) * a);
        // Spherical along the shorter arc; linear and normalised when the two are close.
        physkit::Quat q0 = m_Previous.q, q1 = now.q;
        float cosine = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
        if (cosine < 0)
        {
            // A quaternion and its negative are the same rotation, so flipping one changes only
            // the way round that the blend takes.
            q1 = physkit::Quat(-q1.x, -q1.y, -q1.z, -q1.w);
            cosine = -cosine;
        }
        float k0 = 1 - a, k1 = a;
        // For quaternions 60 degrees apart the cosine is 0.5, and at a = 0.5 both weights are
        // sin(30) / sin(60), about 0.577. Near a cosine of 1 the sine approaches 0 and the
        // division would lose its precision, so the linear weights stay.
        if (cosine < 0.95f)
        {
            const float angle = std::acos(cosine), s = std::sin(angle);
            k0 = std::sin((1 - a) * angle) / s;
            k1 = std::sin(a * angle) / s;
        }
        q = physkit::Quat(q0.x * k0 + q1.x * k1, q0.y * k0 + q1.y * k1, q0.z * k0 + q1.z * k1, q0.w * k0 + q1.w * k1);
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (n > 0)
            q = physkit::Quat(q.x / n, q.y / n, q.z / n, q.w / n);
    }
    // If the change message for this write were handled while IsWritingPoses is false,
    // RigidbodyTransformChangedMessage would take the blended pose for a teleport and move the
    // actor to it.
    GetComponentTransform().SetPositionAndRotation(FromKit(p), FromKit(q));
}

// Undoes WriteInterpolated by putting the actor's own pose into the transform. Sleeping bodies and
// mode 0 are skipped there as well, so they have nothing to undo.
void Rigidbody::RestorePose()
{
    if (!m_Actor || m_Interpolate == 0 || m_Actor->IsSleeping())
        return;
    const physkit::Pose now = m_Actor->GetGlobalPose();
    GetComponentTransform().SetPositionAndRotationSilently(FromKit(now.p), FromKit(now.q));
}
