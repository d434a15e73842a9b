/*
 * Declares the settings, shaders and materials of the bloom; the whole-number modes select shader
 * passes or code paths during rendering.
 */
#pragma once
// The bloom with its lens flares and light streaks: a bright pass at a quarter size,
// blurred and laid back over the frame by screen or by adding.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/Color.h"

namespace Game::ImageEffects
{
class BloomEffect : public CameraImageEffect
{
public:
    static constexpr const char* kBlendShaderName = "Hidden/ImageEffects/BloomBlend";
    static constexpr const char* kFlareShaderName = "Hidden/ImageEffects/BloomLensFlares";
    static constexpr const char* kBlurFlareShaderName = "Hidden/ImageEffects/BloomBlurAndFlares";
    static constexpr const char* kBrightShaderName = "Hidden/ImageEffects/BloomBright";
    static constexpr const char* kOffsetsProperty = "_Offsets";
    static constexpr const char* kThresholdProperty = "_Threshold";
    static constexpr const char* kIntensityProperty = "_Intensity";
    // Carries the flare mask in MaskStep and the source frame in the final blend, so it has to be
    // set again before each of these uses.
    static constexpr const char* kExtraProperty = "_ColorBuffer";
    static constexpr const char* kTintProperty = "_TintColor";
    static constexpr const char* kSaturationProperty = "_Saturation";
    static constexpr const char* kStretchProperty = "_StretchWidth";
    static constexpr const char* kFlareColourProperties[4] = {"_FlareColorA", "_FlareColorB", "_FlareColorC", "_FlareColorD"};

    int32_t presetLevel = 0;
    // Used directly as the pass index of the final blend when HDR is off.
    int32_t blendMode = 1;
    // 0 follows the source format and the camera, 1 asks for HDR, and any other value turns it
    // off.
    int32_t hdrMode = 0;
    // Worked out again whenever the effect renders, so a value set from outside does not last.
    bool useHdr = false;
    float spread = 2.5f;
    // Above 0 takes the high path: shader passes for the downsampling, all blur rounds gathered,
    // and a half-size step on the way up.
    int32_t qualityLevel = 1;
    float intensity = 0.5f;
    float threshold = 0.5f;
    OrvanEngine::Color thresholdColor = OrvanEngine::Color(1, 1, 1, 1);
    int32_t blurIterations = 2;
    // Each round is two blits; 0 or less leaves just the passes before the loop.
    int32_t streakIterations = 2;
    float streakAngle = 0.0f;
    // 0 gives lens flares, 1 gives streaks, and any other value gives streaks with flares on top.
    int32_t flareStyle = 1;
    float streakWidth = 2.5f;
    // At the default of 0 the whole flare and streak branch is skipped.
    float flareIntensity = 0.0f;
    float flareThreshold = 0.3f;
    float flareSaturation = 0.75f;
    OrvanEngine::Color flareTintA = OrvanEngine::Color(0.4f, 0.4f, 0.8f, 0.75f);
    OrvanEngine::Color flareTintB = OrvanEngine::Color(0.4f, 0.8f, 0.8f, 0.75f);
    OrvanEngine::Color flareTintC = OrvanEngine::Color(0.8f, 0.4f, 0.8f, 0.75f);
    OrvanEngine::Color flareTintD = OrvanEngine::Color(0.8f, 0.4f, 0.0f, 0.75f);
    Ref<OrvanEngine::Texture2D> flareMask;
    Ref<OrvanEngine::Shader> flareShader;
    Ref<OrvanEngine::Shader> blendShader;
    Ref<OrvanEngine::Shader> blurFlareShader;
    Ref<OrvanEngine::Shader> brightShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    void MaskStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to);
    void FlareStep(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to);
    void Streaks(const Ref<OrvanEngine::RenderTexture>& quarterA, const Ref<OrvanEngine::RenderTexture>& quarterC,
                 const Ref<OrvanEngine::RenderTexture>& flares, float aspect);

    Ref<OrvanEngine::Material> flareMaterial;
    Ref<OrvanEngine::Material> blendMaterial;
    Ref<OrvanEngine::Material> blurMaterial;
    Ref<OrvanEngine::Material> brightMaterial;
};
} // namespace Game::ImageEffects
