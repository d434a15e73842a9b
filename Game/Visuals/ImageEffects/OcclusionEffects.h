#pragma once
// Screen-space ambient occlusion from the camera's depth: the obscurance on the effect
// base, and the occlusion with its own support test.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
class AmbientObscuranceEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/AmbientObscurance";

    float strength = 0.5f;
    float extent = 0.2f;
    int32_t blurPassCount = 1;
    float blurStep = 1.25f;
    int32_t reduceSteps = 0;
    Ref<OrvanEngine::Texture2D> jitterTexture;
    Ref<OrvanEngine::Shader> occlusionShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> occlusionMaterial;
};

class AmbientOcclusionEffect : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/AmbientOcclusion";

    float extent = 0.4f;
    int32_t sampleSet = 1;
    float occlusionStrength = 1.5f;
    int32_t softenAmount = 2;
    int32_t sizeDivisor = 2;
    float occlusionFalloff = 1.0f;
    float depthBias = 0.01f;
    Ref<OrvanEngine::Shader> occlusionShader;
    Ref<OrvanEngine::Texture2D> jitterTexture;

    static Ref<OrvanEngine::Material> CreateMaterial(const Ref<OrvanEngine::Shader>& shader);
    static void DestroyMaterial(const Ref<OrvanEngine::Material>& material);
    void Awake();
    void OnDisable();
    void Start();
    void CreateMaterials();
    void OnEnable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
    bool IsSupported() const { return supported; }

private:
    Ref<OrvanEngine::Material> occlusionMaterial;
    bool supported = false;
};
} // namespace Game::ImageEffects
