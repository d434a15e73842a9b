#pragma once
// Light shafts radiating from the sun's place on the screen, blurred out of a mask of the bright sky.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Transform.h"

namespace Game::ImageEffects
{
class SunShaftsEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/SunShafts";
    static constexpr const char* kClearShaderName = "Hidden/ImageEffects/SunShaftsClear";
    static constexpr const char* kBlurRadiusProperty = "_BlurRadius4";
    static constexpr const char* kSunPositionProperty = "_SunPosition";
    static constexpr const char* kThresholdProperty = "_SunThreshold";
    static constexpr const char* kSunColourProperty = "_SunColor";
    static constexpr const char* kShaftsProperty = "_ColorBuffer";
    static constexpr const char* kSkyProperty = "_Skybox";

    int32_t shaftResolution = 1;
    int32_t shaftBlend = 0;
    Ref<OrvanEngine::Transform> sunAnchor;
    int32_t radialPasses = 2;
    OrvanEngine::Color shaftColor = OrvanEngine::Color(1, 1, 1, 1);
    OrvanEngine::Color shaftThreshold = OrvanEngine::Color(0.87f, 0.74f, 0.65f, 1.0f);
    float shaftBlurRadius = 2.5f;
    float shaftStrength = 1.15f;
    float shaftMaxRadius = 0.75f;
    bool depthMasked = true;
    Ref<OrvanEngine::Shader> shaftShader;
    Ref<OrvanEngine::Shader> clearShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // The work size's divider for a resolution choice: 1 halves, 2 keeps the size, anything else quarters.
    static int32_t Divider(int32_t resolution) { return resolution == 1 ? 2 : resolution == 2 ? 1 : 4; }

private:
    Ref<OrvanEngine::Material> shaftMaterial;
    Ref<OrvanEngine::Material> clearMaterial;
};
} // namespace Game::ImageEffects
