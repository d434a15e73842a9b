/*
 * Draws one queue range, opaque or transparent, with forward lighting: each object gets its base
 * pass, then one additive draw for each further pixel light. RunForwardRenderLoop resolves
 * material, sub-shader and light block for the objects, gathers the receivers of further shadowed
 * lights, expands the objects into pass entries and sorts those. Shadow maps are then drawn or
 * taken from the camera's cache, the target is cleared if asked, and DrawForwardChunk walks the
 * sorted entries, batching where state allows. Everything is held in a reusable ForwardLoopState,
 * whose arrays share one object index. Shadow keywords, textures and built-in values are shared
 * with the main light, so code that overwrites them saves them first and puts them back.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LODGroupRenderers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterPass.h"
#include "Runtime/Camera/RenderLoops/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    using ShaderLab::Pass;

    // Gives the raw bit pattern of a float, so that the opaque sort can bucket distances by
    // exponent with a plain shift. Copying the bytes avoids the undefined behaviour of reading a
    // float through an integer pointer.
    uint32_t ForwardFloatBits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }

    // -1: a first, 1: b first, 0: tie.
    template <class T>
    int ForwardAsc(T a, T b)
    {
        // Only operator< is needed of T. Callers swap the arguments to get a descending order, and
        // two bools sort false before true.
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    // The objects of one loop with what was resolved for them when it started.
    struct ForwardObject
    {
        // Material and shader are plain pointers resolved at the start of the loop. They stay
        // null, with subShader at -1, for an object that cannot be drawn, and such an object gets
        // no pass entries.
        Material* material = nullptr;
        Shader* shader = nullptr;
        int subShader = -1;
        bool lightmapped = false;
        ObjectLightBlock lights;
    };

    // A further light whose shadows some receiver of this loop takes.
    struct ForwardShadowedLight
    {
        // Not owned. It also serves as the key by which FindForwardShadow finds the entry, so a
        // light has at most one entry in a loop.
        SharedLightData* light = nullptr;
        // Width and height go into the shadow map request. They come from the light's culled
        // screen rectangle, or are 1 by 1 when there is no cull record.
        LightRect rect;
        // The union of the bounds of the objects that take this light's shadow, grown object by
        // object before the map is requested.
        MinMaxAABB receivers;
        // Stays null when no usable map came out of the cache or the shadow pass. Receivers test
        // for that and draw the light without a shadow.
        RenderTexture* map = nullptr;
        Matrix4x4f worldToShadow = Matrix4x4f::identity;
        // A directional light's map is its screen-space mask: receivers read it by screen position.
        bool screenMask = false;
        bool owned = false;   // not in the camera's cache: the loop returns it
    };

    // Working data of one running loop. objects, prepared and fields are parallel arrays, and a
    // pass entry's objectIndex selects the same object in all three, so they must keep their size
    // and order once passes exist.
    struct ForwardLoopState
    {
        // Borrowed from the caller of RunForwardRenderLoop and set at the start of each loop.
        RenderLoopContext* context = nullptr;
        dynamic_array<RenderObjectEntry> objects{kMemRenderer};
        std::vector<ForwardObject> prepared;
        std::vector<ForwardSortFields> fields;
        dynamic_array<ForwardPassEntry> passes{kMemRenderer};
        // Filled while objects are prepared, given maps before drawing, and emptied by
        // ReleaseForwardLightShadows after the last draw.
        std::vector<ForwardShadowedLight> shadows;
        // The scene's main light, whose mask (when the render loop made one) the context bound for the base passes.
        const SharedLightData* mainShadowLight = nullptr;
        // The camera's shadow distance and fade radius (the stable-fit sphere's when it has one), as the main light's.
        float shadowDistance = 0.0f, shadowFadeRadius = 0.0f;
        // False until RenderForwardLightShadows has filled the two values above.
        // SetLightShadowParams then derives them from the quality settings instead.
        bool haveShadowFade = false;
        // Receivers take shadows only within the camera's shadow range.
        ShadowRangeData receiverRange;
        bool haveReceiverRange = false;
        // Without a range every object passes, so the test can only narrow the set of receivers
        // when a camera and a positive shadow distance exist.
        bool InShadowRange(const AABB& bounds) const { return !haveReceiverRange || IsInShadowRange(bounds, receiverRange); }
        // A half-open range: queueBegin is included, queueEnd is not. It limits which callback
        // nodes run; the objects are taken as the caller listed them.
        int queueBegin = 0, queueEnd = 0;
        bool dynamicBatching = false;
        bool inUse = false;
    };

    // The loops' scratch, kept between frames so a frame allocates nothing; a loop
    // started from within another (a callback node rendering) takes the next one.
    ForwardLoopState& AcquireLoopState()
    {
        // Never destroyed: nothing frees into the memory manager after it has shut down.
        static std::vector<ForwardLoopState*>* const s_States = new std::vector<ForwardLoopState*>();
        // Reuses the first idle state, so the number of states grows to the deepest nesting of
        // loops seen and then stays there.
        for (ForwardLoopState* state : *s_States)
            if (!state->inUse)
            {
                state->inUse = true;
                return *state;
            }
        // The list holds pointers, so growing it for a nested loop does not move the state that an
        // outer loop still refers to.
        s_States->push_back(new ForwardLoopState());
        s_States->back()->inUse = true;
        return *s_States->back();
    }
    // Gives the state back when the loop's scope ends, on whichever path it leaves. Its arrays
    // keep their capacity for the next loop.
    struct ReleaseLoopState
    {
        ForwardLoopState& state;
        ~ReleaseLoopState() { state.inUse = false; }
    };

    // Runs the callback nodes from next on whose key is at most limit, passing over those below the range.
    void RunCallbackNodes(RenderNodeQueue& queue, size_t& next, int32_t rangeBegin, int32_t limit, bool inclusive, PassRenderContext& context)
    {
        // The count is read once on entry. The walk stops at the first node beyond the limit, so
        // it relies on callback nodes being in ascending key order.
        const size_t count = queue.GetCallbackNodeCount();
        while (next < count)
        {
            const RenderCallbackNode& node = queue.GetCallbackNode(next);
            // With limit 2450, an inclusive call still runs a node whose key is 2450, while an
            // exclusive call leaves it for later.
            if (inclusive ? node.key > limit : node.key >= limit)
                break;
            // The position moves on before the callback is called, so a node is passed once,
            // whether it was drawn, lay below the range or had no draw function.
            const size_t index = next++;
            if (node.key >= rangeBegin && node.draw)
                node.draw(queue, static_cast<uint32_t>(index), context);
        }
    }

    // Packs the sign of the fade into bits 16 and 17: 0.3 gives 1 << 16, -0.3 gives 2 << 16 and 0
    // gives 0. The amount is left out, because the keywords depend on the sign alone.
    uint32_t LODFadeBits(float fade) { return fade > 0.0f ? 1u << 16 : (fade < 0.0f ? 2u << 16 : 0u); }
    int LODFadeSignOfBits(uint32_t flags)
    {
        // Reverses LODFadeBits: a field of 1 gives 1, 2 gives -1, and anything else gives 0, which
        // means no fade keyword.
        const uint32_t b = (flags >> 16) & 3;
        return b == 1 ? 1 : (b == 2 ? -1 : 0);
    }

    // Looks up the index of a built-in vector by name. The result starts at -1, and callers use
    // the index only when it is 0 or more.
    int ForwardShadowVector(const char* name)
    {
        int i = -1;
        FindBuiltinVector(name, i);
        return i;
    }
    // The matrix counterpart of ForwardShadowVector, with the same rule that a negative index
    // means there is nothing to save or write.
    int ForwardShadowMatrix(const char* name)
    {
        int i = -1;
        FindBuiltinMatrix(name, i);
        return i;
    }
    // The one texture name under which receivers find a shadow, be it a light's map or a
    // screen-space mask. Binding a further light's map therefore displaces the main light's mask,
    // which has to be bound again afterwards.
    int32_t ForwardShadowMapName()
    {
        static const int32_t name = FastPropertyName::GetOrCreate("_ShadowMapTexture");
        return name;
    }

    // The shadow keyword bits (5 to 10) the main light left for its receivers, to put back after a further light's.
    constexpr uint64_t kForwardShadowKeywordMask = 0x3Full << 5;
    // The mask is 0x7E0, so keywords outside bits 5 to 10, such as those for LOD fade or lights,
    // are not part of the saved value.
    uint64_t SaveShadowKeywordBits(const PassRenderContext& context) { return context.keywords.words[0] & kForwardShadowKeywordMask; }
    void RestoreShadowKeywordBits(PassRenderContext& context, uint64_t bits)
    {
        // Clears the six bits before merging the saved ones. A plain OR would leave on the
        // keywords that a further light had switched on.
        context.keywords.words[0] = (context.keywords.words[0] & ~kForwardShadowKeywordMask) | bits;
    }

    // A linear search, as a loop has few such lights. The pointer leads into the vector, so a
    // later push_back can invalidate it.
    ForwardShadowedLight* FindForwardShadow(std::vector<ForwardShadowedLight>& shadows, const SharedLightData* light)
    {
        for (ForwardShadowedLight& s : shadows)
            if (s.light == light)
                return &s;
        return nullptr;
    }

    // A receiver's bounds into its light's entry; a light whose whole range lies beyond the shadow distance gets none.
    void AddForwardShadowReceiver(std::vector<ForwardShadowedLight>& shadows, const AABB& bounds, SharedLightData& light, const CulledLight* culled,
                                  const RenderLoopContext& context, float shadowDistance)
    {
        // A light that already has an entry passed the distance test below for an earlier object,
        // so its receiver box just grows.
        if (ForwardShadowedLight* s = FindForwardShadow(shadows, &light))
        {
            s->receivers.Encapsulate(bounds.GetMin());
            s->receivers.Encapsulate(bounds.GetMax());
            return;
        }
        if (light.m_Type != kLightDirectional)
        {
            // Directional lights skip this test because they have no position or range.
            const Vector3f p = light.m_LightToWorld.GetPosition();
            const Matrix4x4f& w2c = context.m_WorldToCamera;
            // The negated third row of the world-to-camera transform gives the depth in front of
            // the camera, since view space looks down negative z.
            const float depth = -(w2c.Get(2, 0) * p.x + w2c.Get(2, 1) * p.y + w2c.Get(2, 2) * p.z + w2c.Get(2, 3));
            const float range = light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range;
            // Compares with the near end of the light's reach. A light at depth 100 with range 10
            // starts at 90, so a shadow distance of 80 drops it, while one of 95 keeps it.
            if (shadowDistance < depth - range)
                return;
        }
        ForwardShadowedLight s;
        s.light = &light;
        if (culled)
            s.rect = culled->screenRect[0];
        else
            s.rect.width = s.rect.height = 1.0f;
        // The first receiver starts the box; later ones join through the branch at the top.
        s.receivers.Encapsulate(bounds.GetMin());
        s.receivers.Encapsulate(bounds.GetMax());
        shadows.push_back(s);
    }

    // A further directional light's cascades collected into a screen-space mask (the collector reads the
    // camera's depth texture, drawn here when nothing drew it yet). The built-in values the main light's
    // receivers read are put back afterwards. None when the collection is off or fails.
    RenderTexture* CollectFurtherDirectionalShadow(RenderLoopContext& rc, InstanceID cameraID, SharedLightData& light, ShadowMapJobHeader& header,
                                                   RenderTexture* map, const ShadowCullData& cull, const ShadowQuality& quality, PassRenderContext& passContext)
    {
        // Takes over the cascade map: the caller replaces its pointer with the returned mask and
        // must not use the map again. The order matters: save the built-in values, write this
        // light's, make sure there is a depth texture, collect, then put the old values back.
        GfxDevice& device = GetGfxDevice();
        BuiltinShaderValues& values = device.GetBuiltinValues();
        // The cascade values the collection writes over the main light's (its receivers may read them).
        std::vector<Vector4f> savedVectors(values.vectors, values.vectors + kBuiltinVectorCount);
        static const int kShadowMatrices[4] = {kMatWorldToShadow, ForwardShadowMatrix("orvan_WorldToShadow1"), ForwardShadowMatrix("orvan_WorldToShadow2"),
                                               ForwardShadowMatrix("orvan_WorldToShadow3")};
        // Filled only for matrices that have an index. The restore below uses the same test, so an
        // unfilled entry is not written back.
        Matrix4x4f savedMatrices[4];
        for (int i = 0; i < 4; ++i)
            if (kShadowMatrices[i] >= 0)
                savedMatrices[i] = values.matrices[kShadowMatrices[i]];
        values.GetMatrix(kMatWorldToShadow) = header.worldToShadow[0];
        SetCascadedShadowParams(device, header.worldToShadow, header.cascadeCount, header.splitDistances, header.splitSpheres, passContext);
        Vector3f fadeCentre = cull.cameraPosition;
        float fadeRadius = cull.shadowDistance;
        // Starts from the camera position and shadow distance, which CalculateShadowSphere may
        // replace with a sphere's centre and radius. The result goes into the last component of
        // the fade centre as 1 or 0.
        const bool sphere = CalculateShadowSphere(cull.cameraPosition, cull.cameraForward, cull.orthographic, cull.fieldOfView, cull.shadowDistance,
                                                  quality.shadowProjection, fadeCentre, fadeRadius);
        static const int kLightShadowData = ForwardShadowVector("_LightShadowData");
        static const int kFadeCentre = ForwardShadowVector("orvan_ShadowFadeCenterAndType");
        if (kLightShadowData >= 0)
            values.GetVector(kLightShadowData) = CalculateShadowFadeParams(cull.farClip, light.m_Shadows.m_Strength, cull.shadowDistance, fadeRadius);
        if (kFadeCentre >= 0)
            values.GetVector(kFadeCentre) = Vector4f(fadeCentre.x, fadeCentre.y, fadeCentre.z, sphere ? 1.0f : 0.0f);
        // Needs the owning camera. Without one there is no depth texture to collect from, and the
        // function returns null.
        bool haveDepth = rc.m_Owner && GetBuiltinTexture(*rc.m_Owner, kBuiltinSlotDepthTexture);
        if (!haveDepth && rc.m_Owner)
            haveDepth = RenderCameraDepthTexture(*rc.m_Owner) != nullptr;
        RenderTexture* mask = nullptr;
        // The depth pass and the command buffers it raises may have destroyed the camera.
        Camera* camera = PPtr<Camera>::FromInstanceID(cameraID);
        // If there is no depth or the camera is gone, no collection runs, so the temporary cascade
        // map is released here instead of staying allocated.
        if (haveDepth && camera)
            mask = CollectScreenSpaceShadows(*camera, light, map, header.shadowType, quality.shadowProjection, passContext);
        else
            GetTempBufferManager().ReleaseTempBuffer(map);
        // Runs on the failure path too, because the cascade and fade values have been overwritten
        // by then.
        std::copy(savedVectors.begin(), savedVectors.end(), values.vectors);
        for (int i = 0; i < 4; ++i)
            if (kShadowMatrices[i] >= 0)
                values.matrices[kShadowMatrices[i]] = savedMatrices[i];
        return mask;
    }

    // The map of every shadowed further light with receivers, from the camera's cache or drawn now.
    void RenderForwardLightShadows(ForwardLoopState& loop, PassRenderContext& passContext)
    {
        // Runs after the receivers are gathered and before the camera target is cleared and drawn,
        // since drawing a shadow map changes render target, viewport and matrices.
        RenderLoopContext& rc = *loop.context;
        if (loop.shadows.empty() || !rc.m_Camera)
            return;
        Camera& camera = *rc.m_Camera;
        // Kept by ID because shadow and depth passes can run code that destroys the camera. The
        // pointer is looked up again after them.
        const InstanceID cameraID = camera.GetInstanceID();
        // Read once, so that the maps of this loop are made with the same settings.
        const ShadowQuality quality = GetCurrentShadowQuality();
        ShadowCullData cull;
        PrepareShadowCullData(MakeShadowCullCamera(camera), quality, cull);
        // The receivers fade out where the main light's do.
        Vector3f fadeCentre = cull.cameraPosition;
        loop.shadowDistance = loop.shadowFadeRadius = cull.shadowDistance;
        CalculateShadowSphere(cull.cameraPosition, cull.cameraForward, cull.orthographic, cull.fieldOfView, cull.shadowDistance, quality.shadowProjection,
                              fadeCentre, loop.shadowFadeRadius);
        loop.haveShadowFade = true;
        const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
        const bool tierCascades = settings && settings->GetTierSettings(GetGfxDeviceCaps().activeTier).useCascadedShadowMaps;
        GfxDevice& device = GetGfxDevice();
        bool drew = false;
        // SetShadowKeywords below replaces the main light's keywords for every map drawn, so they
        // are saved before the first one.
        const uint64_t mainLightBits = SaveShadowKeywordBits(passContext);
        for (ForwardShadowedLight& s : loop.shadows)
        {
            const InstanceID lightID = s.light->m_OwnerInstanceID;
            const bool directional = s.light->m_Type == kLightDirectional;
            // The cache is searched by light instance ID. A hit ends the work for this light: if
            // the entry is of the other kind, map stays null and the light draws without a shadow.
            if (const CachedShadowMap* cached = rc.m_ShadowCache ? rc.m_ShadowCache->Find(lightID) : nullptr)
            {
                // A directional light's receivers read only a mask; a map of its cascades is no use to them.
                const int wanted = directional ? kCachedScreenSpaceMask : kCachedShadowMap;
                if (cached->shadowMap && cached->receiverMode == wanted)
                {
                    // The cached map is borrowed. owned stays false, so this loop does not release
                    // it.
                    s.map = cached->shadowMap;
                    s.worldToShadow = cached->worldToShadow[0];
                    s.screenMask = directional;
                }
                continue;
            }
            // A little room, so that receivers on the edge of the box still find the map.
            s.receivers.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
            s.receivers.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
            // Filled by the caster cull and passed to the request by address, like cull, so both
            // must live until the map has been rendered.
            dynamic_array<uint32_t> casters(kMemTempJobAlloc);
            CullLightShadowCasters(*s.light, cull, GetCameraLODMasks(cameraID), casters, rc.m_CullResults ? &rc.m_CullResults->sceneCullParameters : nullptr);
            ShadowMapRequest request;
            request.light = s.light;
            request.cull = &cull;
            request.quality = quality;
            request.tierUsesCascades = tierCascades;
            request.receiverBounds = s.receivers;
            request.casters = &casters;
            request.lod = GetCameraLODMasks(cameraID);
            request.rectWidth = s.rect.width;
            request.rectHeight = s.rect.height;
            // Null means there is no map to draw for this light. Nothing has been allocated at
            // that point, so the light is skipped without a Release.
            ShadowMapJobHeader* header = CreateShadowMapJob(request);
            if (!header)
                continue;
            SetShadowKeywords(passContext, s.light->m_Type, header->shadowType, quality.shadowProjection, false, AreSoftShadowsActive(quality.shadows, quality.shadowDistance));
            // drew is set even when no map comes back, because the device state may have changed
            // by then and has to be set up again below.
            RenderTexture* map = RenderShadowMap(*header, passContext);
            drew = true;
            // From here on, map is the screen-space mask or null. The cascade map itself has been
            // handed over.
            if (map && directional)
                map = CollectFurtherDirectionalShadow(rc, cameraID, *s.light, *header, map, cull, quality, passContext);
            if (map)
            {
                s.map = map;
                // Only the first matrix is kept for receivers. The cache entry gets all four,
                // together with the cascade spheres.
                s.worldToShadow = header->worldToShadow[0];
                s.screenMask = directional;
                // Ownership is decided here. With a cache, the map goes into it and other loops of
                // this camera can reuse it; without one, this loop must release it.
                if (rc.m_ShadowCache)
                {
                    CachedShadowMap entry;
                    entry.shadowMap = map;
                    for (int i = 0; i < 4; ++i)
                    {
                        entry.worldToShadow[i] = header->worldToShadow[i];
                        entry.cascadeSpheres[i] = header->splitSpheres[i];
                    }
                    entry.receiverMode = directional ? kCachedScreenSpaceMask : kCachedShadowMap;
                    entry.cascadeCount = header->cascadeCount;
                    rc.m_ShadowCache->Insert(entry, lightID);
                }
                else
                    s.owned = true;
            }
            // Comes after the last read of the header. Matrices and spheres were copied out above,
            // so nothing refers to it later.
            header->Release();
        }
        RestoreShadowKeywordBits(passContext, mainLightBits);
        // When every map came from the cache, target, viewport and matrices were not touched and
        // need no repair.
        if (!drew)
            return;
        // Back to the camera's own target.
        if (Camera* current = PPtr<Camera>::FromInstanceID(cameraID))
        {
            const RectInt rect = current->GetPixelRect();
            // If ActivateTargets reports false, the viewport is taken from the target that is
            // current instead of from the camera's own pixel rectangle.
            const RectInt viewport = current->ActivateTargets() ? rect : current->GetCurrentTargetRect();
            device.SetViewport(viewport);
            device.SetScissorRect(viewport);
            device.SetProjectionMatrix(current->GetProjectionMatrix());
            device.SetViewMatrix(rc.m_WorldToCamera);
        }
        // Becomes null if the camera was destroyed meanwhile. The code that runs after this tests
        // the context's camera before it uses it.
        rc.m_Camera = PPtr<Camera>::FromInstanceID(cameraID);
    }

    // Must follow the last draw that reads the maps. Cached maps stay with the cache, and clearing
    // the list drops the borrowed light and map pointers.
    void ReleaseForwardLightShadows(ForwardLoopState& loop)
    {
        for (ForwardShadowedLight& s : loop.shadows)
            if (s.owned && s.map)
                GetTempBufferManager().ReleaseTempBuffer(s.map);
        loop.shadows.clear();
    }

    // The built-in values a further light's shadow overwrites: kept before its draws and
    // put back after them, so the base passes that follow read the main light's again.
    struct ForwardShadowValueIndices
    {
        int positionRange = ForwardShadowVector("_LightPositionRange");
        int shadowData = ForwardShadowVector("_LightShadowData");
        int lightmapFade = ForwardShadowVector("orvan_LightmapFade");
        // The first of four consecutive vectors; the code saves, writes and restores offsets + 0
        // to offsets + 3.
        int offsets = ForwardShadowVector("_ShadowOffsets");
    };
    const ForwardShadowValueIndices& ShadowValueIndices()
    {
        // Built at the first call and then kept, so the lookups by name run once and not for each
        // draw.
        static const ForwardShadowValueIndices indices;
        return indices;
    }
    // Save and Restore test the same indices, so a value that was not saved is not written back.
    // Restore needs a Save before it, as the members hold nothing useful until then.
    struct SavedForwardShadowValues
    {
        Matrix4x4f worldToShadow;
        Vector4f positionRange, shadowData, lightmapFade, offsets[4];

        void Save(const BuiltinShaderValues& values)
        {
            const ForwardShadowValueIndices& I = ShadowValueIndices();
            worldToShadow = values.matrices[kMatWorldToShadow];
            if (I.positionRange >= 0)
                positionRange = values.vectors[I.positionRange];
            if (I.shadowData >= 0)
                shadowData = values.vectors[I.shadowData];
            if (I.lightmapFade >= 0)
                lightmapFade = values.vectors[I.lightmapFade];
            for (int i = 0; i < 4 && I.offsets >= 0; ++i)
                offsets[i] = values.vectors[I.offsets + i];
        }
        void Restore(BuiltinShaderValues& values) const
        {
            const ForwardShadowValueIndices& I = ShadowValueIndices();
            values.GetMatrix(kMatWorldToShadow) = worldToShadow;
            if (I.positionRange >= 0)
                values.GetVector(I.positionRange) = positionRange;
            if (I.shadowData >= 0)
                values.GetVector(I.shadowData) = shadowData;
            if (I.lightmapFade >= 0)
                values.GetVector(I.lightmapFade) = lightmapFade;
            for (int i = 0; i < 4 && I.offsets >= 0; ++i)
                values.GetVector(I.offsets + i) = offsets[i];
        }
    };

    // The receiver's view of a further light's map: matrix, texture, strength and texel offsets.
    void SetLightShadowParams(GfxDevice& device, PassRenderContext& context, const ForwardShadowedLight& s, Camera* camera, const ForwardLoopState& loop)
    {
        // Needs a non-null map, because its size is read below; the caller checks that. The values
        // it overwrites are those that SavedForwardShadowValues keeps.
        BuiltinShaderValues& values = device.GetBuiltinValues();
        values.GetMatrix(kMatWorldToShadow) = s.worldToShadow;
        context.properties.SetTexture(ForwardShadowMapName(), s.map);
        const SharedLightData& light = *s.light;
        const ForwardShadowValueIndices& I = ShadowValueIndices();
        const int kPositionRange = I.positionRange, kShadowData = I.shadowData, kLightmapFade = I.lightmapFade, kOffsets = I.offsets;
        if (light.m_Type == kLightPoint && kPositionRange >= 0)
        {
            const Vector3f p = light.m_LightToWorld.GetPosition();
            // The last component is the inverse range, so a range of 10 gives 0.1. A range of 0
            // gives 0 and avoids a division by zero.
            values.GetVector(kPositionRange) = Vector4f(p.x, p.y, p.z, light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f);
        }
        const ShadowQuality quality = GetCurrentShadowQuality();
        const float far = camera ? camera->GetFar() : 1000.0f;
        // The fallback below applies when no further light had receivers, yet the scene's main
        // light is drawn as an added light. With a far plane of 300 and a quality distance of 150,
        // both values become 150.
        float distance = loop.shadowDistance, radius = loop.shadowFadeRadius;
        if (!loop.haveShadowFade)
            distance = radius = camera ? std::min(camera->GetFar(), quality.shadowDistance) : quality.shadowDistance;
        if (kShadowData >= 0)
            values.GetVector(kShadowData) = CalculateShadowFadeParams(far, light.m_Shadows.m_Strength, distance, radius);
        // Lightmapped receivers fade by distance only: full strength, as for the main light.
        if (kLightmapFade >= 0)
            values.GetVector(kLightmapFade) = CalculateShadowFadeParams(far, 1.0f, distance, radius);
        // Half a texel in each direction: a map 1024 wide gives about 0.000488. The four vectors
        // below are the corners around the sample point. The lower limit of 1 guards the division
        // against a size of 0.
        const float b = 0.5f / static_cast<float>(std::max(1, s.map->GetWidth())), c = 0.5f / static_cast<float>(std::max(1, s.map->GetHeight()));
        if (kOffsets >= 0)
        {
            values.GetVector(kOffsets + 0) = Vector4f(-b, -c, 0, 0);
            values.GetVector(kOffsets + 1) = Vector4f(b, -c, 0, 0);
            values.GetVector(kOffsets + 2) = Vector4f(-b, c, 0, 0);
            values.GetVector(kOffsets + 3) = Vector4f(b, c, 0, 0);
        }
        // screenMask chooses between the keywords for a screen-space mask and those for a shadow
        // map, and so has to match the kind of texture bound above.
        SetShadowKeywords(context, light.m_Type, light.m_Shadows.m_Type, quality.shadowProjection, s.screenMask,
                          AreSoftShadowsActive(quality.shadows, quality.shadowDistance));
    }

    // Walks the sorted entries and sends them to the batcher. Additive entries are drawn at once,
    // light by light; others are queued until some state changes. Each change must come after a
    // Flush, or nodes already queued would be drawn with the new state.
    void DrawForwardChunk(ForwardLoopState& loop, PassRenderContext& context, GfxDevice& device, size_t begin, size_t end, bool isLast)
    {
        RenderLoopContext& rc = *loop.context;
        RenderNodeQueue& queue = *rc.m_Nodes;
        ForwardLighting& lighting = GetForwardLighting();
        RenderNodeBatcher batcher(device, queue, loop.dynamicBatching);
        // The trackers hold the last value applied to the batcher, so neighbouring nodes with
        // equal values can share a batch.
        SHTracker sh;
        sh.Init(batcher);
        LightmapSTTracker lightmapST;
        lightmapST.Init(batcher);
        LODFadeTracker lodFade;
        lodFade.Init(batcher);
        ProbeVolumeTracker probeVolume;
        probeVolume.Init(batcher);
        ReflectionProbeBlendData lastProbes;
        lastProbes.Init(batcher);
        const ReflectionProbeCullingData* probeData = rc.m_CullResults ? &rc.m_CullResults->reflectionProbes : nullptr;

        // Taken before any draw changes the keywords, and used to put them back after additive
        // draws and at the end.
        const uint64_t mainLightBits = SaveShadowKeywordBits(context);
        // Another main light's mask is bound in place of the scene's main light's.
        bool boundBaseMask = false, anyBaseShadow = false;
        // Keeps a pointer to the light block of the object drawn before, so loop.prepared must not
        // be resized while this function runs.
        ForwardDrawItem last;
        bool haveLast = false;
        uint32_t lastHash = 0;
        int lastMode = -1;
        size_t nextCallback = 0;
        int32_t lastQueue = loop.queueBegin;
        // Nine spherical harmonics coefficients for each of three colour channels. Passes other
        // than the base pass get zeros, so ambient light is not added to an object a second time.
        static const float kZeroSH[27] = {};

        for (size_t p = begin; p < end; ++p)
        {
            const ForwardPassEntry& pe = loop.passes[p];
            const RenderObjectEntry& e = loop.objects[pe.objectIndex];
            ForwardObject& o = loop.prepared[pe.objectIndex];
            const RenderNode& n = queue.GetNode(e.nodeIndex);
            const int32_t Q = e.queue;
            // Unpacks what RunForwardRenderLoop stored in passFlags: the light mode in the eight
            // bits above kForwardLightModeShift, the pass index in the low bits.
            const int mode = static_cast<int>((pe.passFlags >> kForwardLightModeShift) & 0xFF);
            const int passIndex = static_cast<int>(pe.passFlags & kForwardPassIndexMask);

            if (Q > lastQueue)
            {
                // Objects queued so far belong to a lower queue and must reach the target before
                // the callbacks do. With objects in queues 2000 and 2450 and a callback at 2200,
                // the callback runs between them.
                batcher.Flush();
                RunCallbackNodes(queue, nextCallback, loop.queueBegin, Q, true, context);
                lastQueue = Q;
            }

            ForwardDrawItem item;
            item.material = o.material;
            item.shader = o.shader;
            item.pass = pe.pass;
            // The renderer must ask for shadows and lie inside the shadow range. The result
            // applies to both the base pass and the additive draws.
            const bool nodeReceivesShadows = (n.rendererFlags & kNodeReceiveShadows) != 0 && loop.InShadowRange(n.worldBounds);
            // The base pass reads the mask of the object's own main light: the scene's main light's, or the
            // mask of another directional light that is this object's main light (its layer is not lit by the scene's).
            const SharedLightData* baseLight = o.lights.mainLight;
            // Compares light pointers: the mask bound for the base passes is right only for
            // objects whose own main light is the scene's main light.
            const bool mainMask = nodeReceivesShadows && rc.m_MainLightShadows && baseLight && baseLight == loop.mainShadowLight;
            const ForwardShadowedLight* baseShadow = nullptr;
            // Falls back to no shadow when the entry has no map or the map is not a mask, since
            // the base pass reads a shadow by screen position.
            if (nodeReceivesShadows && baseLight && baseLight != loop.mainShadowLight && baseLight->m_Shadows.m_Type != 0)
                if (const ForwardShadowedLight* s = FindForwardShadow(loop.shadows, baseLight))
                    baseShadow = s->map && s->screenMask ? s : nullptr;
            const bool receivesShadows = mainMask || baseShadow;
            // Bits 0 to 14 hold the sub-shader, bit 15 the winding, bits 16 and 17 the fade sign
            // and bit 18 the shadow state. Sub-shader 2 with odd scale, a positive fade and
            // shadows gives 0x58002. Packing them lets IsDrawStateChanged compare all four at
            // once.
            item.flags = static_cast<uint32_t>(o.subShader & 0x7FFF) | (n.oddNegativeScale ? 1u << 15 : 0u) | LODFadeBits(n.lodFade) |
                         (receivesShadows ? 1u << 18 : 0u);
            item.lightmapIndexWord = LightmapIndexWord(n);
            item.lights = &o.lights;

            // Additive entries set up lights and keywords for each draw, so they count as changed,
            // and so does the entry after one. The properties hash is compared here because
            // ForwardDrawItem does not carry it.
            const bool changed = !haveLast || mode == ShaderLab::kLightModeForwardAdd || lastMode == ShaderLab::kLightModeForwardAdd ||
                                 IsDrawStateChanged(last, item) || n.propertiesHash != lastHash;
            if (changed)
            {
                batcher.Flush();
                last = item;
                haveLast = true;
                lastHash = n.propertiesHash;
                SetLODFadeKeywords(context, LODFadeSignOfBits(item.flags));
                // Only receivers read a mask, each its own main light's.
                if (baseShadow)
                {
                    context.properties.SetTexture(ForwardShadowMapName(), baseShadow->map);
                    boundBaseMask = true;
                }
                else if (boundBaseMask)
                {
                    context.properties.SetTexture(ForwardShadowMapName(), rc.m_MainLightShadows ? rc.m_MainLightShadowMask : nullptr);
                    boundBaseMask = false;
                }
                // Skipped as long as no screen mask is in play. Once another light's mask has been
                // used, anyBaseShadow stays set, so later objects without a shadow also get the
                // keyword switched off.
                if (rc.m_MainLightShadows || baseShadow || anyBaseShadow)
                    SetShadowKeywordBit(context, kShadowKeywordScreen, receivesShadows);
                anyBaseShadow = anyBaseShadow || baseShadow;
                // Bit 15 marks a node with odd negative scale, whose mirrored triangles would
                // otherwise be culled on the wrong side.
                device.SetInvertWinding((item.flags >> 15) & 1);
            }
            else if (n.lodFade != lodFade.GetCurrent())
                batcher.Flush();
            // Recorded for unchanged entries too, so that the next one can tell whether it follows
            // an additive pass.
            lastMode = mode;

            lightmapST.Apply(n);
            // Fades of 0.3 and 0.6 give equal flags and do not count as a state change. The branch
            // above therefore flushes on the exact value before the new one is applied.
            lodFade.Apply(n.lodFade);
            sh.Apply(mode == ShaderLab::kLightModeForwardBase ? o.lights.sh : kZeroSH);
            probeVolume.Apply(n.probeVolumeIndex, nullptr, 0);
            if (probeData)
            {
                ReflectionBlendInfo blend;
                // Works out the node's probe blend, but applies it only if the record differs from
                // the last one, so neighbours with the same probes do not disturb the batch.
                ReflectionProbeManager::GetRendererBlendInfo(*probeData, n, probeData->defaultBlend, blend);
                const ReflectionProbeBlendData record = ToReflectionProbeBlendData(blend);
                if (!(record == lastProbes))
                {
                    ApplyReflectionProbeBlendData(batcher, record);
                    lastProbes = record;
                }
            }

            const uint32_t subMesh = e.subsetIndex;
            // One draw for each pixel light of the object. Light, keywords and shadow values may
            // differ from draw to draw, so these bypass the queue and the branch ends in continue.
            if (mode == ShaderLab::kLightModeForwardAdd)
            {
                bool shadowKeywords = false, boundMap = false;
                SavedForwardShadowValues saved;
                for (int l = 0; l < o.lights.pixelLightCount; ++l)
                {
                    // Only the last light in the list is faded. With three lights and a
                    // lastPixelLightFade of 0.4, the factors are 1, 1 and 0.4.
                    const float fade = l == o.lights.pixelLightCount - 1 ? o.lights.lastPixelLightFade : 1.0f;
                    lighting.SetupAdditionalLight(device, context, *o.lights.lights[l], fade);
                    const ForwardShadowedLight* shadow =
                        nodeReceivesShadows && o.lights.lights[l]->m_Shadows.m_Type != 0 ? FindForwardShadow(loop.shadows, o.lights.lights[l]) : nullptr;
                    // The scene's main light drawn as an added light (its cookie keeps it out of the base pass) reads its own mask.
                    ForwardShadowedLight mainAsAdded;
                    if (nodeReceivesShadows && rc.m_MainLightShadows && o.lights.lights[l] == loop.mainShadowLight)
                    {
                        // A temporary entry on the stack, used for this one draw. Its matrix stays
                        // identity, because a mask is read by screen position.
                        mainAsAdded.light = const_cast<SharedLightData*>(loop.mainShadowLight);
                        mainAsAdded.map = rc.m_MainLightShadowMask;
                        mainAsAdded.screenMask = true;
                        shadow = &mainAsAdded;
                    }
                    if (shadow && shadow->map)
                    {
                        // Saved once, before the first shadowed light writes. Saving again for the
                        // second would store the first light's values as if they were the main
                        // light's.
                        if (!boundMap)
                            saved.Save(device.GetBuiltinValues());
                        SetLightShadowParams(device, context, *shadow, rc.m_Camera, loop);
                        shadowKeywords = boundMap = true;
                    }
                    else if (shadowKeywords || rc.m_MainLightShadows || anyBaseShadow)
                    {
                        // A light without a shadow must not inherit the keywords of the light
                        // before it or those of the main light's base pass.
                        ClearShadowKeywords(context);
                        shadowKeywords = false;
                    }
                    batcher.RenderSingle(context, *o.material, o.shader, *pe.pass, passIndex, e.nodeIndex, subMesh, false);
                }
                lighting.RestoreLightState(device, context);
                // The base passes read the main light's mask under the same name, with its keywords.
                if (shadowKeywords || rc.m_MainLightShadows || anyBaseShadow)
                    RestoreShadowKeywordBits(context, mainLightBits);
                // Binds again whatever mask the base passes had: this object's other main light's
                // if it is still bound, else the scene's main light's, or null if there is none.
                if (boundMap)
                {
                    context.properties.SetTexture(ForwardShadowMapName(),
                                                  boundBaseMask && baseShadow ? baseShadow->map : (rc.m_MainLightShadows ? rc.m_MainLightShadowMask : nullptr));
                    saved.Restore(device.GetBuiltinValues());
                }
                continue;
            }
            // Lights and pass are set up only at a change. Unchanged entries are added under the
            // pass applied last, so everything that affects this setup has to take part in the
            // changed test.
            if (changed)
            {
                if (mode == ShaderLab::kLightModeForwardBase)
                    lighting.SetupForwardBaseLights(device, context, o.lights);
                else if (mode >= ShaderLab::kLightModeVertex && mode <= ShaderLab::kLightModeVertexLMRGBM)
                {
                    device.SetWorldMatrix(Matrix4x4f::identity);
                    lighting.SetupVertexLights(device, context, o.lights);
                }
                // The multi-pass flag tells the batcher that the object is drawn by more than one
                // pass of this loop.
                batcher.ApplyPass(context, *o.material, o.shader, *pe.pass, passIndex, (pe.passFlags & kForwardMultiPass) != 0, n.lodFade);
            }
            // Queues the node. It is drawn at the next Flush, together with neighbours that share
            // its state.
            batcher.Add(e.nodeIndex, subMesh);
        }
        // Has to come before the state is put back below, because the last batch still depends on
        // it.
        batcher.Flush();
        if (boundBaseMask)
            context.properties.SetTexture(ForwardShadowMapName(), rc.m_MainLightShadows ? rc.m_MainLightShadowMask : nullptr);
        if (anyBaseShadow)
            RestoreShadowKeywordBits(context, mainLightBits);
        lighting.RestoreLightState(device, context);
        SetLODFadeKeywords(context, 0);
        device.SetInvertWinding(false);

        if (isLast)
        {
            // Whatever the objects did not reach runs at the end, so an empty list still runs them.
            RunCallbackNodes(queue, nextCallback, loop.queueBegin, loop.queueEnd, false, context);
        }
    }
}

// Decides from plain values whether a pass takes part in this loop. A pass with flag bit 1 needs
// soft vegetation in either path. On the vertex-lit path, a lightmapped object without RGBM uses
// the Always and VertexLM passes; on the forward path, additive passes count only if the object
// has pixel lights.
bool IsForwardPassUsed(bool softVegetation, int passFlags, int lightMode, bool lightmapped, bool rgbmLightmaps, bool vertexLit,
                       bool hasAdditionalPixelLights)
{
    if ((passFlags & 1) && !softVegetation)
        return false;
    if (vertexLit)
    {
        switch (lightMode)
        {
            case ShaderLab::kLightModeAlways: return true;
            case ShaderLab::kLightModeVertex: return !lightmapped;
            case ShaderLab::kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
            case ShaderLab::kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
            default: return false;
        }
    }
    switch (lightMode)
    {
        case ShaderLab::kLightModeAlways:
        case ShaderLab::kLightModeForwardBase: return true;
        case ShaderLab::kLightModeForwardAdd: return hasAdditionalPixelLights;
        default: return false;
    }
}

// Strict ordering for opaque passes: queues and first passes come first, then coarse distance,
// then state that is costly to switch, and exact distance near the end. The object index breaks
// the last tie, so std::sort, which is not stable, still gives a repeatable order.
bool CompareForwardOpaque(const ForwardSortData& d, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderObjectEntry& ea = d.objects[a.objectIndex];
    const RenderObjectEntry& eb = d.objects[b.objectIndex];
    const ForwardSortFields& na = d.fields[a.objectIndex];
    const ForwardSortFields& nb = d.fields[b.objectIndex];
    int c = ForwardAsc(na.sortingKey, nb.sortingKey);
    if (!c)
        c = ForwardAsc(ea.queue, eb.queue);
    // The arguments are swapped so that first passes come before the others of the same queue.
    // Base passes thus fill the depth buffer before additive passes run.
    if (!c)
        c = ForwardAsc((b.passFlags & kForwardFirstPass) != 0, (a.passFlags & kForwardFirstPass) != 0);
    // The shift keeps the sign and the upper seven exponent bits, so one bucket spans a factor of
    // four: magnitudes from 2 to just under 8 share a bucket, and 8 starts the next. Within a
    // bucket, matching state decides.
    if (!c && d.distanceBuckets)
        c = ForwardAsc(ForwardFloatBits(ea.distance) >> 24, ForwardFloatBits(eb.distance) >> 24);
    if (!c)
        c = ForwardAsc(na.lightmapIndexWord, nb.lightmapIndexWord);
    // Swapped, so higher batch IDs come first and nodes of one static batch end up side by side.
    if (!c)
        c = ForwardAsc(nb.staticBatch, na.staticBatch);
    if (!c)
        c = ForwardAsc(na.shaderID, nb.shaderID);
    if (!c)
        c = ForwardAsc(ea.materialID, eb.materialID);
    if (!c)
        c = ForwardAsc(a.passFlags & kForwardPassIndexMask, b.passFlags & kForwardPassIndexMask);
    if (!c)
        c = ForwardAsc(eb.batchKey, ea.batchKey);
    // Descending, while the transparent order compares the same field ascending, so the two loops
    // run through depth in opposite directions.
    if (!c)
        c = ForwardAsc(eb.distance, ea.distance);
    if (!c)
        c = ForwardAsc(nb.canvasOrder, na.canvasOrder);
    if (!c)
        c = ForwardAsc(a.objectIndex, b.objectIndex);
    return c < 0;
}

// Here the exact distance comes straight after sorting key and queue, because blending depends on
// draw order. Material, shader and lightmap only break ties between objects at the same distance,
// so fewer batches form than in the opaque loop.
bool CompareForwardTransparent(const ForwardSortData& d, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderObjectEntry& ea = d.objects[a.objectIndex];
    const RenderObjectEntry& eb = d.objects[b.objectIndex];
    const ForwardSortFields& na = d.fields[a.objectIndex];
    const ForwardSortFields& nb = d.fields[b.objectIndex];
    int c = ForwardAsc(na.sortingKey, nb.sortingKey);
    if (!c)
        c = ForwardAsc(ea.queue, eb.queue);
    if (!c)
        c = ForwardAsc(ea.distance, eb.distance);
    if (!c)
        c = ForwardAsc(na.canvasOrder, nb.canvasOrder);
    // Keeps the materials of one renderer in their own order when distance and canvas order are
    // equal.
    if (!c)
        c = ForwardAsc(ea.materialIndex, eb.materialIndex);
    if (!c)
        c = ForwardAsc((b.passFlags & kForwardFirstPass) != 0, (a.passFlags & kForwardFirstPass) != 0);
    if (!c)
        c = ForwardAsc(na.lightmapIndexWord, nb.lightmapIndexWord);
    if (!c)
        c = ForwardAsc(nb.staticBatch, na.staticBatch);
    if (!c)
        c = ForwardAsc(na.shaderID, nb.shaderID);
    if (!c)
        c = ForwardAsc(ea.materialID, eb.materialID);
    if (!c)
        c = ForwardAsc(a.passFlags & kForwardPassIndexMask, b.passFlags & kForwardPassIndexMask);
    if (!c)
        c = ForwardAsc(a.objectIndex, b.objectIndex);
    return c < 0;
}

// Tells whether b needs a new setup after a. Comparing the lights by content and not by block
// address lets different objects with the same lights share a batch.
bool IsDrawStateChanged(const ForwardDrawItem& a, const ForwardDrawItem& b)
{
    if (a.material != b.material || a.shader != b.shader || a.pass != b.pass || a.flags != b.flags || a.lightmapIndexWord != b.lightmapIndexWord)
        return true;
    // Without light blocks on both sides, the comparison rests on the fields checked above.
    if (!a.lights || !b.lights)
        return false;
    const ObjectLightBlock& x = *a.lights;
    const ObjectLightBlock& y = *b.lights;
    if (x.mainLight != y.mainLight || x.vertexLightCount != y.vertexLightCount || x.pixelLightCount != y.pixelLightCount)
        return true;
    // Both counts were found equal just before, so the count of one side serves for both. It is
    // capped at the size of the array. The same lights in another order count as a change.
    const int count = std::min(x.pixelLightCount + x.vertexLightCount, static_cast<int>(ObjectLightBlock::kMaxLights));
    for (int i = 0; i < count; ++i)
        if (x.lights[i] != y.lights[i])
            return true;
    // The fades are computed values, so differences up to 0.000001 are ignored instead of
    // splitting a batch.
    return std::fabs(x.lastPixelLightFade - y.lastPixelLightFade) > 1e-6f || std::fabs(x.lastVertexLightFade - y.lastVertexLightFade) > 1e-6f;
}

// Order matters throughout: prepare objects, sort passes, render shadow maps, restore the view,
// clear, raise the before event, draw, release the maps and raise the after event. The maps come
// before the clear because drawing them switches render targets.
void RunForwardRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& objects, bool opaque, bool noDynamicBatching,
                          bool clearCamera, bool leftover)
{
    GfxDevice& device = GetGfxDevice();
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!passContext || !context.m_Nodes)
        return;
    RenderNodeQueue& queue = *context.m_Nodes;
    const CullResults* results = context.m_CullResults;
    // A rendering path of 0 in the cull results means vertex lit. The pixel light budget is then
    // 0, as it is without quality settings.
    const bool vertexLitPath = results && results->sceneCullParameters.renderingPath == 0;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    const bool haveQuality = quality && quality->GetLevelCount() > 0;
    const bool softVegetation = haveQuality && quality->GetCurrent().softVegetation;
    const int pixelLightBudget = vertexLitPath || !haveQuality ? 0 : quality->GetCurrent().pixelLightCount;
    // No device of this engine stores lightmaps as RGBM.
    const bool rgbm = false;

    ForwardLoopState& loop = AcquireLoopState();
    // Declared right after the state is acquired, so that the state is marked free again at the
    // end of the function.
    ReleaseLoopState release{loop};
    loop.context = &context;
    // A copy, because the loop writes the resolved shader and sub-shader back into its entries
    // while the caller's list is const.
    loop.objects.assign(objects.begin(), objects.end());
    loop.prepared.resize(objects.size());
    loop.fields.resize(objects.size());
    loop.passes.clear();
    // The opaque loop covers callback keys 0 to 2500 and the transparent one 2501 to 4999, so a
    // callback node runs in one of the two.
    loop.queueBegin = opaque ? 0 : 2501;
    loop.queueEnd = opaque ? 2501 : 5000;
    // Stands in for the cull results' lights when there are none, so that light blocks can be
    // built without a special case.
    static const LightCullingOutput kNoLights;
    const LightCullingOutput& lights = results ? results->lights : kNoLights;
    ForwardLighting& lighting = GetForwardLighting();
    // The returned scope describes the loop that was active before and goes back to EndLoop, which
    // lets a loop run inside another one.
    const ForwardLighting::LoopScope outerLoop = lighting.BeginLoop(results);

    // Further lights cast their shadows on opaque receivers, like the main light.
    loop.shadows.clear();
    loop.haveShadowFade = false;
    // The scene's main light: its shadows are the render loop's (the mask bound for the base passes, when it made one).
    loop.mainShadowLight = results && results->lights.hasMainLight && !results->lights.lights.empty() ? results->lights.lights[0].lightData : nullptr;
    // Further shadows are limited to the opaque loop on the forward path. In other cases
    // loop.shadows stays empty and RenderForwardLightShadows returns at once.
    const bool otherShadows = opaque && !vertexLitPath && AreShadowsEnabled(true);
    // The nearer of far plane and quality distance: a far plane of 100 with a quality distance of
    // 150 gives 100. AddForwardShadowReceiver uses it to drop distant lights.
    const float shadowDistance = context.m_Camera ? std::min(context.m_Camera->GetFar(), GetCurrentShadowQuality().shadowDistance) : 0.0f;
    loop.haveReceiverRange = false;
    if ((otherShadows || context.m_MainLightShadows) && context.m_Camera)
    {
        ShadowCullData cull;
        PrepareShadowCullData(MakeShadowCullCamera(*context.m_Camera), GetCurrentShadowQuality(), cull);
        loop.receiverRange = MakeShadowReceiverRange(cull);
        // A shadow distance of 0 leaves no range to test against.
        loop.haveReceiverRange = cull.shadowDistance > 0.0f;
    }

    // Objects that follow each other often share a material, so the last lookup is reused. A
    // failed lookup is repeated, because lastMaterial is then null.
    int32_t lastMaterialID = 0;
    Material* lastMaterial = nullptr;
    Shader* lastShader = nullptr;
    for (size_t i = 0; i < loop.objects.size(); ++i)
    {
        RenderObjectEntry& e = loop.objects[i];
        ForwardObject& o = loop.prepared[i];
        // resize keeps the elements of earlier loops, so these fields are reset by hand. The light
        // block may stay old for an object skipped below, which gets no passes and is not read
        // again.
        o.material = nullptr;
        o.shader = nullptr;
        o.subShader = -1;
        // Re-read here: scripts may have destroyed the material since the lists were built.
        if (e.materialID != lastMaterialID || !lastMaterial)
        {
            lastMaterialID = e.materialID;
            lastMaterial = PPtr<Material>::FromInstanceID(e.materialID);
            lastShader = lastMaterial ? lastMaterial->GetShader() : nullptr;
        }
        o.material = lastMaterial;
        if (!o.material || e.nodeIndex >= queue.Size())
            continue;
        // With a replacement shader, the entry already carries the shader to use; otherwise the
        // material's own shader is written into it.
        if (!context.m_HasReplacementShader)
            e.shader = lastShader;
        o.shader = e.shader;
        ShaderLab::RuntimeShader* rt = o.shader ? o.shader->GetRuntimeShader() : nullptr;
        if (!rt || rt->GetSubShaderCount() == 0)
            continue;
        const RenderNode& node = queue.GetNode(e.nodeIndex);
        // Filled for objects that get past the checks above. The sort reads fields through pass
        // entries, so it does not see the stale ones of skipped objects.
        ForwardSortFields& f = loop.fields[i];
        f.sortingKey = node.sortingKey;
        f.lightmapIndexWord = LightmapIndexWord(node);
        f.staticBatch = static_cast<int32_t>(node.staticBatchMeshID);
        f.canvasOrder = node.canvasOrder;
        f.shaderID = o.shader ? o.shader->GetInstanceID() : 0;
        // The low 16 bits hold the lightmap index, and 0xFFFE and 0xFFFF mean none. An index of 3
        // makes the object lightmapped.
        o.lightmapped = (f.lightmapIndexWord & 0xFFFF) < 0xFFFE;
        // A sub-shader that is already set in the entry is kept. A negative one is chosen here:
        // the forward one first, then a vertex-lit one picked by whether the object has a
        // lightmap.
        int sub = e.subShaderIndex;
        bool vertexLit = false;
        if (sub < 0)
        {
            sub = rt->pathSubShader[2];
            if (vertexLitPath || sub < 0)
            {
                sub = rt->pathSubShader[o.lightmapped ? 1 : 0];
                vertexLit = true;
            }
            // A sub-shader of path-independent passes only draws on every path.
            if (sub < 0 && (rt->GetActiveSubShader().renderPathMask & 0x3F) == 0)
            {
                sub = rt->activeSubShader;
                vertexLit = vertexLitPath;
            }
        }
        // Nothing usable for this path. The object keeps subShader at -1 and adds no passes.
        if (sub < 0 || sub >= rt->GetSubShaderCount())
            continue;
        e.subShaderIndex = static_cast<int16_t>(sub);
        o.subShader = sub;
        const ShaderLab::SubShader& subShader = rt->GetSubShader(sub);
        // Without an additive pass, pixel lights could not be drawn, so the light block is built
        // without them.
        const bool noPixelLights = vertexLit || !subShader.hasForwardAdd;
        const bool noPerObjectLights = !vertexLit && subShader.forwardBaseOnlyDirectional;
        // Must come before the shadow receivers and the pass list, as both read the light block.
        lighting.BuildLightBlock(lights, node, vertexLit ? 0 : pixelLightBudget, noPixelLights, noPerObjectLights, vertexLit, o.lights);

        // The same test as in DrawForwardChunk, so an object that reads a shadow there has had its
        // bounds counted here.
        const bool receiver = (node.rendererFlags & kNodeReceiveShadows) && loop.InShadowRange(node.worldBounds);
        // An object whose main light is not the scene's main light receives that light's shadow in its base pass.
        if (otherShadows && receiver && o.lights.mainLight && o.lights.mainLight != loop.mainShadowLight &&
            o.lights.mainLight->m_Shadows.m_Type != 0 && o.lights.mainLight->m_Type == kLightDirectional)
            AddForwardShadowReceiver(loop.shadows, node.worldBounds, *const_cast<SharedLightData*>(o.lights.mainLight), o.lights.culledMainLight, context,
                                     shadowDistance);
        // Receivers of the further lights' shadows.
        if (otherShadows && subShader.forwardAddShadowSupport && receiver)
            for (int l = 0; l < o.lights.pixelLightCount && l < ObjectLightBlock::kMaxLights; ++l)
            {
                SharedLightData* light = const_cast<SharedLightData*>(o.lights.lights[l]);
                // The object's main light takes its shadow in the base pass, the scene's main light has the render
                // loop's mask; area lights light nothing here.
                if (!light || light == o.lights.mainLight || light == loop.mainShadowLight || light->m_Shadows.m_Type == 0 || light->m_Type == kLightArea)
                    continue;
                // The light cull gives a shadow record only to lights whose shadows this camera takes (off-screen lights have none).
                if (const CulledLight* culled = o.lights.culledLights[l]; culled && culled->shadowCullIndex < 0)
                    continue;
                AddForwardShadowReceiver(loop.shadows, node.worldBounds, *light, o.lights.culledLights[l], context, shadowDistance);
            }

        // The passes are collected first because the multi-pass flag on each of them depends on
        // the total. At most 256 passes of a sub-shader are used.
        int used[256];
        int usedCount = 0;
        for (int p = 0; p < subShader.GetPassCount() && usedCount < 256; ++p)
        {
            const Pass* pass = subShader.GetPass(p);
            // Grab passes are left out of the list that this loop draws.
            if (pass->type == Pass::kGrabPass)
                continue;
            if (IsForwardPassUsed(softVegetation, pass->passFlags, pass->lightMode, o.lightmapped, rgbm, vertexLit, o.lights.pixelLightCount > 0))
                used[usedCount++] = p;
        }
        for (int k = 0; k < usedCount; ++k)
        {
            Pass* pass = subShader.GetPass(used[k]);
            // For a base and an additive pass in use, the base entry gets the first-pass and
            // multi-pass flags and the additive one only the multi-pass flag. The first-pass flag
            // goes to the first used pass, not to pass index 0.
            uint32_t flags = static_cast<uint32_t>(used[k]) | (static_cast<uint32_t>(pass->lightMode) << kForwardLightModeShift);
            if (k == 0)
                flags |= kForwardFirstPass;
            if (usedCount >= 2)
                flags |= kForwardMultiPass;
            loop.passes.push_back(ForwardPassEntry{pass, static_cast<int32_t>(i), flags});
        }
    }

    // Points straight into the loop's arrays, so they must not be resized until sorting is done.
    ForwardSortData sort;
    sort.objects = loop.objects.data();
    sort.fields = loop.fields.data();
    // The camera's default opaque sort: GL devices render without depth-bucketed ordering.
    sort.distanceBuckets = !IsGLSLRenderer(device.GetRenderer());
    if (opaque)
        std::sort(loop.passes.begin(), loop.passes.end(), [&](const ForwardPassEntry& a, const ForwardPassEntry& b) { return CompareForwardOpaque(sort, a, b); });
    else
        std::sort(loop.passes.begin(), loop.passes.end(),
                  [&](const ForwardPassEntry& a, const ForwardPassEntry& b) { return CompareForwardTransparent(sort, a, b); });

    RenderForwardLightShadows(loop, *passContext);
    // Set again even if no shadow map was drawn, so the draws below do not rely on the view matrix
    // that the previous work left on the device.
    device.SetViewMatrix(context.m_WorldToCamera);
    if (clearCamera && context.m_Camera)
        ClearCameraTarget(*context.m_Camera);
    lighting.WriteAmbient(device);
    // Raised once target and ambient light are ready, and before the first object. The context's
    // camera may have become null during the shadow passes, hence the test.
    if (context.m_Camera)
        RaiseCameraEvent(*context.m_Camera, opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

    const BuildSettings* build = GetBuildSettingsIfExists();
    // The build setting, the caller and the pass context can each switch dynamic batching off.
    // Missing build settings count as enabled.
    loop.dynamicBatching = (!build || build->enableDynamicBatching) && !noDynamicBatching && !passContext->jobified;
    (void)leftover;

    // The device runs the chunks one after the other; this engine makes one.
    DrawForwardChunk(loop, *passContext, device, 0, loop.passes.size(), true);

    // Callback nodes draw through the same device and may have changed the view, so it is put back
    // before the after event.
    device.SetViewMatrix(context.m_WorldToCamera);
    // Comes after the draws that sample the maps and before the event, whose handlers may start
    // further rendering.
    ReleaseForwardLightShadows(loop);
    // Ends this loop's lighting and hands back the scope that BeginLoop returned, so that an
    // enclosing loop can carry on with its own.
    lighting.EndLoop(outerLoop);
    if (context.m_Camera)
        RaiseCameraEvent(*context.m_Camera, opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
}
