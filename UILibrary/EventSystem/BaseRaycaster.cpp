/*
 * Keeps the process-wide list of enabled raycasters and implements the two raycasters that query
 * physics. Enabling a component appends it to the list and disabling takes it out;
 * EventSystem::RaycastAll reads that list to know whom to ask. Both physics raycasters take the
 * same path: fetch the installed IPhysicsRaycast, build a ray from the event camera, gather hits
 * in m_Hits and append one RaycastResult per hit to the caller's list. They differ in hit order
 * and in how distance is measured. With no physics installed or no camera they append nothing.
 */
#include "UILibrary/EventSystem/BaseRaycaster.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine::UI
{
namespace
{
std::vector<Ref<BaseRaycaster>>& Raycasters()
{
    // Kept for the run and never destroyed at exit: the runtime may be gone by then.
    static auto* raycasters = new std::vector<Ref<BaseRaycaster>>();
    return *raycasters;
}

IPhysicsRaycast*& PhysicsSlot()
{
    // A borrowed pointer: nothing here deletes it, so whoever installs it must keep it alive while
    // it is installed.
    static IPhysicsRaycast* physics = nullptr;
    return physics;
}
} // namespace

void RaycasterManager::AddRaycaster(const Ref<BaseRaycaster>& raycaster)
{
    auto& list = Raycasters();
    // A second entry would make RaycastAll ask the same raycaster twice and report its hits twice.
    if (std::find(list.begin(), list.end(), raycaster) != list.end())
        return;
    list.push_back(raycaster);
}

void RaycasterManager::RemoveRaycasters(const Ref<BaseRaycaster>& raycaster)
{
    auto& list = Raycasters();
    // By identity: a destroyed raycaster compares equal to every other dead one.
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<BaseRaycaster>& r) { return r.Get() == raycaster.Get(); });
    // Erasing one entry is enough because AddRaycaster refuses duplicates; an unknown raycaster is
    // ignored.
    if (it != list.end())
        list.erase(it);
}

// Returns the live list, not a copy. Enabling or disabling a raycaster during a walk changes it
// and can invalidate iterators.
const std::vector<Ref<BaseRaycaster>>& RaycasterManager::GetRaycasters() { return Raycasters(); }

void BaseRaycaster::OnEnable()
{
    UIBehaviour::OnEnable();
    RaycasterManager::AddRaycaster(RefTo(this));
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(RefTo(this));
    UIBehaviour::OnDisable();
}

std::string BaseRaycaster::ToString() const
{
    std::ostringstream s;
    Ref<GameObject> go = get_gameObject();
    Ref<Camera> camera = get_eventCamera();
    s << "Name: " << (go == nullptr ? std::string("Null") : ToUTF8(go->get_name())) << "\n"
      << "eventCamera: " << (camera == nullptr ? std::string("Null") : ToUTF8(camera->get_name())) << "\n"
      << "sortOrderPriority: " << get_sortOrderPriority() << "\n"
      << "renderOrderPriority: " << get_renderOrderPriority();
    return s.str();
}

// Replaces the previous one; installing null turns physics hits off again.
void IPhysicsRaycast::Install(IPhysicsRaycast* physics) { PhysicsSlot() = physics; }
IPhysicsRaycast* IPhysicsRaycast::Installed() { return PhysicsSlot(); }

Ref<Camera> PhysicsRaycaster::get_eventCamera() const
{
    // The camera on this object is cached once found. The main camera fallback is not stored, so a
    // later change of main camera is picked up, and the result is null when there is neither.
    if (m_EventCamera == nullptr)
        m_EventCamera = GetComponent<Camera>();
    return m_EventCamera != nullptr ? m_EventCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::get_depth() const
{
    Ref<Camera> camera = get_eventCamera();
    return camera != nullptr ? static_cast<int32_t>(camera->get_depth()) : 0xFFFFFF;
}

int32_t PhysicsRaycaster::get_finalEventMask() const
{
    Ref<Camera> camera = get_eventCamera();
    // A layer must be set in both masks: culling 0b0111 with event mask 0b0101 gives 0b0101. The
    // default event mask of -1 has all bits set and leaves the culling mask as it is.
    return camera != nullptr ? camera->get_cullingMask() & m_EventMask : -1;
}

bool PhysicsRaycaster::ComputeRay(const Ref<PointerEventData>& eventData, Ray& ray, float& distance) const
{
    Ref<Camera> camera = get_eventCamera();
    if (camera == nullptr)
        return false;
    ray = camera->ScreenPointToRay(Vector3(eventData->position.x, eventData->position.y, 0.0f));
    // The ray starts at the near plane, so its reach is the gap between the planes: near 1 and far
    // 1000 give 999.
    distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    return true;
}

void PhysicsRaycaster::Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
{
    Ray ray;
    float distance = 0.0f;
    IPhysicsRaycast* physics = IPhysicsRaycast::Installed();
    if (!physics || !ComputeRay(eventData, ray, distance))
        return;
    // m_Hits is a member so its storage is reused between calls; it must be emptied or old hits
    // would be reported again.
    m_Hits.clear();
    physics->RaycastAll(ray, distance, get_finalEventMask(), m_Hits);
    if (m_Hits.size() > 1)
        std::stable_sort(m_Hits.begin(), m_Hits.end(), [](const IPhysicsRaycast::Hit& a, const IPhysicsRaycast::Hit& b) {
            // NaN compares false with everything, which would break the strict ordering the sort
            // requires. It is put first instead: 7, 2, NaN becomes NaN, 2, 7.
            if (std::isnan(a.distance) || std::isnan(b.distance))
                return std::isnan(a.distance) && !std::isnan(b.distance);
            return a.distance < b.distance;
        });
    for (const IPhysicsRaycast::Hit& hit : m_Hits)
    {
        RaycastResult result;
        result.m_GameObject = hit.gameObject;
        result.module = RefTo(static_cast<BaseRaycaster*>(this));
        result.distance = hit.distance;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        result.screenPosition = eventData->position;
        // The position in the shared list, taken before the push: with three results already there
        // this hit gets 3. RaycastComparer uses it as the last tie-break.
        result.index = static_cast<float>(resultAppendList.size());
        resultAppendList.push_back(result);
    }
}

void Physics2DRaycaster::Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
{
    Ray ray;
    float distance = 0.0f;
    IPhysicsRaycast* physics = IPhysicsRaycast::Installed();
    if (!physics || !ComputeRay(eventData, ray, distance))
        return;
    m_Hits.clear();
    physics->GetRayIntersectionAll(ray, distance, get_finalEventMask(), m_Hits);
    if (m_Hits.empty())
        return;
    // No null check is needed for the camera here: ComputeRay has just succeeded, which requires
    // one.
    const Vector3 cameraPosition = get_eventCamera()->get_transform()->get_position();
    for (const IPhysicsRaycast::Hit& hit : m_Hits)
    {
        RaycastResult result;
        result.m_GameObject = hit.gameObject;
        result.module = RefTo(static_cast<BaseRaycaster*>(this));
        // Measured from the camera to the body's transform, not to the hit point: a camera at z
        // -10 and a body at the origin give 10.
        result.distance = Vector3::Distance(cameraPosition, hit.transformPosition);
        result.worldPosition = Vector3(hit.point.x, hit.point.y, 0.0f);
        result.worldNormal = Vector3(hit.normal.x, hit.normal.y, 0.0f);
        result.screenPosition = eventData->position;
        result.index = static_cast<float>(resultAppendList.size());
        // Without a renderer the sorting fields stay 0. RaycastComparer looks at them before
        // distance, so a sprite drawn on top can win over a nearer one.
        if (hit.gameObject != nullptr)
            if (Ref<Renderer> renderer = hit.gameObject->GetComponent<Renderer>(); renderer != nullptr)
            {
                result.sortingLayer = renderer->get_sortingLayerID();
                result.sortingOrder = renderer->get_sortingOrder();
            }
        resultAppendList.push_back(result);
    }
}
} // namespace OrvanEngine::UI
