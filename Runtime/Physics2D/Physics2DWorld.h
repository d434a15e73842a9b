#pragma once
// The one Box2D world of the process, with its static ground body (where
// colliders without a body component place their fixtures), its contact
// listener and contact filter; and the module's 2D manager.
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Physics2D/IPhysics2D.h"
#include "Runtime/Physics2D/Physics2DBody.h"

class CollisionListener2D;
class ContactFilter2D;

namespace Physics2DWorld
{
// Made when the settings class starts (gravity (0, -9.81)), destroyed at its clean-up.
void Create();
void Destroy();
bool Exists();
b2World* GetWorld();
b2Body* GetGroundBody();
CollisionListener2D& GetContactListener();
void SetGravity(const Vector2f& gravity);
// After a scene unload: an empty world (only the bare ground body) is made anew
// with the settings' gravity; a world with anything in it is kept.
void RecreateIfEmpty();
} // namespace Physics2DWorld

class Physics2DManager final : public IPhysics2D
{
public:
    Physics2DManager();
    ~Physics2DManager() override;

    void Simulate() override;
    // With an explicit step (tests, and Simulate with the time manager's).
    void SimulateStep(float dt);
    void Interpolate() override;
    // Interpolation with explicit elapsed time since the last fixed step.
    void InterpolateElapsed(float elapsed, float fixedDelta);
    OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateCollisionScriptObject(const ContactRecord2D& record) override;
    bool GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2DNative& hit, float distance) override;
    GameObject* GetHitGameObject(const RaycastHit2DNative& hit) override;
    int CastParticles(const ParticleSegment2D* segments, int count, ParticleHit2D* hits, int32_t layerMask, int limit) override;
    int GetCollidersByInstanceID(const int32_t* ids, Collider2D** out, int count) override;
    void OverlapParticles(ParticleOverlap2D* particles, int particleCount, Collider2D* const* colliders, int colliderCount) override;

    void AddBody(Body2DComponent& body, int list);
    void RemoveBody(Body2DComponent& body);
    void AddJoint(Joint2DComponent& joint);
    void RemoveJoint(Joint2DComponent& joint);
    void AddStepped(Stepped2DComponent& c);
    void RemoveStepped(Stepped2DComponent& c);
    void SetInterpolationDirty() { m_InterpolationDirty = true; }

    void SetTransformNotifications(bool on) { m_Notifications = on; }
    bool GetTransformNotifications() const { return m_Notifications; }
    size_t GetInterpolationCount() const { return m_Interpolated.size(); }
    // Fixed steps run since the module started (the player's proof of stepping).
    uint64_t GetStepCount() const { return m_Steps; }

private:
    void WriteBody(Body2DComponent& body, bool rebuild);
    void BreakJoints(float dt);

    std::vector<Body2DComponent*> m_Bodies[64];
    std::vector<Stepped2DComponent*> m_Stepped;
    std::vector<Joint2DComponent*> m_Joints;
    std::vector<Body2DComponent*> m_Interpolated;
    bool m_Notifications = true;
    bool m_InterpolationDirty = true;
    uint64_t m_Steps = 0;
};

// The module's manager, or null before the module starts and after it stops (the
// player publishes it as GetIPhysics2D() and sets the loop's 2D hooks to it).
Physics2DManager* GetPhysics2DManager();
Physics2DManager* StartPhysics2DModule();
void StopPhysics2DModule();
