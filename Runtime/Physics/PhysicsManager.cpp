/*
 * Runs the one kit scene and turns its results into engine behaviour: stepped poses go to
 * transforms, reports become messages, and ray, capsule and overlap queries are answered from the
 * same scene. Simulate sets the order of a step: cloths and joints are prepared, a job runs the
 * kit, FetchResults calls the event callbacks, which only record IDs and values, and SendReports
 * turns those records into messages once poses and cloths are written. The scene and the
 * controller manager are statics of this code, made by InitializeClass and released by
 * CleanupClass, so they do not belong to a manager object. Bodies, joints and cloths are
 * registered as raw pointers and have to be removed before they die.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/PhysicsCloth.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "ScriptApi/Physics.h"

namespace
{
// Null before InitializeClass and after CleanupClass. RebuildSceneIfEmpty replaces it, so a
// pointer kept from before a scene unload may no longer be valid; fetch it again through
// GetPhysicsScene.
physkit::Scene* s_PhysicsScene = nullptr;
// Counts steps across manager objects, next to the manager's own m_Steps; a scene rebuild does not
// reset it.
uint64_t s_PhysicsStepsRun = 0;
// Made on the current scene, so it is released before that scene wherever the two are torn down.
physkit::ControllerManager* s_PhysicsControllers = nullptr;

// Upper limit for the sphere radius in CheckSphere and OverlapSphere, so an infinite radius
// reaches the kit as a finite one.
constexpr float kPhysicsLargestRadius = 9.223372e18f;

// Turns positive infinity, the usual way to ask for an unlimited ray, into the largest finite
// float. Other values pass unchanged, NaN included, so PhysicsQueryDistanceValid has to run first.
float PhysicsFiniteDistance(float d) { return std::isinf(d) && d > 0 ? std::numeric_limits<float>::max() : d; }

// A query with a distance that is not a number meets nothing (the kit would take it as unbounded).
bool PhysicsQueryDistanceValid(float d, const char* query)
{
    if (!std::isnan(d))
        return true;
    ErrorString(FormatString("%s was given a maxDistance that is not a number; it hits nothing.", query).c_str());
    return false;
}

// The engine's pair filter (run on the simulating thread): the layer matrix, then
// triggers (which the kit reports apart) and touching pairs with their reports.
uint32_t PhysicsPairFilter(uint32_t attributes0, const physkit::FilterData& data0, uint32_t attributes1, const physkit::FilterData& data1,
                           uint32_t& pairFlags)
{
    // Without a manager no layer pair is suppressed. The matrix is read here while the step runs,
    // so it must not be changed until Simulate has synced its fence.
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    // The mask keeps the low five bits, so both layers are in 0..31 and the range error in
    // GetIgnoreLayerCollision cannot be raised from here. A word0 of 37 gives layer 5.
    if (manager && manager->GetIgnoreLayerCollision(int32_t(data0.word0 & 31), int32_t(data1.word0 & 31)))
        return physkit::kFilterSuppress;
    // Joining the attributes with OR makes one trigger on either side enough.
    if ((attributes0 | attributes1) & physkit::kFilterAttributeTrigger)
    {
        // No solve flag, so the pair does not push, and no persist flag, so the kit reports only
        // the start and the end. SendReports makes the stay messages itself from m_TriggerStay.
        pairFlags = physkit::kPairNotifyTouchFound | physkit::kPairNotifyTouchLost;
        return physkit::kFilterDefault;
    }
    // The persist flag feeds the collision stay messages, and the contact points fill the points
    // of each CollisionRecord.
    pairFlags = physkit::kPairSolveContact | physkit::kPairDetectDiscrete | physkit::kPairNotifyTouchFound | physkit::kPairNotifyTouchPersists |
                physkit::kPairNotifyTouchLost | physkit::kPairNotifyContactPoints;
    return physkit::kFilterDefault;
}

// The cast is unchecked: a shape's userData must hold a Collider pointer or null. Callers test for
// null before use.
Collider* PhysicsColliderOf(const physkit::Shape* s) { return s ? static_cast<Collider*>(s->userData) : nullptr; }
InstanceID PhysicsIDOf(const Object* o) { return o ? o->GetInstanceID() : 0; }

// The argument points to a pair on Simulate's stack, so the job has to finish before that scope
// ends.
void PhysicsStepJob(void* data)
{
    auto* step = static_cast<std::pair<physkit::Scene*, float>*>(data);
    step->first->Simulate(step->second);
}

// The cast filter of every scene query: trigger rule, detect-collisions switch,
// layer mask; the post-filter drops hits at a distance of 0 or less.
class PhysicsCastFilter : public physkit::QueryFilterCallback
{
public:
    // The type is what an accepted shape counts as: the single-hit queries pass kHitBlock, the
    // collecting ones kHitTouch. The trigger rule is settled once here, so changing
    // m_QueriesHitTriggers does not affect a query already under way.
    PhysicsCastFilter(uint32_t mask, int32_t rule, physkit::HitType type) : m_Mask(mask), m_Type(type)
    {
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        // A rule outside 0..2 counts as 0: the manager's setting.
        m_HitTriggers = rule == kQueryTriggerCollide ? true : (rule == kQueryTriggerIgnore ? false : (!manager || manager->m_QueriesHitTriggers));
    }
    physkit::HitType PreFilter(const physkit::FilterData&, const physkit::Shape& shape, const physkit::Actor& actor) override
    {
        if ((shape.GetFlags() & physkit::kShapeTrigger) && !m_HitTriggers)
            return physkit::kHitNone;
        // A shape without a rigidbody has no such switch and goes straight to the layer test.
        if (const Rigidbody* body = RigidbodyOfActor(&actor))
            if (!body->GetDetectCollisions())
                return physkit::kHitNone;
        // The low byte is reduced to 0..31, which keeps the shift below within the 32 bits of the
        // mask. Layer 5 tests bit value 32, so a mask of 0x20 accepts only that layer.
        const uint32_t layer = (shape.GetQueryFilterData().word0 & 0xFF) % 32;
        return (m_Mask & (1u << layer)) ? m_Type : physkit::kHitNone;
    }
    physkit::HitType PostFilter(const physkit::FilterData&, const physkit::QueryHit& hit) override
    {
        // The comparison is also false for NaN, so such a hit is dropped too. This matters only to
        // queries that pass kQueryPostfilter; CapsuleCastAll leaves the flag out to keep the
        // shapes it already touches at its start.
        return hit.distance > 0 ? m_Type : physkit::kHitNone;
    }

private:
    uint32_t m_Mask;
    physkit::HitType m_Type;
    bool m_HitTriggers;
};

// Keeps a pointer to the callback, so the cast filter must outlive the query; the callers hold
// both in the same scope.
physkit::QueryFilter PhysicsQueryFilter(PhysicsCastFilter& cb, uint32_t flags)
{
    physkit::QueryFilter f;
    f.flags = flags;
    f.callback = &cb;
    return f;
}

// The collider is a raw pointer taken from the shape, and null when the shape carries none. The
// result is good only while that collider lives.
RaycastHit PhysicsFillHit(const physkit::QueryHit& h)
{
    RaycastHit r;
    r.m_Point = FromKit(h.position);
    r.m_Normal = FromKit(h.normal);
    r.m_Distance = h.distance;
    r.m_FaceIndex = h.faceIndex;
    r.m_UV = Vector2f(h.u, h.v);
    r.m_Collider = PhysicsColliderOf(h.shape);
    return r;
}

// Appends to the caller's vector through a reference and never clears it, so hits delivered in
// several batches add up. The vector has to outlive the collector.
class PhysicsHitCollector : public physkit::TouchReceiver
{
public:
    std::vector<RaycastHit>& out;
    bool zeroPointAtStart;
    PhysicsHitCollector(std::vector<RaycastHit>& o, bool zero) : out(o), zeroPointAtStart(zero) {}
    bool ProcessTouches(const physkit::QueryHit* hits, uint32_t count) override
    {
        out.reserve(out.size() + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            RaycastHit r = PhysicsFillHit(hits[i]);
            // Applies to capsule sweeps, where a shape overlapped at the start comes through with
            // a distance of 0. Such a hit gets the point (0, 0, 0), while one at 0.5 keeps its
            // contact point.
            if (zeroPointAtStart && !(hits[i].distance > 0))
                r.m_Point = Vector3f(0, 0, 0);
            if (!zeroPointAtStart)
                r.m_UV = Vector2f(hits[i].u, hits[i].v);
            out.push_back(r);
        }
        return true;
    }
};

// Adds one entry for each reported shape that has a collider and removes no duplicates, so a
// collider reported through two shapes appears twice.
class PhysicsColliderCollector : public physkit::TouchReceiver
{
public:
    std::vector<Collider*>& out;
    explicit PhysicsColliderCollector(std::vector<Collider*>& o) : out(o) {}
    bool ProcessTouches(const physkit::QueryHit* hits, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if (Collider* c = PhysicsColliderOf(hits[i].shape))
                out.push_back(c);
        return true;
    }
};

// A capsule between two points, as the kit's capsule along X at a pose.
physkit::Pose PhysicsCapsulePose(const Vector3f& p1, const Vector3f& p2, float& halfHeight)
{
    // The half height is half the distance between the two end centres, without the radius. From
    // (0, 0, 0) to (0, 2, 0) the length is 2, the half height 1, the centre (0, 1, 0), and the
    // rotation turns the X axis onto Y.
    const Vector3f d = p2 - p1;
    const float len = Magnitude(d);
    halfHeight = len * 0.5f;
    Quaternionf q(0, 0, 0, 1);
    // Points closer than this give no usable direction, and dividing by a zero length would put
    // NaN into the rotation. The identity rotation stays, and the shape is practically a sphere.
    if (len > 1e-6f)
        q = FromToQuaternion(Vector3f(1, 0, 0), d / len);
    return ToKitPose((p1 + p2) * 0.5f, q);
}
} // namespace

// Collects the step's reports as the kit delivers them inside FetchResults.
class PhysicsManagerEvents : public physkit::SimulationEventCallback
{
public:
    // Stores the joint's ID and the length of the constraint force, so a force of (3, 4, 0) is
    // recorded as 5. The joint itself is not touched here; SendReports sends the message and
    // destroys it after the step.
    void OnConstraintBreak(physkit::D6Joint* const* joints, uint32_t count) override
    {
        PhysicsManager* m = GetPhysicsManagerIfExists();
        for (uint32_t i = 0; m && i < count; ++i)
            if (auto* joint = static_cast<ConfigurableJoint*>(joints[i]->userData))
            {
                physkit::Vec3 f, t;
                joints[i]->GetConstraintForce(f, t);
                m->m_JointBreaks.push_back({joint->GetInstanceID(), std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z)});
            }
    }
    // Turns each pair into a self-contained CollisionRecord. Nothing is sent from here, because
    // message handlers could change the scene while the kit is still delivering its results.
    void OnContact(const physkit::ContactPair* pairs, uint32_t count) override
    {
        PhysicsManager* m = GetPhysicsManagerIfExists();
        for (uint32_t i = 0; m && i < count; ++i)
        {
            const physkit::ContactPair& p = pairs[i];
            // A pair with any flag set is passed over before its shapes or actors are read.
            if (p.flags)
                continue;
            Collider* a = PhysicsColliderOf(p.shapes[0]);
            Collider* b = PhysicsColliderOf(p.shapes[1]);
            if (!a || !b)
                continue;
            // IDs are kept instead of pointers because a handler may destroy a collider or body
            // before its record is reached; the ID is resolved again then.
            CollisionRecord r;
            r.colliders[0] = a->GetInstanceID();
            r.colliders[1] = b->GetInstanceID();
            r.bodies[0] = PhysicsIDOf(RigidbodyOfActor(p.actors[0]));
            r.bodies[1] = PhysicsIDOf(RigidbodyOfActor(p.actors[1]));
            r.events = p.events;
            r.pointCount = p.pointCount;
            std::copy(p.points, p.points + p.pointCount, r.points);
            // An actor that is not dynamic counts as standing still. The result is the velocity of
            // side 0 minus that of side 1: 2 along x against a static wall gives (2, 0, 0).
            // PhysicsScriptCollision flips it for side 1.
            const physkit::Vec3 v0 = p.actors[0]->IsDynamic() ? p.actors[0]->GetLinearVelocity() : physkit::Vec3();
            const physkit::Vec3 v1 = p.actors[1]->IsDynamic() ? p.actors[1]->GetLinearVelocity() : physkit::Vec3();
            r.relativeVelocity = Vector3f(v0.x - v1.x, v0.y - v1.y, v0.z - v1.z);
            m->m_Collisions.push_back(r);
        }
    }
    void OnTrigger(const physkit::TriggerPair* pairs, uint32_t count) override
    {
        PhysicsManager* m = GetPhysicsManagerIfExists();
        for (uint32_t i = 0; m && i < count; ++i)
        {
            // A pair ended by a shape's removal was ended by its collider already.
            if (pairs[i].flags)
                continue;
            Collider* t = PhysicsColliderOf(pairs[i].triggerShape);
            Collider* o = PhysicsColliderOf(pairs[i].otherShape);
            // The trigger comes first and the other shape second. SendReports uses this order as
            // the key of m_TriggerStay, so the start and the end of a pair have to be recorded the
            // same way round.
            if (t && o)
                m->m_TriggerEvents.push_back({pairs[i].status, t->GetInstanceID(), o->GetInstanceID()});
        }
    }
};

namespace
{
// Holds no data of its own and lives as long as the program, so the same object can be handed to
// each rebuilt scene.
PhysicsManagerEvents s_PhysicsEvents;
}

physkit::Scene* GetPhysicsScene() { return s_PhysicsScene; }
uint64_t GetPhysicsStepsRun() { return s_PhysicsStepsRun; }
physkit::ControllerManager* GetPhysicsControllerManager() { return s_PhysicsControllers; }

physkit::Pose ToKitPose(const Vector3f& p, const Quaternionf& q) { return physkit::Pose(physkit::Vec3(p.x, p.y, p.z), physkit::Quat(q.x, q.y, q.z, q.w)); }

// Dereferences the manager without a check, so it may be called only when the manager exists; use
// GetPhysicsManagerIfExists elsewhere.
PhysicsManager& GetPhysicsManager() { return *static_cast<PhysicsManager*>(GetManager(kPhysicsManager)); }
PhysicsManager* GetPhysicsManagerIfExists() { return static_cast<PhysicsManager*>(GetManagerIfExists(kPhysicsManager)); }

// Starts with 32 rows of set bits, which means every layer collides with every other. The material
// is applied only if the scene was created before this object.
PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_Gravity.y = -9.81f;
    m_LayerCollisionMatrix.assign(32, 0xffffffffu);
    if (s_PhysicsScene)
        ApplyDefaultMaterial();
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // No class of this system is a physic material, so the reference never
    // resolves to values to copy; the kit default takes the fallback ones.
    physkit::Material m;
    // These values replace the ones PhysicsCreateScene gave the kit's default material, which had
    // a friction of 1.
    m.staticFriction = 0.6f;
    m.dynamicFriction = 0.6f;
    m.restitution = 0.0f;
    physkit::SetDefaultMaterial(m);
}

PhysicsManager::~PhysicsManager() {}

// Serves both reading and writing. The sleep threshold, contact offset and iteration counts travel
// through locals: on writing these carry the current values out, on reading they hold the stored
// values until these are checked. Changing the order or the names of the fields changes the stored
// format.
template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    float sleep = m_SleepThreshold;
    transfer.Transfer(sleep, "m_SleepThreshold");
    float offset = m_DefaultContactOffset;
    transfer.Transfer(offset, "m_DefaultContactOffset");
    int32_t iterations = m_SolverIterationCount, velocityIterations = m_SolverVelocityIterations;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    transfer.Transfer(velocityIterations, "m_SolverVelocityIterations");
    // Version 1 data holds this setting under the older name. The stored version is asked for only
    // when reading by type tree; the other modes use the new name.
    bool readOldNames = false;
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        readOldNames = transfer.StoredVersionAtMost(1);
    transfer.Transfer(m_QueriesHitTriggers, readOldNames ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    // The field before this is a flag, so the stream is brought back to its alignment before the
    // matrix.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    if constexpr (TransferFunction::kIsReading)
    {
        // The kit's values are taken only while it runs; the counts stay within 1..255.
        if (s_PhysicsScene)
        {
            // A stored iteration count of 0 becomes 1 and 300 becomes 255. Without a scene the
            // members keep the values they had. The offset goes through its setter, which reports
            // and refuses 0 or less.
            m_SleepThreshold = sleep;
            m_SolverIterationCount = std::clamp(iterations, 1, 255);
            m_SolverVelocityIterations = std::clamp(velocityIterations, 1, 255);
            SetDefaultContactOffset(offset);
        }
        // A short stored matrix would leave layers without a row: pad with colliding rows.
        if (m_LayerCollisionMatrix.size() < 32)
            m_LayerCollisionMatrix.resize(32, 0xffffffffu);
    }
}
ORVAN_IMPLEMENT_SERIALIZE(PhysicsManager)

namespace
{
// Overwrites both statics without releasing what they held, so the caller has to release the old
// scene and controllers first. The controllers come after the scene because they are made from it.
void PhysicsCreateScene()
{
    physkit::SceneDesc desc;
    desc.filterShader = &PhysicsPairFilter;
    desc.bounceThresholdVelocity = 2.0f;
    s_PhysicsScene = physkit::Scene::Create(desc);
    s_PhysicsScene->SetEventCallback(&s_PhysicsEvents);
    s_PhysicsControllers = physkit::ControllerManager::Create(*s_PhysicsScene);
    // A new scene starts from the kit's own default material; the manager's awake replaces it.
    physkit::SetDefaultMaterial(physkit::Material{1.0f, 1.0f, 0.01f, physkit::kCombineAverage, physkit::kCombineAverage});
}
} // namespace

// Returns true only when the scene was really replaced. Pointers to the old scene or controller
// manager are invalid after that.
bool PhysicsManager::RebuildSceneIfEmpty()
{
    // A scene load that left no actor (and no cloth) gets a fresh scene, with this
    // manager's settings rather than the start-up defaults.
    if (!s_PhysicsScene || s_PhysicsScene->GetActorCount(true) || s_PhysicsScene->GetActorCount(false) || !s_PhysicsScene->GetCloths().empty())
        return false;
    // Pairs and reports still waiting belong to the old scene; kept, they would be sent as
    // messages after the next step.
    m_TriggerStay.clear();
    m_TriggerEvents.clear();
    m_Collisions.clear();
    m_JointBreaks.clear();
    s_PhysicsControllers->Release();
    s_PhysicsScene->Release();
    PhysicsCreateScene();
    // Puts gravity, bounce threshold, solver iterations and the default material into the new
    // scene, which would otherwise keep the creation defaults.
    AwakeAfterLoad(0);
    return true;
}

namespace
{
// A plain function that looks the manager up on each call, so the registered callback does not
// depend on a particular manager object.
void PhysicsRebuildAfterUnload()
{
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->RebuildSceneIfEmpty();
}
} // namespace

void PhysicsManager::InitializeClass()
{
    // A second call does nothing; without this check it would lose the existing scene and register
    // the callback again.
    if (s_PhysicsScene)
        return;
    PhysicsCreateScene();
    GetEngineCallbacks().oldScenesUnloaded.Register(&PhysicsRebuildAfterUnload);
}

void PhysicsManager::CleanupClass()
{
    // Unregistered first, so no unload can start a rebuild on statics that are being torn down.
    GetEngineCallbacks().oldScenesUnloaded.Unregister(&PhysicsRebuildAfterUnload);
    if (s_PhysicsControllers)
        s_PhysicsControllers->Release();
    s_PhysicsControllers = nullptr;
    if (s_PhysicsScene)
        s_PhysicsScene->Release();
    s_PhysicsScene = nullptr;
}

// The step where loaded settings reach the kit: the fields alone do not change a running scene.
// RebuildSceneIfEmpty relies on this as well.
void PhysicsManager::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (s_PhysicsScene)
    {
        s_PhysicsScene->SetGravity(ToKit(GetGravity()));
        s_PhysicsScene->SetBounceThresholdVelocity(m_BounceThreshold);
        s_PhysicsScene->SetSolverIterations(uint32_t(m_SolverIterationCount));
        // The default material is shared by the whole kit, so it is set only once a physics
        // manager is registered.
        if (GetManagerIfExists(kPhysicsManager))
            ApplyDefaultMaterial();
    }
}

// Puts defaults into the fields only; the running scene sees them at the next AwakeAfterLoad.
// Clearing the stay pairs sends no exit messages.
void PhysicsManager::Reset()
{
    Super::Reset();
    m_Gravity = SettingsVector3{0.0f, -9.81f, 0.0f};
    m_BounceThreshold = 2.0f;
    m_LayerCollisionMatrix.assign(32, 0xffffffffu);
    m_SolverIterationCount = 6;
    m_SolverVelocityIterations = 1;
    m_TriggerStay.clear();
}

void PhysicsManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Rows added here collide with everything, as in Transfer, and existing rows are left alone.
    if (m_LayerCollisionMatrix.size() < 32)
        m_LayerCollisionMatrix.resize(32, 0xffffffffu);
}

// A cleared bit means the pair is ignored. With row 8 at 0xfffffdff, bit 9 is clear, so layers 8
// and 9 do not collide. Only row a is read, so the matrix has to be symmetric for (a, b) and (b,
// a) to agree. A layer out of range is reported and counts as colliding.
bool PhysicsManager::GetIgnoreLayerCollision(int32_t a, int32_t b) const
{
    if (a < 0 || a > 31 || b < 0 || b > 31)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", 31).c_str());
        return false;
    }
    if (size_t(a) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[size_t(a)] & (1u << b)) == 0;
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!s_PhysicsScene)
        return;
    // Written this way round, the test turns NaN away too. The former offset stays in place.
    if (!(offset > 0))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

// Adding a body twice has no effect, which keeps it from being handled twice in a step. The
// pointer is not owned.
void PhysicsManager::AddBody(Rigidbody& body)
{
    if (std::find(m_Bodies.begin(), m_Bodies.end(), &body) == m_Bodies.end())
        m_Bodies.push_back(&body);
}
// Removing a body that is not listed does nothing. Simulate and WritePoses walk this list
// directly, so the calls they make on bodies must not add or remove any.
void PhysicsManager::RemoveBody(Rigidbody& body) { m_Bodies.erase(std::remove(m_Bodies.begin(), m_Bodies.end(), &body), m_Bodies.end()); }
void PhysicsManager::AddJoint(ConfigurableJoint& joint)
{
    if (std::find(m_Joints.begin(), m_Joints.end(), &joint) == m_Joints.end())
        m_Joints.push_back(&joint);
}
void PhysicsManager::RemoveJoint(ConfigurableJoint& joint) { m_Joints.erase(std::remove(m_Joints.begin(), m_Joints.end(), &joint), m_Joints.end()); }
// A registered cloth also keeps Simulate stepping when the scene has no dynamic body.
void PhysicsManager::AddCloth(Cloth& cloth)
{
    if (std::find(m_Cloths.begin(), m_Cloths.end(), &cloth) == m_Cloths.end())
        m_Cloths.push_back(&cloth);
}
void PhysicsManager::RemoveCloth(Cloth& cloth) { m_Cloths.erase(std::remove(m_Cloths.begin(), m_Cloths.end(), &cloth), m_Cloths.end()); }

// Forgets the collider's pairs without sending exit messages. Queued events go as well; otherwise
// a waiting start event would put the pair back into m_TriggerStay at the next SendReports.
void PhysicsManager::EndPairsOfCollider(const Collider& collider)
{
    const InstanceID id = collider.GetInstanceID();
    // Erasing hands back the next iterator, which keeps the walk valid while entries disappear.
    for (auto it = m_TriggerStay.begin(); it != m_TriggerStay.end();)
        it = (it->first.first == id || it->first.second == id) ? m_TriggerStay.erase(it) : std::next(it);
    m_TriggerEvents.erase(std::remove_if(m_TriggerEvents.begin(), m_TriggerEvents.end(), [id](const TriggerEvent& e) { return e.trigger == id || e.other == id; }),
                          m_TriggerEvents.end());
}

// Keeps at most one message per object and kind: a later one replaces the text and severity but
// keeps its place in the queue. Different kinds for one object stay side by side.
void PhysicsManager::QueueDeferredMessage(const char* text, InstanceID object, bool warning, int kind)
{
    for (DeferredMessage& m : m_Deferred)
        if (m.object == object && m.kind == kind)
        {
            m.text = text;
            m.warning = warning;
            return;
        }
    m_Deferred.push_back({text, object, warning, kind});
}

// Removes the waiting messages of every kind for this object.
void PhysicsManager::DropDeferredMessages(InstanceID object)
{
    m_Deferred.erase(std::remove_if(m_Deferred.begin(), m_Deferred.end(), [object](const DeferredMessage& m) { return m.object == object; }),
                     m_Deferred.end());
}

void PhysicsManager::LogDeferredMessages()
{
    // The queue is emptied before logging, so a message queued meanwhile waits for the next round
    // and does not disturb this loop.
    std::vector<DeferredMessage> messages;
    messages.swap(m_Deferred);
    for (const DeferredMessage& m : messages)
    {
        std::string text = m.text;
        text += ' ';
        // The object may be gone since the message was queued; the text is then logged without a
        // path.
        Object* o = ResolveInstanceID(m.object);
        const auto* component = o && o->Is<Orvan::Component>() ? static_cast<const Orvan::Component*>(o) : nullptr;
        if (component && component->GetGameObjectPtr())
        {
            // Climbs from the object to the root and puts each name in front, so a hand under an
            // arm under a body reads "body/arm/hand".
            std::string path;
            for (const Transform* t = component->GetGameObject().GetTransform(); t; t = t->GetParent())
                path = path.empty() ? std::string(t->GetGameObject().GetName()) : std::string(t->GetGameObject().GetName()) + "/" + path;
            text += "Scene hierarchy path \"" + path + "\"";
            if (o->Is<MeshCollider>())
                if (const Mesh* mesh = static_cast<const MeshCollider*>(o)->GetSharedMesh())
                    text += ", Mesh asset path \"\" Mesh name \"" + std::string(mesh->GetName()) + "\"";
        }
        LogMessageOnce(text.c_str(), m.warning ? kLogModeWarning : kLogModeError, m.object);
    }
}

void PhysicsManager::Simulate(float dt)
{
    physkit::Scene* scene = s_PhysicsScene;
    // Zero, negative and NaN times all stop here, before anything is logged, prepared or counted.
    if (!scene || !(dt > 0))
        return;
    LogDeferredMessages();
    // Cloth follows its skin whether or not bodies move: the renderers skin for it first.
    const ClothRendererHooks* clothHooks = m_Cloths.empty() ? nullptr : GetClothRendererHooks();
    // Filled by the renderers skinned before the step and handed back after it, so results are
    // applied to the same renderers that were skinned.
    std::vector<InstanceID> clothRenderers;
    if (clothHooks && clothHooks->skinRenderers)
        clothHooks->skinRenderers(clothRenderers);
    // Has to follow the skinning, because the cloths take their targets from the skinned vertices.
    for (Cloth* c : m_Cloths)
        c->PrepareStep();
    // The pose before this step is what interpolation starts from.
    for (Rigidbody* b : m_Bodies)
        if (b->m_Interpolate != 0)
            b->BeginInterpolationStep();
    // With nothing to move, the kit step is skipped: the step counts stay as they are and no
    // reports are sent. Cloth targets and interpolation starts are handled above this point.
    if (scene->GetDynamicBodyCount() == 0 && m_Cloths.empty())
        return;
    for (ConfigurableJoint* j : m_Joints)
        j->PrepareStep();
    // The step is one job; nothing touches the kit until it is done.
    std::pair<physkit::Scene*, float> step{scene, dt};
    // The fence must be synced inside this scope, since the job reads the pair on this stack.
    // Without a job system the same function runs directly.
    if (JobSystemExists())
    {
        JobFence fence;
        ScheduleJob(fence, &PhysicsStepJob, &step);
        SyncFence(fence);
    }
    else
        PhysicsStepJob(&step);
    // The event callbacks run inside this call and fill the trigger, collision and joint-break
    // lists, so it has to come before SendReports.
    scene->FetchResults();
    ++m_Steps;
    ++s_PhysicsStepsRun;
    // Written before the messages go out, so handlers find the transforms at their new poses.
    WritePoses();
    for (Cloth* c : m_Cloths)
        c->FinishStep();
    if (clothHooks && clothHooks->applyResults && !clothRenderers.empty())
        clothHooks->applyResults(clothRenderers);
    // Comes last because handlers may destroy objects or start another step; none of this step's
    // lists are used after it.
    SendReports();
}

void PhysicsManager::WritePoses()
{
    // Parents first, so a child body's pose is written under its parent's new one.
    std::vector<std::pair<int32_t, InstanceID>>& order = m_PoseOrder;
    // The list is a member so that its memory is reused from step to step. Sorting pairs puts
    // depth first: (0, 42) comes before (1, 7) although 7 is the smaller ID.
    order.clear();
    for (Rigidbody* b : m_Bodies)
        order.push_back({b->GetDepth(), b->GetInstanceID()});
    // Bodies of one depth write independent poses; a plain sort (by depth, then id) needs no buffer of its own.
    std::sort(order.begin(), order.end());
    // True only while this method or Interpolate writes transforms, so that code reacting to a
    // transform change can tell that physics caused it.
    m_WritingPoses = true;
    for (const auto& [depth, id] : order)
    {
        // Resolved by ID again, since writing an earlier pose may have led to the loss of this
        // body.
        Rigidbody* b = static_cast<Rigidbody*>(ResolveInstanceID(id));
        if (!b || !b->GetActor())
            continue;
        // The kit has no axis locks: an awake body's frozen axes are put back first.
        if (b->GetConstraints() != 0 && !b->GetActor()->IsSleeping())
            b->ApplyConstraints();
        // A kinematic body's transform is not overwritten with the kit's pose. The test comes
        // after the constraints, which therefore apply to kinematic bodies as well.
        if (b->GetIsKinematic())
            continue;
        const physkit::Pose p = b->GetActor()->GetGlobalPose();
        b->GetComponentTransform().SetPositionAndRotation(FromKit(p.p), FromKit(p.q));
    }
    m_WritingPoses = false;
}

void PhysicsManager::Interpolate(float a, float elapsed)
{
    m_WritingPoses = true;
    // Walks a copy, so the list may change while the transforms are written.
    for (Rigidbody* b : std::vector<Rigidbody*>(m_Bodies))
        b->WriteInterpolated(a, elapsed);
    m_WritingPoses = false;
}

// Walks the live list, so restoring a pose must not register or remove a body.
void PhysicsManager::RestoreBodyPoses()
{
    for (Rigidbody* b : m_Bodies)
        b->RestorePose();
}

namespace
{
// The game object a collider's messages go to: its body's, else its own.
GameObject* PhysicsReceiverOf(Collider* c, InstanceID bodyID)
{
    // The cast is unchecked, so the ID has to be a rigidbody's or one that does not resolve. If
    // the body is gone, the collider's own game object receives the message.
    if (Object* body = ResolveInstanceID(bodyID))
        return static_cast<Rigidbody*>(body)->GetGameObjectPtr();
    return c ? c->GetGameObjectPtr() : nullptr;
}

// Sends one direction of a trigger pair; callers call it twice with the IDs swapped. Both IDs are
// resolved on each call, so if the first message destroys either collider, the second is not sent.
void PhysicsSendTrigger(const MessageIdentifier& message, InstanceID receiverID, InstanceID otherID)
{
    auto* receiver = static_cast<Collider*>(ResolveInstanceID(receiverID));
    auto* other = static_cast<Collider*>(ResolveInstanceID(otherID));
    if (!receiver || !other)
        return;
    // The body is looked up at sending time, whereas collisions use the body IDs recorded during
    // the step.
    GameObject* go = PhysicsReceiverOf(receiver, PhysicsIDOf(receiver->GetAttachedRigidbody()));
    if (!go)
        return;
    MessageData data;
    data.type = ClassID(Collider);
    data.objectValue = other;
    go->SendMessageAny(message, data);
}

// Builds the collision as one side sees it. The record is written from side 0's view, so side 1
// gets vectors with the opposite sign: a relative velocity of (2, 0, 0) becomes (-2, 0, 0).
// Colliders destroyed meanwhile leave empty references.
OrvanEngine::Ref<OrvanEngine::Collision> PhysicsScriptCollision(const CollisionRecord& r, int side)
{
    using namespace OrvanEngine;
    const int other = 1 - side;
    auto* own = static_cast<::Collider*>(ResolveInstanceID(r.colliders[side]));
    auto* theirs = static_cast<::Collider*>(ResolveInstanceID(r.colliders[other]));
    Ref<OrvanEngine::Collision> c = New<OrvanEngine::Collision>();
    const float sign = side == 0 ? 1.0f : -1.0f;
    c->m_RelativeVelocity = Vector3(r.relativeVelocity.x * sign, r.relativeVelocity.y * sign, r.relativeVelocity.z * sign);
    // Stays unset when the other side had no rigidbody or it no longer exists.
    if (::Object* body = ResolveInstanceID(r.bodies[other]))
        c->m_Rigidbody = GetScriptingObjectFor(body).As<OrvanEngine::Rigidbody>();
    Ref<OrvanEngine::Collider> theirScript = theirs ? GetScriptingObjectFor(theirs).As<OrvanEngine::Collider>() : Ref<OrvanEngine::Collider>();
    Ref<OrvanEngine::Collider> ownScript = own ? GetScriptingObjectFor(own).As<OrvanEngine::Collider>() : Ref<OrvanEngine::Collider>();
    c->m_Collider = theirScript;
    c->m_Contacts = New<Array<Ref<ContactPoint>>>(int32_t(r.pointCount));
    for (uint32_t i = 0; i < r.pointCount; ++i)
    {
        Ref<ContactPoint> p = New<ContactPoint>();
        const physkit::ContactPointRecord& k = r.points[i];
        p->m_Point = Vector3(k.position.x, k.position.y, k.position.z);
        p->m_Normal = Vector3(k.normal.x * sign, k.normal.y * sign, k.normal.z * sign);
        p->m_ThisCollider = ownScript;
        p->m_OtherCollider = theirScript;
        p->m_Separation = k.separation;
        (*c->m_Contacts)[int32_t(i)] = p;
        // Sums normal times impulse over the contacts. Two contacts with normal (0, 1, 0) and
        // impulses 3 and 4 give (0, 7, 0) for side 0 and (0, -7, 0) for side 1.
        c->m_Impulse = c->m_Impulse + Vector3(k.normal.x, k.normal.y, k.normal.z) * (k.impulse * sign);
    }
    return c;
}
} // namespace

// Makes the builder reachable from outside this unnamed namespace. The side indexes two-element
// arrays, so it must be 0 or 1.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateScriptCollision(const CollisionRecord& record, int side)
{
    return PhysicsScriptCollision(record, side);
}

void PhysicsManager::SendReports()
{
    // Trigger enter and exit, then stay, then collisions, then joint breaks.
    std::vector<TriggerEvent> triggers;
    // Taken out of the member first, so events queued by a handler, or by a step it starts, land
    // in a fresh list and not in the one being walked.
    triggers.swap(m_TriggerEvents);
    // Remembers the pairs that began in this step: they get an enter message now and their first
    // stay message after the next step.
    std::vector<std::pair<InstanceID, InstanceID>> entered;
    for (const TriggerEvent& e : triggers)
    {
        const auto key = std::make_pair(e.trigger, e.other);
        if (e.status == physkit::kPairNotifyTouchFound)
        {
            m_TriggerStay[key] = 1;
            entered.push_back(key);
            PhysicsSendTrigger(kMessageOnTriggerEnter, e.trigger, e.other);
            PhysicsSendTrigger(kMessageOnTriggerEnter, e.other, e.trigger);
        }
        else if (m_TriggerStay.erase(key))
        {
            // Reached only if the pair was still listed as staying, so a pair already removed by
            // EndPairsOfCollider gets no exit message.
            PhysicsSendTrigger(kMessageOnTriggerExit, e.trigger, e.other);
            PhysicsSendTrigger(kMessageOnTriggerExit, e.other, e.trigger);
        }
    }
    // The keys are copied first because a stay handler may add or remove pairs, which would upset
    // a walk over the map itself.
    std::vector<std::pair<InstanceID, InstanceID>> staying;
    for (const auto& [key, unused] : m_TriggerStay)
        if (std::find(entered.begin(), entered.end(), key) == entered.end())
            staying.push_back(key);
    for (const auto& key : staying)
    {
        if (!m_TriggerStay.count(key))
            continue;   // ended by a message sent before it
        PhysicsSendTrigger(kMessageOnTriggerStay, key.first, key.second);
        PhysicsSendTrigger(kMessageOnTriggerStay, key.second, key.first);
    }

    std::vector<CollisionRecord> collisions;
    collisions.swap(m_Collisions);
    for (const CollisionRecord& r : collisions)
    {
        // A start outranks an end when a record carries both, and a record with neither is a stay.
        const MessageIdentifier& message = (r.events & physkit::kPairNotifyTouchFound)  ? kMessageOnCollisionEnter
                                           : (r.events & physkit::kPairNotifyTouchLost) ? kMessageOnCollisionExit
                                                                                        : kMessageOnCollisionStay;
        for (int side = 0; side < 2; ++side)
        {
            // Resolved anew for each side, because the handler of side 0 may have destroyed the
            // collider of side 1.
            auto* own = static_cast<Collider*>(ResolveInstanceID(r.colliders[side]));
            GameObject* go = PhysicsReceiverOf(own, r.bodies[side]);
            // The script's collision and its contacts are made only for a receiver that listens.
            if (!go || !own || !go->WillHandleMessage(message))
                continue;
            OrvanEngine::Ref<OrvanEngine::Collision> collision = PhysicsScriptCollision(r, side);
            MessageData data;
            data.type = MessageIdentifier::kCollision;
            // Points into the local list, so a receiver may use the record only during the call
            // and must copy what it wants to keep.
            data.objectValue = const_cast<CollisionRecord*>(&r);
            data.scriptObject = collision.Get();
            go->SendMessageAny(message, data);
        }
    }
    // The buffer goes back for the next step's contacts, unless a handler's step filled a new one.
    collisions.clear();
    if (m_Collisions.empty())
        m_Collisions.swap(collisions);

    std::vector<std::pair<InstanceID, float>> breaks;
    breaks.swap(m_JointBreaks);
    for (const auto& [id, force] : breaks)
    {
        auto* joint = static_cast<ConfigurableJoint*>(ResolveInstanceID(id));
        // A joint that is gone, or has no game object, gets neither the message nor the
        // destruction below.
        if (!joint || !joint->GetGameObjectPtr())
            continue;
        MessageData data;
        data.type = MessageIdentifier::kFloat;
        data.floatValue = force;
        joint->GetGameObject().SendMessageAny(kMessageOnJointBreak, data);
        // A broken joint goes, unless a message handler destroyed it already.
        if (Object* still = ResolveInstanceID(id))
            DestroyObjectChecked(still);
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsManager::Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask, int32_t rule)
{
    if (!s_PhysicsScene)
        return false;
    if (!PhysicsQueryDistanceValid(maxDistance, "Physics.Raycast"))
        return false;
    // A blocking type asks for a single hit. The output parameter is written only on success, so a
    // miss leaves the caller's value as it was.
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitBlock);
    physkit::QueryHit h;
    if (!s_PhysicsScene->Raycast(ToKit(origin), ToKit(direction), PhysicsFiniteDistance(maxDistance),
                                 PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryPostfilter),
                                 &h) ||
        !h.shape)
        return false;
    hit = PhysicsFillHit(h);
    return true;
}

bool PhysicsManager::RaycastTest(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask, int32_t rule)
{
    if (!s_PhysicsScene)
        return false;
    if (!PhysicsQueryDistanceValid(maxDistance, "Physics.Raycast"))
        return false;
    // Uses the same filters as Raycast but accepts any hit and takes no hit data, so it tells
    // whether something is in the way, not what is nearest.
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitBlock);
    return s_PhysicsScene->Raycast(
        ToKit(origin), ToKit(direction), PhysicsFiniteDistance(maxDistance),
        PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryPostfilter | physkit::kQueryAnyHit),
        nullptr);
}

std::vector<RaycastHit> PhysicsManager::RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask, int32_t rule)
{
    std::vector<RaycastHit> out;
    if (!s_PhysicsScene)
        return out;
    if (!PhysicsQueryDistanceValid(maxDistance, "Physics.RaycastAll"))
        return out;
    // Counting shapes as touches lets the ray go on past them, so they are all collected. The hits
    // are not sorted here, so callers must not rely on an order by distance.
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitTouch);
    PhysicsHitCollector collect(out, false);
    s_PhysicsScene->RaycastTouches(ToKit(origin), ToKit(direction), PhysicsFiniteDistance(maxDistance),
                                   PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryPostfilter),
                                   collect);
    return out;
}

bool PhysicsManager::CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, RaycastHit& hit, float maxDistance,
                                 uint32_t layerMask, int32_t rule)
{
    if (!s_PhysicsScene)
        return false;
    if (!PhysicsQueryDistanceValid(maxDistance, "Physics.CapsuleCast"))
        return false;
    // Filled in by the next line; the sweep needs the half height besides the pose.
    float halfHeight = 0;
    const physkit::Pose pose = PhysicsCapsulePose(p1, p2, halfHeight);
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitBlock);
    physkit::QueryHit h;
    if (!s_PhysicsScene->SweepCapsule(pose, radius, halfHeight, ToKit(direction), maxDistance,
                                      PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryPostfilter),
                                      &h) ||
        !h.shape)
        return false;
    hit = PhysicsFillHit(h);
    // Replaces the coordinates copied by PhysicsFillHit, so a capsule hit always shows (0, 0).
    hit.m_UV = Vector2f(0, 0);
    if (!(h.distance > 0))
        hit.m_Point = Vector3f(0, 0, 0);
    return true;
}

std::vector<RaycastHit> PhysicsManager::CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float maxDistance,
                                                       uint32_t layerMask, int32_t rule)
{
    std::vector<RaycastHit> out;
    if (!s_PhysicsScene)
        return out;
    if (!PhysicsQueryDistanceValid(maxDistance, "Physics.CapsuleCastAll"))
        return out;
    float halfHeight = 0;
    const physkit::Pose pose = PhysicsCapsulePose(p1, p2, halfHeight);
    // Unlike CapsuleCast, this query runs without the post-filter, so shapes already touched at
    // the start stay in the result. The collector is told to clear the point of those hits.
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitTouch);
    PhysicsHitCollector collect(out, true);
    s_PhysicsScene->SweepCapsuleTouches(pose, radius, halfHeight, ToKit(direction), maxDistance,
                                        PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter), collect);
    return out;
}

bool PhysicsManager::CheckSphere(const Vector3f& center, float radius, uint32_t layerMask, int32_t rule)
{
    if (!s_PhysicsScene)
        return false;
    // An overlap has no distance to judge, so only the pre-filter is requested: trigger rule,
    // collision switch and layer mask.
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitBlock);
    return s_PhysicsScene->OverlapAny(physkit::Geometry::Sphere(std::min(radius, kPhysicsLargestRadius)), ToKitPose(center, Quaternionf(0, 0, 0, 1)),
                                      PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryAnyHit));
}

bool PhysicsManager::CheckCapsule(const Vector3f& p1, const Vector3f& p2, float radius, uint32_t layerMask, int32_t rule)
{
    if (!s_PhysicsScene)
        return false;
    // Two equal points are accepted: the half height becomes 0, and the test is that of a sphere
    // with the given radius.
    float halfHeight = 0;
    const physkit::Pose pose = PhysicsCapsulePose(p1, p2, halfHeight);
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitBlock);
    return s_PhysicsScene->OverlapAny(physkit::Geometry::Capsule(radius, halfHeight), pose,
                                      PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter | physkit::kQueryAnyHit));
}

std::vector<Collider*> PhysicsManager::OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask, int32_t rule)
{
    std::vector<Collider*> out;
    if (!s_PhysicsScene)
        return out;
    // Touches are collected so that one shape does not hide another. The returned pointers are not
    // owned and are good only while the colliders live.
    PhysicsCastFilter cb(layerMask, rule, physkit::kHitTouch);
    PhysicsColliderCollector collect(out);
    s_PhysicsScene->OverlapTouches(physkit::Geometry::Sphere(std::min(radius, kPhysicsLargestRadius)), ToKitPose(center, Quaternionf(0, 0, 0, 1)),
                                   PhysicsQueryFilter(cb, physkit::kQueryStatic | physkit::kQueryDynamic | physkit::kQueryPrefilter), collect);
    return out;
}
