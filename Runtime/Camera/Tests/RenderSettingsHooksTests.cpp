// What applying the render settings hands on: the halo and flare settings with
// their fog, and the reflection probes' default reflection and bounces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderSettingsHooks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
struct DestroyHookedSettings
{
    void operator()(Object* o) const { DestroyObject(o); }
};
} // namespace

TEST(RenderSettingsHooks, ApplyingTheSettingsFeedsHalosFlaresFogAndTheReflectionProbes)
{
    InitBuiltinShaderParamNames();
    ShaderTestDevice device;
    const RenderSettingsHooks savedHooks = GetRenderSettingsHooks();
    const HaloAndFlareSettings savedHalo = GetHaloAndFlareSettings();
    std::unique_ptr<RenderSettings, DestroyHookedSettings> settings(CreateObjectFromCode<RenderSettings>());
    SetManager(kRenderSettings, settings.get());
    InstallRenderSettingsHooks();

    settings->SetHaloStrength(0.8f);
    settings->SetReflectionBounces(3);
    settings->SetReflectionIntensity(0.5f);
    settings->SetFog(true, kFogLinear, 0.0f, 10.0f, 0.0f);
    settings->Apply();
    const HaloAndFlareSettings& halo = GetHaloAndFlareSettings();
    EXPECT_FLOAT_EQ(halo.haloStrength, 0.8f);
    EXPECT_FLOAT_EQ(halo.flareStrength, settings->GetFlareStrength());
    EXPECT_FLOAT_EQ(halo.flareFadeSpeed, settings->GetFlareFadeSpeed());
    ASSERT_NE(halo.fogAmount, nullptr);
    // Linear fog from 0 to 10: half way is half fogged, past the end all.
    EXPECT_FLOAT_EQ(halo.fogAmount(5.0f), 0.5f);
    EXPECT_FLOAT_EQ(halo.fogAmount(20.0f), 1.0f);
    EXPECT_EQ(GetReflectionProbeManager().GetReflectionBounces(), 3);

    settings->SetFog(true, kFogExponential, 0.0f, 10.0f, 0.1f);
    EXPECT_NEAR(RenderSettingsFogAmount(10.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    settings->SetFog(false, kFogLinear, 0.0f, 10.0f, 0.0f);
    settings->Apply();
    EXPECT_EQ(GetHaloAndFlareSettings().fogAmount, nullptr);

    GetRenderSettingsHooks() = savedHooks;
    GetHaloAndFlareSettings() = savedHalo;
    GetReflectionProbeManager().SetReflectionBounces(1);
    SetManager(kRenderSettings, nullptr);
}
