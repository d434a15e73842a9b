#pragma once
// A lens blur that grows away from a sharp band across the image or a circle at its centre.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
class TiltShiftEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/TiltShift";
    static constexpr const char* kBlurSizeProperty = "_BlurSize";
    static constexpr const char* kBlurAreaProperty = "_BlurArea";
    static constexpr const char* kBlurredProperty = "_Blurred";

    int32_t variant = 0;
    int32_t passQuality = 1;
    float focusBand = 1.0f;
    float blurLimit = 5.0f;
    int32_t reduceSteps = 0;
    Ref<OrvanEngine::Shader> tiltShiftShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> tiltShiftMaterial;
};
} // namespace Game::ImageEffects
