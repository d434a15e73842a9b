/*
 * Gives a particle system's modules their behaviour: starting values, spawn shapes, emission
 * counts, size, colour, sheet and rotation over life, velocity changes, collisions and triggers.
 * The stages share the parallel arrays of ParticleArrays and mostly work on an index range, so a
 * particle is an index, valid until one is removed. InitialModule::Start fills new slots before
 * ShapeModule::PlaceParticles moves and turns them. In a step, InitialModule::Update zeroes
 * animatedVelocity before the velocity and inherit modules add to it, while forces, wind and
 * gravity change the lasting velocity. Much per-particle randomness is recomputed from the stored
 * seed plus a module key, so it stays the same for life without being stored.
 */
#include "Runtime/Graphics/Particles/ParticleModules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/TreeWind.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics2D/IPhysics2D.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace particle_modules_detail
{
constexpr float kTwoPi = 6.28318530717958647692f;

float ClampFinite(float v, float lo, float hi)
{
    // NaN is the one value unequal to itself. It has to be caught here because std::max and
    // std::min would give a result that depends on argument order. Infinities need no such test:
    // plus infinity ends at hi and minus infinity at lo.
    if (!(v == v))
        return lo;
    return std::min(std::max(v, lo), hi);
}

// Limits the scalar alone; the keys of the curves are left as they are, so an evaluated curve can
// still leave the range and callers guard their results. The rebuild follows because the scalar is
// written directly.
void ClampScalar(MinMaxCurve& c, float lo, float hi)
{
    c.scalar = ClampFinite(c.scalar, lo, hi);
    c.RebuildCubic();
}

// Three fractions of a generator seeded from seed + key: the per-axis values of the velocity
// and force modules.
void AxisFractions(uint32_t seed, uint32_t key, float r[3])
{
    // Reseeding from the same sum gives the same three fractions in each step, so a particle keeps
    // its place between the minimum and maximum curves for life. Different keys keep the modules
    // from sharing their draws.
    ParticleRandomState s;
    s.Seed(seed + key);
    for (int k = 0; k < 3; ++k)
        r[k] = s.Next01();
}

// The 3x3 that turns a module's space into the simulation space.
bool SpaceMatrix(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, bool inWorldSpace, Matrix4x4f& m)
{
    const bool simulationWorld = !settings.moveWithTransform;
    // When both spaces agree, false is returned and m is not written. Callers therefore start from
    // the identity and convert only on true.
    if (inWorldSpace == simulationWorld)
        return false;
    // A world-simulated system needs local values carried out to the world; a local one needs
    // world values carried in. With moveWithTransform set and inWorldSpace true, for example, m
    // becomes worldToLocal.
    m = simulationWorld ? state.localToWorld : state.worldToLocal;
    return true;
}

Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }

// Shared by the systems of the process: exchange returns the former value, so one caller sees
// false and logs, even when several threads arrive together.
std::atomic<bool> s_GravityWarned{false};
} // namespace particle_modules_detail

// ---------------------------------------------------------------- initial

InitialModule::InitialModule() { enabled = true; }

void InitialModule::Validate()
{
    using particle_modules_detail::ClampScalar;
    using particle_modules_detail::ClampFinite;
    // The floor of 0.05 bounds the constant lifetime, so its inverse in Start stays at or below
    // 20. Lifetimes read from curves can still be smaller, which is why Start has its own guard.
    ClampScalar(startLifetime, 0.05f, 100000.0f);
    ClampScalar(startSpeed, -100000.0f, 100000.0f);
    ClampScalar(startSize, 0.0f, 100000.0f);
    ClampScalar(startSizeY, 0.0f, 100000.0f);
    ClampScalar(startSizeZ, 0.0f, 100000.0f);
    // Rotations have no natural range, so a finite angle is kept however large. Infinity or NaN
    // becomes 0, not a limit, because no limit would be a sensible angle.
    for (MinMaxCurve* c : {&startRotationX, &startRotationY, &startRotation})
        if (!std::isfinite(c->scalar))
        {
            c->scalar = 0.0f;
            c->RebuildCubic();
        }
    gravityModifier = ClampFinite(gravityModifier, -100000.0f, 100000.0f);
    // Hostile data could otherwise ask one burst for billions of particles.
    maxNumParticles = std::clamp(maxNumParticles, 0, kMaxParticlesPerSystem);
    randomizeRotationDirection = ClampFinite(randomizeRotationDirection, 0.0f, 1.0f);
}

Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRunState& state) const
{
    // Leaves before the gravity source is asked, so a system that does not use gravity never
    // triggers the warning below.
    if (gravityModifier == 0.0f)
        return Vector3f(0, 0, 0);
    Vector3f g(0.0f, -9.81f, 0.0f);
    if (ParticleGravitySource source = GetParticleGravitySource())
        g = source();
    else if (!particle_modules_detail::s_GravityWarned.exchange(true))
        WarningString("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value for gravity. Disable "
                      "stripping in Player Settings to fix this.");
    g = g * gravityModifier;
    // Velocities of a local-space system are stored in its own axes, so world gravity is turned
    // into them. The vector form is used because a direction must not pick up the emitter's
    // translation.
    if (settings.moveWithTransform)
        g = state.worldToLocal.MultiplyVector3(g);
    return g;
}

// Fills the slots from first to the end of the arrays, so the caller must have grown the arrays
// already. Optional arrays are written when their flags say they exist. Position becomes the
// emitter's origin and velocity its unit forward direction; PlaceParticles later adds to the one
// and turns the other.
void InitialModule::Start(const ParticleSystemSettings& settings, ParticleArrays& ps, const Matrix4x4f& m, size_t first, float time)
{
    // The system's place in its cycle, shared by the start curves of this batch: 2.5 seconds into
    // a 5 second cycle gives 0.5. lengthInSec must not be 0.
    const float u = time / settings.lengthInSec;
    const Vector3f origin = m.GetPosition();
    // The third column of the matrix is the emitter's z axis. It is brought to unit length because
    // the matrix may carry scale; a collapsed axis gives a zero direction, not a division by
    // almost 0.
    Vector3f dir(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
    const float len = Magnitude(dir);
    dir = len > 1e-5f ? dir / len : Vector3f(0, 0, 0);
    for (size_t i = first; i < ps.Count(); ++i)
    {
        // The order and number of draws per particle are part of the result: a draw added or moved
        // here changes the values of the particles that follow for the same generator state. The
        // particle's own seed is the fifth draw, taken below.
        const uint32_t d1 = random.Next(), d2 = random.Next(), d3 = random.Next(), d4 = random.Next();
        // Keeps the low 23 bits, which a float holds exactly, and scales them to 0..1: 0x400000
        // gives about 0.5.
        const auto frac = [](uint32_t d) { return static_cast<float>(d & 0x7FFFFFu) * 1.1920930376e-07f; };
        // Colour takes bits 15 to 22 of its draw as a blend byte, so it runs from 0 to 255 where
        // the other start values use a float fraction.
        const ColorRGBA32 color = startColor.Evaluate(u, (d1 >> 15) & 0xFFu);
        const float lifetime = startLifetime.Evaluate(u, frac(d3));
        const uint32_t seed = random.Next();
        // Stored for later steps: size, colour, rotation, velocity and other modules derive their
        // fixed random fractions from it.
        ps.randomSeed[i] = seed;
        for (int k = 0; k < 3; ++k)
        {
            ps.position[k][i] = origin[k];
            ps.velocity[k][i] = dir[k];
            ps.animatedVelocity[k][i] = 0.0f;
        }
        ps.agePercent[i] = 0.0f;
        // The inverse is stored so that ageing can multiply. A lifetime of 2 gives 0.5; one at or
        // below 0.00001, zero and negative included, gives a large finite value in place of
        // infinity.
        ps.invStartLifetime[i] = lifetime > 1e-5f ? 1.0f / lifetime : 100000.0f;
        float s = startSize.Evaluate(u, frac(d2));
        // Written as a negated comparison so that NaN also ends at 0, as a negative size does.
        if (!(s > 0.0f))
            s = 0.0f;
        ps.size[0][i] = s;
        if (ps.has3DSize)
        {
            // The three axes share the draw d2, so a particle that is large on one axis is equally
            // far along the range on the others. A system with the extra arrays but without size3D
            // gets a uniform size.
            float sy = size3D ? startSizeY.Evaluate(u, frac(d2)) : s;
            float sz = size3D ? startSizeZ.Evaluate(u, frac(d2)) : s;
            ps.size[1][i] = sy > 0.0f ? sy : 0.0f;
            ps.size[2][i] = sz > 0.0f ? sz : 0.0f;
        }
        // The sign comes from the stored seed, not from the generator, because the rotation
        // modules work it out again with the same key. Given the same threshold, start angle and
        // later spin then agree. A threshold of 0.25 turns about a quarter of the particles the
        // other way.
        const float sign = ParticleRandom01(seed, kParticleKeyRotationSign) <= randomizeRotationDirection ? -1.0f : 1.0f;
        ps.rotation[2][i] = sign * startRotation.Evaluate(u, frac(d4));
        if (ps.has3DRotation)
        {
            ps.rotation[0][i] = rotation3D ? sign * startRotationX.Evaluate(u, frac(d4)) : 0.0f;
            ps.rotation[1][i] = rotation3D ? sign * startRotationY.Evaluate(u, frac(d4)) : 0.0f;
        }
        if (ps.hasAngularVelocity)
            for (auto& a : ps.angularVelocity)
                a[i] = 0.0f;
        if (ps.hasBirthEmitterVelocity)
            for (auto& a : ps.birthEmitterVelocity)
                a[i] = 0.0f;
        ps.color[i] = color;
        if (ps.hasRotationAxis)
        {
            // A z axis as the default, for systems whose shape does not replace it in
            // PlaceParticles.
            ps.rotationAxis[0][i] = 0.0f;
            ps.rotationAxis[1][i] = 0.0f;
            ps.rotationAxis[2][i] = 1.0f;
        }
        for (int k = 0; k < ps.subEmitterCarryCount; ++k)
            ps.subEmitterCarry[k][i] = 0.0f;
    }
}

// Opens the velocity work of a step: gravity is added to the lasting velocity, and the per-step
// sums are set back to 0. It has to run before the modules that add to animatedVelocity or
// angularVelocity, or their shares would be erased.
ORVAN_PARTICLE_LOOPS void InitialModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end,
                           bool resetAngular, float dt) const
{
    const Vector3f dv = GetGravity(settings, state) * dt;
    // Compares squared length, so a change shorter than 0.0001 is dropped. Normal gravity over a
    // step of 0.02 seconds gives about 0.196, far above it.
    if (SqrMagnitude(dv) > 1e-8f)
        for (int k = 0; k < 3; ++k)
        {
            // Adding 0 changes nothing: an axis without gravity is skipped.
            if (dv[k] == 0.0f)
                continue;
            float* v = ps.velocity[k].data();
            for (size_t i = first; i < end; ++i)
                v[i] += dv[k];
        }
    // animatedVelocity belongs to one step: modules add to it anew, so a leftover would pile up
    // from step to step.
    for (int k = 0; k < 3; ++k)
        std::fill(ps.animatedVelocity[k].begin() + static_cast<ptrdiff_t>(first), ps.animatedVelocity[k].begin() + static_cast<ptrdiff_t>(end), 0.0f);
    // Without 3D rotation the loop starts at 2, since z is then the one axis in use. resetAngular
    // lets the caller keep the current spin.
    if (resetAngular && ps.hasAngularVelocity)
        for (int k = ps.has3DRotation ? 0 : 2; k < 3; ++k)
            std::fill(ps.angularVelocity[k].begin() + static_cast<ptrdiff_t>(first), ps.angularVelocity[k].begin() + static_cast<ptrdiff_t>(end), 0.0f);
}

// ---------------------------------------------------------------- shape

void ShapeModule::Validate()
{
    using particle_modules_detail::ClampFinite;
    type = std::clamp(type, 0, 14);
    placementMode = std::clamp(placementMode, 0, 2);
    // An angle of at most 90 degrees keeps the cone's sine and cosine from going negative, which
    // the direction bounds in ExpandEmissionBounds rely on.
    angle = ClampFinite(angle, 0.0f, 90.0f);
    radius = ClampFinite(radius, 0.01f, 1e30f);
    length = ClampFinite(length, 0.0f, 1e30f);
    boxX = ClampFinite(boxX, 0.0f, 1e30f);
    boxY = ClampFinite(boxY, 0.0f, 1e30f);
    boxZ = ClampFinite(boxZ, 0.0f, 1e30f);
    arc = ClampFinite(arc, 0.0f, 360.0f);
    // An offset may point either way along the normal, so it has no range; a non-finite one is
    // dropped to 0 because it would spoil every position it is added to.
    if (!std::isfinite(m_MeshNormalOffset))
        m_MeshNormalOffset = 0.0f;
}

// ---------------------------------------------------------------- mesh shapes

MeshDataSnapshot::MeshDataSnapshot(const MeshDataSnapshot& o) { Reset(o.m_Data); }

MeshDataSnapshot& MeshDataSnapshot::operator=(const MeshDataSnapshot& o)
{
    // Copying shares the mesh data by reference count; the vertices are not duplicated.
    if (this != &o)
        Reset(o.m_Data);
    return *this;
}

MeshDataSnapshot::~MeshDataSnapshot() { Reset(nullptr); }

// Swaps the held reference. The new data is taken before the old is released, because both may be
// the same object: releasing first could drop its count to 0 and destroy it while it is still
// wanted. Null simply lets go.
void MeshDataSnapshot::Reset(SharedMeshData* data)
{
    if (data)
        data->AddRef();
    if (m_Data)
        m_Data->Release();
    m_Data = data;
}

namespace particle_shape_mesh_detail
{
ColorRGBA32 ColorToBytes(const ColorRGBAf& c)
{
    // NaN counts as 0, the range is cut to 0..1, and the added 0.5 rounds to the nearest byte: 0.5
    // gives 127.5 + 0.5 = 128.
    const auto b = [](float v) { return static_cast<uint8_t>(std::min(std::max(v == v ? v : 0.0f, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// The colour of a renderer's material for a sub-mesh: "_Color", else "_TintColor", else white.
ColorRGBA32 SubMeshColor(const Renderer* renderer, int subMesh)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    // A mesh may have more sub-meshes than its renderer has materials; those past the end, like
    // empty slots, get white, which leaves the particle's colour unchanged in PlaceParticles.
    if (!renderer || subMesh >= static_cast<int>(renderer->GetMaterials().size()))
        return white;
    Material* material = renderer->GetMaterials()[static_cast<size_t>(subMesh)];
    if (!material)
        return white;
    // Function statics, so the names are looked up on the first call and the ids are reused
    // afterwards.
    static const int32_t kColor = FastPropertyName::GetOrCreate("_Color");
    static const int32_t kTint = FastPropertyName::GetOrCreate("_TintColor");
    if (material->HasProperty(kColor))
        return ColorToBytes(material->GetColor(kColor));
    if (material->HasProperty(kTint))
        return ColorToBytes(material->GetColor(kTint));
    return white;
}

// Reads three floats at a vertex. A null base yields a zero vector, which is how a mesh without
// normals passes through SampleMesh. The index is not checked here: BuildTriangleTable drops
// triangles whose indices reach past the vertex count.
Vector3f ReadVector(const uint8_t* base, uint32_t stride, uint32_t index)
{
    if (!base)
        return Vector3f(0, 0, 0);
    float v[3];
    // Copied byte by byte because the stride gives no promise that the address suits a float.
    std::memcpy(v, base + static_cast<size_t>(index) * stride, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

// Vertex v posed by the record's bones: the bone matrices summed with their weights (one bone:
// its matrix), the point and the normal carried by the sum. A bone index past the record's
// bones leaves the vertex in its bind pose.
void SkinVertex(const SkinMeshInfo& skin, uint32_t v, Vector3f& p, Vector3f& n)
{
    // Without influences or matrices, or past the record's vertices, p and n keep the values the
    // caller read from the mesh.
    if (!skin.influences || !skin.boneMatrices || v >= skin.vertexCount)
        return;
    int32_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {1, 0, 0, 0};
    int count = 1;
    // The layout of the influence array follows bonesPerVertex. A single bone has no stored
    // weight, so the defaults above stand: weight 1 and a count of 1.
    if (skin.bonesPerVertex == 4)
    {
        const BoneInfluence4& b = static_cast<const BoneInfluence4*>(skin.influences)[v];
        count = 4;
        for (int k = 0; k < 4; ++k)
            bones[k] = b.boneIndex[k], weights[k] = b.weight[k];
    }
    else if (skin.bonesPerVertex == 2)
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(skin.influences)[v];
        count = 2;
        for (int k = 0; k < 2; ++k)
            bones[k] = b.boneIndex[k], weights[k] = b.weight[k];
    }
    else
        bones[0] = static_cast<const BoneInfluence1*>(skin.influences)[v].boneIndex;
    float m[16] = {};
    for (int k = 0; k < count; ++k)
    {
        // Leaves before p or n is touched, so a bad index in the fourth bone cannot leave a
        // half-posed vertex.
        if (bones[k] < 0 || bones[k] >= skin.boneCount)
            return;
        const Matrix4x4f& bone = skin.boneMatrices[bones[k]];
        // Blending the matrices first means one transform per point. Two bones shifted by 4 and 0
        // along x, with weights 0.75 and 0.25, move the vertex by 3.
        for (int e = 0; e < 16; ++e)
            m[e] += bone[e] * weights[k];
    }
    Matrix4x4f sum;
    for (int e = 0; e < 16; ++e)
        sum[e] = m[e];
    p = sum.MultiplyPoint3(p);
    // The blended normal is not brought back to unit length here; PlaceParticles normalizes the
    // direction it ends up with.
    n = sum.MultiplyVector3(n);
}
} // namespace particle_shape_mesh_detail

// Takes over the new record and frees the old one first, so the argument must be a fresh record or
// null.
void SkinSnapshot::Reset(SkinMeshInfo* record)
{
    if (m_Record)
        FreeSkinningJob(m_Record);
    m_Record = record;
}

// Drops the mesh references and also the keys of the triangle table. With the type at -1 no real
// shape type can match, so the next PrepareMeshData with a mesh builds the table afresh.
void ShapeModule::ReleaseMeshData()
{
    m_Snapshot.Reset();
    m_Skin.Reset();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    m_TableMesh = m_TableRenderer = 0;
    m_TableType = -1;
    m_MeshBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Brings the mesh, pose and triangle table up to date for the chosen mesh shape. It must run
// before PlaceParticles, which samples what is kept here, and before ExpandEmissionBounds, which
// reads the bounds. The pose is renewed on each call with a mesh, the table only when its inputs
// changed.
void ShapeModule::PrepareMeshData(const Matrix4x4f& worldToLocal)
{
    if (!IsMeshShape())
    {
        // Leaving a mesh shape gives back the mesh data, so it is not held in memory by a system
        // that now uses a sphere.
        if (m_Snapshot.Get())
            ReleaseMeshData();
        return;
    }
    Mesh* mesh = nullptr;
    const Renderer* renderer = nullptr;
    SkinnedMeshRenderer* skinned = nullptr;
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (type == kShapeMeshRenderer)
    {
        if (MeshRenderer* r = m_MeshRenderer)
        {
            renderer = r;
            mesh = r->GetCachedMesh();
            if (mesh)
                bounds = mesh->GetLocalAABB();
        }
    }
    else if (type == kShapeSkinnedMeshRenderer)
    {
        if (SkinnedMeshRenderer* r = m_SkinnedMeshRenderer)
        {
            renderer = skinned = r;
            mesh = r->GetMesh();
            if (mesh)
                bounds = mesh->GetLocalAABB();
        }
    }
    else
    {
        mesh = m_Mesh;
        // The plain mesh shape takes the box of sub-mesh 0, unlike the renderer shapes above,
        // which take the box of the whole mesh.
        if (mesh && mesh->GetSubMeshCount() > 0)
            bounds = mesh->GetSubMesh(0).localAABB;
    }
    if (!mesh)
    {
        // No mesh, or no renderer, clears everything, so PlaceParticles finds no snapshot and
        // leaves the particles at the emitter.
        ReleaseMeshData();
        return;
    }
    // Keeps the index on an existing sub-mesh: with 3 sub-meshes, 7 becomes 2. The inner maximum
    // keeps the upper limit at 0 for a mesh without sub-meshes.
    m_MeshMaterialIndex = std::clamp(m_MeshMaterialIndex, 0, std::max(0, mesh->GetSubMeshCount() - 1));
    // -1 stands for all sub-meshes, so switching the choice off changes the key and forces a
    // rebuild.
    const int32_t subMesh = m_UseMeshMaterialIndex ? m_MeshMaterialIndex : -1;
    const bool colors = m_UseMeshColors && renderer;
    // This update's pose: the last one's record goes first (it holds the mesh's data too).
    m_Skin.Reset(skinned ? skinned->PrepareSkinForSampling(worldToLocal) : nullptr);
    // The table is reused when mesh data, mesh, shape type, sub-mesh, colour use and renderer are
    // all unchanged. The snapshot holds a reference, so while it is held the address cannot be
    // taken over by other data, and comparing pointers is enough.
    if (m_Snapshot.Get() == mesh->GetSharedMeshData() && m_TableMesh == mesh->GetInstanceID() && m_TableType == type && m_TableSubMesh == subMesh &&
        m_TableColors == colors && m_TableRenderer == (renderer ? renderer->GetInstanceID() : 0))
        return;
    m_Snapshot.Reset(mesh->GetSharedMeshData());
    m_TableMesh = mesh->GetInstanceID();
    m_TableRenderer = renderer ? renderer->GetInstanceID() : 0;
    m_TableType = type;
    m_TableSubMesh = subMesh;
    m_TableColors = colors;
    m_MeshBounds = bounds;
    BuildTriangleTable(*mesh, colors ? renderer : nullptr);
}

// Lists the usable triangles with area and material colour. Running out of triangles drops the
// snapshot too, and that is the sign PlaceParticles looks for. PrepareMeshData must have stored
// the snapshot and clamped the material index before.
void ShapeModule::BuildTriangleTable(const Mesh& mesh, const Renderer* renderer)
{
    using particle_shape_mesh_detail::ReadVector;
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    const VertexData& vd = mesh.GetVertexData();
    const uint8_t* positions = vd.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
    const uint32_t stride = positions ? vd.GetChannelStride(kShaderChannelVertex) : 0;
    const uint32_t vertexCount = vd.GetVertexCount();
    const int first = m_UseMeshMaterialIndex ? m_MeshMaterialIndex : 0;
    const int end = m_UseMeshMaterialIndex ? m_MeshMaterialIndex + 1 : mesh.GetSubMeshCount();
    std::vector<uint32_t> indices;
    // Without float positions the loop does not run, the table stays empty and the snapshot is
    // released at the end.
    for (int sm = first; sm < end && positions; ++sm)
    {
        const int topology = mesh.GetSubMesh(sm).topology;
        // Lines, points or no indices: the mesh emits nothing at all.
        if ((topology != kPrimitiveTriangles && topology != kPrimitiveTriangleStrip) || mesh.GetSubMesh(sm).indexCount == 0)
        {
            m_Triangles.clear();
            m_TotalArea = 0.0f;
            m_Snapshot.Reset();
            return;
        }
        indices.clear();
        mesh.GetTrianglesOnly(indices, sm);
        const ColorRGBA32 color = particle_shape_mesh_detail::SubMeshColor(renderer, sm);
        for (size_t k = 0; k + 2 < indices.size(); k += 3)
        {
            MeshTriangleRecord t;
            bool inRange = true;
            for (int c = 0; c < 3; ++c)
            {
                // The record keeps 16-bit corner indices, so an index has to be below the vertex
                // count and no larger than 65535. The cast in the next line may cut a larger one,
                // but such a triangle is skipped before its record is used.
                inRange = inRange && indices[k + static_cast<size_t>(c)] < vertexCount && indices[k + static_cast<size_t>(c)] <= 0xFFFFu;
                t.index[c] = static_cast<uint16_t>(indices[k + static_cast<size_t>(c)]);
            }
            if (!inRange)
                continue;
            const Vector3f p0 = ReadVector(positions, stride, t.index[0]);
            const Vector3f p1 = ReadVector(positions, stride, t.index[1]);
            const Vector3f p2 = ReadVector(positions, stride, t.index[2]);
            // Half the length of the cross product of two edges: legs of 3 and 4 at a right angle
            // give 0.5 * 12 = 6.
            const float area = 0.5f * Magnitude(Cross(p1 - p0, p2 - p0));
            // One bad position would otherwise turn the total into NaN or infinity and spoil the
            // choice among the other triangles.
            t.area = std::isfinite(area) ? area : 0.0f;
            t.color = color;
            m_TotalArea += t.area;
            m_Triangles.push_back(t);
        }
    }
    // Large triangles first, so the running sum in SampleMesh usually reaches its target after few
    // steps. The stable sort keeps equal areas in mesh order, which keeps the choice repeatable.
    std::stable_sort(m_Triangles.begin(), m_Triangles.end(), [](const MeshTriangleRecord& a, const MeshTriangleRecord& b) { return a.area > b.area; });
    if (m_Triangles.empty())
        m_Snapshot.Reset();
}

// Picks a place on the mesh and returns its point, normal and tint. Vertex mode takes a corner as
// it is. The other modes choose a triangle by area and blend its corners, and edge mode first
// pushes the weights onto one side. False means there is nothing to sample, and the outputs are
// then untouched.
bool ShapeModule::SampleMesh(Vector3f& p, Vector3f& n, ColorRGBA32& c)
{
    using particle_shape_mesh_detail::ReadVector;
    const SharedMeshData* data = m_Snapshot.Get();
    if (!data || m_Triangles.empty())
        return false;
    const VertexData& vd = data->m_VertexData;
    const uint8_t* positions = vd.GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (!positions)
        return false;
    const uint32_t ps = vd.GetChannelStride(kShaderChannelVertex);
    const uint8_t* normals = vd.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    const uint32_t ns = normals ? vd.GetChannelStride(kShaderChannelNormal) : 0;
    // No colour channel, or mesh colours off: stride 0 marks the record's colour.
    const bool byteColors = vd.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4) != nullptr;
    // Byte colours are preferred and float colours are the fallback. A null result, from a mesh
    // without colours or with the option off, sends the tint back to the triangle's material
    // colour.
    const uint8_t* colors = !m_UseMeshColors ? nullptr
                            : byteColors     ? vd.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4)
                                             : vd.GetChannelPointer(kShaderChannelColor, kChannelFormatFloat, 4);
    const uint32_t cs = colors ? vd.GetChannelStride(kShaderChannelColor) : 0;
    // Must be called only when colors is not null, as both uses below check first. Float colours
    // are converted to bytes, so both formats blend alike.
    const auto colorAt = [&](uint32_t v) {
        if (!byteColors)
        {
            float f[4];
            std::memcpy(f, colors + static_cast<size_t>(v) * cs, sizeof(f));
            return particle_shape_mesh_detail::ColorToBytes(ColorRGBAf(f[0], f[1], f[2], f[3]));
        }
        ColorRGBA32 out;
        std::memcpy(&out, colors + static_cast<size_t>(v) * cs, 4);
        return out;
    };
    // Posed by the renderer's bones when its record is of these vertices.
    const SkinMeshInfo* skin = m_Skin.Get();
    // A record with another vertex count belongs to different vertices, so its influences would
    // not fit; the bind pose is used instead.
    if (skin && skin->vertexCount != vd.GetVertexCount())
        skin = nullptr;
    const auto vertexAt = [&](uint32_t v, Vector3f& position, Vector3f& normal) {
        position = ReadVector(positions, ps, v);
        normal = ReadVector(normals, ns, v);
        if (skin)
            particle_shape_mesh_detail::SkinVertex(*skin, v, position, normal);
    };
    const size_t T = m_Triangles.size();
    if (placementMode == kPlaceOnVertex)
    {
        // A draw over all triangle corners: k = 7 means triangle 2, corner 1. A vertex shared by
        // many triangles is listed as often, so it comes up more often, and area plays no part.
        const uint64_t k = random.Next() % (3 * static_cast<uint64_t>(T));
        const MeshTriangleRecord& t = m_Triangles[static_cast<size_t>(k / 3)];
        const uint32_t v = t.index[k % 3];
        vertexAt(v, p, n);
        c = colors ? colorAt(v) : t.color;
        return true;
    }
    // A random mark within the total area; the triangle whose running sum reaches it is taken.
    // With areas 6, 3 and 1 a target of 7 passes the first (6) and stops at the second (9), so
    // larger triangles get proportionally more particles.
    const float target = (1.0f - Unit()) * m_TotalArea;
    // Triangle 0, the largest, remains the answer if float rounding keeps the sum just below the
    // target.
    size_t chosen = 0;
    float sum = 0.0f;
    for (size_t k = 0; k < T; ++k)
    {
        sum += m_Triangles[k].area;
        if (sum >= target)
        {
            chosen = k;
            break;
        }
    }
    const MeshTriangleRecord& t = m_Triangles[chosen];
    float B = Unit(), C = Unit();
    // Two free fractions cover a square; folding the far half back covers the triangle evenly. B =
    // 0.8 and C = 0.6 become 0.2 and 0.4, and the third weight is 0.4, so none is negative and the
    // sum stays 1.
    if (B + C > 1.0f)
        B = 1.0f - B, C = 1.0f - C;
    float w[3] = {B, C, 1.0f - B - C};
    if (placementMode == kPlaceOnEdge)
    {
        // Bit 0 alone decides for the first side, and bit 1 is asked only when bit 0 is clear. The
        // dropped corner's weight is shared equally by the other two: weights 0.2, 0.4, 0.4 with
        // bit 0 set become 0.4, 0, 0.6.
        const uint32_t draw = random.Next();
        const float F = 1.0f - B - C;
        if (draw & 1u)
            w[0] = B + C / 2, w[1] = 0.0f, w[2] = C / 2 + F;   // corners 0 and 2
        else if (draw & 2u)
            w[0] = B + F / 2, w[1] = C + F / 2, w[2] = 0.0f;   // corners 0 and 1
        else
            w[0] = 0.0f, w[1] = C + B / 2, w[2] = B / 2 + F;   // corners 1 and 2
    }
    p = Vector3f(0, 0, 0);
    n = Vector3f(0, 0, 0);
    float rgba[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        Vector3f pk, nk;
        vertexAt(t.index[k], pk, nk);
        // Position, normal and colour use the same weights, so they belong to the same spot on the
        // triangle.
        p += pk * w[k];
        n += nk * w[k];
        if (colors)
        {
            const ColorRGBA32 ck = colorAt(t.index[k]);
            rgba[0] += ck.r / 255.0f * w[k], rgba[1] += ck.g / 255.0f * w[k], rgba[2] += ck.b / 255.0f * w[k], rgba[3] += ck.a / 255.0f * w[k];
        }
    }
    c = colors ? particle_shape_mesh_detail::ColorToBytes(ColorRGBAf(rgba[0], rgba[1], rgba[2], rgba[3])) : t.color;
    return true;
}

// Gives new particles a point and a direction from the shape, both in emitter space, then carries
// them into the simulation space. It depends on InitialModule::Start having run: the point is
// added to the stored origin, and the length of the stored velocity is kept as the speed.
void ShapeModule::PlaceParticles(const ParticleSystemRunState& state, ParticleArrays& ps, const Matrix4x4f& m, size_t first)
{
    using particle_modules_detail::kTwoPi;
    // Degrees to radians; the sine and cosine serve the cone shapes. An angle of 30 gives about
    // 0.524 radians, a sine of 0.5 and a cosine of 0.866.
    const float alpha = angle / 360.0f * kTwoPi;
    const float sa = std::sin(alpha), ca = std::cos(alpha);
    const float R = radius, L = length;
    const bool meshShape = IsMeshShape();
    // Mesh shapes without mesh data leave the initial module's start as it is.
    if (meshShape && (!m_Snapshot.Get() || m_Triangles.empty()))
        return;
    for (size_t i = first; i < ps.Count(); ++i)
    {
        Vector3f p(0, 0, 0), d(0, 0, 1);
        // Shapes that treat a random direction in their own way clear this copy, so the general
        // step after the switch does not overwrite their result.
        bool randomFlag = randomDirection;
        if (meshShape)
        {
            ColorRGBA32 tint(255, 255, 255, 255);
            if (!SampleMesh(p, d, tint))
                return;
            // The offset uses the normal as sampled, before the direction is normalized further
            // down, so a blended normal shorter than 1 shifts the point a little less.
            p += d * m_MeshNormalOffset;
            ColorRGBA32& c = ps.color[i];
            // Multiplies bytes without a division. The added 1 makes a tint of 255 leave the
            // colour as it is, and 200 with a tint of 127 gives 200 * 128 / 256 = 100.
            c = ColorRGBA32(static_cast<uint8_t>((c.r * (tint.r + 1)) >> 8), static_cast<uint8_t>((c.g * (tint.g + 1)) >> 8),
                            static_cast<uint8_t>((c.b * (tint.b + 1)) >> 8), static_cast<uint8_t>((c.a * (tint.a + 1)) >> 8));
        }
        else
        {
        const auto sphere = [&](bool surface) {
            // Equal steps in z cover equal areas of a sphere, so an even z with an even angle
            // gives no crowding at the poles.
            const float z = 1.0f - 2.0f * Unit();
            const float th = kTwoPi * (1.0f - Unit());
            // Volume grows with the cube of the radius, so the cube root spreads the points
            // evenly; without it they would gather at the centre.
            const float s = surface ? 1.0f : std::cbrt(Unit());
            const float rr = std::sqrt(std::max(0.0f, 1.0f - z * z));
            p = Vector3f(rr * std::cos(th), rr * std::sin(th), z) * (R * s);
            d = p;
        };
        switch (type)
        {
            case kShapeSphere: sphere(false); break;
            case kShapeSphereSurface: sphere(true); break;
            case kShapeHemisphere:
                sphere(false);
                // Folds the lower half up. The direction has to be taken again from p, because the
                // one set in the lambda still points downwards.
                p.z = std::fabs(p.z);
                d = p;
                break;
            case kShapeHemisphereSurface:
                sphere(true);
                p.z = std::fabs(p.z);
                d = p;
                break;
            case kShapeCone:
            {
                const float th = kTwoPi * (1.0f - Unit());
                // Area grows with the square of the radius, so the square root spreads the points
                // evenly over the disc.
                const float r = std::sqrt(1.0f - Unit());
                p = Vector3f(r * std::cos(th), r * std::sin(th), 0.0f) * R;
                // The tilt grows with the distance from the axis: a particle in the middle goes
                // straight along z, one on the rim leans out by the full angle.
                d = Vector3f(sa * r * std::cos(th), sa * r * std::sin(th), ca);
                if (randomDirection)
                {
                    // A second point on the disc gives the direction, so it is independent of the
                    // position but still lies inside the cone. The general random direction would
                    // leave the cone, hence the cleared flag.
                    const float th2 = kTwoPi * (1.0f - Unit());
                    const float r2 = std::sqrt(1.0f - Unit());
                    d = Vector3f(sa * r2 * std::cos(th2), sa * r2 * std::sin(th2), ca);
                }
                randomFlag = false;
                break;
            }
            case kShapeBox:
            {
                const float a = Unit(), b = Unit(), c = Unit();
                // Centred on the origin: with a boxX of 4, a fraction of 0.25 gives x = 1.
                p = Vector3f(boxX * (0.5f - a), boxY * (0.5f - b), boxZ * (0.5f - c));
                d = Vector3f(0, 0, 1);
                break;
            }
            case kShapeConeRim:
            {
                const float th = kTwoPi * (1.0f - Unit());
                float c = std::cos(th), s = std::sin(th);
                const float l = std::sqrt(c * c + s * s);
                if (l > 0.00001f)
                    c /= l, s /= l;
                else
                    c = s = 0.0f;
                p = Vector3f(c, s, 0.0f) * R;
                d = Vector3f(sa * c, sa * s, ca);
                if (randomDirection)
                {
                    const float th2 = kTwoPi * (1.0f - Unit());
                    const float r2 = std::sqrt(1.0f - Unit());
                    d = Vector3f(sa * r2 * std::cos(th2), sa * r2 * std::sin(th2), ca);
                }
                randomFlag = false;
                break;
            }
            case kShapeConeVolume:
            case kShapeConeVolumeRim:
            {
                const float th = kTwoPi * (1.0f - Unit());
                float c = std::cos(th), s = std::sin(th), r = 1.0f;
                if (type == kShapeConeVolume)
                    r = std::sqrt(1.0f - Unit());
                else
                {
                    const float l = std::sqrt(c * c + s * s);
                    c = l > 0.00001f ? c / l : 0.0f;
                    s = l > 0.00001f ? s / l : 0.0f;
                }
                d = Vector3f(sa * r * c, sa * r * s, ca);
                p = Vector3f(r * c, s * r, 0.0f) * R;
                // Moves the point along its own direction by up to the cone's length. d is shorter
                // than 1 for inner particles, so the distance is divided by its length to be a
                // true distance. The random flag stays as set, so a random direction is applied
                // after this placement.
                const float dl = Magnitude(d);
                const float along = L * Unit();
                if (dl > 0.00001f)
                    p += d * (along / dl);
                break;
            }
            case kShapeCircle:
            {
                // Scales the turn to the arc: 90 degrees limits the angle to a quarter circle.
                const float th = (arc / 360.0f * kTwoPi) * (1.0f - Unit());
                const float u2 = Unit();
                // The radius runs evenly from the rim down to almost 0, so the disc is denser near
                // its centre. The tiny inner radius keeps p, which is also the direction, from
                // being exactly zero.
                const float rho = R * (1.0f - u2) + 0.00001f * u2;
                p = Vector3f(rho * std::cos(th), rho * std::sin(th), 0.0f);
                d = p;
                break;
            }
            case kShapeCircleRim:
            {
                const float th = (arc / 360.0f * kTwoPi) * (1.0f - Unit());
                p = Vector3f(std::cos(th), std::sin(th), 0.0f) * R;
                d = p;
                break;
            }
            // The line shape: points spread along x from -R to R, all heading along y.
            default:
                p = Vector3f(R * (1.0f - 2.0f * Unit()), 0.0f, 0.0f);
                d = Vector3f(0, 1, 0);
                break;
        }
        }
        // Replaces the direction by an even one over the whole sphere; the position stays where
        // the shape put it.
        if (randomFlag)
        {
            const float z = 1.0f - 2.0f * Unit();
            const float th = kTwoPi * (1.0f - Unit());
            const float rr = std::sqrt(std::max(0.0f, 1.0f - z * z));
            d = Vector3f(rr * std::cos(th), rr * std::sin(th), z);
        }
        // Several shapes use the position as direction, with a length of up to R, so it is
        // normalized here or the speed would grow with the distance from the centre.
        const float dl = Magnitude(d);
        d = dl > 0.00001f ? d / dl : Vector3f(0, 0, 0);
        // The emitter's scale acts on the place only; it is applied before the matrix and leaves
        // the direction alone.
        p = Scale(p, state.emitterScale);
        const Vector3f q = m.MultiplyVector3(p);
        // Reads the speed before the velocity is overwritten. The vector stored so far gives its
        // length and nothing else.
        const float speed = std::sqrt(ps.velocity[0][i] * ps.velocity[0][i] + ps.velocity[1][i] * ps.velocity[1][i] + ps.velocity[2][i] * ps.velocity[2][i]);
        const Vector3f v = m.MultiplyVector3(d * speed);
        for (int k = 0; k < 3; ++k)
        {
            // Position is added because Start stored the emitter's origin, while m turns p as a
            // vector without translation. Velocity is replaced.
            ps.position[k][i] += q[k];
            ps.velocity[k][i] = v[k];
        }
        if (ps.hasRotationAxis)
        {
            // A horizontal axis at right angles to the direction: heading along y gives (-1, 0,
            // 0). A direction close to z leaves almost nothing, so the position is tried next and
            // the y axis is the last resort.
            Vector3f axis(-d.y, d.x, 0.0f);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(-q.y, q.x, 0.0f);
            axis = SqrMagnitude(axis) <= 0.01f ? Vector3f(0, 1, 0) : Normalize(axis);
            for (int k = 0; k < 3; ++k)
                ps.rotationAxis[k][i] = axis[k];
        }
    }
}

// Finds the box that particles can reach from the shape: lo and hi receive the spawn box, dmin and
// dmax the range of directions, and the two are combined with the travel distances. Mesh shapes
// use the box PrepareMeshData stored.
void ShapeModule::ExpandEmissionBounds(Vector3f& lo, Vector3f& hi, const Vector3f& scale, float nearTravel, float farTravel) const
{
    const float alpha = angle / 360.0f * particle_modules_detail::kTwoPi;
    const float sa = std::sin(alpha);
    const float R = radius;
    // Without a narrower rule in the switch, a direction may point anywhere, which is what round
    // shapes and mesh normals need.
    Vector3f dmin(-1, -1, -1), dmax(1, 1, 1);
    switch (type)
    {
        case kShapeSphere:
        case kShapeSphereSurface: lo = Vector3f(-R, -R, -R), hi = Vector3f(R, R, R); break;
        case kShapeHemisphere:
        case kShapeHemisphereSurface:
            lo = Vector3f(-R, -R, 0), hi = Vector3f(R, R, R);
            dmin = Vector3f(-1, -1, 0);
            break;
        case kShapeCone:
        case kShapeConeRim:
            lo = Vector3f(-R, -R, 0), hi = Vector3f(R, R, 0);
            dmin = Vector3f(-sa, -sa, 0), dmax = Vector3f(sa, sa, 1);
            break;
        case kShapeBox:
            lo = Vector3f(-boxX, -boxY, -boxZ) * 0.5f, hi = Vector3f(boxX, boxY, boxZ) * 0.5f;
            dmin = Vector3f(0, 0, 0), dmax = Vector3f(0, 0, 1);
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeRim:
        {
            // The far end of the cone is wider than its base: radius 1, length 5 and 30 degrees
            // give 1 + 5 * 0.5 = 3.5 sideways and about 4.33 along z.
            const float E = R + length * sa;
            lo = Vector3f(-E, -E, 0), hi = Vector3f(E, E, length * std::cos(alpha));
            dmin = Vector3f(-sa, -sa, 0), dmax = Vector3f(sa, sa, 1);
            break;
        }
        case kShapeCircle:
        // Flat shapes get a depth of 0.1 to each side, so their box is never without volume before
        // scaling.
        case kShapeCircleRim: lo = Vector3f(-R, -R, -0.1f), hi = Vector3f(R, R, 0.1f); break;
        case kShapeLine:
            lo = Vector3f(-R, -0.1f, -0.1f), hi = Vector3f(R, 0.1f, 0.1f);
            dmin = Vector3f(0, 0, 0), dmax = Vector3f(0, 1, 0);
            break;
        default:
            lo = m_MeshBounds.GetMin(), hi = m_MeshBounds.GetMax();
            break;
    }
    lo = Scale(lo, scale);
    hi = Scale(hi, scale);
    // The two flat cones are left out because their random directions stay within the cone, as
    // PlaceParticles shows; the other shapes may send particles anywhere. With both signs
    // possible, the travel distances count by size alone.
    if (randomDirection && type != kShapeCone && type != kShapeConeRim)
    {
        dmin = Vector3f(-1, -1, -1), dmax = Vector3f(1, 1, 1);
        nearTravel = std::fabs(nearTravel);
        farTravel = std::fabs(farTravel);
    }
    for (int k = 0; k < 3; ++k)
    {
        // The lowest of the spawn box, the box moved by the far travel, and the near travel
        // measured from the emitter's origin. With a low side of -1, a direction of -1 and a far
        // travel of 10, the side moves to -11.
        lo[k] = std::min({lo[k], lo[k] + dmin[k] * farTravel, dmin[k] * nearTravel, dmax[k] * nearTravel});
        hi[k] = std::max({hi[k], hi[k] + dmax[k] * farTravel, dmin[k] * nearTravel, dmax[k] * nearTravel});
    }
}

// ---------------------------------------------------------------- emission

EmissionModule::EmissionModule() { enabled = true; }

void EmissionModule::CheckConsistency()
{
    // A negative or non-finite rate means no emission. Burst times are treated the same way.
    rate.scalar = std::isfinite(rate.scalar) ? std::max(rate.scalar, 0.0f) : 0.0f;
    rate.RebuildCubic();
    for (int i = 0; i < BurstCount(); ++i)
    {
        burstTime[i] = std::isfinite(burstTime[i]) ? std::max(burstTime[i], 0.0f) : 0.0f;
        // Raises the maximum to the minimum, so a burst's range is never reversed after this call.
        burstMaxCount[i] = std::max(burstMinCount[i], burstMaxCount[i]);
    }
}

// The rate at cycle position u, with r choosing between minimum and maximum. Random constants are
// read from the first key of each curve times the scalar, and a curve without keys counts as 0.
// Maximum 20, minimum 10 and r = 0.25 give 5 + 7.5 = 12.5.
float EmissionModule::RateAt(float u, float r) const
{
    switch (rate.minMaxState)
    {
        case kMMConstant: return rate.scalar;
        case kMMRandomConstants:
        {
            const float mx = rate.maxCurve.GetKeyCount() ? rate.maxCurve.GetKey(0).value * rate.scalar : 0.0f;
            const float mn = rate.minCurve.GetKeyCount() ? rate.minCurve.GetKey(0).value * rate.scalar : 0.0f;
            return r * mx + (1.0f - r) * mn;
        }
        default: return rate.Evaluate(u, r);
    }
}

// Adds up the bursts that fall into a stretch of time. The start is included and the end is not,
// so a burst at 1.0 belongs to the step from 1.0 to 1.1 and not to the one ending at 1.0; touching
// steps count it once.
int32_t EmissionModule::CountBursts(float start, float end)
{
    int32_t total = 0;
    for (int i = 0; i < BurstCount(); ++i)
    {
        if (!(start <= burstTime[i] && burstTime[i] < end))
            continue;
        const int32_t c = std::max(burstMinCount[i], 0), m = std::max(burstMaxCount[i], 0);
        // The draw starts at the minimum and stops one short of the maximum: 10 and 13 give 10, 11
        // or 12. Equal counts take no draw, which also avoids a remainder by 0.
        if (c < m)
            total += c + static_cast<int32_t>(random.Next() % static_cast<uint32_t>(m - c));
        else if (c > m)
            total += c - static_cast<int32_t>(random.Next() % static_cast<uint32_t>(c - m));
        else
            total += c;
    }
    return total;
}

// Works out how many particles a step emits. The rate gives a fractional amount, whose remainder
// waits in state.carry for the next step; bursts are added to total but not to rateCount, so the
// caller can tell the two apart. t1 below t0 means the cycle has wrapped.
void EmissionModule::ComputeEmission(EmissionState& state, int64_t& total, int64_t& rateCount, const Vector3f& emitterVelocity, float t0, float t1,
                                     float dt, float duration)
{
    const float r = random.Next01();
    float amount = 0.0f;
    const float a = std::max(t0, 0.0f), b = std::max(t1, 0.0f);
    // Emission by distance: the rate counts per unit travelled. A rate of 10 at speed 3 over 0.1
    // seconds gives 3 particles, and an emitter at rest gives none.
    if (m_Type == 1)
        amount = std::max(RateAt(t1 / duration, r), 0.0f) * dt * Magnitude(emitterVelocity);
    else if (b < a)
        amount = std::max(RateAt(b / duration, r), 0.0f) * b + std::max(RateAt(1.0f, r), 0.0f) * (duration - a);
    else
        amount = std::max(RateAt(b / duration, r), 0.0f) * (b - a);
    if (!std::isfinite(amount))
        amount = 0.0f;
    // The share of the step between two rate particles: an amount of 4 gives 0.25. Small amounts
    // get 1, so the division never meets 0.
    state.gap = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    // Carrying the remainder keeps slow rates exact: 0.4 a step gives sums of 0.4, 0.8 and 1.2, so
    // the third step emits one and 0.2 is left.
    const float sum = amount + state.carry;
    // Counts beyond what a system can hold are never useful; the cap keeps the cast defined.
    // Steps that add up to a whole second in float arithmetic may fall a rounding short of
    // the whole count: a particle due within 1e-4 of a step's end is emitted in it.
    const float whole = std::floor(std::min(sum, 1e9f) + 1e-4f);
    // The 1e-4 above can lift the whole count just past the sum; the difference is then negative
    // and is taken as 0.
    state.carry = std::max(sum - whole, 0.0f);
    total = rateCount = static_cast<int64_t>(whole);
    // Distance emission ends here: its bursts are not counted.
    if (m_Type == 1)
        return;
    float end = b;
    if (b < a)
    {
        // After a wrap the bursts at the start of the new cycle are counted first and the tail of
        // the old one below. The tail's end is pushed slightly past the duration, so a burst set
        // exactly at the end is still included.
        total += CountBursts(0.0f, b);
        end = duration + 1e-4f;
    }
    total += CountBursts(a, end);
}

// The largest number of burst particles alive at once within a cycle. For each burst it adds those
// that follow within one lifetime, the limit included. Three bursts of 30 at 0, 1 and 2 seconds
// with a lifetime of 1 give 60.
int64_t EmissionModule::MaxBurstParticles(float lifetime) const
{
    int64_t best = 0;
    for (int i = 0; i < BurstCount(); ++i)
    {
        int64_t sum = 0;
        for (int j = i; j < BurstCount(); ++j)
        {
            // Leaving at the first later burst relies on the burst times being in ascending order.
            if (burstTime[j] > burstTime[i] + lifetime)
                break;
            // The larger of the two counts, so the result stays an upper bound whatever
            // CountBursts draws.
            sum += std::max(burstMinCount[j], burstMaxCount[j]);
        }
        best = std::max(best, sum);
    }
    return best;
}

// ---------------------------------------------------------------- colour, size, sheet

SizeModule::SizeModule()
{
    for (MinMaxCurve* c : {&curve, &y, &z})
        c->minMaxState = kMMCurve;
}

namespace particle_modules_detail
{
// Shared by size over life and size by speed; t turns a particle index into the curve position.
// Sizes are multiplied in place, so the caller must have filled them with the base sizes, and
// several modules can act one after another.
template <class Curves, class Time>
void ApplySize(const Curves& m, const ParticleArrays& ps, float* sizes[3], size_t count, uint32_t key, const Time& t)
{
    const int axes = ps.has3DSize ? 3 : 1;
    // Without separate axes, the first curve serves y and z as well, so a particle with 3D size
    // keeps its proportions.
    const MinMaxCurve* curves[3] = {&m.curve, m.separateAxes ? &m.y : &m.curve, m.separateAxes ? &m.z : &m.curve};
    for (size_t i = 0; i < count; ++i)
    {
        // One random fraction for the three axes, drawn from seed and key, so the axes vary
        // together and the size does not flicker between steps.
        const float r = ParticleRandom01(ps.randomSeed[i], key);
        for (int k = 0; k < axes; ++k)
        {
            const float v = curves[k]->Evaluate(t(i), r);
            // Negative and NaN results become 0: a particle can vanish but cannot turn inside out.
            sizes[k][i] *= v > 0.0f ? v : 0.0f;
        }
    }
}

// Maps a speed onto the 0..1 axis of a by-speed curve. Speeds outside the range take the value at
// the nearest end.
float SpeedT(const ParticleArrays& ps, size_t i, const SpeedRange& range)
{
    const float v = Magnitude(ps.Velocity(i)) * range.scale + range.offset;
    return std::min(std::max(v, 0.0f), 1.0f);
}
} // namespace particle_modules_detail

void SizeModule::Apply(const ParticleArrays& ps, float* sizes[3], size_t count) const
{
    // Age is kept in percent of the lifetime, so 50 becomes 0.5 on the curve.
    particle_modules_detail::ApplySize(*this, ps, sizes, count, kParticleKeySize, [&ps](size_t i) { return ps.agePercent[i] * 0.01f; });
}

SizeBySpeedModule::SizeBySpeedModule()
{
    for (MinMaxCurve* c : {&curve, &y, &z})
        c->minMaxState = kMMCurve;
}

void SizeBySpeedModule::Apply(const ParticleArrays& ps, float* sizes[3], size_t count) const
{
    const SpeedRange range(rangeX, rangeY);
    particle_modules_detail::ApplySize(*this, ps, sizes, count, kParticleKeySizeBySpeed,
                                       [&ps, &range](size_t i) { return particle_modules_detail::SpeedT(ps, i, range); });
}

void ColorModule::Apply(const ParticleArrays& ps, ColorRGBA32* colors, size_t count) const
{
    // Multiplies into the colour already there, so the start colour and the other colour module
    // both keep their effect.
    for (size_t i = 0; i < count; ++i)
        colors[i] = MultiplyParticleColor(colors[i], gradient.Evaluate(ps.agePercent[i] * 0.01f, ParticleRandomByte(ps.randomSeed[i], kParticleKeyColor)));
}

void ColorBySpeedModule::Apply(const ParticleArrays& ps, ColorRGBA32* colors, size_t count) const
{
    // The same product as in ColorModule, but the gradient is read by speed and the random byte
    // uses its own key, so the two modules do not pick matching blends.
    const SpeedRange range(rangeX, rangeY);
    for (size_t i = 0; i < count; ++i)
        colors[i] = MultiplyParticleColor(colors[i], gradient.Evaluate(particle_modules_detail::SpeedT(ps, i, range),
                                                                       ParticleRandomByte(ps.randomSeed[i], kParticleKeyColorBySpeed)));
}

UVModule::UVModule()
{
    frameOverTime.minMaxState = kMMCurve;
    // Kept just below 1 because ComputeSheetPositions drops the whole part: a value of exactly 1
    // would jump from the last frame back to the first.
    frameOverTime.scalar = 0.9999f;
    SetRampCurve(frameOverTime.maxCurve);
    SetRampCurve(frameOverTime.minCurve);
    frameOverTime.RebuildCubic();
}

void UVModule::Validate()
{
    animationType = std::clamp(animationType, 0, 1);
    if (tilesX < 2)
        tilesX = 1;
    if (tilesY < 2)
        tilesY = 1;
    // The geometry packs the tile counts into 14 bits each.
    tilesX = std::min(tilesX, 16383);
    tilesY = std::min(tilesY, 16383);
    // A fractional cycle count is cut to a whole one, so 3.7 becomes 3, and a non-finite one
    // becomes 1. Anything below 2 is set to 1 afterwards, so the count is at least one full run.
    cycles = std::isfinite(cycles) ? std::trunc(std::min(cycles, 1e6f)) : 1.0f;
    if (cycles < 2.0f)
        cycles = 1.0f;
    // Depends on tilesY being settled above; a sheet with a single row has only row 0.
    rowIndex = tilesY < 2 ? 0 : std::clamp(rowIndex, 0, tilesY - 1);
    particle_modules_detail::ClampScalar(frameOverTime, 0.0f, 0.9999f);
    particle_modules_detail::ClampScalar(startFrame, 0.0f, 0.9999f);
}

// Writes a position from 0 to 1 over the whole sheet for each particle. Both random fractions come
// from the particle's seed, so its start frame and its path through the frames hold for life.
void UVModule::ComputeSheetPositions(const ParticleArrays& ps, float* out, size_t count) const
{
    // The share of the sheet one row takes: 4 by 2 tiles give 1/8 * 4 = 0.5.
    const float h = (1.0f / static_cast<float>(tilesY * tilesX)) * static_cast<float>(tilesX);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t seed = ps.randomSeed[i];
        const float s = startFrame.Evaluate(0.0f, ParticleRandom01(seed, kParticleKeyStartFrame));
        const float f = frameOverTime.Evaluate(ps.agePercent[i] * 0.01f, ParticleRandom01(seed, kParticleKeyFrameOverTime));
        // Start offset plus the run through the frames, with the whole part removed to loop: 0.25
        // + 2 * 0.6 = 1.45 becomes 0.45.
        float a = s + cycles * f;
        a = a - std::floor(a);
        if (animationType == 0)
            out[i] = a;
        else
        {
            // In row mode the position is squeezed into one row. A random row is taken from the
            // seed, so a particle does not change rows between steps.
            const float row = randomRow ? std::floor(static_cast<float>(tilesY) * ParticleRandom01(seed, kParticleKeySheetRow))
                                        : std::floor(static_cast<float>(tilesY) * (h * static_cast<float>(rowIndex)));
            const float r = h * row;
            // Blends from the row's start to its end: row 1 of 2 at 0.45 gives 0.5 * 0.55 + 1 *
            // 0.45 = 0.725.
            out[i] = r * (1.0f - a) + (r + h) * a;
        }
    }
}

// ---------------------------------------------------------------- rotation

RotationModule::RotationModule() = default;
RotationBySpeedModule::RotationBySpeedModule() = default;

namespace particle_modules_detail
{
// value, or minus it where the particle's rotation-sign draw lies at or below threshold.
ORVAN_PARTICLE_LOOPS void AddSignedConstant(const uint32_t* seeds, float* out, size_t first, size_t end, float threshold, float value)
{
    for (size_t i = first; i < end; ++i)
    {
        // ParticleRandom01(seed, kParticleKeyRotationSign), spelled out so that the loop vectorizes.
        const uint32_t x = seeds[i] + kParticleKeyRotationSign;
        // These steps have to match ParticleRandom01, or particles under a constant spin would
        // take another sign than AddAngular's curve path and InitialModule::Start give them. The
        // unsigned products are meant to wrap.
        const uint32_t y = x * 1812433253u + 1u;
        const uint32_t z = y * 1812433253u + 1u;
        const uint32_t w = z * 1812433253u + 1u;
        const uint32_t t = x ^ (x << 11);
        const uint32_t bits = w ^ (w >> 19) ^ t ^ (t >> 8);
        const float r = static_cast<float>(bits & 0x7FFFFFu) * 1.1920930376e-07f;
        out[i] += (threshold < r ? 1.0f : -1.0f) * value;
    }
}

// Common body of the two rotation modules: adds a signed spin to angularVelocity, which
// InitialModule::Update clears beforehand when asked to. Constant curves take a quick path, while
// other modes are evaluated per particle by age or speed.
template <class M>
void AddAngular(const M& m, ParticleArrays& ps, size_t first, size_t end, float threshold, uint32_t key, bool bySpeed, float rx, float ry)
{
    if (!ps.hasAngularVelocity)
        return;
    const MinMaxCurve* curves[3] = {&m.x, &m.y, &m.curve};
    // Axis 2 is the ordinary spin and uses the main curve. x and y join in when the module has
    // separate axes and the system stores them.
    const int firstAxis = m.separateAxes && ps.has3DRotation ? 0 : 2;
    const SpeedRange range(rx, ry);
    bool allConstant = true, anyRandom = false;
    for (int k = firstAxis; k < 3; ++k)
    {
        allConstant = allConstant && curves[k]->minMaxState == kMMConstant;
        anyRandom = anyRandom || curves[k]->minMaxState == kMMRandomCurves || curves[k]->minMaxState == kMMRandomConstants;
    }
    // Constants depend on neither age, speed nor blend, so the sign is all that differs between
    // particles and a plain loop is enough.
    if (allConstant)
    {
        for (int k = firstAxis; k < 3; ++k)
            AddSignedConstant(ps.randomSeed.data(), ps.angularVelocity[k].data(), first, end, threshold, curves[k]->scalar);
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t seed = ps.randomSeed[i];
        // The same draw as the start rotation's sign in Start, so a particle turned the other way
        // at birth also spins the other way.
        const float sign = threshold < ParticleRandom01(seed, kParticleKeyRotationSign) ? 1.0f : -1.0f;
        // The blend factor matters to the random modes only.
        const float b = anyRandom ? ParticleRandom01(seed, key) : 0.0f;
        const float t = bySpeed ? SpeedT(ps, i, range) : ps.agePercent[i] * 0.01f;
        for (int k = firstAxis; k < 3; ++k)
            ps.angularVelocity[k][i] += sign * curves[k]->Evaluate(t, b);
    }
}
} // namespace particle_modules_detail

void RotationModule::Update(ParticleArrays& ps, size_t first, size_t end, float threshold) const
{
    particle_modules_detail::AddAngular(*this, ps, first, end, threshold, kParticleKeyRotation, false, 0.0f, 1.0f);
}

void RotationBySpeedModule::Update(ParticleArrays& ps, size_t first, size_t end, float threshold) const
{
    // The same work as in RotationModule, but read by speed within the module's range and with its
    // own random key.
    particle_modules_detail::AddAngular(*this, ps, first, end, threshold, kParticleKeyRotationBySpeed, true, rangeX, rangeY);
}

// ---------------------------------------------------------------- velocity and force

ORVAN_PARTICLE_LOOPS void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first,
                            size_t end) const
{
    Matrix4x4f m = Matrix4x4f::identity; // set by SpaceMatrix when it converts
    const bool convert = particle_modules_detail::SpaceMatrix(settings, state, inWorldSpace, m);
    // All three must be constant: the vector is then converted once and added in plain loops.
    if (x.minMaxState == kMMConstant && y.minMaxState == kMMConstant && z.minMaxState == kMMConstant)
    {
        // One vector for every particle: the random fractions play no part.
        Vector3f v(x.scalar, y.scalar, z.scalar);
        if (convert)
            v = particle_modules_detail::Rotate(m, v);
        for (int k = 0; k < 3; ++k)
        {
            float* a = ps.animatedVelocity[k].data();
            for (size_t i = first; i < end; ++i)
                a[i] += v[k];
        }
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        // The velocity goes into animatedVelocity, not into the lasting velocity, so it holds for
        // this step and does not build up with time.
        float r[3];
        particle_modules_detail::AxisFractions(ps.randomSeed[i], kParticleKeyVelocity, r);
        const float t = ps.agePercent[i] * 0.01f;
        Vector3f v(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (convert)
            v = particle_modules_detail::Rotate(m, v);
        for (int k = 0; k < 3; ++k)
            ps.animatedVelocity[k][i] += v[k];
    }
}

void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end,
                         float dt)
{
    Matrix4x4f m = Matrix4x4f::identity; // set by SpaceMatrix when it converts
    const bool convert = particle_modules_detail::SpaceMatrix(settings, state, inWorldSpace, m);
    for (size_t i = first; i < end; ++i)
    {
        float r[3];
        // Fresh draws make the force jitter from step to step and advance the module's generator,
        // which is why this method is not const. The other branch gives the particle the same
        // fractions for life.
        if (randomizePerFrame)
            for (float& f : r)
                f = random.Next01();
        else
            particle_modules_detail::AxisFractions(ps.randomSeed[i], kParticleKeyForce, r);
        const float t = ps.agePercent[i] * 0.01f;
        Vector3f f(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (convert)
            f = particle_modules_detail::Rotate(m, f);
        for (int k = 0; k < 3; ++k)
            ps.velocity[k][i] += f[k] * dt;
    }
}

// ---------------------------------------------------------------- inherit velocity, wind, velocity limit

void InheritVelocityModule::Validate()
{
    // NaN has to be replaced first, because ClampScalar would turn it into the lower limit, a
    // strong backward velocity, and not into none.
    if (!(m_Curve.scalar == m_Curve.scalar))
        m_Curve.scalar = 0.0f;
    particle_modules_detail::ClampScalar(m_Curve, -100000.0f, 100000.0f);
    // Any stored value other than the current mode is read as the initial mode.
    m_Mode = m_Mode == kInheritVelocityCurrent ? kInheritVelocityCurrent : kInheritVelocityInitial;
}

// Tells whether the emitter velocity at birth must be stored per particle. Constants are settled
// once in OnBirth; a curve changes with age and needs the birth value again in each step.
bool InheritVelocityModule::NeedsBirthVelocity(const ParticleSystemSettings& settings) const
{
    return enabled && !settings.moveWithTransform && m_Mode == kInheritVelocityInitial &&
           (m_Curve.minMaxState == kMMCurve || m_Curve.minMaxState == kMMRandomCurves);
}

void InheritVelocityModule::OnBirth(const ParticleSystemSettings& settings, ParticleArrays& ps, size_t first, size_t end,
                                    const Vector3f& emitterVelocity) const
{
    // A local-space system carries its particles along already.
    if (!enabled || settings.moveWithTransform || m_Mode != kInheritVelocityInitial)
        return;
    if (m_Curve.minMaxState == kMMConstant || m_Curve.minMaxState == kMMRandomConstants)
    {
        // Constant modes are done here for good: the share goes into the lasting velocity, and
        // Update skips them. An emitter speed of 4 with a factor of 0.5 leaves the particle 2 to
        // keep.
        for (size_t i = first; i < end; ++i)
        {
            const float k = m_Curve.Evaluate(0.0f, ParticleRandom01(ps.randomSeed[i], kParticleKeyInheritVelocity));
            for (int a = 0; a < 3; ++a)
                ps.velocity[a][i] += emitterVelocity[a] * k;
        }
        return;
    }
    // For curve modes the birth velocity is only noted down; Update scales it by the curve as the
    // particle ages.
    if (ps.hasBirthEmitterVelocity)
        for (int a = 0; a < 3; ++a)
            std::fill(ps.birthEmitterVelocity[a].begin() + static_cast<ptrdiff_t>(first), ps.birthEmitterVelocity[a].begin() + static_cast<ptrdiff_t>(end),
                      emitterVelocity[a]);
}

void InheritVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first,
                                   size_t end) const
{
    if (settings.moveWithTransform)
        return;
    const bool current = m_Mode == kInheritVelocityCurrent;
    // One velocity for the whole range: the emitter's present one times the factor, added for this
    // step so particles follow changes of the emitter.
    if (current && m_Curve.minMaxState == kMMConstant)
    {
        const Vector3f v = state.emitterVelocity * m_Curve.scalar;
        for (int a = 0; a < 3; ++a)
        {
            float* out = ps.animatedVelocity[a].data();
            for (size_t i = first; i < end; ++i)
                out[i] += v[a];
        }
        return;
    }
    // In the initial mode constants were applied at birth, so adding them here would count them
    // twice. Without the stored birth velocities there is nothing to scale.
    if (!current && (m_Curve.minMaxState == kMMConstant || m_Curve.minMaxState == kMMRandomConstants || !ps.hasBirthEmitterVelocity))
        return;
    for (size_t i = first; i < end; ++i)
    {
        const float k = m_Curve.Evaluate(ps.agePercent[i] * 0.01f, ParticleRandom01(ps.randomSeed[i], kParticleKeyInheritVelocity));
        for (int a = 0; a < 3; ++a)
            ps.animatedVelocity[a][i] += (current ? state.emitterVelocity[a] : ps.birthEmitterVelocity[a][i]) * k;
    }
}

// Takes one reading of the wind zones for a given time; Update then works from this list alone. It
// must be called again when zones move or time goes on, since the strength includes the pulse.
void ExternalForcesModule::SampleWindZones(float windTime)
{
    m_Zones.clear();
    ForEachWindZone([&](const WindZoneRecord& zone) {
        const GameObject* go = PPtr<GameObject>::FromInstanceID(zone.gameObject);
        const Transform* t = go ? go->GetTransform() : nullptr;
        // A zone whose object is gone, or has no transform, has no place or direction and is left
        // out.
        if (!t)
            return;
        const Matrix4x4f m = t->GetLocalToWorldMatrix();
        WindZoneSample s;
        s.position = m.GetPosition();
        s.direction = m.GetAxisZ();
        s.mode = zone.mode;
        s.radius = zone.radius;
        const float phi = windTime * 3.1415927f * zone.windPulseFrequency;
        // Three cosines of different pace make a pulse that does not repeat quickly. At time 0
        // they sum to 3, so a main strength of 1 with a pulse of 0.5 gives 0.5 * 0.999 + 1, about
        // 1.5.
        s.strength = zone.windMain * (zone.windPulseMagnitude * ((std::cos(phi) + std::cos(0.375f * phi) + std::cos(0.05f * phi)) * 0.333f) + 1.0f);
        m_Zones.push_back(s);
    });
}

void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first,
                                  size_t end, float dt) const
{
    const bool local = settings.moveWithTransform;
    for (const WindZoneSample& zone : m_Zones)
    {
        Vector3f position = zone.position, direction = zone.direction;
        // Zones are sampled in world space; a local system needs them in its own space, because
        // its positions and velocities are stored there.
        if (local)
        {
            position = state.worldToLocal.MultiplyPoint3(position);
            direction = state.worldToLocal.MultiplyVector3(direction);
        }
        const float s = zone.strength * multiplier;
        // A zone with a broken strength is skipped whole, since one NaN would stay in the lasting
        // velocities from then on.
        if (!std::isfinite(s))
            continue;
        // Mode 0 blows the same way everywhere, so one vector serves the range. Mode 1 acts within
        // a radius and falls off with distance.
        if (zone.mode == 0)
        {
            const Vector3f dv = direction * (s * dt);
            for (int a = 0; a < 3; ++a)
            {
                float* v = ps.velocity[a].data();
                for (size_t i = first; i < end; ++i)
                    v[i] += dv[a];
            }
        }
        else if (zone.mode == 1 && zone.radius > 0.0f)
        {
            // The whole system is skipped when the zone's sphere cannot reach its bounds.
            float d2 = 0.0f;
            for (int a = 0; a < 3; ++a)
            {
                // Clamping the zone's centre to the box gives the box's nearest point. The box
                // must be in the simulation space, as the position is.
                const float c = std::clamp(position[a], state.boundsMin[a], state.boundsMax[a]);
                d2 += (position[a] - c) * (position[a] - c);
            }
            // Written as a negated comparison, so a NaN distance also skips the zone.
            if (!(d2 < zone.radius * zone.radius))
                continue;
            for (size_t i = first; i < end; ++i)
            {
                const Vector3f d = position - ps.Position(i);
                const float dist = Magnitude(d);
                // At the very centre there is no direction to act along, and the division by dist
                // below would fail.
                if (dist <= 1e-5f)
                    continue;
                // The falloff is 1 minus the square of the relative distance: 5 units away in a
                // radius of 10 gives 0.75, and the edge and beyond give 0. Dividing by dist makes
                // d a unit direction.
                const float q = std::clamp(dist / zone.radius, 0.0f, 1.0f);
                const Vector3f dv = d * (s * dt * (1.0f - q * q) / dist);
                for (int a = 0; a < 3; ++a)
                    ps.velocity[a][i] += dv[a];
            }
        }
    }
}

void ClampVelocityModule::Validate()
{
    dampen = particle_modules_detail::ClampFinite(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* c : {&x, &y, &z, &magnitude})
        particle_modules_detail::ClampScalar(*c, 0.0f, 100000.0f);
}

// Eases speeds above a limit back towards it. It works on the sum of lasting and animated
// velocity, so it should follow the modules that add to animatedVelocity.
void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first,
                                 size_t end, float dt) const
{
    // An animated dampen may have left 0..1.
    const float keep = 1.0f - std::clamp(dampen, 0.0f, 1.0f);
    // Makes the damping independent of the step length. With a dampen of 0.5, one step of 1/30
    // gives 0.5; two steps of 1/60 each keep about 0.707 of the excess, which is again 0.5
    // together.
    const float f = dt > 0.0f ? 1.0f - std::pow(keep, 30.0f * dt) : 0.0f;
    if (!(f > 0.0f))
        return;
    Matrix4x4f toSimulation = Matrix4x4f::identity, toLimits = Matrix4x4f::identity;
    // Limits per axis depend on the space they are given in, so the velocity is carried there and
    // back. A limit on the overall speed needs no conversion here.
    const bool convert = separateAxis && particle_modules_detail::SpaceMatrix(settings, state, inWorldSpace, toSimulation);
    if (convert)
        toLimits = settings.moveWithTransform ? state.localToWorld : state.worldToLocal;
    for (size_t i = first; i < end; ++i)
    {
        float r[3];
        particle_modules_detail::AxisFractions(ps.randomSeed[i], kParticleKeyClampVelocity, r);
        const float age = ps.agePercent[i] * 0.01f;
        const Vector3f animated(ps.animatedVelocity[0][i], ps.animatedVelocity[1][i], ps.animatedVelocity[2][i]);
        Vector3f total = ps.Velocity(i);
        if (separateAxis)
        {
            if (convert)
                total = toLimits.MultiplyVector3(total);
            const float limit[3] = {x.Evaluate(age, r[0]), y.Evaluate(age, r[1]), z.Evaluate(age, r[2])};
            for (int a = 0; a < 3; ++a)
            {
                float m = std::fabs(total[a]);
                // Only the excess shrinks: a speed of 10 over a limit of 4 with f = 0.5 becomes 2
                // + 5 = 7. Slower values pass unchanged, and the sign is put back afterwards.
                if (m > limit[a])
                    m = limit[a] * f + m * (1.0f - f);
                total[a] = total[a] < 0.0f ? -m : m;
            }
            if (convert)
                total = toSimulation.MultiplyVector3(total);
        }
        else
        {
            const float s = Magnitude(total);
            const float l = magnitude.Evaluate(age, r[0]);
            const float limited = s > l ? l * f + s * (1.0f - f) : s;
            // Scales the whole vector, so the direction is kept. A particle almost at rest is
            // stopped, which avoids dividing by a speed near 0.
            total = s > 1e-5f ? total * (limited / s) : Vector3f(0, 0, 0);
        }
        // The animated share is stored apart and added again elsewhere, so it is taken out here;
        // the lasting part then makes up the rest of the limited total.
        for (int a = 0; a < 3; ++a)
            ps.velocity[a][i] = total[a] - animated[a];
    }
}

// ---------------------------------------------------------------- collision

void CollisionModule::Validate()
{
    using particle_modules_detail::ClampFinite;
    using particle_modules_detail::ClampScalar;
    ClampScalar(m_Dampen, 0.0f, 1.0f);
    ClampScalar(m_Bounce, 0.0f, 2.0f);
    ClampScalar(m_EnergyLossOnCollision, 0.0f, 1.0f);
    maxKillSpeed = ClampFinite(maxKillSpeed, 0.0f, 1e18f);
    // Uses the maximum just cleaned, so the order of these two lines matters: the lower kill speed
    // can never exceed the upper one.
    minKillSpeed = std::min(ClampFinite(minKillSpeed, 0.0f, 1e18f), maxKillSpeed);
    radiusScale = ClampFinite(radiusScale, 0.01f, 100000.0f);
    maxCollisionShapes = std::max(maxCollisionShapes, 0);
    type = type == kCollisionWorld ? kCollisionWorld : kCollisionPlanes;
    quality = std::clamp(quality, 0, 2);
    collisionMode = collisionMode == 1 ? 1 : 0;
    voxelSize = ClampFinite(voxelSize, kMinVoxelSize, 100000.0f);
}

// Reads the plane transforms into world-space planes. PlanesToLocal works from this list, so it
// must be called after the transforms have changed. Empty references and collapsed transforms are
// left out.
void CollisionModule::BuildPlanes()
{
    m_WorldPlanes.clear();
    m_Planes.clear();
    if (type != kCollisionPlanes)
        return;
    for (const PPtr<Transform>& p : planes)
    {
        const Transform* t = p;
        if (!t)
            continue;
        const Matrix4x4f m = t->GetLocalToWorldMatrix();
        // The plane faces along the transform's y axis. It is normalized because scale would
        // distort the distances measured against the radius.
        Vector3f n = m.MultiplyVector3(Vector3f(0, 1, 0));
        const float length = Magnitude(n);
        if (!(length > 1e-5f))
            continue;
        n /= length;
        CollisionPlane plane;
        plane.normal = n;
        // With this sign, Dot(normal, point) + distance is the height above the plane. A floor at
        // y = 2 has distance -2, and a point at y = 5 is 3 above it.
        plane.distance = -Dot(n, m.GetPosition());
        plane.instanceID = t->GetInstanceID();
        m_WorldPlanes.push_back(plane);
    }
    m_Planes = m_WorldPlanes;
}

// Starts again from the world planes on each call, so repeated calls do not stack one transform on
// another.
void CollisionModule::PlanesToLocal(const ParticleSystemSettings& settings, const ParticleSystemRunState& state)
{
    m_Planes = m_WorldPlanes;
    if (!settings.moveWithTransform)
        return;
    for (CollisionPlane& p : m_Planes)
    {
        // Normal times minus distance is a point on the plane: (0, 1, 0) and -2 give (0, 2, 0).
        // Moving the point and the normal separately, then taking the distance anew, keeps the
        // plane right when the system is shifted or turned.
        const Vector3f point = state.worldToLocal.MultiplyPoint3(p.normal * -p.distance);
        Vector3f n = state.worldToLocal.MultiplyVector3(p.normal);
        const float length = Magnitude(n);
        n = length < 0.00001f ? Vector3f(0, 0, 1) : n / length;
        p.normal = n;
        p.distance = -Dot(n, point);
    }
}

// Fills m_Contacts with the planes that particles may hit in the world. At high quality every
// particle is cast. Below that, a window of particles is cast within the step's budget and the
// rest look up planes remembered for their voxel cells. Casts and cache work in world space;
// contacts are stored in simulation space.
void CollisionModule::FindWorldContacts(const ParticleSystemSettings& settings, ParticleSystemRunState& state, const ParticleArrays& ps, size_t first,
                                        float dt, IRaycast* raycast, IPhysics2D* physics2D)
{
    const size_t count = ps.Count();
    const bool local = settings.moveWithTransform;
    CollisionPlaneCache* cache = quality != kCollisionQualityHigh ? &m_Cache.GetOrCreate() : nullptr;
    const int64_t budget = std::max<int64_t>(0, state.collisionBudget);
    size_t windowStart = first, windowEnd = count;
    if (cache)
    {
        // Goes on where the last step stopped, so over several steps all particles get a fresh
        // cast. A cursor past the end falls back to first.
        if (state.collisionCursor >= 0 && static_cast<uint64_t>(state.collisionCursor) < count)
            windowStart = std::max(static_cast<size_t>(state.collisionCursor), first);
        // With 1000 particles, a cursor of 800 and a budget of 300 the window is 800 to 1000. The
        // cursor then becomes 1100, so the next step starts from the beginning. The subtraction
        // cannot wrap, since windowStart is below count.
        windowEnd = static_cast<uint64_t>(budget) < count - windowStart ? windowStart + static_cast<size_t>(budget) : count;
    }
    // The two keys the cache cannot hold: a particle in such a cell is asked about, never looked up.
    const uint64_t emptyKey = CollisionPlaneCache::CellKey(2147483647, 2147483647, 2147483647, 0);
    const uint64_t deletedKey = CollisionPlaneCache::CellKey(0, 0, 0, 0);
    int64_t queried = 0;
    m_Segments.clear();
    m_LookUps.clear();
    for (size_t i = first; i < count; ++i)
    {
        CollisionSegment s;
        // The tag leads from an answer back to the particle, because segment numbers differ from
        // particle numbers once some are skipped.
        s.tag = static_cast<uint32_t>(i);
        Vector3f end = ps.Position(i);
        // Positions have already been moved for this step, so the segment's start is found by
        // stepping back along the velocity.
        Vector3f start = end - ps.Velocity(i) * dt;
        if (local)
        {
            start = state.localToWorld.MultiplyPoint3(start);
            end = state.localToWorld.MultiplyPoint3(end);
        }
        bool ask = !cache || (i >= windowStart && i < windowEnd);
        if (cache && !ask)
        {
            const uint64_t key = CollisionPlaneCache::ComputeKey(start, end - start, voxelSize);
            if (key == emptyKey || key == deletedKey)
                ask = true;
            else
                m_LookUps.push_back(static_cast<uint32_t>(i));
        }
        if (!ask)
            continue;
        // With the cache the segment reaches four cells on, so the plane stays ahead for a while.
        if (cache)
        {
            const Vector3f d = end - start;
            const float l = Magnitude(d);
            end = l > 0.0f ? start + d * (4.0f * voxelSize / l) : start;
            // The plane may lie beyond this step's path, so Process must check that it is reached
            // within the step. An uncached cast covers just the step and stays exact.
            m_Contacts[i].exact = false;
        }
        s.start = start;
        s.end = end;
        float size = ps.size[0][i];
        if (ps.has3DSize)
            size = std::max({size, ps.size[1][i], ps.size[2][i]});
        s.radius = size * 0.5f * radiusScale;
        m_Segments.push_back(s);
        ++queried;
    }
    if (cache)
    {
        // The sum is tested before it is formed, because a very large budget would overflow the
        // signed cursor.
        state.collisionCursor = budget > INT64_MAX - static_cast<int64_t>(windowStart) ? INT64_MAX : static_cast<int64_t>(windowStart) + budget;
        // Casts forced by the two reserved keys are outside the window yet counted, so the
        // remainder is kept from going below 0.
        state.collisionBudget = std::max<int64_t>(0, budget - queried);
    }
    m_Hits.clear();
    int32_t written = 0;
    if (!m_Segments.empty() && collisionMode == 1 && physics2D)
    {
        // Collisions run on the main thread (inside the update hook or a script call): one
        // pair of buffers serves every system.
        static std::vector<ParticleSegment2D> segments2D;
        static std::vector<ParticleHit2D> hits2D;
        const size_t n = m_Segments.size();
        segments2D.resize(n);
        hits2D.resize(n);
        for (size_t k = 0; k < n; ++k)
            segments2D[k] = ParticleSegment2D{static_cast<int32_t>(k), m_Segments[k].start, m_Segments[k].end, m_Segments[k].radius};
        // One hit a query at most, and never more than the buffer holds.
        const int limit = static_cast<int>(std::min<int64_t>(std::max(maxCollisionShapes, 0), static_cast<int64_t>(n)));
        const int cast = limit > 0 ? physics2D->CastParticles(segments2D.data(), static_cast<int>(n), hits2D.data(), static_cast<int32_t>(collidesWith), limit) : 0;
        // The count reported is held to the limit passed in, so the loop below reads no further
        // than the buffer.
        m_Hits.resize(static_cast<size_t>(std::clamp(cast, 0, limit)));
        for (size_t h = 0; h < m_Hits.size(); ++h)
        {
            const ParticleHit2D& hit = hits2D[h];
            SegmentCollision& out = m_Hits[h];
            // A negative index is turned into n, one past the last segment, so the range check in
            // the loop below throws the hit away.
            out.segment = hit.index >= 0 ? static_cast<uint32_t>(hit.index) : static_cast<uint32_t>(n);
            out.position = hit.point;
            out.normal = hit.normal;
            out.colliderID = hit.colliderInstanceID;
            out.bodyID = hit.bodyInstanceID;
        }
        written = static_cast<int32_t>(m_Hits.size());
    }
    else if (!m_Segments.empty() && collisionMode != 1 && raycast)
    {
        const bool dynamic = collidesWithDynamic && quality != kCollisionQualityLow;
        written = raycast->CollideSegments(m_Segments, m_Hits, collidesWith, dynamic, maxCollisionShapes, 0, interiorCollisions);
    }
    for (int32_t h = 0; h < written && static_cast<size_t>(h) < m_Hits.size(); ++h)
    {
        const SegmentCollision& hit = m_Hits[static_cast<size_t>(h)];
        if (hit.segment >= m_Segments.size())
            continue;
        const CollisionSegment& segment = m_Segments[hit.segment];
        if (cache)
        {
            // Remembered under the cell of the segment's start and its direction, in world space,
            // so a moving local system can use it later. It is stored before the lookups below
            // run, which lets them profit from this step's casts.
            const Vector4f plane(hit.normal.x, hit.normal.y, hit.normal.z, -Dot(hit.position, hit.normal));
            cache->Store(segment.start, segment.end - segment.start, plane, hit.colliderID, hit.bodyID, voxelSize);
        }
        Vector3f point = hit.position, normal = hit.normal;
        if (local)
        {
            point = state.worldToLocal.MultiplyPoint3(point);
            normal = state.worldToLocal.MultiplyVector3(normal);
        }
        // A later hit for the same particle replaces an earlier one.
        Contact& c = m_Contacts[segment.tag];
        c.normal = normal;
        c.distance = -Dot(point, normal);
        c.colliderID = hit.colliderID;
        c.otherID = hit.bodyID;
    }
    // The others read the planes remembered for their cells, this step's answers among them.
    for (const uint32_t i : m_LookUps)
    {
        // The segment is built exactly as in the first loop, so it yields the same cell key that
        // was tested there.
        Vector3f end = ps.Position(i);
        Vector3f start = end - ps.Velocity(i) * dt;
        if (local)
        {
            start = state.localToWorld.MultiplyPoint3(start);
            end = state.localToWorld.MultiplyPoint3(end);
        }
        Vector4f plane;
        int32_t colliderID = 0, otherID = 0;
        // No plane remembered for this cell: the particle keeps its empty contact and passes
        // freely. The list has entries only when the cache exists.
        if (!cache->Find(start, end - start, plane, colliderID, otherID, voxelSize))
            continue;
        // Remembered in world space: carried into a local system as it stands now.
        Vector3f normal(plane.x, plane.y, plane.z);
        Vector3f point = normal * -plane.w;
        if (local)
        {
            normal = state.worldToLocal.MultiplyVector3(normal);
            point = state.worldToLocal.MultiplyPoint3(point);
        }
        // Not exact, since the plane was found for another particle or at another time; Process
        // checks the crossing.
        m_Contacts[i] = Contact{normal, -Dot(point, normal), colliderID, otherID, false};
    }
}

// Finds a contact for each particle first, then answers them one at a time: bounce, loss of life,
// event, and removal. With planes, PlanesToLocal must have run for the current transforms. Events
// are appended when messages are wanted; an earlier list is cleared only when they are not.
void CollisionModule::Process(const ParticleSystemSettings& settings, ParticleSystemRunState& state, ParticleArrays& ps, size_t first, float dt,
                              IRaycast* raycast, std::vector<ParticleCollisionEvent>& events, ParticleEventSink* sink, IPhysics2D* physics2D)
{
    if (!collisionMessages)
        events.clear();
    if (first >= ps.Count())
        return;
    if (type == kCollisionWorld && (collisionMode == 1 ? !physics2D : !raycast))
        return;
    if (type == kCollisionPlanes && m_Planes.empty())
        return;
    constexpr float kNoContact = 3.4028235e38f;
    // One contact per particle, empty at first; the largest float as distance marks the empty ones
    // and is compared exactly below.
    m_Contacts.assign(ps.Count(), Contact{Vector3f(0, 0, 0), kNoContact, -1, -1, true});
    const auto radiusOf = [&](size_t i) {
        float size = ps.size[0][i];
        if (ps.has3DSize)
            size = std::max({size, ps.size[1][i], ps.size[2][i]});
        return size * 0.5f * radiusScale;
    };
    if (type == kCollisionWorld)
        FindWorldContacts(settings, state, ps, first, dt, raycast, physics2D);
    else
        for (size_t i = first; i < ps.Count(); ++i)
        {
            const Vector3f p = ps.Position(i);
            const float r = radiusOf(i);
            // The first plane within the particle's radius wins, so the order of the planes
            // decides at a corner.
            for (const CollisionPlane& plane : m_Planes)
                if (Dot(plane.normal, p) + plane.distance <= r)
                {
                    m_Contacts[i] = Contact{plane.normal, plane.distance, plane.instanceID, plane.instanceID, true};
                    break;
                }
        }
    const float minKill2 = minKillSpeed * minKillSpeed, maxKill2 = maxKillSpeed * maxKillSpeed;
    const bool local = settings.moveWithTransform;
    // Has no step of its own: a removal puts another particle into slot i, which must then be
    // looked at before moving on.
    for (size_t i = first; i < ps.Count();)
    {
        // A copy, because the slot in m_Contacts may be overwritten when a particle is removed.
        const Contact c = m_Contacts[i];
        if (c.distance == kNoContact)
        {
            ++i;
            continue;
        }
        const Vector3f n = c.normal;
        const Vector3f p = ps.Position(i);
        const Vector3f v = ps.Velocity(i);
        const float r = radiusOf(i);
        Vector3f contact;
        if (type == kCollisionWorld)
        {
            // A particle leaving the surface (one born touching it) is not turned back into it.
            const float e = Dot(n, v * dt);
            if (std::fabs(e) < 1.1920929e-7f || e >= 0.0f)
            {
                ++i;
                continue;
            }
            const Vector3f s = p - v * dt;
            // The fraction of the step at which the particle's surface touches: starting 1 above
            // the plane with radius 0.1 and moving 2 towards it gives 0.9 / 2 = 0.45.
            const float t = -(c.distance + Dot(n, s) - r) / e;
            // A remembered or lengthened cast may name a plane that this step does not reach; a
            // fraction outside 0..1 means no hit yet.
            if (!c.exact && !(t >= 0.0f && t <= 1.0f))
            {
                ++i;
                continue;
            }
            contact = s + v * dt * t;
        }
        else
        {
            const float f = c.distance + Dot(n, p), g = Dot(n, v);
            if (f > r || std::fabs(g) < 1.1920929e-7f)
            {
                ++i;
                continue;
            }
            // Moves back along the velocity to where the height equals the radius: 0.5 below the
            // plane, radius 0.1 and a normal speed of -10 give -0.06, so 0.06 seconds back.
            contact = p + v * ((r - f) / g);
        }
        // Three draws per hit in a fixed order, so results repeat for the same generator state.
        const float bounce = m_Bounce.Evaluate(0.0f, Unit());
        const float energy = m_EnergyLossOnCollision.Evaluate(0.0f, Unit());
        const float dampen = m_Dampen.Evaluate(0.0f, Unit());
        // The path beyond the contact is mirrored too, so the particle ends the step where a
        // bounce would have taken it and not on the surface.
        const Vector3f d = p - contact;
        const Vector3f reflected = (d - n * (2.0f * Dot(d, n))) * (1.0f - dampen);
        const Vector3f position = contact + reflected - n * ((1.0f - bounce) * Dot(n, reflected));
        const Vector3f w = (v - n * (2.0f * Dot(v, n))) * (1.0f - dampen);
        // Mirror, damp the whole, then shrink the part along the normal. A velocity of (3, -4, 0)
        // on a floor with no dampen and a bounce of 0.5 becomes (3, 4, 0) and then (3, 2, 0).
        const Vector3f velocity = w - n * ((1.0f - bounce) * Dot(n, w));
        for (int k = 0; k < 3; ++k)
        {
            ps.position[k][i] = position[k];
            // The response was worked out on the full velocity, so the animated share is taken out
            // before storing, as in ClampVelocityModule::Update.
            ps.velocity[k][i] = velocity[k] - ps.animatedVelocity[k][i];
        }
        // Called after the bounce but before the energy loss, so the listener sees the new motion
        // with the age the particle had on arrival.
        if (sink)
            sink->OnParticleCollided(ps, i);
        // Lost energy is paid in life: 0.25 ages the particle by 25 percent of its lifetime.
        ps.agePercent[i] += energy * 100.0f;
        if (collisionMessages && c.colliderID != 0)
        {
            ParticleCollisionEvent ev{contact, n, v, c.colliderID, c.otherID};
            // Events are given in world space, so a local system converts them back. The velocity
            // reported is the one before the bounce.
            if (local)
            {
                ev.intersection = state.localToWorld.MultiplyPoint3(ev.intersection);
                ev.normal = state.localToWorld.MultiplyVector3(ev.normal);
                ev.velocity = state.localToWorld.MultiplyVector3(ev.velocity);
            }
            events.push_back(ev);
        }
        // The kill limits are tested against the speed at the hit, before bounce and dampen.
        const float speed2 = SqrMagnitude(v);
        if (ps.agePercent[i] > 100.0f || speed2 < minKill2 || speed2 > maxKill2)
        {
            if (sink)
                sink->OnParticleDying(ps, i);
            // Contacts have to follow the arrays: the last particle's contact moves into slot i to
            // match what KillParticle is relied on to do. The sink is told first, while slot i
            // still holds the dying particle.
            m_Contacts[i] = m_Contacts[ps.Count() - 1];
            ps.KillParticle(i);
        }
        else
            ++i;
    }
    // Brings the events of one object together, so they can be handed out per object. The order
    // within an object is not fixed.
    if (collisionMessages)
        std::sort(events.begin(), events.end(),
                  [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) { return a.otherInstanceID < b.otherInstanceID; });
}

// ---------------------------------------------------------------- sub-emitters

int SubModule::GetSubEmitters(int kind, ParticleSystem* out[2]) const
{
    const PPtr<ParticleSystem>* refs[3][2] = {{&subEmitterBirth, &subEmitterBirth1},
                                              {&subEmitterCollision, &subEmitterCollision1},
                                              {&subEmitterDeath, &subEmitterDeath1}};
    if (kind < 0 || kind > 2)
        return 0;
    int n = 0;
    // Empty references are skipped, so the results are packed from the front; entries of out from
    // the returned count on are not written.
    for (const PPtr<ParticleSystem>* r : refs[kind])
        if (ParticleSystem* s = *r)
            out[n++] = s;
    return n;
}

// Collects birth, collision and death emitters in that order. Three kinds with at most two each
// fit the array of 6. A system used twice appears twice.
int SubModule::GetAllSubEmitters(ParticleSystem* out[6]) const
{
    int n = 0;
    for (int kind = 0; kind < 3; ++kind)
    {
        ParticleSystem* some[2];
        const int k = GetSubEmitters(kind, some);
        for (int i = 0; i < k; ++i)
            out[n++] = some[i];
    }
    return n;
}

// ---------------------------------------------------------------- trigger

void TriggerModule::Validate()
{
    // The lower limit keeps the radius from shrinking to 0 or turning negative.
    radiusScale = particle_modules_detail::ClampFinite(radiusScale, 0.01f, 100000.0f);
    for (int32_t* action : {&inside, &outside, &enter, &exit})
        *action = std::clamp(*action, 0, 2);
}

// The class check has already found a collider. This library reaches physics only through its
// interfaces, so the sanitizer's check of the cast would need the physics library's type record.
#if defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
void TriggerModule::GatherColliders(IPhysics2D* physics2D)
{
    // The lists are rebuilt from the references on each call, so it must run again before Process
    // when shapes or their objects have changed.
    m_Colliders.clear();
    m_Colliders2D.clear();
    int32_t ids[6];
    int n = 0;
    for (const PPtr<Orvan::Component>& shape : collisionShapes)
    {
        // The 3D collider is looked up on the shape's object, whereas the 2D side is asked with
        // the component's own id. A shape can therefore feed either list.
        const Orvan::Component* c = shape;
        GameObject* go = c ? c->GetGameObjectPtr() : nullptr;
        if (Orvan::Component* collider = go ? go->FindComponentOfClass(ClassID(Collider)) : nullptr)
            m_Colliders.push_back(static_cast<Collider*>(collider));
        if (c && n < 6)
            ids[n++] = c->GetInstanceID();
    }
    if (physics2D && n > 0)
    {
        Collider2D* found[6] = {};
        // The reported count is held within the array, and empty entries among the found ones are
        // dropped.
        const int got = std::clamp(physics2D->GetCollidersByInstanceID(ids, found, n), 0, n);
        for (int k = 0; k < got; ++k)
            if (found[k])
                m_Colliders2D.push_back(found[k]);
    }
}

// Tests the particles against the gathered colliders and sorts them into lists for callbacks: 0
// inside, 1 outside, 2 entered, 3 left. Entering and leaving come from comparing with
// insideTrigger from the step before. Killing means setting the age to 100 percent; nothing is
// removed here, so indices in the lists stay valid through this call.
void TriggerModule::Process(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, float dt,
                            IRaycast* raycast, IPhysics2D* physics2D)
{
    lists[0].clear();
    lists[1].clear();
    const size_t count = ps.Count();
    if (first >= count || (inside == kTriggerIgnore && outside == kTriggerIgnore && enter == kTriggerIgnore && exit == kTriggerIgnore))
        return;
    const bool tracks = Tracks();
    if (tracks && !ps.tracksTriggerState)
    {
        // Tracking starts with every particle counted as outside, so one already in a shape is
        // reported as entering on its first test.
        ps.insideTrigger.assign(count, 0);
        ps.tracksTriggerState = true;
    }
    else if (!tracks)
        ps.tracksTriggerState = false;
    const bool test3D = !m_Colliders.empty() && raycast;
    const bool test2D = !m_Colliders2D.empty() && physics2D;
    if (!test3D && !test2D)
    {
        // Nothing to be inside: every tracked particle has left.
        if (ps.tracksTriggerState)
        {
            // Here the whole array is walked, not just the part from first, since no collider is
            // left for anyone to be inside.
            for (size_t i = 0; i < count; ++i)
                if (ps.insideTrigger[i])
                {
                    if (exit == kTriggerCallback)
                        lists[3].push_back(static_cast<uint32_t>(i));
                    else if (exit == kTriggerKill)
                        ps.agePercent[i] = 100.0f;
                }
            // Cleared after the reports, so leaving is told once and not again in the next step.
            std::fill(ps.insideTrigger.begin(), ps.insideTrigger.end(), 0);
        }
        return;
    }
    m_Queries.clear();
    const bool local = settings.moveWithTransform;
    for (size_t i = first; i < count; ++i)
    {
        TriggerSegment q;
        q.tag = static_cast<uint32_t>(i);
        q.end = ps.Position(i);
        // Tests the way travelled in this step, not just the end point, so a fast particle does
        // not slip through a thin shape.
        q.start = q.end - ps.Velocity(i) * dt;
        float size = ps.size[0][i];
        if (ps.has3DSize)
            size = std::max({size, ps.size[1][i], ps.size[2][i]});
        q.radius = size * 0.5f * radiusScale;
        if (local)
        {
            // Colliders live in world space, so a local system's segments are carried there. The
            // radius is passed on without scaling.
            q.start = state.localToWorld.MultiplyPoint3(q.start);
            q.end = state.localToWorld.MultiplyPoint3(q.end);
        }
        m_Queries.push_back(q);
    }
    if (test3D)
        raycast->TestSegmentsAgainstColliders(m_Queries, m_Colliders.data(), static_cast<int32_t>(m_Colliders.size()));
    if (test2D)
    {
        // The previous place inside a shape, or the step's segment crossing one (the radius
        // plays no part in 2D). Triggers run on the main thread: one buffer serves them all.
        static std::vector<ParticleOverlap2D> overlaps;
        overlaps.resize(m_Queries.size());
        for (size_t k = 0; k < m_Queries.size(); ++k)
            overlaps[k] = ParticleOverlap2D{Vector2f(m_Queries[k].start.x, m_Queries[k].start.y), Vector2f(m_Queries[k].end.x, m_Queries[k].end.y), false};
        physics2D->OverlapParticles(overlaps.data(), static_cast<int>(overlaps.size()), m_Colliders2D.data(), static_cast<int>(m_Colliders2D.size()));
        // Adds to the 3D result: inside either kind of collider counts as inside, and a miss here
        // does not erase a 3D hit.
        for (size_t k = 0; k < m_Queries.size(); ++k)
            if (overlaps[k].inside)
                m_Queries[k].result = 1;
    }
    for (const TriggerSegment& q : m_Queries)
    {
        const size_t i = q.tag;
        const bool in = q.result != 0;
        // Read before the state is overwritten further down; the enter and exit tests need last
        // step's value.
        const bool was = ps.tracksTriggerState && ps.insideTrigger[i];
        if (inside == kTriggerCallback && in)
            lists[0].push_back(q.tag);
        if (outside == kTriggerCallback && !in)
            lists[1].push_back(q.tag);
        // Entering also satisfies the inside test above, so a new arrival can be in both lists
        // when both ask for callbacks.
        if (enter == kTriggerCallback && in && !was)
            lists[2].push_back(q.tag);
        if (exit == kTriggerCallback && !in && was)
            lists[3].push_back(q.tag);
        if (exit == kTriggerKill && !in && was)
            ps.agePercent[i] = 100.0f;
        // Stored after the comparisons, ready for the next step, and only while some action needs
        // it.
        if (ps.tracksTriggerState)
            ps.insideTrigger[i] = in ? 1 : 0;
        if ((in && (inside == kTriggerKill || enter == kTriggerKill)) || (!in && outside == kTriggerKill))
            ps.agePercent[i] = 100.0f;
    }
}
