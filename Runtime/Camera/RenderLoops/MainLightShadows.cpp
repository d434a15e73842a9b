/*
 * Builds the screen-space shadow mask of the main directional light and hands it to the forward
 * receivers through the global pass context. RenderMainLightShadows culls the casters, draws the
 * shadow map, sets the cascade and fade values, draws the camera's depth texture and passes map
 * and depth to the collector, in that order because the collector reads what the earlier steps
 * left. EndMainLightShadows closes the span once the receivers are drawn, since the keywords and
 * the texture binding are shared state. A mask the camera's shadow cache already holds goes
 * through FindCachedMainLightMask and BindMainLightMask instead.
 */
#include "Runtime/Camera/RenderLoops/MainLightShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LODGroupRenderers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterPass.h"
#include "Runtime/Camera/RenderLoops/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // The index starts at -1 so that a name the lookup does not fill in stays recognisable; the
    // callers test for >= 0 before they write through it.
    int MainShadowVector(const char* name)
    {
        int i = -1;
        FindBuiltinVector(name, i);
        return i;
    }
    int32_t ShadowMapTextureName()
    {
        static const int32_t name = FastPropertyName::GetOrCreate("_ShadowMapTexture");
        return name;
    }
}

// The result becomes the receiver bounds of the shadow map request; with a null range each
// shadow-receiving opaque node counts, whatever its distance.
MinMaxAABB GatherShadowReceiverBounds(const CameraRenderLoop& loop, const ShadowRangeData* range)
{
    MinMaxAABB box;
    const RenderLoopContext* context = loop.m_Context;
    if (!context || !context->m_Nodes)
        return box;
    for (const RenderObjectEntry& e : context->m_OpaqueObjects)
    {
        if (e.nodeIndex >= context->m_Nodes->Size())
            continue;
        const RenderNode& node = context->m_Nodes->GetNode(e.nodeIndex);
        if (!(node.rendererFlags & kNodeReceiveShadows) || (range && !IsInShadowRange(node.worldBounds, *range)))
            continue;
        // Two opposite corners are enough to grow an axis-aligned box: nodes spanning
        // (0,0,0)-(2,1,1) and (5,0,0)-(6,3,1) give (0,0,0)-(6,3,1).
        box.Encapsulate(node.worldBounds.GetMin());
        box.Encapsulate(node.worldBounds.GetMax());
    }
    return box;
}

RenderTexture* RenderMainLightShadows(CameraRenderLoop& loop, CullResults& results)
{
    RenderLoopContext* context = loop.m_Context;
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!context || !context->m_Camera || !passContext || !results.lights.hasMainLight || results.lights.lights.empty())
        return nullptr;
    // The main light, when there is one, is entry 0 of the light list; FindCachedMainLightMask
    // relies on the same order.
    SharedLightData* light = results.lights.lights[0].lightData;
    if (!light || light->m_Type != kLightDirectional || light->m_Shadows.m_Type == 0 || !AreShadowsEnabled(true))
        return nullptr;
    Camera& camera = *context->m_Camera;
    // The ID is kept because the camera is looked up again after the depth texture is drawn; a
    // camera that is gone by then resolves to null and is skipped.
    const InstanceID cameraID = camera.GetInstanceID();
    const ShadowQuality quality = GetCurrentShadowQuality();
    ShadowCullData cull;
    PrepareShadowCullData(MakeShadowCullCamera(camera), quality, cull);

    // The casters: whatever can throw a shadow into the view within the shadow distance, in the levels the camera draws.
    dynamic_array<uint32_t> casters(kMemTempJobAlloc);
    CullLightShadowCasters(*light, cull, GetCameraLODMasks(cameraID), casters, &results.sceneCullParameters);

    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    ShadowMapRequest request;
    request.light = light;
    request.cull = &cull;
    request.quality = quality;
    // Without graphics settings this is false, so the request does not ask for cascades.
    request.tierUsesCascades = settings && settings->GetTierSettings(GetGfxDeviceCaps().activeTier).useCascadedShadowMaps;
    // Receivers beyond the shadow range take no shadow and widen no cascade.
    const ShadowRangeData range = MakeShadowReceiverRange(cull);
    request.receiverBounds = GatherShadowReceiverBounds(loop, &range);
    request.casters = &casters;
    request.lod = GetCameraLODMasks(cameraID);
    // The request points at the local cull data and caster list, so both must outlive its use. A
    // null header means there is nothing to draw and ends the work here.
    ShadowMapJobHeader* header = CreateShadowMapJob(request);
    if (!header)
        return nullptr;

    GfxDevice& device = GetGfxDevice();
    RenderTexture* map = RenderShadowMap(*header, *passContext);
    if (!map)
    {
        header->Release();
        return nullptr;
    }
    // Receivers and the collector read the cascades.
    BuiltinShaderValues& values = device.GetBuiltinValues();
    // The single-matrix slot gets the first cascade; the whole set follows in
    // SetCascadedShadowParams.
    values.GetMatrix(kMatWorldToShadow) = header->worldToShadow[0];
    SetCascadedShadowParams(device, header->worldToShadow, header->cascadeCount, header->splitDistances, header->splitSpheres, *passContext);
    Vector3f fadeCentre = cull.cameraPosition;
    float fadeRadius = cull.shadowDistance;
    const bool sphere = CalculateShadowSphere(cull.cameraPosition, cull.cameraForward, cull.orthographic, cull.fieldOfView, cull.shadowDistance,
                                              quality.shadowProjection, fadeCentre, fadeRadius);
    static const int kLightShadowData = MainShadowVector("_LightShadowData");
    static const int kFadeCentre = MainShadowVector("orvan_ShadowFadeCenterAndType");
    static const int kLightmapFade = MainShadowVector("orvan_LightmapFade");
    // Both fades use the same distances, but only this one carries the light's own strength; the
    // lightmap fade is computed at full strength 1.
    if (kLightShadowData >= 0)
        values.GetVector(kLightShadowData) = CalculateShadowFadeParams(camera.GetFar(), light->m_Shadows.m_Strength, cull.shadowDistance, fadeRadius);
    if (kLightmapFade >= 0)
        values.GetVector(kLightmapFade) = CalculateShadowFadeParams(camera.GetFar(), 1.0f, cull.shadowDistance, fadeRadius);
    // The w component tells shaders which fade applies: 1 when CalculateShadowSphere reported a
    // sphere, 0 otherwise.
    if (kFadeCentre >= 0)
        values.GetVector(kFadeCentre) = Vector4f(fadeCentre.x, fadeCentre.y, fadeCentre.z, sphere ? 1.0f : 0.0f);
    // Copied out because the collector needs the type after the header has been released; nothing
    // may read the header past that point.
    const int shadowType = header->shadowType;
    header->Release();

    // The collector reads the camera's depth; the map and the depth pass leave the camera's target.
    RenderTexture* mask = nullptr;
    if (RenderCameraDepthTexture(loop))
    {
        if (Camera* current = PPtr<Camera>::FromInstanceID(cameraID))
        {
            mask = CollectScreenSpaceShadows(*current, *light, map, shadowType, quality.shadowProjection, *passContext);
            // The collector takes the map over, even if it returns no mask. Clearing the pointer
            // keeps the release below for the paths where the collector never ran, so the map is
            // not given back twice.
            map = nullptr;
        }
    }
    if (map)
        GetTempBufferManager().ReleaseTempBuffer(map);
    // Back to the camera's own target, whichever way the steps ended.
    if (Camera* current = PPtr<Camera>::FromInstanceID(cameraID))
    {
        const RectInt rect = current->GetPixelRect();
        const RectInt viewport = current->ActivateTargets() ? rect : current->GetCurrentTargetRect();
        device.SetViewport(viewport);
        device.SetScissorRect(viewport);
        device.SetProjectionMatrix(current->GetProjectionMatrix());
        device.SetViewMatrix(context->m_WorldToCamera);
    }
    // Receivers must not pick a shadowed variant without a mask to sample, so the keywords are
    // cleared before null is returned.
    if (!mask)
    {
        ClearShadowKeywords(*passContext);
        return nullptr;
    }
    passContext->properties.SetTexture(ShadowMapTextureName(), mask);
    return mask;
}

// Pass release as false for a mask from the shadow cache, which stays the cache's. The keywords
// are cleared even for a null mask, and the texture is unbound before it returns to the pool, so
// the shared properties never point at a recycled buffer.
void EndMainLightShadows(RenderTexture* mask, bool release)
{
    PassRenderContext* passContext = GetGlobalPassContext();
    if (passContext)
    {
        ClearShadowKeywords(*passContext);
        if (mask)
            passContext->properties.SetTexture(ShadowMapTextureName(), nullptr);
    }
    if (mask && release)
        GetTempBufferManager().ReleaseTempBuffer(mask);
}

RenderTexture* FindCachedMainLightMask(const CullResults& results, const CameraShadowCache* cache)
{
    if (!cache || !results.lights.hasMainLight || results.lights.lights.empty())
        return nullptr;
    const SharedLightData* light = results.lights.lights[0].lightData;
    if (!light || light->m_Type != kLightDirectional || light->m_Shadows.m_Type == 0)
        return nullptr;
    const CachedShadowMap* cached = cache->Find(light->m_OwnerInstanceID);
    // The cache is keyed by the light's owner ID, and an entry kept in another receiver mode is
    // not a screen-space mask, so it counts as none.
    return cached && cached->receiverMode == kCachedScreenSpaceMask ? cached->shadowMap : nullptr;
}

void BindMainLightMask(RenderTexture* mask)
{
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!passContext || !mask)
        return;
    // Clearing first leaves the screen keyword as the one shadow mode in force, whatever was set
    // before.
    ClearShadowKeywords(*passContext);
    SetShadowKeywordBit(*passContext, kShadowKeywordScreen, true);
    passContext->properties.SetTexture(ShadowMapTextureName(), mask);
}
