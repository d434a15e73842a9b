#pragma once
// The lights and ambient each forward-drawn object gets, behind one interface.
// The default implementation ranks each object's lights (LightSelection.h): one
// main directional light, further per-pixel lights within the quality level's
// budget, up to four per-vertex lights and the rest folded into the object's SH
// over the render settings' ambient probe (or the light probes); the light
// shader values come from LightShaderParams.h. Tests put their own in its place.
#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Camera/ObjectShaderState.h"
#include "Runtime/Core/Math/Color.h"

class GfxDevice;
class SharedLightmapSettingsData;
struct CullResults;
struct LightCullingOutput;
struct PassRenderContext;
struct RenderNode;
struct SharedLightData;

// The per-object light record the forward loop reads: main light, pixel lights
// then vertex lights in `lights`, the fades of the last of each, and the SH.
struct CulledLight;
struct ObjectLightBlock
{
    enum { kMaxLights = 16 };
    const SharedLightData* mainLight = nullptr;
    int pixelLightCount = 0;
    int vertexLightCount = 0;
    const SharedLightData* lights[kMaxLights] = {};
    // The culled records of `lights` (their fades and screen rectangles); null for lights a caller set by hand.
    const CulledLight* culledLights[kMaxLights] = {};
    const CulledLight* culledMainLight = nullptr;
    float lastPixelLightFade = 1.0f;
    float lastVertexLightFade = 1.0f;
    // The light probes' occlusion of the main light, 1 when not computed.
    float probeOcclusion = 1.0f;
    // List mode: `lights` holds up to eight lights for the vertex-lit passes.
    bool listMode = false;
    // The object's baked and real-time lightmaps (0xFFFF none).
    uint16_t lightmapIndex = 0xFFFF;
    uint16_t realtimeLightmapIndex = 0xFFFF;
    float sh[27] = {};
};

class ForwardLighting
{
public:
    virtual ~ForwardLighting() = default;

    // What one loop started: the cull results it reads and the lightmap snapshot it holds.
    struct LoopScope
    {
        const CullResults* results = nullptr;
        SharedLightmapSettingsData* lightmaps = nullptr;
    };
    // Before a loop prepares its objects; the scope goes back to EndLoop when it is done.
    virtual LoopScope BeginLoop(const CullResults* results);
    virtual void EndLoop(const LoopScope& previous);
    // noPixelLights: the sub-shader has no forward-add pass; noPerObjectLights: its base pass is only-directional;
    // listMode: a vertex-lit pass takes up to eight lights in one list.
    virtual void BuildLightBlock(const LightCullingOutput& lights, const RenderNode& node, int pixelLightBudget, bool noPixelLights,
                                 bool noPerObjectLights, bool listMode, ObjectLightBlock& out);
    // Ambient values of the frame (before a forward loop draws).
    virtual void WriteAmbient(GfxDevice& device);
    // A forward-base pass: the object's vertex lights, its main light and its lightmap.
    virtual void SetupForwardBaseLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block);
    // One forward-add draw for light.
    virtual void SetupAdditionalLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, float fade);
    virtual void SetupVertexLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block);
    // Back to no light keywords after the loop.
    virtual void RestoreLightState(GfxDevice& device, PassRenderContext& context);

    // The constant ambient of frames without render settings.
    ColorRGBAf ambient = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);

protected:
    // The snapshot's texture IDs as the lightmap state reads them.
    void UseLightmapSnapshot(const SharedLightmapSettingsData* snapshot);

    LoopScope m_Current;
    std::vector<std::array<uint32_t, 2>> m_LightmapPairs;
    LightmapTextures m_LightmapTextures;
};

ForwardLighting& GetForwardLighting();
// Null restores the default.
void SetForwardLighting(ForwardLighting* lighting);
