/*
 * Sets the shadow keywords of a pass context, decides from device and quality settings whether
 * shadows can be drawn, and resolves a shadow map into a screen-sized mask.
 * CollectScreenSpaceShadows does the last: it switches the keywords to reading the map, draws one
 * full-screen quad with a shared material, then switches them to reading the mask. The light's
 * command buffers run before and after that quad, each time with the keywords then in force. The
 * material lives in a file-level handle until CleanupScreenSpaceShadows destroys it.
 */
#include <algorithm>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

const char* const kScreenSpaceShadowsDisabledMessage = "Screenspace cascaded shadow map support is disabled in graphics settings";

namespace
{
    // Kept between calls, so a texture set on this material stays referenced until it is
    // explicitly cleared.
    PPtr<Material> s_ScreenSpaceShadowMaterial;

    // Keywords are packed 64 to a word: bit 70 is bit 6 of word 1.
    void ClearKeywordBit(PassRenderContext& context, int bit) { context.keywords.words[bit / 64] &= ~(1ull << (bit % 64)); }
}

void SetShadowKeywordBit(PassRenderContext& context, int bit, bool on)
{
    if (on)
        context.keywords.Enable(bit);
    else
        ClearKeywordBit(context, bit);
}

// Leaves exactly one of the screen, cube and depth keywords on: screenSpace wins over the light
// type, then light type 2 takes cube and the others depth. For example, lightType 1, shadowType 2,
// projection 1 with both flags true gives soft, split spheres and screen. A shadowType of 0 still
// turns one of the three on; ClearShadowKeywords is the way to none.
void SetShadowKeywords(PassRenderContext& context, int lightType, int shadowType, int projection, bool screenSpace, bool softShadowsActive)
{
    SetShadowKeywordBit(context, kShadowKeywordSoft, shadowType == 2 && softShadowsActive);
    SetShadowKeywordBit(context, kShadowKeywordSplitSpheres, lightType == 1 && shadowType != 0 && projection == 1);
    ClearKeywordBit(context, kShadowKeywordDepth);
    ClearKeywordBit(context, kShadowKeywordScreen);
    ClearKeywordBit(context, kShadowKeywordCube);
    if (screenSpace)
        context.keywords.Enable(kShadowKeywordScreen);
    else if (lightType == 2)
        context.keywords.Enable(kShadowKeywordCube);
    else
        context.keywords.Enable(kShadowKeywordDepth);
}

void ClearShadowKeywords(PassRenderContext& context)
{
    // Walks the numeric range between the two constants, so a keyword numbered between them is
    // cleared as well, and one moved outside the range is not.
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
        ClearKeywordBit(context, bit);
}

bool DeviceSupportsShadows()
{
    // Checked before the capabilities are read; without a device the answer is no.
    if (!IsGfxDevice())
        return false;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    return caps.hasRenderToTexture && caps.hasShadowSamplers && caps.hasDepthTextures && caps.npotRenderSupport > 0;
}

bool AreSoftShadowsActive(int qualityShadows, float qualityShadowDistance)
{
    // Without a device this counts as not GLES2, and the answer then rests on the quality values
    // alone.
    const bool gles2 = IsGfxDevice() && GetGfxDeviceCaps().isGLES2;
    return qualityShadows > 1 && !gles2 && qualityShadowDistance > 0.0f;
}

// With requireDistance false, a shadow distance of zero still counts as enabled; only the quality
// level's shadow setting matters then.
bool AreShadowsEnabled(bool requireDistance)
{
    if (!DeviceSupportsShadows())
        return false;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    // Tested before GetCurrent, which needs a level to return.
    if (!quality || quality->GetLevelCount() == 0)
        return false;
    const QualitySetting& q = quality->GetCurrent();
    return q.shadows != 0 && (!requireDistance || q.shadowDistance > 0.0f);
}

// Returns the first subshader whose ShadowmapFilter tag is PCF_5x5. Subshader 0 is the fallback
// when soft filtering is ruled out, when there is no runtime shader and when no tag matches, so
// the result can go straight to SetPass.
int SelectScreenSpaceShadowSubShader(Shader& shader, int qualityShadows, float qualityShadowDistance, int shadowType, int shaderLevel, bool gles2)
{
    const bool soft = qualityShadows > 1 && !gles2 && shadowType == 2 && qualityShadowDistance > 0.0f && shaderLevel >= 30;
    ShaderLab::RuntimeShader* rt = shader.GetRuntimeShader();
    if (!soft || !rt)
        return 0;
    // Looked up each time: the tag table is rebuilt when the shader module restarts.
    const int32_t kFilterTag = ShaderTagRegistry::GetTagId("ShadowmapFilter");
    const int32_t kPCF = ShaderTagRegistry::GetTagId("PCF_5x5");
    for (int i = 0; i < rt->GetSubShaderCount(); ++i)
    {
        const ShaderTagMap& tags = rt->GetSubShader(i).tags;
        const auto it = tags.find(kFilterTag);
        if (it != tags.end() && it->second == kPCF)
            return i;
    }
    return 0;
}

void CleanupScreenSpaceShadows()
{
    if (Material* material = s_ScreenSpaceShadowMaterial)
        DestroyObject(material);
    // Emptied so that the handle does not go on naming a destroyed object.
    s_ScreenSpaceShadowMaterial = PPtr<Material>();
}

// Takes over the shadow map: every way out gives it back to the pool, so the caller must not
// release or sample it afterwards. The returned mask is a pool buffer that passes to the caller.
// Null means no mask was made, and the light then has no shadow map left either.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, SharedLightData& light, RenderTexture* shadowMap, int shadowType, int projection,
                                         PassRenderContext& context)
{
    TempBufferManager& pool = GetTempBufferManager();
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    Material* material = nullptr;
    // Missing graphics settings count as permission; mode 0 leaves the material null and leads to
    // the message below.
    if (!settings || settings->GetBuiltinShaderSettings(kBuiltinScreenSpaceShadows).m_Mode != 0)
        material = GetBuiltinFeatureMaterial(kBuiltinScreenSpaceShadows, "Hidden/Internal-ScreenSpaceShadows", "Internal-ScreenSpaceShadows.shader",
                                             s_ScreenSpaceShadowMaterial, 1);
    if (!material || !material->GetShader())
    {
        LogMessageOnce(kScreenSpaceShadowsDisabledMessage, kLogModeWarning, 0);
        if (shadowMap)
            pool.ReleaseTempBuffer(shadowMap);
        return nullptr;
    }

    // While collecting, the shader reads the shadow map itself, hence depth on and screen off.
    // Soft stays off because the filter is chosen through the subshader further down.
    ClearKeywordBit(context, kShadowKeywordDepth);
    ClearKeywordBit(context, kShadowKeywordScreen);
    ClearKeywordBit(context, kShadowKeywordCube);
    ClearKeywordBit(context, kShadowKeywordSoft);
    ClearKeywordBit(context, kShadowKeywordSplitSpheres);
    if (projection == 1 && shadowType != 0)
        context.keywords.Enable(kShadowKeywordSplitSpheres);
    context.keywords.Enable(kShadowKeywordDepth);

    GfxDevice& device = GetGfxDevice();
    const RectInt pixels = camera.GetPixelRect();
    // A camera rectangle of zero width or height still asks for a buffer of at least one texel.
    RenderTexture* mask = pool.GetTempBuffer(std::max(1, pixels.width), std::max(1, pixels.height), 0, 0, 0, 1, pool.GetDefaultVRUsage(), 1);
    if (!mask)
    {
        if (shadowMap)
            pool.ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    mask->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(mask, 0, -1, 0, 0);
    device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 1, 0), 1.0f, 0);

    GfxMatricesScope matrices(device);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    static const int32_t kShadowMapTexture = FastPropertyName::GetOrCreate("_ShadowMapTexture");
    material->SetTexture(kShadowMapTexture, shadowMap);
    RenderNodeQueue eventNodes;
    // Runs with the mask active and the collecting keywords set, before the quad is drawn.
    RunLightCommandBufferEvent(light.m_OwnerInstanceID, 2, context, eventNodes);

    const QualitySettings* quality = GetQualitySettingsIfExists();
    const bool haveQuality = quality && quality->GetLevelCount() > 0;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // Without quality levels both values are 0, which selects subshader 0.
    const int sub = SelectScreenSpaceShadowSubShader(*material->GetShader(), haveQuality ? quality->GetCurrent().shadows : 0,
                                                     haveQuality ? quality->GetCurrent().shadowDistance : 0.0f, shadowType, caps.shaderLevel, caps.isGLES2);
    // Comes after the texture and keywords are set, as the pass is applied with them. If it
    // returns null the quad is skipped, but the mask is still returned with its cleared contents.
    const ChannelAssignments* channels = material->SetPass(0, context, sub);

    // The far-plane corners in view space (forward positive): the shader scales them by the linear depth.
    const float farPlane = camera.GetProjectionFar();
    // Camera space looks down negative z, so a point 100 units ahead has z -100; the flip makes it
    // 100.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    const Matrix4x4f view = flip * camera.GetWorldToCameraMatrix();
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (channels)
    {
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (const float* c : kCorners)
        {
            const Vector3f world = camera.ViewportToWorldPoint(Vector3f(c[0], c[1], farPlane));
            const Vector3f ray = view.MultiplyPoint3(world);
            device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
            // The normal slot carries the ray to the far corner, not a surface normal. With a far
            // plane of 1000 and a linear depth of 0.25, the scaled ray ends at z 250.
            device.ImmediateNormal(ray.x, ray.y, ray.z);
            device.ImmediateVertex(c[0], c[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    // The material outlives this call, while the map goes back to the pool where it can be reused,
    // so the reference has to go first.
    material->SetTexture(kShadowMapTexture, nullptr);
    if (shadowMap)
        pool.ReleaseTempBuffer(shadowMap);

    // From here on the context describes the mask, as the map is already released. These keywords
    // stay set on return for the passes that receive the shadow.
    SetShadowKeywordBit(context, kShadowKeywordSoft, shadowType == 2);
    SetShadowKeywordBit(context, kShadowKeywordSplitSpheres, projection == 1 && shadowType != 0);
    ClearKeywordBit(context, kShadowKeywordDepth);
    ClearKeywordBit(context, kShadowKeywordCube);
    context.keywords.Enable(kShadowKeywordScreen);
    RunLightCommandBufferEvent(light.m_OwnerInstanceID, 3, context, eventNodes);
    return mask;
}
