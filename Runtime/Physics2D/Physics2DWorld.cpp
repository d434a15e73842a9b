/*
 * Owns the process's Box2D world and moves data between it and the components on every fixed step.
 * SimulateStep saves the previous poses, steps the world, writes body poses to the transforms,
 * runs the stepped components, breaks overloaded joints and then reports contacts. Between steps,
 * InterpolateElapsed blends or extrapolates from the poses those steps saved. The manager's lists
 * hold raw pointers it does not own, so a component must be removed before it is destroyed. The
 * remaining methods answer ray, particle and collider lookups against the same world.
 */
#include "Runtime/Physics2D/Physics2DWorld.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
// Box2D keeps plain pointers to the listener and the filter, so both live beside the world and
// must outlast it. They stay in place when only the world is replaced.
struct Physics2DWorldRecord
{
    b2World* world = nullptr;
    b2Body* ground = nullptr;
    CollisionListener2D listener;
    ContactFilter2D filter;
};
Physics2DWorldRecord* s_World2D = nullptr;

// Needs s_World2D to be allocated already, and overwrites its world pointer without deleting an
// earlier one, so DestroyWorld2D has to come first.
void CreateWorld2D(const Vector2f& gravity)
{
    s_World2D->world = new b2World(b2Vec2(gravity.x, gravity.y));
    s_World2D->world->SetContactListener(&s_World2D->listener);
    s_World2D->world->SetContactFilter(&s_World2D->filter);
    // A default b2BodyDef describes a static body at the origin, which is what the ground body is.
    b2BodyDef def;
    s_World2D->ground = s_World2D->world->CreateBody(&def);
}

void DestroyWorld2D()
{
    if (!s_World2D || !s_World2D->world)
        return;
    // Deleting the world also frees its bodies, fixtures and joints, the ground body among them,
    // so the ground pointer is reset too. Pointers obtained earlier from the getters are invalid
    // after this.
    delete s_World2D->world;
    s_World2D->world = nullptr;
    s_World2D->ground = nullptr;
    // The listener object is reused by the next world, so it is cleared together with the old one.
    s_World2D->listener.Clear();
}

bool PoseIsFinite(const b2Vec2& p, float a) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(a); }

// A quaternion holds half the angle: a quarter turn gives z and w of about 0.7071.
Quaternionf RotationAboutZ(float angle) { return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)); }

// Keeps the transform's tilt and replaces its twist about Z by the body angle.
Quaternionf BodyRotation(const Quaternionf& current, float angle)
{
    // Splits the rotation into swing, the tilt, and twist, the turn about Z, so that q equals
    // twist * swing. A transform turned only about Z has an identity swing and ends up with
    // exactly the body angle.
    Quaternionf q = current;
    // q and -q are the same rotation; the form with a non-negative w is used.
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    Quaternionf twist(0.0f, 0.0f, q.z, q.w);
    const float m = Magnitude(twist);
    // When z and w are both zero, a half turn about an axis in the XY plane, there is no twist to
    // normalize. Identity avoids a division by zero and leaves the whole rotation as swing.
    twist = m > 0.0f ? twist / m : Quaternionf(0, 0, 0, 1);
    const Quaternionf swing = Inverse(twist) * q;
    return RotationAboutZ(angle) * swing;
}

Quaternionf BlendRotation(const Quaternionf& from, Quaternionf to, float t)
{
    float dot = Dot(from, to);
    // A negative dot product means the blend would take the long way round. Negating one end keeps
    // the same rotation and gives the shorter arc.
    if (dot < 0.0f)
    {
        to = Quaternionf(-to.x, -to.y, -to.z, -to.w);
        dot = -dot;
    }
    // A dot of 0.95 is a difference of about 36 degrees. Wider gaps use Slerp; closer ones use a
    // plain blend, which has to be normalized because the mixed quaternion is shorter than one.
    if (dot < 0.95f)
        return Slerp(from, to, t);
    const Quaternionf lerp(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t, from.w + (to.w - from.w) * t);
    return Normalize(lerp);
}

Physics2DManager* s_Manager2D = nullptr;
} // namespace

namespace Physics2DWorld
{
void Create()
{
    if (s_World2D)
        return;
    s_World2D = new Physics2DWorldRecord();
    CreateWorld2D(Vector2f(0.0f, -9.81f));
}

void Destroy()
{
    if (!s_World2D)
        return;
    // The world goes before the record, since it still points at the listener and filter stored
    // inside that record.
    DestroyWorld2D();
    delete s_World2D;
    s_World2D = nullptr;
}

bool Exists() { return s_World2D && s_World2D->world; }
b2World* GetWorld() { return s_World2D ? s_World2D->world : nullptr; }
b2Body* GetGroundBody() { return s_World2D ? s_World2D->ground : nullptr; }
// Has no null check, unlike the getters above: call it only between Create and Destroy.
CollisionListener2D& GetContactListener() { return s_World2D->listener; }

void SetGravity(const Vector2f& gravity)
{
    b2World* world = GetWorld();
    if (!world)
        return;
    world->SetGravity(b2Vec2(gravity.x, gravity.y));
    // Zero gravity gives a resting body no reason to move, so sleeping bodies are left asleep. For
    // other values the loop wakes dynamic bodies that feel gravity, because Box2D does not apply
    // forces to sleeping ones.
    if (gravity.x == 0.0f && gravity.y == 0.0f)
        return;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody && b->GetGravityScale() != 0.0f)
            b->SetAwake(true);
}

void RecreateIfEmpty()
{
    b2World* world = GetWorld();
    // The ground body counts as one, so a count of 1 means that no other body exists.
    if (!world || world->GetBodyCount() > 1 || world->GetJointCount() > 0)
        return;
    b2Body* ground = GetGroundBody();
    // Colliders without a body component put their fixtures on the ground body, so a world with a
    // single body can still be in use.
    if (ground && (ground->GetFixtureList() || ground->GetJointList()))
        return;
    DestroyWorld2D();
    const Physics2DSettings& s = GetPhysics2DSettings();
    CreateWorld2D(Vector2f(s.m_Gravity.x, s.m_Gravity.y));
}
} // namespace Physics2DWorld

// ---- Physics2DManager ----

Physics2DManager::Physics2DManager() {}

// Empties the lists only; the components belong to their game objects.
Physics2DManager::~Physics2DManager()
{
    for (auto& list : m_Bodies)
        list.clear();
    m_Stepped.clear();
    m_Joints.clear();
    m_Interpolated.clear();
}

Physics2DManager* GetPhysics2DManager() { return s_Manager2D; }

Physics2DManager* StartPhysics2DModule()
{
    if (!s_Manager2D)
        s_Manager2D = new Physics2DManager();
    return s_Manager2D;
}

void StopPhysics2DModule()
{
    delete s_Manager2D;
    s_Manager2D = nullptr;
}

// List numbers outside 0..63 go to the nearest end: -1 becomes 0 and 70 becomes 63. Lower lists
// are written back first in SimulateStep. The dirty flag makes the next step rebuild the
// interpolation list.
void Physics2DManager::AddBody(Body2DComponent& body, int list) { m_Bodies[std::clamp(list, 0, 63)].push_back(&body); m_InterpolationDirty = true; }
// The list number is not passed in, so all the lists are searched. The interpolation list is
// purged at once as well, because InterpolateElapsed may run before the next rebuild and would
// follow a dangling pointer.
void Physics2DManager::RemoveBody(Body2DComponent& body)
{
    for (auto& list : m_Bodies)
        list.erase(std::remove(list.begin(), list.end(), &body), list.end());
    m_Interpolated.erase(std::remove(m_Interpolated.begin(), m_Interpolated.end(), &body), m_Interpolated.end());
}
void Physics2DManager::AddJoint(Joint2DComponent& joint) { m_Joints.push_back(&joint); }
void Physics2DManager::RemoveJoint(Joint2DComponent& joint) { m_Joints.erase(std::remove(m_Joints.begin(), m_Joints.end(), &joint), m_Joints.end()); }
void Physics2DManager::AddStepped(Stepped2DComponent& c) { m_Stepped.push_back(&c); }
void Physics2DManager::RemoveStepped(Stepped2DComponent& c) { m_Stepped.erase(std::remove(m_Stepped.begin(), m_Stepped.end(), &c), m_Stepped.end()); }

void Physics2DManager::Simulate()
{
    TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the step is 0.02 seconds, or 50 steps a second.
    SimulateStep(time ? time->GetFixedDeltaTime() : 0.02f);
}

void Physics2DManager::SimulateStep(float dt)
{
    b2World* world = Physics2DWorld::GetWorld();
    if (!world)
        return;
    ++m_Steps;
    for (Body2DComponent* b : m_Interpolated)
        if (b->body && b->body->IsEnabled())
        {
            if (b->interpolation != Body2DComponent::kNone)
            {
                // Must happen before WriteBody overwrites latest, or both ends of the blend would
                // be the same pose. A newly listed body gets its first latest pose in one step and
                // hasLatest in the next, so blending starts after the second step.
                b->previous = b->latest;
                b->hasLatest = true;
            }
            else
                b->hasLatest = false;
        }
    const Physics2DSettings& settings = GetPhysics2DSettings();
    world->Step(dt, settings.m_VelocityIterations, settings.m_PositionIterations);
    // The flag is off while physics writes its own poses, and on again before the stepped
    // components and the contact report run.
    SetTransformNotifications(false);
    const bool rebuild = m_InterpolationDirty;
    if (rebuild)
        m_Interpolated.clear();
    for (auto& list : m_Bodies)
    {
        // Works on a copy, because a change to the list during the write-back would invalidate the
        // iteration.
        const std::vector<Body2DComponent*> bodies = list;
        for (Body2DComponent* b : bodies)
            WriteBody(*b, rebuild);
    }
    m_InterpolationDirty = false;
    SetTransformNotifications(true);
    for (Stepped2DComponent* c : std::vector<Stepped2DComponent*>(m_Stepped))
        if (c->enabled)
            c->Step(dt);
    BreakJoints(dt);
    // Immediate destruction is held off during the report. The earlier value is restored instead
    // of a fixed 0, so a caller that had already disabled it keeps its setting.
    const int saved = IsImmediateDestructionDisabled();
    SetImmediateDestructionDisabled(1);
    Physics2DWorld::GetContactListener().ReportContacts();
    SetImmediateDestructionDisabled(saved);
}

// Applies velocities waiting on the component, then copies the body's pose to its transform. This
// runs after the world step, so a pending velocity acts from the next step on. A disabled body
// returns at once and keeps its pending values.
void Physics2DManager::WriteBody(Body2DComponent& b, bool rebuild)
{
    b2Body* body = b.body;
    if (!body || !body->IsEnabled())
        return;
    if (b.hasPendingLinearVelocity)
    {
        // Cleared for static bodies too, so a velocity asked of one is dropped instead of waiting.
        b.hasPendingLinearVelocity = false;
        if (body->GetType() != b2_staticBody)
        {
            const b2Vec2 v(b.pendingLinearVelocity.x, b.pendingLinearVelocity.y);
            if (v.x != 0.0f || v.y != 0.0f)
                body->SetAwake(true);
            body->SetLinearVelocity(v);
        }
        body->SetLinearDamping(b.linearDrag);
    }
    if (b.hasPendingAngularVelocity)
    {
        b.hasPendingAngularVelocity = false;
        if (body->GetType() != b2_staticBody && !body->IsFixedRotation())
        {
            if (b.pendingAngularVelocity != 0.0f)
                body->SetAwake(true);
            body->SetAngularVelocity(b.pendingAngularVelocity);
        }
        body->SetAngularDamping(b.angularDrag);
    }
    // Comes before the awake test so that sleeping bodies enter the rebuilt list as well.
    // Inserting at the front reverses the order: A, B, C becomes C, B, A.
    if (rebuild && b.interpolation != Body2DComponent::kNone)
        m_Interpolated.insert(m_Interpolated.begin(), &b);
    // A sleeping body has not moved, so its transform and latest pose stay as they are.
    if (!body->IsAwake())
        return;
    b2Vec2 p = body->GetPosition();
    float angle = body->GetAngle();
    // A NaN or infinite pose would spread to the transform. The body is put back at the origin
    // with no velocity, its joints are made again, and the pose is read a second time for the code
    // below.
    if (!PoseIsFinite(p, angle))
    {
        body->SetTransform(b2Vec2(0, 0), 0.0f);
        if (body->GetType() != b2_staticBody)
            body->SetLinearVelocity(b2Vec2(0, 0));
        if (!body->IsFixedRotation())
            body->SetAngularVelocity(0.0f);
        b.RecreateJoints();
        p = body->GetPosition();
        angle = body->GetAngle();
    }
    Transform& t = b.GetComponent().GetComponentTransform();
    const Vector3f current = t.GetPosition();
    // Box2D has no depth, so z is kept from the transform.
    const Vector3f position(p.x, p.y, current.z);
    const Quaternionf rotation = BodyRotation(t.GetRotation(), angle);
    // The writing flag is up only around the transform call, marking the change as coming from
    // physics. Both poses are stored before it drops.
    b.writing = true;
    t.SetPositionAndRotation(position, rotation);
    b.latest = b.lastWritten = Body2DPose{position, rotation};
    b.writing = false;
}

void Physics2DManager::BreakJoints(float dt)
{
    // Iterates over a copy, since destroying a joint component may change m_Joints.
    for (Joint2DComponent* j : std::vector<Joint2DComponent*>(m_Joints))
    {
        b2Vec2 force(0, 0);
        float torque = 0.0f;
        // Box2D derives reaction forces from impulses times the inverse step: an impulse of 2 at
        // 0.02 seconds is a force of 100. Below 1e-4 the inverse becomes huge, so force and torque
        // stay zero.
        if (dt >= 1e-4f && j->joint)
        {
            force = j->joint->GetReactionForce(1.0f / dt);
            torque = j->joint->GetReactionTorque(1.0f / dt);
        }
        // An INFINITY limit is skipped, which makes the joint unbreakable in that respect. The
        // comparison is strict, so a force of exactly 100 does not break a limit of 100.
        const bool breaks = (j->breakForce != INFINITY && j->breakForce < force.Length()) || (j->breakTorque != INFINITY && j->breakTorque < torque);
        if (!breaks)
            continue;
        Orvan::Component& component = j->GetComponent();
        // The ID is taken before the message is sent, because the component pointer may no longer
        // be valid afterwards.
        const InstanceID id = component.GetInstanceID();
        SetImmediateDestructionDisabled(1);
        MessageData data;
        data.type = 230;
        data.objectValue = &component;
        if (GameObject* go = component.GetGameObjectPtr())
            go->SendMessageAny(kMessageOnJointBreak2D, data);
        SetImmediateDestructionDisabled(0);
        // The message may have destroyed the joint: look it up again.
        if (Object* still = FindObjectByInstanceID(id))
            if (auto* c = dynamic_cast<Orvan::Component*>(still); c && c->GetGameObjectPtr())
                DestroyObjectChecked(c);
    }
}

void Physics2DManager::Interpolate()
{
    TimeManager* time = GetTimeManagerIfExists();
    if (!time)
        return;
    InterpolateElapsed(static_cast<float>(time->GetCurTime()) - static_cast<float>(time->GetFixedTime()), time->GetFixedDeltaTime());
}

void Physics2DManager::InterpolateElapsed(float elapsed, float fixedDelta)
{
    if (m_Interpolated.empty())
        return;
    SetTransformNotifications(false);
    // The share of the fixed step that has passed: 0.005 of 0.02 gives 0.25. It is capped at 1,
    // and a fixed step of zero selects the latest pose.
    float t = fixedDelta > 0.0f ? std::min(elapsed / fixedDelta, 1.0f) : 1.0f;
    for (Body2DComponent* b : std::vector<Body2DComponent*>(m_Interpolated))
    {
        if (!b->body || !b->body->IsEnabled() || b->interpolation == Body2DComponent::kNone || !b->hasLatest || !b->body->IsAwake())
            continue;
        Body2DPose pose;
        if (b->interpolation == Body2DComponent::kExtrapolate)
        {
            // A pending velocity is preferred, as it will drive the next step. Position runs ahead
            // of the latest pose: x = 2 with speed 3 after 0.01 seconds gives 2.03. The rotation
            // is not extrapolated.
            const b2Vec2 v = b->hasPendingLinearVelocity ? b2Vec2(b->pendingLinearVelocity.x, b->pendingLinearVelocity.y) : b->body->GetLinearVelocity();
            pose.position = Vector3f(b->latest.position.x + elapsed * v.x, b->latest.position.y + elapsed * v.y, b->latest.position.z);
            pose.rotation = b->latest.rotation;
        }
        else
        {
            // Negative elapsed time is treated as 0 and shows the previous pose. With a = 0.25, a
            // previous x of 1 and a latest x of 3 give 1.5.
            const float a = std::max(t, 0.0f);
            pose.position = Vector3f(a * b->latest.position.x + (1 - a) * b->previous.position.x, a * b->latest.position.y + (1 - a) * b->previous.position.y,
                                     a * b->latest.position.z + (1 - a) * b->previous.position.z);
            pose.rotation = BlendRotation(b->previous.rotation, b->latest.rotation, a);
        }
        Transform& tr = b->GetComponent().GetComponentTransform();
        // The transform's own z wins over the blended one, so a depth set between steps is kept.
        pose.position.z = tr.GetPosition().z;
        b->writing = true;
        tr.SetPositionAndRotation(pose.position, pose.rotation);
        // Only lastWritten changes; latest keeps the simulated pose, so the following frames blend
        // from simulation results and not from an already blended pose.
        b->lastWritten = pose;
        b->writing = false;
    }
    SetTransformNotifications(true);
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> Physics2DManager::CreateCollisionScriptObject(const ContactRecord2D& record)
{
    return CollisionListener2D::CreateCollisionObject(record);
}

// The result buffer holds one hit, so the query's count is either 1, reported as true, or no hit.
bool Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2DNative& hit, float distance)
{
    return Physics2DQueries::GetRayIntersection(origin, direction, layerMask, nullptr, &hit, 1, distance) == 1;
}

// A collider attached to a body answers with the body's game object, which can differ from the
// collider's own.
GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2DNative& hit)
{
    if (!hit.collider)
        return nullptr;
    if (Body2DComponent* b = hit.collider->GetAttachedBody(false))
        return b->GetComponent().GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

// Casts a circle along each segment and writes hits without gaps, so index is what ties a hit back
// to its particle. The hits array needs room for limit entries, and casting stops once that many
// are written.
int Physics2DManager::CastParticles(const ParticleSegment2D* segments, int count, ParticleHit2D* hits, int32_t layerMask, int limit)
{
    const float offset = GetPhysics2DSettings().m_MinPenetrationForPenalty;
    int written = 0;
    for (int i = 0; i < count && written < limit; ++i)
    {
        const ParticleSegment2D& s = segments[i];
        const Vector2f start(s.start.x, s.start.y);
        const Vector2f d(s.end.x - s.start.x, s.end.y - s.start.y);
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        RaycastHit2DNative h;
        if (Physics2DQueries::CircleCastAll(start, d, layerMask, nullptr, false, &h, 1, s.radius, length) != 1)
            continue;
        ParticleHit2D& out = hits[written++];
        out.index = s.index;
        // Moves the point off the surface along the normal: a hit at y = 1 with normal (0, 1) and
        // an offset of 0.01 gives 1.01. The z comes from the end of the segment.
        out.point = Vector3f(h.point.x + h.normal.x * offset, h.point.y + h.normal.y * offset, s.end.z);
        out.normal = Vector3f(h.normal.x, h.normal.y, 0.0f);
        out.colliderInstanceID = h.collider->GetInstanceID();
        Body2DComponent* body = h.collider->GetAttachedBody(false);
        // Without a body, the collider's ID fills both fields.
        out.bodyInstanceID = body ? body->GetComponent().GetInstanceID() : out.colliderInstanceID;
    }
    return written;
}

// Accepts IDs of components or of game objects and resolves each to a Collider2D on that object.
// IDs that lead to no collider are skipped, so out does not line up with ids; use the returned
// count. A repeated ID gives a repeated entry.
int Physics2DManager::GetCollidersByInstanceID(const int32_t* ids, Collider2D** out, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        Object* o = FindObjectByInstanceID(ids[i]);
        auto* c = dynamic_cast<Orvan::Component*>(o);
        GameObject* go = c ? c->GetGameObjectPtr() : dynamic_cast<GameObject*>(o);
        if (!go)
            continue;
        if (Orvan::Component* found = go->FindComponentOfClass(ClassID(Collider2D)))
            out[n++] = static_cast<Collider2D*>(found);
    }
    return n;
}

void Physics2DManager::OverlapParticles(ParticleOverlap2D* particles, int particleCount, Collider2D* const* colliders, int colliderCount)
{
    for (int i = 0; i < particleCount; ++i)
    {
        ParticleOverlap2D& p = particles[i];
        // A particle that is already marked inside is skipped, and the flag is not cleared here,
        // so the caller must set it to false beforehand.
        for (int c = 0; c < colliderCount && !p.inside; ++c)
            for (b2Fixture* f : colliders[c]->GetFixtures())
            {
                const b2Vec2 a(p.point.x, p.point.y);
                b2RayCastInput in;
                in.p1 = a;
                in.p2 = b2Vec2(p.secondPoint.x, p.secondPoint.y);
                in.maxFraction = 1.0f;
                b2RayCastOutput out;
                // The point test covers particles that start within a shape, where a Box2D ray
                // against a circle or polygon reports no hit. The ray catches shapes crossed on
                // the way to secondPoint; a maxFraction of 1 ends it there.
                if (f->TestPoint(a) || f->RayCast(&out, in, 0))
                {
                    p.inside = true;
                    break;
                }
            }
    }
}
