/*
 * Renders the shadow map of one light from a prepared ShadowMapJobHeader. RenderShadowMap gets the
 * texture, waits for the matrices, sets the light's built-in values, and then sets up each
 * cascade, cube face or spot view in turn. For each view RenderShadowCasters picks the casters
 * whose mask holds the view's bit, sorts their passes by a packed key and draws them through a
 * RenderNodeBatcher. The key's layout and the drawing loop depend on each other: the bits from 40
 * up decide when a new pass is applied. The shadow bias must be written before the casters are
 * drawn, because the loop reads it back as its base.
 */
#include "Runtime/Camera/RenderLoops/ShadowCasterPass.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BillboardRendering.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    int ShadowBiasVectorIndex()
    {
        // Looked up once and kept. An index of -1 means the vector was not found, and callers test
        // for that before they touch it.
        static const int index = [] {
            int i = -1;
            FindBuiltinVector("orvan_LightShadowBias", i);
            return i;
        }();
        return index;
    }
    // Looks the name up on each call, so callers keep the result in a static.
    int ShadowVectorIndex(const char* name)
    {
        int i = -1;
        FindBuiltinVector(name, i);
        return i;
    }

    // One caster pass to draw in the current view. The two numbers are indices into h.casters and
    // h.casterPasses, which keeps the entries small while they are sorted.
    struct CasterDrawEntry
    {
        uint64_t key;
        int32_t caster;
        int32_t pass;
    };

    // Its result only widens the normal bias of directional lights, to suit the larger filter. It
    // holds only if quality, device and light all permit soft filtering, so a hard-filtered map
    // keeps the smaller bias.
    bool ShadowSoftFiltering(const ShadowMapJobHeader& h)
    {
        const GfxDeviceCaps& caps = GetGfxDeviceCaps();
        return h.shadowType == 2 && caps.shaderLevel >= 30 && h.useCascades && h.qualityShadowDistance > 0.0f && h.qualityShadows == 2 && !caps.isGLES2;
    }

    // The casters of one cascade (or view) in key order, drawn with their caster passes.
    void RenderShadowCasters(ShadowMapJobHeader& h, int cascade, PassRenderContext& context, bool allowDynamicBatching)
    {
        GfxDevice& device = GetGfxDevice();
        // Saved because drawing a node replaces the world matrix; both are put back after the last
        // flush.
        const Matrix4x4f view = device.GetViewMatrix();
        const Matrix4x4f world = device.GetWorldMatrix();
        std::vector<CasterDrawEntry> entries;
        for (size_t c = 0; c < h.casters.size(); ++c)
        {
            const ShadowCaster& caster = h.casters[c];
            // One bit for each view: a mask of 5 draws the caster in cascades 0 and 2. Spot lights
            // and cube faces pass 0 and so use the lowest bit.
            if (!(caster.cascadeMask & (1 << cascade)))
                continue;
            const RenderNode& node = h.nodes.GetNode(static_cast<size_t>(caster.nodeIndex));
            Vector3f clip;
            float depth = 0.0f;
            // If the centre cannot be projected, the depth stays 0 and the caster sorts to the
            // front of its group.
            if (h.cull.shadowWorldToClip.PerspectiveMultiplyPoint3(caster.bounds.m_Center, clip))
                depth = clip.z;
            const bool twoSided = ((node.rendererFlags >> kNodeShadowCastingShift) & 3) == 2;
            for (int64_t p = caster.firstPass; p < caster.endPass; ++p)
            {
                const ShadowCasterPass& cp = h.casterPasses[static_cast<size_t>(p)];
                const SharedMaterialData* data = cp.material ? cp.material->GetSharedMaterialData() : nullptr;
                // Materials with equal state keys get the same sort key and can follow each other
                // without a new pass. The instance ID stands in where there is no shared data.
                const uint32_t materialKey = data ? static_cast<uint32_t>(data->stateKey) : static_cast<uint32_t>(cp.material ? cp.material->GetInstanceID() : 0);
                entries.push_back(CasterDrawEntry{MakeShadowCasterSortKey(depth, cp.subMeshIndex, node.sortingKey & 0xFFFF, node.draw != nullptr, materialKey, twoSided),
                                                  static_cast<int32_t>(c), static_cast<int32_t>(p)});
            }
        }
        // Stable, so entries with equal keys keep the order of the caster list.
        std::stable_sort(entries.begin(), entries.end(), [](const CasterDrawEntry& a, const CasterDrawEntry& b) { return a.key < b.key; });
        // Counts passes for each view: a caster with one pass that lies in three cascades adds
        // three.
        device.GetFrameStats().moduleCounters[kShadowCasterStatCounter] += static_cast<int>(entries.size());
        // Nothing on the device has been changed up to here, so there is nothing to restore.
        if (entries.empty())
            return;
        device.SetGlobalDepthBias(1.0f, 1.0f);
        RenderNodeBatcher batcher(device, h.nodes, allowDynamicBatching);
        LODFadeTracker lodFade;
        lodFade.Init(batcher);
        const int biasIndex = ShadowBiasVectorIndex();
        const Vector4f fullBias = biasIndex >= 0 ? device.GetBuiltinValues().GetVector(biasIndex) : Vector4f(0, 0, 0, 0);
        // z holds the normal offset, as CalculateDirectionalShadowBias lays the vector out.
        const Vector4f noNormalBias(fullBias.x, fullBias.y, 0.0f, fullBias.w);
        // Neither 0 nor 1, so the first entry writes the bias whichever kind it is.
        int lastBiasChoice = -1;
        bool haveLast = false;
        int lastSign = 0;
        uint64_t lastK = 0;
        uint32_t lastBatchKey = 0;
        for (const CasterDrawEntry& e : entries)
        {
            const ShadowCaster& caster = h.casters[static_cast<size_t>(e.caster)];
            const ShadowCasterPass& cp = h.casterPasses[static_cast<size_t>(e.pass)];
            const RenderNode& node = h.nodes.GetNode(static_cast<size_t>(caster.nodeIndex));
            // Particles and lines have no normals to push along.
            const int type = static_cast<int>(node.rendererFlags & kNodeRendererTypeMask);
            const int choice = type >= 4 && type <= 7 ? 1 : 0;
            if (choice != lastBiasChoice && biasIndex >= 0)
            {
                // Queued nodes still need the old bias, so they are drawn before it changes.
                batcher.Flush();
                device.GetBuiltinValues().GetVector(biasIndex) = choice ? noNormalBias : fullBias;
                lastBiasChoice = choice;
            }
            lodFade.Apply(caster.lodFade);
            // Only the direction of the fade selects keywords; its amount is handed to the tracker
            // above.
            const int sign = caster.lodFade == 0.0f ? 0 : (caster.lodFade < 0.0f ? -1 : 1);
            // The top 24 bits of the key: the material in bits 0 to 22 and two-sidedness in bit
            // 23. Material key 5 on a two-sided caster gives 0x800005. Depth, submesh and sorting
            // value are shifted out, so a change in them does not end a batch here.
            const uint64_t K = e.key >> 40;
            if (!haveLast || sign != lastSign || K != lastK || node.batchKey != lastBatchKey)
            {
                // Draws the queue under the old keywords, cull mode and pass before any of them
                // changes.
                batcher.Flush();
                SetLODFadeKeywords(context, sign);
                // The XOR shows whether two-sidedness changed. Mode 0 is forced for two-sided
                // casters, and -1 lifts the force, as at the end of this function. Two-sidedness
                // is the key's top bit, so this switches at most once after the first entry.
                if (!haveLast || ((K ^ lastK) >> 23) & 1)
                    device.SetForceCullMode(((K >> 23) & 1) ? 0 : -1);
                if (!haveLast || K != lastK)
                {
                    int passIndex = 0;
                    ShaderLab::Pass* pass = cp.shader ? cp.shader->GetShadowCasterPassToUse(cp.subShaderIndex, passIndex) : nullptr;
                    if (pass && cp.material)
                        batcher.ApplyPass(context, *cp.material, cp.shader, *pass, passIndex, false, caster.lodFade);
                }
                haveLast = true;
                lastSign = sign;
                lastK = K;
                lastBatchKey = node.batchKey;
            }
            else if (cp.shader && cp.shader->IsBatchingDisabled(caster.lodFade))
                batcher.Flush();   // the shader's cross-fade mode keeps a fading caster out of a batch
            batcher.Add(static_cast<uint32_t>(caster.nodeIndex), static_cast<uint32_t>(cp.subMeshIndex));
        }
        // The batcher's destructor draws nothing, so the last batch would be lost without this. It
        // also has to come before the matrices, cull mode and bias are put back.
        batcher.Flush();
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        device.SetGlobalDepthBias(0.0f, 0.0f);
        device.SetForceCullMode(-1);
        SetLODFadeKeywords(context, 0);
        // A point light writes its bias once for all six faces, and each face reads it as its
        // base, so it has to leave here unchanged.
        if (biasIndex >= 0)
            device.GetBuiltinValues().GetVector(biasIndex) = fullBias;
    }
}

// Splits the work of n casters among at most w jobs. A point light is split by faces, with every
// job going through all the casters; other lights are split by caster ranges.
std::vector<ShadowCasterJobShare> SplitShadowCasterJobs(int lightType, int n, int w)
{
    std::vector<ShadowCasterJobShare> shares;
    if (lightType == kLightPoint)
    {
        // The job count is 1, 2, 3 or 6, all divisors of 6, so no face is lost in the division.
        // With n 400 and w 4 there are 3 jobs, for faces 0-1, 2-3 and 4-5; with n 800 and w 8 each
        // face has its own.
        const int jobs = w >= 6 && n > 768 ? 6 : (w >= 3 && n > 384 ? 3 : (w >= 2 && n > 256 ? 2 : 1));
        const int faces = 6 / jobs;
        for (int j = 0; j < jobs; ++j)
        {
            ShadowCasterJobShare s;
            s.first = 0;
            s.count = n;
            s.firstFace = j * faces;
            s.lastFace = (j + 1) * faces - 1;
            shares.push_back(s);
        }
        return shares;
    }
    // About one job for each 128 casters, and at least one even if w is 0, which keeps the
    // division below valid. 300 casters and 8 workers give 300 / 128 + 1 = 3 jobs of 100.
    const int jobs = std::max(1, std::min(w, n / 128 + 1));
    const int share = n / jobs;
    for (int j = 0; j < jobs; ++j)
    {
        ShadowCasterJobShare s;
        s.first = j * share;
        // The last job takes the remainder: 301 casters in 3 jobs become 100, 100 and 101.
        s.count = j == jobs - 1 ? n - s.first : share;
        shares.push_back(s);
    }
    return shares;
}

// Layout from the lowest bit: depth 0-14, submesh 15-22, sorting value 23-38, custom draw 39,
// material 40-62, two-sided 63. Higher fields dominate, so casters group by state first, and depth
// only orders those alike in everything else, nearest first.
uint64_t MakeShadowCasterSortKey(float clipDepth, int subMesh, uint32_t sortingValue, bool customDraw, uint32_t materialKey, bool twoSided)
{
    // A NaN or infinite depth becomes 0; converting it to an integer would be undefined.
    const float d = std::clamp(std::isfinite(clipDepth) ? clipDepth : 0.0f, 0.0f, 1.0f);
    // The product is at most 16383 and cannot spill into the submesh bits. Depth 0.5 gives 8191,
    // and submesh 1 adds 32768, for a key of 40959 when the other fields are 0.
    const uint64_t depth = static_cast<uint64_t>(d * 16383.0f) & 0x7FFF;
    return depth | (static_cast<uint64_t>(subMesh & 0xFF) << 15) | (static_cast<uint64_t>(sortingValue & 0xFFFF) << 23) |
           (static_cast<uint64_t>(customDraw ? 1 : 0) << 39) | (static_cast<uint64_t>(materialKey & 0x7FFFFF) << 40) |
           (static_cast<uint64_t>(twoSided ? 1 : 0) << 63);
}

// x turns the bias into clip depth through the projection's z scale: bias 0.05 with projection22
// -0.02 gives 0.001. z scales the normal bias by the larger texel side, so the offset suits both
// axes: 0.4 with soft filtering is 1.0, and texels of 0.1 and 0.2 make it 0.2.
Vector4f CalculateDirectionalShadowBias(float bias, float normalBias, float projection22, float texelSizeX, float texelSizeY, bool softFiltering)
{
    const float nb = softFiltering ? normalBias * 2.5f : normalBias;
    return Vector4f(-(bias * projection22), 1.0f, nb * std::max(texelSizeX, texelSizeY), 0.0f);
}

float CalculateLocalLightShadowBias(float bias, bool doubledDepthBias) { return doubledDepthBias ? 2.0f * bias : bias; }

// Returns a pool buffer that the caller has to release, or null if the size is not positive or the
// texture cannot be made. Those early exits come before any device state is changed.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& h, PassRenderContext& context)
{
    if (h.width <= 0 || h.height <= 0)
        return nullptr;
    TempBufferManager& pool = GetTempBufferManager();
    RenderTexture* map = pool.GetTempBuffer(h.width, h.height, 1, h.format, h.isCube ? static_cast<uint32_t>(kTempBufferCube) : 0u, 1, 0, 1);
    if (!map)
        return nullptr;
    map->SetName("Shadowmap");
    const bool bilinear = h.format == 3 && (h.useCascades || h.shadowType > 1);
    map->SetFilterMode(bilinear ? 1 : 0);
    map->ApplySettings();
    // A pooled buffer may already be created; one that fails to be is returned to the pool here,
    // as the caller gets only null.
    if (!map->IsCreated() && !map->Create())
    {
        pool.ReleaseTempBuffer(map);
        return nullptr;
    }
    // The cascade, face and spot matrices read below must be finished first.
    SyncFence(h.matrixJobFence);

    GfxDevice& device = GetGfxDevice();
    BuiltinShaderValues& values = device.GetBuiltinValues();
    static const int kLightPos = ShadowVectorIndex("_WorldSpaceLightPos0");
    static const int kLightPosRange = ShadowVectorIndex("_LightPositionRange");
    const int biasIndex = ShadowBiasVectorIndex();
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // Saved because camera rendering uses the same built-in vectors; they are put back at the end.
    const Vector4f savedLightPos = kLightPos >= 0 ? values.GetVector(kLightPos) : Vector4f(0, 0, 0, 0);
    const Vector4f savedPosRange = kLightPosRange >= 0 ? values.GetVector(kLightPosRange) : Vector4f(0, 0, 0, 0);
    const Vector4f localBias(CalculateLocalLightShadowBias(h.bias, caps.isES), 0, 0, 0);
    // w tells the shaders the kind of light: 0 marks a direction, 1 a position.
    if (h.lightType == kLightDirectional)
    {
        if (kLightPos >= 0)
            values.GetVector(kLightPos) = Vector4f(h.lightForward.x, h.lightForward.y, h.lightForward.z, 0.0f);
    }
    else if (kLightPos >= 0)
        values.GetVector(kLightPos) = Vector4f(h.lightPosition.x, h.lightPosition.y, h.lightPosition.z, 1.0f);
    if (h.lightType == kLightPoint)
    {
        // The reciprocal lets shaders scale distances to the range: with range 20 it is 0.05, so a
        // caster 10 units away gets 0.5. A range of 0 yields 0 instead of a division by zero.
        if (kLightPosRange >= 0)
            values.GetVector(kLightPosRange) = Vector4f(h.lightPosition.x, h.lightPosition.y, h.lightPosition.z, h.lightRange > 0.0f ? 1.0f / h.lightRange : 0.0f);
        if (biasIndex >= 0)
            values.GetVector(biasIndex) = localBias;
    }

    GfxMatricesScope matrices(device);
    const bool wireframe = device.GetWireframe();
    // In wireframe the casters would leave only their edges in the map.
    device.SetWireframe(false);
    const InstanceID lightID = h.light->m_OwnerInstanceID;
    CommandBufferEventLists* lightBuffers = FindLightCommandBuffers(lightID);
    if (lightBuffers)
    {
        // Both events are prepared up front, before either is executed.
        lightBuffers->PrepareEvent(0, context, h.nodes);
        lightBuffers->PrepareEvent(1, context, h.nodes);
    }
    // A cube map's faces are made active and cleared one by one below.
    if (!h.isCube)
    {
        RenderTexture::SetActive(map, 0, -1, 0, 12);
        device.Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    if (lightBuffers)
        lightBuffers->ExecuteEvent(0, context, h.nodes);

    const BuildSettings* build = GetBuildSettingsIfExists();
    // Missing build settings count as permission, while a jobified context turns dynamic batching
    // off.
    const bool batching = (!build || build->enableDynamicBatching) && !context.jobified;
    if (!h.casters.empty())
    {
        // Billboards turn to the light's views while the casters draw, and back to the camera's after.
        BillboardCameraParamsScope billboards(context.keywords, values);
        if (h.lightType == kLightDirectional)
        {
            const bool soft = ShadowSoftFiltering(h);
            // Counts the tiles row by row. With 2 x 2 tiles of 1024, k 2 is row 1, column 0, and
            // its viewport starts at (0, 1024).
            int k = 0;
            for (int row = 0; row < h.tileRows; ++row)
                for (int col = 0; col < h.tileColumns; ++col, ++k)
                {
                    // The grid can have more tiles than cascades. Skipped tiles keep the cleared
                    // value, and k still advances because it is stepped in the loop header.
                    if (k >= h.cascadeCount || !h.cascades[k].used)
                        continue;
                    const ShadowCascade& c = h.cascades[k];
                    device.SetProjectionMatrix(c.projection);
                    // viewInverse is the matrix that takes world space into the light's view; view
                    // is its counterpart, from which the light's position is read.
                    device.SetViewMatrix(c.viewInverse);
                    billboards.Set(false, c.viewInverse, c.view.GetPosition());
                    // Reads the projection back from the device, so it has to follow
                    // SetProjectionMatrix. It is rewritten for each cascade because texel size and
                    // depth range can differ between them.
                    if (biasIndex >= 0)
                        values.GetVector(biasIndex) =
                            CalculateDirectionalShadowBias(h.bias, h.normalBias, device.GetProjectionMatrix().Get(2, 2), c.texelSizeX, c.texelSizeY, soft);
                    const RectInt tile = {col * h.tileWidth, row * h.tileHeight, h.tileWidth, h.tileHeight};
                    device.SetViewport(tile);
                    // A lone cascade keeps a one-texel border clear, so clamped lookups outside the map stay lit.
                    if (h.cascadeCount == 1)
                        device.SetScissorRect(RectInt{tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2});
                    RenderShadowCasters(h, k, context, batching);
                    if (h.cascadeCount == 1)
                        device.DisableScissor();
                }
        }
        else if (h.lightType == kLightPoint)
        {
            // The faces' views are not mirrored as a camera's are: the winding turns over.
            const bool backface = device.GetUserBackfaceMode();
            // Put back after the last face, like the two keywords below, since the device and the
            // context are used again afterwards.
            device.SetUserBackfaceMode(true);
            // The casters write their distance to the light into the cube.
            const bool cubeKeyword = context.keywords.IsEnabled(kShadowKeywordCube);
            const bool depthKeyword = context.keywords.IsEnabled(kShadowKeywordDepth);
            SetShadowKeywordBit(context, kShadowKeywordCube, true);
            SetShadowKeywordBit(context, kShadowKeywordDepth, false);
            // Round a point light billboards face its position.
            billboards.Set(true, h.faceView[0], h.lightPosition);
            // The faces go to as many jobs as graphics jobs allow; the device runs them one after another.
            const int workers = context.jobified && JobSystemExists() ? std::max(1, GetJobQueueThreadCount()) : 1;
            // The shares run in turn and cover faces 0 to 5 in order, so the number of workers
            // does not change the resulting map.
            const std::vector<ShadowCasterJobShare> jobs = SplitShadowCasterJobs(kLightPoint, static_cast<int>(h.casters.size()), workers);
            for (const ShadowCasterJobShare& job : jobs)
                for (int face = job.firstFace; face <= job.lastFace; ++face)
                {
                    RenderTexture::SetActive(map, 0, face, 0, 12);
                    device.Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
                    device.SetViewport(RectInt{0, 0, h.width, h.height});
                    device.SetProjectionMatrix(h.faceProjection[face]);
                    device.SetViewMatrix(h.faceView[face]);
                    Plane planes[6];
                    // Projection times view gives the planes in world space, where the casters'
                    // bounds are.
                    ExtractProjectionPlanes(h.faceProjection[face] * h.faceView[face], planes);
                    // Overwrites each caster's mask for this face, as RenderShadowCasters is
                    // called with view 0 and tests bit 0. Only the first four planes are tested.
                    // After the loop the masks describe the last face alone.
                    for (ShadowCaster& caster : h.casters)
                        caster.cascadeMask = IsBoxInsidePlanes(caster.bounds, planes, 4) ? 1 : 0;
                    RenderShadowCasters(h, 0, context, batching);
                }
            SetShadowKeywordBit(context, kShadowKeywordCube, cubeKeyword);
            SetShadowKeywordBit(context, kShadowKeywordDepth, depthKeyword);
            device.SetUserBackfaceMode(backface);
        }
        else
        {
            device.SetProjectionMatrix(h.spotProjection);
            device.SetViewMatrix(h.spotView);
            billboards.Set(false, h.spotView, h.lightPosition);
            if (biasIndex >= 0)
                values.GetVector(biasIndex) = localBias;
            device.SetViewport(RectInt{0, 0, h.width, h.height});
            // A spot light has a single view, so only casters with bit 0 in their mask are drawn.
            RenderShadowCasters(h, 0, context, batching);
        }
    }
    else if (h.isCube)
        for (int face = 0; face < 6; ++face)
        {
            // Without casters the loop above never runs, yet each face still has to be cleared, or
            // old contents of the pooled texture would show up as shadows.
            RenderTexture::SetActive(map, 0, face, 0, 12);
            device.Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        }
    if (lightBuffers)
    {
        lightBuffers->ExecuteEvent(1, context, h.nodes);
        lightBuffers->ExecuteEventGlobalState(1, context, map);
    }
    device.SetWireframe(wireframe);
    if (kLightPos >= 0)
        values.GetVector(kLightPos) = savedLightPos;
    // Restored only for point lights, the one kind for which it was overwritten.
    if (kLightPosRange >= 0 && h.lightType == kLightPoint)
        values.GetVector(kLightPosRange) = savedPosRange;
    return map;
}
