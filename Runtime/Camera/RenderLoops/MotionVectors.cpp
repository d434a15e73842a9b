/*
 * Draws a camera's motion texture: a full-screen quad for the camera's own movement, then the
 * opaque objects with motion of their own on top. RenderMotionVectors picks and sorts entries of
 * the opaque list, publishes the current and previous matrices, and draws each item singly through
 * a RenderNodeBatcher. Items hold indices into that list, so it must not change between selection
 * and drawing. The built-in material is shared: IsMotionVectorSupported obtains it, so that call
 * comes before any use, and CleanupMotionVectors destroys it.
 */
#include "Runtime/Camera/RenderLoops/MotionVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

const char* const kMotionVectorsShaderName = "Hidden/Internal-MotionVectors";

namespace
{
    PPtr<Material> s_MotionVectorMaterial;

    // The tolerance is absolute and applies to each element: a shift of 0.000005 along one axis
    // counts as still, one of 0.001 as moved.
    bool MatrixMoved(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a[i] - b[i]) > 0.00001f)
                return true;
        return false;
    }
}

// Returns the index of the first motion-vector pass in the active sub-shader, or -1. The
// sub-shader count is checked first because the active one is only fetched when some exist.
int FindMotionVectorPass(Shader& shader)
{
    ShaderLab::RuntimeShader* rt = shader.GetRuntimeShader();
    if (!rt || rt->GetSubShaderCount() == 0)
        return -1;
    const ShaderLab::SubShader& sub = rt->GetActiveSubShader();
    for (int p = 0; p < sub.GetPassCount(); ++p)
        if (sub.GetPass(p)->lightMode == ShaderLab::kLightModeMotionVectors)
            return p;
    return -1;
}

// A node must carry the motion-vector flag, and then one of three reasons is enough: last-position
// data, a motion pass in its own shader, or a changed world matrix. The first two count even when
// the matrix is still, because vertices can move without it.
void SelectMotionVectorItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<MotionVectorItem>& items)
{
    items.clear();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const RenderObjectEntry& e = entries[i];
        if (e.nodeIndex >= nodes.Size())
            continue;
        const RenderNode& node = nodes.GetNode(e.nodeIndex);
        if (!(node.rendererFlags & kNodeMotionVectors))
            continue;
        const bool ownPass = e.shader && FindMotionVectorPass(*e.shader) >= 0;
        if (!(node.rendererFlags & kNodeLastPositionData) && !ownPass && !MatrixMoved(node.worldMatrix, node.previousWorldMatrix))
            continue;
        // The position in the entry list is stored, not the node index, so the draw loop can still
        // reach the entry's material and subset.
        items.push_back(MotionVectorItem{static_cast<int32_t>(i), ownPass});
    }
}

// Orders by sorting key, queue, coarse distance band, batch key, exact distance and canvas order.
// Every item's node index must be valid, which SelectMotionVectorItems ensures by skipping the
// others.
void SortMotionVectorItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<MotionVectorItem>& items)
{
    // Keeps the sign and the upper seven exponent bits, so one band spans a factor of four: 2.0 up
    // to just below 8.0 gives 0x40, and 8.0 starts 0x41. Negative values have the top bit set and
    // therefore sort after positive ones.
    auto topBits = [](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits >> 24;
    };
    std::stable_sort(items.begin(), items.end(), [&](const MotionVectorItem& a, const MotionVectorItem& b) {
        const RenderObjectEntry& ea = entries[static_cast<size_t>(a.entry)];
        const RenderObjectEntry& eb = entries[static_cast<size_t>(b.entry)];
        const RenderNode& na = nodes.GetNode(ea.nodeIndex);
        const RenderNode& nb = nodes.GetNode(eb.nodeIndex);
        if (na.sortingKey != nb.sortingKey)
            return na.sortingKey < nb.sortingKey;
        if (ea.queue != eb.queue)
            return ea.queue < eb.queue;
        if (topBits(ea.distance) != topBits(eb.distance))
            return topBits(ea.distance) < topBits(eb.distance);
        // Inside a band equal batch keys are brought together before exact distance is looked at,
        // trading fine depth order for fewer state changes.
        if (ea.batchKey != eb.batchKey)
            return ea.batchKey > eb.batchKey;
        if (ea.distance != eb.distance)
            return ea.distance > eb.distance;
        if (na.canvasOrder != nb.canvasOrder)
            return na.canvasOrder > nb.canvasOrder;
        // The list position settles the remaining ties, which makes the order the same on each
        // run.
        return a.entry < b.entry;
    });
}

// Splits the items into contiguous ranges of at least 128, the last one taking what is left. 1000
// items for 3 workers give 1000/3+1 = 334 per range: 0-334, 334-668, 668-1000. 100 items for 8
// workers stay one range, 0-100.
dynamic_array<std::pair<int, int>> ComputeMotionVectorJobRanges(int itemCount, int workers)
{
    dynamic_array<std::pair<int, int>> ranges(kMemTempJobAlloc);
    // A worker count of zero or less is treated as one, which keeps the division below valid.
    const int n = std::max(1, workers);
    const int perJob = std::max(itemCount / n + 1, 128);
    int begin = 0;
    // The body runs once even for no items and yields the empty range 0-0, so callers always get
    // at least one range.
    do
    {
        const int end = std::min(itemCount, begin + perJob);
        ranges.push_back({begin, end});
        begin = end;
    } while (begin < itemCount);
    return ranges;
}

// Both matrices must end up in the same clip space, because motion is the difference between
// positions projected by each; a flip on only one would show up as vertical motion in a still
// scene.
MotionVectorMatrices ComputeMotionVectorMatrices(const Camera& camera, const Matrix4x4f& worldToCamera, const GfxDevice& device)
{
    MotionVectorMatrices m;
    const bool minusOneToOne = GetGfxDeviceCaps().usesMinusOneToOneClipDepth;
    const bool flip = device.GetInvertProjectionMatrix();
    Matrix4x4f projection = camera.GetProjectionMatrix();
    device.CalculateDeviceProjectionMatrix(projection, minusOneToOne, flip);
    m.nonJittered = projection * worldToCamera;
    // The camera stores its previous one unflipped: flipped here where the device form of the
    // current one is (a -1..1 device leaves its form alone), so both land in the same space.
    m.previous = camera.GetPreviousWorldToClipMatrix();
    // Elements 1, 5, 9 and 13 form the y row of the column-major matrix, so negating them turns a
    // clip y of 0.5 into -0.5 and leaves x, z and w alone.
    if (flip && !minusOneToOne)
        for (int i : {1, 5, 9, 13})
            m.previous[i] = -m.previous[i];
    return m;
}

// A target texture without multisampling lends its depth buffer, so the motion texture has to
// match its full size. Otherwise the size comes from the pixel rect and the remaining fields keep
// their defaults. Sizes are held to at least 1, so a collapsed viewport still gives a valid
// buffer.
MotionVectorTarget ChooseMotionVectorTarget(const Camera& camera)
{
    MotionVectorTarget t;
    if (RenderTexture* target = camera.GetTargetTexture(); target && target->GetAntiAliasing() < 2)
    {
        t.width = std::max(1, target->GetWidth());
        t.height = std::max(1, target->GetHeight());
        t.ownDepth = false;
        t.cameraPass = 1;
        return t;
    }
    const RectInt pixels = camera.GetPixelRect();
    t.width = std::max(1, pixels.width);
    t.height = std::max(1, pixels.height);
    return t;
}

// Besides answering, this fills s_MotionVectorMaterial. The format and settings tests come first,
// so a device or project without motion vectors does not load the material. The format index is
// the one RenderMotionVectors requests from the pool.
bool IsMotionVectorSupported()
{
    if (!GetGfxDeviceCaps().supportsRenderTextureFormat[13])
        return false;
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    if (settings && settings->GetBuiltinShaderSettings(kBuiltinMotionVectors).m_Mode == 0)
        return false;
    Material* material = GetBuiltinFeatureMaterial(kBuiltinMotionVectors, kMotionVectorsShaderName, "Internal-MotionVectors.shader", s_MotionVectorMaterial, 3);
    Shader* shader = material ? material->GetShader() : nullptr;
    return shader && shader->IsSupported();
}

void CleanupMotionVectors()
{
    if (Material* material = s_MotionVectorMaterial)
        DestroyObject(material);
    s_MotionVectorMaterial = PPtr<Material>();
}

// Returns null when the camera does not ask for motion vectors or they cannot be drawn. The
// texture returned stays in the loop's built-in slot, and the next call that gets a new buffer
// releases it, so callers should not release it themselves.
RenderTexture* RenderMotionVectors(CameraRenderLoop& loop)
{
    RenderLoopContext* context = loop.m_Context;
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!context || !context->m_Camera || !context->m_Nodes || !passContext)
        return nullptr;
    Camera& camera = *context->m_Camera;
    const uint32_t mode = camera.GetDepthTextureMode();
    // Both mode bits are required because the camera's motion is rebuilt from the depth texture.
    // The support test is last, as it may have to load the material.
    if (!(mode & kDepthTextureDepth) || !(mode & kDepthTextureMotionVectors) || !IsMotionVectorSupported())
        return nullptr;
    Material* material = s_MotionVectorMaterial;
    Shader* shader = material ? material->GetShader() : nullptr;
    ShaderLab::RuntimeShader* builtin = shader ? shader->GetRuntimeShader() : nullptr;
    // The camera pass is chosen by index below, so a shader with too few passes is turned away
    // before anything is allocated.
    if (!builtin || builtin->GetSubShaderCount() == 0 || builtin->GetActiveSubShader().GetPassCount() < 3)
        return nullptr;
    const int objectPass = FindMotionVectorPass(*shader);
    if (objectPass < 0)
        return nullptr;

    GfxDevice& device = GetGfxDevice();
    TempBufferManager& pool = GetTempBufferManager();
    const MotionVectorTarget target = ChooseMotionVectorTarget(camera);
    RenderTexture* cameraTexture = target.ownDepth ? nullptr : camera.GetTargetTexture();
    RenderTexture* motion = pool.GetTempBuffer(target.width, target.height, target.ownDepth ? 2 : 0, 13, 0, 1, pool.GetDefaultVRUsage(), 1);
    if (!motion)
        return nullptr;
    motion->SetName("Camera MotionVectors");
    // The old texture is let go only after the new one has been obtained; when the pool has none
    // to give, the slot keeps its previous content.
    if (RenderTexture* old = loop.m_BuiltinTextures[kBuiltinSlotMotionVectors])
        pool.ReleaseTempBuffer(old);
    SetBuiltinTexture(loop, kBuiltinSlotMotionVectors, motion);
    if (cameraTexture)
    {
        // The camera's own depth stays: the objects test against what the opaque pass left.
        GfxRenderSurface* colour = motion->GetColorSurfaceHandle();
        RenderTexture* textures[1] = {motion};
        RenderTexture::SetActive(1, &colour, cameraTexture->GetDepthBuffer(), textures, 0, -1, 0, 0);
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    }
    else
    {
        // This depth buffer is fresh from the pool and holds nothing of the opaque pass, so it is
        // cleared together with the colour.
        RenderTexture::SetActive(motion, 0, -1, 0, 0);
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    }

    const MotionVectorMatrices matrices = ComputeMotionVectorMatrices(camera, context->m_WorldToCamera, device);
    Matrix4x4f inverseVP;
    // A matrix that cannot be inverted is replaced by identity, so the shaders do not receive
    // undefined values.
    if (!matrices.nonJittered.InvertFull(inverseVP))
        inverseVP.SetIdentity();
    static const int32_t kPreviousVP = FastPropertyName::GetOrCreate("_PreviousVP");
    static const int32_t kNonJitteredVP = FastPropertyName::GetOrCreate("_NonJitteredVP");
    static const int32_t kInverseVP = FastPropertyName::GetOrCreate("_NonJitteredInvVP");
    static const int32_t kPreviousM = FastPropertyName::GetOrCreate("_PreviousM");
    static const int32_t kHasLastPosition = FastPropertyName::GetOrCreate("_HasLastPositionData");
    static const int32_t kDepthBias = FastPropertyName::GetOrCreate("_MotionVectorDepthBias");
    static const int32_t kMotionTexture = FastPropertyName::GetOrCreate("_CameraMotionVectorsTexture");
    ShaderPropertySheet& globals = passContext->properties;
    // The matrices go to the built-in material and to the global properties: objects drawn with
    // their own material can only get them from the globals.
    material->SetMatrix(kPreviousVP, matrices.previous);
    material->SetMatrix(kNonJitteredVP, matrices.nonJittered);
    material->SetMatrix(kInverseVP, inverseVP);
    globals.SetMatrix(kPreviousVP, matrices.previous, 0);
    globals.SetMatrix(kNonJitteredVP, matrices.nonJittered, 0);
    globals.SetMatrix(kInverseVP, inverseVP, 0);
    globals.SetFloat(kDepthBias, 0, -0.001f);

    // The camera's own motion, from the depth texture.
    {
        // The scope puts the device's matrices back at the end of the block, so the orthographic
        // setup does not leak into the object draws.
        GfxMatricesScope saved(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        // If the pass cannot be set the quad is skipped, and the texture keeps its cleared value
        // of zero motion wherever no object draws.
        if (const ChannelAssignments* channels = material->SetPass(target.cameraPass, *passContext))
        {
            // The corners run from 0 to 1 and serve as both position and texture coordinate, so
            // the quad covers the target exactly once.
            static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            device.ImmediateBegin(kPrimitiveQuads, channels);
            for (const float* c : kCorners)
            {
                device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
                device.ImmediateVertex(c[0], c[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }

    // The objects that moved or draw their own motion, over it, in jobs of their sorted order.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    dynamic_array<MotionVectorItem> items(kMemTempJobAlloc);
    SelectMotionVectorItems(*context->m_Nodes, context->m_OpaqueObjects, items);
    SortMotionVectorItems(*context->m_Nodes, context->m_OpaqueObjects, items);
    RenderNodeBatcher batcher(device, *context->m_Nodes, false);
    // The ranges are walked one after another on the calling thread, so the sorted order holds
    // across their borders.
    for (const std::pair<int, int>& range : ComputeMotionVectorJobRanges(static_cast<int>(items.size()), GetJobQueueThreadCount()))
        for (int i = range.first; i < range.second; ++i)
        {
            const MotionVectorItem& item = items[static_cast<size_t>(i)];
            const RenderObjectEntry& e = context->m_OpaqueObjects[static_cast<size_t>(item.entry)];
            const RenderNode& node = context->m_Nodes->GetNode(e.nodeIndex);
            // An entry whose material index is out of range, or whose material no longer exists,
            // falls back to the built-in material and its object pass.
            Material* own = item.ownPass && e.materialIndex < node.materials.size() ? PPtr<Material>::FromInstanceID(node.materials[e.materialIndex]) : nullptr;
            Material* drawMaterial = own ? own : material;
            Shader* drawShader = own ? own->GetShader() : shader;
            const int passIndex = own ? FindMotionVectorPass(*drawShader) : objectPass;
            ShaderLab::RuntimeShader* rt = drawShader ? drawShader->GetRuntimeShader() : nullptr;
            if (!rt || passIndex < 0)
                continue;
            // The previous matrix and the last-position flag are global values that the next item
            // overwrites, so they are set right before each draw, and objects are drawn singly
            // instead of in batches.
            globals.SetMatrix(kPreviousM, node.previousWorldMatrix, 0);
            globals.SetFloat(kHasLastPosition, 0, (node.rendererFlags & kNodeLastPositionData) ? 1.0f : 0.0f);
            // An odd number of negative scale axes, such as (-1,1,1), mirrors the mesh and
            // reverses its triangles; inverting the winding keeps the front faces in front. It is
            // switched back after the loop so later draws are unaffected.
            device.SetInvertWinding(node.oddNegativeScale);
            batcher.RenderSingle(*passContext, *drawMaterial, drawShader, *rt->GetActiveSubShader().GetPass(passIndex), passIndex, e.nodeIndex,
                                 e.subsetIndex, false);
        }
    device.SetInvertWinding(false);
    globals.SetTexture(kMotionTexture, motion);

    // The motion texture is still the active target here, so the camera's targets, viewport,
    // scissor and matrices are restored for whatever draws next. If ActivateTargets fails, the
    // rect of the current target is used.
    const RectInt viewport = camera.ActivateTargets() ? camera.GetPixelRect() : camera.GetCurrentTargetRect();
    device.SetViewport(viewport);
    device.SetScissorRect(viewport);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    return motion;
}
