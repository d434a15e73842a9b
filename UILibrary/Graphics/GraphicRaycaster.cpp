/*
 * Finds the graphics of one canvas under the pointer and appends them to the event system's list,
 * front-most first. The event overload checks the pointer's display, rejects positions outside the
 * view, asks physics how far away a blocker lies, then calls the static overload and filters its
 * hits by facing and distance. The static overload copies the registry's set, tests the rectangles
 * in one batch, runs the graphics' own raycasts and sorts what remains by depth. Its scratch list
 * and arrays are shared by all raycasters, so each cast drops the references it put there.
 */
#include "UILibrary/Graphics/GraphicRaycaster.h"

#include <algorithm>
#include <limits>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/GraphicRegistry.h"
#include "UILibrary/Graphics/ObjectPool.h"

namespace OrvanEngine::UI
{
namespace
{
// Shared by every graphic raycaster: casts never overlap.
std::vector<Ref<Graphic>>& SortedGraphics()
{
    // Held by a pointer that is not deleted, so no destructor releases these references at program
    // exit.
    static std::vector<Ref<Graphic>>* const s_SortedGraphics = new std::vector<Ref<Graphic>>();
    return *s_SortedGraphics;
}

// The rectangles of one cast and their answers, kept between casts at the last canvas's size.
struct BatchArrays
{
    Ref<Array<Ref<RectTransform>>> rects;
    Ref<Array<bool>> inside;
};
BatchArrays& Batch()
{
    static BatchArrays* const s_Batch = new BatchArrays();
    return *s_Batch;
}

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
} // namespace

Ref<Canvas> GraphicRaycaster::get_canvas() const
{
    // Looked up on first use, and again whenever the cached reference is empty.
    if (!m_Canvas)
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

// Overlay canvases rank by their own sorting order. Others return the lowest int, so they cannot
// outrank an overlay canvas by this value.
int32_t GraphicRaycaster::get_sortOrderPriority() const
{
    const Ref<Canvas> c = get_canvas();
    if (c && c->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->get_sortingOrder();
    return INT32_MIN;
}

int32_t GraphicRaycaster::get_renderOrderPriority() const
{
    const Ref<Canvas> c = get_canvas();
    if (c && c->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->get_renderOrder();
    return INT32_MIN;
}

// A null result tells the callers to take pointer positions as plain screen coordinates. That is
// the case for overlay canvases and for a camera canvas with no camera assigned. A world-space
// canvas without its own camera falls back to the main one.
Ref<Camera> GraphicRaycaster::get_eventCamera() const
{
    const Ref<Canvas> c = get_canvas();
    if (!c)
        return nullptr;
    if (c->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    if (c->get_renderMode() == RenderMode::ScreenSpaceCamera && !c->get_worldCamera())
        return nullptr;
    if (const Ref<Camera> world = c->get_worldCamera())
        return world;
    return Camera::get_main();
}

// Appends to results without clearing it, so a caller that reuses a list must empty it first, as
// the other overload does.
void GraphicRaycaster::Raycast(const Ref<Canvas>& canvas, const Ref<Camera>& eventCamera, Vector2 pointerPosition, std::vector<Ref<Graphic>>& results)
{
    std::vector<Ref<Graphic>>& sorted = SortedGraphics();
    // A graphic's raycast asks filters, script code that may enable, disable or destroy
    // graphics of this canvas: walk a copy of the registry's set, not the set itself.
    const PooledList<Ref<Graphic>> foundGraphics;
    {
        const GraphicSet& registered = GraphicRegistry::GetGraphicsForCanvas(canvas);
        EnsureListCapacity(*foundGraphics, registered.Count());
        for (int32_t i = 0; i < registered.Count(); ++i)
            foundGraphics->Add(registered[i]);
    }
    // Every rectangle tested in one engine call, before any filter runs: a cast answers
    // for the rectangles as they stood when it began.
    const int32_t count = foundGraphics->Count();
    BatchArrays& batch = Batch();
    // The arrays are replaced only when the count differs, so repeated casts over the same number
    // of graphics reuse them. Their lengths must match count, because the engine call is given no
    // separate size.
    if (!batch.rects || batch.rects->Length() != count)
    {
        batch.rects = New<Array<Ref<RectTransform>>>(count);
        batch.inside = New<Array<bool>>(count);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // A destroyed graphic leaves a null slot instead of being skipped, so index i means the
        // same graphic in foundGraphics, rects and inside.
        const Ref<Graphic>& graphic = (*foundGraphics)[i];
        (*batch.rects)[i] = graphic ? graphic->get_rectTransform() : nullptr;
    }
    RectTransformUtility::RectanglesContainScreenPoint(batch.rects, pointerPosition, eventCamera, batch.inside);
    // Drops the references so that the shared array does not hold on to transforms until the next
    // cast.
    for (int32_t i = 0; i < count; ++i)
        (*batch.rects)[i] = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<Graphic> graphic = (*foundGraphics)[i];
        // Cheapest tests first; one destroyed by an earlier graphic's filter is gone.
        if (!graphic || !(*batch.inside)[i] || !graphic->get_raycastTarget() || graphic->get_depth() == -1)
            continue;
        if (graphic->Raycast(pointerPosition, eventCamera))
            sorted.push_back(graphic);
    }
    // Depths of 2, 7 and 5 come out as 7, 5, 2. The sort is stable, so equal depths keep the order
    // of the registry's set.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ref<Graphic>& a, const Ref<Graphic>& b) { return a->get_depth() > b->get_depth(); });
    for (const Ref<Graphic>& g : sorted)
        results.push_back(g);
    sorted.clear();
}

void GraphicRaycaster::Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
{
    const Ref<Canvas> canvas = get_canvas();
    if (!canvas)
        return;

    Vector3 eventPosition = Display::RelativeMouseAt(Vector3(eventData->position.x, eventData->position.y, 0.0f));
    // The returned z is the index of the display under the pointer; a canvas answers only for its
    // own target display.
    if (eventPosition.z != static_cast<float>(canvas->get_targetDisplay()))
        return;
    // Where displays cannot be told apart the engine reports display 0 at (0, 0).
    if (eventPosition.z == 0.0f)
        eventPosition = Vector3(eventData->position.x, eventData->position.y, 0.0f);

    const Ref<Camera> currentEventCamera = get_eventCamera();
    Vector2 pos;
    // Without a camera the position is divided by the size of the target display: x = 960 on a
    // display 1920 wide gives 0.5. A result outside 0 to 1 on either axis ends the cast below.
    if (!currentEventCamera)
    {
        float w = static_cast<float>(Screen::get_width());
        float h = static_cast<float>(Screen::get_height());
        const int32_t display = canvas->get_targetDisplay();
        if (display > 0)
        {
            const Ref<Array<Ref<Display>>> displays = Display::get_displays();
            if (displays && display < displays->Length())
            {
                w = static_cast<float>((*displays)[display]->get_systemWidth());
                h = static_cast<float>((*displays)[display]->get_systemHeight());
            }
        }
        pos = Vector2(eventPosition.x / w, eventPosition.y / h);
    }
    else
    {
        const Vector3 v = currentEventCamera->ScreenToViewportPoint(eventPosition);
        pos = Vector2(v.x, v.y);
    }
    if (pos.x < 0.0f || pos.x > 1.0f || pos.y < 0.0f || pos.y > 1.0f)
        return;

    // Starts at the largest float, so that no ordinary distance is rejected when no blocker is
    // found.
    float hitDistance = std::numeric_limits<float>::max();
    Ray ray{};
    if (currentEventCamera)
        ray = currentEventCamera->ScreenPointToRay(eventPosition);

    if (canvas->get_renderMode() != RenderMode::ScreenSpaceOverlay && m_BlockingObjects != BlockingObjects::None)
    {
        float distanceToClipPlane = 100.0f;
        // Limits the physics ray to the depth of the camera's view: planes at 0.5 and 100 give
        // 99.5.
        if (currentEventCamera)
            distanceToClipPlane = currentEventCamera->get_farClipPlane() - currentEventCamera->get_nearClipPlane();
        // Without an installed physics module nothing can block, and the cast goes on as if
        // blocking were off.
        if (IPhysicsRaycast* physics = IPhysicsRaycast::Installed())
        {
            std::vector<IPhysicsRaycast::Hit> hits;
            if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
            {
                physics->RaycastAll(ray, distanceToClipPlane, m_BlockingMask, hits);
                for (const IPhysicsRaycast::Hit& hit : hits)
                    hitDistance = std::min(hitDistance, hit.distance);
            }
            if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
            {
                // The ray cut to the plane; a 2D hit sets the distance even beyond a nearer 3D hit.
                float fraction = 0.0f;
                if (physics->Raycast2D(Vector2(ray.origin.x, ray.origin.y), Vector2(ray.direction.x, ray.direction.y), distanceToClipPlane,
                                       m_BlockingMask, fraction))
                    hitDistance = fraction * distanceToClipPlane;
            }
        }
    }

    m_RaycastResults.clear();
    Raycast(canvas, currentEventCamera, Vector2(eventPosition.x, eventPosition.y), m_RaycastResults);

    for (const Ref<Graphic>& go : m_RaycastResults)
    {
        const Ref<Transform> t = go->get_gameObject()->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            // Compares the forward axis of the graphic with that of the viewer. A graphic turned
            // half round gives -1 and is dropped; one standing at a right angle to the view gives
            // 0 and is dropped too.
            const Vector3 facing = t->get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
            const Vector3 viewer = currentEventCamera ? currentEventCamera->get_transform()->get_rotation() * Vector3(0.0f, 0.0f, 1.0f)
                                                      : Vector3(0.0f, 0.0f, 1.0f);
            if (Dot(viewer, facing) <= 0.0f)
                continue;
        }
        float distance = 0.0f;
        if (currentEventCamera && canvas->get_renderMode() != RenderMode::ScreenSpaceOverlay)
        {
            const Vector3 forward = t->get_forward();
            const Vector3 p = t->get_position();
            // Distance along the ray to the plane of the graphic. For a ray from z = -10 along +z
            // and an unrotated graphic at z = 0 this is 10 / 1 = 10. A negative result means the
            // plane lies behind the start of the ray.
            distance = Dot(forward, Vector3(p.x - ray.origin.x, p.y - ray.origin.y, p.z - ray.origin.z)) / Dot(forward, ray.direction);
            if (distance < 0.0f)
                continue;
        }
        // A graphic at exactly the blocker's distance counts as hidden. On an overlay canvas
        // distance stays 0 and hitDistance stays at its maximum, so its graphics pass.
        if (distance >= hitDistance)
            continue;
        RaycastResult castResult;
        castResult.m_GameObject = go->get_gameObject();
        castResult.module = RefTo<BaseRaycaster>(this);
        castResult.distance = distance;
        castResult.screenPosition = Vector2(eventPosition.x, eventPosition.y);
        // Taken before the push, so it equals this result's position in the list, counting results
        // that were already there.
        castResult.index = static_cast<float>(resultAppendList.size());
        castResult.depth = go->get_depth();
        castResult.sortingLayer = canvas->get_sortingLayerID();
        castResult.sortingOrder = canvas->get_sortingOrder();
        resultAppendList.push_back(castResult);
    }
}
} // namespace OrvanEngine::UI
