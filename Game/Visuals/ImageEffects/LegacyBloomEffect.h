#pragma once
// The older bloom with its lens flares: a bright pass at a quarter size, separable blurs
// of growing spread, optional flares or streaks, laid back over the frame.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/Color.h"

namespace Game::ImageEffects
{
class LegacyBloomEffect : public CameraImageEffect
{
public:
    static constexpr const char* kFlareShaderName = "Hidden/ImageEffects/BloomLensFlares";
    static constexpr const char* kVignetteShaderName = "Hidden/ImageEffects/LegacyBloomVignette";
    static constexpr const char* kSeparableBlurShaderName = "Hidden/ImageEffects/SeparableBlur";
    static constexpr const char* kAddShaderName = "Hidden/ImageEffects/LegacyBloomAdd";
    static constexpr const char* kBlendShaderName = "Hidden/ImageEffects/BloomBlend";
    static constexpr const char* kStreakShaderName = "Hidden/ImageEffects/BloomBlurAndFlares";
    static constexpr const char* kBrightShaderName = "Hidden/ImageEffects/LegacyBloomBright";

    int32_t presetLevel = 0;
    int32_t blendMode = 1;
    int32_t hdrMode = 0;
    bool useHdr = false;
    float spread = 1.5f;
    float maskStrength = 0.5f;
    float intensity = 1.0f;
    float threshold = 0.5f;
    int32_t blurIterations = 2;
    bool flaresEnabled = false;
    int32_t streakIterations = 2;
    int32_t flareStyle = 1;
    float streakWidth = 3.5f;
    float flareIntensity = 1.0f;
    float flareThreshold = 0.3f;
    OrvanEngine::Color flareTintA = OrvanEngine::Color(0.4f, 0.4f, 0.8f, 0.75f);
    OrvanEngine::Color flareTintB = OrvanEngine::Color(0.4f, 0.8f, 0.8f, 0.75f);
    OrvanEngine::Color flareTintC = OrvanEngine::Color(0.8f, 0.4f, 0.8f, 0.75f);
    OrvanEngine::Color flareTintD = OrvanEngine::Color(0.8f, 0.4f, 0.0f, 0.75f);
    Ref<OrvanEngine::Texture2D> flareMask;
    Ref<OrvanEngine::Shader> flareShader;
    Ref<OrvanEngine::Shader> vignetteShader;
    Ref<OrvanEngine::Shader> separableBlurShader;
    Ref<OrvanEngine::Shader> addShader;
    Ref<OrvanEngine::Shader> blendShader;
    Ref<OrvanEngine::Shader> streakShader;
    Ref<OrvanEngine::Shader> brightShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // The bright pass's threshold vector: (t, the scale to the full range); a threshold of 1 or more
    // without high range would divide by zero, so the divisor stays at 1/1000 at least.
    static OrvanEngine::Vector4 BrightThreshold(float t, bool highRange);

private:
    void BrightStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, float t, float mask);
    void MaskStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, float amount);
    void FlareStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to);

    Ref<OrvanEngine::Material> flareMaterial;
    Ref<OrvanEngine::Material> vignetteMaterial;
    Ref<OrvanEngine::Material> separableBlurMaterial;
    Ref<OrvanEngine::Material> addMaterial;
    Ref<OrvanEngine::Material> blendMaterial;
    Ref<OrvanEngine::Material> streakMaterial;
    Ref<OrvanEngine::Material> brightMaterial;
};
} // namespace Game::ImageEffects
