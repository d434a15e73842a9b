/*
 * Declares three camera effects with the same outline: public settings and shader fields, and
 * private materials that live from PrepareResources to OnDisable. The settings are read again for
 * each image drawn, so a change shows in the next one without a restart.
 */
#pragma once
// Camera effects of one material over the whole image: edges from depth, normals or
// colour, and a fisheye lens bend.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/Color.h"

namespace Game::ImageEffects
{
class EdgeDetectEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/EdgeDetect";
    static constexpr const char* kSensitivityProperty = "_Sensitivity";
    static constexpr const char* kFadeProperty = "_BgFade";
    static constexpr const char* kDistanceProperty = "_SampleDistance";
    static constexpr const char* kBackgroundProperty = "_BgColor";
    static constexpr const char* kExponentProperty = "_Exponent";
    static constexpr const char* kThresholdProperty = "_Threshold";

    // Used directly as the shader pass number, valid from 0 to 4. Passes 0 and 1 ask the camera
    // for depth with normals, 2 and 3 for depth alone, 4 for neither.
    int32_t edgePass = 3;
    float depthWeight = 1.0f;
    float normalWeight = 1.0f;
    float colorCutoff = 0.2f;
    float edgePower = 1.0f;
    float tapDistance = 1.0f;
    float backgroundFade = 0.0f;
    OrvanEngine::Color backgroundColor = OrvanEngine::Color(1, 1, 1, 1);
    Ref<OrvanEngine::Shader> edgeShader;

    void Awake();
    void Start();
    void OnEnable();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    // Adds the depth texture the pass reads to the camera's; never clears a bit.
    void SetCameraFlags();

    Ref<OrvanEngine::Material> edgeMaterial;
    // The pass last seen by PrepareResources. It starts at the same number as edgePass, so the two
    // defaults should be changed together.
    int32_t previousPass = 3;
};

// Darkens creases: where the full-size depth lies behind a blurred half-size copy of itself.
class CreaseShadeEffect : public CameraImageEffect
{
public:
    static constexpr const char* kBlurShaderName = "Hidden/ImageEffects/SeparableBlur";
    static constexpr const char* kDepthShaderName = "Hidden/ImageEffects/CreaseDepthFetch";
    static constexpr const char* kApplyShaderName = "Hidden/ImageEffects/CreaseApply";

    float creaseStrength = 0.5f;
    // Each pass costs two draws and two half-size temporary targets; zero or less skips the blur.
    int32_t depthBlurPasses = 1;
    // Counted in 1/512ths of the image height, so the blur looks equally wide at different
    // resolutions.
    float depthBlurStep = 1.0f;
    Ref<OrvanEngine::Shader> blurShader;
    Ref<OrvanEngine::Shader> depthFetchShader;
    Ref<OrvanEngine::Shader> creaseApplyShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> blurMaterial;
    Ref<OrvanEngine::Material> depthFetchMaterial;
    Ref<OrvanEngine::Material> creaseApplyMaterial;
};

class FisheyeEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/Fisheye";
    static constexpr const char* kIntensityProperty = "_Intensity";

    // A strength of 0 on an axis sends 0 to the shader for that axis.
    float bendX = 0.05f;
    float bendY = 0.05f;
    Ref<OrvanEngine::Shader> lensShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    // Dropped in OnDisable and obtained again by PrepareResources at the next image.
    Ref<OrvanEngine::Material> lensMaterial;
};
} // namespace Game::ImageEffects
