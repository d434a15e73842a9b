/*
 * Connects the scene's render settings to lights, reflection probes and the render loop through
 * function pointers, and computes fog. InstallRenderSettingsHooks stores the pointers; from then
 * on each callback looks up the current settings when called.
 */
#include "Runtime/Camera/RenderSettingsHooks.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Shaders/Material.h"

namespace
{
void CopyHaloAndFlareSettings(const RenderSettings& settings)
{
    HaloAndFlareSettings& out = GetHaloAndFlareSettings();
    out.haloStrength = settings.GetHaloStrength();
    out.flareStrength = settings.GetFlareStrength();
    out.flareFadeSpeed = settings.GetFlareFadeSpeed();
    // Null when fog is disabled or its mode is off. The choice is made only here, so switching fog
    // on or off reaches this pointer at the next refresh, while density and distances are read
    // live by the function itself.
    out.fogAmount = settings.GetFogEnabled() && settings.GetFogMode() != kFogOff ? &RenderSettingsFogAmount : nullptr;
}

void RefreshLightsFromRenderSettings(int which)
{
    // The shared values are copied before the walk because the lights read them while refreshing.
    // Without settings the earlier values stay and the lights still refresh.
    if (const RenderSettings* settings = GetRenderSettingsIfExists())
        CopyHaloAndFlareSettings(*settings);
    // A light's refresh can drop it from the list; walk a copy.
    const std::vector<Light*> lights = GetLightList().GetLights();
    // A value of 1 passes (true, false), 2 passes (false, true), and any other value, such as 0,
    // passes true for both.
    for (Light* light : lights)
        light->RefreshHaloAndFlare(which != 2, which != 1);
}

void SetDefaultReflectionFromRenderSettings(InstanceID cubemap, float intensity)
{
    ReflectionProbeManager& probes = GetReflectionProbeManager();
    if (const RenderSettings* settings = GetRenderSettingsIfExists())
        probes.SetReflectionBounces(settings->GetReflectionBounces());
    probes.SetDefaultReflection(cubemap, intensity);
}

// No per-camera sky component is registered: every sky-clearing camera draws the
// current scene's skybox material, read at each render so a scene change applies.
Material* SkyboxFromRenderSettings(Camera&)
{
    const RenderSettings* settings = GetRenderSettingsIfExists();
    return settings ? static_cast<Material*>(settings->GetSkyboxMaterial()) : nullptr;
}
} // namespace

float RenderSettingsFogAmount(float distance)
{
    const RenderSettings* settings = GetRenderSettingsIfExists();
    if (!settings || !settings->GetFogEnabled())
        return 0.0f;
    float visible = 1.0f;
    switch (settings->GetFogMode())
    {
        case kFogLinear:
        {
            const float start = settings->GetLinearFogStart(), end = settings->GetLinearFogEnd();
            // With start 10 and end 110, distance 60 gives 50 / 100 = 0.5. Nearly equal ends would
            // divide by about zero, so they become a hard step at the end distance.
            visible = std::fabs(end - start) > 0.0001f ? (end - distance) / (end - start) : (distance < end ? 1.0f : 0.0f);
            break;
        }
        case kFogExponential: visible = std::exp(-settings->GetFogDensity() * distance); break;
        case kFogExponentialSquared:
        {
            const float d = settings->GetFogDensity() * distance;
            // Unary minus binds first, so this is exp(-(d * d)). With density 0.01, distance 50
            // gives d = 0.5 and a fog amount of about 0.22, against 0.39 in the plain exponential
            // mode.
            visible = std::exp(-d * d);
            break;
        }
        default: return 0.0f;
    }
    // Linear fog leaves 0..1 outside its range: at distance 5 the example above gives 1.05, which
    // the clamp turns into no fog.
    return 1.0f - std::clamp(visible, 0.0f, 1.0f);
}

void InstallRenderSettingsHooks()
{
    RenderSettingsHooks& hooks = GetRenderSettingsHooks();
    hooks.refreshLights = &RefreshLightsFromRenderSettings;
    hooks.setDefaultReflection = &SetDefaultReflectionFromRenderSettings;
    GetRenderLoopHooks().skyboxMaterial = &SkyboxFromRenderSettings;
}
