#pragma once
// The lights and ambient each forward-drawn object gets, behind one interface.
// This engine selects one main directional light (direction, colour, keyword
// "DIRECTIONAL") and a constant ambient sent as the constant SH term; ranking
// further pixel and vertex lights, their shader values and probe-lit ambient
// replace the default implementation later without touching the loop.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"

class GfxDevice;
struct LightCullingOutput;
struct PassRenderContext;
struct RenderNode;
struct SharedLightData;

// The per-object light record the forward loop reads: main light, pixel lights
// then vertex lights in `lights`, the fades of the last of each, and the SH.
struct ObjectLightBlock
{
    enum { kMaxLights = 16 };
    const SharedLightData* mainLight = nullptr;
    int pixelLightCount = 0;
    int vertexLightCount = 0;
    const SharedLightData* lights[kMaxLights] = {};
    float lastPixelLightFade = 1.0f;
    float lastVertexLightFade = 1.0f;
    float sh[27] = {};
};

class ForwardLighting
{
public:
    virtual ~ForwardLighting() = default;

    // noPixelLights: the sub-shader has no forward-add pass; noPerObjectLights: its base pass is only-directional.
    virtual void BuildLightBlock(const LightCullingOutput& lights, const RenderNode& node, int pixelLightBudget, bool noPixelLights,
                                 bool noPerObjectLights, ObjectLightBlock& out);
    // Ambient values of the frame (before a forward loop draws).
    virtual void WriteAmbient(GfxDevice& device);
    // A forward-base pass: the main light into "_WorldSpaceLightPos0" and "_LightColor0", keyword "DIRECTIONAL".
    virtual void SetupForwardBaseLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block);
    // One forward-add draw for light.
    virtual void SetupAdditionalLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, float fade);
    virtual void SetupVertexLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block);
    // Back to no light keywords after the loop.
    virtual void RestoreLightState(GfxDevice& device, PassRenderContext& context);

    // The constant ambient (linear colour).
    ColorRGBAf ambient = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
};

ForwardLighting& GetForwardLighting();
// Null restores the default.
void SetForwardLighting(ForwardLighting* lighting);
