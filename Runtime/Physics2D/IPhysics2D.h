#pragma once
// What the player loop, the scripting bridge (collision messages, the camera's
// 2D ray test) and the particle system reach of 2D physics, through
// GetIPhysics2D(): null until the module starts and after it shuts down.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider2D;
class GameObject;
struct ContactRecord2D;

// One query hit; the layout the script-side RaycastHit2D shares.
struct RaycastHit2DNative
{
    Vector2f centroid{0, 0};
    Vector2f point{0, 0};
    Vector2f normal{0, 0};
    float distance = 0;
    float fraction = 0;
    Collider2D* collider = nullptr;
};

struct ParticleSegment2D
{
    int32_t index = 0;
    Vector3f start{0, 0, 0};
    Vector3f end{0, 0, 0};
    float radius = 0;
};

struct ParticleHit2D
{
    int32_t index = 0;
    Vector3f point{0, 0, 0};
    Vector3f normal{0, 0, 0};
    int32_t colliderInstanceID = 0;
    int32_t bodyInstanceID = 0;
};

struct ParticleOverlap2D
{
    Vector2f point{0, 0};
    Vector2f secondPoint{0, 0};
    bool inside = false;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void Simulate() = 0;
    virtual void Interpolate() = 0;
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateCollisionScriptObject(const ContactRecord2D& record) = 0;
    virtual bool GetRayIntersection(const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2DNative& hit, float distance) = 0;
    virtual GameObject* GetHitGameObject(const RaycastHit2DNative& hit) = 0;
    virtual int CastParticles(const ParticleSegment2D* segments, int count, ParticleHit2D* hits, int32_t layerMask, int limit) = 0;
    virtual int GetCollidersByInstanceID(const int32_t* ids, Collider2D** out, int count) = 0;
    virtual void OverlapParticles(ParticleOverlap2D* particles, int particleCount, Collider2D* const* colliders, int colliderCount) = 0;
};
