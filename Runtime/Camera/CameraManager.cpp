/*
 * Keeps cameras as instance IDs in a screen list and a target-texture list, and walks copies of
 * them to cull and render. A static entry ties creation and destruction to the graphics settings'
 * class callbacks and fills the hooks through which the render loop and render textures reach
 * cameras. During a pass, adding and removing only queue the change, and the queues are replayed
 * once the iterating flag is off. IDs are resolved again after culling and after rendering, since
 * scripts may destroy a camera in the middle of a pass.
 */
#include "Runtime/Camera/CameraManager.h"

#include <algorithm>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Serialize/PPtr.h"

namespace
{
// Removes every occurrence and does nothing when the ID is absent, so callers need not test for
// membership first.
void Erase(std::vector<InstanceID>& list, InstanceID id) { list.erase(std::remove(list.begin(), list.end(), id), list.end()); }

// ID 0 means no camera and skips the lookup. Callers test the result, because a listed camera may
// have been destroyed.
Camera* Resolve(InstanceID id) { return id ? static_cast<Camera*>(PPtr<Camera>::FromInstanceID(id)) : nullptr; }
} // namespace

namespace
{
CameraManager* s_CameraManager = nullptr;

// The rendering module's start-up and shut-down ride on the graphics settings' class callbacks.
void InstallGraphicsSettingsCallbacks(void*)
{
    GraphicsSettingsClassCallbacks& callbacks = GetGraphicsSettingsClassCallbacks();
    callbacks.initialize = &CreateCameraManager;
    callbacks.cleanup = &DestroyCameraManager;
    // The render loop's image-effect points run the camera's filter chains.
    RenderLoopHooks& loop = GetRenderLoopHooks();
    // An image-effect hook that is already set is kept; the render-texture hooks below are
    // assigned unconditionally.
    if (!loop.imageEffects)
        loop.imageEffects = [](Camera& camera, bool afterOpaque) {
            ImageFilters& filters = camera.GetImageFilters();
            // A first temporary exists only when a filter chain was prepared for this render;
            // without one, false reports that no chain ran.
            if (!filters.GetFirstTemporary())
                return false;
            RenderTexture* target = camera.GetTargetTexture();
            // A camera that drew straight into the back buffer hands the chain what it drew there.
            const bool direct = camera.RendersToBackBuffer();
            if (direct)
                Graphics::Blit(nullptr, filters.GetFirstTemporary());
            filters.Run(target, filters.GetPreparedNeedsIntermediate(), afterOpaque, direct, camera.IsHDRUsable());
            return true;
        };
    RenderTextureCameraHooks& textures = GetRenderTextureCameraHooks();
    // The manager is looked up at each call instead of captured, because the hook may fire while
    // no manager exists.
    textures.surfaceReleased = [](GfxRenderSurface* surface, RenderTexture* texture) {
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->OnRenderTextureReleased(surface, texture);
    };
    textures.destroyed = [](RenderTexture* texture) {
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->OnRenderTextureDestroyed(texture);
    };
    // Gives the pixel rectangle of the camera that is in the middle of rendering. On false the
    // caller's rect is left untouched.
    textures.renderingCameraRect = [](RectInt& rect) {
        CameraManager* manager = GetCameraManagerPtr();
        Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
        if (!camera || !camera->IsCurrentlyRendering())
            return false;
        rect = camera->GetPixelRect();
        return true;
    };
}
StaticInitCleanupEntry s_CameraManagerCallbacks(&InstallGraphicsSettingsCallbacks, nullptr, 0);
} // namespace

namespace
{
// A plain function, so the same pointer can be registered at creation and unregistered at
// destruction.
void ReleaseIntermediateRenderersForGraphics()
{
    if (s_CameraManager)
        s_CameraManager->ReleaseIntermediateRenderers();
}
} // namespace

void CreateCameraManager()
{
    // A second call keeps the existing manager, so the halo manager and the graphics callback are
    // not set up twice.
    if (s_CameraManager)
        return;
    s_CameraManager = new CameraManager();
    CreateHaloManager();
    GetGraphicsCallbackList().Register(&ReleaseIntermediateRenderersForGraphics);
}

void DestroyCameraManager()
{
    // The callback is taken out first, so the graphics layer cannot call into a manager that is
    // being torn down.
    GetGraphicsCallbackList().Unregister(&ReleaseIntermediateRenderersForGraphics);
    DestroyHaloManager();
    DestroyFlareManager();
    DestroyReflectionProbeManager();
    delete s_CameraManager;
    s_CameraManager = nullptr;
}

CameraManager::CameraManager()
{
    // The list is circular with this member as its sentinel: it is empty when both links point
    // back at the member itself.
    m_RenderObjectCallbacks.prev = m_RenderObjectCallbacks.next = &m_RenderObjectCallbacks;
    MonoBehaviour::SetRenderObjectListHead(&m_RenderObjectCallbacks);
}

CameraManager::~CameraManager()
{
    MonoBehaviour::SetRenderObjectListHead(nullptr);
    // Each Unlink moves next on to the following link until only the sentinel is left. Links left
    // in place would point into the freed manager.
    while (m_RenderObjectCallbacks.next != &m_RenderObjectCallbacks)
        m_RenderObjectCallbacks.next->Unlink();
}

void CameraManager::InvokeRenderObjectCallbacks()
{
    MonoBehaviour::CoroutineLink& head = m_RenderObjectCallbacks;
    // An empty list has to leave here: the splice below would otherwise take the sentinel itself
    // for a behaviour's link and read an owner from it.
    if (head.next == &head)
        return;
    // The pending ones move to a local head; each goes back before its call, so a
    // callback can add, remove or destroy behaviours while the rest wait here.
    MonoBehaviour::CoroutineLink pending;
    // The first and last links are redirected from the head to the local sentinel, then the head
    // is closed on itself. With A, B, C listed, pending holds A, B, C and the head is empty.
    pending.next = head.next;
    pending.prev = head.prev;
    pending.next->prev = &pending;
    pending.prev->next = &pending;
    head.prev = head.next = &head;
    while (pending.next != &pending)
    {
        // Read from the front each time, since the previous callback may have unlinked any of
        // those still waiting.
        MonoBehaviour::CoroutineLink* link = pending.next;
        link->Unlink();
        // Appended at the tail, so A, B, C end up in the same order after the pass.
        link->next = &head;
        link->prev = head.prev;
        head.prev->next = link;
        head.prev = link;
        // The cast relies on this list holding only render-object links. The link is not touched
        // after the call, because the callback may destroy its owner.
        static_cast<MonoBehaviour::RenderObjectLink*>(link)->owner->InvokeRenderObject();
    }
}

CameraManager* GetCameraManagerPtr() { return s_CameraManager; }

CameraManager& GetCameraManager()
{
    // Only between the class start-up and clean-up.
    return *s_CameraManager;
}

void CameraManager::AddCamera(Camera& camera) { DoAdd(camera.GetInstanceID()); }

void CameraManager::DoAdd(InstanceID id)
{
    if (m_Iterating)
    {
        // The latest request wins: an add cancels a queued removal. An ID queued twice is still
        // listed once, because the replay erases it before inserting.
        Erase(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    // Taken out of both lists first, so adding a camera again moves it to the right list and depth
    // position without leaving a duplicate.
    Erase(m_PendingAdditions, id);
    Erase(m_PendingRemovals, id);
    Erase(m_Onscreen, id);
    Erase(m_Offscreen, id);
    Camera* camera = Resolve(id);
    if (!camera)
        return;
    // The stored ID decides, without resolving the texture, so a target that no longer resolves
    // still makes the camera off-screen.
    std::vector<InstanceID>& list = camera->GetTargetTexturePPtr().GetInstanceID() != 0 ? m_Offscreen : m_Onscreen;
    // Before the first camera of greater depth: equal depths keep the order they were added in.
    auto at = std::find_if(list.begin(), list.end(), [&](InstanceID other) {
        Camera* c = Resolve(other);
        return c && c->GetDepth() > camera->GetDepth();
    });
    // With depths 0, 1, 1, 3 and a new depth of 1, the first greater one is 3 and the list becomes
    // 0, 1, 1, 1, 3. With none greater the camera goes last.
    list.insert(at, id);
}

void CameraManager::RemoveCamera(Camera& camera) { DoRemove(camera.GetInstanceID()); }

void CameraManager::DoRemove(InstanceID id)
{
    // A queued add is dropped in favour of the removal, and clearing an earlier removal keeps the
    // ID from being queued twice.
    Erase(m_PendingAdditions, id);
    Erase(m_PendingRemovals, id);
    if (m_Iterating)
        m_PendingRemovals.push_back(id);
    else
    {
        Erase(m_Onscreen, id);
        Erase(m_Offscreen, id);
    }
    // This takes effect at once, even during a pass. The successor is the first screen camera,
    // unless that is the one being removed: it can still be at the front while its removal is only
    // queued, and then no camera is current.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Onscreen.empty() || m_Onscreen.front() == id ? 0 : m_Onscreen.front();
}

void CameraManager::ApplyDeferredChanges()
{
    std::vector<InstanceID> removals, additions;
    // The queues are emptied into locals because DoRemove and DoAdd erase from the members while
    // these loops run. An ID sits in at most one queue, so the order of the two loops cannot undo
    // a request.
    removals.swap(m_PendingRemovals);
    additions.swap(m_PendingAdditions);
    for (InstanceID id : removals)
        DoRemove(id);
    for (InstanceID id : additions)
        DoAdd(id);
}

Camera* CameraManager::GetCurrentCamera() const { return Resolve(m_CurrentCamera); }
void CameraManager::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera ? camera->GetInstanceID() : 0; }

namespace
{
// A render's cull results, kept with their lists' storage for the next render; a render
// nested in another (a script rendering a camera) takes results of its own. Never freed,
// like the renderer scene they serve.
thread_local std::vector<CullResults*>* t_SpareCullResults = nullptr;

// Lends cull results for one scope: a spare of this thread if there is one, otherwise a new
// object. Copying is deleted because two owners would give back the same pointer twice.
class PooledCullResults
{
public:
    PooledCullResults()
    {
        if (t_SpareCullResults && !t_SpareCullResults->empty())
        {
            m_Results = t_SpareCullResults->back();
            t_SpareCullResults->pop_back();
        }
        else
            m_Results = new CullResults();
    }
    ~PooledCullResults()
    {
        // Reset on return, so the constructor can hand out a spare as it is.
        m_Results->Reset();
        if (!t_SpareCullResults)
            t_SpareCullResults = new std::vector<CullResults*>();
        // At most 8 spares wait per thread; with 8 already there, the returned one is deleted.
        if (t_SpareCullResults->size() < 8)
            t_SpareCullResults->push_back(m_Results);
        else
            delete m_Results;
    }
    PooledCullResults(const PooledCullResults&) = delete;
    PooledCullResults& operator=(const PooledCullResults&) = delete;
    CullResults& operator*() { return *m_Results; }

private:
    CullResults* m_Results;
};
} // namespace

void CameraManager::RenderOne(InstanceID id)
{
    Camera* camera = Resolve(id);
    // Done before the null test, so an ID that no longer resolves leaves no current camera instead
    // of the previous one.
    SetCurrentCamera(camera);
    if (!camera)
        return;
    PooledCullResults pooled;
    CullResults& results = *pooled;
    if (camera->GetEnabled())
    {
        camera->Cull(results);
        // Culling runs script callbacks: the camera may be gone or disabled now.
        camera = Resolve(id);
        if (camera && camera->GetEnabled())
        {
            camera->UpdateVelocity();
            camera->Render(results, kRenderFlagSetTarget | kRenderFlagOverlays);
            // Rendering can destroy the camera too, hence another lookup. What was submitted to it
            // counts for one render only and is dropped here.
            if ((camera = Resolve(id)) != nullptr)
                camera->GetIntermediateRenderers().Clear(0);
        }
    }
}

void CameraManager::RenderOffscreenCameras()
{
    if (!m_RenderingEnabled)
        return;
    m_Iterating = true;
    // Additions wait for the end of the pass, so the list does not change under the walk.
    const std::vector<InstanceID> cameras = m_Offscreen;
    for (InstanceID id : cameras)
        RenderOne(id);
    // The flag goes off before the replay; while it is on, DoAdd and DoRemove would only queue the
    // same changes again.
    m_Iterating = false;
    ApplyDeferredChanges();
}

void CameraManager::RenderCameras(int displayIndex)
{
    if (!m_RenderingEnabled)
        return;
    if (m_ClearScreenPending)
    {
        if (IsGfxDevice())
            GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, nullptr);
        // The request is used up by the first screen pass, whether or not there was a device to
        // clear.
        m_ClearScreenPending = false;
    }
    m_Iterating = true;
    // A render may add or remove cameras: the walk is over this frame's list.
    InlineArray<InstanceID, 8> cameras;
    cameras.assign(m_Onscreen.data(), m_Onscreen.data() + m_Onscreen.size());
    for (InstanceID id : cameras)
    {
        // An ID in the copy may belong to a camera destroyed since, which is skipped here, or to
        // one a script disabled, which RenderOne neither culls nor renders.
        Camera* camera = Resolve(id);
        // Only display 0 is active on this platform.
        if (!camera || camera->GetTargetDisplay() != displayIndex || displayIndex != 0)
            continue;
        if (camera->GetEnabled() && camera->GetStereoEnabled())
        {
            // Each eye into the VR device's eye target.
            SetCurrentCamera(camera);
            // RenderStereo does its own culling and drops the camera's intermediate renderers
            // itself, so RenderOne is not involved.
            camera->RenderStereo(kRenderFlagSetTarget);
        }
        else
            RenderOne(id);
        GetRendererScene().ApplyPendingRemovals();
    }
    m_Iterating = false;
    ApplyDeferredChanges();
}

bool CameraManager::AnyCameraNeedsMotionVectors() const
{
    // The mode is tested as a bit mask, since it can combine several textures. A disabled camera's
    // request does not count.
    for (const std::vector<InstanceID>* list : {&m_Onscreen, &m_Offscreen})
        for (InstanceID id : *list)
            if (Camera* c = Resolve(id))
                if (c->GetEnabled() && (c->GetDepthTextureMode() & kDepthTextureMotionVectors))
                    return true;
    return false;
}

void CameraManager::StorePreviousMatrices()
{
    // Unlike the motion-vector query, this includes listed cameras that are disabled.
    for (const std::vector<InstanceID>* list : {&m_Onscreen, &m_Offscreen})
        for (InstanceID id : *list)
            if (Camera* c = Resolve(id))
                c->StorePreviousViewProjection();
}

void CameraManager::ClearAllIntermediateRenderers()
{
    // Runs before the clears, while the cameras' submissions are still in place.
    GetRendererScene().UpdateDirtyBounds();
    for (Camera* c : GetAllCameras())
        c->GetIntermediateRenderers().Clear(0);
}

void CameraManager::ReleaseIntermediateRenderers()
{
    GetGlobalIntermediateRenderers().Clear(0);
    for (Camera* c : GetAllCameras())
        c->GetIntermediateRenderers().Clear(0);
}

void CameraManager::OnRenderTextureReleased(GfxRenderSurface* surface, RenderTexture* texture)
{
    // Both lists are asked, because a camera given explicit buffers without a target texture has
    // target ID 0 and sits in the screen list.
    for (Camera* c : GetAllCameras())
        c->OnRenderTextureReleased(surface, texture);
}

void CameraManager::OnRenderTextureDestroyed(RenderTexture* texture)
{
    // Only off-screen cameras have a target texture; dropping it moves the camera,
    // so the walk is over a copy.
    const std::vector<InstanceID> cameras = m_Offscreen;
    for (InstanceID id : cameras)
        if (Camera* c = Resolve(id))
            c->OnRenderTextureDestroyed(texture);
}

void CameraManager::SetStereoEyePass(bool clearPending)
{
    m_StereoEyePass = true;
    // Passing false also withdraws a clear that was still waiting.
    m_ClearScreenPending = clearPending;
}

void CameraManager::OnScreenSizeChanged()
{
    // An aspect that was set explicitly is kept.
    for (InstanceID id : m_Onscreen)
        if (Camera* c = Resolve(id))
            if (c->IsImplicitAspect())
                c->ResetAspect();
}

size_t CameraManager::GetAllCamerasCount() const
{
    // Only IDs that still resolve count, so the result can be smaller than the two lists together.
    size_t n = 0;
    for (const std::vector<InstanceID>* list : {&m_Offscreen, &m_Onscreen})
        for (InstanceID id : *list)
            if (Resolve(id))
                ++n;
    return n;
}

void CameraManager::GetAllCameraIDs(InlineArray<InstanceID, 8>& out) const
{
    out.clear();
    for (const std::vector<InstanceID>* list : {&m_Offscreen, &m_Onscreen})
        for (InstanceID id : *list)
            if (Resolve(id))
                out.push_back(id);
}

std::vector<Camera*> CameraManager::GetAllCameras() const
{
    // The pointers are good only while no camera is destroyed. Code that runs scripts between
    // cameras walks IDs instead, as the render passes do.
    std::vector<Camera*> out;
    for (const std::vector<InstanceID>* list : {&m_Offscreen, &m_Onscreen})
        for (InstanceID id : *list)
            if (Camera* c = Resolve(id))
                out.push_back(c);
    return out;
}
