/*
 * Runs the two deferred paths for one camera: deferred shading, which fills a G-buffer and lights
 * it, and the light pre-pass, which writes normals, lights them and draws the objects again with
 * the result. Both set up a shared frame, sort an index list over the objects, draw them with
 * stencil bits that later limit the lights, and hand over to the lighting code. Objects whose
 * shader lacks the path go to a leftover list for forward rendering. The order is fixed: geometry,
 * depth of the leftovers, depth resolve, lighting, final colour.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

const char* const kDeferredGBufferName = "Deferred GBuffer";
const char* const kCombineDepthNormalsShaderName = "Hidden/Internal-CombineDepthNormals";

void CleanupDeferredLighting();
void CleanupDeferredReflections();
bool AreDeferredReflectionsAvailable();

namespace
{
    PPtr<Material> s_DeferredMaterial;
    PPtr<Material> s_CombineDepthNormalsMaterial;

    // Indices into the pathSubShader table of a runtime shader.
    enum { kPathPrePass = 3, kPathDeferred = 4 };
    // Slots for SetBuiltinTexture. The G-buffer adds its texture index to the last one and so
    // takes 10 to 13; the reflection buffer is registered right after it, under 14.
    enum { kSlotDeferredDepth = 5, kSlotBasePassDepth = 6, kSlotNormalsSpec = 7, kSlotGBuffer0 = 10 };

    int32_t Name(const char* name) { return FastPropertyName::GetOrCreate(name); }
    // Starts from -1 so that an unknown name can be told apart, which is why callers test for >= 0
    // before writing. They keep the result in a static, so each name is looked up once.
    int DeferredBuiltinVector(const char* name)
    {
        int i = -1;
        FindBuiltinVector(name, i);
        return i;
    }

    // For floats of zero or more the bit patterns order as the values do, which lets the sort use
    // the top bits as a coarse logarithmic bucket.
    uint32_t DeferredFloatBits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
    // Three-way compare built from < alone. Swapping the arguments gives descending order.
    template <class T>
    int DeferredAsc(T a, T b)
    {
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    // This engine has no light probes yet: no object is probe-lit.
    bool IsNodeProbeLit(const RenderNode&) { return false; }
    // 0xFFFE and 0xFFFF both count as having no lightmap, so 0xFFFD is the last real index.
    bool IsNodeLightmapped(const RenderNode& node) { return node.lightmapIndex < 0xFFFE; }

    // What both paths share for one camera render.
    struct DeferredFrame
    {
        RenderLoopContext* context = nullptr;
        Camera* camera = nullptr;
        PassRenderContext* pass = nullptr;
        RenderTexture* target = nullptr;
        GfxRenderSurface* targetDepth = nullptr;
        int width = 1, height = 1;
        bool hdr = false;
        Vector3f viewAxis = Vector3f(0, 0, 1);
        float shadowDistance = 0.0f;
        LightLayerStencilMap stencilMap;
        // Fields and flags are indexed by an object's place in the entry list, not in the sorted
        // order; order holds those indices.
        dynamic_array<DeferredSortFields> fields{kMemTempJobAlloc};
        dynamic_array<uint32_t> order{kMemTempJobAlloc};
        dynamic_array<uint8_t> flags{kMemTempJobAlloc};
        // Grows over shadow receivers within the shadow distance and is handed to the shadow-map
        // jobs, so it must be complete before the lights are collected.
        MinMaxAABB receivers;
        // Set when a leftover object within range receives shadows, which tells the lighting that
        // the forward pass will read shadow textures again.
        bool forwardReceivers = false;
    };

    // Returns false with the frame only partly filled when the camera, pass context, node queue or
    // device is missing; both loops then leave before drawing.
    bool SetupFrame(RenderLoopContext& context, CullResults& results, DeferredFrame& f)
    {
        f.context = &context;
        f.camera = context.m_Camera;
        f.pass = GetGlobalPassContext();
        if (!f.camera || !f.pass || !context.m_Nodes || !IsGfxDevice())
            return false;
        (void)results;
        Camera& camera = *f.camera;
        // Null means that the camera has no texture to draw into. The depth surface then comes
        // from the camera or, failing that, from whatever the device has bound.
        f.target = camera.GetCurrentTargetTexture() ? camera.GetCurrentTargetTexture() : camera.GetTargetTexture();
        f.targetDepth = f.target ? f.target->GetDepthBuffer() : camera.GetTargetDepthBuffer();
        if (!f.targetDepth)
            f.targetDepth = GetGfxDevice().GetActiveRenderDepthSurface();
        const RectInt rect = camera.GetCurrentTargetRect();
        f.width = std::max(1, rect.width);
        f.height = std::max(1, rect.height);
        f.hdr = camera.IsHDRUsable();
        f.viewAxis = -camera.GetCameraToWorldMatrix().GetAxisZ();
        ShadowCullData cull;
        PrepareShadowCullData(MakeShadowCullCamera(camera), GetCurrentShadowQuality(), cull);
        f.shadowDistance = cull.shadowDistance;
        BuildSceneLightLayerStencilMap(f.stencilMap);
        return true;
    }

    void FillSortFields(DeferredFrame& f, const dynamic_array<RenderObjectEntry>& entries)
    {
        RenderNodeQueue& queue = *f.context->m_Nodes;
        f.fields.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            DeferredSortFields& s = f.fields[i];
            s = DeferredSortFields();
            // An index outside the queue keeps the default fields, so the entry can still be
            // sorted; the later loops skip it.
            if (entries[i].nodeIndex >= queue.Size())
                continue;
            const RenderNode& n = queue.GetNode(entries[i].nodeIndex);
            s.sortingKey = n.sortingKey;
            s.lightmapIndexWord = LightmapIndexWord(n);
            s.staticBatch = static_cast<int32_t>(n.staticBatchMeshID);
            s.tieBreak = n.canvasOrder;
        }
    }

    // The path's sub-shader of an entry (the entry's own when set), -1 when the shader has none.
    int PathSubShader(const RenderObjectEntry& e, int path)
    {
        ShaderLab::RuntimeShader* rt = e.shader ? e.shader->GetRuntimeShader() : nullptr;
        if (!rt)
            return -1;
        // An entry's own index wins even when it is out of range; that gives -1 and doesn't fall
        // back to the table.
        const int sub = e.subShaderIndex >= 0 ? e.subShaderIndex : rt->pathSubShader[path];
        return sub >= 0 && sub < rt->GetSubShaderCount() ? sub : -1;
    }

    void GrowBounds(MinMaxAABB& box, const RenderNode& node)
    {
        box.Encapsulate(node.worldBounds.GetMin());
        box.Encapsulate(node.worldBounds.GetMax());
    }

    // Empty means inverted infinite limits on all three axes; one finite limit is enough for the
    // box to count as filled.
    bool BoundsEmpty(const MinMaxAABB& box)
    {
        const float inf = std::numeric_limits<float>::infinity();
        return !(box.m_Min.x < inf || box.m_Min.y < inf || box.m_Min.z < inf || box.m_Max.x > -inf || box.m_Max.y > -inf || box.m_Max.z > -inf);
    }
    // Gives flat receivers some thickness: a floor at y = 0 becomes -0.01 to 0.01.
    void WidenBounds(MinMaxAABB& box)
    {
        if (BoundsEmpty(box))
            return;
        box.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        box.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }

    // The write mask 239 is 255 - 16, so G-buffer draws leave the light-volume bit alone. That bit
    // belongs to the lights and reflection probes, which use it while marking a volume.
    GfxStencilState GBufferStencil()
    {
        GfxStencilState s;
        s.stencilEnable = true;
        s.readMask = 255;
        s.writeMask = kDeferredGBufferStencilWriteMask;
        s.funcFront = s.funcBack = 8;
        s.passFront = s.passBack = 2;
        s.failFront = s.failBack = s.zFailFront = s.zFailBack = 0;
        return s;
    }

    // The deferred loop calls this twice, without the full fade for the G-buffer and with it
    // before lighting; the pre-pass calls it once, with the full fade. The values stay on the
    // device until the next call, so the order of calls matters.
    void WriteFrameVectors(DeferredFrame& f, bool fullFade)
    {
        GfxDevice& device = GetGfxDevice();
        BuiltinShaderValues& values = device.GetBuiltinValues();
        Camera& camera = *f.camera;
        const ShadowQuality quality = GetCurrentShadowQuality();
        ShadowCullData cull;
        PrepareShadowCullData(MakeShadowCullCamera(camera), quality, cull);
        Vector3f centre = cull.cameraPosition;
        float radius = cull.shadowDistance;
        // Centre and radius go in as the camera position and shadow distance and may come back as
        // those of a sphere. The result is passed to the shaders as 1 or 0 in w of the fade
        // centre.
        const bool sphere = CalculateShadowSphere(cull.cameraPosition, cull.cameraForward, cull.orthographic, cull.fieldOfView, cull.shadowDistance,
                                                  quality.shadowProjection, centre, radius);
        const Vector4f fade = CalculateShadowFadeParams(camera.GetFar(), 1.0f, cull.shadowDistance, radius);
        static const int kFadeCentre = DeferredBuiltinVector("orvan_ShadowFadeCenterAndType");
        static const int kLightmapFade = DeferredBuiltinVector("orvan_LightmapFade");
        static const int kAmbient = DeferredBuiltinVector("orvan_Ambient");
        if (kFadeCentre >= 0)
            values.GetVector(kFadeCentre) = Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f);
        if (kLightmapFade >= 0)
            values.GetVector(kLightmapFade) = fullFade ? fade : Vector4f(fade.x, fade.y, 1, 1);
        if (kAmbient >= 0)
        {
            ColorRGBAf sky(0.2f, 0.2f, 0.2f, 1.0f);
            if (RenderSettings* rs = GetRenderSettingsIfExists())
                sky = rs->GetAmbientSkyColor();
            Vector4f a(sky.r, sky.g, sky.b, sky.a);
            // The colour is converted only for linear shading; in gamma space it is used as it
            // stands.
            if (GetActiveColorSpace() == kLinearColorSpace)
                a = GammaToLinearAmbient(a);
            values.GetVector(kAmbient) = a;
        }
    }

    // The render settings' ambient probe (a constant 0.2 without settings).
    void AmbientSH(float out[27])
    {
        if (RenderSettings* settings = GetRenderSettingsIfExists())
        {
            // 27 floats are nine coefficients for each of three colour channels.
            std::memcpy(out, settings->GetRenderingAmbientProbe().sh, sizeof(float) * 27);
            return;
        }
        SphericalHarmonicsL2 constant;
        constant.Clear();
        constant.AddAmbient(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        std::memcpy(out, constant.sh, sizeof(float) * 27);
    }

    // "ORVAN_HDR_ON": the deferred passes write and read linear light instead of 2^-light.
    enum { kHDRKeywordBit = 23 };
    // Ties the keyword to the life of one loop, so that each return clears it.
    struct HDRKeywordScope
    {
        PassRenderContext& context;
        HDRKeywordScope(PassRenderContext& c, bool hdr) : context(c)
        {
            if (hdr)
                context.keywords.Enable(kHDRKeywordBit);
        }
        // Clears the bit even when it wasn't set here, so a keyword enabled earlier doesn't
        // outlive the loop either.
        ~HDRKeywordScope() { context.keywords.words[kHDRKeywordBit / 64] &= ~(1ull << (kHDRKeywordBit % 64)); }
    };

    // Keeps just the direction of the fade, which picks the keywords: 0.5 gives 0x10000, -0.5
    // gives 0x20000 and 0 gives 0.
    uint32_t LODBits(float fade) { return fade > 0.0f ? 1u << 16 : (fade < 0.0f ? 2u << 16 : 0u); }

    // The state a draw of the deferred passes was set up with.
    struct DeferredDrawKey
    {
        Material* material = nullptr;
        Shader* shader = nullptr;
        ShaderLab::Pass* pass = nullptr;
        // Bits 0 to 14 hold the sub-shader index, bit 15 the odd negative scale, bits 16 and 17
        // the direction of the LOD fade. Sub-shader 2 on a mirrored object without fade gives
        // 0x8002.
        uint32_t word = 0;
        uint32_t lightmaps = 0;
        // -1 stands for drawing without stencil and can't match a real reference, which is at
        // least 128.
        int stencil = -1;
        uint32_t batchKey = 0;
        bool operator!=(const DeferredDrawKey& o) const
        {
            return material != o.material || shader != o.shader || pass != o.pass || word != o.word || lightmaps != o.lightmaps || stencil != o.stencil ||
                   batchKey != o.batchKey;
        }
    };

    // Draws the passes of one light mode of the entries in order. Stencil < 0: no stencil state.
    void DrawEntriesWithLightMode(DeferredFrame& f, const dynamic_array<RenderObjectEntry>& entries, size_t begin, size_t end, int path, int lightMode,
                                  bool withStencil, bool perObjectState, bool dynamicBatching)
    {
        RenderLoopContext& rc = *f.context;
        RenderNodeQueue& queue = *rc.m_Nodes;
        GfxDevice& device = GetGfxDevice();
        PassRenderContext& context = *f.pass;
        // Gathers neighbouring draws that share a set-up. Draws still waiting in it would come out
        // with the wrong state if that state changed first, hence the flushes below.
        RenderNodeBatcher batcher(device, queue, dynamicBatching);
        LightmapSTTracker lightmapST;
        lightmapST.Init(batcher);
        LODFadeTracker lodFade;
        lodFade.Init(batcher);
        SHTracker sh;
        sh.Init(batcher);
        ProbeVolumeTracker probeVolume;
        probeVolume.Init(batcher);
        float ambient[27];
        AmbientSH(ambient);
        const DeviceStencilState* gbufferStencil = withStencil ? device.CreateStencilState(GBufferStencil()) : nullptr;
        DeferredDrawKey last;
        bool haveLast = false;
        for (size_t k = begin; k < end; ++k)
        {
            const uint32_t index = f.order[k];
            // Flagged objects are on the leftover list and would otherwise be drawn twice.
            if (!f.flags.empty() && (f.flags[index] & kDeferredEntryDrawnForward))
                continue;
            const RenderObjectEntry& e = entries[index];
            // Entries without this path's sub-shader are dropped here too, which is why
            // SplitEntries needn't flag them.
            const int sub = PathSubShader(e, path);
            if (sub < 0 || e.nodeIndex >= queue.Size())
                continue;
            // Entries name the material by id, and one that no longer resolves skips the object.
            Material* material = PPtr<Material>::FromInstanceID(e.materialID);
            if (!material)
                continue;
            const RenderNode& n = queue.GetNode(e.nodeIndex);
            // Lightmap, ambient and probe-volume state matter to passes that shade; the normals
            // run of the pre-pass goes without.
            if (perObjectState)
            {
                lightmapST.Apply(n);
                sh.Apply(ambient);
                probeVolume.Apply(n.probeVolumeIndex, nullptr, 0);
            }
            lodFade.Apply(n.lodFade);
            ShaderLab::SubShader& subShader = e.shader->GetRuntimeShader()->GetSubShader(sub);
            const bool within = f.flags.empty() ? true : (f.flags[index] & kDeferredEntryInShadowDistance) != 0;
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                // A sub-shader may hold several passes of one light mode. They are all drawn for
                // this object before the next object starts, so two such passes mean a new set-up
                // at each step.
                ShaderLab::Pass* pass = subShader.GetPass(p);
                if (pass->lightMode != lightMode)
                    continue;
                DeferredDrawKey key;
                key.material = material;
                key.shader = e.shader;
                key.pass = pass;
                key.word = static_cast<uint32_t>(sub & 0x7FFF) | (n.oddNegativeScale ? 1u << 15 : 0u) | LODBits(n.lodFade);
                key.lightmaps = LightmapIndexWord(n);
                key.stencil = withStencil ? DeferredObjectStencilRef(n, within, GetLayerStencilBit(static_cast<int>(n.layer), f.stencilMap)) : -1;
                key.batchKey = n.batchKey;
                // Equal neighbours skip the set-up, which is what the sort by lightmap, static
                // batch and material is for.
                if (!haveLast || key != last)
                {
                    batcher.Flush();
                    last = key;
                    haveLast = true;
                    SetLODFadeKeywords(context, LODFadeSign(n.lodFade));
                    SetOddNegativeScale(device, n.oddNegativeScale);
                    batcher.ApplyPass(context, *material, e.shader, *pass, p, false, n.lodFade);
                    // Follows ApplyPass, so that the set-up of the pass can't replace this
                    // object's reference.
                    if (withStencil)
                        device.SetStencilState(gbufferStencil, key.stencil);
                }
                else if (n.lodFade != lodFade.GetCurrent())
                    batcher.Flush();
                batcher.Add(e.nodeIndex, e.subsetIndex);
            }
        }
        // The last batch has to go out before the keywords and the winding are reset, or it would
        // be drawn with the reset state.
        batcher.Flush();
        SetLODFadeKeywords(context, 0);
        SetOddNegativeScale(device, false);
    }

    // The G-buffer split: shadow distance, receivers, leftovers.
    void SplitEntries(DeferredFrame& f, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<RenderObjectEntry>& leftover, int path,
                      bool mixedMainLight)
    {
        // Walks the order made by SortOrder, which must have run, so leftovers are appended in
        // sorted order. The flags and receivers filled here are read by the G-buffer draws and the
        // light collection.
        RenderNodeQueue& queue = *f.context->m_Nodes;
        f.flags.assign(entries.size(), 0);
        for (uint32_t index : f.order)
        {
            const RenderObjectEntry& e = entries[index];
            if (e.nodeIndex >= queue.Size())
                continue;
            const RenderNode& n = queue.GetNode(e.nodeIndex);
            const bool within = IsWithinShadowDistance(n, e.depth, f.viewAxis, f.shadowDistance);
            const bool receives = (n.rendererFlags & kNodeReceiveShadows) != 0;
            if (within)
            {
                f.flags[index] |= kDeferredEntryInShadowDistance;
                // Objects that end up forward are included, as they need shadows in the same maps.
                if (receives)
                    GrowBounds(f.receivers, n);
            }
            if (PathSubShader(e, path) < 0)
            {
                leftover.push_back(e);
                f.forwardReceivers = f.forwardReceivers || (within && receives);
            }
            else if (mixedMainLight && (IsNodeLightmapped(n) || IsNodeProbeLit(n)))
            {
                f.forwardReceivers = f.forwardReceivers || (within && receives);
                leftover.push_back(e);
                // This object does have the path's sub-shader, so the flag alone keeps it out of
                // the G-buffer.
                f.flags[index] |= kDeferredEntryDrawnForward;
            }
        }
    }

    void SortOrder(DeferredFrame& f, const dynamic_array<RenderObjectEntry>& entries, bool prePass)
    {
        // Sorting indices leaves the entries in place, so entries, fields and flags can all be
        // looked up with the same number.
        f.order.resize_uninitialized(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            f.order[i] = static_cast<uint32_t>(i);
        FillSortFields(f, entries);
        // These arguments give true, so both paths sort by distance bucket.
        const bool buckets = UseDeferredDistanceBuckets(0, false);
        const RenderObjectEntry* e = entries.data();
        const DeferredSortFields* s = f.fields.data();
        if (prePass)
            std::sort(f.order.begin(), f.order.end(), [&](uint32_t a, uint32_t b) { return ComparePrePassObjects(e[a], s[a], e[b], s[b], buckets); });
        else
            std::sort(f.order.begin(), f.order.end(), [&](uint32_t a, uint32_t b) { return CompareDeferredObjects(e[a], s[a], e[b], s[b], buckets); });
    }

    RenderTexture* CameraSizedTexture(DeferredFrame& f, int colorFormat, int depthFormat, int readWrite, int antiAliasing, const char* name)
    {
        TempBufferManager& pool = GetTempBufferManager();
        // Can be null; callers test the result before they bind it.
        RenderTexture* t = pool.GetTempBuffer(f.width, f.height, depthFormat, colorFormat, 0, readWrite, pool.GetDefaultVRUsage(), antiAliasing);
        if (!t)
            return nullptr;
        t->SetName(name);
        // Each texel belongs to one screen pixel, and blending neighbours would mix normals or
        // depths across edges.
        t->SetFilterMode(kTexFilterNearest);
        t->Create();
        return t;
    }

    void ClearForCamera(Camera& camera)
    {
        GfxDevice& device = GetGfxDevice();
        // A camera that clears nothing keeps the depth drawn before it, so new objects are still
        // hidden by what is already there; colour starts from zero either way.
        if (camera.GetClearFlags() == kCameraClearNothing)
            device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        else
            device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    }

    // Forward objects' depth into the current depth buffer before it is read.
    void RenderForwardObjectsDepth(DeferredFrame& f, const dynamic_array<RenderObjectEntry>& leftover, RenderTexture* colour, bool allEntries)
    {
        RenderNodeQueue& queue = *f.context->m_Nodes;
        dynamic_array<RenderObjectEntry> list(kMemTempJobAlloc);
        for (const RenderObjectEntry& e : leftover)
        {
            // With allEntries the camera wants a depth texture and each leftover goes in.
            // Otherwise only shadow receivers with a shadow-caster pass are needed, because the
            // screen-space shadow mask is worked out from their depth.
            if (!allEntries)
            {
                if (e.nodeIndex >= queue.Size() || !(queue.GetNode(e.nodeIndex).rendererFlags & kNodeReceiveShadows))
                    continue;
                ShaderLab::RuntimeShader* rt = e.shader ? e.shader->GetRuntimeShader() : nullptr;
                if (!rt || rt->GetActiveSubShader().FindShadowCasterPass() < 0)
                    continue;
            }
            list.push_back(e);
        }
        if (list.empty())
            return;
        GfxDevice& device = GetGfxDevice();
        // Swaps the several colour targets of the G-buffer for one; with null whatever is bound
        // stays bound.
        if (colour)
        {
            GfxRenderSurface* c = colour->GetColorBuffer();
            RenderTexture* textures[1] = {colour};
            RenderTexture::SetActive(1, &c, f.targetDepth, textures, 0, -1, 0, 0);
        }
        // The bias is global device state and would shift the depth of later draws if it weren't
        // put back to zero right after the list.
        device.SetGlobalDepthBias(1.0f, 0.0f);
        RenderDepthPassForList(queue, list, ReplacementRecord(), false, *f.pass);
        device.SetGlobalDepthBias(0.0f, 0.0f);
        if (f.hdr)
            f.camera->ActivateTargets();
    }

    // The camera's depth buffer as a texture, on the devices that can resolve it.
    RenderTexture* ResolveDeferredDepthTexture(DeferredFrame& f)
    {
        GfxDevice& device = GetGfxDevice();
        const int kind = device.GetRenderer();
        RenderTexture* made = nullptr;
        // These devices copy depth into a texture of its own; on others the camera target itself
        // is bound as the depth texture. A null result therefore says just that there is no copy,
        // and callers keep their earlier result.
        if (kind == kGfxRendererOpenGLES3x || kind == kGfxRendererMetal || kind == kGfxRendererOpenGLCore)
        {
            const int bits = f.target ? f.target->GetDepthFormat() : 2;
            made = CameraSizedTexture(f, 1, bits, 1, 1, "Deferred Depth");
            if (made)
            {
                SetBuiltinTexture(*f.context->m_Owner, kSlotDeferredDepth, made);
                device.ResolveDepthIntoTexture(made->GetColorBuffer(), made->GetDepthBuffer());
            }
        }
        if (GetGfxDeviceCaps().hasDepthTextures)
        {
            RenderTexture* depth = made ? made : f.target;
            f.pass->properties.SetTexture(Name("_CameraDepthTexture"), depth);
            f.pass->properties.SetTexture(Name("_LastCameraDepthTexture"), depth);
        }
        return made;
    }

    bool MainLightDirectionalWithShadows(CullResults& results)
    {
        // The main light, when there is one, is at index 0. Directional shadows are collected in
        // screen space from depth, so the answer decides whether leftovers must be drawn into
        // depth early.
        if (!results.lights.hasMainLight || results.lights.lights.empty() || !results.lights.lights[0].lightData)
            return false;
        const SharedLightData& l = *results.lights.lights[0].lightData;
        return l.m_Type == kLightDirectional && l.m_Shadows.m_Type != 0;
    }

    void RestoreAfterLoop(DeferredFrame& f)
    {
        GfxDevice& device = GetGfxDevice();
        // Lighting and full-screen passes change matrices, so whatever is drawn after the loop
        // starts again from the camera's own view.
        device.SetViewMatrix(f.camera->GetWorldToCameraMatrix());
        device.SetInvertProjectionMatrix(false);
        static const int kWorldTransformParams = DeferredBuiltinVector("orvan_WorldTransformParams");
        if (kWorldTransformParams >= 0)
            device.GetBuiltinValues().GetVector(kWorldTransformParams).w = 1.0f;
    }
}

// Mode 1 turns buckets on, mode 0 does so only for devices that don't remove hidden surfaces
// themselves, and any other mode turns them off.
bool UseDeferredDistanceBuckets(int mode, bool removesHiddenSurfaces) { return mode == 1 || (mode == 0 && !removesHiddenSurfaces); }

// A key counts only when all keys before it are equal. The swapped arguments for static batch,
// batch key and distance put larger values first. Equal objects give false, as std::sort requires.
bool CompareDeferredObjects(const RenderObjectEntry& a, const DeferredSortFields& fa, const RenderObjectEntry& b, const DeferredSortFields& fb, bool buckets)
{
    // The unsigned subtraction moves the start of the order: a key of 0x7FFF8000 becomes 0 and
    // comes first, while smaller keys wrap round and come last.
    int c = DeferredAsc(fa.sortingKey - 0x7FFF8000u, fb.sortingKey - 0x7FFF8000u);
    if (!c)
        c = DeferredAsc(a.queue, b.queue);
    // The top eight bits are the sign and seven exponent bits, so a bucket spans a factor of four:
    // distances from 0.5 up to 2 give 0x3F, from 2 up to 8 give 0x40. Near buckets come first and
    // hide far pixels early, while objects inside one bucket can still be grouped by state.
    if (!c && buckets)
        c = DeferredAsc(DeferredFloatBits(a.distance) >> 24, DeferredFloatBits(b.distance) >> 24);
    if (!c)
        c = DeferredAsc(fa.lightmapIndexWord, fb.lightmapIndexWord);
    if (!c)
        c = DeferredAsc(fb.staticBatch, fa.staticBatch);
    if (!c)
        c = DeferredAsc(a.materialID, b.materialID);
    if (!c)
        c = DeferredAsc(b.batchKey, a.batchKey);
    if (!c)
        c = DeferredAsc(b.distance, a.distance);
    return c < 0;
}

// Runs the shared order both ways to find out whether the two objects tie; if they do, the higher
// tieBreak, filled from the canvas order, comes first.
bool ComparePrePassObjects(const RenderObjectEntry& a, const DeferredSortFields& fa, const RenderObjectEntry& b, const DeferredSortFields& fb, bool buckets)
{
    if (CompareDeferredObjects(a, fa, b, fb, buckets))
        return true;
    if (CompareDeferredObjects(b, fb, a, fa, buckets))
        return false;
    return fb.tieBreak < fa.tieBreak;
}

// A dynamic object within range and with layer bit value 4 gives 128 + 64 + 4 = 196; a lightmapped
// one out of range without a layer bit gives 128 + 32 = 160. Lights test these bits to pick their
// pixels.
int DeferredObjectStencilRef(const RenderNode& node, bool within, int layerBit)
{
    int ref = kDeferredStencilNonBackground;
    if (!IsNodeLightmapped(node) && !IsNodeProbeLit(node))
        ref |= kDeferredStencilDynamic;
    if (!within)
        ref |= kDeferredStencilBeyondShadows;
    return ref | layerBit;
}

// Projects the half size onto the view axis and tests the nearest point, so an object that merely
// reaches into the range counts. With axis (0, 0, 1), extents (5, 5, 5) and shadow distance 50, a
// centre at depth 55 gives 55 - 5 = 50 and is within.
bool IsWithinShadowDistance(const RenderNode& node, float depth, const Vector3f& axis, float shadowDistance)
{
    const Vector3f& e = node.worldBounds.m_Extent;
    const float projected = std::fabs(axis.x) * e.x + std::fabs(axis.y) * e.y + std::fabs(axis.z) * e.z;
    return depth - projected <= shadowDistance;
}

// At least 128 entries go into a chunk, so short lists aren't split: with 4 slots, 100 entries
// give 128 and 1000 give 251. The + 1 makes slots times chunk exceed n, so there are never more
// chunks than slots.
int DeferredGBufferChunkSize(int n, int slots) { return std::max(n / std::max(slots, 1) + 1, 128); }

// Appends to leftover without emptying it. When the material or the frame can't be had, out keeps
// its defaults, nothing is drawn and leftover isn't touched.
void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& leftover,
                          CullResults& results, DeferredLoopOutput& out)
{
    out = DeferredLoopOutput();
    Material* material =
        GetBuiltinFeatureMaterial(kBuiltinDeferredShading, "Hidden/Internal-DeferredShading", "Internal-DeferredShading.shader", s_DeferredMaterial, 2);
    DeferredFrame f;
    if (!material || !SetupFrame(context, results, f))
        return;
    Camera& camera = *f.camera;
    GfxDevice& device = GetGfxDevice();
    PassRenderContext& pass = *f.pass;
    const HDRKeywordScope hdrKeyword(pass, f.hdr);
    const BuildSettings* build = GetBuildSettingsIfExists();
    const bool dynamicBatching = (!build || build->enableDynamicBatching) && !pass.jobified;

    dynamic_array<RenderObjectEntry> entries(kMemTempJobAlloc);
    entries.assign(opaque.begin(), opaque.end());
    SortOrder(f, entries, false);
    // With such a main light SplitEntries sends lightmapped objects to the forward pass instead of
    // the G-buffer.
    const bool mixedMainLight = results.lights.hasMainLight && !results.lights.lights.empty() && results.lights.lights[0].lightData &&
                                results.lights.lights[0].lightData->m_Type != kLightArea && results.lights.lights[0].lightData->m_Lightmapping == 1;
    SplitEntries(f, entries, leftover, kPathDeferred, mixedMainLight);
    WriteFrameVectors(f, false);

    const bool reflections = AreDeferredReflectionsAvailable();
    pass.stencil = false;

    // The G-buffer.
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const int packedFormat = caps.supportsRenderTextureFormat[8] ? 8 : 0;
    const int formats[4] = {0, 0, packedFormat, packedFormat};
    RenderTexture* rt[4] = {};
    // With HDR the fourth target is the camera's own texture, so light lands there directly and
    // three textures are enough; without it a fourth one holds the light as 2^-light.
    for (int i = 0; i < (f.hdr ? 3 : 4); ++i)
    {
        rt[i] = CameraSizedTexture(f, formats[i], 0, i < 2 ? 0 : 1, 1, kDeferredGBufferName);
        SetBuiltinTexture(*context.m_Owner, kSlotGBuffer0 + i, rt[i]);
    }
    if (f.hdr)
    {
        rt[3] = f.target;
        camera.ActivateTargets();
        ClearForCamera(camera);
    }
    GfxRenderSurface* colours[4];
    RenderTexture* bound[4];
    int count = 0;
    // Closes the gaps left by null targets, since SetActive is given a count and reads the arrays
    // from the start.
    for (int i = 0; i < 4; ++i)
        if (rt[i])
        {
            colours[count] = rt[i]->GetColorBuffer();
            bound[count++] = rt[i];
        }
    if (count)
        RenderTexture::SetActive(count, colours, f.targetDepth, bound, 0, -1, 0, 0);
    if (camera.GetClearFlags() == kCameraClearNothing)
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    else
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    RaiseCameraEvent(camera, 4);
    const int slots = pass.jobified ? 1 : 1;
    // With one slot the chunk is larger than the list, so the loop below runs once, for an empty
    // list too.
    const int chunk = DeferredGBufferChunkSize(static_cast<int>(entries.size()), slots);
    // The device runs the chunks one after another on this thread.
    size_t begin = 0;
    do
    {
        const size_t end = std::min(entries.size(), begin + static_cast<size_t>(chunk));
        DrawEntriesWithLightMode(f, entries, begin, end, kPathDeferred, ShaderLab::kLightModeDeferred, true, true, dynamicBatching);
        begin = end;
    } while (begin < entries.size());
    RaiseCameraEvent(camera, 5);
    out.result = rt[0];

    WidenBounds(f.receivers);
    DeferredLightList lights;
    // The list holds shadow-map jobs until ReleaseDeferredLights at the end of the loop, so there
    // must be no early return in between.
    CollectDeferredLights(lights, camera, results, context.m_ShadowCache, f.receivers);
    const bool wantsDepth = (camera.GetDepthTextureMode() & kDepthTextureDepth) != 0;
    // Has to come before the resolve below, or the shadow mask and the camera's depth texture
    // would show what lies behind the forward objects.
    if (caps.hasDepthTextures && (MainLightDirectionalWithShadows(results) || wantsDepth))
        RenderForwardObjectsDepth(f, leftover, rt[0], wantsDepth);
    if (RenderTexture* depth = ResolveDeferredDepthTexture(f))
    {
        out.result = depth;
        out.depthTextureMade = true;
    }
    for (int i = 0; i < 4; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "_CameraGBufferTexture%d", i);
        pass.properties.SetTexture(Name(name), rt[i]);
    }
    // Runs before the lights, so they add to a target that already holds the reflections, and
    // after the G-buffer textures are bound.
    if (reflections)
    {
        RenderTexture* buffer = RenderDeferredReflections(context, f.hdr);
        CompositeDeferredReflections(context, buffer, rt[3], f.targetDepth, f.hdr);
    }
    WriteFrameVectors(f, true);

    DeferredLightingSetup setup;
    setup.loop = context.m_Owner;
    setup.camera = &camera;
    setup.prePass = false;
    setup.hdr = f.hdr;
    setup.lightMaterial = material;
    setup.lightTarget = rt[3];
    setup.normals = rt[2];
    setup.depthBuffer = f.targetDepth;
    setup.width = f.width;
    setup.height = f.height;
    setup.stencilMap = &f.stencilMap;
    setup.forwardReceivers = f.forwardReceivers;
    setup.cache = context.m_ShadowCache;
    RenderDeferredLighting(setup, lights);
    pass.stencil = true;

    if (f.hdr)
    {
        RaiseCameraEvent(camera, 8);
        RaiseCameraEvent(camera, 9);
    }
    else
    {
        // Without HDR the light is still in its own texture. Pass 1 of the material turns it into
        // colour in the camera target, after that has been cleared.
        camera.ActivateTargets();
        // A full-screen pass in wireframe would cover just its edges, so the mode is off for the
        // blit and restored afterwards.
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        // The value of kDeferredStencilNonBackground, the bit set by G-buffer draws, so the shader
        // can tell objects from background.
        pass.properties.SetFloat(Name("_StencilNonBackground"), 0, 128.0f);
        ClearCameraTarget(camera);
        // Where there is no light texture white is used, which means no light in this encoding, as
        // 2^-0 = 1.
        if (rt[3])
            pass.properties.SetTexture(Name("_LightBuffer"), rt[3]);
        else
            pass.properties.SetTextureWithScaleOffset(Name("_LightBuffer"), GetBuiltinWhiteTexture(), Vector2f(1, 1), Vector2f(0, 0));
        RaiseCameraEvent(camera, 8);
        Graphics::BlitMaterial(nullptr, camera.GetCurrentTargetTexture(), *material, 1, false);
        RaiseCameraEvent(camera, 9);
        device.SetWireframe(wireframe);
    }
    if (camera.GetDepthTextureMode() & kDepthTextureDepthNormals)
        out.depthNormals = RenderDepthNormalsTexture(context);
    // RenderDepthNormalsTexture leaves its own texture active, so the camera's targets are bound
    // again.
    camera.ActivateTargets();
    RestoreAfterLoop(f);
    ReleaseDeferredLights(lights);
}

void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& leftover,
                         CullResults& results, DeferredLoopOutput& out)
{
    out = DeferredLoopOutput();
    DeferredFrame f;
    if (!SetupFrame(context, results, f))
        return;
    Camera& camera = *f.camera;
    GfxDevice& device = GetGfxDevice();
    PassRenderContext& pass = *f.pass;
    const HDRKeywordScope hdrKeyword(pass, f.hdr);
    RenderNodeQueue& queue = *context.m_Nodes;

    SortOrder(f, opaque, true);
    WriteFrameVectors(f, true);
    pass.stencil = false;

    // Normals and specular power with the G-buffer's stencil bits.
    RenderTexture* normals = CameraSizedTexture(f, 0, 0, 1, f.target ? std::max(1, f.target->GetAntiAliasing()) : 1, "Deferred NormalsSpec");
    SetBuiltinTexture(*context.m_Owner, kSlotNormalsSpec, normals);
    if (normals)
    {
        GfxRenderSurface* c = normals->GetColorBuffer();
        RenderTexture* textures[1] = {normals};
        // Bound together with the camera's depth buffer, which is why the texture was asked for
        // with the target's sample count.
        RenderTexture::SetActive(1, &c, f.targetDepth, textures, 0, -1, 0, 0);
    }
    if (camera.GetClearFlags() == kCameraClearNothing)
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    else
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    RaiseCameraEvent(camera, 4);
    // Allows for one leftover in sixteen to save regrowth: 1600 objects reserve 100. With more the
    // array just grows.
    leftover.reserve(leftover.size() + opaque.size() / 16);
    f.flags.assign(opaque.size(), 0);
    // Does the work of SplitEntries without the mixed-light case, and has to finish before the
    // draws, which read the flags.
    for (uint32_t index : f.order)
    {
        const RenderObjectEntry& e = opaque[index];
        if (e.nodeIndex >= queue.Size())
            continue;
        const RenderNode& n = queue.GetNode(e.nodeIndex);
        const bool within = IsWithinShadowDistance(n, e.depth, f.viewAxis, f.shadowDistance);
        const bool receives = (n.rendererFlags & kNodeReceiveShadows) != 0;
        if (within)
            f.flags[index] |= kDeferredEntryInShadowDistance;
        if (PathSubShader(e, kPathPrePass) < 0)
        {
            leftover.push_back(e);
            f.flags[index] |= kDeferredEntryDrawnForward;
            if (within && receives)
            {
                GrowBounds(f.receivers, n);
                f.forwardReceivers = true;
            }
            continue;
        }
        if (within && receives)
            GrowBounds(f.receivers, n);
    }
    // Writes the stencil bits for the lights but takes no per-object state, as this pass stores
    // normals and not light.
    DrawEntriesWithLightMode(f, opaque, 0, f.order.size(), kPathPrePass, ShaderLab::kLightModePrepassBase, true, false, false);
    RaiseCameraEvent(camera, 5);
    out.result = normals;

    WidenBounds(f.receivers);
    DeferredLightList lights;
    CollectDeferredLights(lights, camera, results, context.m_ShadowCache, f.receivers);
    RenderTexture* depth = nullptr;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const bool gles2 = device.GetRenderer() == kGfxRendererOpenGLES20;
    if (gles2)
    {
        // The base pass again into a depth texture of its own.
        depth = CameraSizedTexture(f, 1, 2, 1, 1, "Deferred BasePassDepth");
        SetBuiltinTexture(*context.m_Owner, kSlotBasePassDepth, depth);
        if (depth)
        {
            RenderTexture::SetActive(depth);
            device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            device.SetViewMatrix(camera.GetWorldToCameraMatrix());
            // Goes without stencil, since the bits are already in the camera's depth buffer and
            // this target is a separate one.
            DrawEntriesWithLightMode(f, opaque, 0, f.order.size(), kPathPrePass, ShaderLab::kLightModePrepassBase, false, false, false);
            out.result = depth;
            out.depthTextureMade = true;
        }
    }
    const bool wantsDepth = (camera.GetDepthTextureMode() & kDepthTextureDepth) != 0;
    // The null keeps the current target. On OpenGL ES 2.0 that is the depth texture just drawn, so
    // the leftovers land in the texture the lights read.
    if (caps.hasDepthTextures && (MainLightDirectionalWithShadows(results) || wantsDepth))
        RenderForwardObjectsDepth(f, leftover, nullptr, wantsDepth);
    if (!gles2)
        if ((depth = ResolveDeferredDepthTexture(f)) != nullptr)
        {
            out.result = depth;
            out.depthTextureMade = true;
        }

    DeferredLightingSetup setup;
    setup.loop = context.m_Owner;
    setup.camera = &camera;
    setup.prePass = true;
    setup.hdr = f.hdr;
    // Where no copy was made, the camera target itself is read as depth.
    setup.depthTexture = depth ? depth : f.target;
    setup.normals = normals;
    setup.depthBuffer = f.targetDepth;
    setup.width = f.width;
    setup.height = f.height;
    setup.stencilMap = &f.stencilMap;
    setup.forwardReceivers = f.forwardReceivers;
    setup.cache = context.m_ShadowCache;
    RenderDeferredLighting(setup, lights);
    pass.stencil = true;

    // The objects again, lit from the light buffer.
    device.SetInvertProjectionMatrix(false);
    camera.ActivateTargets();
    ClearCameraTarget(camera);
    const int32_t lightBufferName = Name("_LightBuffer");
    // Without a light buffer the objects read a constant that means no light: black for linear
    // light, white for 2^-light.
    if (setup.lightBuffer)
        pass.properties.SetTexture(lightBufferName, setup.lightBuffer);
    else
        pass.properties.SetTextureWithScaleOffset(lightBufferName, f.hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture(), Vector2f(1, 1), Vector2f(0, 0));
    RaiseCameraEvent(camera, 8);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    GetForwardLighting().WriteAmbient(device);
    // Uses the order and flags of the normals run, so the same objects are drawn and the leftovers
    // stay out. Per-object state is on because this pass shades.
    DrawEntriesWithLightMode(f, opaque, 0, f.order.size(), kPathPrePass, ShaderLab::kLightModePrepassFinal, false, true, false);
    RaiseCameraEvent(camera, 9);
    if (setup.lightBuffer)
    {
        // Comes after the final draws, which sample the light buffer.
        device.SetRenderSurfaceStoreAction(setup.lightBuffer->GetColorBuffer(), 0, static_cast<uint32_t>(-4));
        if (GfxRenderSurface* d = setup.lightBuffer->GetDepthBuffer())
            device.SetRenderSurfaceStoreAction(d, 0, static_cast<uint32_t>(-4));
    }
    if (camera.GetDepthTextureMode() & kDepthTextureDepthNormals)
    {
        out.depthNormals = RenderDepthNormalsTexture(context);
        camera.ActivateTargets();
    }
    RestoreAfterLoop(f);
    ReleaseDeferredLights(lights);
}

// Gives null without a camera, owner, shader or texture. On success the new texture stays active,
// so callers bind the camera's targets again; both loops call it after lighting, when depth and
// normals are in place.
RenderTexture* RenderDepthNormalsTexture(RenderLoopContext& context)
{
    if (!context.m_Camera || !context.m_Owner)
        return nullptr;
    Material* material = s_CombineDepthNormalsMaterial;
    if (!material)
    {
        ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper));
        // Asks the script mapper when that manager exists, else the loaded shaders; the built-in
        // resource, by file name, is the last try.
        Shader* shader = mapper ? mapper->FindShader(kCombineDepthNormalsShaderName) : Shader::FindLoadedShader(kCombineDepthNormalsShaderName);
        if (!shader)
            shader = Shader::FindBuiltinShader("Internal-CombineDepthNormals.shader");
        if (!shader)
            return nullptr;
        material = Material::CreateMaterial(shader, 61);
        s_CombineDepthNormalsMaterial = PPtr<Material>(material);
    }
    const RectInt rect = context.m_Camera->GetCurrentTargetRect();
    TempBufferManager& pool = GetTempBufferManager();
    RenderTexture* out = pool.GetTempBuffer(std::max(1, rect.width), std::max(1, rect.height), 0, 0, 0, 1, pool.GetDefaultVRUsage(), 1);
    if (!out)
        return nullptr;
    out->SetFilterMode(kTexFilterNearest);
    out->SetName("Camera DepthNormals");
    RenderTexture::SetActive(out);
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    // Has no source texture: the shader takes its input from properties the loops have set before.
    Graphics::BlitMaterial(nullptr, out, *material, 0, false);
    SetBuiltinTexture(*context.m_Owner, kBuiltinSlotDepthNormalsTexture, out);
    if (PassRenderContext* pass = GetGlobalPassContext())
    {
        static const int32_t kDepthNormals = Name("_CameraDepthNormalsTexture");
        static const int32_t kLastDepthNormals = Name("_LastCameraDepthNormalsTexture");
        pass->properties.SetTexture(kDepthNormals, out);
        pass->properties.SetTexture(kLastDepthNormals, out);
    }
    return out;
}

// Frees what the deferred code keeps between frames. Slots are reset once their object is
// destroyed, so a later frame can build the material again.
void CleanupDeferredRenderLoops()
{
    for (PPtr<Material>* slot : {&s_DeferredMaterial, &s_CombineDepthNormalsMaterial})
    {
        if (Material* m = *slot)
            DestroyObject(m);
        *slot = PPtr<Material>();
    }
    CleanupDeferredLighting();
    CleanupDeferredReflections();
}
