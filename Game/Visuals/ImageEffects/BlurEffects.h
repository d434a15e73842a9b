#pragma once
// Camera effects that spread the image: the glows that add a blurred bright pass
// back over the frame, and the whole-image blurs.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
// A bright pass at a quarter (or half) size, blurred a few times and added back.
class FastBloomEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/FastBloom";
    static constexpr const char* kParameterProperty = "_Parameter";
    static constexpr const char* kBloomProperty = "_Bloom";

    float cutoff = 0.25f;
    float strength = 0.75f;
    float stepScale = 1.0f;
    int32_t fineScale = 0;
    int32_t iterationCount = 1;
    int32_t passSet = 0;
    Ref<OrvanEngine::Shader> glowShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> glowMaterial;
};

// A separable blur at the image's size shrunk by a power of two.
class FastBlurEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/FastBlur";
    static constexpr const char* kParameterProperty = "_Parameter";

    int32_t shrinkShift = 1;
    float stepScale = 3.0f;
    int32_t iterationCount = 2;
    int32_t passSet = 0;
    Ref<OrvanEngine::Shader> separableShader;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> separableMaterial;
};

// A cone of four-tap passes at quarter size. Every instance draws with one material,
// made from the shader of whichever asks first; disabling any of them drops it for all.
class BlurEffect : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/BlurCone";

    int32_t conePasses = 3;
    float coneGrowth = 0.6f;
    Ref<OrvanEngine::Shader> coneShader;

    void Awake();
    void Start();
    void OnDisable();
    Ref<OrvanEngine::Material> GetMaterial();
    void ConeStep(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination, int32_t iteration);
    void DownsampleStep(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination);
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // The material every instance shares (none until one asks); for checks.
    static Ref<OrvanEngine::Material> SharedMaterial();
};

void RegisterBlurEffectClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::ImageEffects
