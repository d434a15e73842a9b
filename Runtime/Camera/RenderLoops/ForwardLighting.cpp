#include "Runtime/Camera/RenderLoops/ForwardLighting.h"

#include <cstring>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/PerObjectState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    constexpr int kAmbientVector = 33;        // glstate_lightmodel_ambient
    constexpr int kLightPositionVector = 34;  // _WorldSpaceLightPos0
    constexpr int kLightColorVector = 35;     // _LightColor0
    constexpr int kAmbientSkyVector = 94;     // orvan_AmbientSky
    // The five light-type keywords take the lowest bits of every keyword set.
    constexpr uint64_t kLightKeywordBits = 0x1F;
    constexpr int kDirectionalKeyword = 1;

    ForwardLighting s_DefaultLighting;
    ForwardLighting* s_Lighting = nullptr;

    // The light's packed colour (linear in linear colour space) times the factor.
    Vector4f ForwardLightColor(const SharedLightData& light, float factor)
    {
        const Vector4f& c = light.m_ShaderParams.color;
        return Vector4f(c.x * factor, c.y * factor, c.z * factor, c.w * factor);
    }

    void SetForwardDirectionalLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, float factor)
    {
        const Vector3f forward = light.m_LightToWorld.GetAxisZ();
        BuiltinShaderValues& values = device.GetBuiltinValues();
        values.vectors[kLightPositionVector] = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
        values.vectors[kLightColorVector] = ForwardLightColor(light, factor);
        context.keywords.words[0] &= ~kLightKeywordBits;
        context.keywords.Enable(kDirectionalKeyword);
    }
}

void ForwardLighting::BuildLightBlock(const LightCullingOutput& lights, const RenderNode& node, int pixelLightBudget, bool noPixelLights,
                                      bool noPerObjectLights, ObjectLightBlock& out)
{
    (void)node, (void)pixelLightBudget, (void)noPixelLights, (void)noPerObjectLights;
    out.mainLight = nullptr;
    out.pixelLightCount = out.vertexLightCount = 0;
    out.lastPixelLightFade = out.lastVertexLightFade = 1.0f;
    std::memset(out.sh, 0, sizeof(out.sh));
    if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].lightData && lights.lights[0].lightData->m_Type == kLightDirectional)
        out.mainLight = lights.lights[0].lightData;
    // The constant ambient is the SH band-0 term of each channel.
    out.sh[0] = ambient.r;
    out.sh[9] = ambient.g;
    out.sh[18] = ambient.b;
}

void ForwardLighting::WriteAmbient(GfxDevice& device)
{
    BuiltinShaderValues& values = device.GetBuiltinValues();
    values.vectors[kAmbientVector] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
    values.vectors[kAmbientSkyVector] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
}

void ForwardLighting::SetupForwardBaseLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block)
{
    if (block.mainLight)
    {
        SetForwardDirectionalLight(device, context, *block.mainLight, 1.0f);
        return;
    }
    BuiltinShaderValues& values = device.GetBuiltinValues();
    values.vectors[kLightPositionVector] = Vector4f(0, 0, 0, 0);
    values.vectors[kLightColorVector] = Vector4f(0, 0, 0, 0);
    context.keywords.words[0] &= ~kLightKeywordBits;
}

void ForwardLighting::SetupAdditionalLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, float fade)
{
    if (light.m_Type == kLightDirectional)
        SetForwardDirectionalLight(device, context, light, fade);
    else
    {
        const Vector3f p = light.GetWorldPosition();
        device.GetBuiltinValues().vectors[kLightPositionVector] = Vector4f(p.x, p.y, p.z, 1.0f);
        device.GetBuiltinValues().vectors[kLightColorVector] = ForwardLightColor(light, fade);
        context.keywords.words[0] &= ~kLightKeywordBits;
    }
}

void ForwardLighting::SetupVertexLights(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block)
{
    (void)block;
    BuiltinShaderValues& values = device.GetBuiltinValues();
    for (int i = 0; i < 8; ++i)
    {
        values.vectors[i] = Vector4f(0, 0, 0, 0);
        values.vectors[8 + i] = Vector4f(0, 0, 1, 0);
    }
    context.keywords.words[0] &= ~kLightKeywordBits;
}

void ForwardLighting::RestoreLightState(GfxDevice& device, PassRenderContext& context)
{
    (void)device;
    context.keywords.words[0] &= ~kLightKeywordBits;
}

ForwardLighting& GetForwardLighting() { return s_Lighting ? *s_Lighting : s_DefaultLighting; }
void SetForwardLighting(ForwardLighting* lighting) { s_Lighting = lighting; }
