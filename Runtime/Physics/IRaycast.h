#pragma once
// The ray and segment questions other modules ask of 3D physics without its
// headers: particles moving through the world (CollideSegments), particles
// against trigger volumes (TestSegmentsAgainstColliders), rays, and the object a
// hit stands for. The physics module makes the one implementation and publishes
// it as GetIRaycast() before anything else of it starts.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

struct RaycastHit;
class Collider;
class GameObject;

struct CollisionSegment
{
    uint32_t tag = 0;   // the caller's
    Vector3f start{0, 0, 0}, end{0, 0, 0};
    float radius = 0;
};
struct SegmentCollision
{
    uint32_t segment = 0;   // index into the input
    Vector3f position{0, 0, 0}, normal{0, 0, 0};
    int32_t colliderID = 0;
    int32_t bodyID = 0;   // the collider's attached body, else the collider
};
struct TriggerSegment
{
    uint32_t tag = 0;
    Vector3f start{0, 0, 0}, end{0, 0, 0};
    float radius = 0;
    uint8_t result = 0;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // Each segment's nearest solid hit, swept as a sphere of its radius against at
    // most maxShapes shapes near the batch; returns the collisions written, the
    // output holding room for one per segment.
    virtual int32_t CollideSegments(const std::vector<CollisionSegment>& segments, std::vector<SegmentCollision>& out, uint32_t layerMask,
                                    bool includeDynamic, int32_t maxShapes, int32_t triggerRule, bool acceptInteriorHits) = 0;
    // Sets each segment's result to whether it meets any of the colliders; segments
    // near none of them keep the result they came with.
    virtual void TestSegmentsAgainstColliders(std::vector<TriggerSegment>& segments, Collider* const* colliders, int32_t count) = 0;
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask, int32_t triggerRule, RaycastHit& hit,
                         float maxDistance) = 0;
    // Appends every hit to what the array held.
    virtual void RaycastAll(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask, int32_t triggerRule, std::vector<RaycastHit>& hits,
                            float maxDistance) = 0;
    // The hit collider's body's object, else the collider's own; null without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};

// Made before the rest of the module, gone first at its shutdown.
IRaycast* CreateRaycastInterface();
void DestroyRaycastInterface(IRaycast* raycast);
