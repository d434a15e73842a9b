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
    int32_t previousPass = 3;
};

class FisheyeEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/Fisheye";
    static constexpr const char* kIntensityProperty = "_Intensity";

    float bendX = 0.05f;
    float bendY = 0.05f;
    Ref<OrvanEngine::Shader> lensShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> lensMaterial;
};
} // namespace Game::ImageEffects
