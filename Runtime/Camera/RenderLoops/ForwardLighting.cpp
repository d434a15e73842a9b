#include "Runtime/Camera/RenderLoops/ForwardLighting.h"

#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/LightShaderParams.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
ForwardLighting s_DefaultLighting;
ForwardLighting* s_Lighting = nullptr;

int ForwardBuiltinVector(const char* name)
{
    InitBuiltinShaderParamNames();
    int index = -1;
    FindBuiltinVector(name, index);
    return index;
}

int ForwardLightmapTextureSlot()
{
    static const int s_Slot = [] {
        InitBuiltinShaderParamNames();
        int index = -1;
        FindBuiltinTexture("orvan_Lightmap", index);
        return index;
    }();
    return s_Slot;
}

TexturePropertyValue DefaultPointTexture()
{
    TexturePropertyValue v;
    if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
        v.textureID = static_cast<int32_t>(attenuation->GetTextureID());
    return v;
}

TexturePropertyValue DefaultSpotTexture()
{
    TexturePropertyValue v;
    if (RenderSettings* settings = GetRenderSettingsIfExists())
        if (Texture2D* cookie = settings->GetDefaultSpotCookie())
            v.textureID = static_cast<int32_t>(cookie->GetTextureID());
    return v;
}
} // namespace

ForwardLighting::LoopScope ForwardLighting::BeginLoop(const CullResults* results)
{
    const LoopScope previous = m_Current;
    m_Current.results = results;
    // The frame reads the lightmap texture IDs of one snapshot, whatever the main thread changes meanwhile.
    m_Current.lightmaps = nullptr;
    if (LightmapSettings* settings = GetLightmapSettingsIfExists())
        m_Current.lightmaps = &settings->AcquireSharedData();
    return previous;
}

void ForwardLighting::EndLoop(const LoopScope& previous)
{
    if (m_Current.lightmaps)
        m_Current.lightmaps->Release();
    m_Current = previous;
}

void ForwardLighting::BuildLightBlock(const LightCullingOutput& lights, const RenderNode& node, int pixelLightBudget, bool noPixelLights,
                                      bool noPerObjectLights, bool listMode, ObjectLightBlock& out)
{
    LightSelectionParameters params;
    const bool lightmapped = node.lightmapIndex < 0xFFFE;
    params.flags = (lightmapped ? kLightSelectLightmapped : 0u) | (listMode ? kLightSelectListMode : 0u) |
                   (noPixelLights ? kLightSelectNoAdditionalPixelLights : 0u) | (noPerObjectLights ? kLightSelectNoAdditionalLights : 0u);
    params.pixelLightLimit = pixelLightBudget;
    SphericalHarmonicsL2 constant;
    if (RenderSettings* settings = GetRenderSettingsIfExists())
        params.ambientSH = settings->GetRenderingAmbientProbe().sh;
    else
    {
        constant.Clear();
        constant.AddAmbient(ambient);
        params.ambientSH = constant.sh;
    }
    if (LightmapSettings* settings = GetLightmapSettingsIfExists())
    {
        params.probes = settings->GetLightProbes();
        params.probeFlags = (settings->HasLightProbes() ? kLightProbesPresent : 0u) | (settings->HasLightProbeTetrahedra() ? kLightProbeTetrahedraPresent : 0u);
    }

    LightSelectionObject object;
    object.layer = node.layer;
    object.bounds = &node.worldBounds;
    object.lightProbeUsage = static_cast<int>((node.rendererFlags & kRendererLightProbeMask) >> kRendererLightProbeShift);

    const ForwardLightPair* entries = nullptr;
    size_t count = 0;
    const CullResults* results = m_Current.results;
    if (results && node.renderer && &results->lights == &lights)
    {
        const int run = results->lightLists.FindSceneNode(static_cast<uint32_t>(node.renderer->GetSceneHandle()));
        if (run >= 0)
        {
            entries = results->lightLists.Begin(static_cast<size_t>(run));
            count = static_cast<size_t>(results->lightLists.End(static_cast<size_t>(run)) - entries);
        }
    }
    SelectObjectLights(out, entries, count, lights, object, false, params);
    out.lightmapIndex = node.lightmapIndex;
}

void ForwardLighting::WriteAmbient(GfxDevice& device)
{
    if (RenderSettings* settings = GetRenderSettingsIfExists())
    {
        settings->ApplyAmbientToShaders(device);
        return;
    }
    static const int kAmbientVector = ForwardBuiltinVector("glstate_lightmodel_ambient");
    static const int kAmbientSkyVector = ForwardBuiltinVector("orvan_AmbientSky");
    BuiltinShaderValues& values = device.GetBuiltinValues();
    values.vectors[kAmbientVector] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
    values.vectors[kAmbientSkyVector] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
}

void ForwardLighting::SetupForwardBaseLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block)
{
    ApplyObjectLightBlock(device, context, block, DefaultSpotTexture(), DefaultPointTexture());
    if (block.lightmapIndex >= 0xFFFE)
        return;
    const int slot = ForwardLightmapTextureSlot();
    if (slot < 0)
        return;
    // An index past the lightmap list (damaged or stale data) binds no texture, and the object still draws.
    const SharedLightmapSettingsData* lightmaps = m_Current.lightmaps;
    uint32_t id = 0;
    if (lightmaps && block.lightmapIndex < lightmaps->m_LightmapCount)
        id = static_cast<uint32_t>(lightmaps->m_LightmapTextureIDs[block.lightmapIndex] & 0xFFFFFFFFu);
    BuiltinTextureEntry& entry = device.GetBuiltinValues().textures[slot];
    entry.textureID = id;
    entry.dimension = 2;
}

void ForwardLighting::SetupAdditionalLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, float fade)
{
    ApplyPixelLight(device, context, light, GetLightCookieValue(light), DefaultSpotTexture(), DefaultPointTexture(), fade);
}

void ForwardLighting::SetupVertexLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block)
{
    ApplyVertexLitLights(device, context, block.listMode ? block.vertexLightCount : 0, block.culledLights);
}

void ForwardLighting::RestoreLightState(GfxDevice& device, PassRenderContext& context)
{
    (void)device;
    context.keywords.words[0] &= ~static_cast<uint64_t>(kLightKeywordMask);
}

ForwardLighting& GetForwardLighting() { return s_Lighting ? *s_Lighting : s_DefaultLighting; }
void SetForwardLighting(ForwardLighting* lighting) { s_Lighting = lighting; }
