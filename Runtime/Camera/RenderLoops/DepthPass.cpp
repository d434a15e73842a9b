/*
 * Draws a camera's objects into depth and depth-normals textures, either through shadow caster
 * passes or through a replacement shader whose sub-shader is chosen by a tag. Both routes turn
 * render entries into a sorted item list, cut it into contiguous chunks and draw these one after
 * another through a batcher. The camera-level routines take a temporary buffer, put it in a
 * builtin slot of the loop, fill it, and then reactivate the camera's own target with its
 * viewport, scissor and matrices. Leftover objects are added to an existing depth-normals texture,
 * so that step has to follow its creation and run while the depth they were drawn against is still
 * active.
 */
#include "Runtime/Camera/RenderLoops/DepthPass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    uint32_t DepthFloatBits(float f)
    {
        uint32_t u;
        // Copying the bytes reads the float's bit pattern without breaking the aliasing rules,
        // which a pointer cast would do.
        std::memcpy(&u, &f, 4);
        return u;
    }

    // Missing build settings count as batching allowed. A jobified context turns it off whatever
    // the settings say.
    bool DepthPassDynamicBatching(bool noDynamicBatching, const PassRenderContext& context)
    {
        const BuildSettings* build = GetBuildSettingsIfExists();
        return (!build || build->enableDynamicBatching) && !context.jobified && !noDynamicBatching;
    }

    // Shared filter of both collectors: it resolves material, shader and sub-shader for an entry
    // and lets the caller's select have the last word. Entries that fail a step are dropped
    // silently, and the previous contents of items are discarded. The result is unsorted, so the
    // callers sort it.
    template <class Select>
    void CollectItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, const ReplacementRecord& record,
                      dynamic_array<DepthPassItem>& items, Select select)
    {
        items.clear();
        for (const RenderObjectEntry& e : entries)
        {
            // An entry may carry an index past the end of the queue; it is skipped here because
            // GetNode is called with it next.
            if (e.nodeIndex >= nodes.Size())
                continue;
            const RenderNode& node = nodes.GetNode(e.nodeIndex);
            // A material index past the node's list ends up as a null material and drops the
            // entry. The draw loops index node.materials without checking again, so they depend on
            // this test and on the node keeping its materials until then.
            Material* material = e.materialIndex < node.materials.size() ? PPtr<Material>::FromInstanceID(node.materials[e.materialIndex]) : nullptr;
            Shader* shader = material ? material->GetShader() : nullptr;
            if (!shader || !shader->GetRuntimeShader())
                continue;
            const int sub = GetReplacementSubShaderIndex(*shader, record);
            if (sub < 0)
                continue;
            // With a replacement, sub is an index into the replacement's sub-shaders, not the
            // object's own, so the two must be stored as a pair.
            Shader* used = record.shader ? record.shader : shader;
            if (!select(*material, *used, sub, e))
                continue;
            DepthPassItem item;
            item.key = MakeDepthPassSortKey(e.materialIndex, node.geometryID, material->GetInstanceID(), e.distance, node.staticBatchMeshID, sub);
            item.nodeIndex = e.nodeIndex;
            item.subShaderIndex = sub;
            item.shader = used;
            item.materialIndex = e.materialIndex;
            item.lodFade = node.lodFade;
            item.sortingKey = node.sortingKey;
            item.canvasOrder = node.canvasOrder;
            items.push_back(item);
        }
    }
}

// Packs the sort criteria so that one integer comparison orders them. From the top: sub-shader in
// bits 59-63, static batch 51-58, distance 41-50, material id 36-40, geometry 20-35, material
// index 16-19; the low 16 bits stay zero. Fields are masked to their width, so different objects
// can share a key, and equal keys do not prove equal state.
uint64_t MakeDepthPassSortKey(int materialIndex, uint32_t geometryID, int32_t materialInstanceID, float distance, uint32_t staticBatchID, int subShader)
{
    // Keeps the sign, the exponent and the top mantissa bit, which gives two distance buckets for
    // each power of two: 1.0 gives 254, 1.5 gives 255, 2.0 gives 256. Within a bucket the lower
    // fields decide, so near-equal distances can group by material. Negative distances carry the
    // sign bit and sort after positive ones.
    const uint64_t distanceBits = (DepthFloatBits(distance) >> 22) & 0x3FF;
    return (static_cast<uint64_t>(materialIndex & 15) << 16) | (static_cast<uint64_t>(geometryID & 0xFFFF) << 20) |
           (static_cast<uint64_t>((static_cast<uint32_t>(materialInstanceID) >> 1) & 31) << 36) | (distanceBits << 41) |
           (static_cast<uint64_t>(staticBatchID & 255) << 51) | (static_cast<uint64_t>(subShader & 31) << 59);
}

// One chunk for every 256 items begun, capped by the worker count: 1000 items with 8 workers give
// 1000 / 256 + 1 = 4 chunks, with 2 workers 2. No items still give one chunk.
int ComputeDepthPassChunkCount(int itemCount, int workers, bool jobified)
{
    if (!jobified || workers <= 0)
        return 1;
    return std::max(1, std::min(workers, itemCount / 256 + 1));
}

// Returns half-open [first, second) ranges that cover the items in order without gaps. The last
// one takes the remainder: 10 items in 3 chunks give 0-3, 3-6 and 6-10. With fewer items than
// chunks the leading ranges are empty, as 2 items in 4 chunks give three times 0-0 and then 0-2.
dynamic_array<std::pair<int, int>> ComputeDepthPassChunkRanges(int itemCount, int chunkCount)
{
    dynamic_array<std::pair<int, int>> ranges(kMemTempJobAlloc);
    const int c = std::max(1, chunkCount);
    const int g = std::max(0, itemCount) / c;
    for (int i = 0; i < c; ++i)
        ranges.push_back({i * g, i == c - 1 ? std::max(0, itemCount) : (i + 1) * g});
    return ranges;
}

namespace
{
    int GetDepthPassChunkCount(size_t itemCount, const PassRenderContext& context)
    {
        // Without a job system the worker count is 0, which makes the list a single chunk.
        const int workers = JobSystemExists() ? GetJobQueueThreadCount() : 0;
        // The size is clamped before the cast, since a larger value would not fit into the int.
        return ComputeDepthPassChunkCount(static_cast<int>(std::min<size_t>(itemCount, INT32_MAX)), workers, context.jobified);
    }
}

// Returns -1 when the object is not to be drawn. Without a replacement the object's own active
// sub-shader is taken; with one, the index refers to the replacement's sub-shaders.
int GetReplacementSubShaderIndex(Shader& shader, const ReplacementRecord& record)
{
    ShaderLab::RuntimeShader* own = shader.GetRuntimeShader();
    if (!record.shader)
        return own ? own->activeSubShader : -1;
    ShaderLab::RuntimeShader* replacement = record.shader->GetRuntimeShader();
    if (!replacement || replacement->GetSubShaderCount() == 0)
        return -1;
    // A negative tag means no matching is wanted, so every object takes the replacement's first
    // sub-shader.
    if (record.tag < 0)
        return 0;
    // An object whose own shader lacks the tag has nothing to match and is left out, rather than
    // falling back to sub-shader 0.
    const int value = own ? own->GetTag(record.tag, true) : -1;
    if (value < 0)
        return -1;
    // The first sub-shader with the same tag value wins: if the object's value is 7 and the
    // replacement's sub-shaders hold 3, 7 and 7, the result is 1.
    for (int i = 0; i < replacement->GetSubShaderCount(); ++i)
    {
        const ShaderTagMap& tags = replacement->GetSubShader(i).tags;
        const auto it = tags.find(record.tag);
        if (it != tags.end() && it->second == value)
            return i;
    }
    return -1;
}

void CollectDepthPassItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, const ReplacementRecord& record,
                           dynamic_array<DepthPassItem>& items)
{
    CollectItems(nodes, entries, record, items, [](Material& material, Shader& shader, int sub, const RenderObjectEntry&) {
        // Queue 2500 itself still passes; materials above it do not write into the depth pass.
        if (material.GetActualRenderQueue() > 2500)
            return false;
        int passIndex = 0;
        // Only the existence of a caster pass matters here. The draw loop asks again with the same
        // sub-shader to get the pass and its index.
        return shader.GetShadowCasterPassToUse(sub, passIndex) != nullptr;
    });
    std::sort(items.begin(), items.end(), [](const DepthPassItem& a, const DepthPassItem& b) { return a.key < b.key; });
}

void CollectReplacementPassItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, const ReplacementRecord& record,
                                 dynamic_array<DepthPassItem>& items)
{
    // Accepts whatever has a matching sub-shader, with no queue limit and no need for a caster
    // pass, unlike the depth pass.
    CollectItems(nodes, entries, record, items, [](Material&, Shader&, int, const RenderObjectEntry&) { return true; });
    std::sort(items.begin(), items.end(), [](const DepthPassItem& a, const DepthPassItem& b) {
        // The node's sortingKey outranks the packed key, so state grouping happens only among
        // nodes that share it. On a full tie the higher canvasOrder is drawn first.
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.key != b.key)
            return a.key < b.key;
        return a.canvasOrder > b.canvasOrder;
    });
}

void RenderDepthPassForList(RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, const ReplacementRecord& record, bool noDynamicBatching,
                            PassRenderContext& context)
{
    dynamic_array<DepthPassItem> items(kMemTempJobAlloc);
    CollectDepthPassItems(nodes, entries, record, items);
    // Leaving here is free of cleanup because no device or context state has been changed yet.
    if (items.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // The index is looked up once and kept for later calls. While it is negative, both the
    // override and the restore of the bias are skipped.
    static const int kBias = [] {
        int i = -1;
        FindBuiltinVector("orvan_LightShadowBias", i);
        return i;
    }();
    BuiltinShaderValues& values = device.GetBuiltinValues();
    const Vector4f savedBias = kBias >= 0 ? values.GetVector(kBias) : Vector4f(0, 0, 0, 0);
    // Zeroes x, y and z for the duration of the pass, so that caster passes reading this vector
    // add no shadow bias to camera depth. The w component is kept, and the saved vector is written
    // back at the end.
    if (kBias >= 0)
        values.GetVector(kBias) = Vector4f(0, 0, 0, savedBias.w);
    const QualitySettings* quality = GetQualitySettingsIfExists();
    // Projection 1 stands in when there are no quality settings or they hold no levels, since
    // GetCurrent is then not called.
    const int projection = quality && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowProjection : 1;
    const ShaderKeywordSet savedKeywords = context.keywords;
    SetShadowKeywords(context, 1, 1, projection, false, false);

    // Each chunk starts with a batcher and trackers of its own, so its first item applies its pass.
    const bool dynamicBatching = DepthPassDynamicBatching(noDynamicBatching, context);
    for (const std::pair<int, int>& chunk : ComputeDepthPassChunkRanges(static_cast<int>(items.size()), GetDepthPassChunkCount(items.size(), context)))
    {
        RenderNodeBatcher batcher(device, nodes, dynamicBatching);
        LODFadeTracker lodFade;
        lodFade.Init(batcher);
        Material* lastMaterial = nullptr;
        Shader* lastShader = nullptr;
        ShaderLab::Pass* lastPass = nullptr;
        uint32_t lastFlags = 0, lastHash = 0;
        bool haveLast = false;
        for (int at = chunk.first; at < chunk.second; ++at)
        {
            const DepthPassItem& item = items[static_cast<size_t>(at)];
            const RenderNode& node = nodes.GetNode(item.nodeIndex);
            // Looked up again from the instance ID instead of being stored in the item, so a null
            // result is skipped here as well.
            Material* material = PPtr<Material>::FromInstanceID(node.materials[static_cast<size_t>(item.materialIndex)]);
            if (!material)
                continue;
            int passIndex = 0;
            ShaderLab::Pass* pass = item.shader->GetShadowCasterPassToUse(item.subShaderIndex, passIndex);
            if (!pass)
                continue;
            // Only the sign of the fade enters the flags: 0.3 and 0.6 both give 1, -0.3 gives 2
            // and 0 gives 0. A different amount with the same sign therefore does not make the
            // flags differ.
            const uint32_t fadeBits = item.lodFade > 0.0f ? 1u : (item.lodFade < 0.0f ? 2u : 0u);
            // Bits 0-14 hold the sub-shader, bit 15 the negative scale, bits 16-17 the fade sign
            // and bits 20 up the pass index. Sub-shader 2, negative scale, fade 0.5 and pass 1
            // give 0x118002.
            const uint32_t flags = static_cast<uint32_t>(item.subShaderIndex & 0x7FFF) | (node.oddNegativeScale ? 1u << 15 : 0u) | (fadeBits << 16) |
                                   (static_cast<uint32_t>(passIndex) << 20);
            lodFade.Apply(item.lodFade);
            // Consecutive items share an applied pass while all of these agree. The real pointers
            // are compared because the sort key holds only a few bits of the material id and none
            // of the properties hash.
            if (!haveLast || material != lastMaterial || item.shader != lastShader || pass != lastPass || flags != lastFlags || node.propertiesHash != lastHash)
            {
                // Nodes already queued belong to the previous pass, winding and keywords, so they
                // have to be drawn before any of these change.
                batcher.Flush();
                lastMaterial = material;
                lastShader = item.shader;
                lastPass = pass;
                lastFlags = flags;
                lastHash = node.propertiesHash;
                haveLast = true;
                SetLODFadeKeywords(context, fadeBits == 1 ? 1 : (fadeBits == 2 ? -1 : 0));
                device.SetInvertWinding(node.oddNegativeScale);
                batcher.ApplyPass(context, *material, item.shader, *pass, passIndex, false, item.lodFade);
            }
            else if (node.lodFade != lodFade.GetCurrent())
                batcher.Flush();
            // A node with fewer sub-mesh entries than materials uses the material index itself as
            // the sub-mesh.
            const uint32_t subMesh = static_cast<size_t>(item.materialIndex) < node.subMeshes.size() ? static_cast<uint32_t>(node.subMeshes[static_cast<size_t>(item.materialIndex)])
                                                                                                     : static_cast<uint32_t>(item.materialIndex);
            batcher.Add(item.nodeIndex, subMesh);
        }
        // Draws what is still queued while the chunk's last pass is applied, and before the
        // keywords and bias are restored below.
        batcher.Flush();
    }
    device.SetInvertWinding(false);
    context.keywords = savedKeywords;
    if (kBias >= 0)
        values.GetVector(kBias) = savedBias;
}

// Draws the entries with the replacement's sub-shader matched by tag, taking property values from
// each object's own material. Nothing is cleared and no target is set, so the caller must have the
// target and matrices in place.
void RenderReplacementForList(RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, Shader& replacement, int32_t tag,
                              PassRenderContext& context)
{
    ReplacementRecord record{&replacement, tag};
    dynamic_array<DepthPassItem> items(kMemTempJobAlloc);
    CollectReplacementPassItems(nodes, entries, record, items);
    if (items.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderLab::RuntimeShader* rt = replacement.GetRuntimeShader();
    for (const std::pair<int, int>& chunk : ComputeDepthPassChunkRanges(static_cast<int>(items.size()), GetDepthPassChunkCount(items.size(), context)))
    {
        RenderNodeBatcher batcher(device, nodes, DepthPassDynamicBatching(false, context));
        for (int at = chunk.first; at < chunk.second; ++at)
        {
            const DepthPassItem& item = items[static_cast<size_t>(at)];
            const RenderNode& node = nodes.GetNode(item.nodeIndex);
            Material* material = PPtr<Material>::FromInstanceID(node.materials[static_cast<size_t>(item.materialIndex)]);
            // The sub-shader count is checked before GetSubShader is called with the stored index.
            if (!material || !rt || item.subShaderIndex >= rt->GetSubShaderCount())
                continue;
            SetLODFadeDirect(device, context, item.lodFade);
            device.SetInvertWinding(node.oddNegativeScale);
            const ShaderLab::SubShader& sub = rt->GetSubShader(item.subShaderIndex);
            const uint32_t subMesh = static_cast<size_t>(item.materialIndex) < node.subMeshes.size() ? static_cast<uint32_t>(node.subMeshes[static_cast<size_t>(item.materialIndex)])
                                                                                                     : static_cast<uint32_t>(item.materialIndex);
            // All passes of an object are drawn in order before the next object starts, so the
            // sorted order holds between objects, not between passes.
            for (int p = 0; p < sub.GetPassCount(); ++p)
                batcher.RenderSingle(context, *material, &replacement, *sub.GetPass(p), p, item.nodeIndex, subMesh, false);
        }
    }
    device.SetInvertWinding(false);
    SetLODFadeKeywords(context, 0);
}

// Returns the filled texture, or null when the context is incomplete or no buffer can be had. The
// loop's slot holds the texture afterwards, and a later call releases it to the pool when it
// replaces it.
RenderTexture* RenderCameraDepthTexture(CameraRenderLoop& loop)
{
    RenderLoopContext* context = loop.m_Context;
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!context || !context->m_Camera || !context->m_Nodes || !passContext)
        return nullptr;
    Camera& camera = *context->m_Camera;
    TempBufferManager& pool = GetTempBufferManager();
    const RectInt pixels = camera.GetPixelRect();
    // A camera rectangle of zero width or height still asks for a buffer of at least one pixel a
    // side.
    RenderTexture* depth = pool.GetTempBuffer(std::max(1, pixels.width), std::max(1, pixels.height), 2, 1, 0, 1, pool.GetDefaultVRUsage(), 1);
    if (!depth)
        return nullptr;
    depth->SetName("Camera DepthTexture");
    depth->SetFilterMode(0);
    depth->ApplySettings();
    // Creation is forced before the slot is touched: on failure the new buffer goes back to the
    // pool and the slot keeps its earlier texture.
    if (!depth->IsCreated() && !depth->Create())
    {
        pool.ReleaseTempBuffer(depth);
        return nullptr;
    }
    if (RenderTexture* old = loop.m_BuiltinTextures[kBuiltinSlotDepthTexture])
        pool.ReleaseTempBuffer(old);
    SetBuiltinTexture(loop, kBuiltinSlotDepthTexture, depth);
    GfxDevice& device = GetGfxDevice();
    RaiseCameraEvent(camera, 0);
    // The target must be active before the clear and the matrices, which would otherwise go to
    // whatever was bound before.
    RenderTexture::SetActive(depth, 0, -1, 0, 0);
    device.Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    RenderDepthPassForList(*context->m_Nodes, context->m_OpaqueObjects, ReplacementRecord(), false, *passContext);
    static const int32_t kCameraDepthTexture = FastPropertyName::GetOrCreate("_CameraDepthTexture");
    passContext->properties.SetTexture(kCameraDepthTexture, depth);
    RaiseCameraEvent(camera, 1);
    // Back to the camera's own target.
    const RectInt rect = camera.GetPixelRect();
    // The camera's pixel rectangle applies when ActivateTargets succeeds; otherwise the rectangle
    // of the current target is used. Scissor and viewport are set alike, because the depth draw
    // left them fitted to another target.
    const RectInt viewport = camera.ActivateTargets() ? rect : camera.GetCurrentTargetRect();
    device.SetViewport(viewport);
    device.SetScissorRect(viewport);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    return depth;
}

const char* const kDepthNormalsShaderName = "Hidden/Internal-DepthNormalsTexture";

namespace
{
    // The graphics settings' depth-normals shader, else the engine's own.
    Shader* FindDepthNormalsShader()
    {
        if (const GraphicsSettings* settings = GetGraphicsSettingsIfExists())
            if (Shader* shader = PPtr<Shader>::FromInstanceID(settings->GetBuiltinShaderSettings(kBuiltinDepthNormals).m_Shader.GetInstanceID()))
                return shader;
        // Between the settings and the builtin lookup, the script mapper is asked for the shader
        // by name. A null result at one step falls through to the next.
        if (ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper)))
            if (Shader* shader = mapper->FindShader(kDepthNormalsShaderName))
                return shader;
        return Shader::FindBuiltinShader("Internal-DepthNormalsTexture.shader");
    }
}

RenderTexture* RenderCameraDepthNormalsTexture(CameraRenderLoop& loop)
{
    RenderLoopContext* context = loop.m_Context;
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!context || !context->m_Camera || !context->m_Nodes || !passContext)
        return nullptr;
    // The shader is resolved before a buffer is requested, so a missing one returns null with the
    // pool and the slot unchanged.
    Shader* shader = FindDepthNormalsShader();
    if (!shader || !shader->GetRuntimeShader())
        return nullptr;
    Camera& camera = *context->m_Camera;
    TempBufferManager& pool = GetTempBufferManager();
    const RectInt pixels = camera.GetPixelRect();
    RenderTexture* texture = pool.GetTempBuffer(std::max(1, pixels.width), std::max(1, pixels.height), 2, 0, 0, 1, pool.GetDefaultVRUsage(), 1);
    if (!texture)
        return nullptr;
    texture->SetName("Camera DepthNormalsTexture");
    texture->SetFilterMode(0);
    texture->ApplySettings();
    if (RenderTexture* old = loop.m_BuiltinTextures[kBuiltinSlotDepthNormalsTexture])
        pool.ReleaseTempBuffer(old);
    SetBuiltinTexture(loop, kBuiltinSlotDepthNormalsTexture, texture);
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    // Pixels that no object covers keep this colour, so it is what readers of the texture get for
    // the background.
    device.Clear(kGfxClearAll, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    RaiseCameraEvent(camera, 2);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    const int32_t kRenderType = ShaderTagRegistry::GetTagId("RenderType");
    // Objects whose shader has no RenderType value known to the replacement are left out and show
    // the clear colour or whatever lies behind them.
    RenderReplacementForList(*context->m_Nodes, context->m_OpaqueObjects, *shader, kRenderType, *passContext);
    static const int32_t kDepthNormals = FastPropertyName::GetOrCreate("_CameraDepthNormalsTexture");
    passContext->properties.SetTexture(kDepthNormals, texture);
    RaiseCameraEvent(camera, 3);
    const RectInt viewport = camera.ActivateTargets() ? pixels : camera.GetCurrentTargetRect();
    device.SetViewport(viewport);
    device.SetScissorRect(viewport);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    return texture;
}

// Adds objects to a depth-normals texture that already has contents, which is why there is no
// clear here. It does nothing unless the camera's depth texture mode asks for depth-normals.
void RenderLeftoversIntoDepthNormals(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& leftovers, RenderTexture* depthNormals)
{
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!depthNormals || leftovers.empty() || !context.m_Camera || !context.m_Nodes || !passContext)
        return;
    Camera& camera = *context.m_Camera;
    if (!(camera.GetDepthTextureMode() & kDepthTextureDepthNormals))
        return;
    Shader* shader = FindDepthNormalsShader();
    if (!shader || !shader->GetRuntimeShader())
        return;
    GfxDevice& device = GetGfxDevice();
    // The texture's colour with the depth the leftovers were just drawn against.
    GfxRenderSurface* color = depthNormals->GetColorBuffer();
    // Has to be read before SetActive below, which changes the active depth surface.
    GfxRenderSurface* depth = device.GetActiveRenderDepthSurface();
    RenderTexture* textures[1] = {depthNormals};
    // If no depth surface is active, the texture's own depth buffer is used instead.
    RenderTexture::SetActive(1, &color, depth ? depth : depthNormals->GetDepthBuffer(), textures, 0, -1, 0, 0);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context.m_WorldToCamera);
    const int32_t kRenderType = ShaderTagRegistry::GetTagId("RenderType");
    RenderReplacementForList(*context.m_Nodes, leftovers, *shader, kRenderType, *passContext);
    const RectInt pixels = camera.GetPixelRect();
    const RectInt viewport = camera.ActivateTargets() ? pixels : camera.GetCurrentTargetRect();
    device.SetViewport(viewport);
    device.SetScissorRect(viewport);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context.m_WorldToCamera);
}
