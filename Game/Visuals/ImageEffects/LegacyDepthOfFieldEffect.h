#pragma once
// The older depth of field: the blur amount by depth in alpha, medium and low blurred copies
// composed behind (and optionally before) the focal plane, with sprites drawn as a grid of quads.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Transform.h"

namespace Game::ImageEffects
{
// Meshes of one quad per low-resolution pixel, all four corners at the pixel, shared by every
// instance; no mesh holds more than 10,833 quads.
class QuadMeshCache
{
public:
    static constexpr int32_t kQuadsPerMesh = 10833;

    static bool IsComplete();
    static void Clear();
    static Ref<OrvanEngine::Array<Ref<OrvanEngine::Mesh>>> MeshesFor(int32_t width, int32_t height);
    static Ref<OrvanEngine::Mesh> BuildMesh(int32_t quadCount, int32_t firstQuad, int32_t width, int32_t height);
};

class LegacyDepthOfFieldEffect : public CameraImageEffect
{
public:
    static constexpr const char* kFocusShaderName = "Hidden/ImageEffects/DepthOfFieldLegacy";
    static constexpr const char* kBlurShaderName = "Hidden/ImageEffects/DepthOfFieldLegacyBlur";
    static constexpr const char* kSpriteShaderName = "Hidden/ImageEffects/DepthOfFieldLegacySprites";
    static constexpr const char* kCurveProperty = "_CurveParams";
    static constexpr const char* kExtrusionProperty = "_ForegroundBlurExtrude";
    static constexpr const char* kInverseSizeProperty = "_InvRenderTargetSize";
    static constexpr const char* kOffsetsProperty = "_Offsets";
    static constexpr const char* kThresholdProperty = "_Threshhold";
    static constexpr const char* kLowTapProperty = "_TapLow";
    static constexpr const char* kMediumTapProperty = "_TapMedium";
    static constexpr const char* kHighTapProperty = "_TapHigh";
    static constexpr const char* kLowBackgroundProperty = "_TapLowBackground";
    static constexpr const char* kLowForegroundProperty = "_TapLowForeground";
    static constexpr const char* kSourceProperty = "_Source";
    static constexpr const char* kArScaleProperty = "_ArScale";
    static constexpr const char* kIntensityProperty = "_Intensity";
    static constexpr int32_t kDownsamplePass = 6;
    static constexpr float kSpriteBlurFactor = 2.0f;

    int32_t coverage = 1;
    int32_t workScale = 4;
    bool simpleMode = true;
    float focusPoint = 1.0f;
    float focusSoftness = 0.5f;
    float planeDistance = 0.0f;
    float nearCurveSetting = 1.0f;
    float farCurveSetting = 1.0f;
    Ref<OrvanEngine::Transform> focusObject;
    float sharpDepth = 0.0f;
    int32_t blurPasses = 2;
    float blurSpreadLimit = 1.75f;
    float foregroundExtrusion = 1.15f;
    Ref<OrvanEngine::Shader> focusBlurShader;
    Ref<OrvanEngine::Shader> focusShader;
    bool showAreas = false;
    int32_t spriteTargets = 1;
    bool useSprites = false;
    bool spritesSupported = true;
    Ref<OrvanEngine::Shader> spriteShader;
    Ref<OrvanEngine::Texture2D> spriteTexture;
    float spriteSize = 2.4f;
    float spriteStrength = 0.15f;
    float spriteContrastCut = 0.1f;
    float spriteLuminanceCut = 0.55f;
    int32_t spriteDivider = 1;

    void Awake();
    bool PrepareResources() override;
    void MakeMaterials();
    void OnEnable();
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // The medium and low work textures' dividers for a work scale.
    static void Dividers(int32_t scale, int32_t& divider, int32_t& lowDivider);
    float FocalDistanceNow() const { return focalDistance; }
    float NearCurve() const { return nearCurve; }
    float FarCurve() const { return farCurve; }

private:
    float FocalDistance(float worldDistance) const;
    void TakeWorkTextures(bool foregroundWanted, const Ref<OrvanEngine::RenderTexture>& source, int32_t divider, int32_t lowDivider);
    void Shrink(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to);
    void SeparableBlur(Ref<OrvanEngine::RenderTexture> from, const Ref<OrvanEngine::RenderTexture>& to, int32_t iterations, int32_t pass, float spread);
    void BlurForeground(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, int32_t iterations, int32_t pass, float spread);
    void FourWayBlur(const Ref<OrvanEngine::RenderTexture>& from, const Ref<OrvanEngine::RenderTexture>& to, int32_t pass, float spread,
                     const Ref<OrvanEngine::RenderTexture>& t);
    void DrawSprites(const Ref<OrvanEngine::RenderTexture>& info, const Ref<OrvanEngine::RenderTexture>& work, const Ref<OrvanEngine::RenderTexture>& target);
    void ReturnWorkTextures();

    Ref<OrvanEngine::Material> blurMaterial;
    Ref<OrvanEngine::Material> dofMaterial;
    Ref<OrvanEngine::Material> spriteMaterial;
    float nearCurve = 2.0f;
    float farCurve = 2.0f;
    float focalDistance = 0.1f;
    float aspect = 1.25f;
    float baseStep = 1.0f / 512.0f;
    Ref<OrvanEngine::RenderTexture> foreground, medium, finalDefocus, low, spriteSource, secondSpriteSource;
};
} // namespace Game::ImageEffects
