#pragma once
// The eighteen modules of a particle system, in their fixed order (the member order
// of the component and the stored order). Each begins with "enabled"; its own
// settings follow. The render-time modules (colour, size, sheet) work on the
// geometry job's copies; the others on the particles of their system's update.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/CollisionPlaneCache.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Graphics/Particles/ParticleCurves.h"
#include "Runtime/Graphics/Particles/ParticleData.h"
#include "Runtime/Physics/IRaycast.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

class Collider2D;
class IPhysics2D;
class Mesh;
class MeshRenderer;
class Renderer;
class SharedMeshData;
class SkinnedMeshRenderer;
struct SkinMeshInfo;

// Module keys of the per-particle random numbers.
enum : uint32_t
{
    kParticleKeyStartSpeed = 0x96AA4DE3u,
    kParticleKeyRotationSign = 0xFF2BB1A4u,
    kParticleKeyColor = 0x591BC05Cu,
    kParticleKeyColorBySpeed = 0x40EB95E4u,
    kParticleKeySize = 0x8D2C8431u,
    kParticleKeySizeBySpeed = 0xF3857F6Fu,
    kParticleKeyRotation = 0x6AED452Eu,
    kParticleKeyRotationBySpeed = 0xDEC4AEA1u,
    kParticleKeyVelocity = 0xE0FBD834u,
    kParticleKeyForce = 0x12460F3Bu,
    kParticleKeyStartFrame = 0x56B3DBB0u,
    kParticleKeyFrameOverTime = 0x13740583u,
    kParticleKeySheetRow = 0xAF502044u,
    kParticleKeyInheritVelocity = 0x0033E627u,
    kParticleKeyClampVelocity = 0x13371337u,
};

struct ParticleVector2Field
{
    float& x;
    float& y;
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
    }
};

class ParticleSystemModule
{
public:
    virtual ~ParticleSystemModule() = default;
    bool enabled = false;

protected:
    template <class T>
    void TransferEnabled(T& t)
    {
        t.Transfer(enabled, "enabled");
        t.Align();
    }
};

// The most particles one system may hold, whatever its data asks.
constexpr int32_t kMaxParticlesPerSystem = 1000000;

struct ParticleSystemSettings;
struct ParticleSystemRunState;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();
    MinMaxCurve startLifetime{5.0f};
    MinMaxCurve startSpeed{5.0f};
    MinMaxGradient startColor;
    MinMaxCurve startSize{1.0f};
    MinMaxCurve startSizeY{1.0f};
    MinMaxCurve startSizeZ{1.0f};
    MinMaxCurve startRotationX{0.0f};
    MinMaxCurve startRotationY{0.0f};
    MinMaxCurve startRotation{0.0f};
    float randomizeRotationDirection = 0.0f;
    float gravityModifier = 0.0f;
    int32_t maxNumParticles = 1000;
    bool size3D = false;
    bool rotation3D = false;
    ParticleRandomState random;

    void Reseed(uint32_t seed) { random.Seed(seed); }
    void Validate();
    // Gravity times the modifier in simulation space.
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRunState& state) const;
    void Start(const ParticleSystemSettings& settings, ParticleArrays& ps, const Matrix4x4f& matrix, size_t first, float time);
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end,
                bool resetAngular, float dt) const;
    float MaxLifetime() const { return startLifetime.GetMaxValue(); }

    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

enum ParticleShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereSurface,
    kShapeHemisphere,
    kShapeHemisphereSurface,
    kShapeCone,
    kShapeBox,
    kShapeMesh,
    kShapeConeRim,
    kShapeConeVolume,
    kShapeConeVolumeRim,
    kShapeCircle,
    kShapeCircleRim,
    kShapeLine,
    kShapeMeshRenderer,
    kShapeSkinnedMeshRenderer,
};

enum MeshPlacementMode : int32_t
{
    kPlaceOnVertex = 0,
    kPlaceOnEdge = 1,
    kPlaceOnTriangle = 2,
};

// One triangle a mesh shape may emit from: its sub-mesh's colour and its area.
struct MeshTriangleRecord
{
    ColorRGBA32 color{255, 255, 255, 255};
    float area = 0.0f;
    uint16_t index[3] = {0, 0, 0};
};

// A counted reference to a mesh's vertex and index data. Holding it makes any later edit
// of the mesh copy its data first, so a changed block means a changed mesh.
class MeshDataSnapshot
{
public:
    MeshDataSnapshot() = default;
    MeshDataSnapshot(const MeshDataSnapshot& o);
    MeshDataSnapshot& operator=(const MeshDataSnapshot& o);
    ~MeshDataSnapshot();
    void Reset(SharedMeshData* data = nullptr);   // takes a reference of its own
    const SharedMeshData* Get() const { return m_Data; }

private:
    SharedMeshData* m_Data = nullptr;
};

// An owned skinning record of a skinned renderer, for sampling its posed surface. A copy
// of the module starts without one (the record belongs to one module's update).
class SkinSnapshot
{
public:
    SkinSnapshot() = default;
    SkinSnapshot(const SkinSnapshot&) {}
    SkinSnapshot& operator=(const SkinSnapshot& o)
    {
        if (this != &o)
            Reset();
        return *this;
    }
    ~SkinSnapshot() { Reset(); }
    void Reset(SkinMeshInfo* record = nullptr);
    const SkinMeshInfo* Get() const { return m_Record; }

private:
    SkinMeshInfo* m_Record = nullptr;
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule() { enabled = true; }
    int32_t type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    float arc = 360.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    bool randomDirection = false;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    ParticleRandomState random;

    void Reseed(uint32_t seed) { random.Seed(seed); }
    void Validate();
    bool IsMeshShape() const { return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer; }
    // Main thread, before an update that may emit: resolves the mesh of a mesh shape, takes
    // its data and rebuilds the triangle table when the mesh or its data changed. A skinned
    // renderer's shape also takes the renderer's pose, its bones carried by worldToLocal into
    // the system's space (none when the renderer cannot skin by bones: the bind pose is used).
    void PrepareMeshData(const Matrix4x4f& worldToLocal);
    // Drops the mesh and its table.
    void ReleaseMeshData();
    const std::vector<MeshTriangleRecord>& Triangles() const { return m_Triangles; }
    float TotalArea() const { return m_TotalArea; }
    void PlaceParticles(const ParticleSystemRunState& state, ParticleArrays& ps, const Matrix4x4f& matrix, size_t first);
    // The emitter-space box of the shape grown by the travel (near, far).
    void ExpandEmissionBounds(Vector3f& lo, Vector3f& hi, const Vector3f& scale, float nearTravel, float farTravel) const;

    static const char* GetTypeString() { return "ShapeModule"; }
    static constexpr bool kMightContainPPtr = true;
    template <class T>
    void Transfer(T& t);

private:
    float Unit() { return static_cast<float>(random.Next() & 0x7FFFFFu) / 8388607.0f; }
    void BuildTriangleTable(const Mesh& mesh, const Renderer* renderer);
    // A point, its normal and colour on the mesh by the placement mode; false without data.
    bool SampleMesh(Vector3f& p, Vector3f& n, ColorRGBA32& c);

    MeshDataSnapshot m_Snapshot;
    SkinSnapshot m_Skin;
    InstanceID m_TableMesh = 0;
    InstanceID m_TableRenderer = 0;
    int32_t m_TableType = -1;
    int32_t m_TableSubMesh = -2;
    bool m_TableColors = false;
    std::vector<MeshTriangleRecord> m_Triangles;
    float m_TotalArea = 0.0f;
    AABB m_MeshBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

struct EmissionState
{
    float gap = 0.0f;
    float carry = 0.0f;
};

class EmissionModule : public ParticleSystemModule
{
public:
    EmissionModule();
    int32_t m_Type = 0;
    MinMaxCurve rate{10.0f};
    float burstTime[4] = {0, 0, 0, 0};
    int32_t burstMinCount[4] = {30, 30, 30, 30};
    int32_t burstMaxCount[4] = {30, 30, 30, 30};
    int32_t m_BurstCount = 0;
    ParticleRandomState random;

    void Reseed(uint32_t seed) { random.Seed(seed); }
    void CheckConsistency();
    // The bursts in use: stored counts outside 0..4 are limited to the four slots.
    int32_t BurstCount() const { return m_BurstCount < 0 ? 0 : (m_BurstCount > 4 ? 4 : m_BurstCount); }
    int32_t CountBursts(float start, float end);
    void ComputeEmission(EmissionState& state, int64_t& total, int64_t& rateCount, const Vector3f& emitterVelocity, float t0, float t1, float dt,
                         float duration);
    float RateAt(float u, float r) const;
    // The most particles of the bursts that can live at once, for lifetime L.
    int64_t MaxBurstParticles(float lifetime) const;

    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();
    MinMaxCurve curve, y, z;
    bool separateAxes = false;
    void Apply(const ParticleArrays& ps, float* sizes[3], size_t count) const;
    static const char* GetTypeString() { return "SizeModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule();
    MinMaxCurve x{0.0f}, y{0.0f}, curve{0.7853982f};
    bool separateAxes = false;
    void Update(ParticleArrays& ps, size_t first, size_t end, float threshold) const;
    static const char* GetTypeString() { return "RotationModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() { gradient.minMaxState = kMMGGradient; }
    MinMaxGradient gradient;
    void Apply(const ParticleArrays& ps, ColorRGBA32* colors, size_t count) const;
    static const char* GetTypeString() { return "ColorModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

class UVModule : public ParticleSystemModule
{
public:
    UVModule();
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame{0.0f};
    int32_t tilesX = 1, tilesY = 1;
    int32_t animationType = 0;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    int32_t uvChannelMask = -1;
    bool randomRow = true;
    void Validate();
    void ComputeSheetPositions(const ParticleArrays& ps, float* out, size_t count) const;
    static const char* GetTypeString() { return "UVModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

class VelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x{0.0f}, y{0.0f}, z{0.0f};
    bool inWorldSpace = false;
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end) const;
    static const char* GetTypeString() { return "VelocityModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

enum InheritVelocityMode : int32_t
{
    kInheritVelocityInitial = 0,
    kInheritVelocityCurrent = 1,
};

// Passes the emitter's motion on: the motion at each particle's birth, or its current motion.
class InheritVelocityModule : public ParticleSystemModule
{
public:
    int32_t m_Mode = kInheritVelocityInitial;
    MinMaxCurve m_Curve{0.0f};
    void Validate();
    // Whether the particles need the emitter velocity of their birth kept.
    bool NeedsBirthVelocity(const ParticleSystemSettings& settings) const;
    // Right after the start speed, for the particles first .. end - 1 just emitted.
    void OnBirth(const ParticleSystemSettings& settings, ParticleArrays& ps, size_t first, size_t end, const Vector3f& emitterVelocity) const;
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end) const;
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        TransferEnabled(t);
        t.Transfer(m_Mode, "m_Mode");
        t.Transfer(m_Curve, "m_Curve");
    }
};

class ForceModule : public ParticleSystemModule
{
public:
    MinMaxCurve x{0.0f}, y{0.0f}, z{0.0f};
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    ParticleRandomState random;
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end, float dt);
    static const char* GetTypeString() { return "ForceModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

// One wind zone as one update sees it, in world space.
struct WindZoneSample
{
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f direction = Vector3f(0, 0, 1);
    int32_t mode = 0;
    float radius = 0.0f;
    float strength = 0.0f;
};

// The scene's wind zones push the particles.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    float multiplier = 1.0f;
    // Read on the main thread before the update; the job only reads the samples.
    void SampleWindZones(float windTime);
    void ReleaseWindZones() { m_Zones.clear(); }
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end,
                float dt) const;
    // For tests: the samples of the last SampleWindZones, or ones set by hand.
    std::vector<WindZoneSample>& Zones() { return m_Zones; }
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        TransferEnabled(t);
        t.Transfer(multiplier, "multiplier");
    }

private:
    std::vector<WindZoneSample> m_Zones;
};

// Limits the speed per axis or by length; dampen makes the limit soft.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x{1.0f}, y{1.0f}, z{1.0f}, magnitude{1.0f};
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;
    void Validate();
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, size_t end,
                float dt) const;
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        TransferEnabled(t);
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
        t.Transfer(magnitude, "magnitude");
        t.Transfer(separateAxis, "separateAxis");
        t.Transfer(inWorldSpace, "inWorldSpace");
        t.Align();
        t.Transfer(dampen, "dampen");
    }
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();
    MinMaxCurve curve, y, z;
    float rangeX = 0.0f, rangeY = 1.0f;
    bool separateAxes = false;
    void Apply(const ParticleArrays& ps, float* sizes[3], size_t count) const;
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule();
    MinMaxCurve x{0.0f}, y{0.0f}, curve{0.7853982f};
    bool separateAxes = false;
    float rangeX = 0.0f, rangeY = 1.0f;
    void Update(ParticleArrays& ps, size_t first, size_t end, float threshold) const;
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() { gradient.minMaxState = kMMGGradient; }
    MinMaxGradient gradient;
    float rangeX = 0.0f, rangeY = 1.0f;
    void Apply(const ParticleArrays& ps, ColorRGBA32* colors, size_t count) const;
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t);
};

enum ParticleCollisionType : int32_t
{
    kCollisionPlanes = 0,
    kCollisionWorld = 1,
};

enum ParticleCollisionQuality : int32_t
{
    kCollisionQualityHigh = 0,
    kCollisionQualityMedium = 1,
    kCollisionQualityLow = 2,
};

// A plane of the frame: points X on it have dot(normal, X) + distance = 0.
struct CollisionPlane
{
    Vector3f normal = Vector3f(0, 1, 0);
    float distance = 0.0f;
    int32_t instanceID = 0;
};

// One hit for "OnParticleCollision", in world space.
struct ParticleCollisionEvent
{
    Vector3f intersection = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f velocity = Vector3f(0, 0, 0);
    int32_t colliderInstanceID = 0;
    int32_t otherInstanceID = 0;
};

// The stored layer mask.
struct ParticleLayerMask
{
    uint32_t& m_Bits;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kMightContainPPtr = false;
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        t.Transfer(m_Bits, "m_Bits");
    }
};

class IRaycast;
class Transform;

// Told of each hit and each kill of the collision step (the sub-emitters listen).
class ParticleEventSink
{
public:
    virtual void OnParticleCollided(ParticleArrays& ps, size_t i) = 0;
    virtual void OnParticleDying(ParticleArrays& ps, size_t i) = 0;

protected:
    ~ParticleEventSink() = default;
};

// Bounces particles off up to six planes placed by transforms, or off the colliders of the
// physics world through its segment queries.
class CollisionModule : public ParticleSystemModule
{
public:
    int32_t type = kCollisionPlanes;
    int32_t collisionMode = 0;
    MinMaxCurve m_Dampen{0.0f};
    MinMaxCurve m_Bounce{1.0f};
    MinMaxCurve m_EnergyLossOnCollision{0.0f};
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;
    bool collidesWithDynamic = true;
    bool interiorCollisions = true;
    int32_t maxCollisionShapes = 256;
    uint32_t collidesWith = 0xFFFFFFFFu;
    int32_t quality = kCollisionQualityHigh;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[6];
    ParticleRandomState random;

    // The smallest cell edge kept: 0 or less would make every cell one key.
    static constexpr float kMinVoxelSize = 0.0001f;

    CollisionModule() { random.Seed(0); }
    void Reseed(uint32_t seed) { random.Seed(seed); }
    void Validate();
    // On the main thread before an update: the planes' transforms in world space.
    void BuildPlanes();
    // In the job, before the steps: the planes carried into a local-space system.
    void PlanesToLocal(const ParticleSystemSettings& settings, const ParticleSystemRunState& state);
    void ReleasePlanes()
    {
        m_WorldPlanes.clear();
        m_Planes.clear();
    }
    // One step of dt for the particles first .. count - 1; hits append to events when
    // messages are on. World collisions ask raycast (none: nothing collides).
    // At medium and low quality the run state's query budget and cursor choose which particles
    // the world is asked about; the others look their planes up in the voxel cache.
    // In 2D mode the world is physics2D's (circle casts in the xy plane), else raycast's.
    void Process(const ParticleSystemSettings& settings, ParticleSystemRunState& state, ParticleArrays& ps, size_t first, float dt, IRaycast* raycast,
                 std::vector<ParticleCollisionEvent>& events, ParticleEventSink* sink = nullptr, IPhysics2D* physics2D = nullptr);
    const std::vector<CollisionPlane>& Planes() const { return m_Planes; }
    // The cells remembered (none at high quality).
    size_t CachedCellCount() const { return m_Cache.Get() ? m_Cache.Get()->GetEntryCount() : 0; }

    static const char* GetTypeString() { return "CollisionModule"; }
    static constexpr bool kMightContainPPtr = true;
    template <class T>
    void Transfer(T& t)
    {
        TransferEnabled(t);
        t.SetVersion(3);
        t.Transfer(type, "type");
        t.Transfer(collisionMode, "collisionMode");
        static const char* const kPlaneNames[] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        for (int i = 0; i < 6; ++i)
            t.Transfer(planes[i], kPlaneNames[i]);
        t.Transfer(m_Dampen, "m_Dampen");
        t.Transfer(m_Bounce, "m_Bounce");
        t.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
        t.Transfer(minKillSpeed, "minKillSpeed");
        t.Transfer(maxKillSpeed, "maxKillSpeed");
        t.Transfer(radiusScale, "radiusScale");
        ParticleLayerMask mask{collidesWith};
        t.Transfer(mask, "collidesWith");
        t.Transfer(maxCollisionShapes, "maxCollisionShapes");
        t.Transfer(quality, "quality");
        t.Transfer(voxelSize, "voxelSize");
        t.Transfer(collisionMessages, "collisionMessages");
        t.Transfer(collidesWithDynamic, "collidesWithDynamic");
        t.Transfer(interiorCollisions, "interiorCollisions");
        t.Align();
        if constexpr (T::kIsReadingByTypeTree)
        {
            // Version 1 kept the three response values as plain floats.
            if (t.StoredVersionAtMost(1))
                for (MinMaxCurve* c : {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision})
                {
                    float old = c->scalar;
                    t.Transfer(old, c == &m_Dampen ? "dampen" : c == &m_Bounce ? "bounce" : "energyLossOnCollision");
                    if (t.DidReadLastField())
                    {
                        c->scalar = old;
                        c->RebuildCubic();
                    }
                }
            // Up to version 2 a 3D world collision used the particle's size at a hundredth.
            if (t.StoredVersionAtMost(2) && type == kCollisionWorld && collisionMode == 0)
                radiusScale = 0.01f;
        }
    }

private:
    struct Contact
    {
        Vector3f normal;
        float distance;
        int32_t colliderID;
        int32_t otherID;
        bool exact;
    };
    float Unit() { return static_cast<float>(random.Next() & 0x7FFFFFu) / 8388607.0f; }
    void FindWorldContacts(const ParticleSystemSettings& settings, ParticleSystemRunState& state, const ParticleArrays& ps, size_t first, float dt,
                           IRaycast* raycast, IPhysics2D* physics2D);

    std::vector<CollisionPlane> m_WorldPlanes;
    std::vector<CollisionPlane> m_Planes;
    // A module copied or reset starts with an empty cache of its own.
    class VoxelCache
    {
    public:
        VoxelCache() = default;
        VoxelCache(const VoxelCache&) {}
        VoxelCache& operator=(const VoxelCache&)
        {
            m_Cache.reset();
            return *this;
        }
        CollisionPlaneCache* Get() const { return m_Cache.get(); }
        CollisionPlaneCache& GetOrCreate()
        {
            if (!m_Cache)
                m_Cache = std::make_unique<CollisionPlaneCache>();
            return *m_Cache;
        }

    private:
        std::unique_ptr<CollisionPlaneCache> m_Cache;
    };

    std::vector<Contact> m_Contacts;
    std::vector<CollisionSegment> m_Segments;
    std::vector<SegmentCollision> m_Hits;
    std::vector<uint32_t> m_LookUps;
    VoxelCache m_Cache;
};

enum TriggerAction : int32_t
{
    kTriggerIgnore = 0,
    kTriggerKill = 1,
    kTriggerCallback = 2,
};

class Collider;
namespace Orvan
{
class Component;
}

// Tests particles against up to six colliders: inside or outside them at a step, entering or
// leaving them, each ignored, killed or listed for "OnParticleTrigger".
class TriggerModule : public ParticleSystemModule
{
public:
    int32_t inside = kTriggerKill;
    int32_t outside = kTriggerIgnore;
    int32_t enter = kTriggerIgnore;
    int32_t exit = kTriggerIgnore;
    float radiusScale = 1.0f;
    PPtr<Orvan::Component> collisionShapes[6];
    // Particle indices: 0 inside, 1 outside (the last step), 2 entered, 3 left (the whole update).
    std::vector<uint32_t> lists[4];

    void Validate();
    bool Tracks() const { return enter == kTriggerCallback || exit == kTriggerKill || exit == kTriggerCallback; }
    // On the main thread before an update: the first collider of each shape's game object.
    // The six shapes' 3D colliders, and their 2D ones when physics2D is given.
    void GatherColliders(IPhysics2D* physics2D = nullptr);
    void Process(const ParticleSystemSettings& settings, const ParticleSystemRunState& state, ParticleArrays& ps, size_t first, float dt,
                 IRaycast* raycast, IPhysics2D* physics2D = nullptr);
    // For tests: the colliders of the last GatherColliders, or ones set by hand.
    std::vector<Collider*>& Colliders() { return m_Colliders; }
    std::vector<Collider2D*>& Colliders2D() { return m_Colliders2D; }
    void ClearLists()
    {
        for (std::vector<uint32_t>& l : lists)
            l.clear();
    }

    static const char* GetTypeString() { return "TriggerModule"; }
    static constexpr bool kMightContainPPtr = true;
    template <class T>
    void Transfer(T& t)
    {
        TransferEnabled(t);
        static const char* const kShapeNames[] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                                  "collisionShape3", "collisionShape4", "collisionShape5"};
        for (int i = 0; i < 6; ++i)
            t.Transfer(collisionShapes[i], kShapeNames[i]);
        t.Transfer(inside, "inside");
        t.Transfer(outside, "outside");
        t.Transfer(enter, "enter");
        t.Transfer(exit, "exit");
        t.Transfer(radiusScale, "radiusScale");
    }

private:
    std::vector<Collider*> m_Colliders;
    std::vector<Collider2D*> m_Colliders2D;
    std::vector<TriggerSegment> m_Queries;
};

class ParticleSystem;

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
};

// Systems emitted from particles while they live, when they hit something and when they die.
class SubModule : public ParticleSystemModule
{
public:
    PPtr<ParticleSystem> subEmitterBirth, subEmitterBirth1, subEmitterCollision, subEmitterCollision1, subEmitterDeath, subEmitterDeath1;
    // The resolving references of one kind, packed: at most two.
    int GetSubEmitters(int kind, ParticleSystem* out[2]) const;
    // Every resolving reference in stored order, packed: at most six.
    int GetAllSubEmitters(ParticleSystem* out[6]) const;
    static const char* GetTypeString() { return "SubModule"; }
    static constexpr bool kMightContainPPtr = true;
    template <class T>
    void Transfer(T& t)
    {
        TransferEnabled(t);
        t.Transfer(subEmitterBirth, "subEmitterBirth");
        t.Transfer(subEmitterBirth1, "subEmitterBirth1");
        t.Transfer(subEmitterCollision, "subEmitterCollision");
        t.Transfer(subEmitterCollision1, "subEmitterCollision1");
        t.Transfer(subEmitterDeath, "subEmitterDeath");
        t.Transfer(subEmitterDeath1, "subEmitterDeath1");
    }
};

// ---- transfers

template <class T>
void InitialModule::Transfer(T& t)
{
    enabled = true;
    TransferEnabled(t);
    t.SetVersion(2);
    t.Transfer(startLifetime, "startLifetime");
    t.Transfer(startSpeed, "startSpeed");
    t.Transfer(startColor, "startColor");
    t.Transfer(startSize, "startSize");
    t.Transfer(startSizeY, "startSizeY");
    t.Transfer(startSizeZ, "startSizeZ");
    t.Transfer(startRotationX, "startRotationX");
    t.Transfer(startRotationY, "startRotationY");
    t.Transfer(startRotation, "startRotation");
    t.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    t.Transfer(gravityModifier, "gravityModifier");
    t.Transfer(maxNumParticles, "maxNumParticles");
    t.Transfer(size3D, "size3D");
    t.Transfer(rotation3D, "rotation3D");
    t.Align();
}

template <class T>
void ShapeModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.SetVersion(2);
    t.Transfer(type, "type");
    t.Transfer(radius, "radius");
    t.Transfer(angle, "angle");
    t.Transfer(length, "length");
    t.Transfer(boxX, "boxX");
    t.Transfer(boxY, "boxY");
    t.Transfer(boxZ, "boxZ");
    t.Transfer(arc, "arc");
    t.Transfer(placementMode, "placementMode");
    t.Transfer(m_Mesh, "m_Mesh");
    t.Transfer(m_MeshRenderer, "m_MeshRenderer");
    t.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    t.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
    t.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    t.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    t.Transfer(m_UseMeshColors, "m_UseMeshColors");
    t.Transfer(randomDirection, "randomDirection");
    t.Align();
}

template <class T>
void EmissionModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.SetVersion(2);
    t.Transfer(m_Type, "m_Type");
    t.Transfer(rate, "rate");
    static const char* const kCount[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kMax[] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
    static const char* const kTime[] = {"time0", "time1", "time2", "time3"};
    for (int i = 0; i < 4; ++i)
        t.Transfer(burstMinCount[i], kCount[i]);
    for (int i = 0; i < 4; ++i)
        t.Transfer(burstMaxCount[i], kMax[i]);
    for (int i = 0; i < 4; ++i)
        t.Transfer(burstTime[i], kTime[i]);
    t.Transfer(m_BurstCount, "m_BurstCount");
    t.Align();
}

template <class T>
void SizeModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(curve, "curve");
    t.Transfer(y, "y");
    t.Transfer(z, "z");
    t.Transfer(separateAxes, "separateAxes");
    t.Align();
}

template <class T>
void RotationModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(x, "x");
    t.Transfer(y, "y");
    t.Transfer(curve, "curve");
    t.Transfer(separateAxes, "separateAxes");
    t.Align();
}

template <class T>
void ColorModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(gradient, "gradient");
    t.Align();
}

template <class T>
void UVModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(frameOverTime, "frameOverTime");
    t.Transfer(startFrame, "startFrame");
    t.Transfer(tilesX, "tilesX");
    t.Transfer(tilesY, "tilesY");
    t.Transfer(animationType, "animationType");
    t.Transfer(rowIndex, "rowIndex");
    t.Transfer(cycles, "cycles");
    t.Transfer(uvChannelMask, "uvChannelMask");
    t.Transfer(randomRow, "randomRow");
    t.Align();
}

template <class T>
void VelocityModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(x, "x");
    t.Transfer(y, "y");
    t.Transfer(z, "z");
    t.Transfer(inWorldSpace, "inWorldSpace");
    t.Align();
}

template <class T>
void ForceModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(x, "x");
    t.Transfer(y, "y");
    t.Transfer(z, "z");
    t.Transfer(inWorldSpace, "inWorldSpace");
    t.Transfer(randomizePerFrame, "randomizePerFrame");
    t.Align();
}

template <class T>
void SizeBySpeedModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(curve, "curve");
    t.Transfer(y, "y");
    t.Transfer(z, "z");
    ParticleVector2Field range{rangeX, rangeY};
    t.Transfer(range, "range");
    t.Transfer(separateAxes, "separateAxes");
    t.Align();
}

template <class T>
void RotationBySpeedModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(x, "x");
    t.Transfer(y, "y");
    t.Transfer(curve, "curve");
    t.Transfer(separateAxes, "separateAxes");
    t.Align();
    ParticleVector2Field range{rangeX, rangeY};
    t.Transfer(range, "range");
}

template <class T>
void ColorBySpeedModule::Transfer(T& t)
{
    TransferEnabled(t);
    t.Transfer(gradient, "gradient");
    ParticleVector2Field range{rangeX, rangeY};
    t.Transfer(range, "range");
    t.Align();
}
