#pragma once
// Camera effects that read the camera's depth: the global fog, by distance and by height.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
class GlobalFogEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/GlobalFog";
    static constexpr const char* kCornersProperty = "_FrustumCornersWS";
    static constexpr const char* kCameraProperty = "_CameraWS";
    static constexpr const char* kHeightProperty = "_HeightParams";
    static constexpr const char* kDistanceProperty = "_DistanceParams";
    static constexpr const char* kSceneFogProperty = "_SceneFogParams";
    static constexpr const char* kSceneModeProperty = "_SceneFogMode";
    static constexpr const char* kColourProperty = "_FogColor";

    bool useDistanceFog = true;
    bool radialFogDistance = false;
    bool useHeightFog = true;
    float fogTopY = 1.0f;
    float heightFalloff = 2.0f;
    float fogOffset = 0.0f;
    Ref<OrvanEngine::Shader> fogShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
    // One quad over the destination, its corners' z the rows of the corner rays.
    static void DrawFogQuad(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                            const Ref<OrvanEngine::Material>& material, int32_t pass);

    // The scene-fog vector for a mode, density, start and end (as the shader reads them).
    static OrvanEngine::Vector4 SceneFogParameters(int32_t mode, float density, float start, float end);

private:
    Ref<OrvanEngine::Material> fogMaterial;
};
} // namespace Game::ImageEffects
