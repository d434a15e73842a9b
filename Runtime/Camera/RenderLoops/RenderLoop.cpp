/*
 * Carries one camera's render from start to cleanup. StartRenderLoop makes the context and puts
 * the loop on top of a chain of running loops; DoRenderLoop copies the camera's state into the
 * context, builds the two object lists from it and runs the passes over them;
 * CleanupCameraRenderLoop takes the loop off the chain and gives back its textures and context.
 * Without a started context DoRenderLoop does nothing. Hooks called on the way can destroy the
 * camera, so after the image effects it is reached only through the context, which then holds a
 * fresh look-up.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MainLightShadows.h"
#include "Runtime/Camera/RenderLoops/MotionVectors.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    RenderLoopHooks s_RenderLoopHooks;
    // The innermost running loop; m_Outer links each loop to the one it interrupted, so a nested
    // camera render can hand back to its parent.
    CameraRenderLoop* s_RunningLoop = nullptr;

    // Puts the wireframe state back on every way out of DoRenderLoop, the early returns included.
    struct RenderLoopWireframeRestore
    {
        GfxDevice& device;
        bool wireframe;
        ~RenderLoopWireframeRestore() { device.SetWireframe(wireframe); }
    };
}

RenderLoopHooks& GetRenderLoopHooks() { return s_RenderLoopHooks; }

void RaiseCameraEvent(Camera& camera, int event)
{
    if (s_RenderLoopHooks.cameraEvent)
        s_RenderLoopHooks.cameraEvent(camera, event);
}

RenderLoopContext::RenderLoopContext() : ThreadSharedObject(kMemTempJobAlloc), m_OpaqueObjects(kMemTempJobAlloc), m_TransparentObjects(kMemTempJobAlloc)
{
}

RenderLoopContext::~RenderLoopContext() = default;

CameraRenderLoop* CreateCameraRenderLoop() { return new CameraRenderLoop(); }

void DeleteCameraRenderLoop(CameraRenderLoop* loop)
{
    if (!loop)
        return;
    CleanupCameraRenderLoop(*loop);
    delete loop;
}

// Nested loops are cleaned up innermost first: only the loop on top of the chain steps back to its
// outer one. Pointers are nulled as they are released, so a second call finds nothing to do.
void CleanupCameraRenderLoop(CameraRenderLoop& loop)
{
    if (s_RunningLoop == &loop)
        s_RunningLoop = loop.m_Outer;
    loop.m_Outer = nullptr;
    for (RenderTexture*& slot : loop.m_BuiltinTextures)
        if (slot)
        {
            GetTempBufferManager().ReleaseTempBuffer(slot);
            slot = nullptr;
        }
    if (loop.m_Context)
    {
        loop.m_Context->Release();
        loop.m_Context = nullptr;
    }
}

// A stored texture is released as a temporary buffer at cleanup, so the caller hands it over. The
// texture it replaces is not released here, and a slot out of range is ignored.
void SetBuiltinTexture(CameraRenderLoop& loop, int slot, RenderTexture* texture)
{
    if (slot >= 0 && slot < kBuiltinRenderTextureSlots)
        loop.m_BuiltinTextures[slot] = texture;
}

RenderTexture* GetBuiltinTexture(const CameraRenderLoop& loop, int slot)
{
    // Slot 1 is not read from the array: it is whatever render target is active at the moment of
    // the call.
    if (slot == 1)
        return RenderTexture::GetActive();
    return slot >= 0 && slot < kBuiltinRenderTextureSlots ? loop.m_BuiltinTextures[slot] : nullptr;
}

const CameraRenderLoop* GetRunningCameraRenderLoop() { return s_RunningLoop; }

void StartRenderLoop(Camera& camera, RenderNodeQueue& nodes, CameraRenderLoop& loop)
{
    // Starting a loop that is already on top must not link it to itself, or cleanup would step
    // back to the same loop.
    if (s_RunningLoop != &loop)
    {
        loop.m_Outer = s_RunningLoop;
        s_RunningLoop = &loop;
    }
    if (loop.m_Context)
        loop.m_Context->Release();
    RenderLoopContext* context = ORVAN_NEW(RenderLoopContext, kMemTempJobAlloc)();
    context->m_Camera = &camera;
    context->m_Nodes = &nodes;
    context->m_Owner = &loop;
    context->m_ReplacementShader = camera.GetReplacementShader();
    context->m_ReplacementTag = camera.GetReplacementTag();
    loop.m_Context = context;
}

// Reads the view matrix, camera position and sort mode from the context, so DoRenderLoop fills
// those in before calling this.
void BuildRenderObjectLists(RenderLoopContext& context)
{
    RenderNodeQueue& queue = *context.m_Nodes;
    const Matrix4x4f& w2c = context.m_WorldToCamera;
    context.m_OpaqueObjects.clear();
    context.m_TransparentObjects.clear();
    // Neighbouring nodes mostly share materials: one look-up per run of equal IDs.
    InstanceID lastID = 0;
    Material* lastMaterial = nullptr;
    Shader* lastShader = nullptr;
    int lastQueue = 0;
    for (size_t i = 0; i < queue.Size(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        if (((node.rendererFlags >> kNodeShadowCastingShift) & 3) == kShadowCastingShadowsOnly)
            continue;
        const Vector3f& c = node.worldBounds.m_Center;
        // The third row of the view matrix gives view-space z, negative in front of the camera: an
        // object 10 units ahead has viewZ -10 and depth 10.
        const float viewZ = w2c.Get(2, 0) * c.x + w2c.Get(2, 1) * c.y + w2c.Get(2, 2) * c.z + w2c.Get(2, 3);
        float d;
        // Both forms grow towards the camera but differ in scale. At 10 and 20 units straight
        // ahead, orthographic gives -10 and -20, perspective the negated squares -100 and -400.
        if (context.m_OrthographicSort)
            d = viewZ;
        else
        {
            const Vector3f delta = c - context.m_CameraPosition;
            d = -(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        }
        for (size_t j = 0; j < node.materials.size(); ++j)
        {
            // The null test forces the first look-up even when the first ID is 0; it also means a
            // material that was not found is looked up again each time.
            if (node.materials[j] != lastID || !lastMaterial)
            {
                lastID = node.materials[j];
                lastMaterial = PPtr<Material>::FromInstanceID(lastID);
                lastShader = lastMaterial ? lastMaterial->GetShader() : nullptr;
                // The custom queue when set (0 or more), else the shader's.
                lastQueue = lastMaterial ? lastMaterial->GetActualRenderQueue() : 0;
            }
            Shader* shader = lastShader;
            // A missing material or shader gives no entry, but j still advances, so later
            // materials keep their own sub-mesh.
            if (!shader)
                continue;
            const int queueValue = lastQueue;
            RenderObjectEntry e;
            e.shader = shader;
            e.materialID = node.materials[j];
            e.nodeIndex = static_cast<uint32_t>(i);
            e.queue = static_cast<int16_t>(queueValue);
            // With fewer sub-meshes than materials, the material's own position serves as the
            // sub-mesh index.
            const int32_t subset = j < node.subMeshes.size() ? node.subMeshes[j] : static_cast<int32_t>(j);
            e.subsetIndex = static_cast<uint16_t>(subset);
            e.subShaderIndex = -1;
            e.materialIndex = static_cast<uint16_t>(j);
            // Larger is nearer, so a positive bias moves the object back: -100 with a bias of 5
            // sorts as -105.
            e.distance = d - node.sortingDistanceBias;
            e.depth = -viewZ;
            // Geometry 7 with sub-mesh 2 gives 0x00070002; only the low 16 bits of the geometry
            // identifier survive the shift.
            e.batchKey = (node.geometryID << 16) | e.subsetIndex;
            (queueValue < 2501 ? context.m_OpaqueObjects : context.m_TransparentObjects).push_back(e);
        }
    }
}

void ClearCameraTarget(Camera& camera) { camera.Clear(false); }

namespace
{
// Every object drawn by the replacement's matching sub-shader, opaque then sky then
// transparent; the objects' own passes, lights, shadows and depth textures take no part.
void RenderWithReplacementShader(RenderLoopContext& context, Shader& replacement, int32_t tag)
{
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!passContext || !context.m_Nodes || !replacement.GetRuntimeShader())
        return;
    Camera& camera = *context.m_Camera;
    RenderReplacementForList(*context.m_Nodes, context.m_OpaqueObjects, replacement, tag, *passContext);
    // The sky is drawn here without the before and after events that DoRenderLoop raises around
    // it.
    if (camera.GetClearFlags() == kCameraClearSkybox && s_RenderLoopHooks.skyboxMaterial)
        if (Material* sky = s_RenderLoopHooks.skyboxMaterial(camera))
            RenderSkybox(sky, camera);
    RenderReplacementForList(*context.m_Nodes, context.m_TransparentObjects, replacement, tag, *passContext);
}
} // namespace

void DoRenderLoop(CameraRenderLoop& loop, int renderingPath, CullResults& results, CameraShadowCache* shadowCache)
{
    RenderLoopContext* context = loop.m_Context;
    if (!context || !context->m_Camera)
        return;
    GfxDevice& device = GetGfxDevice();
    context->m_CullResults = &results;
    context->m_ShadowCache = shadowCache;
    RenderLoopWireframeRestore restore{device, device.GetWireframe()};

    Camera& camera = *context->m_Camera;
    context->m_WorldToCamera = camera.GetWorldToCameraMatrix();
    const RectInt rect = camera.GetPixelRect();
    context->m_Viewport[0] = static_cast<float>(rect.x);
    context->m_Viewport[1] = static_cast<float>(rect.y);
    context->m_Viewport[2] = static_cast<float>(rect.width);
    context->m_Viewport[3] = static_cast<float>(rect.height);
    context->m_CameraPosition = camera.GetPosition();
    context->m_OrthographicSort = camera.GetOrthographic();
    Shader* replacement = context->m_ReplacementShader;
    context->m_HasReplacementShader = replacement != nullptr;
    // Only the pointers are dropped; returning the buffers is the work of CleanupCameraRenderLoop.
    for (RenderTexture*& slot : loop.m_BuiltinTextures)
        slot = nullptr;

    // Has to follow the camera copies above, since the sorting distances are computed from them.
    BuildRenderObjectLists(*context);
    device.SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);

    if (replacement)
    {
        RenderWithReplacementShader(*context, *replacement, context->m_ReplacementTag);
        return;
    }

    if (renderingPath == 2 || renderingPath == 3)
    {
        // The deferred paths light their own objects and give back what only the forward loop can draw.
        dynamic_array<RenderObjectEntry> leftover(kMemTempJobAlloc);
        DeferredLoopOutput out;
        if (renderingPath == 3)
            DoDeferredRenderLoop(*context, context->m_OpaqueObjects, leftover, results, out);
        else
            DoPrePassRenderLoop(*context, context->m_OpaqueObjects, leftover, results, out);
        if (!leftover.empty())
        {
            // The leftovers take the main light's shadow: the mask the lighting kept, else one of their own.
            RenderTexture* ownMask = nullptr;
            RenderTexture* mask = FindCachedMainLightMask(results, shadowCache);
            if (mask)
                BindMainLightMask(mask);
            else
                mask = ownMask = RenderMainLightShadows(loop, results);
            // The mask is announced only for this one forward call and withdrawn afterwards, so
            // the transparent objects later draw without it.
            context->m_MainLightShadows = mask != nullptr;
            context->m_MainLightShadowMask = mask;
            RunForwardRenderLoop(*context, leftover, true, false, false, true);
            // The second argument is false for a mask found in the cache and true for one rendered
            // here.
            EndMainLightShadows(mask, mask == ownMask);
            context->m_MainLightShadows = false;
            context->m_MainLightShadowMask = nullptr;
            // What the leftovers drew belongs in the depth-normals the buffers gave.
            RenderLeftoversIntoDepthNormals(*context, leftover, out.depthNormals);
        }
    }
    else
    {
        // The camera's own depth textures first; the main light's shadows make the depth texture themselves.
        RenderTexture* shadowMask = RenderMainLightShadows(loop, results);
        // Tested after the shadow pass, which may already have filled the depth slot; asking
        // earlier could render the depth texture twice.
        if ((camera.GetDepthTextureMode() & kDepthTextureDepth) && !GetBuiltinTexture(loop, kBuiltinSlotDepthTexture))
            RenderCameraDepthTexture(loop);
        if (camera.GetDepthTextureMode() & kDepthTextureDepthNormals)
            RenderCameraDepthNormalsTexture(loop);
        context->m_MainLightShadows = shadowMask != nullptr;
        context->m_MainLightShadowMask = shadowMask;
        RunForwardRenderLoop(*context, context->m_OpaqueObjects, true, false, true, false);
        EndMainLightShadows(shadowMask);
        context->m_MainLightShadows = false;
        context->m_MainLightShadowMask = nullptr;
    }

    if (camera.GetClearFlags() == kCameraClearSkybox && s_RenderLoopHooks.skyboxMaterial)
        if (Material* sky = s_RenderLoopHooks.skyboxMaterial(camera))
        {
            // Raised only when a sky material was found, so a camera without one gets neither sky
            // event.
            RaiseCameraEvent(camera, kCameraEventBeforeSkybox);
            RenderSkybox(sky, camera);
            RaiseCameraEvent(camera, kCameraEventAfterSkybox);
        }

    // Comes after the opaque objects and the sky, and before the effects, which can therefore read
    // the motion texture when one was made.
    RenderMotionVectors(loop);
    RenderImageEffects(loop, camera.GetTargetTexture(), true);
    // The after-opaque filters run script code, which may have destroyed the camera.
    if (!context->m_Camera)
        return;
    // Goes through the context, because the camera reference taken at the top may no longer be
    // valid after the effects.
    RunForwardRenderLoop(*context, context->m_TransparentObjects, false, false, false, false);
}

void RenderImageEffects(CameraRenderLoop& loop, RenderTexture* target, bool afterOpaque)
{
    (void)target;
    RenderLoopContext* context = loop.m_Context;
    if (!context || !context->m_Camera)
        return;
    // The ID is taken while the camera is known to exist; after each hook that could destroy it,
    // the pointer is looked up again from this ID.
    const InstanceID cameraID = context->m_Camera->GetInstanceID();
    RaiseCameraEvent(*context->m_Camera, afterOpaque ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects);
    if (s_RenderLoopHooks.imageEffects)
        if (Camera* camera = PPtr<Camera>::FromInstanceID(cameraID))
            s_RenderLoopHooks.imageEffects(*camera, afterOpaque);
    // Filters are script code: the camera may be gone, and the rest of the render must see that.
    context->m_Camera = PPtr<Camera>::FromInstanceID(cameraID);
    // The closing event is skipped when the camera is gone, but is raised even if no effects hook
    // is set.
    if (context->m_Camera)
        RaiseCameraEvent(*context->m_Camera, afterOpaque ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects);
}
