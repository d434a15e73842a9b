/*
 * Declares two contrast components built on different bases. UnsharpContrastEffect uses the
 * material and support handling of CameraImageEffect, while AdaptiveContrastEffect sits directly
 * on MonoBehaviour and brings its own shader check and material creation. The second also carries
 * state across frames, so switching it off discards what it has adapted to.
 */
#pragma once
// Camera effects that change the image's contrast: an unsharp mask against a
// blurred quarter-size copy, and a stretch towards limits that follow the image's
// measured luminance from frame to frame.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
// Remembers no picture between frames; what persists is its two materials, which OnDisable drops
// and PrepareResources asks for again.
class UnsharpContrastEffect : public CameraImageEffect
{
public:
    static constexpr const char* kCompositeShaderName = "Hidden/ImageEffects/ContrastComposite";
    static constexpr const char* kBlurShaderName = "Hidden/ImageEffects/SeparableBlur";
    static constexpr const char* kOffsetsProperty = "_Offsets";
    static constexpr const char* kBlurredProperty = "_BlurTex";
    static constexpr const char* kIntensityProperty = "_Intensity";
    static constexpr const char* kThresholdProperty = "_Threshold";

    float sharpenAmount = 0.5f;
    float sharpenCutoff = 0.0f;
    // Counted in texels of the quarter-size copy, so 1 spans about four pixels of the source.
    float maskSpread = 1.0f;
    Ref<OrvanEngine::Shader> maskBlurShader;
    Ref<OrvanEngine::Shader> compositeShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> blurMaterial;
    Ref<OrvanEngine::Material> compositeMaterial;
};

// Start checks support, OnEnable makes the targets and OnRenderImage makes the materials on
// demand. OnDisable undoes the last two.
class AdaptiveContrastEffect : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLuminanceShaderName = "Hidden/ImageEffects/ContrastStretchLuminance";
    static constexpr const char* kReductionShaderName = "Hidden/ImageEffects/ContrastStretchReduction";
    static constexpr const char* kAdaptationShaderName = "Hidden/ImageEffects/ContrastStretchAdaptation";
    static constexpr const char* kApplyShaderName = "Hidden/ImageEffects/ContrastStretchApply";
    static constexpr const char* kMeasuredProperty = "_CurTex";
    static constexpr const char* kParameterProperty = "_Parameter";
    static constexpr const char* kAdaptedProperty = "_AdaptTex";

    // The share of the remaining gap closed in a thirtieth of a second. Useful values lie from 0
    // to 1; at 1 a frame of any positive length jumps straight to the measured value.
    float adaptRate = 0.02f;
    // Sent with upperBound to the adaptation shader, so both act on the remembered value and not
    // on the final draw directly.
    float lowerBound = 0.2f;
    float upperBound = 0.6f;
    Ref<OrvanEngine::Shader> luminanceShader;
    Ref<OrvanEngine::Shader> halvingShader;
    Ref<OrvanEngine::Shader> adaptationShader;
    Ref<OrvanEngine::Shader> outputShader;

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // The share of the way to the measured value this frame: 1 - (1 - rate)^(30 dt), within 0.01..1.
    static float AdaptShare(float rate, float deltaTime);
    int32_t CurrentIndex() const { return currentIndex; }
    // The mask keeps the index inside the array: 2 gives target 0 and 3 gives target 1.
    Ref<OrvanEngine::RenderTexture> AdaptationTarget(int32_t index) const { return adaptTargets[index & 1]; }

private:
    // The slot is taken by reference because a new material is stored in it.
    Ref<OrvanEngine::Material> MaterialOf(const Ref<OrvanEngine::Shader>& shader, Ref<OrvanEngine::Material>& slot);
    // Every shader present and supported; otherwise names the first that is not.
    bool ShadersReady();
    void Adapt(const Ref<OrvanEngine::RenderTexture>& measured);

    Ref<OrvanEngine::RenderTexture> adaptTargets[2];
    // The target written last. Adapt moves it on before drawing, so the first frame writes target
    // 1.
    int32_t currentIndex = 0;
    Ref<OrvanEngine::Material> luminanceMaterial;
    Ref<OrvanEngine::Material> halvingMaterial;
    Ref<OrvanEngine::Material> adaptationMaterial;
    Ref<OrvanEngine::Material> outputMaterial;
};
} // namespace Game::ImageEffects
