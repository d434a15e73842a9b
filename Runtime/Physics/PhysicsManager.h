#pragma once
// Slot 9: the 3D physics settings (gravity, thresholds, iteration counts, query
// rules, the layer collision matrix) and the owner of the kit scene: the step,
// the pair filter, the contact and trigger reports and the scene queries.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Serialize/PPtr.h"

class Rigidbody;
class ConfigurableJoint;
class Cloth;


// A query hit; m_Collider is the native collider until a binding converts it.
struct RaycastHit
{
    Vector3f m_Point{0, 0, 0};
    Vector3f m_Normal{0, 0, 0};
    int32_t m_FaceIndex = -1;
    float m_Distance = 0;
    Vector2f m_UV{0, 0};
    Collider* m_Collider = nullptr;
};

enum QueryTriggerRule : int32_t
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// One contact pair as the step reported it, kept until the messages are sent.
struct CollisionRecord
{
    InstanceID colliders[2] = {0, 0};
    InstanceID bodies[2] = {0, 0};
    uint32_t events = 0;
    uint32_t pointCount = 0;
    physkit::ContactPointRecord points[16];
    Vector3f relativeVelocity{0, 0, 0};
};

class PhysicsManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(PhysicsManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(PhysicsManager)
public:
    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void CheckConsistency() override;

    // True when the layers ignore each other; a layer outside 0..31 logs and collides.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    void SetDefaultContactOffset(float offset);
    // The kit default material takes the default physic material's values, or
    // friction 0.6, 0.6 and no bounce when it names none.
    void ApplyDefaultMaterial();
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    Vector3f GetGravity() const { return Vector3f(m_Gravity.x, m_Gravity.y, m_Gravity.z); }

    // After a scene load: a kit scene holding no actor is replaced by a fresh one.
    bool RebuildSceneIfEmpty();

    // One fixed step of dt seconds: skipped without a dynamic body. The kit runs
    // it as one job; the main thread helps with queued jobs until it is done.
    void Simulate(float dt);
    // Poses between the last two steps for bodies that interpolate (a in 0..1),
    // ahead of the last by `elapsed` seconds for those that extrapolate.
    void Interpolate(float a, float elapsed = 0);
    // Before a frame's fixed steps: those bodies' transforms back at their actors' poses.
    void RestoreBodyPoses();
    uint64_t GetStepCount() const { return m_Steps; }

    // Queries. Directions are unit vectors.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask, int32_t triggerRule);
    bool RaycastTest(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask, int32_t triggerRule);
    std::vector<RaycastHit> RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask, int32_t triggerRule);
    bool CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, RaycastHit& hit, float maxDistance,
                     uint32_t layerMask, int32_t triggerRule);
    std::vector<RaycastHit> CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float maxDistance,
                                           uint32_t layerMask, int32_t triggerRule);
    bool CheckSphere(const Vector3f& center, float radius, uint32_t layerMask, int32_t triggerRule);
    bool CheckCapsule(const Vector3f& p1, const Vector3f& p2, float radius, uint32_t layerMask, int32_t triggerRule);
    std::vector<Collider*> OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask, int32_t triggerRule);

    // Bookkeeping of the components.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddJoint(ConfigurableJoint& joint);
    void RemoveJoint(ConfigurableJoint& joint);
    void AddCloth(Cloth& cloth);
    void RemoveCloth(Cloth& cloth);
    const std::vector<Cloth*>& GetCloths() const { return m_Cloths; }
    // A collider leaves: its trigger pairs end without exit messages.
    void EndPairsOfCollider(const Collider& collider);
    // A collider's note, logged at the next step (once per text and object) with
    // where the object sits in its scene; one queued note per object and kind.
    void QueueDeferredMessage(const char* text, InstanceID object, bool warning, int kind);
    void DropDeferredMessages(InstanceID object);
    size_t GetDeferredMessageCount() const { return m_Deferred.size(); }
    // While the manager writes poses, the components ignore their transform messages.
    bool IsWritingPoses() const { return m_WritingPoses; }

    // Settings.
    SettingsVector3 m_Gravity;
    PPtr<PhysicMaterialReferenceTarget> m_DefaultMaterial;
    float m_BounceThreshold = 2.0f;
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    int32_t m_SolverIterationCount = 6;
    int32_t m_SolverVelocityIterations = 1;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    std::vector<uint32_t> m_LayerCollisionMatrix;

protected:
    ~PhysicsManager() override;

private:
    friend class PhysicsManagerEvents;
    void LogDeferredMessages();
    void SendReports();
    void WritePoses();

    struct TriggerEvent
    {
        uint32_t status;
        InstanceID trigger, other;
    };
    struct DeferredMessage
    {
        std::string text;
        InstanceID object;
        bool warning;
        int kind;
    };
    std::vector<DeferredMessage> m_Deferred;
    std::vector<TriggerEvent> m_TriggerEvents;
    std::vector<CollisionRecord> m_Collisions;
    std::vector<std::pair<InstanceID, float>> m_JointBreaks;
    std::map<std::pair<InstanceID, InstanceID>, int> m_TriggerStay;
    std::vector<Rigidbody*> m_Bodies;
    std::vector<ConfigurableJoint*> m_Joints;
    std::vector<Cloth*> m_Cloths;
    uint64_t m_Steps = 0;
    bool m_WritingPoses = false;
    std::vector<std::pair<int32_t, InstanceID>> m_PoseOrder;   // kept between steps
};

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerIfExists();

// The kit objects of the process: made when the manager's class starts, gone at its clean-up.
physkit::Scene* GetPhysicsScene();
physkit::ControllerManager* GetPhysicsControllerManager();
// Steps run in this process, whichever manager ran them (outlives the manager).
uint64_t GetPhysicsStepsRun();
// The kit's pose of a transform's world position and rotation, and back.
physkit::Pose ToKitPose(const Vector3f& p, const Quaternionf& q);
inline physkit::Vec3 ToKit(const Vector3f& v) { return physkit::Vec3(v.x, v.y, v.z); }
inline Vector3f FromKit(const physkit::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline Quaternionf FromKit(const physkit::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

class Mesh;
// Cooks the mesh's triangles (the winding flipped when asked) into a kit triangle
// mesh through the cooked format; null when the mesh has no usable triangles.
void* CreatePhysicsTriangleMesh(Mesh& mesh, bool flipWinding);
void* CreatePhysicsConvexMesh(Mesh& mesh);
