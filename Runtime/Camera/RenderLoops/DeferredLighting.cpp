/*
 * Draws deferred lights into a light buffer or a given target, one light at a time.
 * CollectDeferredLights turns cull results into entries holding either a cached shadow map or a
 * new shadow job, RenderDeferredLighting draws those entries, and ReleaseDeferredLights must then
 * free the jobs. For each light, shadows are prepared first, because that changes matrices and
 * render target, then the light is drawn as a view quad or as a mesh of its volume. The stencil
 * buffer links the steps: some bits describe the surface, bits 0 to 3 hold layers that some light
 * excludes, and 16 marks pixels for one light's volume. Keywords, builtin values and material
 * properties are shared by all lights, so each light must overwrite or clear what the last one
 * left.
 */
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LODGroupRenderers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterPass.h"
#include "Runtime/Camera/RenderLoops/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

const char* const kPrePassLightingShaderName = "Hidden/Internal-PrePassLighting";

namespace
{
    // Filled on demand by GetBuiltinFeatureMaterial, which takes it by reference, and destroyed in
    // CleanupDeferredLighting.
    PPtr<Material> s_PrePassLightMaterial;
    Mesh* s_TestShapeMesh = nullptr;

    // A negative result means the name has no builtin slot; users of these indices test for that
    // before they write a value.
    int DeferredVector(const char* name)
    {
        int i = -1;
        FindBuiltinVector(name, i);
        return i;
    }
    int DeferredMatrix(const char* name)
    {
        int i = -1;
        FindBuiltinMatrix(name, i);
        return i;
    }
    // Two kinds of id live here and must not be mixed: the int32_t ones are property names for
    // materials and property sheets, the int ones are indices into the device's builtin values and
    // may be negative.
    struct DeferredLightNames
    {
        int32_t lightPos = FastPropertyName::GetOrCreate("_LightPos");
        int32_t lightDir = FastPropertyName::GetOrCreate("_LightDir");
        int32_t lightColor = FastPropertyName::GetOrCreate("_LightColor");
        int32_t lightTexture = FastPropertyName::GetOrCreate("_LightTexture0");
        int32_t lightTextureB = FastPropertyName::GetOrCreate("_LightTextureB0");
        int32_t lightAsQuad = FastPropertyName::GetOrCreate("_LightAsQuad");
        int32_t shadowMap = FastPropertyName::GetOrCreate("_ShadowMapTexture");
        int32_t depth = FastPropertyName::GetOrCreate("_CameraDepthTexture");
        int32_t lastDepth = FastPropertyName::GetOrCreate("_LastCameraDepthTexture");
        int32_t normals = FastPropertyName::GetOrCreate("_CameraNormalsTexture");
        int32_t lastNormals = FastPropertyName::GetOrCreate("_LastCameraNormalsTexture");
        int32_t srcBlend = FastPropertyName::GetOrCreate("_SrcBlend");
        int32_t dstBlend = FastPropertyName::GetOrCreate("_DstBlend");
        int worldToLight = DeferredMatrix("orvan_WorldToLight");
        int lightPositionRange = DeferredVector("_LightPositionRange");
        int lightShadowData = DeferredVector("_LightShadowData");
        int shadowOffsets = DeferredVector("_ShadowOffsets");
        int lightmapFade = DeferredVector("orvan_LightmapFade");
        int fadeCentre = DeferredVector("orvan_ShadowFadeCenterAndType");
    };
    const DeferredLightNames& Names()
    {
        // Built on the first call, so the lookups run once and not during static initialization.
        static const DeferredLightNames names;
        return names;
    }

    void SetStencil(GfxDevice& device, const GfxStencilState& state, int reference)
    {
        device.SetStencilState(device.CreateStencilState(state), reference);
    }
    GfxStencilState DisabledStencil()
    {
        GfxStencilState s;
        s.stencilEnable = false;
        s.readMask = s.writeMask = 255;
        return s;
    }

    // Binds the target that lights add to: the light buffer in the pre-pass, otherwise the light
    // target. With neither, the camera's own targets are activated. Shadow rendering moves the
    // active target, so this is called again after it.
    void BindLightTarget(DeferredLightingSetup& setup)
    {
        RenderTexture* target = setup.prePass ? setup.lightBuffer : setup.lightTarget;
        if (!target)
        {
            if (setup.camera)
                setup.camera->ActivateTargets();
            return;
        }
        GfxRenderSurface* color = target->GetColorBuffer();
        // Skips a needless target switch when both colour and depth are already bound; this lets
        // the function be called for each light at little cost.
        if (RenderTexture::GetActive() == target && GetGfxDevice().GetActiveRenderDepthSurface() == setup.depthBuffer)
            return;
        RenderTexture* textures[1] = {target};
        // The scene's depth buffer is preferred over the target's own, since light volumes are
        // tested against the depth and stencil of the scene.
        RenderTexture::SetActive(1, &color, setup.depthBuffer ? setup.depthBuffer : target->GetDepthBuffer(), textures, 0, -1, 0, 0);
    }

    // The shadow fade of the camera: (fade x, fade y, fade z, fade w) with strength 1.
    Vector4f CameraShadowFade(Camera& camera, Vector3f* centre, bool* sphere)
    {
        const ShadowQuality quality = GetCurrentShadowQuality();
        ShadowCullData cull;
        PrepareShadowCullData(MakeShadowCullCamera(camera), quality, cull);
        // Centre and radius start as the camera position and the shadow distance, and
        // CalculateShadowSphere receives them to adjust. Its result tells the caller whether the
        // fade is measured from a sphere.
        Vector3f c = cull.cameraPosition;
        float radius = cull.shadowDistance;
        const bool s = CalculateShadowSphere(cull.cameraPosition, cull.cameraForward, cull.orthographic, cull.fieldOfView, cull.shadowDistance,
                                             quality.shadowProjection, c, radius);
        if (centre)
            *centre = c;
        if (sphere)
            *sphere = s;
        return CalculateShadowFadeParams(camera.GetFar(), 1.0f, cull.shadowDistance, radius);
    }

    // Scales first, then translates: a point p becomes p * s + t.
    Matrix4x4f TranslateScale(const Vector3f& t, const Vector3f& s)
    {
        Matrix4x4f m;
        m.SetScale(s);
        m.Get(0, 3) = t.x;
        m.Get(1, 3) = t.y;
        m.Get(2, 3) = t.z;
        return m;
    }

    // Builds the matrix that takes a world position to cookie coordinates for directional and spot
    // lights. Other types get the plain world-to-light matrix.
    Matrix4x4f WorldToLightFor(const SharedLightData& light)
    {
        const Matrix4x4f& w2l = light.m_WorldToLight;
        switch (light.m_Type)
        {
            case kLightDirectional:
            {
                // The cookie spans its size, centred on the light's axis: with size 10,
                // light-space x = -5 gives -5 * 0.1 + 0.5 = 0 and x = 5 gives 1. A size of zero
                // would divide by zero, so it collapses to the constant 0.5 instead.
                const float inv = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
                return TranslateScale(Vector3f(0.5f, 0.5f, 0), Vector3f(inv, inv, 0)) * w2l;
            }
            case kLightSpot:
            {
                const float c = light.m_SpotCotangent, r = light.m_Range;
                // Perspective with cotangent c, near 0 and far r.
                Matrix4x4f p;
                p.SetZero();
                p.Get(0, 0) = c;
                p.Get(1, 1) = c;
                p.Get(2, 2) = r > 0.0f ? 1.0f : 0.0f;
                // Puts light-space z into w, so the later divide by w gives the perspective.
                p.Get(3, 2) = 1.0f;
                // After the divide, x becomes 0.5 - 0.5 * c * x / z. With c = 1 the cone edge x =
                // z lands on 0 and x = -z on 1, so the image is mirrored on both axes.
                return TranslateScale(Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, -0.5f, 1)) * p * w2l;
            }
            default: return w2l;
        }
    }

    // Area lights keep their range in a field of their own; reading m_Range for them would give
    // the wrong falloff.
    float LightRange(const SharedLightData& light) { return light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range; }

    // Fills four consecutive vectors with the half-texel offsets to the corners around a sample. A
    // 1024 wide map gives h = 0.5 / 1024, about 0.000488. The sizes are clamped to 1 so that an
    // empty texture cannot divide by zero.
    void SetShadowTexelOffsets(BuiltinShaderValues& values, int offsets, const RenderTexture& texture)
    {
        if (offsets < 0)
            return;
        const float h = 0.5f / static_cast<float>(std::max(1, texture.GetWidth())), v = 0.5f / static_cast<float>(std::max(1, texture.GetHeight()));
        values.GetVector(offsets + 0) = Vector4f(-h, -v, 0, 0);
        values.GetVector(offsets + 1) = Vector4f(h, -v, 0, 0);
        values.GetVector(offsets + 2) = Vector4f(-h, v, 0, 0);
        values.GetVector(offsets + 3) = Vector4f(h, v, 0, 0);
    }

    // Does nothing unless the light is a point light. The w component holds the inverse range, so
    // a range of 10 stores 0.1 and a range of zero stores 0.
    void SetPointShadowRange(BuiltinShaderValues& values, const SharedLightData& light)
    {
        const int index = Names().lightPositionRange;
        if (index < 0 || light.m_Type != kLightPoint)
            return;
        const Vector3f p = light.m_LightToWorld.GetPosition();
        values.GetVector(index) = Vector4f(p.x, p.y, p.z, light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f);
    }

    // The light's shadow texture for its draw: a directional light's screen-space mask, a spot
    // light's depth map or a point light's distance cube, from the camera's cache or made now.
    // None when it cannot be made. `keep` says the camera's cache holds it (the light does not return it).
    RenderTexture* PrepareLightShadows(DeferredLightingSetup& setup, DeferredLightEntry& entry, SharedLightData& light, PassRenderContext& context,
                                       bool& screenMask, bool& keep)
    {
        GfxDevice& device = GetGfxDevice();
        Camera& camera = *setup.camera;
        screenMask = false;
        keep = false;
        const ShadowQuality quality = GetCurrentShadowQuality();
        const QualitySettings* qs = GetQualitySettingsIfExists();
        const int qualityShadows = qs && qs->GetLevelCount() > 0 ? qs->GetCurrent().shadows : 0;
        // A light asking for shadow type 2 is lowered to type 1 when the quality level's shadow
        // setting is 1; the light's own setting stays unchanged.
        int type = light.m_Shadows.m_Type;
        if (type == 2 && qualityShadows == 1)
            type = 1;
        const bool directional = light.m_Type == kLightDirectional;
        // Set with the screen-space flag off, as the shadow map itself has to be handled first.
        // The cached mask path below sets the keywords again with the flag on.
        SetShadowKeywords(context, light.m_Type, type, quality.shadowProjection, false, AreSoftShadowsActive(qualityShadows, quality.shadowDistance));
        device.SetViewMatrix(camera.GetWorldToCameraMatrix());
        SetStencil(device, DisabledStencil(), 0);
        BuiltinShaderValues& values = device.GetBuiltinValues();
        const DeferredLightNames& n = Names();

        // A cached map replaces rendering. If the cache entry has no usable texture the result is
        // null and the light is drawn without shadows; no job is tried instead.
        if (entry.cached)
        {
            if (!entry.cached->shadowMap)
                return nullptr;
            keep = true;
            if (entry.cached->receiverMode == kCachedScreenSpaceMask)
            {
                // A screen-space mask is made for a directional light alone, so one found for
                // another type is refused.
                if (!directional)
                    return nullptr;
                SetShadowKeywords(context, light.m_Type, type, quality.shadowProjection, true, AreSoftShadowsActive(qualityShadows, quality.shadowDistance));
                screenMask = true;
            }
            else
            {
                values.GetMatrix(kMatWorldToShadow) = entry.cached->worldToShadow[0];
                SetPointShadowRange(values, light);
            }
            SetShadowTexelOffsets(values, n.shadowOffsets, *entry.cached->shadowMap);
            return entry.cached->shadowMap;
        }
        if (!entry.shadowJob)
            return nullptr;
        // RenderShadowMap sets matrices for the light's view; the scope confines them to this
        // function.
        GfxMatricesScope matrices(device);
        RenderTexture* map = RenderShadowMap(*entry.shadowJob, context);
        if (!map)
            return nullptr;
        const ShadowMapJobHeader& h = *entry.shadowJob;
        // Spot and point lights use this first matrix directly. Directional lights have one per
        // cascade, which SetCascadedShadowParams receives below.
        values.GetMatrix(kMatWorldToShadow) = h.worldToShadow[0];
        const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
        const bool tierCascades = settings && settings->GetTierSettings(GetGfxDeviceCaps().activeTier).useCascadedShadowMaps;
        // Forward leftovers that receive shadows read the same texture later in this render.
        const bool cache = setup.forwardReceivers && (!directional || tierCascades);
        // What the light will sample: the map itself, or for a directional light the mask
        // collected from it.
        RenderTexture* texture = map;
        if (directional)
        {
            SetCascadedShadowParams(device, h.worldToShadow, h.cascadeCount, h.splitDistances, h.splitSpheres, context);
            // The collector fades the mask as the forward path's receivers see it.
            Vector3f centre;
            bool sphere = false;
            Vector4f fade = CameraShadowFade(camera, &centre, &sphere);
            // The fade was computed for full strength, so x is replaced with this light's own
            // value: a strength of 0.8 leaves 0.2 of the light in full shadow. This must be
            // written before the collector runs.
            fade.x = 1.0f - light.m_Shadows.m_Strength;
            if (n.lightShadowData >= 0)
                values.GetVector(n.lightShadowData) = fade;
            if (n.fadeCentre >= 0)
                values.GetVector(n.fadeCentre) = Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f);
            texture = CollectScreenSpaceShadows(camera, light, map, type, quality.shadowProjection, context);
            if (!texture)
                return nullptr;
            screenMask = true;
        }
        else
            SetPointShadowRange(values, light);
        // Uses the size of the texture the light will sample, which for a directional light is the
        // mask and not the shadow map.
        SetShadowTexelOffsets(values, n.shadowOffsets, *texture);
        if (cache && setup.cache)
        {
            CachedShadowMap cached;
            cached.shadowMap = texture;
            // All four slots are copied whatever the cascade count; cascadeCount tells how many of
            // them count.
            for (int i = 0; i < 4; ++i)
            {
                cached.worldToShadow[i] = h.worldToShadow[i];
                cached.cascadeSpheres[i] = h.splitSpheres[i];
            }
            cached.cascadeCount = h.cascadeCount;
            cached.receiverMode = screenMask ? kCachedScreenSpaceMask : kCachedShadowMap;
            setup.cache->Insert(cached, light.m_OwnerInstanceID);
            // Ownership moves to the cache only if it now really holds this texture for the light.
            // Otherwise keep stays false and RenderOneLight returns the texture to the pool after
            // its draw.
            keep = setup.cache->Find(light.m_OwnerInstanceID) && setup.cache->Find(light.m_OwnerInstanceID)->shadowMap == texture;
        }
        return texture;
    }

    // Draws one light from start to end: creates the light buffer if needed, sets keywords and
    // properties, prepares shadows, marks the volume in the stencil, then runs one or two lighting
    // passes. An entry without light data is skipped before anything is created.
    void RenderOneLight(DeferredLightingSetup& setup, DeferredLightEntry& entry, PassRenderContext& context, Material& material, bool& madeBuffer)
    {
        if (!entry.light || !entry.light->lightData)
            return;
        SharedLightData& light = *entry.light->lightData;
        const CulledLight& active = *entry.light;
        GfxDevice& device = GetGfxDevice();
        Camera& camera = *setup.camera;
        const DeferredLightNames& n = Names();
        const int passMode = GetDeferredLightPassMode(light);

        // The light buffer is created by the first light that gets here, so a view without lights
        // never allocates a full-size one. RenderDeferredLighting supplies a small substitute in
        // that case.
        if (setup.prePass && !madeBuffer)
        {
            TempBufferManager& pool = GetTempBufferManager();
            const int format = setup.hdr ? device.GetDefaultHDRRenderTextureFormat() : 0;
            RenderTexture* buffer = pool.GetTempBuffer(setup.width, setup.height, 0, format, 0, 1, pool.GetDefaultVRUsage(), 1);
            if (buffer)
            {
                buffer->SetName("Light Buffer");
                buffer->SetFilterMode(kTexFilterNearest);
                buffer->Create();
                setup.lightBuffer = buffer;
                SetBuiltinTexture(*setup.loop, 8, buffer);
                BindLightTarget(setup);
                // Clears to the value that means no light, black in HDR and white otherwise, the
                // same pair the fake light buffer uses.
                device.Clear(kGfxClearColor, setup.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
            }
            // Set even when the allocation failed, so that later lights do not try again.
            madeBuffer = true;
        }

        // The light-type keyword.
        const bool cookie = light.m_HasCookie;
        // The context's keywords outlive a single light, so the type bits of the previous one are
        // removed before this light sets its own. An area light sets none of them.
        for (int bit = 0; bit <= 4; ++bit)
            context.keywords.words[0] &= ~(1ull << bit);
        switch (light.m_Type)
        {
            // A spot light has one keyword with or without a cookie, because a cookie texture is
            // bound for it in either case. Directional and point lights have a separate keyword
            // for cookies.
            case kLightSpot: context.keywords.Enable(0); break;
            case kLightDirectional: context.keywords.Enable(cookie ? 2 : 1); break;
            case kLightPoint: context.keywords.Enable(cookie ? 4 : 3); break;
            default: break;
        }
        BuiltinShaderValues& values = device.GetBuiltinValues();
        if (n.worldToLight >= 0)
            values.GetMatrix(n.worldToLight) = WorldToLightFor(light);

        const float range = LightRange(light);
        // Directional and area lights have no volume mesh here. A spot or point light that crosses
        // both the near and the far plane would be clipped at either end of its mesh, so it is
        // drawn as a quad too.
        const bool asQuad = (active.crossesNearPlane && active.crossesFarPlane) || light.m_Type == kLightDirectional || light.m_Type == kLightArea;
        Texture* cookieTexture = light.m_Cookie;
        // Without a cookie of its own the light gets the default spot cookie from the render
        // settings, and plain white if there is none.
        if (!cookieTexture)
            if (RenderSettings* rs = GetRenderSettingsIfExists())
                cookieTexture = rs->GetDefaultSpotCookie();
        material.SetTexture(n.lightTexture, cookieTexture ? cookieTexture : GetBuiltinWhiteTexture());
        // The programs read it as a vector (its x); a float property never reaches a vector uniform.
        context.properties.SetVector(n.lightAsQuad, Vector4f(asQuad ? 1.0f : 0.0f, 0, 0, 0), 0);
        const Vector3f position = light.m_LightToWorld.GetPosition();
        const Vector3f direction = light.m_LightToWorld.GetAxisZ();
        // The w component is the inverse squared range: a range of 10 gives 0.01, a range of zero
        // gives 0.
        context.properties.SetVector(n.lightPos, Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / (range * range) : 0.0f), 0);
        context.properties.SetVector(n.lightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f), 0);
        context.properties.SetVector(n.lightColor, light.m_ShaderParams.color, 0);
        material.SetTexture(n.lightTextureB, GetBuiltinAttenuationTexture());

        // Shadows: the light's map or mask, bound for the passes below.
        RenderTexture* mask = nullptr;
        bool screenMask = false, keepMask = false;
        const QualitySettings* qs = GetQualitySettingsIfExists();
        const bool qualityShadows = qs && qs->GetLevelCount() > 0 && qs->GetCurrent().shadows != 0;
        // Having a job or a cached map is not enough: the quality level may have shadows turned
        // off. Without shadows, or if preparing them fails, the keywords are cleared so that this
        // light does not sample the map of an earlier one.
        if (qualityShadows && (entry.shadowJob || entry.cached) && light.m_Type != kLightArea)
        {
            mask = PrepareLightShadows(setup, entry, light, context, screenMask, keepMask);
            if (mask)
                material.SetTexture(n.shadowMap, mask);
            else
                ClearShadowKeywords(context);
            // Preparing shadows may leave other matrices and another render target behind, so the
            // camera's state and the light target are put back before the light is drawn.
            device.SetProjectionMatrix(camera.GetProjectionMatrix());
            device.SetViewMatrix(camera.GetWorldToCameraMatrix());
            BindLightTarget(setup);
        }
        else
            ClearShadowKeywords(context);
        // Outside the pre-pass no buffer creation has bound the target, so it is done here. The
        // call returns early if the shadow branch has already bound it.
        if (!setup.prePass)
            BindLightTarget(setup);

        // The bits of the layers this light must not reach. A culling mask of zero on the culled
        // light falls back to the light's own mask.
        const int lightMask = setup.stencilMap ? GetLightStencilMask(active.cullingMask ? active.cullingMask : light.m_CullingMask, *setup.stencilMap) : 0;
        GfxMatricesScope matrices(device);
        // The quad's vertices are in 0 to 1 viewport coordinates, so they need this orthographic
        // projection. The scope above ends with the light, and the next one starts from the
        // camera's matrices.
        if (asQuad)
            LoadFullScreenOrthoMatrix(false, device, -1.0f, camera.GetProjectionFar());
        const bool local = light.m_Type == kLightSpot || light.m_Type == kLightPoint;
        // Marking needs a closed volume, so a light that is cut by the near or far plane goes
        // without it.
        const bool marked = local && passMode == 0 && !active.crossesNearPlane && !active.crossesFarPlane;
        Mesh* shape = local && !asQuad ? GetLightShapeMesh(light.m_Type, active.screenRect[0].height) : nullptr;
        const Matrix4x4f shapeMatrix = GetLightShapeMatrix(light);
        if (local && !asQuad && !shape)
        {
            // Without its mesh the light draws nothing.
            if (mask)
            {
                // This early exit has to do the same cleanup as the end of the function, or the
                // mask would stay out of the pool.
                material.SetTexture(n.shadowMap, nullptr);
                if (!keepMask)
                    GetTempBufferManager().ReleaseTempBuffer(mask);
            }
            return;
        }
        if (marked && shape)
        {
            const ChannelAssignments* channels = SetupLightVolumeStencilMark(device, context, lightMask, 192);
            if (channels)
                DrawMeshNowMatrix(*channels, *shape, shapeMatrix, -1);
            // Outside the channels test on purpose: SetupLightVolumeStencilMark turns colour
            // writes off even when it returns null, and the lighting pass would then write
            // nothing.
            RestoreColorWrites(device);
        }
        const Vector4f fade = CameraShadowFade(camera, nullptr, nullptr);
        // Mode 2 draws the light twice. The distance fade terms z and w go to the shadow data in
        // the first pass and to the lightmap fade in the second, with zeros in the other one.
        const int passCount = passMode == 2 ? 2 : 1;
        for (int i = 0; i < passCount; ++i)
        {
            const bool swap = passMode == 2 && i == 1;
            if (n.lightmapFade >= 0)
                values.GetVector(n.lightmapFade) = swap ? Vector4f(fade.x, fade.y, fade.z, fade.w) : Vector4f(fade.x, fade.y, 0, 0);
            // With a screen-space mask the collector has already applied the fade, so the values
            // are left alone.
            if (n.lightShadowData >= 0 && !screenMask)
                values.GetVector(n.lightShadowData) =
                    swap ? Vector4f(1.0f - light.m_Shadows.m_Strength, fade.y, 0, 0) : Vector4f(1.0f - light.m_Shadows.m_Strength, fade.y, fade.z, fade.w);
            int pass = 0;
            if (setup.prePass)
                pass = setup.hdr ? 1 : 0;
            else
            {
                // The blend factors are material floats and must be set before SetPass for the
                // pass to pick them up. In the pre-pass, HDR selects a different shader pass
                // instead.
                material.SetFloat(n.srcBlend, setup.hdr ? 1.0f : 2.0f);
                material.SetFloat(n.dstBlend, setup.hdr ? 1.0f : 0.0f);
            }
            const ChannelAssignments* channels = material.SetPass(pass, context);
            const DeferredLightStencil st = GetDeferredLightStencil(passMode, i, lightMask, marked && shape);
            GfxStencilState s;
            s.stencilEnable = true;
            s.readMask = static_cast<uint8_t>(st.readMask);
            s.writeMask = static_cast<uint8_t>(st.writeMask);
            s.funcFront = s.funcBack = 3;
            const uint8_t op = st.zeroOps ? 1 : 0;
            // The same operation is used for every outcome, so the mark is removed wherever the
            // volume is drawn, whether or not the pixel is lit. The write mask keeps this to the
            // mark bit, leaving the surface and layer bits for the next light.
            s.passFront = s.failFront = s.zFailFront = s.passBack = s.failBack = s.zFailBack = op;
            SetStencil(device, s, st.reference);
            GfxRasterState r;
            GfxDepthState d;
            d.depthWrite = false;
            d.depthFunc = 4;
            r.cullMode = 2;
            // With the near plane inside the volume, the faces towards the camera may be clipped
            // away. The other faces are drawn instead, with a different depth test to match.
            if (local && active.crossesNearPlane && !active.crossesFarPlane)
            {
                r.cullMode = 1;
                d.depthFunc = 5;
            }
            // Quads cover the view whatever the depth; the stencil keeps them to the scene.
            if (asQuad)
                r.cullMode = 0;
            device.SetRasterState(device.CreateRasterState(r));
            device.SetDepthState(device.CreateDepthState(d));
            // The pass could not be set up, so there is nothing to draw with; the next pass is
            // still tried.
            if (!channels)
                continue;
            if (asQuad)
            {
                const LightRect& rect = active.screenRect[0];
                // Without a useful screen rectangle the quad covers the whole view. A spot or
                // point light is otherwise limited to its own rectangle, which saves shading
                // pixels it cannot reach.
                const bool whole = light.m_Type == kLightDirectional || light.m_Type == kLightArea || rect.width <= 0.0f;
                // The rays are taken slightly beyond the near plane, for example at 0.3003 for a
                // near distance of 0.3, so that rounding does not put them in front of it.
                DrawQuadWithViewRays(device, camera, channels, whole ? 0.0f : rect.x, whole ? 0.0f : rect.y, whole ? 1.0f : rect.width,
                                     whole ? 1.0f : rect.height, camera.GetProjectionNear() * 1.001f);
            }
            else if (shape)
                DrawMeshNowMatrix(*channels, *shape, shapeMatrix, -1);
        }
        if (mask)
        {
            // The material is shared between lights and must not keep a texture that is about to
            // return to the pool. A mask held by the camera's cache is not released, as forward
            // receivers read it later.
            material.SetTexture(n.shadowMap, nullptr);
            if (!keepMask)
                GetTempBufferManager().ReleaseTempBuffer(mask);
        }
    }
}

LightLayerStencilMap::LightLayerStencilMap()
{
    // A value of -1 means that the layer has no stencil bit.
    std::fill(bits, bits + 32, static_cast<int8_t>(-1));
}

DeferredLightList::DeferredLightList() : entries(kMemTempJobAlloc) {}

// Finds the layers that at least one light leaves out, by intersecting the masks and inverting the
// result. Masks 0xFFFFFFFF and 0xFFFFFEFF give 0x100, which is layer 8. A mask of zero is ignored,
// since it would mark all 32 layers as excluded; with no masks the result is 0.
uint32_t GetLightExcludedLayers(const uint32_t* masks, size_t count)
{
    uint32_t all = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        if (masks[i])
            all &= masks[i];
    return ~all;
}

// Gives stencil bits 3 down to 0 to the excluded layers in rising order. For 0x300, layer 8 gets
// bit 3 and layer 9 gets bit 2.
void BuildLightLayerStencilMap(uint32_t excluded, LightLayerStencilMap& map)
{
    map = LightLayerStencilMap();
    map.excludedLayers = excluded;
    int next = 3;
    for (int layer = 0; layer < 32; ++layer)
    {
        if (!(excluded & (1u << layer)))
            continue;
        // Counts layers that get no bit as well, so a count above 4 shows that some exclusions
        // cannot be expressed in the stencil.
        ++map.excludedCount;
        if (next >= 0)
            map.bits[layer] = static_cast<int8_t>(next--);
    }
}

// Uses the whole light list and not one camera's visible lights, so the bit of a layer does not
// depend on the view.
void BuildSceneLightLayerStencilMap(LightLayerStencilMap& map)
{
    std::vector<uint32_t> masks;
    for (const Light* light : GetLightList().GetLights())
        masks.push_back(light->GetLightData().m_CullingMask);
    BuildLightLayerStencilMap(GetLightExcludedLayers(masks.data(), masks.size()), map);
}

// Collects the bits of all layers missing from the culling mask: with layer 8 on bit 3, a light
// that leaves out layer 8 gets 8. A left-out layer without a bit adds nothing, so the stencil
// cannot keep the light off it.
int GetLightStencilMask(uint32_t cullingMask, const LightLayerStencilMap& map)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    int mask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (!(cullingMask & (1u << layer)) && map.bits[layer] >= 0)
            mask |= 1 << map.bits[layer];
    return mask;
}

// Returns the same bit that GetLightStencilMask tests for this layer, so both sides must use the
// same map. A layer outside 0 to 31 gives 0.
int GetLayerStencilBit(int layer, const LightLayerStencilMap& map)
{
    return layer >= 0 && layer < 32 && map.bits[layer] >= 0 ? 1 << map.bits[layer] : 0;
}

// Chooses how many passes a light needs and what they test. A negative baked index gives mode 0, a
// single pass that may use volume marking; mode 1 is a single pass with a stricter stencil test,
// mode 2 draws twice. Area lights take mode 2 whatever their baked index.
int GetDeferredLightPassMode(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (light.m_BakedIndex < 0)
        return 0;
    return light.m_Lightmapping == 1 ? 1 : 2;
}

DeferredLightStencil GetDeferredLightStencil(int passMode, int pass, int lightStencilMask, bool volumeMarked)
{
    DeferredLightStencil s;
    const bool dynamicOnly = passMode == 1 || (passMode == 2 && pass == 0);
    // Layer bits go into the read mask but not into the reference, so a surface on an excluded
    // layer compares as different. For mode 0 with layer mask 8 and a marked volume, the read mask
    // is 128 + 8 + 16 = 152 and the reference 144: a stencil value of 144 matches, while 152, with
    // the layer bit set, does not.
    s.readMask = (passMode == 1 ? 192 : 128) | lightStencilMask;
    s.reference = dynamicOnly ? 192 : 128;
    if (volumeMarked)
    {
        // Tests the mark bit 16 and clears it in the same draw, so no separate clearing pass is
        // needed between lights.
        s.writeMask = 16;
        s.zeroOps = true;
        s.readMask |= 16;
        s.reference |= 16;
    }
    return s;
}

// Builds the list for one camera. The entries point into the cull results, so these must stay
// alive and unchanged until the lights are drawn. Shadow jobs belong to the list, and clearing it
// here does not free them: call ReleaseDeferredLights before collecting into the same list again.
void CollectDeferredLights(DeferredLightList& list, Camera& camera, CullResults& results, CameraShadowCache* cache, const MinMaxAABB& receivers)
{
    list.entries.clear();
    list.hasMain = false;
    const LightCullingOutput& lights = results.lights;
    const QualitySettings* qs = GetQualitySettingsIfExists();
    const bool qualityShadows = qs && qs->GetLevelCount() > 0 && qs->GetCurrent().shadows != 0;
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    const bool tierCascades = settings && IsGfxDevice() && settings->GetTierSettings(GetGfxDeviceCaps().activeTier).useCascadedShadowMaps;
    ShadowCullData cull;
    // Shadow cull data depends on the camera alone, so it is computed by the first light that
    // casts and then reused; without such a light the work is skipped.
    bool haveCull = false;
    auto prepare = [&](const CulledLight& culled, DeferredLightEntry& e) {
        e.light = &culled;
        SharedLightData* light = culled.lightData;
        if (!light)
            return;
        // A cached map comes before a new job, so an entry gets at most one of the two.
        e.cached = cache ? cache->Find(light->m_OwnerInstanceID) : nullptr;
        // Only a light the cull gave a shadow record casts (an off-screen light has none).
        if (e.cached || !qualityShadows || light->m_Shadows.m_Type == 0 || culled.shadowCullIndex < 0 || light->m_Type == kLightArea ||
            !AreShadowsEnabled(true))
            return;
        if (!haveCull)
        {
            PrepareShadowCullData(MakeShadowCullCamera(camera), GetCurrentShadowQuality(), cull);
            haveCull = true;
        }
        dynamic_array<uint32_t> casters(kMemTempJobAlloc);
        CullLightShadowCasters(*light, cull, GetCameraLODMasks(camera.GetInstanceID()), casters, &results.sceneCullParameters);
        ShadowMapRequest request;
        request.light = light;
        request.cull = &cull;
        request.quality = GetCurrentShadowQuality();
        request.tierUsesCascades = tierCascades;
        request.receiverBounds = receivers;
        request.casters = &casters;
        request.lod = GetCameraLODMasks(camera.GetInstanceID());
        // Directional lights cover the whole view and pass no rectangle; for the others the
        // request includes their size on screen.
        if (light->m_Type != kLightDirectional)
        {
            request.rectWidth = culled.screenRect[0].width;
            request.rectHeight = culled.screenRect[0].height;
        }
        e.shadowJob = CreateShadowMapJob(request);
    };
    // The main light, when there is one, is the first in the cull results. It is kept out of the
    // loop and stored separately, so that it can be drawn after the others.
    const size_t first = lights.hasMainLight && !lights.lights.empty() ? 1 : 0;
    for (size_t i = first; i < lights.lights.size(); ++i)
    {
        const CulledLight& culled = lights.lights[i];
        // The on-screen test applies to lights with a limited reach; a directional light passes
        // regardless.
        if (!culled.onScreen && culled.type != kLightDirectional)
            continue;
        DeferredLightEntry e;
        prepare(culled, e);
        list.entries.push_back(e);
    }
    if (first)
    {
        prepare(lights.lights[0], list.main);
        list.hasMain = true;
    }
}

// Frees the jobs of all entries and of the main light. The pointers are reset, so a second call
// does not release anything twice.
void ReleaseDeferredLights(DeferredLightList& list)
{
    for (DeferredLightEntry& e : list.entries)
        if (e.shadowJob)
        {
            e.shadowJob->Release();
            e.shadowJob = nullptr;
        }
    if (list.main.shadowJob)
    {
        list.main.shadowJob->Release();
        list.main.shadowJob = nullptr;
    }
    list.entries.clear();
    list.hasMain = false;
}

// Runs the whole lighting step between camera events 6 and 7. Without a pass context, camera or
// loop it returns before either event. In the pre-pass the result is left in setup.lightBuffer,
// which is not released here.
void RenderDeferredLighting(DeferredLightingSetup& setup, DeferredLightList& lights)
{
    PassRenderContext* context = GetGlobalPassContext();
    if (!context || !setup.camera || !setup.loop)
        return;
    GfxDevice& device = GetGfxDevice();
    const DeferredLightNames& n = Names();
    Material* material = setup.lightMaterial;
    if (setup.prePass)
    {
        material = GetBuiltinFeatureMaterial(kBuiltinLegacyDeferred, kPrePassLightingShaderName, "Internal-PrePassLighting.shader", s_PrePassLightMaterial, 2);
        if (setup.depthTexture && GetGfxDeviceCaps().hasDepthTextures)
        {
            // Bound under the current and the last name alike, so shaders reading either one see
            // this camera's texture.
            context->properties.SetTexture(n.depth, setup.depthTexture);
            context->properties.SetTexture(n.lastDepth, setup.depthTexture);
        }
        if (setup.normals)
        {
            context->properties.SetTexture(n.normals, setup.normals);
            context->properties.SetTexture(n.lastNormals, setup.normals);
        }
    }
    else if (setup.normals)
    {
        context->properties.SetTexture(n.normals, setup.normals);
        context->properties.SetTexture(n.lastNormals, setup.normals);
    }

    // Quads and light volumes must be filled even when the scene is shown as wireframe, so the
    // mode is turned off and put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetInvertProjectionMatrix(false);
    SetStencil(device, DisabledStencil(), 0);
    bool madeBuffer = false;
    {
        GfxMatricesScope matrices(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        RaiseCameraEvent(*setup.camera, 6);
        if (material)
        {
            for (DeferredLightEntry& e : lights.entries)
                RenderOneLight(setup, e, *context, *material, madeBuffer);
            // The main light is drawn last, after all other entries.
            if (lights.hasMain)
                RenderOneLight(setup, lights.main, *context, *material, madeBuffer);
        }
        // The pass context is global, so shadow and light-type keywords left set here would select
        // wrong shader variants in later draws.
        ClearShadowKeywords(*context);
        for (int bit = 0; bit <= 4; ++bit)
            context->keywords.words[0] &= ~(1ull << bit);
        SetStencil(device, DisabledStencil(), 0);
    }
    if (setup.prePass)
    {
        const Vector4f fade = CameraShadowFade(*setup.camera, nullptr, nullptr);
        // Replaces the value left by the last light, so that later draws do not depend on which
        // light came last.
        if (n.lightmapFade >= 0)
            device.GetBuiltinValues().GetVector(n.lightmapFade) = Vector4f(fade.x, fade.y, 1, 1);
        // Also reached when the real buffer could not be allocated or the material is missing, so
        // readers of the light buffer still get something valid to sample.
        if (!setup.lightBuffer)
        {
            // No light drew: a small buffer that reads as no light at all.
            TempBufferManager& pool = GetTempBufferManager();
            RenderTexture* fake = pool.GetTempBuffer(16, 16, 0, 0, 0, 1, pool.GetDefaultVRUsage(), 1);
            if (fake)
            {
                fake->SetName("Fake Light Buffer");
                RenderTexture::SetActive(fake);
                device.Clear(kGfxClearColor, setup.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
                device.IgnoreNextUnresolveOnSurface(setup.depthBuffer);
                setup.lightBuffer = fake;
            }
        }
        // Needed for the fake buffer, which has not been bound to this slot yet; for a real one it
        // repeats the binding made at creation.
        SetBuiltinTexture(*setup.loop, 8, setup.lightBuffer);
    }
    device.SetWireframe(wireframe);
    RaiseCameraEvent(*setup.camera, 7);
}

void CleanupDeferredLighting()
{
    if (Material* material = s_PrePassLightMaterial)
        DestroyObject(material);
    // Resetting the pointer lets the next pre-pass create the material again instead of using a
    // destroyed one.
    s_PrePassLightMaterial = PPtr<Material>();
}

// Draws a viewport rectangle whose corners carry view-space positions at the given depth in their
// normals. Interpolated over the quad, they give each pixel its ray from the camera. The positions
// are 0 to 1 viewport coordinates, so a matching orthographic projection must be set first.
void DrawQuadWithViewRays(GfxDevice& device, Camera& camera, const ChannelAssignments* channels, float x, float y, float w, float h, float depth)
{
    if (!channels)
        return;
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    // The corners run around the rectangle in order; swapping two of them would fold the quad over
    // itself.
    const float corners[4][2] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const float* c : corners)
    {
        const Vector3f ray = view.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(c[0], c[1], depth)));
        device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Only the pointer is stored, so the mesh must outlive its use here. Passing null brings back the
// builtin shapes.
void SetLightShapeMeshForTesting(Mesh* mesh) { s_TestShapeMesh = mesh; }

// Returns the volume mesh for spot and point lights, and null for other types. A point light
// taller than a quarter of the screen gets the icosphere, a smaller one the icosahedron: a height
// of 0.4 gives the first, 0.1 the second.
Mesh* GetLightShapeMesh(int lightType, float screenHeight)
{
    if (s_TestShapeMesh && (lightType == kLightSpot || lightType == kLightPoint))
        return s_TestShapeMesh;
    const char* name = lightType == kLightSpot ? "pyramid.fbx" : (screenHeight > 0.25f ? "icosphere.fbx" : "icosahedron.fbx");
    if (lightType != kLightSpot && lightType != kLightPoint)
        return nullptr;
    return GetBuiltinResourceManager().GetResource<Mesh>(name);
}

Matrix4x4f GetLightShapeMatrix(const SharedLightData& light)
{
    const float r = light.m_Range;
    if (light.m_Type == kLightSpot)
    {
        // The cone's half width at its far end is range / cotangent: range 10 and cotangent 2
        // scale the mesh to 5, 5, 10. A zero cotangent is treated as 1 to avoid the division.
        const float c = light.m_SpotCotangent != 0.0f ? light.m_SpotCotangent : 1.0f;
        Matrix4x4f s;
        s.SetScale(Vector3f(r / c, r / c, r));
        return light.m_LightToWorld * s;
    }
    // A point light looks the same from all sides, so its rotation is dropped and only position
    // and range are used.
    return TranslateScale(light.m_LightToWorld.GetPosition(), Vector3f(r, r, r));
}

// Prepares the draw that marks a light's volume in the stencil, before the lighting pass tests
// that mark. Colour and depth writes are off and both sides of the mesh are drawn. All states are
// set even if null is returned, so the caller must call RestoreColorWrites in either case.
const ChannelAssignments* SetupLightVolumeStencilMark(GfxDevice& device, PassRenderContext& context, int lightStencilMask, int baseBits)
{
    Material* write = Material::GetStencilWriteMaterial();
    const ChannelAssignments* channels = write ? write->SetPass(0, context) : nullptr;
    GfxBlendState b;
    b.renderTargetWriteMask = 0;
    device.SetBlendState(device.CreateBlendState(b));
    GfxRasterState r;
    r.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(r));
    GfxDepthState d;
    d.depthFunc = 4;
    d.depthWrite = false;
    device.SetDepthState(device.CreateDepthState(d));
    GfxStencilState s;
    s.stencilEnable = true;
    s.readMask = 255;
    // Limits the draw to the mark bit, the same 16 that GetDeferredLightStencil tests and clears.
    // Surface and layer bits stay intact.
    s.writeMask = 16;
    // Comparing against the layer bits makes sense only if the light excludes a layer that has
    // one; otherwise another compare function is used.
    s.funcFront = s.funcBack = lightStencilMask ? 6 : 8;
    s.passFront = s.passBack = s.failFront = s.failBack = 0;
    // The depth-fail case has its own operation, so the mark depends on how the volume's faces lie
    // against the scene's depth.
    s.zFailFront = s.zFailBack = 5;
    SetStencil(device, s, lightStencilMask | baseBits);
    return channels;
}

void RestoreColorWrites(GfxDevice& device)
{
    // Relies on a default blend state writing all colour channels.
    GfxBlendState b;
    device.SetBlendState(device.CreateBlendState(b));
}

Vector4f GammaToLinearAmbient(const Vector4f& c)
{
    // The curve applies to colour channels alone; w is passed through. A channel of 0.5 becomes
    // about 0.214.
    return Vector4f(SRGBToLinear(c.x), SRGBToLinear(c.y), SRGBToLinear(c.z), c.w);
}
