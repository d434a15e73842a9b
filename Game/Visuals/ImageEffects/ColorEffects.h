/*
 * Declares camera components that recolour or bend the picture, each drawing from a source to a
 * destination in OnRenderImage. They fall into two families: those on ShaderImageEffect name one
 * shader and add at most a few plain settings, while those on CameraImageEffect carry their own
 * shader fields and private materials and override PrepareResources. Settings are public fields
 * with defaults, and the materials stay private. The string constants name shaders and their
 * inputs, so a changed string has to be matched on the shader's side.
 */
#pragma once
// Camera effects that turn the image's colours: the one-shader grey ramp and
// sepia tone, the display-range tonemapping and the vignette with its fringes.
#include <cstdint>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Color.h"

namespace Game::ImageEffects
{
// Declares no material of its own, so whatever it draws with comes from ShaderImageEffect. The
// settings are just a ramp and a shift along with it.
class GrayscaleEffect : public ShaderImageEffect
{
public:
    static constexpr const char* kRampProperty = "_RampTex";
    static constexpr const char* kRampOffsetProperty = "_RampOffset";
    static constexpr const char* kUseRampProperty = "_UseRamp";
    static constexpr const char* kShaderName = "Hidden/ImageEffects/Grayscale";
    // Starts as a null reference, because a Ref without an initialiser is empty until something
    // assigns it.
    Ref<OrvanEngine::Texture> greyRamp;
    float rampShift = 0.0f;

    void Awake();

    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
};

// Has no settings at all, so its look rests on the shader named here.
class SepiaToneEffect : public ShaderImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/SepiaTone";
    void Awake();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
};

// Twists the image round a pivot; the vortex differs only in its shader and radius.
class TwirlEffect : public ShaderImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/Twirl";
    OrvanEngine::Vector2 extent = OrvanEngine::Vector2(0.3f, 0.3f);
    float twistDegrees = 50.0f;
    OrvanEngine::Vector2 pivot = OrvanEngine::Vector2(0.5f, 0.5f);

    void Awake();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
};

// Repeats TwirlEffect's fields under the same names, with a default extent of 0.4 in place of 0.3.
// The two classes share nothing beyond ShaderImageEffect, so a field added to one has to be added
// to the other by hand.
class VortexEffect : public ShaderImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/Vortex";
    OrvanEngine::Vector2 extent = OrvanEngine::Vector2(0.4f, 0.4f);
    float twistDegrees = 50.0f;
    OrvanEngine::Vector2 pivot = OrvanEngine::Vector2(0.5f, 0.5f);

    void Awake();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
};

// Holds a curve texture, a material and a history target between frames, which is why it overrides
// PrepareResources and has an OnDisable, unlike the one-shader effects above.
class TonemappingEffect : public CameraImageEffect
{
public:
    static constexpr const char* kExposureProperty = "_ExposureAdjustment";
    static constexpr const char* kRangeScaleProperty = "_RangeScale";
    static constexpr const char* kCurveProperty = "_Curve";
    static constexpr const char* kAdaptionSpeedProperty = "_AdaptionSpeed";
    static constexpr const char* kParametersProperty = "_HdrParams";
    static constexpr const char* kAdaptedProperty = "_SmallTex";
    static constexpr const char* kShaderName = "Hidden/ImageEffects/Tonemapping";

    int32_t operatorKind = 3;
    // Passed to PyramidLevels as a side, the default of 256 gives 8 levels. A side of 255 would
    // give 7, because the conversion to int drops the fraction of 7.99, so powers of two make full
    // use of the size.
    int32_t adaptTargetSize = 256;
    // Null by default, so code that reads the curve has to cope with none having been set.
    Ref<OrvanEngine::AnimationCurve> userCurve;
    float exposure = 1.5f;
    float keyValue = 0.4f;
    float whitePoint = 2.0f;
    float adaptSpeed = 1.5f;
    Ref<OrvanEngine::Shader> tonemapShader;
    int32_t luminanceFormat = 2;

    void Awake();
    bool PrepareResources() override;
    float BakeCurve();
    void OnDisable();
    bool EnsureHistoryTarget();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // The pyramid's depth for a square of that side: int(log2(side)).
    static int32_t PyramidLevels(int32_t side);

private:
    Ref<OrvanEngine::Texture2D> curveTexture;
    Ref<OrvanEngine::Material> tonemapMaterial;
    // A member and not a per-frame temporary, so what is drawn into it can still be read on the
    // next frame.
    Ref<OrvanEngine::RenderTexture> luminanceHistory;
};

// Works with three shaders, each paired by name with a private material below. Adding a further
// shader means adding the shader field, its name constant and its material together.
class VignetteEffect : public CameraImageEffect
{
public:
    static constexpr const char* kIntensityProperty = "_Intensity";
    static constexpr const char* kBlurProperty = "_Blur";
    static constexpr const char* kBlurredProperty = "_VignetteTex";
    static constexpr const char* kOffsetsProperty = "_Offsets";
    static constexpr const char* kLateralProperty = "_ChromaticAberration";
    static constexpr const char* kAxialProperty = "_AxialAberration";
    static constexpr const char* kBlurDistanceProperty = "_BlurDistance";
    static constexpr const char* kLuminanceProperty = "_Luminance";
    static constexpr const char* kVignetteShaderName = "Hidden/ImageEffects/Vignette";
    // The same shader name as UnsharpContrastEffect::kBlurShaderName, and "_Offsets" is shared
    // with it too, so a change to that shader's name or inputs touches both effects.
    static constexpr const char* kEdgeBlurShaderName = "Hidden/ImageEffects/SeparableBlur";
    static constexpr const char* kFringeShaderName = "Hidden/ImageEffects/ChromaticAberration";

    // A plain integer with no named values in this class, so scenes and code have to agree on the
    // numbers.
    int32_t variant = 0;
    float strength = 0.375f;
    float colourFringe = 0.2f;
    float axialFringe = 0.5f;
    float softenAmount = 0.0f;
    float edgeBlurSpread = 0.75f;
    float fringeLumaWeight = 0.25f;
    float edgeBlurDistance = 2.5f;
    Ref<OrvanEngine::Shader> vignetteShader;
    Ref<OrvanEngine::Shader> edgeBlurShader;
    Ref<OrvanEngine::Shader> fringeShader;

    void Awake();
    bool PrepareResources() override;
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);
    void OnDisable();

private:
    Ref<OrvanEngine::Material> vignetteMaterial;
    Ref<OrvanEngine::Material> edgeBlurMaterial;
    Ref<OrvanEngine::Material> fringeMaterial;
};

// Keeps curves as editable settings and textures as their built form. The textures do not change
// by themselves when a curve does: RebuildTables has to run again.
class CurvesColorEffect : public CameraImageEffect
{
public:
    static constexpr const char* kSimpleShaderName = "Hidden/ImageEffects/ColorCorrectionCurvesSimple";
    static constexpr const char* kAdvancedShaderName = "Hidden/ImageEffects/ColorCorrectionCurves";
    static constexpr const char* kSelectiveShaderName = "Hidden/ImageEffects/ColorCorrectionSelective";
    static constexpr const char* kChannelsProperty = "_RgbTex";
    static constexpr const char* kDepthChannelsProperty = "_RgbDepthTex";
    static constexpr const char* kDepthProperty = "_ZCurve";
    static constexpr const char* kSaturationProperty = "_Saturation";
    static constexpr const char* kFromProperty = "_SelColor";
    static constexpr const char* kToProperty = "_TargetColor";

    // The one constructor declared in this header. The seven curve fields have no initialisers, so
    // any curve that is to exist from the start has to be made here.
    CurvesColorEffect();

    Ref<OrvanEngine::AnimationCurve> redCurve;
    Ref<OrvanEngine::AnimationCurve> greenCurve;
    Ref<OrvanEngine::AnimationCurve> blueCurve;
    bool useDepth = false;
    Ref<OrvanEngine::AnimationCurve> depthCurve;
    Ref<OrvanEngine::AnimationCurve> depthRedCurve;
    Ref<OrvanEngine::AnimationCurve> depthGreenCurve;
    Ref<OrvanEngine::AnimationCurve> depthBlueCurve;
    float saturationLevel = 1.0f;
    bool replaceColors = false;
    // Both colours default to white, so switching replaceColors on without choosing colours
    // selects white and targets white.
    OrvanEngine::Color selectFromColor = OrvanEngine::Color(1, 1, 1, 1);
    OrvanEngine::Color selectToColor = OrvanEngine::Color(1, 1, 1, 1);
    int32_t curveMode = 0;
    // Differs from the method RefreshTables just in the case of its first letter; the two are
    // separate members, and setting this flag calls nothing by itself.
    bool refreshTables = true;
    Ref<OrvanEngine::Shader> advancedShader;
    Ref<OrvanEngine::Shader> simpleShader;
    Ref<OrvanEngine::Shader> selectiveShader;

    void Awake();
    void Start();
    bool PrepareResources() override;
    void RebuildTables();
    // A second public name for RebuildTables, adding no check of its own, so each call asks for a
    // full rebuild.
    void RefreshTables() { RebuildTables(); }
    void OnDisable();
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

    // The channel table's texel (column, row) as last built; for checks.
    OrvanEngine::Color TableTexel(int32_t column, int32_t row) const;

private:
    Ref<OrvanEngine::Material> simpleMaterial;
    Ref<OrvanEngine::Material> depthMaterial;
    Ref<OrvanEngine::Material> selectiveMaterial;
    Ref<OrvanEngine::Texture2D> channelTable;
    Ref<OrvanEngine::Texture2D> depthChannelTable;
    Ref<OrvanEngine::Texture2D> depthTable;
    bool updateAtStart = true;
};

// Declares OnDestroy as well as OnDisable, unlike the other effects in this header, so its
// clean-up is split between being switched off and going away for good.
class LookupColorEffect : public CameraImageEffect
{
public:
    static constexpr const char* kShaderName = "Hidden/ImageEffects/ColorLookup";
    static constexpr const char* kScaleProperty = "_Scale";
    static constexpr const char* kOffsetProperty = "_Offset";
    static constexpr const char* kVolumeProperty = "_ClutTex3D";

    Ref<OrvanEngine::Shader> lookupShader;
    // Held as a Texture3D, whereas HasTileLayout examines a Texture2D: a flat table picture and
    // the volume are separate objects.
    Ref<OrvanEngine::Texture3D> lutVolume;
    Ref<OrvanEngine::String> lutSource;

    void Awake();
    bool PrepareResources() override;
    void OnDisable();
    void OnDestroy();
    void MakeIdentityVolume();
    // Static, so a texture can be tested without an effect instance and the test cannot depend on
    // the current volume.
    static bool HasTileLayout(const Ref<OrvanEngine::Texture2D>& texture);
    void OnRenderImage(Ref<OrvanEngine::RenderTexture> source, Ref<OrvanEngine::RenderTexture> destination);

private:
    Ref<OrvanEngine::Material> lookupMaterial;
};

// The effects' script classes, in the game's image.
void RegisterImageEffectClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::ImageEffects
