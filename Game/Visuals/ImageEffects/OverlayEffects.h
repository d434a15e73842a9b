#pragma once
// Camera effects that lay a texture over the image.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
// One full-screen pass per blend: add, screen, multiply, overlay, alpha blend.
class ScreenOverlayEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/BlendModesOverlay";
    static constexpr const char* kTransformProperty = "_UV_Transform";
    static constexpr const char* kIntensityProperty = "_Intensity";
    static constexpr const char* kOverlayProperty = "_Overlay";

    int32_t overlayBlend = 3;
    float strength = 1.0f;
    Ref<OrvanEngine::Texture2D> overlayTexture;
    Ref<OrvanEngine::Shader> overlayShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> overlayMaterial;
};
} // namespace Game::ImageEffects
