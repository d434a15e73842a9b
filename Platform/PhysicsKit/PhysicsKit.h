#pragma once
// The physics kit the engine's 3D physics module is written against: scenes of
// static and dynamic actors carrying filtered shapes, a pair filter and event
// callbacks, scene queries that hand touches over in batches of 128, mesh
// cooking into a format of our own, the six-degree joint, a capsule character
// controller and a position-based cloth. Rigid-body dynamics and collision run on
// Bullet (float build); Bullet stays private: no public header of this module
// includes it. Nothing here is thread-safe: a scene is simulated by one thread
// at a time and nothing else touches it meanwhile.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace physkit
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
    Quat() = default;
    Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};
struct Pose
{
    Vec3 p;
    Quat q;
    Pose() = default;
    Pose(const Vec3& p_, const Quat& q_) : p(p_), q(q_) {}
};
struct Bounds
{
    Vec3 minimum, maximum;
};
struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

Vec3 Rotate(const Quat& q, const Vec3& v);
Quat Multiply(const Quat& a, const Quat& b);
Quat Conjugate(const Quat& q);
Pose Multiply(const Pose& a, const Pose& b);   // a applied after b
Pose Inverse(const Pose& a);
Vec3 Transform(const Pose& a, const Vec3& v);

// Geometry type codes.
enum GeometryType : int32_t
{
    kGeometrySphere = 0,
    kGeometryCapsule = 2,   // along its local X axis
    kGeometryBox = 3,
    kGeometryConvexMesh = 4,
    kGeometryTriangleMesh = 5,
    kGeometryInvalid = -1,
};

class TriangleMesh;
class ConvexMesh;

struct Geometry
{
    GeometryType type = kGeometryInvalid;
    Vec3 halfExtents;            // box
    float radius = 0;            // sphere, capsule
    float halfHeight = 0;        // capsule: half the distance between the cap centres
    Vec3 meshScale{1, 1, 1};     // convex and triangle meshes
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;

    static Geometry Box(const Vec3& halfExtents);
    static Geometry Sphere(float radius);
    static Geometry Capsule(float radius, float halfHeight);
    static Geometry Convex(ConvexMesh* mesh, const Vec3& scale);
    static Geometry Triangles(TriangleMesh* mesh, const Vec3& scale);
};

enum ShapeFlags : uint32_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};

// Pair flags the filter answers with and the contact reports carry.
enum PairFlags : uint32_t
{
    kPairSolveContact = 0x1,
    kPairNotifyTouchFound = 0x4,
    kPairNotifyTouchPersists = 0x8,
    kPairNotifyTouchLost = 0x10,
    kPairNotifyContactPoints = 0x200,
    kPairDetectDiscrete = 0x400,
    kPairDetectContinuous = 0x800,
};
enum FilterAnswer : uint32_t
{
    kFilterDefault = 0,
    kFilterSuppress = 2,
};
// The filter's attribute bit of a trigger shape.
constexpr uint32_t kFilterAttributeTrigger = 0x20;
// Called while a scene simulates (from the simulating thread).
using PairFilterShader = uint32_t (*)(uint32_t attributes0, const FilterData& data0, uint32_t attributes1, const FilterData& data1, uint32_t& pairFlags);

// How the two materials of a contact give its friction and restitution: the
// higher mode of the two wins (average < min < multiply < max).
enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};
struct Material
{
    float staticFriction = 0.6f;
    float dynamicFriction = 0.6f;
    float restitution = 0.0f;
    int32_t frictionCombine = kCombineAverage;
    int32_t bounceCombine = kCombineAverage;
};
// The value two materials' values combine to under their modes.
float CombineMaterialValues(float a, int32_t modeA, float b, int32_t modeB);
// The process's default material: what shapes whose owner names no material of
// its own are made with. Made with friction 1, 1 and restitution 0.01; its owner
// replaces the values. Main thread only.
const Material& GetDefaultMaterial();
void SetDefaultMaterial(const Material& material);

class Actor;
class Scene;

class Shape
{
public:
    Actor* GetActor() const { return m_Actor; }
    const Geometry& GetGeometry() const { return m_Geometry; }
    void SetGeometry(const Geometry& geometry);
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags);
    const FilterData& GetSimulationFilterData() const { return m_SimulationFilter; }
    void SetSimulationFilterData(const FilterData& data) { m_SimulationFilter = data; }
    const FilterData& GetQueryFilterData() const { return m_QueryFilter; }
    void SetQueryFilterData(const FilterData& data) { m_QueryFilter = data; }
    const Pose& GetLocalPose() const { return m_LocalPose; }
    void SetLocalPose(const Pose& pose);
    float GetContactOffset() const { return m_ContactOffset; }
    void SetContactOffset(float offset) { m_ContactOffset = offset; }
    float GetRestOffset() const { return m_RestOffset; }
    void SetRestOffset(float offset) { m_RestOffset = offset; }
    const Material& GetMaterial() const { return m_Material; }
    void SetMaterial(const Material& material);
    Pose GetWorldPose() const;
    Bounds GetWorldBounds(float inflation = 1.0f) const;
    void* userData = nullptr;

    struct Impl;
    Impl* GetImpl() const { return m_Impl; }

private:
    friend class Actor;
    friend class Scene;
    Shape(Actor& actor, const Geometry& geometry, const Material& material, uint32_t flags);
    ~Shape();
    Actor* m_Actor;
    Geometry m_Geometry;
    uint32_t m_Flags;
    FilterData m_SimulationFilter, m_QueryFilter;
    Pose m_LocalPose;
    float m_ContactOffset = 0.02f, m_RestOffset = 0.0f;
    Material m_Material;
    Impl* m_Impl = nullptr;
};

enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
};

class Actor
{
public:
    bool IsDynamic() const { return m_Dynamic; }
    Scene* GetScene() const { return m_Scene; }
    Pose GetGlobalPose() const;
    void SetGlobalPose(const Pose& pose, bool wake = true);

    Shape* CreateShape(const Geometry& geometry, const Material& material, uint32_t flags);
    // Detaching destroys the shape.
    void DetachShape(Shape* shape);
    const std::vector<Shape*>& GetShapes() const { return m_Shapes; }
    // Releases the actor with its shapes (removing it from its scene first).
    void Release();

    // Dynamic actors only.
    bool IsKinematic() const { return m_Kinematic; }
    void SetKinematic(bool kinematic);
    void SetKinematicTarget(const Pose& target);
    bool GetKinematicTarget(Pose& target) const;
    void SetCCD(bool on) { m_CCD = on; }
    bool GetCCD() const { return m_CCD; }
    void SetGravityEnabled(bool on);
    bool IsGravityEnabled() const { return m_Gravity; }
    Vec3 GetLinearVelocity() const;
    void SetLinearVelocity(const Vec3& v, bool wake = true);
    Vec3 GetAngularVelocity() const;
    void SetAngularVelocity(const Vec3& v, bool wake = true);
    void AddForce(const Vec3& force, ForceMode mode, bool wake = true);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    Vec3 GetMassSpaceInertia() const { return m_Inertia; }
    void SetMassSpaceInertia(const Vec3& inertia);   // a 0 component: infinite inertia about that axis
    Pose GetCenterOfMassPose() const { return m_CenterOfMass; }
    void SetCenterOfMassPose(const Pose& pose);
    // Mass, centre of mass and inertia from the shapes (simulation shapes only
    // unless asked), at the given total mass; the centre of mass is kept when given.
    void SetMassAndUpdateInertia(float mass, const Vec3* centerOfMass, bool includeNonSimulationShapes);
    void SetDamping(float linear, float angular);
    float GetLinearDamping() const { return m_LinearDamping; }
    float GetAngularDamping() const { return m_AngularDamping; }
    bool IsSleeping() const;
    void WakeUp();
    void PutToSleep();
    void SetSleepThreshold(float threshold) { m_SleepThreshold = threshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSolverIterations(uint32_t position, uint32_t velocity)
    {
        m_PositionIterations = position;
        m_VelocityIterations = velocity;
    }
    uint32_t GetPositionIterations() const { return m_PositionIterations; }
    uint32_t GetVelocityIterations() const { return m_VelocityIterations; }

    void* userData = nullptr;
    // The character controller whose capsule this actor is (null for others).
    class Controller* GetController() const { return m_Controller; }
    struct Impl;
    Impl* GetImpl() const { return m_Impl; }

private:
    friend class Scene;
    friend class Shape;
    friend class Controller;
    Actor(Scene& owner, bool dynamic, const Pose& pose);
    ~Actor();
    void RebuildBody();

    Scene* m_Owner;
    Scene* m_Scene = nullptr;   // while added
    bool m_Dynamic;
    bool m_Kinematic = false;
    bool m_HasTarget = false;
    bool m_CCD = false;
    bool m_Gravity = true;
    Pose m_Pose, m_Target;
    Pose m_CenterOfMass;
    float m_Mass = 1.0f;
    Vec3 m_Inertia{1, 1, 1};
    float m_LinearDamping = 0, m_AngularDamping = 0.05f;
    float m_SleepThreshold = 0.005f;
    uint32_t m_PositionIterations = 4, m_VelocityIterations = 1;
    std::vector<Shape*> m_Shapes;
    class Controller* m_Controller = nullptr;
    Impl* m_Impl = nullptr;
};

// Trigger and contact reports (delivered inside FetchResults, on its thread).
struct TriggerPair
{
    Shape* triggerShape;
    Actor* triggerActor;
    Shape* otherShape;
    Actor* otherActor;
    uint32_t status;   // kPairNotifyTouchFound or kPairNotifyTouchLost
    uint8_t flags;     // 1 trigger shape removed, 2 other shape removed
};
struct ContactPointRecord
{
    Vec3 position;
    float separation;
    Vec3 normal;   // as seen by the first shape: pointing from the second towards the first
    float impulse;
};
struct ContactPair
{
    Actor* actors[2];
    Shape* shapes[2];
    uint32_t events;          // touch found, persists, lost
    uint32_t flags;           // 1 shape 0 removed, 2 shape 1 removed
    uint32_t pointCount;      // at most 16
    ContactPointRecord points[16];
};
class D6Joint;
class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    virtual void OnConstraintBreak(D6Joint* const* joints, uint32_t count) = 0;
    virtual void OnContact(const ContactPair* pairs, uint32_t count) = 0;
    virtual void OnTrigger(const TriggerPair* pairs, uint32_t count) = 0;
};

// Scene queries.
enum QueryFlags : uint32_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
    kQueryAnyHit = 16,
    kQueryNoBlock = 32,
    // Sweeps only: no hits for what the shape overlaps where it starts, nor for
    // surfaces it moves along or away from (the controller's passes).
    kQuerySweepMovingInto = 64,
};
enum HitType : uint32_t
{
    kHitNone = 0,
    kHitTouch = 1,
    kHitBlock = 2,
};
struct QueryHit
{
    Shape* shape = nullptr;
    Actor* actor = nullptr;
    Vec3 position, normal;
    float distance = 0;
    int32_t faceIndex = -1;   // the cooked mesh's triangle index
    float u = 0, v = 0;
};
class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual HitType PreFilter(const FilterData& queryData, const Shape& shape, const Actor& actor) = 0;
    virtual HitType PostFilter(const FilterData& queryData, const QueryHit& hit) = 0;
};
struct QueryFilter
{
    FilterData data;
    uint32_t flags = kQueryStatic | kQueryDynamic;
    QueryFilterCallback* callback = nullptr;
};
// Receives touches in batches of at most kTouchBatch; false stops the query.
constexpr uint32_t kTouchBatch = 128;
class TouchReceiver
{
public:
    virtual ~TouchReceiver() = default;
    virtual bool ProcessTouches(const QueryHit* hits, uint32_t count) = 0;
};

// A sphere (radius 0: a ray) swept from origin along the unit dir over distance
// against one shape of a scene alone. A sphere that overlaps the shape where it
// starts hits at minus its depth (0 or less), at the deepest point on the shape,
// when initialOverlap is asked for, and misses otherwise. Reads the scene only.
bool SweepSphereAgainstShape(const Shape& shape, const Vec3& origin, float radius, const Vec3& dir, float distance, bool initialOverlap, QueryHit& hit);

struct SceneDesc
{
    Vec3 gravity{0, -9.81f, 0};
    PairFilterShader filterShader = nullptr;   // none: everything collides
    bool enableCCD = true;
    float bounceThresholdVelocity = 2.0f;
};

class Cloth;

class Scene
{
public:
    static Scene* Create(const SceneDesc& desc);
    // Releases the joints and the actors added to it with it.
    void Release();

    void SetGravity(const Vec3& g);
    Vec3 GetGravity() const { return m_Gravity; }
    void SetBounceThresholdVelocity(float v) { m_BounceThreshold = v; }
    float GetBounceThresholdVelocity() const { return m_BounceThreshold; }
    void SetEventCallback(SimulationEventCallback* callback) { m_Events = callback; }
    SimulationEventCallback* GetEventCallback() const { return m_Events; }
    // World-wide solver iteration counts (the solver has no per-actor counts).
    void SetSolverIterations(uint32_t position) { m_SolverIterations = position; }

    Actor* CreateStatic(const Pose& pose);
    Actor* CreateDynamic(const Pose& pose);
    void AddActor(Actor& actor);
    void RemoveActor(Actor& actor);
    // Dynamic, non-kinematic actors in the scene.
    uint32_t GetDynamicBodyCount() const;
    uint32_t GetActorCount(bool dynamic) const;

    // One step of dt seconds (no substeps). Only FetchResults may follow.
    void Simulate(float dt);
    // Delivers the step's reports to the event callback.
    void FetchResults();

    // Queries. Directions are unit vectors.
    bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& filter, QueryHit* blockOut);
    void RaycastTouches(const Vec3& origin, const Vec3& dir, float maxDistance, const QueryFilter& filter, TouchReceiver& receiver);
    // Capsule along its local X axis at the pose.
    bool SweepCapsule(const Pose& pose, float radius, float halfHeight, const Vec3& dir, float distance, const QueryFilter& filter, QueryHit* blockOut);
    void SweepCapsuleTouches(const Pose& pose, float radius, float halfHeight, const Vec3& dir, float distance, const QueryFilter& filter,
                             TouchReceiver& receiver);
    bool OverlapAny(const Geometry& geometry, const Pose& pose, const QueryFilter& filter);
    void OverlapTouches(const Geometry& geometry, const Pose& pose, const QueryFilter& filter, TouchReceiver& receiver);

    // Cloth in this scene, stepped by Simulate.
    void AddCloth(Cloth& cloth);
    void RemoveCloth(Cloth& cloth);
    const std::vector<Cloth*>& GetCloths() const { return m_Cloths; }

    struct Impl;
    Impl* GetImpl() const { return m_Impl; }

private:
    friend class Actor;
    friend class Shape;
    friend class D6Joint;
    Scene() = default;
    ~Scene();
    Vec3 m_Gravity;
    float m_BounceThreshold = 2.0f;
    uint32_t m_SolverIterations = 6;
    SimulationEventCallback* m_Events = nullptr;
    std::vector<Cloth*> m_Cloths;
    Impl* m_Impl = nullptr;
};

// ---- cooking: a format of our own; every count and size is checked on reading.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual uint32_t Write(const void* bytes, uint32_t count) = 0;
};
class InputStream
{
public:
    virtual ~InputStream() = default;
    virtual uint32_t Read(void* destination, uint32_t count) = 0;
    // Bytes left to read.
    virtual uint64_t Remaining() const = 0;
};
struct TriangleMeshDesc
{
    const Vec3* points = nullptr;
    uint32_t pointCount = 0;
    const uint16_t* indices = nullptr;   // three per triangle
    uint32_t triangleCount = 0;
    bool flipNormals = false;
};
struct ConvexMeshDesc
{
    const Vec3* points = nullptr;
    uint32_t pointCount = 0;
    uint32_t vertexLimit = 256;
};
// Larger coordinates (and speeds, forces, moves) are refused: bounds, the broad phase
// and the solver overflow on them.
constexpr float kLargestMagnitude = 1e18f;
// On a refusal, why (when asked) names the reason.
bool CookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& out, const char** why = nullptr);
// Computes the hull of the points (at most vertexLimit vertices).
bool CookConvexMesh(const ConvexMeshDesc& desc, OutputStream& out, const char** why = nullptr);
// Null for bytes that are not a whole, valid cooked mesh.
TriangleMesh* CreateTriangleMesh(InputStream& in);
ConvexMesh* CreateConvexMesh(InputStream& in);

class TriangleMesh
{
public:
    void Release();
    uint32_t GetTriangleCount() const { return uint32_t(m_Indices.size() / 3); }
    const std::vector<Vec3>& GetVertices() const { return m_Vertices; }
    const std::vector<uint32_t>& GetIndices() const { return m_Indices; }
    // Source triangle of each cooked triangle.
    const std::vector<uint32_t>& GetTriangleRemap() const { return m_Remap; }
    void* GetBulletShape() const { return m_Shape; }

private:
    friend TriangleMesh* CreateTriangleMesh(InputStream&);
    TriangleMesh() = default;
    ~TriangleMesh();
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::vector<uint32_t> m_Remap;
    void* m_Shape = nullptr;
    void* m_Arrays = nullptr;
};

class ConvexMesh
{
public:
    void Release();
    const std::vector<Vec3>& GetVertices() const { return m_Vertices; }

private:
    friend ConvexMesh* CreateConvexMesh(InputStream&);
    ConvexMesh() = default;
    std::vector<Vec3> m_Vertices;
};

// Mass properties of solid geometry at unit density: volume, centre of mass and
// inertia tensor about it (row-major 3x3).
struct MassProperties
{
    float volume = 0;
    Vec3 centerOfMass;
    float inertia[9] = {};
};
MassProperties ComputeMassProperties(const Geometry& geometry);
// Diagonalises a symmetric tensor: principal moments and the rotation of the principal frame.
void DiagonalizeInertia(const float tensor[9], Vec3& moments, Quat& rotation);

// ---- the six-degree joint.
enum D6Axis : int32_t
{
    kAxisX = 0,
    kAxisY = 1,
    kAxisZ = 2,
    kAxisTwist = 3,
    kAxisSwing1 = 4,
    kAxisSwing2 = 5,
};
enum D6Motion : int32_t
{
    kMotionLocked = 0,
    kMotionLimited = 1,
    kMotionFree = 2,
};
enum ConstraintFlags : uint32_t
{
    kConstraintBroken = 1,
    kConstraintProjection = 6,
    kConstraintCollisionEnabled = 8,
    kConstraintVisualization = 32,
    kConstraintDisablePreprocessing = 0x200,
};
struct JointLimit
{
    float value = 0, restitution = 0, stiffness = 0, damping = 0, contactDistance = 0;
};
struct JointDriveParams
{
    float stiffness = 0, damping = 0, forceLimit = 3.4028235e38f;
};

class D6Joint
{
public:
    static D6Joint* Create(Scene& scene, Actor* actor0, const Pose& frame0, Actor* actor1, const Pose& frame1);
    void Release();
    void SetActors(Actor* actor0, Actor* actor1);
    Actor* GetActor(int i) const { return m_Actors[i]; }
    void SetLocalPose(int i, const Pose& pose);
    Pose GetLocalPose(int i) const { return m_Frames[i]; }
    void SetMotion(D6Axis axis, D6Motion motion);
    D6Motion GetMotion(D6Axis axis) const { return m_Motion[axis]; }
    void SetLinearLimit(const JointLimit& limit);
    void SetTwistLimit(float lower, float upper, const JointLimit& params);
    void SetSwingLimit(float yAngle, float zAngle, const JointLimit& params);
    void SetDrive(int index, const JointDriveParams& drive);   // 0..2 linear, 3 swing, 4 twist, 5 slerp
    JointDriveParams GetDrive(int index) const { return m_Drives[index]; }
    void SetDrivePosition(const Pose& pose);
    Pose GetDrivePosition() const { return m_DrivePose; }
    void SetDriveVelocity(const Vec3& linear, const Vec3& angular);
    // Projection (constraint flag kConstraintProjection) moves the dynamic body of
    // a joint whose locked axes drifted further than these back to them.
    void SetProjectionTolerances(float linear, float angular)
    {
        m_ProjectionLinear = linear;
        m_ProjectionAngular = angular;
    }
    void SetBreakForce(float force, float torque);
    void GetBreakForce(float& force, float& torque) const
    {
        force = m_BreakForce;
        torque = m_BreakTorque;
    }
    void SetConstraintFlag(uint32_t flag, bool on);
    uint32_t GetConstraintFlags() const { return m_Flags; }
    void SetMinResponseThreshold(float value) { m_MinResponse = value; }
    float GetMinResponseThreshold() const { return m_MinResponse; }
    // The force and torque the joint applied in the last step.
    void GetConstraintForce(Vec3& linear, Vec3& angular) const;
    void* userData = nullptr;

    struct Impl;
    Impl* GetImpl() const { return m_Impl; }

private:
    friend class Scene;
    friend class Actor;
    D6Joint() = default;
    ~D6Joint();
    void Rebuild();
    void DropConstraint();
    // Before a step of dt: the break impulse, and the soft limits' springs where an axis is beyond its limit.
    void PrepareStep(float dt);
    // After a step: a joint that projects pulls a drifting body back within its tolerances.
    void Project();
    void ApplyDriveTargets();
    void ApplyAxisDrive(int axis);
    const JointLimit& KitLimitOf(int axis) const;
    Scene* m_Scene = nullptr;
    Actor* m_Actors[2] = {};
    Pose m_Frames[2];
    D6Motion m_Motion[6] = {kMotionLocked, kMotionLocked, kMotionLocked, kMotionLocked, kMotionLocked, kMotionLocked};
    JointLimit m_Linear, m_Twist, m_Swing;
    float m_TwistLower = 0, m_TwistUpper = 0, m_SwingY = 1.5707964f, m_SwingZ = 1.5707964f;
    JointDriveParams m_Drives[6];
    Pose m_DrivePose;
    Vec3 m_DriveLinear, m_DriveAngular;
    float m_ProjectionLinear = 0, m_ProjectionAngular = 0;
    float m_BreakForce = 3.4028235e38f, m_BreakTorque = 3.4028235e38f;
    uint32_t m_Flags = 0;
    float m_MinResponse = 0;
    Impl* m_Impl = nullptr;
};

// ---- the capsule character controller: sweep and slide of our own.
enum ControllerCollisionFlags : uint8_t
{
    kCollisionSides = 1,
    kCollisionUp = 2,
    kCollisionDown = 4,
};
class Controller;
struct ControllerShapeHit
{
    Controller* controller;
    Shape* shape;              // null for a controller hit
    Controller* other;         // the other controller, for a controller hit
    double worldPos[3];
    Vec3 worldNormal;
    Vec3 dir;
    float length;
};
class ControllerHitReport
{
public:
    virtual ~ControllerHitReport() = default;
    virtual void OnShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void OnControllerHit(const ControllerShapeHit& hit) = 0;
};
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    virtual bool Filter(const Controller& a, const Controller& b) = 0;
};
struct ControllerFilters
{
    const FilterData* filterData = nullptr;
    QueryFilterCallback* filterCallback = nullptr;
    uint32_t filterFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
    ControllerFilterCallback* controllerFilter = nullptr;
};
struct CapsuleControllerDesc
{
    double position[3] = {0, 0, 0};
    Vec3 upDirection{0, 1, 0};
    float slopeLimit = 0.707f;   // cosine
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    ControllerHitReport* reportCallback = nullptr;
    int32_t nonWalkableMode = 0;
    Material material;
    void* userData = nullptr;
    float radius = 0, height = 0;
    int32_t climbingMode = 1;
    bool IsValid() const;
};
class ControllerManager;
class Controller
{
public:
    uint8_t Move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters);
    void GetPosition(double out[3]) const
    {
        out[0] = m_Position[0];
        out[1] = m_Position[1];
        out[2] = m_Position[2];
    }
    void SetPosition(const double position[3]);
    void InvalidateCache() {}
    Actor* GetActor() const { return m_Actor; }
    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Desc.radius; }
    float GetHeight() const { return m_Desc.height; }
    float GetContactOffset() const { return m_Desc.contactOffset; }
    void* GetUserData() const { return m_Desc.userData; }
    void Release();

private:
    friend class ControllerManager;
    Controller(ControllerManager& manager, const CapsuleControllerDesc& desc);
    ~Controller();
    void SyncActor();
    bool Sweep(const Vec3& from, const Vec3& dir, float distance, const ControllerFilters& filters, QueryHit& hit, Controller** hitController);
    ControllerManager* m_Manager;
    CapsuleControllerDesc m_Desc;
    double m_Position[3];
    Actor* m_Actor = nullptr;
};
class ControllerManager
{
public:
    static ControllerManager* Create(Scene& scene);
    Controller* CreateController(const CapsuleControllerDesc& desc);
    Scene& GetScene() const { return *m_Scene; }
    void Release();
    const std::vector<Controller*>& GetControllers() const { return m_Controllers; }

private:
    friend class Controller;
    ControllerManager() = default;
    Scene* m_Scene = nullptr;
    std::vector<Controller*> m_Controllers;
};

// ---- cloth: a position-based solver of our own.
struct ClothParticle
{
    Vec3 pos;
    float invWeight = 1;
};
struct ClothSphere
{
    Vec3 center;
    float radius = 0;
};
class Cloth
{
public:
    // Triangles as particle index triples.
    static Cloth* Create(const Pose& globalPose, const ClothParticle* particles, uint32_t count, const uint16_t* triangles, uint32_t triangleCount);
    void Release();
    uint32_t GetParticleCount() const { return uint32_t(m_Particles.size()); }
    ClothParticle* LockParticles() { return m_Particles.data(); }   // current positions, in the cloth's frame
    void SetParticles(const ClothParticle* current, const ClothParticle* previous);
    void SetGlobalPose(const Pose& pose) { m_Pose = pose; m_Target = pose; }
    void SetTargetPose(const Pose& pose) { m_Target = pose; }
    Pose GetGlobalPose() const { return m_Pose; }
    // Per particle: keep within radius of the centre; none removes them.
    void SetMotionConstraints(const ClothSphere* spheres);
    bool GetMotionConstraints(ClothSphere* out) const;
    uint32_t GetMotionConstraintCount() const { return uint32_t(m_Motion.size()); }
    // Per particle: keep outside the sphere.
    void SetSeparationConstraints(const ClothSphere* spheres);
    uint32_t GetSeparationConstraintCount() const { return uint32_t(m_Separation.size()); }
    bool GetSeparationConstraints(ClothSphere* out) const
    {
        if (m_Separation.empty())
            return false;
        std::copy(m_Separation.begin(), m_Separation.end(), out);
        return true;
    }
    void SetCollisionSpheres(const ClothSphere* spheres, uint32_t count);
    void AddCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t GetCollisionSphereCount() const { return uint32_t(m_Spheres.size()); }
    void SetStretchStiffness(float s) { m_Stretch = s; }
    float GetStretchStiffness() const { return m_Stretch; }
    // Distance between the far corners of two triangles that share an edge: 0 lets the cloth fold freely.
    void SetBendingStiffness(float s) { m_Bending = s; }
    // Each free particle is tied to the fixed particle nearest it along the cloth at creation and may
    // not get further from it than that way's length times the stretch limit; stiffness 0 lets it.
    void SetTetherConfig(float stiffness, float stretchLimit)
    {
        m_Tether = stiffness;
        m_TetherLimit = stretchLimit;
    }
    uint32_t GetTetherCount() const { return uint32_t(m_Tethers.size()); }
    float GetTetherStretchLimit() const { return m_TetherLimit; }
    void SetDamping(float d) { m_Damping = d; }
    float GetDamping() const { return m_Damping; }
    // Coulomb-like: a particle pushed out of a collider loses up to friction times the push of its
    // sliding along the surface, so it rests on a slope no steeper than atan(friction).
    void SetFriction(float f) { m_Friction = f; }
    void SetSolverFrequency(float f) { m_Frequency = f; }
    float GetSolverFrequency() const { return m_Frequency; }
    void SetSleepLinearVelocity(float v) { m_SleepVelocity = v; }
    void SetExternalAcceleration(const Vec3& a) { m_ExternalAcceleration = a; }
    Vec3 GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetGravityEnabled(bool on) { m_UseGravity = on; }
    bool IsGravityEnabled() const { return m_UseGravity; }
    void SetInertiaScale(float s) { m_InertiaScale = s; }
    void SetCollisionMassScale(float s) { m_CollisionMassScale = s; }
    // A particle that would pass through a collider within one solver step (or through its middle,
    // to be pushed out of its far side) stops where it entered.
    void SetContinuousCollision(bool on) { m_Continuous = on; }
    // Extra collision points inside triangles: four indices per point (three particles, then a
    // row of the weight table), each weight row the share of those three particles.
    void SetVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights);
    uint32_t GetVirtualParticleCount() const { return uint32_t(m_VirtualIndices.size() / 4); }
    float GetBendingStiffness() const { return m_Bending; }
    float GetTetherStiffness() const { return m_Tether; }
    float GetFriction() const { return m_Friction; }
    float GetSleepLinearVelocity() const { return m_SleepVelocity; }
    float GetInertiaScale() const { return m_InertiaScale; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    bool IsContinuousCollision() const { return m_Continuous; }
    void WakeUp() { m_Sleeping = false; m_StillTime = 0; }
    void PutToSleep() { m_Sleeping = true; }
    bool IsSleeping() const { return m_Sleeping; }
    Bounds GetWorldBounds() const;
    void Simulate(float dt, const Vec3& gravity);
    void* userData = nullptr;

private:
    Cloth() = default;
    // Pushes p out of the collision spheres and capsules.
    void Collide(Vec3& p) const;
    // Signed distance of p to the nearest collider's surface (negative inside), and its outward normal there.
    float ColliderDistance(const Vec3& p, Vec3* normal) const;
    // The particle's collision for one solver step from prev: swept when continuous, then pushed out, then friction.
    void CollideParticle(Vec3& p, const Vec3& prev) const;
    struct Edge
    {
        uint16_t a, b;
        float rest;
    };
    struct Tether
    {
        uint16_t particle, anchor;
        float length;
    };
    // Moves a and b (by their inverse weights) towards their rest distance by share stiffness.
    void SolveDistance(ClothParticle& a, ClothParticle& b, float rest, float stiffness);
    std::vector<ClothParticle> m_Particles;
    std::vector<Vec3> m_Previous;
    std::vector<Edge> m_Edges;
    std::vector<Edge> m_Bends;
    std::vector<Tether> m_Tethers;
    std::vector<ClothSphere> m_Motion, m_Separation, m_Spheres;
    std::vector<uint32_t> m_Capsules;
    Pose m_Pose, m_Target;
    float m_Stretch = 1, m_Bending = 0, m_Tether = 0, m_TetherLimit = 1, m_Damping = 0, m_Friction = 0.5f, m_Frequency = 120, m_SleepVelocity = 0.1f;
    float m_InertiaScale = 1, m_CollisionMassScale = 0;
    std::vector<uint32_t> m_VirtualIndices;
    std::vector<Vec3> m_VirtualWeights;
    bool m_Continuous = true;
    Vec3 m_ExternalAcceleration;
    bool m_UseGravity = true;
    bool m_Sleeping = false;
    float m_StillTime = 0;
};

// A height field over a grid of samples: rows along x, columns along z, sample (x, z) at
// (x * rowScale, height, z * columnScale) from the field's corner; each quad is split along the
// diagonal from (x, z) to (x + 1, z + 1). The field is queried by rays; it joins no scene.
class HeightField
{
public:
    // Null for fewer than 2 rows or columns, a non-positive or non-finite scale, or a
    // non-finite height. Heights are given x-major: element x * columns + z.
    static HeightField* Create(int rows, int columns, const float* heights, float rowScale, float columnScale);
    void Release();
    int GetRows() const { return m_Rows; }
    int GetColumns() const { return m_Columns; }
    // The nearest hit of the ray within maxDistance, in the field's own space (corner at the origin).
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& point, Vec3& normal) const;

private:
    HeightField() = default;
    ~HeightField();
    int m_Rows = 0, m_Columns = 0;
    float m_RowScale = 1, m_ColumnScale = 1, m_MinHeight = 0, m_MaxHeight = 0;
    std::vector<float> m_Heights;   // z-major, as Bullet reads them
    void* m_Shape = nullptr;
};
} // namespace physkit
