/*
 * Gives forward-drawn objects their light, ambient and lightmap state. BeginLoop and EndLoop
 * bracket a loop and hold the cull results and a lightmap snapshot in m_Current; between them
 * BuildLightBlock turns a node into an ObjectLightBlock, and the Setup methods push such blocks,
 * or single lights, into the device and pass context. The lightmap tables point into the held
 * snapshot, so base-pass setup belongs inside the bracket. WriteAmbient and RestoreLightState
 * handle state that is not per object.
 */
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"

#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/LightShaderParams.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/ObjectShaderState.h"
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
// Null selects s_DefaultLighting. The pointer is not owned, so an installed object has to outlive
// its use here.
ForwardLighting* s_Lighting = nullptr;

int ForwardBuiltinVector(const char* name)
{
    // The name table has to be set up before the lookup. Callers keep the index in function-local
    // statics, so each name is searched once.
    InitBuiltinShaderParamNames();
    int index = -1;
    FindBuiltinVector(name, index);
    return index;
}

TexturePropertyValue DefaultPointTexture()
{
    TexturePropertyValue v;
    if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
        v.textureID = static_cast<int32_t>(attenuation->GetTextureID());
    return v;
}

// Without the built-in cookie a spot light lights its whole square, as on the deferred paths:
// texture 0 would leave whatever the unit last held in place.
TexturePropertyValue DefaultSpotTexture()
{
    TexturePropertyValue v;
    Texture2D* cookie = nullptr;
    if (RenderSettings* settings = GetRenderSettingsIfExists())
        cookie = settings->GetDefaultSpotCookie();
    // Reached both without render settings and with settings that have no cookie.
    if (!cookie)
        cookie = GetBuiltinWhiteTexture();
    if (cookie)
        v.textureID = static_cast<int32_t>(cookie->GetTextureID());
    return v;
}
} // namespace

// The previous scope is returned instead of kept on a stack, so loops can nest: an inner loop's
// caller holds the outer scope and hands it back to EndLoop. Scopes must therefore end in reverse
// order of their start.
ForwardLighting::LoopScope ForwardLighting::BeginLoop(const CullResults* results)
{
    const LoopScope previous = m_Current;
    m_Current.results = results;
    // The frame reads the lightmap texture IDs of one snapshot, whatever the main thread changes meanwhile.
    m_Current.lightmaps = nullptr;
    if (LightmapSettings* settings = GetLightmapSettingsIfExists())
        m_Current.lightmaps = &settings->AcquireSharedData();
    // Also called with null, which empties the tables so that no IDs of an outer loop's snapshot
    // stay visible.
    UseLightmapSnapshot(m_Current.lightmaps);
    return previous;
}

// Releases the reference this loop acquired, then rebuilds the tables from the outer loop's
// snapshot, which that loop still holds. Without the rebuild the real-time table would keep
// pointing into the released snapshot.
void ForwardLighting::EndLoop(const LoopScope& previous)
{
    if (m_Current.lightmaps)
        m_Current.lightmaps->Release();
    m_Current = previous;
    UseLightmapSnapshot(m_Current.lightmaps);
}

void ForwardLighting::UseLightmapSnapshot(const SharedLightmapSettingsData* snapshot)
{
    m_LightmapPairs.clear();
    m_LightmapTextures = LightmapTextures();
    if (!snapshot)
        return;
    for (int32_t i = 0; i < snapshot->m_LightmapCount; ++i)
    {
        // Two texture IDs are packed in 64 bits, the low half first: 0x0000000700000005 becomes
        // the pair {5, 7}.
        const uint64_t ids = snapshot->m_LightmapTextureIDs[i];
        m_LightmapPairs.push_back({static_cast<uint32_t>(ids & 0xFFFFFFFFu), static_cast<uint32_t>(ids >> 32)});
    }
    // Taken only after the loop, because push_back may move the vector's storage. Any later change
    // to m_LightmapPairs needs this pointer set again.
    m_LightmapTextures.lightmaps = reinterpret_cast<const uint32_t(*)[2]>(m_LightmapPairs.data());
    m_LightmapTextures.lightmapCount = static_cast<uint32_t>(m_LightmapPairs.size());
    // The cast below reads each record as three consecutive 32-bit IDs, so a change to the
    // struct's size must stop the build.
    static_assert(sizeof(GISystemTextureIDs) == 3 * sizeof(uint32_t));
    // Unlike the pairs above, this table is not copied; it stays valid only while the snapshot is
    // held.
    m_LightmapTextures.realtime = reinterpret_cast<const uint32_t(*)[3]>(snapshot->m_GISystemTextureIDs);
    // A negative count becomes 0 instead of wrapping to a huge unsigned value.
    m_LightmapTextures.realtimeCount = static_cast<uint32_t>(snapshot->m_GISystemCount > 0 ? snapshot->m_GISystemCount : 0);
    m_LightmapTextures.lightmapsMode = snapshot->m_LightmapsMode;
}

void ForwardLighting::BuildLightBlock(const LightCullingOutput& lights, const RenderNode& node, int pixelLightBudget, bool noPixelLights,
                                      bool noPerObjectLights, bool listMode, ObjectLightBlock& out)
{
    LightSelectionParameters params;
    // 0xFFFF and 0xFFFE both count as not lightmapped; 0xFFFD is the highest index that does.
    const bool lightmapped = node.lightmapIndex < 0xFFFE;
    params.flags = (lightmapped ? kLightSelectLightmapped : 0u) | (listMode ? kLightSelectListMode : 0u) |
                   (noPixelLights ? kLightSelectNoAdditionalPixelLights : 0u) | (noPerObjectLights ? kLightSelectNoAdditionalLights : 0u);
    params.pixelLightLimit = pixelLightBudget;
    SphericalHarmonicsL2 constant;
    if (RenderSettings* settings = GetRenderSettingsIfExists())
        params.ambientSH = settings->GetRenderingAmbientProbe().sh;
    else
    {
        // AddAmbient accumulates, so the coefficients start from zero.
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
    object.bakedProbe = node.bakedLightProbe;

    const ForwardLightPair* entries = nullptr;
    size_t count = 0;
    const CullResults* results = m_Current.results;
    // The per-node lists belong to the light output of the same cull results, hence the address
    // comparison. With another light output, or a node without a renderer, the object gets an
    // empty list.
    if (results && node.renderer && &results->lights == &lights)
    {
        const int run = results->lightLists.FindSceneNode(static_cast<uint32_t>(node.renderer->GetSceneHandle()));
        if (run >= 0)
        {
            entries = results->lightLists.Begin(static_cast<size_t>(run));
            count = static_cast<size_t>(results->lightLists.End(static_cast<size_t>(run)) - entries);
        }
    }
    // Runs for an empty list too, since the ambient and probe inputs apply without any light.
    SelectObjectLights(out, entries, count, lights, object, false, params);
    out.lightmapIndex = node.lightmapIndex;
    out.realtimeLightmapIndex = node.realtimeLightmapIndex;
}

void ForwardLighting::WriteAmbient(GfxDevice& device)
{
    // The decode values live in the pass context, so they are skipped when there is no global one;
    // the ambient below is written either way.
    if (PassRenderContext* context = GetGlobalPassContext())
    {
        const LightmapSettings* lightmaps = GetLightmapSettingsIfExists();
        SetLightmapDecodeValues(lightmaps ? lightmaps->GetLightmapDecodeValues() : Vector4f(1.0f, 0.01f, 0, 0),
                                LightmapSettings::GetRealtimeLightmapDecodeValues(), *context);
    }
    if (RenderSettings* settings = GetRenderSettingsIfExists())
    {
        settings->ApplyAmbientToShaders(device);
        // The constant ambient below is only for frames without render settings.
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
    // An index past the lightmap list (damaged or stale data) binds texture 0, and the object still draws.
    SetLightmapState(m_LightmapTextures, block.lightmapIndex, block.realtimeLightmapIndex, context);
}

void ForwardLighting::SetupAdditionalLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, float fade)
{
    ApplyPixelLight(device, context, light, GetLightCookieValue(light), DefaultSpotTexture(), DefaultPointTexture(), fade);
}

void ForwardLighting::SetupVertexLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block)
{
    // Outside list mode the count passed is 0, whatever the block holds: a block with four vertex
    // lights yields 4 in list mode and 0 otherwise.
    ApplyVertexLitLights(device, context, block.listMode ? block.vertexLightCount : 0, block.culledLights);
}

void ForwardLighting::RestoreLightState(GfxDevice& device, PassRenderContext& context)
{
    (void)device;
    // The mask is widened before it is inverted, so the upper 32 bits of the word survive along
    // with its other keywords.
    context.keywords.words[0] &= ~static_cast<uint64_t>(kLightKeywordMask);
}

ForwardLighting& GetForwardLighting() { return s_Lighting ? *s_Lighting : s_DefaultLighting; }
// The loop scope lives in the lighting object, so swap only between loops; otherwise EndLoop could
// reach a different object than BeginLoop did.
void SetForwardLighting(ForwardLighting* lighting) { s_Lighting = lighting; }
