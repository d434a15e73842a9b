// What applying the render settings hands on: the halo and flare settings with
// their fog, and the reflection probes' default reflection and bounces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderSettingsHooks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Objects from CreateObjectFromCode go back through DestroyObject, not delete, so the unique_ptr
// in both tests needs this deleter. It also destroys the settings when an ASSERT leaves a test
// early.
struct DestroyHookedSettings
{
    void operator()(Object* o) const { DestroyObject(o); }
};
} // namespace

TEST(RenderSettingsHooks, ApplyingTheSettingsFeedsHalosFlaresFogAndTheReflectionProbes)
{
    InitBuiltinShaderParamNames();
    ShaderTestDevice device;
    // Both getters return references to state shared by the whole process. The copies taken here
    // are written back at the end, or later tests would run with these hooks and halo values.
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

    // No Apply follows, so RenderSettingsFogAmount has to follow the current manager's fog by
    // itself. Density 0.1 at distance 10 gives 1 - exp(-0.1 * 10), about 0.632.
    settings->SetFog(true, kFogExponential, 0.0f, 10.0f, 0.1f);
    EXPECT_NEAR(RenderSettingsFogAmount(10.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    // With fog off, Apply hands on a null function rather than one returning 0, so code that uses
    // fogAmount must test it before calling.
    settings->SetFog(false, kFogLinear, 0.0f, 10.0f, 0.0f);
    settings->Apply();
    EXPECT_EQ(GetHaloAndFlareSettings().fogAmount, nullptr);

    GetRenderSettingsHooks() = savedHooks;
    GetHaloAndFlareSettings() = savedHalo;
    GetReflectionProbeManager().SetReflectionBounces(1);
    // The settings object is destroyed when the test's scope ends, so the manager slot is emptied
    // first and is not left pointing at it.
    SetManager(kRenderSettings, nullptr);
}

// A sky-clearing camera draws the current scene's skybox material: its clear
// leaves the colour to the sky, and a scene without one clears to the colour.
TEST(RenderSettingsHooks, TheScenesSkyboxMaterialIsTheSkyOfEverySkyClearingCamera)
{
    ShaderTestDevice device;
    const RenderSettingsHooks savedHooks = GetRenderSettingsHooks();
    const RenderLoopHooks savedLoop = GetRenderLoopHooks();
    std::unique_ptr<RenderSettings, DestroyHookedSettings> settings(CreateObjectFromCode<RenderSettings>());
    InstallRenderSettingsHooks();
    ASSERT_NE(GetRenderLoopHooks().skyboxMaterial, nullptr);

    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* go = CreateGameObjectWithComponents("Sky camera", components);
    ASSERT_NE(go, nullptr);
    Camera& camera = *go->QueryComponent<Camera>();
    camera.SetClearFlags(kCameraClearSkybox);
    LogCapture quiet;   // the test shader has no programs for the device
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetScript(core::string("Shader \"Test/SceneSky\" { SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    Material* sky = Material::CreateMaterial(shader, 0);

    // Runs one clear and keeps the call's name and flags. The search starts at 6, just past the
    // space after "Clear", so the text is cut at the second space. If no clear was recorded the
    // result is empty.
    auto clearFlags = [&]() {
        device.ClearLog();
        camera.Clear(false);
        const std::vector<std::string> clears = device.Calls("Clear");
        return clears.empty() ? std::string() : clears[0].substr(0, clears[0].find(' ', 6));
    };
    // The pointer is fetched once, yet its answer changes from null to the sky below, because the
    // hook looks up the current render settings on each call.
    Material* (*const hook)(Camera&) = GetRenderLoopHooks().skyboxMaterial;
    EXPECT_EQ(hook(camera), nullptr);   // no render settings at all
    // 7 and 6 differ only in the lowest bit, the colour. Without a sky the camera clears colour
    // itself; with one, that bit is dropped.
    EXPECT_EQ(clearFlags(), "Clear flags=7");
    SetManager(kRenderSettings, settings.get());
    EXPECT_EQ(hook(camera), nullptr);   // settings without a sky
    settings->SetSkyboxMaterial(PPtr<Material>(sky));
    settings->Apply();
    EXPECT_EQ(hook(camera), sky);
    EXPECT_EQ(clearFlags(), "Clear flags=6");
    // The scene still has its sky here, so the full clear comes from the camera's own flags.
    camera.SetClearFlags(kCameraClearSolidColor);
    EXPECT_EQ(clearFlags(), "Clear flags=7");

    DestroyGameObjectHierarchy(*go);
    // The material goes before the shader it was created from.
    DestroyObject(sky);
    DestroyObject(shader);
    GetRenderSettingsHooks() = savedHooks;
    GetRenderLoopHooks() = savedLoop;
    SetManager(kRenderSettings, nullptr);
}
