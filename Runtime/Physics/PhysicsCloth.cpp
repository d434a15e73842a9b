/*
 * Simulates a mesh as cloth: its vertices are welded into particles of a physics-kit cloth, driven
 * by the skinned pose and written back as vertex positions. Build makes the kit cloth from the
 * skin, the limits and the colliders, and Drop ends it. Around a simulation step, PrepareStep
 * feeds in the skinned targets and FinishStep writes the result to the skin, while UpdateFrame
 * handles acceleration, fading and wake requests. Settings are stored whether or not a kit cloth
 * exists, so ApplySettings can replay them on a new one. A pause count lets a disabled cloth sleep
 * instead of being destroyed.
 */
#include "Runtime/Physics/PhysicsCloth.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/WeldVertices.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/ObjectReferenceTransfer.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

// The order of the calls, with an Align after each run of bools, is the stored layout: moving or
// adding a field changes how sequentially stored data is read.
template <class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    // A remapping pass deals with object references; these two vectors hold none, so it skips
    // them.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        Vector3fField acceleration{m_ExternalAcceleration};
        transfer.Transfer(acceleration, "m_ExternalAcceleration", kVectorFieldFlag);
        Vector3fField random{m_RandomAcceleration};
        transfer.Transfer(random, "m_RandomAcceleration", kVectorFieldFlag);
    }
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency");
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients", kHiddenFieldFlag);
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}
ORVAN_IMPLEMENT_SERIALIZE(Cloth)

namespace
{
// The release store and acquire load pair up, so a thread that sees the pointer also sees the hook
// table as it was filled in before being set.
std::atomic<const ClothRendererHooks*> s_ClothRendererHooks{nullptr};

// The random acceleration's xorshift128, one for every cloth: seed 1 expanded as the
// script-side generator seeds.
struct ClothRandom
{
    // The four words must never all be zero, or the generator would return zero forever. The state
    // is shared, so the order in which cloths update decides which numbers each one draws.
    uint32_t x = 1, y = 1812433254u, z = 1900727103u, w = 3690981084u;
    // In [0, 1).
    float Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return float(w & 8388607u) * 1.19209304e-7f;
    }
};
ClothRandom s_ClothRandom;
} // namespace

// Rewinds the shared sequence for every cloth, not for one: the same order of updates then draws
// the same numbers again.
void Cloth::ResetRandomAcceleration() { s_ClothRandom = ClothRandom(); }

void SetClothRendererHooks(const ClothRendererHooks* hooks) { s_ClothRendererHooks.store(hooks, std::memory_order_release); }
const ClothRendererHooks* GetClothRendererHooks() { return s_ClothRendererHooks.load(std::memory_order_acquire); }

Cloth::~Cloth() {}

void Cloth::AwakeAfterLoad(int awakeMode)
{
    // Raised just for the duration of the load: AddToManager passes it to the attach hook, which
    // is how an attach made while loading differs from a later one.
    m_ReportMissingRenderer = true;
    Super::AwakeAfterLoad(awakeMode);
    // Sends the loaded values through the setters, so out-of-range data is reported and corrected
    // even when there is no kit cloth yet.
    ApplySettings();
    // A disabled cloth is made now as well, so damaged data is reported at load and enabling
    // it later only wakes it. It then holds no skin, as a cloth disabled after running does.
    GameObject* go = GetGameObjectPtr();
    if (go && go->IsActiveInHierarchy() && !GetEnabled() && !m_Kit)
    {
        if (!m_Skin)
            if (const ClothRendererHooks* hooks = GetClothRendererHooks(); hooks && hooks->attach)
            {
                m_Skin = hooks->attach(*this, true);
                m_SkinFromRenderer = m_Skin != nullptr;
            }
        // The argument is needed because a disabled cloth is not in the manager, and Build would
        // otherwise return early.
        Build(true);
        DetachRendererSkin();
    }
    m_ReportMissingRenderer = false;
    // Pauses are not stored: a disabled cloth starts with its own.
    m_PauseCount = 0;
    if (!GetEnabled())
        Pause(true);
}

void Cloth::AddToManager()
{
    // The manager and late-update entries are made even if no skin turns up; the cloth then has no
    // particles until SetSkin or a later enabling supplies one.
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->AddCloth(*this);
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1);
    // A skin set by hand stays; otherwise the renderer beside the cloth gives one.
    if (!m_Skin)
        if (const ClothRendererHooks* hooks = GetClothRendererHooks(); hooks && hooks->attach)
        {
            m_Skin = hooks->attach(*this, m_ReportMissingRenderer);
            m_SkinFromRenderer = m_Skin != nullptr;
        }
    // Enabled again on the same mesh, the sleeping kit cloth goes on (the pause's release wakes it).
    if (!KitFitsSkin())
        Build();
}

// Compares against the mesh id and vertex count recorded by the last Build. Both are needed: the
// same mesh may have been given another number of vertices, and another mesh may have the same
// number.
bool Cloth::KitFitsSkin() const
{
    return m_Kit && m_Skin && m_Skin->GetSkinnedVertices().size() == m_VertexCount && m_Skin->GetMeshID() == m_MeshID;
}

void Cloth::RemoveFromManager()
{
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->RemoveCloth(*this);
    m_LateUpdateNode.RemoveFromList();
    // Only disabled, on a game object still active: the kit cloth stays in its scene, asleep.
    GameObject* go = GetGameObjectPtr();
    // When the game object is gone or inactive the simulation is given up. In the kept case the
    // mesh id and vertex count stay too, so AddToManager can tell whether the sleeping cloth still
    // fits.
    if (!(go && go->IsActiveInHierarchy() && !GetEnabled()))
        Drop();
    DetachRendererSkin();
}

void Cloth::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // Also ends a kit cloth that RemoveFromManager left asleep. Dropping twice is harmless, since
    // the first call nulls the pointer.
    Drop();
}

void Cloth::DetachRendererSkin()
{
    // A skin set by hand belongs to its caller and is left attached; one obtained from the attach
    // hook goes back through the detach hook, or is deleted here if there is none.
    if (!m_SkinFromRenderer)
        return;
    // The members are cleared before the hook runs, so a call back into this cloth finds no skin
    // and cannot give it up a second time.
    ClothSkin* skin = m_Skin;
    m_Skin = nullptr;
    m_SkinFromRenderer = false;
    if (const ClothRendererHooks* hooks = GetClothRendererHooks(); hooks && hooks->detach)
        hooks->detach(*this, skin);
    else
        delete skin;
}

void Cloth::SetEnabled(bool enabled)
{
    // Besides saving work, this keeps the pause count balanced: only a real change adds or removes
    // a pause.
    if (enabled == GetEnabled())
        return;
    const bool enabling = enabled;
    Super::SetEnabled(enabled);
    // Follows the base call, which may add the cloth to the manager and so rebuild or keep the kit
    // cloth; the pause then acts on the one that remains.
    Pause(!enabled);
    if (enabling)
    {
        // Acted on by the next ApplyTargets, which has the skinned positions at hand.
        m_ResetRequest = true;
        // Without this, the distance the root covered while the cloth was disabled would count as
        // one frame's motion and give a burst of drag.
        if (m_Skin)
            m_LastRootPosition = m_Skin->GetRootPosition();
        // Fades from the skinned pose to the simulated one in a tenth of a second: with frames of
        // 0.02 s the weight grows by 0.2 a frame and reaches 1 after about five.
        m_BlendWeight = 0;
        m_BlendTarget = 1;
        m_BlendTime = 0.1f;
    }
}

void Cloth::LateUpdate()
{
    const TimeManager* time = GetTimeManagerIfExists();
    UpdateFrame(time ? time->GetDeltaTime() : 0.0f);
}

void Cloth::UpdateFrame(float deltaTime)
{
    if (m_Kit)
    {
        // Three draws a frame, x then y then z, each scaling its axis' amplitude by 1 - 2u.
        Vector3f a = m_ExternalAcceleration;
        // A draw of 0.25 gives a factor of 0.5 and one of 0.75 gives -0.5, so the push goes both
        // ways along the axis. The draws are made even for a zero amplitude, which keeps the
        // sequence independent of the settings.
        a.x += m_RandomAcceleration.x * (1.0f - 2.0f * s_ClothRandom.Next());
        a.y += m_RandomAcceleration.y * (1.0f - 2.0f * s_ClothRandom.Next());
        a.z += m_RandomAcceleration.z * (1.0f - 2.0f * s_ClothRandom.Next());
        // A cloth pinned to a moving root trails it: the root's velocity, squared, against its motion.
        const Vector3f root = m_Skin ? m_Skin->GetRootPosition() : m_LastRootPosition;
        if (m_HasFixedParticles)
        {
            // A root moving 0.1 along +x in 0.02 s gives v.x = -5; with a velocity scale of 0.5
            // the added acceleration is -5 * 5 * 0.5 = -12.5. A zero time step gives no drag
            // instead of a division by zero, and so does a missing skin, as the root then equals
            // its last position.
            const Vector3f v = (m_LastRootPosition - root) * (deltaTime > 0 ? 1.0f / deltaTime : 0.0f);
            a += v * (Magnitude(v) * m_WorldVelocityScale);
        }
        m_LastRootPosition = root;
        m_Kit->SetExternalAcceleration(ToKit(a));
    }
    if (m_BlendWeight != m_BlendTarget)
    {
        if (m_BlendTime == 0)
            m_BlendWeight = m_BlendTarget;
        else
        {
            const float step = deltaTime / m_BlendTime;
            // The min and max stop the weight exactly on its target, so the inequality test above
            // ends the fade. A step of 0.5 from 0.8 towards 1 gives 1, not 1.3.
            m_BlendWeight = m_BlendWeight < m_BlendTarget ? std::min(m_BlendTarget, m_BlendWeight + step) : std::max(m_BlendTarget, m_BlendWeight - step);
        }
    }
    if (m_Kit && m_WakeRequest && !m_SleptByPause)
        m_Kit->WakeUp();
    // Cleared even when a pause held the wake back: nothing is lost, because the pause's last
    // release wakes the cloth anyway.
    m_WakeRequest = false;
}

void Cloth::Pause(bool pause)
{
    // Pauses nest: after two requests the first release leaves the count at 1 and the cloth
    // asleep, and the second brings it to 0 and wakes it. Counting goes on without a kit cloth, so
    // requests and releases still match up.
    m_PauseCount += pause ? 1 : -1;
    if (!m_Kit)
        return;
    if (m_PauseCount != 0 && !m_Kit->IsSleeping())
    {
        // Marks sleep caused by a pause as opposed to the cloth settling by itself. UpdateFrame
        // and ApplyTargets read the flag and do not wake a cloth that has it set.
        m_SleptByPause = true;
        m_Kit->PutToSleep();
    }
    // Only the last release wakes: a further request on a cloth it already put to sleep keeps it asleep.
    else if (m_PauseCount == 0 && m_SleptByPause)
    {
        m_SleptByPause = false;
        m_Kit->WakeUp();
    }
}

void Cloth::CleanupBeforeDestroy()
{
    // Not RemoveFromManager: its activity query reads the game object, which a
    // scene being torn down may have destroyed already.
    if (PhysicsManager* m = GetPhysicsManagerIfExists())
        m->RemoveCloth(*this);
    m_LateUpdateNode.RemoveFromList();
    Drop();
    DetachRendererSkin();
    Super::CleanupBeforeDestroy();
}

void Cloth::SetSkin(ClothSkin* skin)
{
    // Passing the present skin again must not detach it, or the pointer stored below would refer
    // to a skin already given back. A null skin is allowed: Build then drops the kit cloth and
    // stops.
    if (skin != m_Skin)
        DetachRendererSkin();
    m_Skin = skin;
    Build();
}

void Cloth::SetMaxDistances(const std::vector<float>& distances)
{
    // Indexed by particle, not by mesh vertex: a seam's vertices share one entry. Entries that
    // already exist keep their collision sphere distance, and Build fits the list to the particle
    // count.
    m_Coefficients.resize(distances.size());
    for (size_t i = 0; i < distances.size(); ++i)
        m_Coefficients[i].maxDistance = distances[i];
    Build();
}

void Cloth::SetCoefficients(const std::vector<ClothConstrainCoefficients>& coefficients)
{
    m_Coefficients = coefficients;
    Build();
}

void Cloth::Drop()
{
    if (m_Kit)
    {
        // Taken out of the scene before it is released, so the scene is not left with a pointer to
        // a freed cloth.
        if (physkit::Scene* scene = GetPhysicsScene())
            scene->RemoveCloth(*m_Kit);
        m_Kit->Release();
    }
    m_Kit = nullptr;
    // The flag describes the kit cloth just dropped and must not carry over to the next one. The
    // pause count is kept, as it belongs to the component.
    m_SleptByPause = false;
}

void Cloth::Build(bool evenDisabled)
{
    // The old kit cloth goes first, so every early return below leaves the component without one,
    // and the other methods check for that.
    Drop();
    physkit::Scene* scene = GetPhysicsScene();
    if (!scene || !m_Skin || !(IsAddedToManager() || evenDisabled))
        return;
    const std::vector<Vector3f>& v = m_Skin->GetSkinnedVertices();
    if (v.empty())
        return;
    // Limits kept for another mesh, or for this one with another vertex count, belong to
    // other particles; new particles are free.
    const InstanceID mesh = m_Skin->GetMeshID();
    // A stored id or count of 0 means nothing was built before, so limits that came from loading
    // survive the first build.
    if ((m_MeshID != 0 && mesh != m_MeshID) || (m_VertexCount != 0 && m_VertexCount != v.size()))
        m_Coefficients.clear();
    m_MeshID = mesh;
    // Recorded before the checks that can fail, and compared later by ApplyTargets and
    // KitFitsSkin.
    m_VertexCount = v.size();
    // Vertices at one place of the mesh (its seams) are one particle, so the cloth does not tear there.
    const std::vector<Vector3f>* rest = m_Skin->GetRestVertices();
    // Welding goes by the rest pose where there is one, since a skinned pose may bring unrelated
    // vertices to the same place and they would be joined for good.
    if (!rest || rest->size() != v.size())
        rest = &v;
    // Particle indices are 16 bits wide, so 65536 vertices, numbered 0 to 65535, are the most that
    // fit. A NaN or infinite rest position is refused with the same error.
    bool finite = v.size() <= 65536;
    for (size_t i = 0; finite && i < v.size(); ++i)
        finite = std::isfinite((*rest)[i].x) && std::isfinite((*rest)[i].y) && std::isfinite((*rest)[i].z);
    if (!finite)
    {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return;
    }
    dynamic_array<Vector3f> welded(kMemTempAlloc);
    welded.resize_uninitialized(v.size());
    std::copy(rest->begin(), rest->end(), welded.begin());
    const std::vector<uint16_t>& tris = m_Skin->GetTriangles();
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // Cuts off an incomplete last triangle: 8 indices become 6.
    indices.resize_uninitialized(tris.size() / 3 * 3);
    std::copy(tris.begin(), tris.begin() + indices.size(), indices.begin());
    dynamic_array<int> remap(kMemTempAlloc);
    // Shrinks the positions to the distinct ones, fills remap with the particle of each vertex and
    // rewrites the indices to match. Two triangles with 6 separate vertices that share an edge
    // become 4 particles, with two vertices mapped to each end of that edge.
    WeldVertices(welded, nullptr, remap, indices);
    m_VertexToParticle.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        m_VertexToParticle[i] = static_cast<uint16_t>(remap[i]);
    // A triangle left with two equal corners is dropped: the last one takes its place and is looked at next.
    size_t triangleEnd = indices.size();
    for (size_t t = 0; t < triangleEnd;)
    {
        const uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a != b && b != c && a != c)
        {
            t += 3;
            continue;
        }
        // t stays put so that the triangle moved in is tested too. If the dropped triangle is
        // itself the last, it is copied onto itself and the loop ends, as t now equals
        // triangleEnd.
        triangleEnd -= 3;
        for (int k = 0; k < 3; ++k)
            indices[t + k] = indices[triangleEnd + k];
    }
    m_Triangles.assign(indices.begin(), indices.begin() + triangleEnd);

    const size_t count = welded.size();
    // Extra limits are cut off and missing ones get the default, giving exactly one per particle.
    m_Coefficients.resize(count);
    std::vector<physkit::ClothParticle> particles(count);
    // Particles start in the current skinned pose, not the rest pose. Where several vertices share
    // a particle, the last one sets its position.
    for (size_t i = 0; i < v.size(); ++i)
        particles[m_VertexToParticle[i]].pos = ToKit(v[i]);
    bool anyFree = false;
    m_HasFixedParticles = false;
    for (size_t p = 0; p < count; ++p)
    {
        const bool free = m_Coefficients[p].maxDistance > 0;
        // An inverse weight of 0 makes the particle immovable for the solver; a maximum distance
        // of 0 or less is what pins it.
        particles[p].invWeight = free ? 1.0f : 0.0f;
        anyFree |= free;
        m_HasFixedParticles |= !free;
    }
    m_LastRootPosition = m_Skin->GetRootPosition();
    // The limits, triangles and vertex mapping are kept, so raising a max distance later can still
    // build the cloth.
    if (!anyFree)
    {
        ErrorStringObject("All cloth particles are fixed so the Cloth component is not initialized", GetInstanceID());
        return;
    }
    m_Kit = physkit::Cloth::Create(physkit::Pose(), particles.data(), uint32_t(count), m_Triangles.data(), uint32_t(m_Triangles.size() / 3));
    if (!m_Kit)
        return;
    m_Kit->SetExternalAcceleration(ToKit(m_ExternalAcceleration));
    UpdateCollisionSpheres(true);
    scene->AddCloth(*m_Kit);
    // Has to come after the kit cloth, the triangles and the fixed-particle flag are set: the
    // setters skip a missing kit cloth, the virtual particles use the triangles and the tethers
    // use the flag.
    ApplySettings();
}

void Cloth::SetSphereColliders(const std::vector<ClothSphereColliderPair>& pairs)
{
    m_SphereColliders = pairs;
    // A rebuild is needed because capsules are added at build time only; the steps just move the
    // spheres. It also restarts the particles from the skinned pose.
    Build();
}

void Cloth::SetCapsuleColliders(const std::vector<PPtr<CapsuleCollider>>& capsules)
{
    m_CapsuleColliders = capsules;
    Build();
}

void Cloth::UpdateCollisionSpheres(bool addCapsules)
{
    if (!m_Kit)
        return;
    // Unique sphere colliders in order of first appearance; a pair of two live,
    // different ones is a capsule between them.
    std::vector<SphereCollider*> unique;
    unique.reserve(2 * (m_SphereColliders.size() + m_CapsuleColliders.size()));
    std::vector<uint32_t> capsules;
    // Returns the collider's place in the list, adding it on first sight, or -1 for a missing one.
    // The pairs (A,B), (B,C), (D,none) give spheres A, B, C, D and capsules 0-1 and 1-2, with D
    // left as a lone sphere.
    auto indexOf = [&](SphereCollider* c) -> int32_t {
        if (!c)
            return -1;
        for (size_t i = 0; i < unique.size(); ++i)
            if (unique[i] == c)
                return int32_t(i);
        unique.push_back(c);
        return int32_t(unique.size() - 1);
    };
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        const int32_t a = indexOf(pair.first), b = indexOf(pair.second);
        if (a >= 0 && b >= 0 && a != b)
        {
            capsules.push_back(uint32_t(a));
            capsules.push_back(uint32_t(b));
        }
    }
    std::vector<physkit::ClothSphere> spheres;
    spheres.reserve(unique.size() + 2 * m_CapsuleColliders.size());
    for (SphereCollider* c : unique)
    {
        physkit::ClothSphere sphere;
        if (const physkit::Shape* shape = c->GetShape())
        {
            sphere.center = shape->GetWorldPose().p;
            sphere.radius = shape->GetGeometry().radius;
        }
        // Pushed even when the collider has no shape, because the capsules recorded above refer to
        // spheres by position and a gap would shift them.
        spheres.push_back(sphere);
    }
    // A capsule collider is two spheres at its cap centres, joined.
    for (const PPtr<CapsuleCollider>& ref : m_CapsuleColliders)
    {
        CapsuleCollider* c = ref;
        const physkit::Shape* shape = c ? c->GetShape() : nullptr;
        if (!shape)
            continue;
        const physkit::Pose pose = shape->GetWorldPose();
        // The capsule's length runs along its local x axis. With a half height of 0.5, no rotation
        // and a centre at x = 2, the spheres sit at x = 1.5 and x = 2.5.
        const physkit::Vec3 axis = physkit::Rotate(pose.q, physkit::Vec3(shape->GetGeometry().halfHeight, 0, 0));
        const float r = shape->GetGeometry().radius;
        capsules.push_back(uint32_t(spheres.size()));
        spheres.push_back({physkit::Vec3(pose.p.x - axis.x, pose.p.y - axis.y, pose.p.z - axis.z), r});
        capsules.push_back(uint32_t(spheres.size()));
        spheres.push_back({physkit::Vec3(pose.p.x + axis.x, pose.p.y + axis.y, pose.p.z + axis.z), r});
    }
    // An empty list is still passed on if the kit cloth has spheres from before, since that call
    // is what clears them.
    if (spheres.empty() && m_Kit->GetCollisionSphereCount() == 0)
        return;
    m_Kit->SetCollisionSpheres(spheres.data(), uint32_t(spheres.size()));
    if (addCapsules)
        for (size_t i = 0; i + 1 < capsules.size(); i += 2)
            m_Kit->AddCollisionCapsule(capsules[i], capsules[i + 1]);
}

void Cloth::UpdateFromSkinning(const Vector3f* positions, const Vector3f* normals, size_t count, bool writeBack)
{
    if (!m_Kit || !positions)
        return;
    // For a caller that brings its own skinned positions. With writeBack the particles go straight
    // to the skin, without a simulation step in between.
    if (ApplyTargets(positions, normals, count) && writeBack)
        FinishStep();
}

void Cloth::PrepareStep()
{
    if (!m_Kit || !m_Skin)
        return;
    const std::vector<Vector3f>& v = m_Skin->GetSkinnedVertices();
    const std::vector<Vector3f>* n = m_Skin->GetSkinnedNormals();
    // Normals of another count than the positions are ignored, as they would be read past their
    // end; the separation spheres are then left out.
    ApplyTargets(v.data(), n && n->size() == v.size() ? n->data() : nullptr, v.size());
}

bool Cloth::ApplyTargets(const Vector3f* v, const Vector3f* normals, size_t count)
{
    // The mesh may have changed since Build; refusing here keeps the per-vertex loops inside the
    // mapping.
    if (count != m_VertexCount || m_VertexToParticle.size() != count)
        return false;
    const uint32_t n = m_Kit->GetParticleCount();
    // The colliders may have moved since the last step.
    UpdateCollisionSpheres(false);
    constexpr float kFree = ClothConstrainCoefficients::kUnconstrained;
    auto coefficient = [&](size_t p) { return p < m_Coefficients.size() ? m_Coefficients[p] : ClothConstrainCoefficients(); };
    // The limits are in the root's units: a larger root reaches further.
    const float s = m_Skin ? m_Skin->GetRootScale() : 1.0f;
    std::vector<physkit::ClothSphere> spheres(n);
    for (size_t i = 0; i < count; ++i)
    {
        const uint16_t p = m_VertexToParticle[i];
        const float d = coefficient(p).maxDistance;
        spheres[p].center = ToKit(v[i]);
        // A max distance of 0.2 under a root scale of 2 lets the particle move 0.4 from its
        // skinned place. The unconstrained value is passed on unscaled, and a negative limit
        // becomes 0.
        spheres[p].radius = d < kFree ? std::max(d * s, 0.0f) : kFree;
    }
    m_Kit->SetMotionConstraints(spheres.data());
    // Each particle keeps out of a sphere behind the skinned surface: it starts the
    // particle's collision sphere distance behind it and is at most twice its max
    // distance (and the mesh's extent) across. One without a finite limit pushes nothing.
    bool anySeparation = false;
    if (normals)
    {
        const float extent = m_Skin ? m_Skin->GetMeshExtentLength() : 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const uint16_t p = m_VertexToParticle[i];
            const ClothConstrainCoefficients c = coefficient(p);
            // With an extent of 3, a max distance of 0.2 and a collision sphere distance of 0.1, d
            // is 0.4 and the centre lies 0.5 behind the skin at scale 1. The sphere's radius of
            // 0.4 then puts its near side 0.1 behind the surface.
            const float d = std::max(0.0f, std::min(extent, 2.0f * c.maxDistance));
            const float behind = c.collisionSphereDistance + d;
            spheres[p].center = ToKit(v[i]);
            spheres[p].radius = 0;
            if (behind < kFree && std::isfinite(behind))
            {
                spheres[p].center = ToKit(v[i] - normals[i] * (behind * s));
                spheres[p].radius = d * s;
                anySeparation = true;
            }
        }
    }
    if (anySeparation)
        m_Kit->SetSeparationConstraints(spheres.data());
    else if (m_Kit->GetSeparationConstraintCount() != 0)
        m_Kit->SetSeparationConstraints(nullptr);
    physkit::ClothParticle* p = m_Kit->LockParticles();
    if (m_ResetRequest)
    {
        // Enabled again: every particle starts at rest where the skin puts it.
        m_ResetRequest = false;
        // Copies the particles to keep their inverse weights and replaces just the positions. The
        // same array serves as current and previous state, so no velocity is left over from
        // before.
        std::vector<physkit::ClothParticle> placed(p, p + n);
        for (size_t i = 0; i < count; ++i)
            placed[m_VertexToParticle[i]].pos = ToKit(v[i]);
        m_Kit->SetParticles(placed.data(), placed.data());
    }
    // Pinned particles sit where the skin puts them.
    for (size_t i = 0; i < count; ++i)
        if (p[m_VertexToParticle[i]].invWeight <= 0)
            p[m_VertexToParticle[i]].pos = ToKit(v[i]);
    if (!m_SleptByPause)
        m_Kit->WakeUp();
    return true;
}

void Cloth::FinishStep()
{
    if (!m_Kit || !m_Skin || m_VertexToParticle.size() != m_VertexCount)
        return;
    const uint32_t n = m_Kit->GetParticleCount();
    std::vector<Vector3f> out(m_VertexCount);
    const physkit::ClothParticle* p = m_Kit->LockParticles();
    // While fading in, the drawn positions lie between the skinned ones (the motion
    // constraints' centres) and the simulated ones.
    const float w = m_BlendWeight;
    std::vector<physkit::ClothSphere> skinned;
    // Skipped once the fade is complete. If the constraint count does not match the particles, the
    // simulated positions are used unblended.
    if (w != 1 && m_Kit->GetMotionConstraintCount() == n)
    {
        skinned.resize(n);
        m_Kit->GetMotionConstraints(skinned.data());
    }
    for (size_t i = 0; i < m_VertexCount; ++i)
    {
        const uint16_t k = m_VertexToParticle[i];
        // Vertices welded together read the same particle, so a seam stays closed. A weight of
        // 0.25 takes a quarter of the simulated position and three quarters of the skinned one.
        out[i] = skinned.empty() ? FromKit(p[k].pos) : FromKit(p[k].pos) * w + FromKit(skinned[k].center) * (1.0f - w);
    }
    m_Skin->WriteBack(out.data(), out.size());
}

namespace
{
float ClothAtLeast(float v, float minimum, const char* message)
{
    if (v < minimum)
    {
        ErrorString(message);
        return minimum;
    }
    return v;
}
// Brings a value into 0 to 1 and logs when it had to: -0.2 becomes 0 and 1.5 becomes 1.
float ClothUnitRange(float v)
{
    v = ClothAtLeast(v, 0.0f, "value must be greater than or equal to 0");
    if (v > 1)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1;
    }
    return v;
}
} // namespace

// Passes each stored value back through its own setter, which corrects it and hands it to the kit
// cloth. The external, random and velocity-drag settings are absent because UpdateFrame reads them
// each frame.
void Cloth::ApplySettings()
{
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetWorldAccelerationScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

void Cloth::SetDamping(float d)
{
    m_Damping = ClothUnitRange(d);
    if (m_Kit)
        m_Kit->SetDamping(m_Damping);
}

void Cloth::SetBendingStiffness(float s)
{
    m_BendingStiffness = ClothUnitRange(s);
    if (m_Kit)
        m_Kit->SetBendingStiffness(m_BendingStiffness);
}

void Cloth::SetUseTethers(bool on)
{
    m_UseTethers = on;
    // Tethers hold particles towards the fixed ones: without any there is nothing to tether to.
    if (m_Kit)
        m_Kit->SetTetherConfig(on && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f);
}

void Cloth::SetWorldAccelerationScale(float s)
{
    m_WorldAccelerationScale = s;
    if (m_Kit)
        m_Kit->SetInertiaScale(s);
}

void Cloth::SetFriction(float f)
{
    m_Friction = ClothUnitRange(f);
    if (m_Kit)
        m_Kit->SetFriction(m_Friction);
}

void Cloth::SetCollisionMassScale(float s)
{
    m_CollisionMassScale = ClothAtLeast(s, 0.0f, "value must be greater than or equal to 0");
    if (m_Kit)
        m_Kit->SetCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool on)
{
    m_UseContinuousCollision = on;
    if (m_Kit)
        m_Kit->SetContinuousCollision(on);
}

void Cloth::SetUseVirtualParticles(bool on)
{
    m_UseVirtualParticles = on;
    if (!m_Kit)
        return;
    // One virtual particle at the centre of each triangle keeps small colliders from slipping between particles.
    static const physkit::Vec3 kCentre(0.33333334f, 0.33333334f, 0.33333334f);
    std::vector<uint32_t> indices;
    if (on)
    {
        indices.reserve(m_Triangles.size() / 3 * 4);
        // Four numbers describe one virtual particle: its three corner particles and the index of
        // its weight set. Triangle 4, 7, 9 gives 4, 7, 9, 0, where 0 picks kCentre, the one set
        // passed.
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
            indices.insert(indices.end(), {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2], 0u});
    }
    // When switched off the list is empty, and a count of 0 removes the virtual particles set
    // earlier.
    m_Kit->SetVirtualParticles(uint32_t(indices.size() / 4), indices.data(), 1, &kCentre);
}

void Cloth::SetSolverFrequency(float f)
{
    m_SolverFrequency = ClothAtLeast(f, 1.0f, "value must be greater than or equal to 1");
    if (m_Kit)
        m_Kit->SetSolverFrequency(m_SolverFrequency);
}

void Cloth::SetSleepThreshold(float v)
{
    m_SleepThreshold = ClothAtLeast(v, 0.0f, "value must be greater than or equal to 0");
    if (m_Kit)
        m_Kit->SetSleepLinearVelocity(m_SleepThreshold);
}

void Cloth::SetExternalAcceleration(const Vector3f& a)
{
    // Setting the same value every frame must not keep waking a cloth that has come to rest.
    if (a == m_ExternalAcceleration)
        return;
    m_ExternalAcceleration = a;
    m_WakeRequest = true;
    // Until the next late update adds the frame's random part and drag.
    if (m_Kit)
        m_Kit->SetExternalAcceleration(ToKit(a));
}

void Cloth::SetRandomAcceleration(const Vector3f& a)
{
    if (a == m_RandomAcceleration)
        return;
    m_RandomAcceleration = a;
    // Nothing is sent to the kit cloth here: UpdateFrame reads the amplitude each frame and acts
    // on the wake request.
    m_WakeRequest = true;
}

void Cloth::SetWorldVelocityScale(float s)
{
    if (s == m_WorldVelocityScale)
        return;
    m_WorldVelocityScale = s;
    m_WakeRequest = true;
}

void Cloth::SetUseGravity(bool on)
{
    m_UseGravity = on;
    if (m_Kit)
        m_Kit->SetGravityEnabled(on);
}

void Cloth::SetStretchingStiffness(float s)
{
    if (s > 1)
    {
        ErrorString("value must be smaller than or equal to 1");
        s = 1;
    }
    else if (!(s > 0))
    {
        ErrorString("value must be greater than 0");
        s = 1e-4f;
    }
    m_StretchingStiffness = s;
    if (m_Kit)
        m_Kit->SetStretchStiffness(s);
}
