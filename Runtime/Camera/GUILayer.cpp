/*
 * Keeps the engine-wide set of GUI element IDs and lets a camera's layer draw them or find the one
 * under a point. Adding and removing only fill a queue; Render, HitTest and
 * GetRegisteredGUIElements apply it first, then read the set. IDs are turned into elements at each
 * use through a replaceable resolver, so an ID whose object is gone is skipped rather than
 * dereferenced. Drawing and hit testing share the same depth rule, the transform's z, so the
 * element drawn last is also the one preferred by a hit.
 */
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <set>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Containers/FixedBlockPool.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// The set's tree nodes come from one pool of 32 KB bubbles, made on first use
// and handed to the static clean-up.
FixedBlockPool* s_NodePool = nullptr;
constexpr int kNodeBlockSize = 48;

// Stateless allocator for the set: single nodes that fit a block come from the shared pool,
// anything else from the heap. Since the pool is common to all instances, they compare equal and
// may free each other's nodes.
template <class T>
struct GUIElementNodeAllocator
{
    typedef T value_type;
    GUIElementNodeAllocator() = default;
    template <class U>
    GUIElementNodeAllocator(const GUIElementNodeAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        if (n != 1 || sizeof(T) > kNodeBlockSize)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        if (!s_NodePool)
        {
            s_NodePool = ORVAN_NEW(FixedBlockPool, kMemPoolAlloc)("mempoolalloc", kNodeBlockSize, 32 * 1024, kMemPoolAlloc);
            RegisterPoolForCleanup(s_NodePool);
        }
        return static_cast<T*>(s_NodePool->Allocate());
    }
    void deallocate(T* p, size_t n)
    {
        // Must be the same test as in allocate, or a block would go back to the wrong source. The
        // pool exists here, because a pooled block can only come from an allocate that made it.
        if (n != 1 || sizeof(T) > kNodeBlockSize)
            ::operator delete(p);
        else
            s_NodePool->Deallocate(p);
    }
    template <class U>
    bool operator==(const GUIElementNodeAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const GUIElementNodeAllocator<U>&) const
    {
        return false;
    }
};

struct PendingChange
{
    bool add;
    InstanceID id;
};

struct GUIElementRegistry
{
    std::set<InstanceID, std::less<InstanceID>, GUIElementNodeAllocator<InstanceID>> elements;
    std::vector<PendingChange> pending;

    // Replays the queue in order, so the last change to an ID wins: add then remove leaves it out,
    // remove then add leaves it in. Adding an ID twice or removing an unknown one has no effect.
    void Apply()
    {
        for (const PendingChange& c : pending)
        {
            if (c.add)
                elements.insert(c.id);
            else
                elements.erase(c.id);
        }
        pending.clear();
    }
};

// Allocated once and never deleted, so no destructor hands nodes back to the pool at exit, when
// the clean-up may already have freed it.
GUIElementRegistry& Registry()
{
    static GUIElementRegistry* registry = new GUIElementRegistry();
    return *registry;
}

// Null both when no object has the ID and when the object is not a GUI element; callers have to
// skip null.
GUILayerElement* ResolveLiveElement(InstanceID id) { return dynamic_cast<GUILayerElement*>(FindObjectByInstanceID(id)); }
GUIElementResolver s_Resolver = &ResolveLiveElement;
GUILayerElement* ResolveElement(InstanceID id) { return s_Resolver(id); }

// An element without a game object counts as layer 0. The result is used as a shift count on a
// 32-bit mask, so it has to stay below 32.
uint32_t LayerOf(GUILayerElement& element)
{
    const GameObject* go = element.GetElementComponent().GetGameObjectPtr();
    return go ? go->GetLayer() : 0;
}

// Without a game object or transform the depth is 0.
float DepthOf(GUILayerElement& element)
{
    const GameObject* go = element.GetElementComponent().GetGameObjectPtr();
    const Transform* t = go ? go->GetTransform() : nullptr;
    return t ? t->GetPosition().z : 0.0f;
}

constexpr int kIgnoreRaycastLayer = 2;
} // namespace

void AddGUIElement(InstanceID element) { Registry().pending.push_back({true, element}); }
void RemoveGUIElement(InstanceID element) { Registry().pending.push_back({false, element}); }

std::vector<InstanceID> GetRegisteredGUIElements()
{
    Registry().Apply();
    return std::vector<InstanceID>(Registry().elements.begin(), Registry().elements.end());
}

// The queue is emptied too; otherwise waiting adds would reappear at the next Apply.
void ClearGUIElementsForTesting()
{
    Registry().pending.clear();
    Registry().elements.clear();
}

// s_Resolver is kept non-null here, which lets ResolveElement call it without a check.
void SetGUIElementResolverForTesting(GUIElementResolver resolver) { s_Resolver = resolver ? resolver : &ResolveLiveElement; }

GUILayer::GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Camera* GUILayer::GetLayerCamera() const { return QueryComponent<Camera>(); }

void GUILayer::Render()
{
    GUIElementRegistry& registry = Registry();
    registry.Apply();
    if (registry.elements.empty())
        return;
    std::vector<GUILayerElement*> elements;
    elements.reserve(registry.elements.size());
    for (InstanceID id : registry.elements)
        if (GUILayerElement* e = ResolveElement(id))
            elements.push_back(e);
    // Ascending z puts the highest element last and so on top. The sort is not stable: elements
    // with equal z have no guaranteed order.
    std::sort(elements.begin(), elements.end(), [](GUILayerElement* a, GUILayerElement* b) { return DepthOf(*a) < DepthOf(*b); });
    Camera* camera = GetLayerCamera();
    if (!camera)
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetScreenViewportRect();
    GfxDevice* device = GetUncheckedGfxDevice();
    const bool sRGB = device ? device->GetSRGBWrite() : false;
    // sRGB writing is off while the elements draw, and the earlier setting is put back afterwards
    // so the camera's later steps are not affected.
    if (device)
        device->SetSRGBWrite(false);
    // An element's drawing runs no script code, so the resolved list stays valid.
    for (GUILayerElement* e : elements)
        if (cullingMask & (1u << LayerOf(*e)))
            e->RenderGUIElement(cameraRect);
    if (device)
        device->SetSRGBWrite(sRGB);
}

GUILayerElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = GetLayerCamera();
    if (!camera)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Upper bounds are exclusive, so a point on the right or upper edge misses. Writing the test
    // as a negated conjunction also turns NaN coordinates away.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    int width = 0, height = 0;
    if (CameraHooks& hooks = GetCameraHooks(); hooks.screenSize)
        hooks.screenSize(width, height);
    // The viewport fraction is scaled to the full screen size: (0.25, 0.5) on an 800 x 600 screen
    // gives (200, 300). Without a size hook both sizes are 0 and the point is (0, 0).
    const Vector2f point(float(width) * viewport.x, float(height) * viewport.y);
    // Layer 2 is taken out of the camera's mask for hits; Render still draws it.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    const Rectf cameraRect = camera->GetScreenViewportRect();
    GUIElementRegistry& registry = Registry();
    registry.Apply();
    GUILayerElement* best = nullptr;
    float bestDepth = 0.0f;
    for (InstanceID id : registry.elements)
    {
        GUILayerElement* e = ResolveElement(id);
        if (!e || !(mask & (1u << LayerOf(*e))))
            continue;
        const Rectf r = e->GetGUIElementScreenRect(cameraRect);
        // Left and top edges count, right and bottom do not, so of two rectangles sharing an edge
        // just one is hit: x 10 with width 20 covers 10 up to but not including 30.
        if (!(r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height))
            continue;
        const float depth = DepthOf(*e);
        // The strict comparison keeps the first of equally deep elements, which is the lowest ID,
        // as the set is walked in ID order.
        if (!best || depth > bestDepth)
        {
            best = e;
            bestDepth = depth;
        }
    }
    return best;
}

// A camera without a layer, or with a disabled one, draws nothing.
void RenderGUILayer(Camera& camera)
{
    GUILayer* layer = camera.QueryComponent<GUILayer>();
    if (layer && layer->GetEnabled())
        layer->Render();
}

// The layer has no serialized fields of its own; just the base class data is transferred.
template <class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(GUILayer)
