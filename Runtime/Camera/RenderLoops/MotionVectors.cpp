#include "Runtime/Camera/RenderLoops/MotionVectors.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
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

    bool MatrixMoved(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a[i] - b[i]) > 0.00001f)
                return true;
        return false;
    }
}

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
        items.push_back(MotionVectorItem{static_cast<int32_t>(i), ownPass});
    }
}

RenderTexture* RenderMotionVectors(CameraRenderLoop& loop)
{
    RenderLoopContext* context = loop.m_Context;
    PassRenderContext* passContext = GetGlobalPassContext();
    if (!context || !context->m_Camera || !context->m_Nodes || !passContext)
        return nullptr;
    Camera& camera = *context->m_Camera;
    const uint32_t mode = camera.GetDepthTextureMode();
    if (!(mode & kDepthTextureDepth) || !(mode & kDepthTextureMotionVectors))
        return nullptr;
    if (const GraphicsSettings* settings = GetGraphicsSettingsIfExists(); settings && settings->GetBuiltinShaderSettings(kBuiltinMotionVectors).m_Mode == 0)
        return nullptr;
    Material* material = GetBuiltinFeatureMaterial(kBuiltinMotionVectors, kMotionVectorsShaderName, "Internal-MotionVectors.shader", s_MotionVectorMaterial, 3);
    Shader* shader = material ? material->GetShader() : nullptr;
    const int objectPass = shader ? FindMotionVectorPass(*shader) : -1;
    if (objectPass < 0)
        return nullptr;

    GfxDevice& device = GetGfxDevice();
    TempBufferManager& pool = GetTempBufferManager();
    const RectInt pixels = camera.GetPixelRect();
    const int format = GetGfxDeviceCaps().supportsRenderTextureFormat[13] ? 13 : 2;
    RenderTexture* motion = pool.GetTempBuffer(std::max(1, pixels.width), std::max(1, pixels.height), 2, format, 0, 1, pool.GetDefaultVRUsage(), 1);
    if (!motion)
        return nullptr;
    motion->SetName("Camera MotionVectors");
    if (RenderTexture* old = loop.m_BuiltinTextures[kBuiltinSlotMotionVectors])
        pool.ReleaseTempBuffer(old);
    SetBuiltinTexture(loop, kBuiltinSlotMotionVectors, motion);
    RenderTexture::SetActive(motion, 0, -1, 0, 0);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    const Matrix4x4f previousVP = camera.GetPreviousWorldToClipMatrix();
    const Matrix4x4f currentVP = camera.GetProjectionMatrix() * context->m_WorldToCamera;
    Matrix4x4f inverseVP;
    if (!currentVP.InvertFull(inverseVP))
        inverseVP.SetIdentity();
    static const int32_t kPreviousVP = FastPropertyName::GetOrCreate("_PreviousVP");
    static const int32_t kNonJitteredVP = FastPropertyName::GetOrCreate("_NonJitteredVP");
    static const int32_t kInverseVP = FastPropertyName::GetOrCreate("_NonJitteredInvVP");
    static const int32_t kPreviousM = FastPropertyName::GetOrCreate("_PreviousM");
    static const int32_t kHasLastPosition = FastPropertyName::GetOrCreate("_HasLastPositionData");
    static const int32_t kDepthBias = FastPropertyName::GetOrCreate("_MotionVectorDepthBias");
    static const int32_t kMotionTexture = FastPropertyName::GetOrCreate("_CameraMotionVectorsTexture");
    ShaderPropertySheet& globals = passContext->properties;
    globals.SetMatrix(kPreviousVP, previousVP, 0);
    globals.SetMatrix(kNonJitteredVP, currentVP, 0);
    globals.SetMatrix(kInverseVP, inverseVP, 0);
    globals.SetFloat(kDepthBias, 0, -0.001f);

    // The camera's own motion, from the depth texture: pass 2 (the texture has its own depth).
    {
        GfxMatricesScope matrices(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        if (const ChannelAssignments* channels = material->SetPass(2, *passContext))
        {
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

    // The objects that moved, over it.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    dynamic_array<MotionVectorItem> items(kMemTempJobAlloc);
    SelectMotionVectorItems(*context->m_Nodes, context->m_OpaqueObjects, items);
    RenderNodeBatcher batcher(device, *context->m_Nodes, false);
    for (const MotionVectorItem& item : items)
    {
        const RenderObjectEntry& e = context->m_OpaqueObjects[static_cast<size_t>(item.entry)];
        const RenderNode& node = context->m_Nodes->GetNode(e.nodeIndex);
        Material* own = item.ownPass && e.materialIndex < node.materials.size() ? PPtr<Material>::FromInstanceID(node.materials[e.materialIndex]) : nullptr;
        Material* drawMaterial = own ? own : material;
        Shader* drawShader = own ? own->GetShader() : shader;
        const int passIndex = own ? FindMotionVectorPass(*drawShader) : objectPass;
        ShaderLab::RuntimeShader* rt = drawShader ? drawShader->GetRuntimeShader() : nullptr;
        if (!rt || passIndex < 0)
            continue;
        globals.SetMatrix(kPreviousM, node.previousWorldMatrix, 0);
        globals.SetFloat(kHasLastPosition, 0, (node.rendererFlags & kNodeLastPositionData) ? 1.0f : 0.0f);
        device.SetInvertWinding(node.oddNegativeScale);
        batcher.RenderSingle(*passContext, *drawMaterial, drawShader, *rt->GetActiveSubShader().GetPass(passIndex), passIndex, e.nodeIndex, e.subsetIndex,
                             false);
    }
    device.SetInvertWinding(false);
    globals.SetTexture(kMotionTexture, motion);

    const RectInt viewport = camera.ActivateTargets() ? pixels : camera.GetCurrentTargetRect();
    device.SetViewport(viewport);
    device.SetScissorRect(viewport);
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(context->m_WorldToCamera);
    return motion;
}
