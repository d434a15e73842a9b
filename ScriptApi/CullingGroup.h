#pragma once
// OrvanEngine.CullingGroup: a set of bounding spheres the engine culls against a
// camera; the visibility changes come back through SendEvents, which the engine
// calls by name, as one onStateChanged call per event. The group owns its
// native object through a handle: Dispose it on the main thread.
//
//   Ref<CullingGroup> group = New<CullingGroup>();
//   group->set_targetCamera(Camera::get_main());
//   group->SetBoundingSpheres(spheres);      // read again at every cull: move them in place
//   group->SetBoundingDistances(bands);      // ascending; past the last one counts as unseen
//   group->onStateChanged = CullingGroup::StateChanged(RefTo(this), &Spawner::OnSphereChanged);
//   ...
//   group->Dispose();
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class Camera;
class Transform;

// A sphere as the engine reads it: centre and radius, four floats.
struct BoundingSphere
{
    Vector3 position{0, 0, 0};
    float radius = 0;

    BoundingSphere() = default;
    BoundingSphere(Vector3 p, float r) : position(p), radius(r) {}
};
static_assert(sizeof(BoundingSphere) == 16);

// One state change, as the engine lays the events out (8 bytes apart).
struct CullingGroupEvent
{
    int32_t m_Index = 0;
    uint8_t m_PrevState = 0;
    uint8_t m_ThisState = 0;

    int32_t get_index() const { return m_Index; }
    bool get_isVisible() const { return (m_ThisState & 0x80) != 0; }
    bool get_wasVisible() const { return (m_PrevState & 0x80) != 0; }
    bool get_hasBecomeVisible() const { return get_isVisible() && !get_wasVisible(); }
    bool get_hasBecomeInvisible() const { return !get_isVisible() && get_wasVisible(); }
    int32_t get_currentDistance() const { return m_ThisState & 0x7F; }
    int32_t get_previousDistance() const { return m_PrevState & 0x7F; }
};
static_assert(sizeof(CullingGroupEvent) == 8);

class CullingGroup : public ScriptObject
{
public:
    // OrvanEngine.CullingGroup/StateChanged.
    using StateChanged = ScriptAction<CullingGroupEvent>;

    // Makes the engine's group, listed for every camera's cull.
    CullingGroup();
    // An undisposed group is reported and freed.
    ~CullingGroup() override;
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    void Dispose();

    // The spheres are the array itself, not a copy: changes to it count from the next
    // cull. All of them count until SetBoundingSphereCount; null takes every sphere away.
    void SetBoundingSpheres(const Ref<Array<BoundingSphere>>& spheres);
    // 0 to the array's length; anything else raises ArgumentException.
    void SetBoundingSphereCount(int32_t count);
    // Band edges in ascending order (else ArgumentException); null or empty: no bands.
    void SetBoundingDistances(const Ref<Array<float>>& distances);
    // The point bands are measured from; a transform, while alive, takes its place.
    void SetDistanceReferencePoint(Vector3 point);
    void SetDistanceReferencePoint(const Ref<Transform>& transform);
    // Only the target camera's cull tests visibility; other cameras update the bands.
    Ref<Camera> get_targetCamera() const;
    void set_targetCamera(const Ref<Camera>& camera);

    // The last cull's answers; an index outside the spheres raises IndexOutOfRangeException.
    bool IsVisible(int32_t index) const;
    int32_t GetDistance(int32_t index) const;
    // Fills result from its start with the indices, from firstIndex on, of the spheres
    // that match, and answers how many it wrote (at most the result's length).
    int32_t QueryIndices(bool visible, const Ref<Array<int32_t>>& result, int32_t firstIndex) const;
    int32_t QueryIndices(int32_t distanceIndex, const Ref<Array<int32_t>>& result, int32_t firstIndex) const;
    int32_t QueryIndices(bool visible, int32_t distanceIndex, const Ref<Array<int32_t>>& result, int32_t firstIndex) const;

    // Called by the engine by name: count events at the address.
    static void SendEvents(Ref<CullingGroup> group, intptr_t events, int32_t count);

    intptr_t m_Ptr = 0;
    StateChanged onStateChanged;

private:
    // Kept alive for the engine, which reads the spheres in place.
    Ref<Array<BoundingSphere>> m_BoundingSpheres;
    Ref<Camera> m_TargetCamera;
};

void RegisterCullingGroupClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
