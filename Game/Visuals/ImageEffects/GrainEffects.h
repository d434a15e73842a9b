/*
 * Declares two full-screen effects as components with public settings and private cached state.
 * The first builds on the shared image-effect base, whose Start calls PrepareResources; its grid
 * drawing is static, so the source, target, material and noise all have to be passed in. The
 * second stands on its own, with its own start-up and material getter, and keeps a fallback flag
 * and scratch state between frames.
 */
#pragma once
// Camera effects that lay noise over the image: a filmic grain drawn by a grid of randomly
// shifted cells, and an old-film grain with scratches.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/Vector3.h"

namespace Game::ImageEffects
{
class FilmicGrainEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/FilmicGrain";
    static constexpr const char* kComputeShaderName = "Hidden/ImageEffects/FilmicGrainFrame";
    static constexpr float kTileAmount = 64.0f;

    float grainGain = 0.25f;
    float baseAmount = 0.5f;
    float shadowAmount = 1.0f;
    float highlightAmount = 1.0f;
    float midLevel = 0.2f;
    bool grainByCompute = false;
    float grainSoftness = 0.0f;
    bool greyOnly = false;
    OrvanEngine::Vector3 channelAmounts = OrvanEngine::Vector3(1, 1, 1);
    OrvanEngine::Vector3 channelTiling = OrvanEngine::Vector3(64, 64, 64);
    float greyTiling = 64.0f;
    int32_t grainFilter = 1;
    Ref<OrvanEngine::Texture2D> noiseTexture;
    Ref<OrvanEngine::Shader> noiseShader;
    Ref<OrvanEngine::Shader> computeNoiseShader;

    void Awake();
    // The inherited Start calls this, and the base version would only warn and return the current
    // flag.
    bool PrepareResources() override;
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
    static void DrawNoiseQuadGrid(const Ref<OrvanEngine::RenderTexture>& source, const Ref<OrvanEngine::RenderTexture>& destination,
                                  const Ref<OrvanEngine::Material>& material, const Ref<OrvanEngine::Texture2D>& noise, int32_t pass);
    // The grid's cell size in screen units for a source of that size: 64 cells across, square on the screen.
    static void GridSteps(int32_t width, int32_t height, float& stepX, float& stepY);

private:
    Ref<OrvanEngine::Material> noiseMaterial;
    Ref<OrvanEngine::Material> computeNoiseMaterial;
};

// Derives straight from MonoBehaviour, so TestSupport, MaterialFor and the supported flag of
// CameraImageEffect do not exist here; support and material handling must come from the class's
// own methods.
class NoiseAndScratchesEffect : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kColourShaderName = "Hidden/ImageEffects/NoiseAndGrain";
    static constexpr const char* kLumaShaderName = "Hidden/ImageEffects/NoiseAndGrainColour";

    bool greyOnly = true;
    float grainLow = 0.1f;
    float grainHigh = 0.2f;
    float grainScale = 2.0f;
    float scratchLow = 0.05f;
    float scratchHigh = 0.25f;
    float scratchRate = 10.0f;
    float scratchWobble = 0.01f;
    Ref<OrvanEngine::Texture> grainTexture;
    Ref<OrvanEngine::Texture> scratchTexture;
    Ref<OrvanEngine::Shader> colourShader;
    Ref<OrvanEngine::Shader> lumaShader;

    void Awake();
    void Start();
    Ref<OrvanEngine::Material> GetMaterial();
    void OnDisable();
    void ClampSettings();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
    // Lets other code read the flag but not set it; it is false until a member function changes
    // it.
    bool UsesColourFallback() const { return rgbFallback; }

private:
    bool rgbFallback = false;
    Ref<OrvanEngine::Material> colourMaterial;
    Ref<OrvanEngine::Material> lumaMaterial;
    // These three are members rather than locals so that they carry over from one frame to the
    // next; all start at zero.
    float scratchCountdown = 0.0f;
    float scratchShiftX = 0.0f;
    float scratchShiftY = 0.0f;
};
} // namespace Game::ImageEffects
