#pragma once
// A raycaster turns a pointer position into hits against one kind of target. Enabled
// raycasters sit in one registry, in the order they were enabled; the event system
// asks each for its hits and sorts them.
#include <climits>
#include <string>
#include <vector>

#include "ScriptApi/Ray.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/UIBehaviour.h"

namespace OrvanEngine::UI
{
class BaseRaycaster : public UIBehaviour
{
public:
    virtual void Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
    virtual Ref<Camera> get_eventCamera() const = 0;
    // Retired: "Please use sortOrderPriority and renderOrderPriority".
    virtual int32_t get_priority() const { return 0; }
    virtual int32_t get_sortOrderPriority() const { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() const { return INT32_MIN; }

    void OnEnable() override;
    void OnDisable() override;
    std::string ToString() const;
};

class RaycasterManager
{
public:
    static void AddRaycaster(const Ref<BaseRaycaster>& raycaster);
    static void RemoveRaycasters(const Ref<BaseRaycaster>& raycaster);
    static const std::vector<Ref<BaseRaycaster>>& GetRaycasters();
};

// The smallest raycast the physics modules answer. The UI library installs the one
// over the engine's physics when it starts; while none is installed the physics
// raycasters get no hits and nothing blocks a graphic.
class IPhysicsRaycast
{
public:
    struct Hit
    {
        Ref<GameObject> gameObject;
        float distance = 0.0f;
        Vector3 point{0.0f, 0.0f, 0.0f};
        Vector3 normal{0.0f, 0.0f, 0.0f};
        // 2D hits: the position of the hit body's transform (the rigid body's, else the collider's).
        Vector3 transformPosition{0.0f, 0.0f, 0.0f};
    };
    virtual ~IPhysicsRaycast() = default;
    // Every 3D collider the ray crosses within the distance on the masked layers.
    virtual void RaycastAll(const Ray& ray, float distance, int32_t layerMask, std::vector<Hit>& hits) = 0;
    // Every 2D collider the ray crosses, in the physics module's order.
    virtual void GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask, std::vector<Hit>& hits) = 0;
    // The first 2D collider a ray in the plane meets within the distance on the masked
    // layers: true with the hit's fraction of the distance, false when it meets none.
    virtual bool Raycast2D(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float& fraction) = 0;
    static void Install(IPhysicsRaycast* physics);
    static IPhysicsRaycast* Installed();
};

class PhysicsRaycaster : public BaseRaycaster
{
public:
    Ref<Camera> get_eventCamera() const override;
    // The event camera's depth; 16777215 without one.
    virtual int32_t get_depth() const;
    // The camera's culling mask and the event mask; -1 without a camera.
    int32_t get_finalEventMask() const;
    int32_t get_eventMask() const { return m_EventMask; }
    void set_eventMask(int32_t value) { m_EventMask = value; }
    void Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;

    mutable Ref<Camera> m_EventCamera;
    int32_t m_EventMask = -1;

protected:
    bool ComputeRay(const Ref<PointerEventData>& eventData, Ray& ray, float& distance) const;
    mutable std::vector<IPhysicsRaycast::Hit> m_Hits;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
public:
    void Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;
};
} // namespace OrvanEngine::UI
